#pragma once
// Window for working by hand with one FTP server: connect (server and user are
// remembered per user, the password enciphered), walk the remote folders, upload,
// download, rename, delete and create folders. An upload that could replace a remote
// file only by writing straight over it asks the operator first.
#include <QDialog>
#include <QElapsedTimer>

#include <cstdint>
#include <functional>
#include <memory>

class cFTP;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class QProgressBar;

class frmMainFTP : public QDialog {
public:
    frmMainFTP();
    ~frmMainFTP() override;

    QLineEdit* txtServer = nullptr;
    QLineEdit* txtUser = nullptr;
    QLineEdit* txtPassword = nullptr;
    QRadioButton* optBin = nullptr;
    QRadioButton* optAscii = nullptr;
    QPushButton* cmdConnect = nullptr;
    QPushButton* cmdDisconnect = nullptr;
    QRadioButton* optActive = nullptr;
    QRadioButton* optPassive = nullptr;
    QLineEdit* TxtProxy = nullptr;
    QLineEdit* TxtProxyPass = nullptr;
    QLineEdit* TxtDir = nullptr;
    QTreeWidget* lv = nullptr;
    QPushButton* cmdDownload = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdUpload = nullptr;
    QPushButton* cmdRename = nullptr;
    QPushButton* cmdCreateDir = nullptr;
    QProgressBar* pb = nullptr;

    cFTP& mFTP() { return *mFTP_; }
    // Port of the connections.
    int Puerto = 21;

    void RefrescarLista();
    // Progress of a transfer of the window's client.
    void mFTP_FileTransferProgress(int32_t& lCurrentBytes, int32_t& lTotalBytes);

    // The nine attribute marks of a listing entry's "Attributes" column.
    static QString MarcasAtributos(bool archive, bool compressed, bool directory, bool hidden, bool normal,
                                   bool offline, bool readOnly, bool system, bool temporary);

private:
    void Conectar();
    void Desconectar();
    void CambiarCarpetaPorNombre();
    void AbrirEntrada();
    void Subir();
    void Bajar();
    // Shows the bar, runs the transfer when there is one, reports it with the elapsed
    // seconds between `antes` and `despues` (or the client's error), hides the bar and
    // refreshes the list. The transfer restarts the clock after a question it asked.
    void Transferir(bool hay, const std::function<bool(QElapsedTimer&)>& transferencia, const QString& antes,
                    const QString& despues);
    void Renombrar();
    void Eliminar();
    void CrearDirectorio();
    // The selected entry's text; empty when nothing is selected.
    QString Seleccion() const;
    bool EsCarpeta(const QString& nombre);

    std::unique_ptr<cFTP> mFTP_;
    // What a refused try of the transfer left on the server, told with its outcome.
    QString avisoPrevio_;
};

// The program's FTP browser window: shown (not modal), and unloaded.
frmMainFTP& MostrarVentanaFTP();
frmMainFTP* VentanaFTPCargada();
void DescargarVentanaFTP();
