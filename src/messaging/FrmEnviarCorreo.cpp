// The sending window's e-mail send, its send log and its result reports.
#include "core/Configuracion.h"
#include "core/Errores.h"
#include "core/Fechas.h"
#include "core/FrmMsgBox.h"
#include "core/Globales.h"
#include "core/Lbf_CtrlDisplay.h"
#include "database/DB_Dll.h"
#include "messaging/CorreoSmtp.h"
#include "messaging/FrmEnviar.h"
#include "messaging/eMailAux.h"
#include "platform/dialogos.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/vb.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using plataforma::ErrorVB;

namespace {

const QString kAviso = QStringLiteral("Aviso al operador");
const QString kSeleccionMultiple = QStringLiteral("Seleccion Multiple");
constexpr long kErrIndice = 9;  // subscript out of range

FrmEnviar::Subidor& SubidorInstalado() {
    static FrmEnviar::Subidor s;
    return s;
}

void Aviso(const QString& texto, const QString& titulo) {
    plataforma::MsgBox(texto, plataforma::vbCritical | plataforma::vbOKOnly, titulo);
}

// A failure's text with the component's reason on a second line; the reason also goes
// to the error log, where it stays once the box is closed.
QString ConMotivo(const QString& texto, const QString& motivo) {
    if (motivo.trimmed().isEmpty()) return texto;
    AnotarError(QStringLiteral("EnviarPyMail"), texto + QStringLiteral(" - ") + motivo, plataforma::vbOK);
    return texto + QStringLiteral("\r\n") + motivo;
}

bool Igual(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

}  // namespace

// ---- Mail component and server -----------------------------------------------------------

std::unique_ptr<CorreoSmtp> FrmEnviar::getPyMail() { return std::make_unique<CorreoSmtp>(); }

void FrmEnviar::ServidorSegunProveedor(const CuentaCorreo& cuenta, QString& host, int32_t& puerto) {
    const int32_t propio = static_cast<int32_t>(vb::CLng(vb::Val(cuenta.Puerto)));
    if (Igual(cuenta.Proveedor, "Hotmail")) {
        host = QStringLiteral("smtp-mail.outlook.com");
        puerto = 587;
    } else if (Igual(cuenta.Proveedor, "Gmail")) {
        host = QStringLiteral("smtp.gmail.com");
        puerto = propio == 0 ? 465 : propio;
    } else if (Igual(cuenta.Proveedor, "Otro")) {
        host = cuenta.Servidor;
        puerto = 25;
    } else {
        host.clear();
        puerto = propio;
    }
}

QString FrmEnviar::uploadAdjuntoWeb(const QString& archivoOriginal, const QString& NombreArchivo, const QString& ext,
                                    bool MantenerNombre) {
    LinkDocumento.clear();
    if (!SubidorInstalado()) return QString();
    return SubidorInstalado()(*this, archivoOriginal, NombreArchivo, ext, MantenerNombre);
}

void FrmEnviar::FijarSubidor(Subidor s) { SubidorInstalado() = std::move(s); }

// ---- The busy pointer --------------------------------------------------------------------

void FrmEnviar::Puntero(bool ocupado) {
    if (ocupado == punteroOcupado_) return;
    punteroOcupado_ = ocupado;
    if (ocupado)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// ---- The run -----------------------------------------------------------------------------

void FrmEnviar::cmdSend_Click() {
    if (Ejecutar(QStringLiteral("cmdSend_Click"), 0)) return;
    // One run at a time: F2 reaches here while a run waits in an upload.
    if (enviando_) return;
    enviando_ = true;
    for (;;) {
        try {
            EnviarPyMail();
            break;
        } catch (const ErrorVB& e) {
            gDisplay->CartelCerrar();
            MostrarErrorEnvio(e);
            Puntero(false);
            if (cmdSend) cmdSend->setEnabled(true);
            if (ManejoErrores(e) != plataforma::RespuestaReintentar) break;
        }
    }
    enviando_ = false;
}

void FrmEnviar::MostrarErrorEnvio(const ErrorVB& e) {
    switch (e.Number) {
        case 3749:
            Aviso(ConMotivo(QStringLiteral("Los datos de cuenta no son correctos. Por favor verifique la configuración de "
                                           "su Cuenta"),
                            e.Description),
                  QStringLiteral("Aviso al Operador"));
            break;
        case CorreoSmtp::ErrSinConexion:
            Aviso(ConMotivo(QStringLiteral(" No hay conexión a internet. Proceso cancelado."), e.Description),
                  QStringLiteral("Error al enviar correo"));
            break;
        case -2147220979L:
            Aviso(ConMotivo(QStringLiteral("Faltan Datos. Verifique su Configuracion"), e.Description),
                  QStringLiteral("Error al enviar correo"));
            break;
        case CorreoSmtp::ErrClaveIncorrecta:
            Aviso(ConMotivo(QStringLiteral("La dirección de correo y/o la contraseña") + QStringLiteral("\r\n") +
                                QStringLiteral("no son correctas."),
                            e.Description),
                  QStringLiteral(" No se envió el correo "));
            break;
        default:
            AnotarError(QStringLiteral("EnviarPyMail"), e.Description, plataforma::vbOK);
            Aviso(e.Description, QStringLiteral(" No se envió el correo. "));
    }
}

// A step after which the run may go on past a missing list element (once per run).
void FrmEnviar::Resguardo(const std::function<void()>& paso) {
    try {
        paso();
    } catch (const ErrorVB& e) {
        if (e.Number == kErrIndice && !errorManejado_) {
            errorManejado_ = true;
            return;
        }
        throw;
    }
}

void FrmEnviar::EnviarPyMail() {
    Cargar();
    errorManejado_ = false;
    // 1. The user's last message.
    GrabaDfg(QStringLiteral("UM_") + vb::Trim(gBaseDatos->gUsuario) + vb::Trim(DB_Dll::NombrePrograma()), QString(),
             vb::Trim(Caja(QStringLiteral("Mensaje"))), false, QStringLiteral("DATOS"), true);
    // 2. Server and port.
    QString host;
    int32_t puerto = 0;
    ServidorSegunProveedor(cuenta_, host, puerto);
    // 3. The component.
    std::unique_ptr<CorreoSmtp> correo = getPyMail();
    if (!correo) {
        Aviso(QStringLiteral("No se encuentra la biblioteca PyEmail.DLL o la misma no esta registrada correctamente, "
                            "verifiquelo y vuelva a intentarlo"),
             kAviso);
        return;
    }
    try {
        // 4. One session for the whole run.
        if (!correo->Conectar(host, cuenta_.Usuario, cuenta_.Clave, puerto)) {
            Aviso(ConMotivo(QStringLiteral("No se ha podido autenticar en el server SMTP con los parametros indicados, "
                                           "verifiquelo y vuelva a intentarlo"),
                            correo->UltimoError()),
                  kAviso);
            return;
        }
        // 5. The recipients.
        bool seguir = true;
        auto uno = [&] { Resguardo([&] { seguir = EnviarUnMensaje(*correo); }); };
        const QString para = vb::Trim(CajaIndice(1));
        if (para.compare(kSeleccionMultiple, Qt::CaseInsensitive) == 0) {
            const QStringList lista = ListaDestinatarios;
            for (int i = 0; i < lista.size() && seguir; ++i) {
                FijarCajaIndice(1, lista[i]);
                if (!vb::Trim(lista[i]).isEmpty()) uno();
            }
        } else if (para.contains(QLatin1Char(';'))) {
            const QStringList piezas = para.split(QLatin1Char(';'));
            for (int i = 0; i < piezas.size() && seguir; ++i) {
                FijarCajaIndice(1, piezas[i]);
                if (!vb::Trim(piezas[i]).isEmpty()) uno();
            }
        } else {
            uno();
        }
        if (!seguir) return;
    } catch (const ErrorVB& e) {
        if (errorManejado_) throw;
        MostrarErrorEnvio(e);
        Puntero(false);
        cmdSend->setEnabled(true);
        return;
    }
    // 6. The normal end.
    EnvioManual = false;
    cmdSend->setEnabled(true);
    pSalir = true;
    if (MostrarAntes) {
        const QString de = vb::Trim(Caja(QStringLiteral("De")));
        if (!de.isEmpty() && vb::Trim(Cfg(QStringLiteral("email_de"))).isEmpty())
            GrabaDfg(QStringLiteral("email_de"), de, QString(), false, QStringLiteral("DATOS"), true);
        Descargar();
    }
    Puntero(false);
}

// One message to the address or addresses now in "Para". False: the run stops.
bool FrmEnviar::EnviarUnMensaje(CorreoSmtp& correo) {
    cmdSend->setEnabled(false);
    lstStatus->clear();
    Puntero(true);
    if (!correo.Crear()) {
        Aviso(QStringLiteral("No se ha podido crear el correo con los parametros indicados, verifiquelo y vuelva a "
                            "intentarlo"),
             kAviso);
        return true;
    }
    const QString de = Caja(QStringLiteral("De"));
    correo.Remitente = de;
    correo.ResponderA = de;
    const QString para = Caja(QStringLiteral("Para"));
    if (vb::Trim(para).contains(QLatin1Char(';'))) {
        Resguardo([&] { AgregarVariosDestinatarios(correo, vb::Trim(para)); });
    } else if (!correo.AgregarDestinatario(para)) {
        Aviso(QStringLiteral("No se ha podido agregar los destinatarios el correo con los parametros indicados, "
                            "verifiquelo y vuelva a intentarlo"),
             kAviso);
        // The run stops here; the window is given back to the operator.
        cmdSend->setEnabled(true);
        Puntero(false);
        return false;
    }
    correo.Motivo = Caja(QStringLiteral("Asunto"));
    QString mensaje = Caja(QStringLiteral("Mensaje"));
    CuerpoHtmlCorreo = TextoAHtml(mensaje);
    const LibFunciones& f = gLibFunciones();
    if (!CajaControl(QStringLiteral("Mensaje"))->isHidden()) {
        correo.MensajeTexto = f.DepurarTexto(Caja(QStringLiteral("Mensaje")));
        correo.MensajeHTML = f.DepurarTexto(CuerpoHtmlCorreo);
    } else if (!Igual(cuenta_.Proveedor, "Otro")) {
        correo.MensajeTexto = Caja(QStringLiteral("Mensaje"));
        correo.MensajeHTML = Caja(QStringLiteral("Mensaje"));
    } else {
        Resguardo([&] { SubirAdjuntosEnlace(); });
        correo.MensajeHTML = QStringLiteral("Adjunto link con la informacion: ") + LinkDocumento;
        correo.MensajeTexto = correo.MensajeHTML;
    }
    // Every file, or the message is not sent: a mail that says it carries a document
    // must not go out without it.
    const QString adjuntos = txtAttach->text();
    if (!vb::Trim(adjuntos).isEmpty()) {
        bool adjuntados = true;
        if (adjuntos.contains(QLatin1Char(';')))
            Resguardo([&] { adjuntados = AdjuntarVarios(correo, vb::Trim(adjuntos)); });
        else
            adjuntados = correo.Adjuntar(adjuntos);
        if (!adjuntados) {
            Aviso(ConMotivo(QStringLiteral("No se ha podido Adjuntar al correo con los parametros indicados, verifiquelo "
                                           "y vuelva a intentarlo"),
                            correo.UltimoError()),
                  kAviso);
            return true;
        }
    }
    if (correo.Enviar()) {
        MostrarEnvioCorrecto();
        return true;
    }
    motivoFallo_ = correo.UltimoError();
    MostrarEnvioFallido();
    motivoFallo_.clear();
    if (!correo.Cancelado()) return true;
    // The operator cancelled: the run stops here and the window is given back.
    cmdSend->setEnabled(true);
    Puntero(false);
    return false;
}

void FrmEnviar::AgregarVariosDestinatarios(CorreoSmtp& correo, const QString& texto) {
    for (const QString& d : texto.split(QLatin1Char(';'))) correo.AgregarDestinatario(d);
}

// Every part that names a file is attached (the empty ones between ";" are no file).
// False at the first file that cannot be read.
bool FrmEnviar::AdjuntarVarios(CorreoSmtp& correo, const QString& texto) {
    for (const QString& a : texto.split(QLatin1Char(';'))) {
        if (vb::Trim(a).isEmpty()) continue;
        if (!correo.Adjuntar(a)) return false;
    }
    return true;
}

// Two attachments go to the document server before a link message is written.
void FrmEnviar::SubirAdjuntosEnlace() {
    const QStringList piezas = vb::Trim(txtAttach->text()).split(QLatin1Char(';'));
    if (piezas.size() < 2) throw ErrorVB(kErrIndice, QStringLiteral("Subíndice fuera del intervalo"), QStringLiteral("SubirAdjuntosEnlace"));
    QString carpeta, archivo, extension;
    gLibFunciones().SepararRuta(piezas[1], carpeta, archivo, extension);
    const int punto = archivo.indexOf(QLatin1Char('.'));
    if (punto < 0)
        throw ErrorVB(5, QStringLiteral("Llamada a procedimiento o argumento no válido"),
                      QStringLiteral("SubirAdjuntosEnlace"));
    uploadAdjuntoWeb(piezas[1], archivo.left(punto), extension, true);
    const QDate hoy = QDate::currentDate();
    const QString nombre = vb::Format(double(hoy.year()), QStringLiteral("0000")) +
                           vb::Format(double(hoy.month()), QStringLiteral("00")) +
                           vb::Format(double(hoy.day()), QStringLiteral("00"));
    const int p0 = piezas[0].indexOf(QLatin1Char('.'));
    uploadAdjuntoWeb(piezas[0], nombre, p0 < 0 ? QString() : piezas[0].mid(p0 + 1), false);
}

// ---- Send log ----------------------------------------------------------------------------

void FrmEnviar::RegistrarEnvio(bool HayError, const QString& TextoError, const QString& CodigoActivador,
                               const QVariant& esWhatsapp) {
    const bool whatsapp = !esWhatsapp.isNull() && esWhatsapp.isValid() && esWhatsapp.toBool();
    ado::RecordsetPtr rs;
    auto campo = [&rs](const char* nombre, const QVariant& valor) {
        return [&rs, nombre, valor] { rs->Fields(QString::fromLatin1(nombre)).SetValue(valor); };
    };
    QString para;
    if (whatsapp) {
        para = txtParaWhatsapp->text();
        para.remove(QLatin1Char(' '));
        para.remove(QLatin1Char('-'));
        para.remove(QLatin1Char('/'));
        para = gLibFunciones().DepurarTexto(para);
    }
    const std::vector<std::function<void()>> pasos = {
        [&] {
            gBaseDatos->AbrirRecordset(QStringLiteral("select top 1 * from v_ma_emailmov"), rs, nullptr,
                                       ado::adOpenDynamic, ado::adLockOptimistic, ado::adCmdUnspecified, true);
            if (!rs || rs->State() != ado::adStateOpen)
                throw ErrorVB(3704, QStringLiteral("No se pudo abrir el registro de envíos (v_ma_emailmov)"),
                              QStringLiteral("RegistrarEnvio"));
        },
        [&] { rs->AddNew(); },
        campo("De", whatsapp ? gUsuarioLogeado : CajaIndice(0)),
        campo("Para", whatsapp ? para : Caja(QStringLiteral("Para"))),
        campo("Asunto", whatsapp ? QStringLiteral("Enviado Via Whatsapp") : Caja(QStringLiteral("Asunto"))),
        campo("mensaje", whatsapp ? txtMensajeWhatsapp->toPlainText() : Caja(QStringLiteral("Mensaje"))),
        campo("adjunto", whatsapp ? QString() : txtAttach->text()),
        campo("CodigoActivador", CodigoActivador),
        [&] { rs->Fields(QStringLiteral("FechaHora")).SetValue(FechaServidor()); },
        campo("Usuario", gUsuarioLogeado),
        campo("TC", TC),
        campo("IdComprobante", IdComprobante),
        campo("Status", HayError ? TextoError : QStringLiteral("OK")),
        campo("Cuenta", Cuenta),
        campo("CuentaEmail", whatsapp ? QStringLiteral("Whatsapp") : cuenta_.Usuario),
        campo("Tipo", QStringLiteral("E")),
        [&] { rs->Update(); },
        [&] { gBaseDatos->CierraRecordset(rs); },
    };
    plataforma::EjecutarPasos(pasos, [](const ErrorVB& e) { return ManejoErrores(e); });
}

void FrmEnviar::MostrarEnvioCorrecto() {
    try {
        RegistrarEnvio(false, QString(), QString(), false);
    } catch (...) {
    }
    if (!IdEvento.isEmpty()) {
        lblProgress->clear();
        hide();
        return;
    }
    if (ListaDestinatarios.size() - 1 >= 2) {
        lblProgress->clear();
        return;
    }
    {
        FrmMsgBox aviso(this);
        aviso.mensaje = QStringLiteral("Mensaje Enviado correctamente");
        aviso.Titulo = QStringLiteral("Aviso del mail");
        aviso.Espera = 3;
        aviso.exec();
    }
    lblProgress->clear();
}

void FrmEnviar::MostrarEnvioFallido() {
    InformarFalloEnvio(QStringLiteral("No se pudo enviar el correo, verifique la configuracion de la cuenta"));
}

void FrmEnviar::InformarFalloEnvio(const QString& Razon) {
    // The component's reason (when it gave one) goes on the line after the reason's text.
    const QString texto = ConMotivo(Razon, motivoFallo_);
    if (MostrarAntes)
        plataforma::MsgBox(QStringLiteral("El envío del Email falló por las posibles razones:: ") +
                               QStringLiteral("\r\n") + texto,
                           plataforma::vbOKOnly, plataforma::TituloAplicacion());
    lblProgress->clear();
    Puntero(false);
    cmdSend->setEnabled(true);
    RegistrarEnvio(true, Razon, QString(), false);
}
