// Page links: encoding, decoding, and the browser page's navigation decision.
#include "pages/ProtocoloEnlaces.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QWebEngineSettings>
#include <gtest/gtest.h>

using enlaces::Enlace;

namespace {

QUrl EnCarpeta(const QString& carpeta, const QString& enlace) {
    return QUrl::fromLocalFile(carpeta + QStringLiteral("CtrlDIFF.htm")).resolved(QUrl(enlace));
}

}  // namespace

TEST(Enlaces, DecodificacionDeDirecciones) {
    struct Caso {
        QString direccion;
        Enlace::Verbo verbo;
        QString tc, id, cuenta;
        bool finalizada;
    };
    const QString c = QStringLiteral("/tmp/trabajo/");
    const std::vector<Caso> casos = {
        {EnCarpeta(c, "Facturar_TCorigen_OC_CpteOrigen_000100000123A_Cuenta_PROV1").toString(), Enlace::Facturar, "OC",
         "000100000123A", "PROV1", false},
        {EnCarpeta(c, "FACTURAR_TCORIGEN_OC_CPTEORIGEN_000100000123A_CUENTA_PROV1").toString(), Enlace::Facturar, "OC",
         "000100000123A", "PROV1", false},
        {EnCarpeta(c, "_TCorigen_OC_CpteOrigen_000100000123A_Cuenta_PROV1").toString(), Enlace::Detalle, "OC",
         "000100000123A", "PROV1", false},
        {EnCarpeta(c, "_TCorigen_FCC_CpteOrigen_000300004530A_Cuenta_P%20%23%25").toString(), Enlace::Detalle, "FCC",
         "000300004530A", "P #%", false},
        {EnCarpeta(c, "_Bloquear__CpteOrigen_000100000123A").toString(), Enlace::Bloquear, "OC", "000100000123A", "", false},
        {EnCarpeta(c, "_Bloquear__CpteOrigen_000100000123A@1").toString(), Enlace::Bloquear, "OC", "000100000123A", "", true},
        // Markers in the folder never count; an account never turns into a verb.
        {EnCarpeta("/tmp/x Facturar_TCorigen_y/", "CtrlDIFF.htm").toString(), Enlace::Ninguno, "", "", "", false},
        {EnCarpeta(c, "_TCorigen_OC_CpteOrigen_000100000123A_Cuenta_X%5FBloquear%5F").toString(), Enlace::Detalle, "OC",
         "000100000123A", "X_Bloquear_", false},
        {"about:blank", Enlace::Ninguno, "", "", "", false},
        {EnCarpeta(c, "CtrlDIFF.htm").toString(), Enlace::Ninguno, "", "", "", false},
        {"https://example.com/Facturar_TCorigen_OC_CpteOrigen_000100000123A_Cuenta_P", Enlace::Ninguno, "", "", "", false},
    };
    for (const Caso& k : casos) {
        const Enlace e = enlaces::DecodificarEnlace(QUrl(k.direccion));
        SCOPED_TRACE(k.direccion.toStdString());
        EXPECT_EQ(e.verbo, k.verbo);
        if (k.verbo == Enlace::Ninguno) continue;
        EXPECT_EQ(e.tc, k.tc);
        EXPECT_EQ(e.idComprobante, k.id);
        EXPECT_EQ(e.sucursal, k.id.left(4));
        EXPECT_EQ(e.numero, k.id.mid(4, 8));
        EXPECT_EQ(e.letra, k.id.mid(12, 1));
        EXPECT_EQ(e.cuenta, k.cuenta);
        EXPECT_EQ(e.finalizada, k.finalizada);
    }
}

TEST(Enlaces, IdaYVueltaDeValores) {
    for (const QString v : {QStringLiteral("PROV1"), QStringLiteral("A B"), QStringLiteral("#1"), QStringLiteral("100%"),
                            QStringLiteral("O'Brien/ñ"), QStringLiteral("a_Cuenta_b"), QStringLiteral("?x=1&y")}) {
        const QUrl u = EnCarpeta(QStringLiteral("/tmp/una carpeta #1/"),
                                 enlaces::EnlaceFacturar(QStringLiteral("OC"), QStringLiteral("000100000123A"), v));
        const Enlace e = enlaces::DecodificarEnlace(u);
        EXPECT_EQ(e.verbo, Enlace::Facturar) << v.toStdString();
        EXPECT_EQ(e.cuenta, v);
        EXPECT_EQ(e.idComprobante, QStringLiteral("000100000123A"));
    }
    EXPECT_EQ(enlaces::EnlaceDetalle("OC", "000100000123A", "PROV1"),
              QStringLiteral("_TCorigen_OC_CpteOrigen_000100000123A_Cuenta_PROV1"));
}

TEST(Enlaces, LaPaginaCancelaLosEnlacesYPostergaLaAccion) {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    enlaces::PaginaEnlaces pagina;
    EXPECT_FALSE(pagina.settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
    std::vector<Enlace> recibidos;
    pagina.FijarManejador([&](const Enlace& e) { recibidos.push_back(e); });
    const QString c = QStringLiteral("/tmp/Facturar_trabajo/");
    EXPECT_TRUE(pagina.DecidirNavegacion(QUrl("about:blank"), QWebEnginePage::NavigationTypeTyped, true));
    EXPECT_TRUE(pagina.DecidirNavegacion(EnCarpeta(c, "CtrlDIFF.htm"), QWebEnginePage::NavigationTypeTyped, true));
    EXPECT_FALSE(pagina.DecidirNavegacion(EnCarpeta(c, "Facturar_TCorigen_OC_CpteOrigen_000100000123A_Cuenta_PROV1"),
                                          QWebEnginePage::NavigationTypeLinkClicked, true));
    EXPECT_FALSE(pagina.DecidirNavegacion(EnCarpeta(c, "_TCorigen_RM_CpteOrigen_000100000123A_Cuenta_PROV1"),
                                          QWebEnginePage::NavigationTypeLinkClicked, true));
    // Nothing runs inside the browser's callback.
    EXPECT_TRUE(recibidos.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(recibidos.size(), 2u);
    EXPECT_EQ(recibidos[0].verbo, Enlace::Facturar);
    EXPECT_EQ(recibidos[1].verbo, Enlace::Detalle);
    EXPECT_EQ(recibidos[1].tc, QStringLiteral("RM"));
}
