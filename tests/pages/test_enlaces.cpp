// Page links: encoding, decoding, and the browser page's navigation decision.
#include "pages/ProtocoloEnlaces.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <gtest/gtest.h>

using enlaces::Enlace;

namespace {

// Appends the page's file name to the folder, so the folder must end in "/", and resolves the link
// against that page's address as a browser resolves an href; "/tmp/trabajo/" with
// "_Bloquear__CpteOrigen_000100000123A" gives the file address
// /tmp/trabajo/_Bloquear__CpteOrigen_000100000123A.
QUrl EnCarpeta(const QString& carpeta, const QString& enlace) {
    return QUrl::fromLocalFile(carpeta + QStringLiteral("CtrlDIFF.htm")).resolved(QUrl(enlace));
}

}  // namespace

// Each case gives a full address and the fields it should decode to. Cases whose verb is Ninguno
// only check the verb.
TEST(Enlaces, DecodificacionDeDirecciones) {
    struct Caso {
        QString direccion;
        Enlace::Verbo verbo;
        QString tc, id, cuenta;
        bool finalizada;
    };
    const QString c = QStringLiteral("/tmp/trabajo/");
    // The verb is matched in any letter case, and a bare leading "_" decodes as Detalle. "@1" sets
    // finalizada, and "%20%23%25" comes back as " #%". A web address with the same markers decodes
    // to nothing.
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
        // The id is cut into parts: "000100000123A" gives sucursal "0001", numero "00000123" and
        // letra "A".
        EXPECT_EQ(e.sucursal, k.id.left(4));
        EXPECT_EQ(e.numero, k.id.mid(4, 8));
        EXPECT_EQ(e.letra, k.id.mid(12, 1));
        EXPECT_EQ(e.cuenta, k.cuenta);
        EXPECT_EQ(e.finalizada, k.finalizada);
    }
}

// Each value is encoded by EnlaceFacturar and resolved under a folder holding a blank and "#". It
// must decode back unchanged. This covers URL-special characters, non-ASCII text and the
// "_Cuenta_" marker itself.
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
    // A plain value passes through unchanged. Escapes use "~" and two hexadecimal digits per UTF-8
    // byte: "Ñ" becomes ~C3~91, the blank ~20, "€" ~E2~82~AC, and "1" stays as it is.
    EXPECT_EQ(enlaces::EnlaceDetalle("OC", "000100000123A", "PROV1"),
              QStringLiteral("_TCorigen_OC_CpteOrigen_000100000123A_Cuenta_PROV1"));
    // Beyond ASCII, each byte of the UTF-8 text is written.
    EXPECT_EQ(enlaces::EnlaceDetalle("OC", "000100000123A", QStringLiteral("Ñ 1€")),
              QStringLiteral("_TCorigen_OC_CpteOrigen_000100000123A_Cuenta_~C3~91~201~E2~82~AC"));
}

TEST(Enlaces, LaPaginaCancelaLosEnlacesYPostergaLaAccion) {
    // Set before the first page is made, since the engine reads these flags when it starts.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    enlaces::PaginaEnlaces pagina;
    EXPECT_FALSE(pagina.settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
    std::vector<Enlace> recibidos;
    pagina.FijarManejador([&](const Enlace& e) { recibidos.push_back(e); });
    // The folder's name holds "Facturar_" so the page's own address shows that markers in the
    // folder never make a link.
    const QString c = QStringLiteral("/tmp/Facturar_trabajo/");
    // True lets the navigation go ahead: about:blank and the page itself load, while the two link
    // addresses below are refused.
    EXPECT_TRUE(pagina.DecidirNavegacion(QUrl("about:blank"), QWebEnginePage::NavigationTypeTyped, true));
    EXPECT_TRUE(pagina.DecidirNavegacion(EnCarpeta(c, "CtrlDIFF.htm"), QWebEnginePage::NavigationTypeTyped, true));
    EXPECT_FALSE(pagina.DecidirNavegacion(EnCarpeta(c, "Facturar_TCorigen_OC_CpteOrigen_000100000123A_Cuenta_PROV1"),
                                          QWebEnginePage::NavigationTypeLinkClicked, true));
    EXPECT_FALSE(pagina.DecidirNavegacion(EnCarpeta(c, "_TCorigen_RM_CpteOrigen_000100000123A_Cuenta_PROV1"),
                                          QWebEnginePage::NavigationTypeLinkClicked, true));
    // Nothing runs inside the browser's callback.
    EXPECT_TRUE(recibidos.empty());
    // The handler runs only once queued events are processed, and the two links arrive in click
    // order.
    QCoreApplication::processEvents();
    ASSERT_EQ(recibidos.size(), 2u);
    EXPECT_EQ(recibidos[0].verbo, Enlace::Facturar);
    EXPECT_EQ(recibidos[1].verbo, Enlace::Detalle);
    EXPECT_EQ(recibidos[1].tc, QStringLiteral("RM"));
}

// Values holding markers, clicked in the real browser: the page's link area is one
// block per link, clicked with the mouse, and each click hands over the link as written
// (the browser decodes a percent-escaped "_" before the page sees the address).
TEST(Enlaces, LosValoresConMarcasNoFalseanElEnlaceEnElNavegador) {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    struct Caso {
        bool facturar;
        QString tc, id, cuenta;
    };
    // Ids, accounts and a tc that hold the markers themselves, each of which must come back as
    // written.
    const std::vector<Caso> casos = {
        {false, "OC", "_Bloquear_@1", "PROV1"},
        {false, "OC", "Facturar_0001", "PROV1"},
        {true, "OC", "0001_cuenta_X", "PROV1"},
        {false, "OC", "000100000123A", "_CpteOrigen_9"},
        {true, "_TCorigen_RM", "000100000123A", "P_Cuenta_Q"},
        {false, "OC", "000100000123A", "%5FBloquear%5F ~41 ñ"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString carpeta = dir.path() + QStringLiteral("/");
    // With no body margin, link i fills x 0–400 and y 40·i to 40·i+40. The point (100, 20+40·i) is
    // its middle, and (450, 300) lies outside every link.
    QString html = QStringLiteral("<html><head><style>body{margin:0} a{display:block;height:40px;width:400px}"
                                  "</style></head><body>");
    for (const Caso& c : casos)
        html += QStringLiteral("<a href=\"") +
                (c.facturar ? enlaces::EnlaceFacturar(c.tc, c.id, c.cuenta) : enlaces::EnlaceDetalle(c.tc, c.id, c.cuenta)) +
                QStringLiteral("\">enlace</a>");
    html += QStringLiteral("</body></html>");
    {
        QFile f(carpeta + QStringLiteral("CtrlDIFF.htm"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(html.toUtf8());
    }
    QWebEngineView vista;
    // Parented to the view, which deletes it.
    auto* pagina = new enlaces::PaginaEnlaces(&vista);
    vista.setPage(pagina);
    std::vector<Enlace> recibidos;
    pagina->FijarManejador([&](const Enlace& e) { recibidos.push_back(e); });
    vista.resize(500, 400);
    vista.show();
    QSignalSpy cargada(&vista, &QWebEngineView::loadFinished);
    vista.load(QUrl::fromLocalFile(carpeta + QStringLiteral("CtrlDIFF.htm")));
    ASSERT_TRUE(cargada.wait(30000));
    // The first argument of loadFinished tells whether the page loaded.
    ASSERT_TRUE(cargada.front().front().toBool());
    // The browser drops the mouse's events until it has set up the page's input: clicks
    // beside the links, which do nothing else, are sent until the page tells that one
    // reached it; then every click reaches it, once.
    {
        // The page's own scripts are off: the test's listener runs in a world of its own.
        bool escuchando = false;
        // The callback sets escuchando only once the listener is installed, so clicks start only
        // after that.
        pagina->runJavaScript(
            QStringLiteral("document.addEventListener('mousedown', function () { document.title = 'raton'; }); true"),
            QWebEngineScript::ApplicationWorld, [&](const QVariant&) { escuchando = true; });
        QSignalSpy titulo(&vista, &QWebEngineView::titleChanged);
        QTimer toques;
        int k = 0;
        QObject::connect(&toques, &QTimer::timeout, &vista, [&] {
            QWidget* destino = vista.focusProxy() ? vista.focusProxy() : &vista;
            // Clicks alternate between y 300 and 301, beside the links.
            QTest::mouseClick(destino, Qt::LeftButton, {}, QPoint(450, 300 + (k++ % 2)));
        });
        while (!escuchando) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        toques.start(50);
        // The title changes only when a mousedown reached the page, which means the browser now
        // takes clicks.
        ASSERT_TRUE(titulo.wait(60000));  // a bound for a browser that hangs
        ASSERT_EQ(vista.title(), QStringLiteral("raton"));
    }
    for (size_t i = 0; i < casos.size(); ++i) {
        const Caso& c = casos[i];
        SCOPED_TRACE(c.id.toStdString() + " " + c.cuenta.toStdString());
        const size_t antes = recibidos.size();
        const QPoint punto(100, 20 + 40 * static_cast<int>(i));
        // The link arrives through the page's navigation request, once.
        QEventLoop bucle;
        // For this click the handler also quits the local loop.
        pagina->FijarManejador([&](const Enlace& e) {
            recibidos.push_back(e);
            bucle.quit();
        });
        QWidget* destino = vista.focusProxy() ? vista.focusProxy() : &vista;
        QTest::mouseClick(destino, Qt::LeftButton, {}, punto);
        QTimer::singleShot(std::chrono::minutes(1), &bucle, &QEventLoop::quit);  // a bound for a browser that hangs
        // The loop is entered only when the link did not arrive while the click was sent.
        if (recibidos.size() == antes) bucle.exec();
        // Restored before the iteration ends, because the handler above refers to bucle, which is
        // then destroyed.
        pagina->FijarManejador([&](const Enlace& e) { recibidos.push_back(e); });
        ASSERT_EQ(recibidos.size(), antes + 1);
        const Enlace& e = recibidos.back();
        EXPECT_EQ(e.verbo, c.facturar ? Enlace::Facturar : Enlace::Detalle);
        EXPECT_FALSE(e.finalizada);
        EXPECT_EQ(e.tc, c.tc);
        // Only the first 13 characters are compared: "000100000123A" is whole, and "_Bloquear_@1"
        // has 12.
        EXPECT_EQ(e.idComprobante, c.id.left(13));
        // An account like "%5FBloquear%5F ~41 ñ" must arrive with its "%" and "~" left as written,
        // not decoded.
        EXPECT_EQ(e.cuenta, c.cuenta);
    }
}
