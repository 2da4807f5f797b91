// The road from the pending-order list: the order's detail window (one shared window
// refilled by every list link), voucher windows from its links (a new one per link)
// and the shared entry window; the order window's work folder.
#include "detail_pages/FrmControlDiferenciasCBTECTABLE.h"
#include "detail_pages/FrmControlDiferenciasCBTEDetalle.h"
#include "detail_pages/FrmKaldoDetalle.h"
#include "detail_pages/PaginasDetalle.h"
#include "invoicing/FrmKaldorine.h"

#include "core/Globales.h"
#include "core/Inicio.h"
#include "database/DB_Dll.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "support/soporte.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <optional>
#include <sys/stat.h>

using namespace detalle;

namespace {

// The head every order page starts with, byte for byte, CR LF included. Pages are compared whole,
// so any change in the head shows here.
QByteArray CabezaOrden() {
    return QByteArray("<HTML><HEAD><META NAME=\"\"; GENERATOR; \"\"; CONTENT = \"\"KALDORINE\"\" > <META "
                      "HTTP-EQUIV=\"\"Content-Type\"\"; CONTENT = \"\"; Text / html; Charset = iso - 8859 - 1; \"\" > "
                      "<!-- Generado por Control de Diferencias - 15-03-2024--><TITLE> BSC001CBTEdetalle</TITLE><LINK "
                      "REL =\"stylesheet\" TYPE=\"text/css\" HREF=\"Style_CtrlDIFF.css\" TITLE=\"Style\"></HEAD><BODY>\r\n");
}

// Only visible top-level windows of type W are counted, so a hidden or closed window drops out of
// the counts.
template <typename W>
std::vector<W*> Ventanas() {
    std::vector<W*> v;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* x = qobject_cast<W*>(w); x && x->isVisible()) v.push_back(x);
    return v;
}

// Each test runs on a fresh demo database, with TEMP pointed at a private work folder and fixed
// page content; TearDown puts back TEMP and the shared state.
class VentanaOrden : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        // Set before any browser view is made.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
        // The optional tells "unset" from "set to empty", so TearDown can restore either one.
        tempAnterior = qEnvironmentVariableIsSet("TEMP") ? std::optional<QByteArray>(qgetenv("TEMP")) : std::nullopt;
        // The work folder is made and closed to other users (0700) before TEMP points at it. A
        // folder others can write into gets a per-user subfolder instead, as the work-folder cases
        // show, and that would move the page files.
        QDir().mkpath(Trabajo());
        ::chmod(QFile::encodeName(Trabajo()).constData(), 0700);
        qputenv("TEMP", QFile::encodeName(Trabajo()));
        // Database instances and globals are reset at both ends of the test, so no state crosses
        // from one test to the next.
        LiberarInstanciasDB();
        RestablecerGlobales();
        // This end-of-program hook does nothing; TearDown clears it again.
        DB_Dll::FijarFinPrograma([] {});
        DB_Dll::FijarNombrePrograma(QStringLiteral("KALDORINE"));
        soporte::CrearDemo(QStringLiteral("DEMO"));
        QString conexion;
        InicializarAplicacion(false,
                              QStringLiteral(" ; @server=(localdb); @dbname=DEMO; @usuario=operador; @Password=; "
                                             "@ParametroAdicional=; velb@ ; @UsuarioLogeado = operador; @Caja=1;"),
                              conexion, 3);
        // Stops the test if the demo could not be opened.
        ASSERT_TRUE(gBaseDatos->gOpenFlag);
        // Every page type on the order road writes one fixed line: the key, the flag as venta or
        // compra, and the account in brackets. That way the tests can tell which window got which
        // key, flag and account.
        for (TipoPagina t : {TipoPagina::Orden, TipoPagina::Comprobante, TipoPagina::Asiento})
            FijarContenido(t, [](const ClavePagina& c) {
                return std::vector<PasoPagina>{Paso([c](texto1252::Escritor& a) {
                    a.EscribirLinea(QStringLiteral("<P>Pagina ") + c.tc + QLatin1Char(' ') + c.sucursal + c.numero +
                                    c.letra + (c.esVenta ? QStringLiteral(" venta") : QStringLiteral(" compra")) +
                                    QStringLiteral(" [") + c.cuenta + QStringLiteral("]</P>"));
                })};
            });
    }
    void TearDown() override {
        // The content hooks are cleared first, then the main window goes, then every detail window
        // that is left.
        for (TipoPagina t : {TipoPagina::Orden, TipoPagina::Comprobante, TipoPagina::Asiento}) FijarContenido(t, {});
        principal.reset();
        // QPointer is used because deleting one window can take another with it; a pointer already
        // gone reads null, and deleting it does nothing.
        std::vector<QPointer<QWidget>> abiertas;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<MarcoDetalle*>(w)) abiertas.emplace_back(w);
        for (auto& w : abiertas) delete w.data();
        // Runs pending deferred deletions before the database instances are freed.
        QApplication::processEvents();
        LiberarInstanciasDB();
        RestablecerGlobales();
        DB_Dll::FijarFinPrograma({});
        DB_Dll::FijarNombrePrograma(QString());
        if (tempAnterior) qputenv("TEMP", *tempAnterior);
        else qunsetenv("TEMP");
        soporte::PruebaConCarpeta::TearDown();
    }
    // Ends in a separator, so file names are appended directly.
    QString Trabajo() const { return Carpeta() + QStringLiteral("trabajo/"); }
    template <typename F>
    static bool Esperar(F condicion, int ms = 30000) {
        // The condition is tried before the deadline, so one already true returns at once. Each
        // round handles events for at most 20 ms, and false means the time ran out.
        QDeadlineTimer limite(ms);
        while (!condicion()) {
            if (limite.hasExpired()) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    // A relative href is resolved against the page's file URL, as the browser reports a link
    // clicked in that page.
    static QUrl Enlace(const QString& pagina, const QString& href) { return QUrl::fromLocalFile(pagina).resolved(QUrl(href)); }

    // Records each dialog; tests end by checking that no message came up.
    plataforma::GuionDialogos guion;
    std::optional<QByteArray> tempAnterior;
    std::unique_ptr<FrmKaldorine> principal;
};

}  // namespace

TEST_F(VentanaOrden, DesdeLaListaHastaElAsiento) {
    principal = std::make_unique<FrmKaldorine>();
    principal->show();
    // This path serves only as the base the list links are resolved against.
    const QString lista = Trabajo() + QStringLiteral("CtrlDIFF.htm");
    // A list link: the order's window, one shared window.
    EXPECT_FALSE(principal->Pagina()->DecidirNavegacion(Enlace(lista, "_TCorigen_OC_CpteOrigen_000100000101A_Cuenta_PROV001"),
                                                        QWebEnginePage::NavigationTypeLinkClicked, true));
    // The link was cancelled (false), and the window opens afterwards, hence the wait.
    ASSERT_TRUE(Esperar([] { return FrmKaldoDetalle::Cargado() && FrmKaldoDetalle::Instancia()->isVisible(); }));
    FrmKaldoDetalle* orden = FrmKaldoDetalle::Instancia();
    EXPECT_EQ(orden->windowTitle(), QStringLiteral("Detalle del Comprobante OC 000100000101A"));
    // The order window has no toolbar.
    EXPECT_EQ(orden->Toolbar1, nullptr);
    // The order page is written in the TEMP work folder.
    EXPECT_EQ(orden->RutaPagina(), Trabajo() + "ControlDiferenciasCBTEdetalles.htm");
    // A list link gives the purchase flag ("compra") and the link's account.
    EXPECT_EQ(soporte::LeerArchivo(orden->RutaPagina()),
              CabezaOrden() + "<P>Pagina OC 000100000101A compra [PROV001]</P>\r\n</body></html>\r\n");
    // The order window's sheet is the list page's (30 lines, with TableRow2).
    const QByteArray hoja = soporte::LeerArchivo(Trabajo() + "Style_CtrlDIFF.css");
    // Thirty lines, against 29 in the voucher windows' sheet further down.
    EXPECT_EQ(hoja.count("\r\n"), 30);
    EXPECT_TRUE(hoja.contains(".TableRow2"));
    // Waits until the browser is on the page file before the next link.
    ASSERT_TRUE(Esperar([orden] { return orden->wbExplorer->url() == QUrl::fromLocalFile(orden->RutaPagina()); }));

    // A second list link refills the same window.
    principal->Pagina()->DecidirNavegacion(Enlace(lista, "_TCorigen_OC_CpteOrigen_000100000102A_Cuenta_PROV002"),
                                           QWebEnginePage::NavigationTypeLinkClicked, true);
    // The same window takes the new title; a second window would fail the two checks after this.
    ASSERT_TRUE(Esperar([orden] { return orden->windowTitle() == QStringLiteral("Detalle del Comprobante OC 000100000102A"); }));
    EXPECT_EQ(FrmKaldoDetalle::Instancia(), orden);
    EXPECT_EQ(Ventanas<FrmKaldoDetalle>().size(), 1u);
    // The file now holds the second link's account.
    EXPECT_TRUE(soporte::LeerArchivo(orden->RutaPagina()).contains("[PROV002]"));

    // Voucher links on the order's page: a new window each, with the order's account.
    const QString pagina = orden->RutaPagina();
    // FCC, branch 0003, number 00004530, letter A gives the title "FCC 000300004530A".
    EXPECT_FALSE(orden->Pagina()->DecidirNavegacion(Enlace(pagina, "_TC_FCC_SUCURSAL_0003_NUMERO_00004530_LETRA_A_CUENTA_PROV002")));
    ASSERT_TRUE(Esperar([] { return Ventanas<FrmControlDiferenciasCBTEDetalle>().size() == 1; }));
    // The letter AB is cut to A in the title, and the lowercase type stays lowercase.
    EXPECT_FALSE(orden->Pagina()->DecidirNavegacion(Enlace(pagina, "_TC_fc_SUCURSAL_0001_NUMERO_00001234_LETRA_AB_CUENTA_PROV002")));
    ASSERT_TRUE(Esperar([] { return Ventanas<FrmControlDiferenciasCBTEDetalle>().size() == 2; }));
    QStringList titulos;
    for (auto* w : Ventanas<FrmControlDiferenciasCBTEDetalle>()) titulos << w->windowTitle();
    // Sorted, so the check does not depend on the order of the top-level windows.
    titulos.sort();
    EXPECT_EQ(titulos, QStringList({"Detalle del Comprobante FCC 000300004530A", "Detalle del Comprobante fc 000100001234A"}));
    // Voucher windows write into the usuario folder, not the TEMP work folder.
    const QString carpetaComprobantes = Carpeta() + "usuario/";
    // The file holds the last voucher link's page: fc gets the sales flag ("venta") and keeps the
    // link's account.
    EXPECT_EQ(soporte::LeerArchivo(carpetaComprobantes + "FrmControlDiferenciasCBTEDetalle.htm"),
              QByteArray("<HTML><HEAD><META NAME=\"\"; GENERATOR; \"\"; CONTENT = \"\"KALDORINE\"\" > <META "
                         "HTTP-EQUIV=\"\"Content-Type\"\"; CONTENT = \"\"; Text / html; Charset = iso - 8859 - 1; \"\" > "
                         "<!-- Generado por Control de Diferencias - 15-03-2024--><TITLE> BSC001CBTEdetalle</TITLE><LINK "
                         "REL =\"stylesheet\" TYPE=\"text/css\" HREF=\"Style_CtrlDIFF.css\" TITLE=\"Style\"></HEAD><BODY>\r\n"
                         "<P>Pagina fc 000100001234A venta [PROV002]</P>\r\n</body></html>\r\n"));
    // This folder's sheet has 29 lines, one fewer than the order window's.
    EXPECT_EQ(soporte::LeerArchivo(carpetaComprobantes + "Style_CtrlDIFF.css").count("\r\n"), 29);

    // The entry link: the shared entry window, with the letter as one character and the account.
    EXPECT_FALSE(orden->Pagina()->DecidirNavegacion(Enlace(pagina, "_VER_ASIENTOTC_OC_SUCURSAL_0001_NUMERO_00000102_LETRA_AZ_CUENTA_PROV002")));
    ASSERT_TRUE(Esperar([] { return FrmControlDiferenciasCBTECTABLE::Cargado() && FrmControlDiferenciasCBTECTABLE::Instancia()->isVisible(); }));
    auto* asiento = FrmControlDiferenciasCBTECTABLE::Instancia();
    EXPECT_EQ(asiento->windowTitle(), QStringLiteral("Detalle del Comprobante Contable OC 000100000102A"));
    // The entry page gets the purchase flag and the account from the link.
    EXPECT_TRUE(soporte::LeerArchivo(carpetaComprobantes + "FrmControlDiferenciasCBTECTABLE.htm").contains("<P>Pagina OC 000100000102A compra [PROV002]</P>"));
    // A second entry link, with another number and account, must refill the window instead of
    // opening another.
    EXPECT_FALSE(orden->Pagina()->DecidirNavegacion(Enlace(pagina, "_VER_ASIENTOTC_OC_SUCURSAL_0001_NUMERO_00000101_LETRA_A_CUENTA_PROV001")));
    ASSERT_TRUE(Esperar([asiento] { return asiento->windowTitle() == QStringLiteral("Detalle del Comprobante Contable OC 000100000101A"); }));
    // The same shared instance as before.
    EXPECT_EQ(FrmControlDiferenciasCBTECTABLE::Instancia(), asiento);
    EXPECT_EQ(Ventanas<FrmControlDiferenciasCBTECTABLE>().size(), 1u);
    // The two voucher windows are still open.
    EXPECT_EQ(Ventanas<FrmControlDiferenciasCBTEDetalle>().size(), 2u);
    EXPECT_TRUE(guion->mensajes().empty());
}

TEST_F(VentanaOrden, CarpetaDeTrabajoDeLaOrden) {
    struct Caso {
        QByteArray temp;
        QString carpeta;
    };
    // A folder any user may write into (0777).
    const QString abierta = Carpeta() + "abierta";
    QDir().mkpath(abierta);
    ::chmod(QFile::encodeName(abierta).constData(), 0777);
    // TEMP with or without a final separator gives the same folder. An empty or blank TEMP falls
    // back to the usuario folder. An open folder gets a subfolder named with the effective user
    // id.
    const std::vector<Caso> casos = {
        {QFile::encodeName(Trabajo()), Trabajo()},
        {QFile::encodeName(Carpeta() + "trabajo"), Trabajo()},  // no final separator
        {"", Carpeta() + "usuario/"},
        {"   ", Carpeta() + "usuario/"},
        // A folder others can write into: a private folder of this user inside it.
        {QFile::encodeName(abierta), abierta + "/kaldorine-" + QString::number(::geteuid()) + "/"},
    };
    for (const Caso& k : casos) {
        // Shows the TEMP value of a failing case.
        SCOPED_TRACE(k.temp.toStdString());
        // TEMP is set before the window is fetched and filled, in each case in turn.
        qputenv("TEMP", k.temp);
        FrmKaldoDetalle* d = FrmKaldoDetalle::Instancia();
        d->Mostrar("OC", "0001", "00000101", "A", false, "PROV001");
        EXPECT_EQ(d->RutaPagina(), k.carpeta + "ControlDiferenciasCBTEdetalles.htm");
        // Both the page and its sheet land in the chosen folder.
        EXPECT_TRUE(QFileInfo::exists(k.carpeta + "ControlDiferenciasCBTEdetalles.htm"));
        EXPECT_TRUE(QFileInfo::exists(k.carpeta + "Style_CtrlDIFF.css"));
        // Released so the next case gets a fresh shared window.
        FrmKaldoDetalle::Liberar();
    }
    EXPECT_TRUE(guion->mensajes().empty());
}

TEST_F(VentanaOrden, RellenadaEmpiezaArribaDeLaPagina) {
    FijarContenido(TipoPagina::Orden, [](const ClavePagina& c) {
        return std::vector<PasoPagina>{Paso([c](texto1252::Escritor& a) {
            // Three hundred lines, so the page is long enough to scroll.
            for (int i = 0; i < 300; ++i)
                a.EscribirLinea(QStringLiteral("<P>Renglon %1 de la orden ").arg(i) + c.numero + QStringLiteral("</P>"));
        })};
    });
    FrmKaldoDetalle* orden = FrmKaldoDetalle::Instancia();
    orden->show();
    QWebEnginePage* pagina = orden->wbExplorer->page();
    // The spy is made before Mostrar so the load is not missed.
    QSignalSpy cargada(orden->wbExplorer, &QWebEngineView::loadFinished);
    orden->Mostrar("OC", "0001", "00000101", "A", false, "PROV001");
    ASSERT_TRUE(Esperar([&] { return !cargada.isEmpty(); }));
    // ApplicationWorld keeps the test's script apart from the page's own scripts.
    pagina->runJavaScript(QStringLiteral("window.scrollTo(0, 2000);"), QWebEngineScript::ApplicationWorld);
    // Confirms the scroll took effect before the window is refilled.
    ASSERT_TRUE(Esperar([&] { return pagina->scrollPosition().y() > 1000; }));

    // Refilled with the next order: the same file, read from its top.
    cargada.clear();
    orden->Mostrar("OC", "0001", "00000102", "A", false, "PROV002");
    ASSERT_TRUE(Esperar([&] { return !cargada.isEmpty(); }));
    // Two frames after the load the browser has put the page where it stays: the page
    // tells where that is in its title (the test's script runs in a world of its own).
    pagina->runJavaScript(QStringLiteral("requestAnimationFrame(function () { requestAnimationFrame(function () {"
                                         " document.title = 'quieta ' + window.scrollY; }); });"),
                          QWebEngineScript::ApplicationWorld);
    ASSERT_TRUE(Esperar([&] { return pagina->title().startsWith(QStringLiteral("quieta ")); }));
    // Zero: after the refill the page sits at its top, not where the previous page was left.
    EXPECT_EQ(pagina->title(), QStringLiteral("quieta 0"));
    // The window's view of the position follows the browser's.
    EXPECT_TRUE(Esperar([&] { return pagina->scrollPosition().y() == 0; })) << pagina->scrollPosition().y();
}
