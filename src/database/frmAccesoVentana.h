#pragma once
// The window of the connection dialog "Control de Acceso": the login, password,
// database, server, platform and port boxes, the list of registered connections of
// BASES.TXT, and the buttons to accept, cancel, register a new connection and save
// a desktop entry for the program.
//
// frmAcceso (frmAcceso.h) loads it, fills its boxes, shows it modally and reads the
// boxes back when `Aceptar` is True.
#include <QDialog>
#include <QString>
#include <QVariant>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmAccesoVentana : public QDialog {
    Q_OBJECT
public:
    explicit frmAccesoVentana(QWidget* parent = nullptr);

    QLabel* Label1[2] = {nullptr, nullptr};
    QFrame* framAcceso = nullptr;
    QLineEdit* TxtUserId = nullptr;
    QLineEdit* TxtUserPassword = nullptr;
    QLineEdit* TxtDbName = nullptr;
    QLineEdit* TxtServidor = nullptr;
    QComboBox* CboPlataformaDB = nullptr;
    QLineEdit* TxtPuerto = nullptr;
    QListWidget* lstBases = nullptr;
    QPushButton* bcAceptar = nullptr;
    QPushButton* bcCancelar = nullptr;
    QPushButton* CmdRegistrar = nullptr;
    QPushButton* CmdLineaComando = nullptr;

    // True when closed with bcAceptar (or a double click on an entry).
    bool Aceptar = false;

    // The load handler: centres the window, fills the list (loading its first entry
    // into the boxes) and puts the prompts into empty boxes.
    void Form_Load();

    // Fills the list with the names of BASES.TXT and selects the first one.
    void llenarlist();
    // Looks `Nombre` up in BASES.TXT and keeps what it found (password deciphered).
    void DatosBase(const QString& Nombre);
    // Loads the selected entry into the boxes (login and password left empty).
    void AsignarDatosBase();
    // Puts the box's prompt, selected, into it when it is empty or holds the prompt.
    void MensajeInicial(QLineEdit* ObjTxt);
    // The prompt of a box.
    QString Prompt(const QLineEdit* ObjTxt) const;

    // Registers the connection the boxes describe (Click of CmdRegistrar).
    void CmdRegistrar_Click();
    // Saves the desktop entry (Click of CmdLineaComando).
    void CmdLineaComando_Click();
    void bcAceptar_Click();
    void bcCancelar_Click();

    // The composed name of the boxes: DATABASE / SERVER (without ":port").
    QString NombreCompuesto() const;

    // The entry DatosBase found last, and the port shown for entries without one.
    QString ServidorEncontrado, BaseEncontrada, UsuarioEncontrado, ClaveEncontrada;
    QVariant Puerto;
    QString RutaArchivo;  // BASES.TXT, set by llenarlist

    // Escape and the window's close: as bcCancelar.
    void reject() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool enMensaje_ = false;
};
