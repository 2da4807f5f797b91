#pragma once
// "Formulario Envio de eMail": the program's one sending window. A message goes out
// by e-mail (the SMTP send) or as a WhatsApp Web message. The account pop-up opens it
// with a page through EnviarMail_Especial; the document mailing fills its public
// members and shows it.
//
// Like the suite's forms, the window is loaded by the first use of one of its boxes
// (or by showing it) and unloaded by its leave buttons or its close box; unloading
// puts the controls back as designed, while the public members, the sending account
// and the recipient list survive until the next load.
//
// Seams for the other sending modules:
// - the WhatsApp frame's handlers (mode switch, send, pictures and the attachment
//   buttons) are the slots `optMetodoEnvio_Click`, `cmdEnviarWhatsapp_Click`,
//   `cmdBrowse_Click`, `CmdAbrir_Click`, `cmdPegar_Click`, `CmdBuscar_Click` and
//   `cmdAbrirImg_Click`; each runs the handler installed with FijarManejador, so a
//   module adds its own without touching the window;
// - `LinkDocumento` is the link left by the last upload.
#include "platform/error.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QVariant>

#include <functional>
#include <memory>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWebEngineView;
class CorreoSmtp;

// The account the window sends through: the operator's row of ta_usuarios, else the
// settings, else the automatic-sending account of the configuration.
struct CuentaCorreo {
    QString Proveedor;  // "Hotmail", "Gmail", "Otro" (or anything typed)
    QString Usuario;    // the login address
    QString Clave;      // never shown nor logged
    QString Servidor;   // SMTP host for the provider "Otro"
    QString Puerto;     // port as text; kept from one load to the next
    QString Remitente;  // From address
};

class FrmEnviar : public QWidget {
    Q_OBJECT
public:
    // The program's window, created on first use; Liberar destroys it (tests,
    // close-down) and the next use creates a new one.
    static FrmEnviar& Instancia();
    static bool Existe();
    static void Liberar();

    ~FrmEnviar() override;

    // ---- Public members ------------------------------------------------------------
    QString IdEvento;          // a successful send hides the window instead of a notice
    bool MostrarAntes = false; // the page is previewed; failures are shown
    QString ArchivoWeb;        // the page file to preview
    QString TC;
    QString IdComprobante;
    QString Cuenta;
    bool EnvioManual = false;  // started by hand: no preview
    QString archAdjunto;       // document to attach; a report ".RPT" becomes a PDF on load
    bool pSalir = false;       // set on every way out of the window

    // ---- Controls -----------------------------------------------------------------------
    QRadioButton* optMetodoEnvio[2] = {nullptr, nullptr};
    QLabel* LblMailWSapp = nullptr;
    QGroupBox* frameEmail = nullptr;
    QGroupBox* frameMensaje = nullptr;
    QGroupBox* frameEstado = nullptr;
    // The text-box array by index: 0 "De", 1 "Para", 2 "Asunto", 3 "Mensaje" (a
    // multi-line box), 74 "RutaImagen".
    QMap<int, QWidget*> txtfields;
    QPushButton* cmdSend = nullptr;
    QPushButton* CmdConsultar = nullptr;
    QPushButton* cmdExit = nullptr;
    QLineEdit* txtAttach = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QPushButton* CmdAbrir = nullptr;
    QWebEngineView* WebBrowser1 = nullptr;
    QLabel* lblProgress = nullptr;
    QListWidget* lstStatus = nullptr;
    QGroupBox* frameWhatsapp = nullptr;
    QLineEdit* txtParaWhatsapp = nullptr;
    QPlainTextEdit* txtMensajeWhatsapp = nullptr;
    QPushButton* cmdEnviarWhatsapp = nullptr;
    QPushButton* cmdConsultarContacto = nullptr;
    QPushButton* cmdSalir = nullptr;
    QLabel* PicLogo = nullptr;
    QLabel* imglogo = nullptr;
    QPushButton* cmdPegar = nullptr;
    QPushButton* CmdBuscar = nullptr;
    QPushButton* cmdAbrirImg = nullptr;
    QFrame* frmEspera = nullptr;

    // The text of a box of the array found by its field name ("De", "Para", ...), and
    // its writing. Using a box loads the window.
    QString Caja(const QString& campo);
    void FijarCaja(const QString& campo, const QString& texto);
    // The same by index.
    QString CajaIndice(int indice);
    void FijarCajaIndice(int indice, const QString& texto);
    QWidget* CajaControl(const QString& campo);

    // ---- Load and unload --------------------------------------------------------------
    bool Cargado() const { return cargado_; }
    // Loads the window when it is not loaded (the load step).
    void Cargar();
    // Unloads it: the unload steps, hidden, controls back as designed.
    void Descargar();

    // ---- Operations -------------------------------------------------------------------
    // Prepares the window for the page file `Arch` and shows it without waiting. With
    // an empty `Arch` it stops before showing; a page file that cannot be read gives a
    // notice and the window is not shown.
    void EnviarMail_Especial(const QString& Cuenta, const QString& Arch);
    // An empty message box gets the user's last message, else two line breaks and the
    // company name.
    void CargaMensaje();
    // Hook for removing the temporary files of a page: nothing to remove.
    void Rtf_Html_EliminarTemp(const QString& Archivo);
    // Loads the sending account and arranges the preview and the message box.
    void CargarCuentaCorreo();
    // Shows the page to send (`ArchivoWeb`) in the preview again, read anew from its file.
    void RefrescarVistaPrevia();

    // The port a provider text gives (the rules of the users table): "OTRO" and
    // "Hotmail" (trimmed) 25, "Gmail" 465 (letter case ignored); any other text keeps
    // `puerto`.
    static QString PuertoSegunProveedor(const QString& proveedor, const QString& puerto);
    // The automatic-sending account of the configuration: the environment values
    // KALDORINE_CORREO_USUARIO, KALDORINE_CORREO_CLAVE and KALDORINE_CORREO_SERVIDOR,
    // else the keys Usuario, Clave and Servidor of the group [CuentaAutomatica] of the
    // settings file named by KALDORINE_CORREO_CONFIG (default "correo.ini" in the
    // program folder). Provider "Otro", port "25"; empty values when none is configured.
    static CuentaCorreo CuentaCorreoAutomatica();

    const CuentaCorreo& CuentaEnvio() const { return cuenta_; }
    QStringList ListaDestinatarios;  // picked addresses from index 1; index 0 empty
    QString LinkDocumento;           // link of the last uploaded file
    QString CarpetaTrabajoEnvio() const { return carpetaTrabajoEnvio_; }

    // ---- E-mail send ------------------------------------------------------------------
    // One send run: stores the message as the user's last one, opens one SMTP session
    // for the account and sends one message per recipient of "Para" ("a;b;" splits,
    // "Seleccion Multiple" the picked list), each with every attachment, logging each.
    void EnviarPyMail();
    // A new mail component.
    std::unique_ptr<CorreoSmtp> getPyMail();
    // The host and port the account's provider gives ("Hotmail" 587, "Gmail" the
    // account's port or 465, "Otro" the account's server and 25, else no host).
    static void ServidorSegunProveedor(const CuentaCorreo& cuenta, QString& host, int32_t& puerto);
    bool Enviando() const { return enviando_; }
    bool PunteroOcupado() const { return punteroOcupado_; }

    // ---- Send log and result reports --------------------------------------------------
    // One row of v_ma_emailmov for the message now in the boxes (or the WhatsApp
    // message): "OK" or `TextoError` as its status.
    void RegistrarEnvio(bool HayError, const QString& TextoError, const QString& CodigoActivador,
                        const QVariant& esWhatsapp);
    void MostrarEnvioCorrecto();
    void MostrarEnvioFallido();
    void InformarFalloEnvio(const QString& Razon);

    // The upload of an attachment to the document server (the WhatsApp module installs
    // it); it leaves the public link in LinkDocumento ("" after a failure). Without one
    // installed nothing is uploaded and the link is "".
    using Subidor = std::function<QString(FrmEnviar&, const QString& archivoOriginal, const QString& NombreArchivo,
                                          const QString& ext, bool MantenerNombre)>;
    static void FijarSubidor(Subidor s);
    QString uploadAdjuntoWeb(const QString& archivoOriginal, const QString& NombreArchivo, const QString& ext,
                             bool MantenerNombre);

    // ---- Automatic mailing of a voucher's document -------------------------------------
    // Mails the document of the voucher `TC` `IdComprobante` by the active template of
    // v_ma_email for its type: the print rows, the document exported into a folder of
    // its own under <temp>/E-MAILS/ENVIOS/<date>/<time>/ (a page and the attachment),
    // the window filled from the template, the account's contacts and the settings;
    // then sent at once (a template without confirmation) or shown until the operator
    // sends or leaves. `ForzarEnvio` reads no template and always shows the window.
    // `PorPantalla` shows the document on the screen once and ends there (forced
    // sending sets it false). A blank `Cuenta` becomes the voucher identifier. No
    // template: nothing is done. Failures go to the error box "Aceptar" (Retry the
    // step, Ignore the next one, Abort leaves without a window or a page behind). A
    // call made while another one is running is refused with a notice.
    void VerificaeMail(QString& Cuenta, const QString& TC, const QString& IdComprobante, bool& PorPantalla,
                       bool ForzarEnvio);
    static bool EnvioAutomaticoEnCurso();

    // ---- Event handlers -------------------------------------------------------------
    void Form_KeyDown(int codigoTecla);
    void CmdConsultar_Click();
    void cmdConsultarContacto_Click();
    void cmdExit_Click();
    void cmdSalir_Click();
    void cmdSend_Click();
    void optMetodoEnvio_Click(int indice);
    void cmdEnviarWhatsapp_Click();
    void cmdBrowse_Click();
    void CmdAbrir_Click();
    void cmdPegar_Click();
    void CmdBuscar_Click();
    void cmdAbrirImg_Click();

    // Handlers that other modules install for the seams above, by handler name
    // ("optMetodoEnvio_Click", "cmdEnviarWhatsapp_Click", "cmdSend_Click", ...); the
    // argument is the option index for optMetodoEnvio_Click, else 0. An empty function
    // removes it.
    using Manejador = std::function<void(FrmEnviar&, int)>;
    static void FijarManejador(const QString& nombre, Manejador m);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    FrmEnviar();
    void CrearControles();
    void Form_Load();
    void Form_Unload();
    void RestablecerControles();
    bool Ejecutar(const QString& nombre, int argumento);

    bool cargado_ = false;
    bool cargando_ = false;
    bool descargando_ = false;
    CuentaCorreo cuenta_;
    QString carpetaTrabajoEnvio_;
    QObject* PuntoTeclas() const;
    // The send run's steps.
    bool EnviarUnMensaje(CorreoSmtp& correo);
    void SubirAdjuntosEnlace();
    void AgregarVariosDestinatarios(CorreoSmtp& correo, const QString& texto);
    bool AdjuntarVarios(CorreoSmtp& correo, const QString& texto);
    void Resguardo(const std::function<void()>& paso);
    void MostrarErrorEnvio(const plataforma::ErrorVB& e);
    void Puntero(bool ocupado);
    bool enviando_ = false;
    bool errorManejado_ = false;
    bool punteroOcupado_ = false;
    bool entregandoTecla_ = false;  // a previewed key is being handed to its control
    QString CuerpoHtmlCorreo;
    QString motivoFallo_;  // the component's reason of the failure being reported
    QSet<QObject*> filtrados_;
};
