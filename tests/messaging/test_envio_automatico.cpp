// The automatic mailing of a voucher's document on the demo company: the template,
// the receipt exported into the mailing's folder (page, saved report, PDF), the
// window filled and the mail sent to a real SMTP server on 127.0.0.1 or shown until
// the operator leaves; the formats, the screen mode, forced sending, no template,
// Abort and Ignore, two mailings in one second and a call made during the wait.
#include "prueba_envio.h"
#include "servidor_smtp.h"

#include "core/FrmMsgBox.h"
#include "platform/informes/disenio.h"
#include "platform/informes/salida.h"

#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <functional>

namespace {

const QString kUsuario = QStringLiteral("compras@ferreteriadelcentro.com.ar");
const QString kClave = QStringLiteral("Clave-De-Prueba/2");
const QString kRecibo = QStringLiteral("000700000101X");
const QString kContacto = QStringLiteral("mruiz@constructorabelgrano.com.ar");

// What the window showed while the call waited for the operator.
struct Vista {
    bool visible = false, cargado = false, navegador = true, enCurso = false;
    QString de, para, asunto, mensaje, adjunto, whatsapp, etiqueta, archivoWeb, cuenta, tc, id;
};

class EnvioAutomatico : public PruebaEnvio {
protected:
    void SetUp() override {
        PruebaEnvio::SetUp();
        localeAnterior_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
        qunsetenv("temp");
        qunsetenv("tmp");
        FrmMsgBox::FijarReloj([] {
            static qint64 t = 0;
            return t += 1000;
        });
        Sql("UPDATE TA_USUARIOS SET email_ServerOtro = '127.0.0.1', email_Password = '" + kClave +
            "' WHERE NOMBRE = 'operador'");
    }
    void TearDown() override {
        informes::FijarPresentador({});
        FrmMsgBox::FijarReloj({});
        servidor_smtp::Detener(servidor_);
        PruebaEnvio::TearDown();
        QLocale::setDefault(localeAnterior_);
    }

    QString Envios() const { return Trabajo() + QStringLiteral("E-MAILS/ENVIOS/15-03-2024/"); }
    QString Hora(int n = 1) const {
        return Envios() + QStringLiteral("10.30.00") + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + "/";
    }
    static QStringList Archivos(const QString& carpeta) {
        return QDir(carpeta).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    void Formato(const QString& f) {
        Sql("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'EMAIL_FORMATOADJUNTO'");
        if (!f.isEmpty())
            Sql("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('DATOS', "
                "'EMAIL_FORMATOADJUNTO', '" + f + "', 0, '')");
    }
    // The receipt template asks the operator first.
    void ConConfirmacion() { Sql("UPDATE V_MA_EMAIL SET SinConfirmacion = 0 WHERE CodigoActivador LIKE '%CB%'"); }
    int FilasLog() {
        ado::RecordsetPtr rs;
        gBaseDatos->AbrirRecordset("SELECT COUNT(*) AS N FROM V_MA_EMAILMOV", rs);
        return rs->Fields(0).Value().toInt();
    }

    // Runs the mailing; while it waits for the operator, `enEspera` runs once the window
    // shows, then Escape leaves it. Returns what the window showed.
    Vista Ejecutar(QString& cuenta, const QString& tc, const QString& id, bool& pantalla, bool forzar = false,
                   const std::function<void()>& enEspera = {}) {
        Vista v;
        QTimer t;
        t.setInterval(5);
        bool hecho = false;
        QObject::connect(&t, &QTimer::timeout, [&] {
            if (hecho || !FrmEnviar::Existe() || !FrmEnviar::Instancia().isVisible()) return;
            hecho = true;
            FrmEnviar& f = FrmEnviar::Instancia();
            v.visible = true;
            v.cargado = f.Cargado();
            v.navegador = f.WebBrowser1->isVisible();
            v.enCurso = FrmEnviar::EnvioAutomaticoEnCurso();
            v.de = f.Caja("De");
            v.para = f.Caja("Para");
            v.asunto = f.Caja("Asunto");
            v.mensaje = f.Caja("Mensaje");
            v.adjunto = f.txtAttach->text();
            v.whatsapp = f.txtParaWhatsapp->text();
            v.etiqueta = f.LblMailWSapp->text();
            v.archivoWeb = f.ArchivoWeb;
            v.cuenta = f.Cuenta;
            v.tc = f.TC;
            v.id = f.IdComprobante;
            if (enEspera) enEspera();
            // Escape where the operator's typing goes.
            QWidget* foco = QApplication::focusWidget();
            QTest::keyClick(foco && f.isAncestorOf(foco) ? foco : static_cast<QWidget*>(&f), Qt::Key_Escape);
        });
        t.start();
        FrmEnviar::Instancia().VerificaeMail(cuenta, tc, id, pantalla, forzar);
        t.stop();
        return v;
    }

    QProcess servidor_;
    int puerto_ = 0;
    QLocale localeAnterior_;
};

// A collection receipt whose template needs no confirmation goes at once: the receipt
// as a PDF made from the saved report, to the account's contact, with the template's
// From, subject and message; one log row; the page deleted; the window unloaded.
TEST_F(EnvioAutomatico, ReciboSinConfirmacionSeEnviaConSuPdf) {
    const QString salida = Ruta("smtp.jsonl");
    ASSERT_TRUE(servidor_smtp::Iniciar(servidor_, salida, kUsuario, kClave, puerto_)) << "the SMTP server did not start";
    QString cuenta = QStringLiteral("CLI001");
    bool pantalla = false;
    const Vista v = Ejecutar(cuenta, "CB", kRecibo, pantalla);
    EXPECT_FALSE(v.visible) << "no confirmation: the window is never shown";

    const auto r = servidor_smtp::Recibidos(salida);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].para, QStringList{kContacto});
    EXPECT_EQ(r[0].login, kUsuario);
    const QString& d = r[0].datos;
    EXPECT_TRUE(d.contains("From: cobranzas@ferreteriadelcentro.com.ar\r\n")) << d.left(400).toStdString();
    EXPECT_TRUE(d.contains("Subject: Recibo de cobranza (CB 000700000101X)\r\n")) << d.left(600).toStdString();
    EXPECT_TRUE(d.contains(QString::fromLatin1(
        QStringLiteral("Le enviamos adjunto el recibo de su pago. Muchas gracias.").toUtf8().toBase64())));
    EXPECT_TRUE(d.contains("Content-Disposition: attachment; filename=\"CLI0011.PDF\""));

    // The folder of the mailing: the saved report and the PDF made from it; no page.
    const QString carpeta = Hora();
    EXPECT_EQ(Archivos(carpeta), QStringList({"CLI0011.PDF", "CLI0011.RPT"}));
    const QByteArray pdf = soporte::LeerArchivo(carpeta + "CLI0011.PDF");
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    QString sinSaltos = d;
    sinSaltos.remove("\r\n");
    EXPECT_TRUE(sinSaltos.contains(QString::fromLatin1(pdf.toBase64()))) << "the PDF travels whole";
    const QString texto = TextoPdf(carpeta + "CLI0011.PDF").simplified();
    for (const char* esperado : {"RECIBO CB 000700000101X", "Cuenta: CLI001 Constructora Belgrano S.A.",
                                 "05/03/2024 FC-000700000201A 121000,00 121000,00 0,00 Caja mostrador 50000,50",
                                 "Recibimos la suma de Ciento Cincuenta Y Cinco Mil Pesos Con 50/100"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();

    // One log row, as the window wrote it.
    auto rs = soporte::AbrirEmbebida(base_)->Execute(
        "SELECT De, Para, Asunto, adjunto, Status, TC, IdComprobante, Cuenta, Usuario FROM V_MA_EMAILMOV");
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Value("De").toString(), "cobranzas@ferreteriadelcentro.com.ar");
    EXPECT_EQ(rs->Value("Para").toString(), kContacto);
    EXPECT_EQ(rs->Value("Asunto").toString(), "Recibo de cobranza (CB 000700000101X)");
    EXPECT_EQ(rs->Value("adjunto").toString(), carpeta + "CLI0011.PDF");
    EXPECT_EQ(rs->Value("Status").toString(), "OK");
    EXPECT_EQ(rs->Value("TC").toString(), "CB");
    EXPECT_EQ(rs->Value("IdComprobante").toString(), kRecibo);
    EXPECT_EQ(rs->Value("Cuenta").toString(), "CLI001");
    EXPECT_EQ(rs->Value("Usuario").toString(), "operador");
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());

    FrmEnviar& f = FrmEnviar::Instancia();
    EXPECT_FALSE(f.Cargado());
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(FrmEnviar::EnvioAutomaticoEnCurso());
    EXPECT_EQ(cuenta, "CLI001");
    // The footer page stays in the temporary folder.
    EXPECT_EQ(f.ArchivoWeb, Trabajo() + "PiePag.htm");
    EXPECT_TRUE(QFileInfo::exists(f.ArchivoWeb));
    EXPECT_TRUE(guion_->mensajes().empty());
}

// With a template that asks first, the window is shown filled and the call returns
// only when the operator leaves: nothing sent, nothing logged, the page deleted and
// the attachment kept. A second mailing asked for during the wait is refused.
TEST_F(EnvioAutomatico, ConConfirmacionMuestraLaVentanaYEsperaAlOperador) {
    ConConfirmacion();
    QString cuenta = QStringLiteral("CLI001");
    bool pantalla = false;
    QStringList carpetasEnEspera;
    const Vista v = Ejecutar(cuenta, "CB", kRecibo, pantalla, false, [&] {
        QString otra = QStringLiteral("CLI001");
        bool p = false;
        FrmEnviar::Instancia().VerificaeMail(otra, "CB", kRecibo, p, false);
        carpetasEnEspera = QDir(Envios()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    });
    ASSERT_TRUE(v.visible);
    EXPECT_TRUE(v.cargado);
    EXPECT_TRUE(v.enCurso);
    EXPECT_FALSE(v.navegador);
    EXPECT_EQ(v.de, "cobranzas@ferreteriadelcentro.com.ar");
    EXPECT_EQ(v.para, kContacto);
    EXPECT_EQ(v.asunto, "Recibo de cobranza (CB 000700000101X)");
    EXPECT_EQ(v.mensaje, "Le enviamos adjunto el recibo de su pago. Muchas gracias.");
    EXPECT_EQ(v.adjunto, Hora() + "CLI0011.PDF");
    EXPECT_EQ(v.whatsapp, "5493414251010");
    EXPECT_EQ(v.etiqueta, "5493414251010");
    EXPECT_EQ(v.archivoWeb, Trabajo() + "PiePag.htm");
    EXPECT_EQ(v.cuenta, "CLI001");
    EXPECT_EQ(v.tc, "CB");
    EXPECT_EQ(v.id, kRecibo);

    // The second call during the wait: a notice, no folder of its own.
    const auto m = guion_->mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_TRUE(m[0].texto.contains(QString::fromUtf8("Ya hay un envío de correo en curso"))) << m[0].texto.toStdString();
    EXPECT_EQ(carpetasEnEspera, QStringList{"10.30.00"});

    FrmEnviar& f = FrmEnviar::Instancia();
    EXPECT_TRUE(f.pSalir);
    EXPECT_FALSE(f.Cargado());
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(FrmEnviar::EnvioAutomaticoEnCurso());
    EXPECT_EQ(FilasLog(), 0);
    EXPECT_EQ(Archivos(Hora()), QStringList({"CLI0011.PDF", "CLI0011.RPT"}));
}

// A payment order's template with no message and no recipient: the account's contacts
// give "Para", the message box gets the operator's last message.
TEST_F(EnvioAutomatico, OrdenDePagoConElUltimoMensajeDelOperador) {
    Sql("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, ValorAux) VALUES ('DATOS', "
        "'UM_OPERADORKALDORINE', '', 0, 'Mi último mensaje')");
    Sql("INSERT INTO TA_REPORTES (NOMBRE, DESCRIPCION, Archivo) VALUES ('LiqOPG', 'Orden de pago', 'ReciboCobranza')");
    QString cuenta = QStringLiteral("PROV001");
    bool pantalla = false;
    const Vista v = Ejecutar(cuenta, "PG", "000700000301X", pantalla);
    ASSERT_TRUE(v.visible);
    EXPECT_EQ(v.de, "pagos@ferreteriadelcentro.com.ar");
    EXPECT_EQ(v.para, "rsanchez@distrisur.com.ar");
    EXPECT_EQ(v.asunto, "Orden de pago (PG 000700000301X)");
    EXPECT_EQ(v.mensaje, QString::fromUtf8("Mi último mensaje"));
    EXPECT_EQ(v.whatsapp, "") << "a supplier has no row among the customers";
    EXPECT_EQ(v.adjunto, Hora() + "PROV0011.PDF");
    EXPECT_TRUE(TextoPdf(v.adjunto).contains("000700000301X"));
    EXPECT_TRUE(guion_->mensajes().empty());
}

// No active template for the type: nothing is printed, written, shown or sent.
TEST_F(EnvioAutomatico, SinPlantillaNoHaceNada) {
    for (const char* tc : {"FC" /* its template is no longer in use */, "NP" /* none */}) {
        SCOPED_TRACE(tc);
        QString cuenta = QStringLiteral("CLI001");
        bool pantalla = false;
        const Vista v = Ejecutar(cuenta, tc, "000100000012A", pantalla);
        EXPECT_FALSE(v.visible);
        EXPECT_FALSE(QFileInfo::exists(Trabajo() + "E-MAILS"));
        EXPECT_FALSE(FrmEnviar::Instancia().Cargado());
        EXPECT_EQ(FilasLog(), 0);
        EXPECT_EQ(cuenta, "CLI001");
        EXPECT_TRUE(guion_->mensajes().empty());
    }
}

// The attachment formats: a PDF (any letter case) is converted from the saved report,
// the others are exported once in their own type. Every mailing of the same second
// gets a folder of its own, and the earlier ones keep their files.
TEST_F(EnvioAutomatico, FormatosDelAdjuntoYUnaCarpetaPorEnvio) {
    ConConfirmacion();
    const struct {
        const char* formato;
        QStringList archivos;
        const char* adjunto;
        const char* inicio;  // of the attachment's bytes
    } casos[] = {
        {"", {"CLI0011.PDF", "CLI0011.RPT"}, "CLI0011.PDF", "%PDF"},
        {"pdf", {"CLI0011.RPT", "CLI0011.pdf"}, "CLI0011.pdf", "%PDF"},
        {"XLS", {"CLI0011.XLS"}, "CLI0011.XLS", "<?xml"},
        {"HTM", {"CLI0011.HTM"}, "CLI0011.HTM", "<!DOCTYPE html"},
        {"html", {"CLI0011.html"}, "CLI0011.html", "<!DOCTYPE html"},
        {"RTF", {"CLI0011.RTF"}, "CLI0011.RTF", "{\\rtf"},
        {"RPT", {"CLI0011.RPT"}, "CLI0011.RPT", ""},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.formato);
        ++n;
        Formato(c.formato);
        QString cuenta = QStringLiteral("CLI001");
        bool pantalla = false;
        const Vista v = Ejecutar(cuenta, "CB", kRecibo, pantalla);
        ASSERT_TRUE(v.visible);
        const QString carpeta = Hora(n);
        EXPECT_EQ(v.adjunto, carpeta + c.adjunto);
        EXPECT_EQ(Archivos(carpeta), c.archivos);
        const QByteArray datos = soporte::LeerArchivo(carpeta + c.adjunto);
        EXPECT_TRUE(datos.trimmed().startsWith(c.inicio)) << datos.left(40).toStdString();
        if (QString(c.formato) == "XLS") {
            // One export only, and it was the spreadsheet.
            EXPECT_EQ(gReporte().UltimoArchivo(), carpeta + "CLI0011.XLS");
            EXPECT_TRUE(QString::fromUtf8(datos).contains("000700000101X"));
        }
    }
    // Every earlier mailing is still whole.
    EXPECT_EQ(Archivos(Hora(1)), QStringList({"CLI0011.PDF", "CLI0011.RPT"}));
    EXPECT_EQ(QDir(Envios()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), n);
    EXPECT_TRUE(guion_->mensajes().empty());
}

// An attachment format the report class does not write: a clear message in the error
// box. Abort ends the call with no window and no page left; Ignore prepares the mail
// without the document.
TEST_F(EnvioAutomatico, FormatoNoAdmitido) {
    ConConfirmacion();
    Formato("DOC");
    const struct {
        int respuesta;
        bool ventana;
    } casos[] = {{plataforma::vbAbort, false}, {plataforma::vbIgnore, true}};
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.respuesta);
        ++n;
        guion_->Limpiar();
        guion_->ResponderMensaje(c.respuesta);
        QString cuenta = QStringLiteral("CLI001");
        bool pantalla = false;
        const Vista v = Ejecutar(cuenta, "CB", kRecibo, pantalla);
        const auto m = guion_->mensajes();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_TRUE(m[0].titulo.contains("Aceptar")) << m[0].titulo.toStdString();
        EXPECT_TRUE(m[0].texto.contains(QString::fromUtf8("\"DOC\" no es admitido"))) << m[0].texto.toStdString();
        EXPECT_EQ(v.visible, c.ventana);
        if (c.ventana) {
            EXPECT_EQ(v.adjunto, "");
        }
        EXPECT_FALSE(FrmEnviar::Instancia().Cargado());
        EXPECT_FALSE(FrmEnviar::EnvioAutomaticoEnCurso());
        EXPECT_EQ(Archivos(Hora(n)), QStringList()) << "the page is gone";
    }
}

// On the screen the receipt is shown once and nothing else happens: no attachment, no
// window. A blank account becomes the voucher identifier.
TEST_F(EnvioAutomatico, PorPantallaMuestraElDocumentoUnaVez) {
    int mostrados = 0;
    QString titulo;
    informes::FijarPresentador([&](const informes::Documento& d) {
        ++mostrados;
        titulo = d.titulo;
    });
    QString cuenta = QStringLiteral("  ");
    bool pantalla = true;
    const Vista v = Ejecutar(cuenta, "CB", kRecibo, pantalla);
    EXPECT_EQ(mostrados, 1);
    EXPECT_FALSE(v.visible);
    EXPECT_TRUE(pantalla);
    EXPECT_EQ(cuenta, kRecibo);
    EXPECT_EQ(Archivos(Hora()), QStringList());
    EXPECT_FALSE(FrmEnviar::Instancia().Cargado());
    EXPECT_TRUE(guion_->mensajes().empty());
}

// Forced sending reads no template and always shows the window: it keeps a From the
// window already had, finds the recipients, makes the subject from the voucher and
// fills the emptied message again; the screen switch is turned off.
TEST_F(EnvioAutomatico, EnvioForzadoSinPlantilla) {
    Sql("UPDATE V_MA_EMAIL SET Baja = 1");
    FrmEnviar::Instancia().FijarCaja("De", "yo@ferreteriadelcentro.com.ar");
    FrmEnviar::Instancia().FijarCaja("Mensaje", "texto de antes");
    QString cuenta = QStringLiteral("CLI001");
    bool pantalla = true;
    const Vista v = Ejecutar(cuenta, "CBCT", kRecibo, pantalla, true);
    ASSERT_TRUE(v.visible);
    EXPECT_FALSE(pantalla);
    EXPECT_EQ(v.de, "yo@ferreteriadelcentro.com.ar");
    EXPECT_EQ(v.para, kContacto);
    EXPECT_EQ(v.asunto, "CBCT 000700000101X");
    EXPECT_EQ(v.mensaje.trimmed(), Cfg("Nombre").trimmed()) << "the message was emptied and signed";
    EXPECT_FALSE(Cfg("Nombre").trimmed().isEmpty());
    EXPECT_EQ(v.adjunto, Hora() + "CLI0011.PDF");
}

// A cash closure prints nothing: the mail is prepared without a document and the page
// that was never written is not missed.
TEST_F(EnvioAutomatico, CierreDeCajaSinDocumento) {
    Sql("INSERT INTO V_MA_EMAIL (Descripcion, CodigoActivador, Baja, SinConfirmacion, De, Para, Asunto, mensaje) "
        "VALUES ('Cierres', '@CJA', 0, 0, 'caja@ferreteriadelcentro.com.ar', 'gerencia@ferreteriadelcentro.com.ar', "
        "'Cierre de caja ', 'Cierre del día')");
    QString cuenta;
    bool pantalla = false;
    const Vista v = Ejecutar(cuenta, "@CJA", "17", pantalla);
    ASSERT_TRUE(v.visible);
    EXPECT_EQ(v.para, "gerencia@ferreteriadelcentro.com.ar");
    EXPECT_EQ(v.asunto, "Cierre de caja (@CJA 17)");
    EXPECT_EQ(v.adjunto, "");
    EXPECT_EQ(cuenta, "17");
    EXPECT_TRUE(guion_->mensajes().empty());
    EXPECT_FALSE(FrmEnviar::Instancia().Cargado());
}

// Any other voucher: its print rows come from the voucher builder and both prints go
// through the voucher print driver, with the layout configured for its type and letter
// (the demo's generic sales voucher; recorded here).
TEST_F(EnvioAutomatico, OtroComprobantePasaPorElControladorDeImpresion) {
    Sql("UPDATE V_MA_EMAIL SET Baja = 0, SinConfirmacion = 0 WHERE CodigoActivador = 'FC'");
    // Invoices A go to the screen by default, so these go out.
    Sql("UPDATE TA_CONFIG_IMP_CPTE SET DestinoDefault = 'Pantalla' WHERE TC = 'FC' AND LETRA = 'A'");
    auto grabacion = std::make_shared<GrabacionReporte>();
    gReporte().Grabar(grabacion);
    QString cuenta = QStringLiteral("CLI001");
    bool pantalla = false;
    const Vista v = Ejecutar(cuenta, "FC", "000100000012A", pantalla);

    ASSERT_EQ(grabacion->llamadas.size(), 2u);
    const QString tipos[] = {"22", "7"};
    const QString archivos[] = {Hora() + "CLI001.htm", Hora() + "CLI0011.RPT"};
    for (int i = 0; i < 2; ++i) {
        const LlamadaImprimir& l = grabacion->llamadas[size_t(i)];
        EXPECT_TRUE(l.archivo.endsWith("Comprobante.rpt")) << l.archivo.toStdString();
        EXPECT_TRUE(l.seleccion.contains("{V_MV_CPTE.IDCOMPROBANTE} = '000100000012A'")) << l.seleccion.toStdString();
        EXPECT_EQ(l.destino, gReporte().DestinoArchivo());
        EXPECT_EQ(l.archivoExportacion, archivos[i]);
        EXPECT_EQ(l.tipoExportacion, tipos[i]);
    }
    // The voucher's print rows, written just before.
    ado::RecordsetPtr rs;
    gBaseDatos->AbrirRecordset("SELECT COUNT(*) AS N FROM AUX_MV_CPTE WHERE IDCOMPROBANTE = '000100000012A'", rs);
    EXPECT_GT(rs->Fields(0).Value().toInt(), 0);

    ASSERT_TRUE(v.visible);
    EXPECT_EQ(v.asunto, "Factura (FC 000100000012A)");
    EXPECT_EQ(v.adjunto, Hora() + "CLI0011.PDF");
    // Nothing was written by the recording, so the conversion finds no saved report.
    const auto m = guion_->mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_TRUE(m[0].texto.contains(QString::fromUtf8("No se encontró el Reporte"))) << m[0].texto.toStdString();
}

}  // namespace
