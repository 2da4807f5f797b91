// Accounting-entry printing after a real start-up on the demo company: the selection
// texts, the layout and destination chosen, and the printed entry read back from PDF.
#include "ayuda_core.h"
#include "core/ImprimirAsiento.h"
#include "platform/error.h"
#include "platform/informes/ayuda_informes.h"
#include "platform/informes/salida.h"
#include "platform/lib/LibReporte.h"

#include <QFileInfo>
#include <QPrinter>
#include <gtest/gtest.h>

namespace {

const QString kEmpresa = QString::fromUtf8("Ferretería Industrial del Centro S.A.");

// Fixture that starts the program on a freshly created demo company and redirects both report
// outputs to PDF files under Ruta, so each test can read back what was printed.
class ImpresionAsiento : public prueba_core::PruebaCore {
protected:
    void SetUp() override {
        prueba_core::PruebaCore::SetUp();
        soporte::CrearDemo();
        Iniciar(Linea());
        ASSERT_TRUE(gBaseDatos->gOpenFlag);
        LiberarLibReporte();
        const QString raiz = qEnvironmentVariable("KAL_SOURCE_DIR");
        // With KAL_SOURCE_DIR set, layouts are read from its reportes folder; otherwise they come
        // from the program folder.
        gReporte().CarpetaReportes = raiz.isEmpty() ? plataforma::Entorno::CarpetaPrograma() : raiz + "/reportes";
        // The screen shows what it is given as a PDF file; the printer prints into one.
        informes::FijarPresentador([this](const informes::Documento& d) {
            // The screen hook writes the document to pantalla.pdf and counts the call, so tests
            // can tell a screen run from a printer run.
            informes::EscribirArchivo(d, Ruta("pantalla.pdf"), informes::TipoArchivo::Pdf);
            ++mostrados;
        });
        // Only the output is redirected, to impresora.pdf; the page size comes from the chosen
        // layout, which lets the 80 mm test measure the page width in the file.
        informes::FijarPreparadorImpresora([this](QPrinter& p, const QString&) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(Ruta("impresora.pdf"));
        });
    }
    // Both hooks capture this, so they are cleared before the fixture is destroyed; otherwise a
    // later report call would run a lambda that points at a dead fixture.
    void TearDown() override {
        informes::FijarPresentador({});
        informes::FijarPreparadorImpresora({});
        LiberarLibReporte();
        prueba_core::PruebaCore::TearDown();
    }
    // Times the screen hook ran. It stays 0 when output went to the printer or when the call threw
    // before showing anything.
    int mostrados = 0;
};

TEST_F(ImpresionAsiento, LosTextosDeSeleccion) {
    // The period is a QVariant so the cases can pass it as a number, as text and as zero.
    struct Caso {
        QVariant periodo;
        const char* mes;
        const char* asiento;
        const char* tc;
        const char* esperado;
    } casos[] = {
        {0, "3", "15", "FC",
         "{MV_ASIENTOS.TC} = 'FC' AND {MV_ASIENTOS.SUCURSAL} = '0001' AND {MV_ASIENTOS.NUMERO} = '00001234' AND "
         "{MV_ASIENTOS.LETRA} = 'A'"},
        {"0", "", "", " FC ",
         "{MV_ASIENTOS.TC} = 'FC' AND {MV_ASIENTOS.SUCURSAL} = '0001' AND {MV_ASIENTOS.NUMERO} = '00001234' AND "
         "{MV_ASIENTOS.LETRA} = 'A'"},
        {2024, "3", "15 ", "FC",
         "{MV_ASIENTOS.PERIODO} = '2024' AND {MV_ASIENTOS.TC} = 'FC' AND {MV_ASIENTOS.SUCURSAL} = '0001' AND "
         "{MV_ASIENTOS.NUMERO} = '00001234' AND {MV_ASIENTOS.LETRA} = 'A' AND {MV_ASIENTOS.MES_OPERATIVO} = 3 AND "
         "{MV_ASIENTOS.NUMERO ASIENTO} = 15"},
        // A type holding an apostrophe is quoted with it doubled.
        {0, "", "", "F'C",
         "{MV_ASIENTOS.TC} = 'F''C' AND {MV_ASIENTOS.SUCURSAL} = '0001' AND {MV_ASIENTOS.NUMERO} = '00001234' AND "
         "{MV_ASIENTOS.LETRA} = 'A'"},
    };
    // As the cases show, a zero period (0 or "0") drops the period, month and entry-number clauses
    // even when month and entry are given. The type is trimmed (" FC " gives 'FC'). "15 " with
    // period 2024 gives NUMERO ASIENTO = 15.
    for (const Caso& c : casos) {
        EXPECT_EQ(SeleccionAsiento(c.tc, "0001", "00001234", "A", c.mes, c.asiento, c.periodo).toStdString(), c.esperado);
    }
    // The explicit-period form gives the same text that SeleccionAsiento gives for period 2024.
    EXPECT_EQ(SeleccionAsientoConPeriodo("FC", "0001", "00000012", "A", "3", "15", "2024").toStdString(),
              "{MV_ASIENTOS.PERIODO} = '2024' AND {MV_ASIENTOS.TC} = 'FC' AND {MV_ASIENTOS.SUCURSAL} = '0001' AND "
              "{MV_ASIENTOS.NUMERO} = '00000012' AND {MV_ASIENTOS.LETRA} = 'A' AND {MV_ASIENTOS.MES_OPERATIVO} = 3 AND "
              "{MV_ASIENTOS.NUMERO ASIENTO} = 15");
    // An empty-string period is not read as zero and raises ErrorVB.
    EXPECT_THROW(SeleccionAsiento("FC", "0001", "00001234", "A", "3", "15", QString("")), plataforma::ErrorVB);
}

TEST_F(ImpresionAsiento, EnPantallaConElDisenioNormal) {
    // Judging by the three printing tests, the first flag picks the cost-centre layout, the second
    // sends output to the screen and the third picks the 80 mm layout.
    ImprimirAsiento("FC", "0001", "00000012", "A", "3", "15", 2024, false, true, false);
    EXPECT_EQ(mostrados, 1);
    LibReporte& r = gReporte();
    EXPECT_EQ(r.Destino, r.DestinoPantalla());
    EXPECT_TRUE(r.ModoAsiento);
    // The value is only checked, not explained. It is the same for the direct call and for
    // ImprimirAsientos.
    EXPECT_EQ(r.ParametroCierre, 10);
    EXPECT_EQ(QFileInfo(r.UltimoDisenio()).fileName(), "Asientos.json");
    // Three rows: the customer line and the two account lines whose texts are checked below.
    EXPECT_EQ(r.UltimaCantidadFilas(), 3);
    const QString texto = ayuda::Compacto(ayuda::TextoPdf(Ruta("pantalla.pdf")));
    for (const QString& e : {kEmpresa, QString("CLI001 Constructora Belgrano S.A. 147.680,50"),
                             QString("4110101 Ventas 122.050,00"), QString::fromUtf8("2130101 IVA débito fiscal 25.630,50"),
                             QString("Totales 147.680,50 147.680,50"), QString("Importes en moneda local")})
        EXPECT_TRUE(texto.contains(e)) << e.toStdString() << "\n" << texto.toStdString();
}

TEST_F(ImpresionAsiento, EnImpresoraYEn80mm) {
    // Period 0 and screen flag false: output goes to the printer, so the screen hook never runs.
    ImprimirAsiento("FC", "0001", "00000012", "A", "3", "15", 0, false, false, true);
    EXPECT_EQ(mostrados, 0);
    EXPECT_EQ(gReporte().Destino, gReporte().DestinoImpresora());
    EXPECT_EQ(QFileInfo(gReporte().UltimoDisenio()).fileName(), "Asientos_80mm.json");
    ayuda::InfoPdf info = ayuda::LeerInfoPdf(Ruta("impresora.pdf"));
    // A width within half a millimetre of 80 shows that the 80 mm layout set the page size.
    EXPECT_NEAR(info.paginaMm.width(), 80, 0.5);
    const QString texto = ayuda::Compacto(ayuda::TextoPdf(Ruta("impresora.pdf")));
    EXPECT_TRUE(texto.contains("Totales 147.680,50 147.680,50")) << texto.toStdString();
    EXPECT_TRUE(texto.contains(kEmpresa));
}

TEST_F(ImpresionAsiento, ConCentroDeCostoElDisenioYSuSubinforme) {
    // The cost-centre layout wins over the 80 mm flag.
    ImprimirAsiento("NCPE", "0001", "00000007", "X", "2", "30", "2024", true, true, true);
    EXPECT_EQ(QFileInfo(gReporte().UltimoDisenio()).fileName(), "AsientoCCosto.json");
    const QString texto = ayuda::Compacto(ayuda::TextoPdf(Ruta("pantalla.pdf")));
    EXPECT_TRUE(texto.contains(QString::fromUtf8("Distribución por centro de costo"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Totales 850.000,00 850.000,00")) << texto.toStdString();
    // A width of 210 mm shows the normal page size was used despite the 80 mm flag.
    EXPECT_NEAR(ayuda::LeerInfoPdf(Ruta("pantalla.pdf")).paginaMm.width(), 210, 0.5);
}

TEST_F(ImpresionAsiento, DesdeLaVentanaPrincipalEnPantalla) {
    // The destination is preset to the printer. The screen hook still runs once, so
    // ImprimirAsientos chooses the screen itself.
    gReporte().Destino = gReporte().DestinoImpresora();
    ImprimirAsientos("FC", "0001", "00000012", "A", "3", "15", "2024");
    EXPECT_EQ(mostrados, 1);
    EXPECT_EQ(gReporte().ParametroCierre, 10);
    EXPECT_TRUE(ayuda::Compacto(ayuda::TextoPdf(Ruta("pantalla.pdf"))).contains("Totales 147.680,50 147.680,50"));
}

TEST_F(ImpresionAsiento, UnaEmpresaConApostrofoSaleTalCual) {
    // Stores a company name containing an apostrophe, written doubled as SQL requires.
    Ejecutar(ado::ArchivoBaseEmbebida("DEMO"),
             QString::fromUtf8("UPDATE TA_CONFIGURACION SET Valor = 'D''Angelo & Cía.' WHERE Clave = 'NOMBRE'"));
    ImprimirAsiento("FC", "0001", "00000012", "A", "3", "15", 2024, false, true, false);
    // The raw PDF text is checked, and the name must appear with a single apostrophe.
    EXPECT_TRUE(ayuda::TextoPdf(Ruta("pantalla.pdf")).contains(QString::fromUtf8("D'Angelo & Cía.")));
}

TEST_F(ImpresionAsiento, UnFalloLlegaAlLlamadorSinCerrar) {
    // Preset to a value the printing path does not set, to detect whether a failing call resets
    // it.
    gReporte().ParametroCierre = 30;
    // A Null period reads as a period (not 0) and gives a selection the report refuses.
    EXPECT_THROW(ImprimirAsiento("FC", "0001", "00000012", "A", "3", "15", QVariant(), false, true, false),
                 plataforma::ErrorVB);
    // After the failure, ModoAsiento is already set, ParametroCierre keeps 30 and nothing was
    // shown.
    EXPECT_TRUE(gReporte().ModoAsiento);
    EXPECT_EQ(gReporte().ParametroCierre, 30);
    EXPECT_EQ(mostrados, 0);
}

}  // namespace
