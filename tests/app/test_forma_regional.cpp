// One regional form for everything the program writes, whatever the workstation's
// locale: this test program starts itself again with the workstation's environment
// (LC_ALL / LANG), and the second run decides the program's locale as the program does
// at start, prints the demo invoice through the print driver (PDF), and writes the
// pending-order list page and a voucher's detail page; the first run reads what it
// wrote. Without regional settings (C, Debian's default) every number and date is in
// the Spanish form; in another language's locale the form is that workstation's, the
// same in every document.
#include "core/Globales.h"
#include "core/Inicio.h"
#include "database/DB_Dll.h"
#include "detail_pages/PaginaComprobante.h"
#include "invoicing/clsKaldo.h"
#include "pages/EstiloListado.h"
#include "platform/dialogos.h"
#include "platform/idioma.h"
#include "platform/informes/salida.h"
#include "platform/lib/LibReporte.h"
#include "platform/lib/Texto1252.h"
#include "printing/GeneraAuxiliarComprobantes.h"
#include "printing/ImprimirComprobante.h"
#include "support/soporte.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const char* const kSalida = "KAL_FORMA_REGIONAL_SALIDA";

QString Leer(const QString& ruta) { return texto1252::Decodificar(soporte::LeerArchivo(ruta)); }

QString TextoPdf(const QString& ruta) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {"-layout", "-enc", "UTF-8", ruta, "-"});
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// The text of a page without its mark-up.
QString SinMarcas(const QString& html) {
    static const QRegularExpression marca(QStringLiteral("<[^>]*>"));
    QString t = html;
    t.replace(marca, QStringLiteral(" "));
    t.replace(QStringLiteral("&nbsp"), QStringLiteral(" "));
    return t.simplified();
}

// The numbers of a text written with `ajeno` as their decimal separator (one or two
// decimals and no further digit, "4500.00", "1.5"), and dates not written dd/mm/yyyy.
QStringList FormasAjenas(const QString& texto, QChar ajeno) {
    QStringList r;
    const QRegularExpression decimal(QStringLiteral("\\d+\\%1\\d{1,2}(?![\\d.,])").arg(ajeno));
    for (auto it = decimal.globalMatch(texto); it.hasNext();) r << it.next().captured(0);
    static const QRegularExpression fecha(
        QStringLiteral("\\b\\d{4}-\\d{2}-\\d{2}\\b|\\b\\d{1,2}/\\d{1,2}/\\d{2}\\b(?!\\d)|\\b(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|"
                       "Sep|Oct|Nov|Dec) \\d"));
    for (auto it = fecha.globalMatch(texto); it.hasNext();) r << it.next().captured(0);
    return r;
}

class FormaRegionalHijo : public soporte::PruebaConCarpeta {};

}  // namespace

// The second run: what the program writes, in the locale it decides from this
// process's environment. Skipped when not started by the first run.
TEST_F(FormaRegionalHijo, FacturaListaYDetalle) {
    const QString salida = qEnvironmentVariable(kSalida);
    if (salida.isEmpty()) GTEST_SKIP() << "run by FormaRegional.UnaSolaFormaEnCadaDocumento";
    // As the program does at start.
    const QLocale locale = plataforma::FijarLocalePrograma();
    QFile nombre(salida + QStringLiteral("/locale.txt"));
    ASSERT_TRUE(nombre.open(QIODevice::WriteOnly));
    nombre.write(locale.name().toUtf8());
    nombre.close();

    plataforma::GuionDialogos guion;
    DB_Dll::FijarNombrePrograma(QStringLiteral("KALDORINE"));
    soporte::CrearDemo(QStringLiteral("DEMO"));
    QString conexion;
    InicializarAplicacion(false,
                          QStringLiteral(" ; @server=(localdb); @dbname=DEMO; @usuario=admin; @Password=; "
                                         "@ParametroAdicional=; velb@ ; @UsuarioLogeado = admin; @Caja=1;"),
                          conexion, 3);
    ASSERT_TRUE(gBaseDatos->gOpenFlag);

    // The demo invoice: its print rows, then the print driver to the screen, which
    // here writes the document it is given as a PDF.
    QString tc = QStringLiteral("FC");
    GeneraAuxiliarComprobantes(tc, QStringLiteral("0005"), QStringLiteral("00000101"), QStringLiteral("A"),
                               QStringLiteral("0"), 3, QString(), QString(), QString(), QString(), QString(), QString(),
                               QString(), false);
    int documentos = 0;
    informes::FijarPresentador([&](const informes::Documento& d) {
        if (documentos++ == 0)
            informes::EscribirArchivo(d, salida + QStringLiteral("/factura.pdf"), informes::TipoArchivo::Pdf);
    });
    QStringList orden{QString()}, formulas{QString()};
    QString seleccion, fecha, formulario = QStringLiteral("Todos");
    int16_t destino = gReporte().DestinoPantalla();
    bool sinFiltro = false, esAsiento = false, unaCopia = true;
    ImprimirComprobante(tc, QStringLiteral("000500000101A"), QStringLiteral("0"), tc, orden, seleccion, formulas,
                        destino, sinFiltro, fecha, formulario, esAsiento, unaCopia);
    informes::FijarPresentador({});
    EXPECT_GE(documentos, 1);

    // The pending-order list page and a sales voucher's detail page.
    clsKaldo lista;
    clsKaldo::Filtros f;
    EXPECT_TRUE(lista.writeHTML(salida + QStringLiteral("/CtrlDIFF.htm"), QStringLiteral("Ordenes pendientes"),
                                QString(), f.Fecha_Desde, f.Fecha_Hasta, f.Cuenta_Desde, f.Cuenta_Hasta, f.NombreLike,
                                f.Tc_Origen, f.Suc_Origen, f.Numero_Origen, f.Letra_Origen, QVariant(), f.Usuario));
    PaginaComprobante detalle(PaginaComprobante::Comprobante, QStringLiteral("FC"), QStringLiteral("0001"),
                              QStringLiteral("00000025"), QStringLiteral("A"), true, QStringLiteral("CLI001"));
    EXPECT_TRUE(detalle.Generar(salida + QStringLiteral("/detalle.htm"),
                                paginas::CabeceraListado(PaginaComprobante::IdPagina(), false)));
    EXPECT_TRUE(guion->mensajes().empty()) << guion->mensajes().front().texto.toStdString();
    LiberarLibReporte();
    LiberarInstanciasDB();
    DB_Dll::FijarNombrePrograma(QString());
}

// The first run: the second one under each workstation locale, and what it wrote.
TEST(FormaRegional, UnaSolaFormaEnCadaDocumento) {
    struct Caso {
        const char* entorno;  // LC_ALL and LANG
        const char* locale;   // the program's
        QChar decimal, ajeno;
        std::vector<const char*> factura, lista, detalle;  // forms each document shows
    };
    const std::vector<Caso> casos = {
        {"C.UTF-8", "es_AR", ',', '.',
         {"TOTAL $ 53.966,00", "Subtotal 44.600,00", "25800,00", "3600,00", "15/03/2024"},
         {"/2024"},
         {"1,50", "120,75"}},
        {"POSIX", "es_AR", ',', '.', {"TOTAL $ 53.966,00", "25800,00"}, {"/2024"}, {"1,50"}},
        {"en_US.UTF-8", "es_US", '.', ',',
         {"TOTAL $ 53,966.00", "Subtotal 44,600.00", "25800.00", "3600.00", "15/03/2024"},
         {"/2024"},
         {"1.50", "120.75"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.entorno);
        QTemporaryDir carpeta;
        ASSERT_TRUE(carpeta.isValid());
        const soporte::OtraEjecucion hijo = soporte::EjecutarBajoLocale(
            QStringLiteral("FormaRegionalHijo.*"), QString::fromLatin1(c.entorno), kSalida, carpeta.path());
        ASSERT_TRUE(hijo.terminada);
        ASSERT_EQ(hijo.codigo, 0) << hijo.salida.toStdString();
        ASSERT_TRUE(hijo.salida.contains(QStringLiteral("[  PASSED  ] 1 test"))) << hijo.salida.toStdString();
        EXPECT_EQ(Leer(carpeta.filePath(QStringLiteral("locale.txt"))), QString::fromLatin1(c.locale));

        const struct {
            const char* nombre;
            QString texto;
            const std::vector<const char*>& formas;
        } documentos[] = {
            {"factura", TextoPdf(carpeta.filePath(QStringLiteral("factura.pdf"))), c.factura},
            {"lista", SinMarcas(Leer(carpeta.filePath(QStringLiteral("CtrlDIFF.htm")))), c.lista},
            {"detalle", SinMarcas(Leer(carpeta.filePath(QStringLiteral("detalle.htm")))), c.detalle},
        };
        for (const auto& d : documentos) {
            SCOPED_TRACE(d.nombre);
            EXPECT_FALSE(d.texto.isEmpty());
            for (const char* f : d.formas)
                EXPECT_TRUE(d.texto.contains(QString::fromUtf8(f))) << f << "\n" << d.texto.toStdString();
            EXPECT_EQ(FormasAjenas(d.texto, c.ajeno), QStringList()) << d.texto.toStdString();
        }
    }
}
