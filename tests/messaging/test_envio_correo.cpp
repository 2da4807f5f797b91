// The e-mail send against a real SMTP server on 127.0.0.1 (Debian's aiosmtpd, started
// per test): plain, STARTTLS with a login, implicit TLS with a test authority made by the
// fixture; the messages, sessions, log rows, notices and error boxes of a send run.
#include "messaging/CorreoSmtp.h"
#include "prueba_envio.h"
#include "servidor_smtp.h"

#include "core/FrmMsgBox.h"
#include "platform/lib/Texto1252.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>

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
        for (const char* v : {"KALDORINE_SMTP_SERVIDOR", "KALDORINE_SMTP_PUERTO", "KALDORINE_SMTP_TLS", "KALDORINE_SMTP_CA"})
            qunsetenv(v);
        PruebaEnvio::TearDown();
    }

    // Starts the server; the program reaches it through the configuration.
    void Iniciar(const QString& modo, const QStringList& rechazar = {}, bool conClave = true) {
        ASSERT_TRUE(Certs().ok) << "the test certificates could not be made";
        salida_ = Ruta(QStringLiteral("smtp.jsonl"));
        QFile::remove(salida_);
        QStringList args = {"--modo", modo, "--certificado", Certs().Cert(), "--clave-privada", Certs().Clave(),
                            "--salida", salida_};
        if (conClave) args << "--usuario" << kUsuario << "--clave" << kClave;
        for (const QString& r : rechazar) args << "--rechazar" << r;
        ASSERT_TRUE(servidor_smtp::Iniciar(servidor_, args, puerto_)) << "the SMTP server did not start";
        qputenv("KALDORINE_SMTP_CA", QFile::encodeName(Certs().Ca()));
    }
    void Detener() {
        if (servidor_.state() != QProcess::NotRunning) {
            servidor_.kill();
            servidor_.waitForFinished(5000);
        }
    }
    std::vector<Recibido> Recibidos() { return servidor_smtp::Recibidos(salida_); }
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

// The encrypted modes by the provider's port: 465 implicit TLS, 587 STARTTLS; the
// server's certificate checked against the test authority.
TEST_F(EnvioCorreo, ModosTls) {
    const struct {
        const char* proveedor;
        const char* modo;
    } casos[] = {{"Gmail", "implicito"}, {"Hotmail", "starttls"}, {"Otro", "starttls"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.proveedor);
        Sql(QStringLiteral("UPDATE TA_USUARIOS SET eMail_Server = '%1' WHERE NOMBRE = 'operador'").arg(c.proveedor));
        Iniciar(QString::fromLatin1(c.modo));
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
    qunsetenv("KALDORINE_SMTP_CA");
    FrmEnviar& f = Preparada("a@x.test");
    f.cmdSend_Click();
    EXPECT_TRUE(Recibidos().empty());
    ASSERT_EQ(guion_->mensajes().size(), 1u);
    EXPECT_EQ(guion_->mensajes()[0].texto, QStringLiteral("No se ha podido autenticar en el server SMTP con los "
                                                          "parametros indicados, verifiquelo y vuelva a intentarlo"));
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
    EXPECT_EQ(guion_->mensajes()[0].texto,
              QStringLiteral("El envío del Email falló por las posibles razones:: \r\nNo se pudo enviar el correo, "
                             "verifique la configuracion de la cuenta"));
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
    EXPECT_EQ(guion_->mensajes()[0].texto, QStringLiteral(" No hay conexión a internet. Proceso cancelado."));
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

}  // namespace
