// The e-mail send against a real SMTP server on 127.0.0.1 (Debian's aiosmtpd, started
// per test): plain, STARTTLS with a login, implicit TLS with a test authority made by the
// fixture; the messages, sessions, log rows, notices and error boxes of a send run.
#include "messaging/CorreoSmtp.h"
#include "prueba_envio.h"
#include "servidor_smtp.h"

#include "core/Errores.h"
#include "core/FrmMsgBox.h"
#include "platform/lib/Texto1252.h"
#include "platform/red.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool Ejecutar(const QString& programa, const QStringList& args, const QString& carpeta) {
    QProcess p;
    p.setWorkingDirectory(carpeta);
    p.start(programa, args);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

const QString kUsuario = QStringLiteral("compras@ferreteriadelcentro.com.ar");
const QString kClave = QStringLiteral("Clave-De-Prueba/1");

// The test authority and the server's certificate for 127.0.0.1, made once.
struct Certificados {
    QTemporaryDir dir;
    bool ok = false;
    QString Ca() const { return dir.path() + "/ca.pem"; }
    QString Cert() const { return dir.path() + "/srv.pem"; }
    QString Clave() const { return dir.path() + "/srv.key"; }
    Certificados() {
        const QString d = dir.path();
        QFile ext(d + "/ext.cnf");
        ok = ext.open(QIODevice::WriteOnly) &&
             ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n") > 0;
        ext.close();
        ok = ok &&
             Ejecutar("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
                                  "-days", "2", "-subj", "/CN=Autoridad de prueba"}, d) &&
             Ejecutar("openssl", {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "srv.key", "-out", "srv.csr",
                                  "-subj", "/CN=127.0.0.1"}, d) &&
             Ejecutar("openssl", {"x509", "-req", "-in", "srv.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                                  "-CAcreateserial", "-out", "srv.pem", "-days", "2", "-extfile", "ext.cnf"}, d);
    }
};

Certificados& Certs() {
    static Certificados c;
    return c;
}

using servidor_smtp::Recibido;

// Calls `f` on the window's thread when the network wait's box shows.
class AlMostrarseLaCaja : public QObject {
public:
    explicit AlMostrarseLaCaja(std::function<void(QWidget*)> f) : f_(std::move(f)) { qApp->installEventFilter(this); }
    ~AlMostrarseLaCaja() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType() && o == plataforma::CajaEsperaRed())
            f_(static_cast<QWidget*>(o));
        return false;
    }

private:
    std::function<void(QWidget*)> f_;
};

class EnvioCorreo : public PruebaEnvio {
protected:
    void SetUp() override {
        PruebaEnvio::SetUp();
        for (const char* v : {"KALDORINE_SMTP_SERVIDOR", "KALDORINE_SMTP_PUERTO", "KALDORINE_SMTP_TLS", "KALDORINE_SMTP_CA"})
            qunsetenv(v);
        // The notice closes itself at once: its clock runs a second per look.
        FrmMsgBox::FijarReloj([] {
            static qint64 t = 0;
            return t += 1000;
        });
        qApp->installEventFilter(&avisos_);
        // The operator's account: provider "Otro" through the local server.
        Sql("UPDATE TA_USUARIOS SET email_ServerOtro = '127.0.0.1', email_Password = '" + kClave +
            "' WHERE NOMBRE = 'operador'");
    }
    void TearDown() override {
        qApp->removeEventFilter(&avisos_);
        FrmMsgBox::FijarReloj({});
        Detener();
        for (const char* v : {"KALDORINE_SMTP_SERVIDOR", "KALDORINE_SMTP_PUERTO", "KALDORINE_SMTP_TLS", "KALDORINE_SMTP_CA",
                              "KALDORINE_RED_SEGUNDOS"})
            qunsetenv(v);
        PruebaEnvio::TearDown();
    }

    // Starts the server; the program reaches it through the configuration.
    void Iniciar(const QString& modo, const QStringList& rechazar = {}, bool conClave = true,
                 const QStringList& otros = {}, int puertoFijo = 0) {
        ASSERT_TRUE(Certs().ok) << "the test certificates could not be made";
        salida_ = Ruta(QStringLiteral("smtp.jsonl"));
        QFile::remove(salida_);
        QStringList args = {"--modo", modo, "--certificado", Certs().Cert(), "--clave-privada", Certs().Clave(),
                            "--salida", salida_};
        if (conClave) args << "--usuario" << kUsuario << "--clave" << kClave;
        for (const QString& r : rechazar) args << "--rechazar" << r;
        args << otros;
        if (puertoFijo > 0) {
            puerto_ = puertoFijo;
            ASSERT_TRUE(servidor_smtp::IniciarEn(servidor_, args, puerto_)) << "the SMTP server did not start";
        } else {
            ASSERT_TRUE(servidor_smtp::Iniciar(servidor_, args, puerto_)) << "the SMTP server did not start";
        }
        qputenv("KALDORINE_SMTP_CA", QFile::encodeName(Certs().Ca()));
    }
    void Detener() {
        if (servidor_.state() != QProcess::NotRunning) {
            servidor_.kill();
            servidor_.waitForFinished(5000);
        }
    }
    std::vector<Recibido> Recibidos() { return servidor_smtp::Recibidos(salida_); }
    static QString RegistroErrores() {
        return texto1252::Decodificar(soporte::LeerArchivo(ArchivoRegistroErrores()));
    }
    struct Fila {
        QString de, para, asunto, mensaje, adjunto, status, cuenta, cuentaEmail, tipo, usuario, tc;
    };
    std::vector<Fila> Log() {
        std::vector<Fila> v;
        auto cn = soporte::AbrirEmbebida(base_);
        auto rs = cn->Execute(QStringLiteral(
            "SELECT De, Para, Asunto, mensaje, adjunto, Status, Cuenta, CuentaEmail, Tipo, Usuario, TC FROM V_MA_EMAILMOV ORDER BY ID"));
        while (!rs->Eof()) {
            Fila f;
            QString* c[] = {&f.de, &f.para, &f.asunto, &f.mensaje, &f.adjunto, &f.status, &f.cuenta, &f.cuentaEmail,
                            &f.tipo, &f.usuario, &f.tc};
            for (int i = 0; i < 11; ++i) *c[i] = rs->Fields(i).Value().toString();
            v.push_back(f);
            rs->MoveNext();
        }
        cn->Close();
        return v;
    }
    // A window ready to send, as the account window leaves it.
    FrmEnviar& Preparada(const QString& para, const QString& adjuntos = QString()) {
        FrmEnviar& f = FrmEnviar::Instancia();
        const QString pagina = Ruta(QStringLiteral("pagina.htm"));
        texto1252::EscribirArchivo(pagina, {"<P>Pedido</P>"});
        f.EnviarMail_Especial(QString(), pagina);
        f.FijarCaja("Para", para);
        f.FijarCaja("Asunto", "Órdenes de compra – marzo");
        f.FijarCaja("Mensaje", "Hola\r\nSaludos");
        f.txtAttach->setText(adjuntos);
        return f;
    }
    QString Archivo(const QString& nombre, const QByteArray& datos) {
        QFile f(Ruta(nombre));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
        return Ruta(nombre);
    }

    // The notices shown ("Mensaje Enviado correctamente"), and what to do when one shows.
    struct Avisos : QObject {
        QStringList vistos;
        std::function<void()> alMostrar;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show)
                if (auto* m = qobject_cast<FrmMsgBox*>(o)) {
                    vistos << m->mensaje;
                    if (alMostrar) alMostrar();
                }
            return false;
        }
    } avisos_;

    QProcess servidor_;
    int puerto_ = 0;
    QString salida_;
};

TEST_F(EnvioCorreo, ServidorYPuertoPorProveedor) {
    const struct {
        const char* proveedor;
        const char* puerto;
        const char* host;
        int32_t esperado;
    } casos[] = {
        {"HOTMAIL", "25", "smtp-mail.outlook.com", 587}, {"hotmail", "465", "smtp-mail.outlook.com", 587},
        {"Gmail", "", "smtp.gmail.com", 465},            {"gmail", "0", "smtp.gmail.com", 465},
        {"Gmail", "abc", "smtp.gmail.com", 465},         {"Gmail", "587", "smtp.gmail.com", 587},
        {"Otro", "2525", "smtp.example.test", 25},       {"otro", "", "smtp.example.test", 25},
        {"Yahoo", "2525", "", 2525},                     {"", "587x", "", 587},
    };
    for (const auto& c : casos) {
        CuentaCorreo cuenta;
        cuenta.Proveedor = c.proveedor;
        cuenta.Puerto = c.puerto;
        cuenta.Servidor = QStringLiteral("smtp.example.test");
        QString host = QStringLiteral("x");
        int32_t puerto = -1;
        FrmEnviar::ServidorSegunProveedor(cuenta, host, puerto);
        EXPECT_EQ(host, QString::fromLatin1(c.host)) << c.proveedor << " " << c.puerto;
        EXPECT_EQ(puerto, c.esperado) << c.proveedor << " " << c.puerto;
    }
    EXPECT_EQ(CorreoSmtp::ModoPorPuerto(465), CorreoSmtp::ModoTls::Implicito);
    EXPECT_EQ(CorreoSmtp::ModoPorPuerto(587), CorreoSmtp::ModoTls::Requerido);
    EXPECT_EQ(CorreoSmtp::ModoPorPuerto(25), CorreoSmtp::ModoTls::SiSeOfrece);
}

// Five typed recipients and two attachments: five messages in one session, one log row
// and one notice each; the run stores the last message and the From address and closes
// the window.
TEST_F(EnvioCorreo, CincoDestinatariosDosAdjuntosEnUnaSesion) {
    Iniciar(QStringLiteral("plano"));
    const QString a1 = Archivo(QStringLiteral("orden.pdf"), QByteArray("%PDF-1.4 orden\x01\x02", 16));
    const QString a2 = Archivo(QStringLiteral("notas año.txt"), "línea 1\r\nlínea 2\r\n");
    FrmEnviar& f = Preparada("a@x.test;b@x.test; c@x.test;d@x.test;e@x.test;", a1 + ";" + a2);
    f.cmdSend_Click();

    const auto r = Recibidos();
    ASSERT_EQ(r.size(), 5u);
    const QStringList esperados = {"a@x.test", "b@x.test", "c@x.test", "d@x.test", "e@x.test"};
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].sesion, r[0].sesion) << "one SMTP session for the run";
        EXPECT_EQ(r[i].para, QStringList({esperados[int(i)]}));
        EXPECT_EQ(r[i].de, kUsuario);
        // A login over plain text only to the loopback address.
        EXPECT_EQ(r[i].login, kUsuario);
        EXPECT_FALSE(r[i].tls);
        const QString& d = r[i].datos;
        EXPECT_TRUE(d.contains("From: " + kUsuario + "\r\n"));
        EXPECT_TRUE(d.contains("Reply-To: " + kUsuario + "\r\n"));
        EXPECT_TRUE(d.contains("To: " + esperados[int(i)] + "\r\n"));
        const QString asunto = "=?UTF-8?B?" + QString::fromLatin1(QStringLiteral("Órdenes de compra – marzo").toUtf8().toBase64()) + "?=";
        EXPECT_TRUE(d.contains("Subject: " + asunto + "\r\n")) << d.left(600).toStdString();
        EXPECT_TRUE(d.contains("Content-Type: multipart/mixed;"));
        EXPECT_TRUE(d.contains("Content-Type: text/plain; charset=UTF-8"));
        EXPECT_TRUE(d.contains(QString::fromLatin1(QByteArray("Hola\r\nSaludos").toBase64())));
        EXPECT_TRUE(d.contains(QString::fromLatin1(QByteArray("<HTML><BODY>Hola<BR>\nSaludos</BODY></HTML>").toBase64())));
        EXPECT_TRUE(d.contains("Content-Disposition: attachment; filename=\"orden.pdf\""));
        EXPECT_TRUE(d.contains("Content-Type: application/pdf"));
        EXPECT_TRUE(d.contains(QString::fromLatin1(QByteArray("%PDF-1.4 orden\x01\x02", 16).toBase64())));
        EXPECT_TRUE(d.contains("filename*=UTF-8''notas%20a%C3%B1o.txt"));
        EXPECT_TRUE(d.contains(QString::fromLatin1(QByteArray("línea 1\r\nlínea 2\r\n").toBase64())));
    }
    const auto log = Log();
    ASSERT_EQ(log.size(), 5u);
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].status, "OK");
        EXPECT_EQ(log[i].para.trimmed(), esperados[int(i)]);
        EXPECT_EQ(log[i].de, kUsuario);
        EXPECT_EQ(log[i].asunto, QStringLiteral("Órdenes de compra – marzo"));
        EXPECT_EQ(log[i].adjunto, a1 + ";" + a2);
        EXPECT_EQ(log[i].cuentaEmail, kUsuario);
        EXPECT_EQ(log[i].usuario, "operador");
        EXPECT_EQ(log[i].tipo, "E");
    }
    EXPECT_EQ(avisos_.vistos, QStringList(5, QStringLiteral("Mensaje Enviado correctamente")));
    // The normal end of a run shown to the operator.
    EXPECT_TRUE(f.pSalir);
    EXPECT_FALSE(f.Cargado());
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.PunteroOcupado());
    QString ultimo;
    Cfg(QStringLiteral("UM_operadorKALDORINE"), ultimo);
    EXPECT_EQ(ultimo, QStringLiteral("Hola\r\nSaludos"));
    EXPECT_EQ(Cfg(QStringLiteral("email_de")), kUsuario);
    // No password anywhere it could be read.
    for (const auto& x : r) EXPECT_FALSE(x.datos.contains(kClave));
    EXPECT_TRUE(guion_->mensajes().empty());
}

// The encrypted modes (the test server's port is none of the usual ones, so the mode is
// set as a site sets it for its own relay): implicit TLS, STARTTLS; the server's
// certificate checked against the test authority.
TEST_F(EnvioCorreo, ModosTls) {
    const struct {
        const char* proveedor;
        const char* modo;
        const char* ajuste;
    } casos[] = {{"Gmail", "implicito", "implicito"}, {"Hotmail", "starttls", "starttls"}, {"Otro", "starttls", ""}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.proveedor);
        Sql(QStringLiteral("UPDATE TA_USUARIOS SET eMail_Server = '%1' WHERE NOMBRE = 'operador'").arg(c.proveedor));
        Iniciar(QString::fromLatin1(c.modo));
        qputenv("KALDORINE_SMTP_TLS", c.ajuste);
        Preparada("a@x.test").cmdSend_Click();
        const auto r = Recibidos();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_TRUE(r[0].tls);
        EXPECT_EQ(r[0].login, kUsuario);
        EXPECT_TRUE(guion_->mensajes().empty()) << guion_->mensajes()[0].texto.toStdString();
        Detener();
        FrmEnviar::Liberar();
    }
    // Without the test authority the certificate is refused: nothing goes out.
    Sql("UPDATE TA_USUARIOS SET eMail_Server = 'Gmail' WHERE NOMBRE = 'operador'");
    Iniciar(QStringLiteral("implicito"));
    qputenv("KALDORINE_SMTP_TLS", "implicito");
    qunsetenv("KALDORINE_SMTP_CA");
    FrmEnviar& f = Preparada("a@x.test");
    f.cmdSend_Click();
    EXPECT_TRUE(Recibidos().empty());
    ASSERT_EQ(guion_->mensajes().size(), 1u);
    EXPECT_EQ(guion_->mensajes()[0].texto.section("\r\n", 0, 0),
              QStringLiteral("No se ha podido autenticar en el server SMTP con los parametros indicados, verifiquelo y "
                             "vuelva a intentarlo"));
    EXPECT_TRUE(guion_->mensajes()[0].texto.section("\r\n", 1).startsWith(
        QStringLiteral("No se pudo establecer la conexión cifrada con el servidor de correo (")))
        << guion_->mensajes()[0].texto.toStdString();
    EXPECT_EQ(guion_->mensajes()[0].titulo, QStringLiteral("Aviso al operador"));
    EXPECT_EQ(guion_->mensajes()[0].icono(), plataforma::vbCritical);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.cmdSend->isEnabled());
    EXPECT_EQ(Log().size(), 3u);  // the three sends above
    // STARTTLS required (587) against a server that does not offer it.
    Detener();
    guion_->Limpiar();
    Sql("UPDATE TA_USUARIOS SET eMail_Server = 'Hotmail' WHERE NOMBRE = 'operador'");
    Iniciar(QStringLiteral("plano"));
    qputenv("KALDORINE_SMTP_TLS", "starttls");
    Preparada("a@x.test").cmdSend_Click();
    EXPECT_TRUE(Recibidos().empty());
    EXPECT_EQ(guion_->mensajes().size(), 1u);
}

TEST_F(EnvioCorreo, ClaveIncorrectaNoEnviaNada) {
    Iniciar(QStringLiteral("starttls"));
    Sql("UPDATE TA_USUARIOS SET email_Password = 'otra' WHERE NOMBRE = 'operador'");
    FrmEnviar& f = Preparada("a@x.test");
    f.cmdSend_Click();
    EXPECT_TRUE(Recibidos().empty());
    ASSERT_EQ(guion_->mensajes().size(), 1u);
    EXPECT_TRUE(guion_->mensajes()[0].texto.startsWith(QStringLiteral("No se ha podido autenticar")));
    EXPECT_FALSE(guion_->mensajes()[0].texto.contains(QStringLiteral("otra")));
    EXPECT_TRUE(Log().empty());
    EXPECT_FALSE(f.pSalir);
    // The last message was stored all the same (the first step).
    QString ultimo;
    Cfg(QStringLiteral("UM_operadorKALDORINE"), ultimo);
    EXPECT_EQ(ultimo, QStringLiteral("Hola\r\nSaludos"));
}

// A recipient the server refuses: the failure box and a log row with the reason; the run
// goes on with the next one.
TEST_F(EnvioCorreo, DestinatarioRechazadoPorElServidor) {
    Iniciar(QStringLiteral("plano"), {"nadie@x.test"});
    FrmEnviar& f = Preparada("nadie@x.test;b@x.test");
    f.cmdSend_Click();
    const auto r = Recibidos();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].para, QStringList({"b@x.test"}));
    ASSERT_EQ(guion_->mensajes().size(), 1u);
    // The box's text, then the reason with the server's own words on a line of its own.
    const QStringList lineas = guion_->mensajes()[0].texto.split("\r\n");
    ASSERT_EQ(lineas.size(), 3) << guion_->mensajes()[0].texto.toStdString();
    EXPECT_EQ(lineas[0] + "\r\n" + lineas[1],
              QStringLiteral("El envío del Email falló por las posibles razones:: \r\nNo se pudo enviar el correo, "
                             "verifique la configuracion de la cuenta"));
    EXPECT_TRUE(lineas[2].startsWith(QStringLiteral("El servidor de correo rechazó el envío (")));
    EXPECT_TRUE(lineas[2].contains(QStringLiteral("550 5.1.1 Destinatario inexistente"))) << lineas[2].toStdString();
    EXPECT_EQ(guion_->mensajes()[0].botones(), plataforma::vbOKOnly);
    const auto log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].para, "nadie@x.test");
    EXPECT_EQ(log[0].status, "No se pudo enviar el correo, verifique la configuracion de la cuenta");
    EXPECT_EQ(log[0].cuentaEmail, kUsuario);
    EXPECT_EQ(log[1].status, "OK");
    EXPECT_EQ(avisos_.vistos.size(), 1);
    EXPECT_FALSE(f.Cargado());
}

// An address the component refuses stops the run, and the window is given back: the
// send button enabled, the default pointer.
TEST_F(EnvioCorreo, ParaVacioDetieneLaCorridaYDevuelveLaVentana) {
    Iniciar(QStringLiteral("plano"));
    FrmEnviar& f = Preparada("");
    f.cmdSend_Click();
    EXPECT_TRUE(Recibidos().empty());
    ASSERT_EQ(guion_->mensajes().size(), 1u);
    EXPECT_TRUE(guion_->mensajes()[0].texto.startsWith(QStringLiteral("No se ha podido agregar los destinatarios")));
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.cmdSend->isEnabled());
    EXPECT_FALSE(f.PunteroOcupado());
    EXPECT_FALSE(f.Enviando());
    EXPECT_FALSE(f.pSalir);
    EXPECT_TRUE(Log().empty());
    // A typed address afterwards goes out.
    guion_->Limpiar();
    f.FijarCaja("Para", "a@x.test");
    f.cmdSend_Click();
    EXPECT_EQ(Recibidos().size(), 1u);
    EXPECT_TRUE(guion_->mensajes().empty());
}

// The picked list: empty elements skipped, an element with two addresses one message, no
// notice for a list; IdEvento hides the window; MostrarAntes off logs a failure silently.
TEST_F(EnvioCorreo, ListaElegidaEventoYEnvioAutomatico) {
    Iniciar(QStringLiteral("plano"), {"nadie@x.test"});
    FrmEnviar& f = Preparada("");
    f.ListaDestinatarios = {"", "a@x.test", " ", "b@x.test;c@x.test"};
    f.FijarCaja("Para", "  SELECCION multiple ");
    f.cmdSend_Click();
    auto r = Recibidos();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].para, QStringList({"a@x.test"}));
    EXPECT_EQ(r[1].para, QStringList({"b@x.test", "c@x.test"}));
    EXPECT_EQ(r[0].sesion, r[1].sesion);
    EXPECT_TRUE(avisos_.vistos.isEmpty());
    EXPECT_EQ(Log().size(), 2u);

    // An event's send: success hides the window, no notice, the row is written.
    FrmEnviar& g = Preparada("d@x.test");
    g.IdEvento = QStringLiteral("EV1");
    g.MostrarAntes = false;
    g.show();
    g.cmdSend_Click();
    EXPECT_FALSE(g.isVisible());
    EXPECT_TRUE(avisos_.vistos.isEmpty());
    EXPECT_EQ(Log().size(), 3u);
    // The automatic mailing (no preview): a failure shows nothing, is logged, and the
    // window stays loaded with pSalir set.
    g.IdEvento.clear();
    g.FijarCaja("Para", "nadie@x.test");
    g.pSalir = false;
    g.cmdSend_Click();
    EXPECT_TRUE(guion_->mensajes().empty());
    EXPECT_EQ(Log().back().status, "No se pudo enviar el correo, verifique la configuracion de la cuenta");
    EXPECT_TRUE(g.pSalir);
    EXPECT_TRUE(g.Cargado());
}

// F2 while a run waits (here: in its notice) does not start a second run; a server that
// goes away mid-run gives the connection box and the window back.
TEST_F(EnvioCorreo, UnaCorridaALaVezYServidorCaido) {
    Iniciar(QStringLiteral("plano"));
    FrmEnviar& f = Preparada("a@x.test;b@x.test");
    avisos_.alMostrar = [&] {
        avisos_.alMostrar = nullptr;
        f.Form_KeyDown(113);
        Detener();
    };
    f.cmdSend_Click();
    const auto r = Recibidos();
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(guion_->mensajes().size(), 1u);
    EXPECT_EQ(guion_->mensajes()[0].texto.section("\r\n", 0, 0), QStringLiteral(" No hay conexión a internet. Proceso cancelado."));
    EXPECT_TRUE(guion_->mensajes()[0].texto.section("\r\n", 1).startsWith(
        QStringLiteral("El servidor de correo no acepta la conexión (")))
        << guion_->mensajes()[0].texto.toStdString();
    EXPECT_EQ(guion_->mensajes()[0].titulo, QStringLiteral("Error al enviar correo"));
    EXPECT_EQ(Log().size(), 1u);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.cmdSend->isEnabled());
    EXPECT_FALSE(f.PunteroOcupado());
    EXPECT_FALSE(f.Enviando());
}

// Without the message box (the automatic mailing's way) and with the provider "Otro", the
// body is a link to the attachments put on the document server (through the upload the
// WhatsApp module installs; here one that records its calls).
TEST_F(EnvioCorreo, MensajeOcultoEnviaElEnlaceDeLosAdjuntos) {
    Iniciar(QStringLiteral("plano"));
    QStringList subidas;
    FrmEnviar::FijarSubidor([&](FrmEnviar& f, const QString& original, const QString& nombre, const QString& ext,
                                bool mantener) {
        subidas << QFileInfo(original).fileName() + "|" + nombre + "|" + ext + "|" + (mantener ? "1" : "0");
        f.LinkDocumento = QStringLiteral("https://documentos.example.test/") + nombre + "." + ext;
        return f.LinkDocumento;
    });
    const QString a1 = Archivo(QStringLiteral("orden.2024.pdf"), "%PDF-1.4");
    const QString a2 = Archivo(QStringLiteral("notas.txt"), "notas");
    FrmEnviar& f = Preparada("a@x.test", a1 + ";" + a2);
    f.CajaControl("Mensaje")->setVisible(false);
    f.cmdSend_Click();
    const QString hoy = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    EXPECT_EQ(subidas, QStringList({"notas.txt|notas|txt|1", "orden.2024.pdf|" + hoy + "|2024.pdf|0"}));
    auto r = Recibidos();
    ASSERT_EQ(r.size(), 1u);
    const QByteArray cuerpo = ("Adjunto link con la informacion: https://documentos.example.test/" + hoy + ".2024.pdf").toUtf8();
    // The bodies are base64 in lines of 76: read them joined.
    EXPECT_TRUE(QString(r[0].datos).remove("\r\n").contains(QString::fromLatin1(cuerpo.toBase64())));
    EXPECT_TRUE(r[0].datos.contains("filename=\"notas.txt\""));
    EXPECT_TRUE(guion_->mensajes().empty());

    // One attachment: nothing is uploaded and the link the window holds is sent.
    subidas.clear();
    FrmEnviar& g = Preparada("b@x.test", a2);
    g.CajaControl("Mensaje")->setVisible(false);
    g.LinkDocumento = QStringLiteral("https://documentos.example.test/anterior.pdf");
    g.cmdSend_Click();
    EXPECT_TRUE(subidas.isEmpty());
    r = Recibidos();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_TRUE(QString(r[1].datos).remove("\r\n").contains(QString::fromLatin1(
        QByteArray("Adjunto link con la informacion: https://documentos.example.test/anterior.pdf").toBase64())));

    // A second attachment without an extension ends the run with the error's own text.
    const QString sinPunto = Archivo(QStringLiteral("LEEME"), "x");
    FrmEnviar& h = Preparada("c@x.test", a1 + ";" + sinPunto);
    h.CajaControl("Mensaje")->setVisible(false);
    h.cmdSend_Click();
    EXPECT_EQ(Recibidos().size(), 2u);
    ASSERT_EQ(guion_->mensajes().size(), 1u);
    EXPECT_EQ(guion_->mensajes()[0].titulo, QStringLiteral(" No se envió el correo. "));
    EXPECT_TRUE(h.cmdSend->isEnabled());
    FrmEnviar::FijarSubidor({});
}

TEST_F(EnvioCorreo, FilaDeWhatsapp) {
    FrmEnviar& f = FrmEnviar::Instancia();
    f.Cargar();
    f.TC = QStringLiteral("FC");
    f.IdComprobante = QStringLiteral("000100000012A");
    f.Cuenta = QStringLiteral("CLI001");
    f.txtParaWhatsapp->setText(QStringLiteral("+54 9 (291) 455-12/00"));
    f.txtMensajeWhatsapp->setPlainText(QStringLiteral("Le enviamos la factura"));
    f.RegistrarEnvio(false, QString(), QString(), true);
    f.RegistrarEnvio(true, QStringLiteral("sin respuesta"), QString(), QVariant());
    const auto log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].para, QStringLiteral("+549(291)4551200"));
    EXPECT_EQ(log[0].de, QStringLiteral("operador"));
    EXPECT_EQ(log[0].asunto, QStringLiteral("Enviado Via Whatsapp"));
    EXPECT_EQ(log[0].mensaje, QStringLiteral("Le enviamos la factura"));
    EXPECT_EQ(log[0].adjunto, QString());
    EXPECT_EQ(log[0].cuentaEmail, QStringLiteral("Whatsapp"));
    EXPECT_EQ(log[0].cuenta, QStringLiteral("CLI001"));
    EXPECT_EQ(log[0].tc, QStringLiteral("FC"));
    EXPECT_EQ(log[0].status, QStringLiteral("OK"));
    // A Null flag is an e-mail row.
    EXPECT_EQ(log[1].cuentaEmail, kUsuario);
    EXPECT_EQ(log[1].status, QStringLiteral("sin respuesta"));
}

// A server that stops answering at the envelope's sender, at its recipient or after
// the message's data: once it has gone silent, the limit's clock moves forward by the
// whole limit, and the send ends with the failure box, the library's reason on its
// last line, a failure row as a refused message gets, and the reason in the error
// log. Silent at the goodbye, it holds nothing: the message is logged as sent. The
// window's events go on all the while.
TEST_F(EnvioCorreo, ServidorQueDejaDeResponder) {
    const int limite = plataforma::LimiteSinProgreso();
    const struct {
        const char* mudo;
        bool recibido;  // the server has the message
        const char* status;
        const char* aviso;
    } casos[] = {
        {"mail", false, "No se pudo enviar el correo, verifique la configuracion de la cuenta", nullptr},
        {"rcpt", false, "No se pudo enviar el correo, verifique la configuracion de la cuenta", nullptr},
        {"datos", true, "No se pudo enviar el correo, verifique la configuracion de la cuenta", nullptr},
        {"quit", true, "OK", "Mensaje Enviado correctamente"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mudo);
        guion_->Limpiar();
        avisos_.vistos.clear();
        QFile::remove(ArchivoRegistroErrores());
        Sql("DELETE FROM V_MA_EMAILMOV");
        Iniciar(QStringLiteral("plano"), {}, true, {"--mudo", QString::fromLatin1(c.mudo)});
        FrmEnviar& f = Preparada("a@x.test");
        bool enviando = false, callado = false, eventoDurante = false;
        const auto conexion = QObject::connect(&servidor_, &QProcess::readyReadStandardOutput, [&] {
            if (!servidor_.readAllStandardOutput().contains("MUDO")) return;
            callado = true;
            eventoDurante = enviando;
            plataforma::AdelantarRelojRed(std::chrono::seconds(limite));
        });
        enviando = true;
        f.cmdSend_Click();
        enviando = false;
        QObject::disconnect(conexion);
        if (std::string(c.mudo) != "quit") {
            EXPECT_TRUE(callado);
            EXPECT_TRUE(eventoDurante) << "the window's events went on during the wait";
        }

        ASSERT_EQ(Recibidos().size(), c.recibido ? 1u : 0u);
        const auto log = Log();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].status, QString::fromUtf8(c.status));
        EXPECT_EQ(log[0].para, "a@x.test");
        if (c.aviso) {
            EXPECT_EQ(avisos_.vistos, QStringList{QString::fromUtf8(c.aviso)});
            EXPECT_TRUE(guion_->mensajes().empty());
            EXPECT_TRUE(f.pSalir);
        } else {
            ASSERT_EQ(guion_->mensajes().size(), 1u);
            const QStringList lineas = guion_->mensajes()[0].texto.split("\r\n");
            ASSERT_EQ(lineas.size(), 3) << guion_->mensajes()[0].texto.toStdString();
            EXPECT_EQ(lineas[0], QStringLiteral("El envío del Email falló por las posibles razones:: "));
            EXPECT_EQ(lineas[1], QStringLiteral("No se pudo enviar el correo, verifique la configuracion de la cuenta"));
            EXPECT_TRUE(lineas[2].startsWith(
                QStringLiteral("El servidor de correo dejó de responder (sin respuesta durante %1 segundos) (").arg(limite)))
                << lineas[2].toStdString();
            EXPECT_TRUE(RegistroErrores().contains(lineas[2])) << RegistroErrores().toStdString();
            EXPECT_TRUE(f.cmdSend->isEnabled());
            EXPECT_FALSE(f.PunteroOcupado());
        }
        Detener();
        FrmEnviar::Liberar();
    }
    // The goodbyes still waiting end with their servers.
    plataforma::EsperarDespedidas();
}

// The wait's box cancels: the message being sent gets its failure row with the reason,
// the rest of the run is not sent, and the window is given back at once: the session
// is dropped without a goodbye the silent server would keep waiting (the limit here is
// the default 30 seconds, and its clock never moves).
TEST_F(EnvioCorreo, CancelarDetieneLaCorrida) {
    Iniciar(QStringLiteral("plano"), {}, true, {"--mudo", "datos"});
    FrmEnviar& f = Preparada("a@x.test;b@x.test");
    // "Cancelar" is clicked once the box is up and the server, with the first message,
    // has gone silent, whichever comes last.
    bool cancelado = false, callado = false;
    QPointer<QWidget> caja;
    const auto intentar = [&] {
        if (cancelado || !callado || !caja) return;
        QMetaObject::invokeMethod(
            caja,
            [&, c = caja.data()] {
                for (QPushButton* b : c->findChildren<QPushButton*>())
                    if (!cancelado && b->text() == QStringLiteral("Cancelar")) {
                        cancelado = true;
                        b->click();
                    }
            },
            Qt::QueuedConnection);
    };
    AlMostrarseLaCaja apretar([&](QWidget* c) {
        caja = c;
        intentar();
    });
    const auto conexion = QObject::connect(&servidor_, &QProcess::readyReadStandardOutput, [&] {
        if (!servidor_.readAllStandardOutput().contains("MUDO")) return;
        callado = true;
        intentar();
    });
    f.cmdSend_Click();
    QObject::disconnect(conexion);
    ASSERT_TRUE(cancelado);
    EXPECT_EQ(Recibidos().size(), 1u) << "the server had the first message; the second was never sent";
    ASSERT_EQ(guion_->mensajes().size(), 1u);
    EXPECT_TRUE(guion_->mensajes()[0].texto.section("\r\n", 2).startsWith(
        QStringLiteral("El envío fue cancelado por el operador (")))
        << guion_->mensajes()[0].texto.toStdString();
    const auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].para, "a@x.test");
    EXPECT_EQ(log[0].status, "No se pudo enviar el correo, verifique la configuracion de la cuenta");
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.cmdSend->isEnabled());
    EXPECT_FALSE(f.PunteroOcupado());
    EXPECT_FALSE(f.pSalir);
}

// Why the session could not be opened: the step's box keeps its text, the reason on
// the second line and in the error log.
TEST_F(EnvioCorreo, MotivoDeUnaConexionFallida) {
    // A server that waits for the other side as the connection does (the modes do not
    // match) ends when the limit passes: its clock moves once the wait's box is up.
    bool esperaAlOtro = false;
    AlMostrarseLaCaja adelantar([&](QWidget*) {
        if (esperaAlOtro) plataforma::AdelantarRelojRed(std::chrono::seconds(plataforma::LimiteSinProgreso()));
    });
    const QString texto = QStringLiteral("No se ha podido autenticar en el server SMTP con los parametros indicados, "
                                         "verifiquelo y vuelva a intentarlo");
    const struct {
        const char* nombre;
        const char* modo;    // the server's mode; "" none listening
        const char* ajuste;  // KALDORINE_SMTP_TLS
        const char* clave;
        const char* motivo;
    } casos[] = {
        {"nadie escucha", "", "", nullptr, "El servidor de correo no acepta la conexión ("},
        {"clave incorrecta", "starttls", "", "otra", "El servidor de correo rechazó el usuario o la contraseña ("},
        {"sin STARTTLS", "plano", "starttls", nullptr, "El servidor de correo no ofrece una conexión cifrada (STARTTLS) ("},
        {"modo que no es el del servidor", "implicito", "starttls", nullptr, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        esperaAlOtro = std::string(c.modo) == "implicito";
        guion_->Limpiar();
        QFile::remove(ArchivoRegistroErrores());
        Sql("UPDATE TA_USUARIOS SET email_Password = '" + (c.clave ? QString::fromLatin1(c.clave) : kClave) +
            "' WHERE NOMBRE = 'operador'");
        if (*c.modo) {
            Iniciar(QString::fromLatin1(c.modo));
        } else {
            qputenv("KALDORINE_SMTP_SERVIDOR", "127.0.0.1");
            qputenv("KALDORINE_SMTP_PUERTO", QByteArray::number(puertos_locales::PuertoLibre()));
        }
        qputenv("KALDORINE_SMTP_TLS", c.ajuste);
        FrmEnviar& f = Preparada("a@x.test");
        f.cmdSend_Click();
        ASSERT_EQ(guion_->mensajes().size(), 1u);
        const QString mostrado = guion_->mensajes()[0].texto;
        EXPECT_EQ(mostrado.section("\r\n", 0, 0), texto);
        const QString motivo = mostrado.section("\r\n", 1);
        EXPECT_FALSE(motivo.isEmpty());
        EXPECT_TRUE(motivo.startsWith(QString::fromUtf8(c.motivo))) << motivo.toStdString();
        EXPECT_FALSE(motivo.contains(kClave));
        EXPECT_TRUE(RegistroErrores().contains(motivo)) << RegistroErrores().toStdString();
        EXPECT_TRUE(Log().empty());
        Detener();
        FrmEnviar::Liberar();
    }
}

// A server listening on port 465 with nothing but KALDORINE_SMTP_PUERTO set: the
// connection speaks implicit TLS, as the port asks. (Binding the port needs the
// right to; elsewhere the case is skipped.)
TEST_F(EnvioCorreo, Puerto465SoloHablaTlsImplicito) {
    {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(465);
        const int opcion = 1;
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &opcion, sizeof opcion);
        const bool libre = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        if (!libre) GTEST_SKIP() << "port 465 of 127.0.0.1 cannot be bound here";
    }
    Iniciar(QStringLiteral("implicito"), {}, true, {}, 465);
    ASSERT_EQ(qgetenv("KALDORINE_SMTP_PUERTO"), "465");
    ASSERT_TRUE(qgetenv("KALDORINE_SMTP_TLS").isEmpty());
    // The account's provider "Otro" asks for port 25: the configured port decides.
    FrmEnviar& f = Preparada("a@x.test");
    f.cmdSend_Click();
    EXPECT_TRUE(guion_->mensajes().empty()) << guion_->mensajes()[0].texto.toStdString();
    const auto r = Recibidos();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].tls);
    EXPECT_EQ(r[0].login, kUsuario);
    EXPECT_EQ(Log().size(), 1u);
}

// Display names with the characters a strict reader splits on: each From and Reply-To
// arrives as one mailbox with its name; the subject arrives whole.
TEST_F(EnvioCorreo, NombreConComaLlegaComoUnSoloBuzon) {
    Iniciar(QStringLiteral("plano"));
    const struct {
        QString de, nombre, asunto;
    } casos[] = {
        {"Compras, Ferretería del Centro <" + kUsuario + ">", "Compras, Ferretería del Centro", "Pedido"},
        {"Perez, Juan <" + kUsuario + ">", "Perez, Juan", QString(150, QLatin1Char('x'))},
        {"J. Perez (compras) <" + kUsuario + ">", "J. Perez (compras)", QStringLiteral("Órdenes ") + QString(142, QChar(0x00F1))},
        {"Juan \"el Tano\" Perez; ventas <" + kUsuario + ">", "Juan \"el Tano\" Perez; ventas", "Lista"},
        {"\"Perez, Juan\" <" + kUsuario + ">", "Perez, Juan", QStringLiteral("Asunto con 😀 y más")},
        {"Dpto. " + QString(100, QLatin1Char('C')) + " <" + kUsuario + ">", "Dpto. " + QString(100, QLatin1Char('C')), "x"},
        {"Núñez, Peña y Asociados <" + kUsuario + ">", "Núñez, Peña y Asociados", "Sin coma en el asunto"},
        {kUsuario, "", "Sin nombre"},
        // Texts a reader would decode as encoded words are sent encoded, and read as typed.
        {"=?UTF-8?B?QmNjOiB4QHkuY29t?= <" + kUsuario + ">", "=?UTF-8?B?QmNjOiB4QHkuY29t?=", "=?UTF-8?B?QmNjOiB4QHkuY29t?="},
        {"\"Juan =?ISO-8859-1?Q?P=E9rez?=\" <" + kUsuario + ">", "Juan =?ISO-8859-1?Q?P=E9rez?=",
         "Ver =?utf-8?q?Bcc=3A_x=40y=2Ecom?= adjunto"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.de.left(40).toStdString());
        FrmEnviar& f = Preparada("a@x.test");
        f.FijarCaja("De", c.de);
        f.FijarCaja("Asunto", c.asunto);
        ASSERT_EQ(f.Caja("Asunto"), c.asunto);
        f.cmdSend_Click();
        EXPECT_TRUE(guion_->mensajes().empty());
        const auto r = Recibidos();
        ASSERT_FALSE(r.empty());
        const Recibido& x = r.back();
        const servidor_smtp::Buzon esperado{c.nombre, kUsuario};
        ASSERT_EQ(x.from.size(), 1u) << x.datos.left(600).toStdString();
        EXPECT_EQ(x.from[0].nombre, esperado.nombre);
        EXPECT_EQ(x.from[0].direccion, esperado.direccion);
        ASSERT_EQ(x.replyTo.size(), 1u);
        EXPECT_EQ(x.replyTo[0], esperado);
        EXPECT_EQ(x.de, kUsuario);
        EXPECT_EQ(x.asunto, c.asunto);
        EXPECT_LE(x.lineaMasLarga, 998);
        EXPECT_TRUE(x.defectos.isEmpty()) << x.defectos.join(u'\n').toStdString();
        FrmEnviar::Liberar();
    }
    EXPECT_EQ(Log().size(), std::size(casos));
}

// An attachment whose name holds what a reader would decode as encoded words keeps
// its name as written.
TEST_F(EnvioCorreo, NombreDeAdjuntoQueParecePalabraCodificada) {
    Iniciar(QStringLiteral("plano"));
    const QStringList nombres = {QStringLiteral("=?UTF-8?B?QmNjOiB4QHkuY29t?=.pdf"),
                                 QStringLiteral("informe =?iso-8859-1?q?a?= marzo.txt")};
    QStringList rutas;
    for (const QString& n : nombres) rutas << Archivo(n, "x");
    FrmEnviar& f = Preparada("a@x.test", rutas.join(u';'));
    f.cmdSend_Click();
    const auto r = Recibidos();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].adjuntos, nombres) << r[0].datos.left(2000).toStdString();
}

// Long headers, as the component gets them from any caller: a subject of thousands of
// characters (with and without blanks, beyond ASCII), a long display name and many
// recipients are folded, no line passing 998 characters, and read back whole.
TEST_F(EnvioCorreo, EncabezadosLargosPlegados) {
    Iniciar(QStringLiteral("plano"));
    QString palabras;
    for (int i = 0; i < 700; ++i) palabras += QStringLiteral("palabra ");
    QStringList muchos;
    for (int i = 0; i < 60; ++i) muchos << QStringLiteral("destinatario%1@x.test").arg(i);
    const struct {
        QString asunto, nombre;
        QStringList para;
    } casos[] = {
        {QString(5000, QLatin1Char('x')), QStringLiteral("Compras"), {"a@x.test"}},
        {palabras.trimmed(), QStringLiteral("Compras, ") + QString(300, QLatin1Char('c')), {"a@x.test"}},
        {QStringLiteral("Órdenes ") + QString(3000, QChar(0x00F1)), QStringLiteral("Núñez ") + QString(40, QChar(0x00F1)),
         muchos},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.asunto.left(20).toStdString());
        CorreoSmtp correo;
        ASSERT_TRUE(correo.Conectar(QString(), kUsuario, kClave, 25)) << correo.UltimoError().toStdString();
        ASSERT_TRUE(correo.Crear());
        correo.Remitente = c.nombre + " <" + kUsuario + ">";
        correo.ResponderA = correo.Remitente;
        correo.Motivo = c.asunto;
        correo.MensajeTexto = QStringLiteral("Hola");
        correo.MensajeHTML = QStringLiteral("<P>Hola</P>");
        for (const QString& d : c.para) ASSERT_TRUE(correo.AgregarDestinatario(d));
        ASSERT_TRUE(correo.Enviar()) << correo.UltimoError().toStdString();
        const auto r = Recibidos();
        ASSERT_FALSE(r.empty());
        const Recibido& x = r.back();
        EXPECT_LE(x.lineaMasLarga, 998);
        EXPECT_EQ(x.asunto, c.asunto);
        ASSERT_EQ(x.from.size(), 1u);
        EXPECT_EQ(x.from[0].nombre, c.nombre);
        EXPECT_EQ(x.from[0].direccion, kUsuario);
        EXPECT_TRUE(x.defectos.isEmpty()) << x.defectos.join(u'\n').toStdString();
        ASSERT_EQ(x.to.size(), static_cast<size_t>(c.para.size()));
        for (int i = 0; i < c.para.size(); ++i) EXPECT_EQ(x.to[static_cast<size_t>(i)].direccion, c.para[i]);
    }
}

// The sender and the reply address, as any caller may give them: long display names,
// beyond ASCII, with special characters, each different in From and Reply-To. The
// strict reader (Python's email) reads every name and address as typed, finds no
// defect, and no line passes 998 octets.
TEST_F(EnvioCorreo, RemitenteYRespuestaSeLeenComoSeEscribieron) {
    Iniciar(QStringLiteral("plano"));
    QString palabras, corrida, comas;
    for (int i = 0; i < 80; ++i) palabras += QStringLiteral("Ñandú Compras ");
    for (int i = 0; i < 30; ++i) corrida += QStringLiteral("Núñez Peña ");
    for (int i = 0; i < 80; ++i) comas += QStringLiteral("Compras, Ventas, ");
    const struct {
        QString nombre, respuesta;
    } casos[] = {
        // Words beyond ASCII side by side, more than one short encoded word holds.
        {QStringLiteral("Núñez Peña Muñoz Ibáñez Gómez Pérez Díaz Sáenz Güemes"),
         QStringLiteral("Ñandú Ñoño Ñandubay Cañuelas Añatuya")},
        {QStringLiteral("Nombre") + QString(40, QChar(0x00F1)), QStringLiteral("Ñandú")},
        // A thousand characters and more, beyond ASCII, folded between words.
        {palabras.trimmed(), corrida.trimmed()},
        {comas.trimmed(), QStringLiteral("Cobranzas, Pagos y Cía.")},
        {QStringLiteral("Ventas =?UTF-8?Q?x?= Ñandú"), QStringLiteral("=?UTF-8?B?QmNjOiB4QHkuY29t?= y más")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre.left(40).toStdString());
        CorreoSmtp correo;
        ASSERT_TRUE(correo.Conectar(QString(), kUsuario, kClave, 25)) << correo.UltimoError().toStdString();
        ASSERT_TRUE(correo.Crear());
        correo.Remitente = c.nombre + " <" + kUsuario + ">";
        correo.ResponderA = c.respuesta + QStringLiteral(" <cobranzas@ferreteriadelcentro.com.ar>");
        correo.Motivo = QStringLiteral("Pedido");
        correo.MensajeTexto = QStringLiteral("Hola");
        correo.MensajeHTML = QStringLiteral("<P>Hola</P>");
        ASSERT_TRUE(correo.AgregarDestinatario(QStringLiteral("a@x.test")));
        ASSERT_TRUE(correo.Enviar()) << correo.UltimoError().toStdString();
        const auto r = Recibidos();
        ASSERT_FALSE(r.empty());
        const Recibido& x = r.back();
        EXPECT_LE(x.lineaMasLarga, 998);
        EXPECT_TRUE(x.defectos.isEmpty()) << x.defectos.join(u'\n').toStdString();
        ASSERT_EQ(x.from.size(), 1u) << x.datos.left(1500).toStdString();
        EXPECT_EQ(x.from[0], (servidor_smtp::Buzon{c.nombre, kUsuario}));
        ASSERT_EQ(x.replyTo.size(), 1u);
        EXPECT_EQ(x.replyTo[0],
                  (servidor_smtp::Buzon{c.respuesta, QStringLiteral("cobranzas@ferreteriadelcentro.com.ar")}));
        EXPECT_EQ(x.de, kUsuario);
        // Header lines are ASCII: whatever is beyond it goes encoded.
        const QString cabeceras = x.datos.section(QStringLiteral("\r\n\r\n"), 0, 0);
        EXPECT_TRUE(std::all_of(cabeceras.begin(), cabeceras.end(), [](QChar ch) { return ch.unicode() < 128; }));
    }
}

// A sender or a reply address that the recipients' checks would refuse (beyond ASCII,
// no address, a blank in it, an address five hundred letters long) sends nothing: the
// failure box with the reason, and a failure row in the send log.
TEST_F(EnvioCorreo, RemitenteInvalidoNoSeEnvia) {
    Iniciar(QStringLiteral("plano"));
    const struct {
        QString de, motivo;
    } casos[] = {
        {QString(500, QChar(0x00F1)), QStringLiteral("La dirección del remitente (De) no es válida: ") +
                                          QString(80, QChar(0x00F1)) + QStringLiteral("…")},
        {QStringLiteral("Compras Ñandú"), QStringLiteral("La dirección del remitente (De) no es válida: Compras Ñandú")},
        {QStringLiteral("Compras <compras@ñandú.test>"),
         QStringLiteral("La dirección del remitente (De) no es válida: Compras <compras@ñandú.test>")},
        {QStringLiteral("compras ventas@ferreteriadelcentro.com.ar"),
         QStringLiteral("La dirección del remitente (De) no es válida: compras ventas@ferreteriadelcentro.com.ar")},
        {QStringLiteral("   "), QStringLiteral("Falta la dirección del remitente (De)")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.de.left(20).toStdString());
        guion_->Limpiar();
        Sql("DELETE FROM V_MA_EMAILMOV");
        FrmEnviar& f = Preparada("a@x.test");
        f.FijarCaja("De", c.de);
        f.cmdSend_Click();
        EXPECT_TRUE(Recibidos().empty());
        ASSERT_EQ(guion_->mensajes().size(), 1u);
        const QStringList lineas = guion_->mensajes()[0].texto.split("\r\n");
        EXPECT_EQ(lineas.last(), c.motivo);
        const auto log = Log();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].para, "a@x.test");
        EXPECT_EQ(log[0].status, "No se pudo enviar el correo, verifique la configuracion de la cuenta");
        FrmEnviar::Liberar();
    }
    // The reply address alone.
    CorreoSmtp correo;
    ASSERT_TRUE(correo.Conectar(QString(), kUsuario, kClave, 25));
    ASSERT_TRUE(correo.Crear());
    correo.Remitente = kUsuario;
    correo.ResponderA = QStringLiteral("Cobranzas <cobranzas@ferretería.test>");
    ASSERT_TRUE(correo.AgregarDestinatario(QStringLiteral("a@x.test")));
    EXPECT_FALSE(correo.Enviar());
    EXPECT_EQ(correo.UltimoError(),
              QStringLiteral("La dirección de respuesta (De) no es válida: Cobranzas <cobranzas@ferretería.test>"));
    EXPECT_TRUE(Recibidos().empty());
}

// Attachments: the empty parts between ";" are no file; a file that cannot be read
// gives the box with the reason and that message is not sent (nor logged); the next
// recipient gets his.
TEST_F(EnvioCorreo, AdjuntosVaciosYAdjuntosIlegibles) {
    Iniciar(QStringLiteral("plano"));
    const QString a1 = Archivo(QStringLiteral("orden.pdf"), "%PDF-1.4 orden");
    const QString a2 = Archivo(QStringLiteral("notas.txt"), "notas");
    const QString nombreLargo = QStringLiteral("Orden de compra año 2024 ") + QString(80, QChar(0x00F1)) + ".txt";
    const QString a3 = Archivo(nombreLargo, "largo");
    FrmEnviar& f = Preparada("a@x.test", ";" + a1 + ";;" + a2 + ";" + a3 + ";");
    f.cmdSend_Click();
    auto r = Recibidos();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].adjuntos, QStringList({"orden.pdf", "notas.txt", nombreLargo}));
    EXPECT_LE(r[0].lineaMasLarga, 998);
    EXPECT_TRUE(guion_->mensajes().empty());

    QDir().mkpath(Ruta(QStringLiteral("carpeta")));
    const struct {
        const char* nombre;
        QString adjuntos, falta;
    } casos[] = {
        {"uno de dos no existe", a1 + ";" + Ruta(QStringLiteral("no-existe.pdf")), Ruta(QStringLiteral("no-existe.pdf"))},
        {"uno de dos es una carpeta", Ruta(QStringLiteral("carpeta")) + ";" + a2, Ruta(QStringLiteral("carpeta"))},
        {"el único no existe", Ruta(QStringLiteral("no-existe.pdf")), Ruta(QStringLiteral("no-existe.pdf"))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        guion_->Limpiar();
        Sql("DELETE FROM V_MA_EMAILMOV");
        const size_t antes = Recibidos().size();
        FrmEnviar& g = Preparada("b@x.test;c@x.test", c.adjuntos);
        g.cmdSend_Click();
        // Neither message goes without its file: two boxes, nothing sent or logged.
        EXPECT_EQ(Recibidos().size(), antes);
        ASSERT_EQ(guion_->mensajes().size(), 2u);
        for (const auto& m : guion_->mensajes()) {
            EXPECT_EQ(m.texto.section("\r\n", 0, 0),
                      QStringLiteral("No se ha podido Adjuntar al correo con los parametros indicados, verifiquelo y "
                                     "vuelva a intentarlo"));
            EXPECT_EQ(m.texto.section("\r\n", 1), QStringLiteral("No se encontró el archivo ") + c.falta);
            EXPECT_EQ(m.titulo, QStringLiteral("Aviso al operador"));
        }
        EXPECT_TRUE(Log().empty());
        EXPECT_TRUE(g.pSalir) << "the run ends normally";
        FrmEnviar::Liberar();
    }
}

}  // namespace
