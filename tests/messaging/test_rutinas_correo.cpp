// The mail page routines: colours, the message as HTML, temporary names, the mail
// pages' style sheet against its reviewed file, and the export of a report to PDF.
#include "messaging/EnvioWhatsapp.h"
#include "messaging/eMailAux.h"
#include "prueba_envio.h"

#include "platform/informes/salida.h"
#include "platform/lib/Texto1252.h"

#include <QCoreApplication>
#include <QDir>

namespace {

class RutinasCorreo : public PruebaEnvio {};

// A reviewed file of tests/messaging/golden: under the source folder the test run names,
// else found from the test program's folder upwards.
QString ArchivoRevisado(const QString& nombre) {
    const QString relativo = QStringLiteral("/tests/messaging/golden/") + nombre;
    const QString fuente = qEnvironmentVariable("KAL_SOURCE_DIR");
    if (!fuente.isEmpty()) return fuente + relativo;
    QDir d(QCoreApplication::applicationDirPath());
    for (int i = 0; i < 5; ++i, d.cdUp())
        if (QFileInfo::exists(d.absolutePath() + relativo)) return d.absolutePath() + relativo;
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/golden/") + nombre;
}

TEST_F(RutinasCorreo, ColorHtmlPasaDeRojoEnElByteBajoARRGGBB) {
    const struct {
        const char* color;
        const char* html;
    } casos[] = {{"0", "#000000"},       {"255", "#FF0000"},     {"65535", "#FFFF00"},
                 {"65280", "#00FF00"},   {"16711680", "#0000FF"}, {" 1193046 ", "#563412"},
                 {"16777215", "#FFFFFF"}};
    for (const auto& c : casos) EXPECT_EQ(ColorHtml(c.color), QString::fromLatin1(c.html)) << c.color;
    for (const char* malo : {"", "rojo", "12abc"})
        EXPECT_THROW(ColorHtml(QString::fromLatin1(malo)), plataforma::ErrorVB) << malo;
}

TEST_F(RutinasCorreo, TextoAHtmlCambiaCadaRetornoYLoDejaEnElTexto) {
    QString t = QStringLiteral("Hola\r\nChau\rfin\n");
    EXPECT_EQ(TextoAHtml(t), QStringLiteral("<HTML><BODY>Hola<BR>\nChau<BR>fin\n</BODY></HTML>"));
    EXPECT_EQ(t, QStringLiteral("Hola<BR>\nChau<BR>fin\n"));
    QString vacio;
    EXPECT_EQ(TextoAHtml(vacio), QStringLiteral("<HTML><BODY></BODY></HTML>"));
}

TEST_F(RutinasCorreo, ArchivoTemporalEnLaCarpetaTemporal) {
    // The clock is fixed at 10:30:00.
    QString ext = QStringLiteral("PDF");
    const QString a = ArchivoTemporal(QString(), ext);
    EXPECT_EQ(a, Trabajo() + QStringLiteral("103000.PDF"));
    EXPECT_EQ(ext, QStringLiteral(".PDF"));
    // The same second gives the same name: the earlier file goes.
    {
        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    EXPECT_EQ(ArchivoTemporal(QString(), ext), a);
    EXPECT_FALSE(QFileInfo::exists(a));
    QString conPunto = QStringLiteral(".htm");
    EXPECT_EQ(ArchivoTemporal(QStringLiteral("pagina"), conPunto), Trabajo() + QStringLiteral("pagina.htm"));
    EXPECT_EQ(conPunto, QStringLiteral(".htm"));
    QString sinExtension;
    EXPECT_EQ(ArchivoTemporal(QString(), sinExtension), Trabajo() + QStringLiteral("103000."));
}

// The sheet of the mail pages, byte for byte, with the demo's classifications (A red,
// B green, C without colour).
TEST_F(RutinasCorreo, HojaDeEstiloComoElArchivoRevisado) {
    GenerarEstiloCtrlDiff(Trabajo());
    const QByteArray hecho = soporte::LeerArchivo(Trabajo() + QStringLiteral("Style_CtrlDIFF.css"));
    const QString ruta = ArchivoRevisado(QStringLiteral("Style_CtrlDIFF.css"));
    if (qEnvironmentVariableIntValue("KAL_REGENERAR_GOLDEN") == 1) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(hecho);
        return;
    }
    EXPECT_EQ(hecho, soporte::LeerArchivo(ruta)) << ruta.toStdString();
    const QStringList lineas = texto1252::Decodificar(hecho).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lineas.size(), 36);  // 33 lines, two classifications, the end
    EXPECT_EQ(lineas[22], QStringLiteral(".TableRowClasificacionA{ background: #FF0000; font-size: 10; FONT-FAMILY: "
                                         "Verdana; font-color: black;}"));
    EXPECT_TRUE(lineas[23].startsWith(QStringLiteral(".TableRowClasificacionB{ background: #00FF00;")));
    EXPECT_TRUE(hecho.contains("/* Background de p\xe1gina */\r\n"));
}

TEST_F(RutinasCorreo, HojaDeEstiloEnteraSinClasificacionesOConUnColorIlegible) {
    // A colour that is not a number gives no line; the rest of the sheet stays whole.
    Sql(QStringLiteral("DROP TABLE TA_CLASIFICACIONES"));
    Sql(QStringLiteral("CREATE TABLE TA_CLASIFICACIONES (CODIGO varchar(4) NOT NULL, DESCRIPCION varchar(50) NULL, "
                       "Color varchar(20) NULL)"));
    Sql(QStringLiteral("INSERT INTO TA_CLASIFICACIONES (CODIGO, Color) VALUES ('X', 'celeste')"));
    Sql(QStringLiteral("INSERT INTO TA_CLASIFICACIONES (CODIGO, Color) VALUES (' Z ', ' 255 ')"));
    GenerarEstiloCtrlDiff(Trabajo());
    QStringList l = texto1252::LeerLineas(Trabajo() + QStringLiteral("Style_CtrlDIFF.css"));
    ASSERT_EQ(l.size(), 34);
    EXPECT_TRUE(l[22].startsWith(QStringLiteral(".TableRowClasificacionZ{ background: #FF0000;")));
    EXPECT_EQ(l.last(), QStringLiteral(".BotonDisabled {background-color:#CCCCFF; color:#000000;}"));
    // An empty table: the 33 lines.
    Sql(QStringLiteral("DELETE FROM TA_CLASIFICACIONES"));
    GenerarEstiloCtrlDiff(Trabajo());
    l = texto1252::LeerLineas(Trabajo() + QStringLiteral("Style_CtrlDIFF.css"));
    ASSERT_EQ(l.size(), 33);
    EXPECT_EQ(l[22], QStringLiteral(".TableRowAbierto{  font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"));
    EXPECT_TRUE(guion_->mensajes().empty());
    // A folder that cannot be written is the caller's failure.
    EXPECT_THROW(GenerarEstiloCtrlDiff(Carpeta() + QStringLiteral("no/existe")), plataforma::ErrorVB);
}

// A report saved as our document file, and a layout named with ".rpt", both become PDFs;
// a report found nowhere gives the notice and no file.
TEST_F(RutinasCorreo, ExportarReporteAPdf) {
    gReporte().setConexion(gBaseDatos->gCnn);
    const QString guardado = Ruta(QStringLiteral("asiento.rpt"));
    gReporte().Destino = gReporte().DestinoArchivo();
    gReporte().Opcion(QStringLiteral("PrintFileName"), guardado);
    gReporte().Opcion(QStringLiteral("PrintFileType"), 7);
    gReporte().Imprimir(QStringLiteral("Asientos"), {}, QString(), QString());
    ASSERT_TRUE(QFileInfo::exists(guardado));

    const QString pdf1 = Ruta(QStringLiteral("guardado.pdf"));
    ExportarReporte(guardado, pdf1, 31);
    EXPECT_TRUE(soporte::LeerArchivo(pdf1).startsWith("%PDF"));
    EXPECT_FALSE(TextoPdf(pdf1).trimmed().isEmpty());

    const QString pdf2 = Ruta(QStringLiteral("disenio.pdf"));
    ExportarArchivo(QStringLiteral("Asientos.RPT"), pdf2, 31);
    EXPECT_TRUE(soporte::LeerArchivo(pdf2).startsWith("%PDF"));
    EXPECT_EQ(TextoPdf(pdf1), TextoPdf(pdf2));
    EXPECT_TRUE(guion_->mensajes().empty());

    for (auto exportar : {&ExportarReporte, &ExportarArchivo}) {
        guion_->Limpiar();
        const QString pdf3 = Ruta(QStringLiteral("nada.pdf"));
        exportar(Ruta(QStringLiteral("no_existe.rpt")), pdf3, 31);
        ASSERT_EQ(guion_->mensajes().size(), 1u);
        EXPECT_EQ(guion_->mensajes()[0].titulo, QStringLiteral("Aviso al Operador!!!"));
        EXPECT_EQ(guion_->mensajes()[0].texto,
                  QStringLiteral("No se encontró el Reporte: \r\n") + Ruta(QStringLiteral("no_existe.rpt")));
        EXPECT_EQ(guion_->mensajes()[0].icono(), plataforma::vbInformation);
        EXPECT_FALSE(QFileInfo::exists(pdf3));
    }

    // A damaged saved report: silent for one, the Abort / Retry / Ignore box for the other.
    const QString roto = Ruta(QStringLiteral("roto.rpt"));
    {
        QFile f(roto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no es un informe");
    }
    guion_->Limpiar();
    ExportarReporte(roto, Ruta(QStringLiteral("roto1.pdf")), 31);
    EXPECT_TRUE(guion_->mensajes().empty());
    guion_->ResponderMensaje(plataforma::vbRetry);
    guion_->ResponderMensaje(plataforma::vbIgnore);
    ExportarArchivo(roto, Ruta(QStringLiteral("roto2.pdf")), 31);
    ASSERT_EQ(guion_->mensajes().size(), 2u);
    EXPECT_EQ(guion_->mensajes()[0].titulo, QStringLiteral("ExportarArchivo"));
    EXPECT_TRUE(guion_->mensajes()[0].texto.startsWith(
        QStringLiteral("Ha ocurrido el siguiente error al intentar exportar el Archivo ")));
    EXPECT_EQ(guion_->mensajes()[0].botones(), plataforma::vbAbortRetryIgnore);
    EXPECT_EQ(guion_->mensajes()[0].icono(), plataforma::vbQuestion);
    EXPECT_FALSE(QFileInfo::exists(Ruta(QStringLiteral("roto2.pdf"))));
}

// URL escapes: exactly two hexadecimal digits after "%" are decoded; anything else
// there (a sign, a blank, one digit, the end) fails with error 5.
TEST_F(RutinasCorreo, GetStringFileSoloDecodificaDosDigitosHexadecimales) {
    const struct {
        const char* valor;
        bool forzar;
        const char* queda;
        const char* devuelve;
    } buenos[] = {
        {"a%20b%2Fc+d%25", true, "a b\\c d%", "a_b\\c_d%"},
        {"a+b%41%62", false, "a+bAb", "a+bAb"},
        {"%e9t%C3", false, "\u00e9t\u00c3", "\u00e9t\u00c3"},
        {"100%25", false, "100%", "100%"},
    };
    for (const auto& c : buenos) {
        QString v = QString::fromUtf8(c.valor);
        EXPECT_EQ(GetStringFile(v, c.forzar), QString::fromUtf8(c.devuelve)) << c.valor;
        EXPECT_EQ(v, QString::fromUtf8(c.queda)) << c.valor;
    }
    for (const char* malo : {"%-a", "%+1", "% a", "x%a", "%", "%zz", "%1", "%\u0661\u0662", "%0x"}) {
        QString v = QString::fromUtf8(malo);
        try {
            GetStringFile(v, false);
            ADD_FAILURE() << malo << " was decoded";
        } catch (const plataforma::ErrorVB& e) {
            EXPECT_EQ(e.Number, 5) << malo;
        }
        EXPECT_EQ(v, QString::fromUtf8(malo)) << "the argument is left as it was";
    }
}

}  // namespace

