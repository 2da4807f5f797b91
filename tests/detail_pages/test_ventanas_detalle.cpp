// The detail windows on the demo company: captions, page files and style sheet, the
// shared and new windows that links open, the start-up re-run, error answers while a
// page is written, the toolbar (find, print to PDF, close), keys and resize.
#include "detail_pages/FrmControlDiferenciasCBTECTABLE.h"
#include "detail_pages/FrmControlDiferenciasCBTEDetalle.h"
#include "detail_pages/FrmControlDiferenciasPopUp.h"
#include "detail_pages/FrmControlDiferenciasRECIBODetalle.h"
#include "detail_pages/FrmControlDiferenciasTCSTOCK.h"
#include "detail_pages/PaginasDetalle.h"

#include "core/Globales.h"
#include "core/Inicio.h"
#include "database/DB_Dll.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/idioma.h"
#include "platform/lib/vb.h"
#include "support/soporte.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEngineView>

using namespace detalle;

namespace {

// The end of every complete page; a page cut short by an error lacks it.
const QByteArray kFin = "</body></html>\r\n";

// The head of each page with its TITLE filled in; CR LF ends the line.
QByteArray Cabeza(const char* titulo) {
    return QByteArray("<HTML><HEAD><META NAME=\"\"; GENERATOR; \"\"; CONTENT = \"\"KALDORINE\"\" > <META "
                      "HTTP-EQUIV=\"\"Content-Type\"\"; CONTENT = \"\"; Text / html; Charset = iso - 8859 - 1; \"\" > "
                      "<!-- Generado por Control de Diferencias - 15-03-2024--><TITLE> ") +
           titulo +
           "</TITLE><LINK REL =\"stylesheet\" TYPE=\"text/css\" HREF=\"Style_CtrlDIFF.css\" TITLE=\"Style\"></HEAD><BODY>\r\n";
}

// Records each message box the way the scripted dialogs do, but answers through accion, or with
// vbAbort when none is set. This lets a test change things while the box is up.
class DialogosConAccion : public plataforma::DialogosGuionados {
public:
    std::function<int()> accion;
    int MsgBox(const QString& texto, int estilo, const QString& titulo) override {
        mostrados.push_back({plataforma::DialogoMostrado::Mensaje, titulo, texto, estilo, 0});
        return accion ? accion() : plataforma::vbAbort;
    }
};

// Visible windows of type W only.
template <typename W>
std::vector<W*> Ventanas() {
    std::vector<W*> v;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* x = qobject_cast<W*>(w); x && x->isVisible()) v.push_back(x);
    return v;
}

// Like the order-road fixture, but with voucher, stock and entry content fixed and the demo
// database path kept for counting accesses.
class VentanasDetalle : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
        LiberarInstanciasDB();
        RestablecerGlobales();
        DB_Dll::FijarFinPrograma([] {});
        DB_Dll::FijarNombrePrograma(QStringLiteral("KALDORINE"));
        // The path is kept so Accesos can open the database on its own.
        base = soporte::CrearDemo(QStringLiteral("DEMO"));
        QString conexion;
        InicializarAplicacion(false,
                              QStringLiteral(" ; @server=(localdb); @dbname=DEMO; @usuario=operador; @Password=; "
                                             "@ParametroAdicional=; velb@ ; @UsuarioLogeado = operador; @Caja=1;"),
                              conexion, 3);
        ASSERT_TRUE(gBaseDatos->gOpenFlag);
        // Fixed page content, so the files are known byte for byte.
        for (TipoPagina t : {TipoPagina::Comprobante, TipoPagina::Stock, TipoPagina::Asiento})
            FijarContenido(t, [](const ClavePagina& c) {
                return std::vector<PasoPagina>{Paso([c](texto1252::Escritor& a) {
                    a.EscribirLinea(QStringLiteral("<P>Texto de prueba ") + c.tc + QLatin1Char(' ') + c.sucursal +
                                    c.numero + c.letra + (c.esVenta ? QStringLiteral(" venta") : QStringLiteral(" compra")) +
                                    QStringLiteral(" [") + c.cuenta + QStringLiteral("]</P>"));
                })};
            });
    }
    void TearDown() override {
        // The hooks are cleared, and the printer chooser and wait-cursor delay go back to this
        // fixture's defaults (none, 500 ms), because tests change them.
        for (TipoPagina t : {TipoPagina::Comprobante, TipoPagina::Stock, TipoPagina::Asiento}) FijarContenido(t, {});
        MarcoDetalle::FijarElegirImpresora({});
        MarcoDetalle::FijarEsperaCursor(std::chrono::milliseconds(500));
        // QPointer, because deleting one window can delete another; a pointer already gone reads
        // null.
        std::vector<QPointer<QWidget>> abiertas;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<MarcoDetalle*>(w)) abiertas.emplace_back(w);
        for (auto& w : abiertas) delete w.data();
        QApplication::processEvents();
        LiberarInstanciasDB();
        RestablecerGlobales();
        DB_Dll::FijarFinPrograma({});
        DB_Dll::FijarNombrePrograma(QString());
        soporte::PruebaConCarpeta::TearDown();
    }

    // The voucher windows' work folder.
    QString Trabajo() const { return Carpeta() + QStringLiteral("usuario/"); }
    // Counts rows of Control_Acceso on a separate connection, closed before returning; each new
    // detail window adds one row.
    int Accesos() {
        auto cn = soporte::AbrirEmbebida(base);
        auto rs = cn->Execute(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso"));
        const int n = rs->Fields(0).Value().toInt();
        cn->Close();
        return n;
    }
    template <typename F>
    static bool Esperar(F condicion, int ms = 30000) {
        QDeadlineTimer limite(ms);
        while (!condicion()) {
            if (limite.hasExpired()) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    // Two stages: the browser's URL must be the page file, then its text must come back non-empty.
    // The result is false if either wait runs out.
    static bool Cargada(MarcoDetalle* w) {
        return Esperar([w] { return w->wbExplorer->url() == QUrl::fromLocalFile(w->RutaPagina()); }) &&
               Esperar([w] {
                   QString t;
                   bool listo = false;
                   // The text arrives in a callback, so each try waits up to 5 s for it. An empty
                   // text means nothing is painted yet, and the outer wait tries again.
                   w->wbExplorer->page()->toPlainText([&](const QString& s) {
                       t = s;
                       listo = true;
                   });
                   Esperar([&] { return listo; }, 5000);
                   return !t.isEmpty();
               });
    }
    // Runs every event posted so far (a link's handler, queued by the browser's
    // callback) up to a marker posted now, in the order they were posted.
    static void Asentar() {
        bool hecho = false;
        QTimer::singleShot(0, qApp, [&hecho] { hecho = true; });
        ASSERT_TRUE(Esperar([&hecho] { return hecho; }));
    }
    // Empty if the text never arrives within the wait.
    static QString Texto(MarcoDetalle* w) {
        QString t;
        bool listo = false;
        w->wbExplorer->page()->toPlainText([&](const QString& s) {
            t = s;
            listo = true;
        });
        Esperar([&] { return listo; });
        return t;
    }
    QUrl Enlace(MarcoDetalle* w, const QString& href) const {
        return QUrl::fromLocalFile(w->RutaPagina()).resolved(QUrl(href));
    }

    plataforma::GuionDialogos guion;
    QString base;
};

}  // namespace

TEST_F(VentanasDetalle, MostrarEscribeHojaYPaginaYPoneElTitulo) {
    auto* v = FrmControlDiferenciasCBTEDetalle::Nueva();
    // Before Mostrar the caption has no key.
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Detalle del Comprobante"));
    v->Mostrar("NC", "0002", "00000015", "B", true, "CLI001");
    v->show();
    // The key is added as type, a space, then branch, number and letter.
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Detalle del Comprobante NC 000200000015B"));
    EXPECT_EQ(v->CarpetaTrabajo(), Trabajo());
    EXPECT_EQ(v->RutaPagina(), Trabajo() + "FrmControlDiferenciasCBTEDetalle.htm");
    // The flag and account passed to Mostrar reach the page.
    EXPECT_EQ(soporte::LeerArchivo(v->RutaPagina()),
              Cabeza("BSC001CBTEdetalle") + "<P>Texto de prueba NC 000200000015B venta [CLI001]</P>\r\n" + kFin);
    // The sheet is written next to the page.
    EXPECT_EQ(soporte::LeerArchivo(Trabajo() + "Style_CtrlDIFF.css").count("\r\n"), 29);
    ASSERT_TRUE(Cargada(v));
    EXPECT_TRUE(Texto(v).contains(QStringLiteral("Texto de prueba NC 000200000015B")));

    auto* e = FrmControlDiferenciasCBTECTABLE::Instancia();
    // No flag or account is passed, so the entry page shows "compra" and empty brackets.
    e->Mostrar("NC", "0002", "00000015", "B");
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Detalle del Comprobante Contable NC 000200000015B"));
    EXPECT_EQ(soporte::LeerArchivo(Trabajo() + "FrmControlDiferenciasCBTECTABLE.htm"),
              Cabeza("ControlDiferenciasCBTEctable") + "<P>Texto de prueba NC 000200000015B compra []</P>\r\n" + kFin);

    auto* s = FrmControlDiferenciasTCSTOCK::Nueva();
    // The stock window with the purchase flag and no account.
    s->Mostrar("IR", "0001", "00000007", "R", false);
    EXPECT_EQ(s->windowTitle(), QStringLiteral("Detalle del Comprobante IR 000100000007R"));
    EXPECT_EQ(soporte::LeerArchivo(Trabajo() + "FrmControlDiferenciasTCSTOCK.htm"),
              Cabeza("BSC001CBTEdetalle") + "<P>Texto de prueba IR 000100000007R compra []</P>\r\n" + kFin);

    // The toolbar: find, preview, print, page set-up, mail, query, close.
    QStringList claves, textos;
    // Object names and captions, in toolbar order.
    for (QAction* a : v->Toolbar1->actions()) {
        claves << a->objectName();
        textos << a->text();
    }
    EXPECT_EQ(claves,
              QStringList({"BUSCAR_TEXTO", "VISTA_PRELIMINAR", "IMPRIMIR", "IMPR_CFG", "MAIL", "CONSULTAR", "SALIR"}));
    EXPECT_EQ(textos, QStringList({"Buscar Texto", "Vista Preliminar", "Imprimir", "Configurar Impresora",
                                   "Enviar Via Mail", "Consultar", "Salir"}));
    EXPECT_TRUE(guion->mensajes().empty());
}

TEST_F(VentanasDetalle, EnlacesAbrenVentanasNuevasYLaDelAsientoCompartida) {
    // Accesses counted before any window exists.
    const int accesos = Accesos();
    auto* v = FrmControlDiferenciasCBTEDetalle::Nueva();
    EXPECT_EQ(Accesos(), accesos + 1);  // the load runs the start-up again
    v->Mostrar("FC", "0001", "00001234", "A", true, "CLI001");
    v->show();
    ASSERT_TRUE(Cargada(v));

    // Two voucher links: two new windows.
    EXPECT_FALSE(v->Pagina()->DecidirNavegacion(Enlace(v, "_TC_FCC_SUCURSAL_0003_NUMERO_00004530_LETRA_A_CUENTA_PROV001")));
    // Each voucher link opens a new window: two so far, counting the first.
    ASSERT_TRUE(Esperar([] { return Ventanas<FrmControlDiferenciasCBTEDetalle>().size() == 2; }));
    // Lowercase field names are read too; the letter BX becomes B, and C2 is the account.
    EXPECT_FALSE(v->Pagina()->DecidirNavegacion(Enlace(v, "_tc_nc_sucursal_0002_numero_00000015_letra_BX_cuenta_C2")));
    ASSERT_TRUE(Esperar([] { return Ventanas<FrmControlDiferenciasCBTEDetalle>().size() == 3; }));
    QStringList titulos;
    for (auto* w : Ventanas<FrmControlDiferenciasCBTEDetalle>()) titulos << w->windowTitle();
    titulos.sort();
    EXPECT_EQ(titulos, QStringList({"Detalle del Comprobante FC 000100001234A", "Detalle del Comprobante FCC 000300004530A",
                                    "Detalle del Comprobante nc 000200000015B"}));
    // Each new window ran the start-up again: the first window plus two.
    EXPECT_EQ(Accesos(), accesos + 3);
    // The last one wrote the shared page file, with its flag and account.
    EXPECT_TRUE(soporte::LeerArchivo(Trabajo() + "FrmControlDiferenciasCBTEDetalle.htm")
                    .contains("<P>Texto de prueba nc 000200000015B venta [C2]</P>"));

    // The entry link: the one shared entry window, refilled by a second link.
    EXPECT_FALSE(v->Pagina()->DecidirNavegacion(Enlace(v, "_VER_ASIENTOTC_FC_SUCURSAL_0001_NUMERO_00001234_LETRA_A_CABCUENTA_4110101")));
    // The entry link's CABCUENTA part is taken as the account.
    ASSERT_TRUE(Esperar([] { return FrmControlDiferenciasCBTECTABLE::Cargado() && FrmControlDiferenciasCBTECTABLE::Instancia()->isVisible(); }));
    auto* asiento = FrmControlDiferenciasCBTECTABLE::Instancia();
    EXPECT_EQ(asiento->windowTitle(), QStringLiteral("Detalle del Comprobante Contable FC 000100001234A"));
    EXPECT_TRUE(soporte::LeerArchivo(Trabajo() + "FrmControlDiferenciasCBTECTABLE.htm").contains("[4110101]"));
    // A link without an account.
    EXPECT_FALSE(v->Pagina()->DecidirNavegacion(Enlace(v, "_VER_ASIENTOTC_NC_SUCURSAL_0002_NUMERO_00000015_LETRA_B")));
    ASSERT_TRUE(Esperar([asiento] { return asiento->windowTitle() == QStringLiteral("Detalle del Comprobante Contable NC 000200000015B"); }));
    // Still the same instance, and only one visible entry window.
    EXPECT_EQ(FrmControlDiferenciasCBTECTABLE::Instancia(), asiento);
    EXPECT_EQ(Ventanas<FrmControlDiferenciasCBTECTABLE>().size(), 1u);

    // A stock receipt opens a stock window; clicked in that stock window it opens nothing.
    EXPECT_FALSE(v->Pagina()->DecidirNavegacion(Enlace(v, "_TC_IR_SUCURSAL_0001_NUMERO_00000007_LETRA_R_CUENTA_X")));
    // An IR link from a voucher window opens a stock window.
    ASSERT_TRUE(Esperar([] { return Ventanas<FrmControlDiferenciasTCSTOCK>().size() == 1; }));
    auto* stock = Ventanas<FrmControlDiferenciasTCSTOCK>()[0];
    EXPECT_EQ(stock->windowTitle(), QStringLiteral("Detalle del Comprobante IR 000100000007R"));
    // The same kind of link clicked in the stock window opens nothing; the count stays at one.
    EXPECT_FALSE(stock->Pagina()->DecidirNavegacion(Enlace(stock, "_TC_IR_SUCURSAL_0001_NUMERO_00000008_LETRA_R")));
    // A voucher of type VJ, or of an unknown type: cancelled, nothing opens.
    EXPECT_FALSE(v->Pagina()->DecidirNavegacion(Enlace(v, "_TC_VJ_SUCURSAL_0001_NUMERO_00000001_LETRA_A")));
    EXPECT_FALSE(v->Pagina()->DecidirNavegacion(Enlace(v, "_TC_ZZ_SUCURSAL_0001_NUMERO_00000001_LETRA_A")));
    // The page file itself goes ahead.
    EXPECT_TRUE(v->Pagina()->DecidirNavegacion(QUrl::fromLocalFile(v->RutaPagina())));
    // Any window a cancelled link had posted would exist by now; the counts show none did.
    Asentar();
    EXPECT_EQ(Ventanas<FrmControlDiferenciasTCSTOCK>().size(), 1u);
    EXPECT_EQ(Ventanas<FrmControlDiferenciasCBTEDetalle>().size(), 3u);
    EXPECT_TRUE(guion->mensajes().empty());
}

TEST_F(VentanasDetalle, ErrorDeEscrituraAbortadoDejaLaPaginaParcialALaVista) {
    // Three steps: the second throws a VB error 61, and the third must never run.
    FijarContenido(TipoPagina::Comprobante, [](const ClavePagina&) {
        return std::vector<PasoPagina>{
            Paso([](texto1252::Escritor& a) { a.EscribirLinea(QStringLiteral("<P>Primera parte</P>")); }),
            Paso([](texto1252::Escritor&) { throw plataforma::ErrorVB(61, QStringLiteral("Disco lleno")); }),
            Paso([](texto1252::Escritor& a) { a.EscribirLinea(QStringLiteral("<P>Nunca</P>")); }),
        };
    });
    // Abort answers the error box, so writing stops there.
    guion->ResponderMensaje(plataforma::vbAbort);
    auto* v = FrmControlDiferenciasCBTEDetalle::Nueva();
    v->Mostrar("FC", "0001", "00001234", "A", true);
    v->show();
    // One box, for the write error.
    ASSERT_EQ(guion->mensajes().size(), 1u);
    EXPECT_EQ(guion->mensajes()[0].titulo, QStringLiteral("Aviso al operador - Generar"));
    // The file keeps the head and the first step only, without the closing tags.
    EXPECT_EQ(soporte::LeerArchivo(v->RutaPagina()), Cabeza("BSC001CBTEdetalle") + "<P>Primera parte</P>\r\n");
    ASSERT_TRUE(Cargada(v));
    // The browser still shows what was written.
    EXPECT_TRUE(Texto(v).contains(QStringLiteral("Primera parte")));
    EXPECT_FALSE(Texto(v).contains(QStringLiteral("Nunca")));
}

TEST_F(VentanasDetalle, ReintentarLaAperturaCompletaLaPagina) {
    const QString ruta = Trabajo() + "FrmControlDiferenciasTCSTOCK.htm";
    // A folder sits where the page file goes, so opening it for writing fails.
    ASSERT_TRUE(QDir().mkpath(ruta));
    auto dialogos = std::make_shared<DialogosConAccion>();
    // While the box is up the folder is removed and Retry is answered, so the second try succeeds.
    dialogos->accion = [ruta] {
        QDir().rmdir(ruta);
        return plataforma::vbRetry;
    };
    plataforma::ServicioDialogos::Instalar(dialogos);
    auto* s = FrmControlDiferenciasTCSTOCK::Nueva();
    s->Mostrar("IR", "0001", "00000007", "R", true);
    // The plain scripted dialogs are put back before the window shows.
    plataforma::ServicioDialogos::Instalar(std::make_shared<plataforma::DialogosGuionados>());
    s->show();
    // A single box: the retry went through.
    EXPECT_EQ(dialogos->mostrados.size(), 1u);
    // The whole page is written, closing tags included.
    EXPECT_EQ(soporte::LeerArchivo(ruta), Cabeza("BSC001CBTEdetalle") + "<P>Texto de prueba IR 000100000007R venta []</P>\r\n" + kFin);
    ASSERT_TRUE(Cargada(s));
}

TEST_F(VentanasDetalle, HojaQueNoSePuedeEscribirDaUnCuadroDeError) {
    // A folder sits where the sheet goes.
    ASSERT_TRUE(QDir().mkpath(Trabajo() + "Style_CtrlDIFF.css"));
    guion->ResponderMensaje(plataforma::vbAbort);
    auto* v = FrmControlDiferenciasCBTEDetalle::Nueva();
    v->Mostrar("FC", "0001", "00001234", "A", true);
    ASSERT_EQ(guion->mensajes().size(), 1u);
    // The box comes from Mostrar, and no page is written once the sheet fails.
    EXPECT_EQ(guion->mensajes()[0].titulo, QStringLiteral("Aviso al operador - Mostrar"));
    EXPECT_FALSE(QFileInfo::exists(v->RutaPagina()));
}

TEST_F(VentanasDetalle, ImprimirAPdfConElTextoDeLaPagina) {
    auto* v = FrmControlDiferenciasCBTEDetalle::Nueva();
    v->Mostrar("FC", "0001", "00001234", "A", true, "CLI001");
    v->show();
    ASSERT_TRUE(Cargada(v));
    const QString pdf = Ruta("detalle.pdf");
    // The chooser is replaced: it sends output to a PDF file and answers true without any dialog.
    MarcoDetalle::FijarElegirImpresora([pdf](QPrinter& p, QWidget*) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    });
    QSignalSpy fin(v, &MarcoDetalle::impresionTerminada);
    // A lowercase key works, so toolbar keys are matched without regard to case.
    v->Toolbar1_ButtonClick(QStringLiteral("imprimir"));
    ASSERT_TRUE(Esperar([&] { return !fin.isEmpty(); }));
    // True when printing succeeded.
    EXPECT_TRUE(fin[0][0].toBool());
    QProcess p;
    // An external text extractor reads the PDF back to standard output.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(QStringLiteral("Texto de prueba FC 000100001234A venta [CLI001]"))) << texto.toStdString();
}

// The preview draws the page on a printer of the screen's resolution, with the wait
// cursor once its set time has passed while it paints; the window's printer keeps
// printing at its own resolution.
TEST_F(VentanasDetalle, VistaPreliminarAResolucionDePantallaConCursorDeEspera) {
    struct Caso {
        const char* nombre;
        std::chrono::milliseconds espera;
        bool cursor;
    };
    // With zero delay the wait cursor is up during painting; with one hour it never appears.
    const Caso casos[] = {
        {"espera cumplida", std::chrono::milliseconds(0), true},
        {"espera que no se cumple", std::chrono::hours(1), false},
    };
    auto* v = FrmControlDiferenciasCBTEDetalle::Nueva();
    v->Mostrar("FC", "0001", "00001234", "A", true, "CLI001");
    v->show();
    ASSERT_TRUE(Cargada(v));
    // The window printer's resolution, checked unchanged after each preview.
    const int alta = v->Impresora().resolution();
    EXPECT_GE(alta, 1200);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        MarcoDetalle::FijarEsperaCursor(c.espera);
        int pintadas = 0, resolucion = 0;
        bool conCursor = false;
        // On each paint the slot counts it, notes the printer's resolution and whether the wait
        // cursor is up, then posts a reject to the preview dialog so its modal run ends.
        auto conexion = QObject::connect(v, &MarcoDetalle::vistaPreliminarPintada, v, [&](QPrinter* p) {
            ++pintadas;
            resolucion = p->resolution();
            conCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            for (auto* d : v->findChildren<QPrintPreviewDialog*>()) QTimer::singleShot(0, d, &QDialog::reject);
        });
        // Returns only once the preview dialog is closed.
        v->Toolbar1_ButtonClick(QStringLiteral("VISTA_PRELIMINAR"));
        // Disconnected so the next case counts afresh.
        QObject::disconnect(conexion);
        EXPECT_GE(pintadas, 1);
        EXPECT_GT(resolucion, 0);
        // A screen-like resolution, far below the window printer's 1200 or more.
        EXPECT_LE(resolucion, 150);
        EXPECT_EQ(conCursor, c.cursor);
        // The cursor override is gone after the preview.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(v->Impresora().resolution(), alta);
    }
}

TEST_F(VentanasDetalle, BuscarTextoAbreLaBarraYBuscaEnLaPagina) {
    auto* v = FrmControlDiferenciasCBTEDetalle::Nueva();
    v->Mostrar("FC", "0001", "00001234", "A", true, "CLI001");
    v->show();
    ASSERT_TRUE(Cargada(v));
    EXPECT_FALSE(v->barraBuscar->isVisible());
    // The page's place before the bar opens.
    const QRect pagina = v->wbExplorer->geometry();
    v->Toolbar1_ButtonClick(QStringLiteral("BUSCAR_TEXTO"));
    EXPECT_TRUE(v->barraBuscar->isVisible());
    // The bar sits above the page, which moves down and keeps its bottom: nothing of
    // the page is under the bar.
    EXPECT_FALSE(v->barraBuscar->geometry().intersects(v->wbExplorer->geometry()));
    EXPECT_EQ(v->barraBuscar->y(), pagina.y());
    EXPECT_EQ(v->wbExplorer->geometry().bottom(), pagina.bottom());
    QSignalSpy hallado(v->wbExplorer->page(), &QWebEnginePage::findTextFinished);
    // Typing alone starts the search; no Enter is sent.
    QTest::keyClicks(v->txtBuscar, QStringLiteral("prueba"));
    const auto encontrado = [&] {
        // Any result with at least one match will do.
        for (const auto& r : hallado)
            if (r[0].value<QWebEngineFindTextResult>().numberOfMatches() >= 1) return true;
        return false;
    };
    ASSERT_TRUE(Esperar(encontrado));
    QTest::keyClick(v->txtBuscar, Qt::Key_Escape);
    EXPECT_FALSE(v->barraBuscar->isVisible());
    EXPECT_TRUE(v->isVisible());  // Escape closes the find bar only
    // The page returns to its first place.
    EXPECT_EQ(v->wbExplorer->geometry(), pagina);
}

TEST_F(VentanasDetalle, TeclaCancelarYSalirCierranYLiberanLaCompartida) {
    auto* e = FrmControlDiferenciasCBTECTABLE::Instancia();
    e->Mostrar("FC", "0001", "00001234", "A");
    e->show();
    // Form_KeyDown with Escape leaves the window open.
    e->Form_KeyDown(vb::vbKeyEscape);
    EXPECT_TRUE(e->isVisible());
    // The Cancel key closes the window and unloads the shared instance.
    QKeyEvent cancelar(QEvent::KeyPress, Qt::Key_Cancel, Qt::NoModifier);
    QApplication::sendEvent(e, &cancelar);
    EXPECT_FALSE(e->isVisible());
    EXPECT_FALSE(FrmControlDiferenciasCBTECTABLE::Cargado());
    // Instancia makes a new window after the unload.
    auto* e2 = FrmControlDiferenciasCBTECTABLE::Instancia();
    EXPECT_NE(e2, nullptr);
    e2->Mostrar("FC", "0001", "00001234", "A");
    e2->show();
    QPointer<FrmControlDiferenciasCBTECTABLE> p(e2);
    // "Salir" in mixed case closes and unloads the window too. The object itself goes only later,
    // hence the wait on the QPointer.
    e2->Toolbar1_ButtonClick(QStringLiteral("Salir"));
    EXPECT_FALSE(FrmControlDiferenciasCBTECTABLE::Cargado());
    ASSERT_TRUE(Esperar([&] { return p.isNull(); }));
}

TEST_F(VentanasDetalle, RedimensionarColocaElNavegador) {
    auto* v = FrmControlDiferenciasCBTEDetalle::Nueva();
    v->show();
    // 9000 by 7500 twips.
    v->resize(vb::TwipsAPixeles(9000), vb::TwipsAPixeles(7500));
    QApplication::processEvents();
    // The layout is checked against the frame geometry, decorations included.
    const QRect marco = v->frameGeometry();
    const int alto = vb::PixelesATwips(marco.height()), ancho = vb::PixelesATwips(marco.width());
    // The toolbar counts as at least 570 twips.
    const int barra = std::max(570, vb::PixelesATwips(v->Toolbar1->sizeHint().height()));
    const QRect g = v->wbExplorer->geometry();
    EXPECT_EQ(g.x(), 0);
    // The top is 720 twips, or 120 below a taller toolbar; with barra 570, 120 + 570 = 690, so the
    // top is 720.
    EXPECT_EQ(g.y(), vb::TwipsAPixeles(std::max(720, 120 + barra)));
    // The width is the frame width less 130 twips.
    EXPECT_EQ(g.width(), vb::TwipsAPixeles(ancho - 130));
    // The height is the frame height less 410 and the toolbar, plus 50. For example, a 7800-twip
    // frame with barra 570 gives 7800 - 410 - 570 + 50 = 6870.
    EXPECT_EQ(g.height(), vb::TwipsAPixeles(alto - 410 - barra + 50));
    EXPECT_GE(g.y(), v->Toolbar1->geometry().bottom());
    // Too small: the browser shrinks to nothing.
    v->resize(40, 20);
    QApplication::processEvents();
    // The height stops at zero and never goes negative.
    EXPECT_EQ(v->wbExplorer->height(), 0);
}

// Every toolbar window shows the same seven buttons, all of them inside the window at
// its design size (the account window, the narrowest, included); a window made
// narrower keeps its toolbar inside and offers the rest behind the overflow arrow.
// "Consultar", and "Enviar Via Mail" outside the account window, do nothing.
TEST_F(VentanasDetalle, CadaBarraConSusSieteBotonesDentroDeLaVentana) {
    // The windows' own letter, as the program sets it.
    const QFont anterior = QApplication::font();
    QApplication::setFont(plataforma::FuenteVentanas());
    // The seven keys, in order.
    const QStringList claves{"BUSCAR_TEXTO", "VISTA_PRELIMINAR", "IMPRIMIR", "IMPR_CFG", "MAIL", "CONSULTAR", "SALIR"};
    struct Caso {
        const char* nombre;
        MarcoDetalle* ventana;
        // Design widths in twips.
        int anchoTw;
    } casos[] = {
        {"comprobante", FrmControlDiferenciasCBTEDetalle::Nueva(), 8895},
        {"stock", FrmControlDiferenciasTCSTOCK::Nueva(), 8895},
        {"asiento", FrmControlDiferenciasCBTECTABLE::Instancia(), 8895},
        {"cuenta", FrmControlDiferenciasPopUp::Nueva(), 7770},
        {"recibo", FrmControlDiferenciasRECIBODetalle::Nueva(), 8790},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        MarcoDetalle* v = c.ventana;
        v->show();
        QApplication::processEvents();
        // The window opens at its design width.
        EXPECT_EQ(v->width(), vb::TwipsAPixeles(c.anchoTw));
        QStringList vistas;
        for (QAction* a : v->Toolbar1->actions()) {
            QWidget* b = v->Toolbar1->widgetForAction(a);
            ASSERT_NE(b, nullptr) << a->objectName().toStdString();
            // The button's rectangle in window coordinates; it counts only if it is shown and lies
            // wholly inside.
            const QRect r(b->mapTo(v, QPoint(0, 0)), b->size());
            if (b->isVisible() && v->rect().contains(r)) vistas << a->objectName();
            // The whole caption shows: the button is as wide as its text needs.
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(a->text())) << a->objectName().toStdString();
        }
        // All seven, in order; on failure the message gives the toolbar and window widths.
        EXPECT_EQ(vistas, claves) << v->Toolbar1->sizeHint().width() << " px for " << v->width();
        EXPECT_LE(v->Toolbar1->geometry().right(), v->rect().right());

        // Narrower than its buttons: the toolbar stays inside, the overflow arrow shows.
        v->resize(vb::TwipsAPixeles(3000), v->height());
        QApplication::processEvents();
        EXPECT_LE(v->Toolbar1->geometry().right(), v->rect().right());
        // The toolbar's own overflow button, found by its internal object name.
        auto* flecha = v->Toolbar1->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        ASSERT_NE(flecha, nullptr);
        EXPECT_TRUE(flecha->isVisible());
        v->resize(vb::TwipsAPixeles(c.anchoTw), v->height());
        QApplication::processEvents();
        // At design width again the arrow hides.
        EXPECT_FALSE(flecha->isVisible());
    }
    // The inert buttons: no new window, no box, the windows stay.
    for (const char* clave : {"MAIL", "CONSULTAR"})
        for (int i : {0, 1, 2, 4}) casos[i].ventana->Toolbar1_ButtonClick(QString::fromLatin1(clave));
    // The account window (index 3) gets CONSULTAR only, because its MAIL hands the page on.
    casos[3].ventana->Toolbar1_ButtonClick(QStringLiteral("CONSULTAR"));
    QApplication::processEvents();
    // Still five windows: nothing opened or closed.
    EXPECT_EQ(Ventanas<MarcoDetalle>().size(), std::size(casos));
    // No dialog of any kind.
    EXPECT_TRUE(guion->mostrados.empty());
    // The application font is put back.
    QApplication::setFont(anterior);
}

TEST_F(VentanasDetalle, VentanaDeCuenta) {
    auto* c = FrmControlDiferenciasPopUp::Nueva();
    // Account 1110101 with two cost centres; the other arguments are passed as the window expects
    // them.
    c->Mostrar("cuentas.htm", QVariant("Mayor"), "1110101", QVariant(true), "01/01/2024", "31/12/2024", 2,
               {"UN1"}, {"CC1", "CC2"}, true, QVariant(4));
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Detalle de cuenta"));
    EXPECT_EQ(c->Cuenta, QStringLiteral("1110101"));
    EXPECT_EQ(c->eCentrosCostos, QStringList({"CC1", "CC2"}));
    // No page of its own: the sheet is written even when the page is missing.
    EXPECT_TRUE(QFileInfo::exists(Trabajo() + "Style_CtrlDIFF.css"));
    // No page file exists after Mostrar.
    EXPECT_FALSE(QFileInfo::exists(c->RutaPagina()));
    EXPECT_NE(c->Boton("MAIL"), nullptr);
    // The test writes the page itself in Windows-1252 and loads it by hand.
    texto1252::EscribirArchivo(c->RutaPagina(), {"<HTML><BODY><P>Cuenta 1110101</P></BODY></HTML>"});
    c->NavegarArchivo(c->RutaPagina());
    c->show();
    ASSERT_TRUE(Cargada(c));
    // Account links: an existing account reloads the page, an unknown one does not.
    QSignalSpy cargas(c->wbExplorer, &QWebEngineView::loadFinished);
    // A link to an existing account is cancelled, and the page is reloaded once.
    EXPECT_FALSE(c->Pagina()->DecidirNavegacion(Enlace(c, "CUENTA_1110101")));
    const bool recargada = Esperar([&] { return cargas.size() == 1; });
    // Any messages are reported before the assert, so a failure shows why.
    for (const auto& m : guion->mensajes()) ADD_FAILURE() << m.titulo.toStdString() << ": " << m.texto.toStdString();
    ASSERT_TRUE(recargada);
    // An unknown account, its handler run, and then the existing one again: up to the
    // end of that reload the browser reports that one load alone.
    QSignalSpy comienzos(c->wbExplorer, &QWebEngineView::loadStarted);
    // An unknown account, with a quote in it, loads nothing.
    EXPECT_FALSE(c->Pagina()->DecidirNavegacion(Enlace(c, "CUENTA_9'9")));
    Asentar();
    EXPECT_FALSE(c->Pagina()->DecidirNavegacion(Enlace(c, "CUENTA_1110101")));
    ASSERT_TRUE(Esperar([&] { return cargas.size() >= 2; }));
    Asentar();
    // One load start: the unknown account began none.
    EXPECT_EQ(comienzos.size(), 1);
    EXPECT_EQ(cargas.size(), 2);
    // The quote is doubled in the account statement.
    EXPECT_EQ(FrmControlDiferenciasPopUp::SentenciaCuenta("9'9"),
              QStringLiteral("select  descripcion, titulo from MA_CUENTAS  with(nolock) where codigo='9''9'"));
    // Voucher links open the shared windows: IR the entry window, FC the voucher window.
    EXPECT_FALSE(c->Pagina()->DecidirNavegacion(Enlace(c, "_TC_IR_SUCURSAL_0001_NUMERO_00000007_LETRA_R")));
    ASSERT_TRUE(Esperar([] { return FrmControlDiferenciasCBTECTABLE::Cargado(); }));
    EXPECT_EQ(FrmControlDiferenciasCBTECTABLE::Instancia()->windowTitle(),
              QStringLiteral("Detalle del Comprobante Contable IR 000100000007R"));
    EXPECT_FALSE(c->Pagina()->DecidirNavegacion(Enlace(c, "_TC_FC_SUCURSAL_0001_NUMERO_00001234_LETRA_A")));
    ASSERT_TRUE(Esperar([] { return FrmControlDiferenciasCBTEDetalle::Cargado(); }));
    // FC gets the sales flag and no account.
    EXPECT_TRUE(soporte::LeerArchivo(Trabajo() + "FrmControlDiferenciasCBTEDetalle.htm").contains("venta []"));
    EXPECT_FALSE(c->Pagina()->DecidirNavegacion(Enlace(c, "_TC_FCC_SUCURSAL_0001_NUMERO_00001234_LETRA_A")));
    Asentar();
    // FCC refills the same voucher window, so there is still one, now with the purchase flag.
    EXPECT_EQ(Ventanas<FrmControlDiferenciasCBTEDetalle>().size(), 1u);
    EXPECT_TRUE(soporte::LeerArchivo(Trabajo() + "FrmControlDiferenciasCBTEDetalle.htm").contains("compra []"));
    // The mail button hands over the page.
    QString enviada = QStringLiteral("-");
    // The mail hook records the account and the file it is handed.
    FrmControlDiferenciasPopUp::FijarEnviarPagina([&](const QString& cuenta, const QString& archivo) { enviada = cuenta + "|" + archivo; });
    c->Toolbar1_ButtonClick(QStringLiteral("MAIL"));
    FrmControlDiferenciasPopUp::FijarEnviarPagina({});
    // The account argument is empty, and the file is the window's page.
    EXPECT_EQ(enviada, "|" + c->RutaPagina());
}

TEST_F(VentanasDetalle, EnlaceDeArticuloArrancaElProgramaDeArticulos) {
    auto* e = FrmControlDiferenciasCBTECTABLE::Instancia();
    e->Mostrar("FC", "0001", "00001234", "A");
    e->show();
    // Without the article program nothing happens.
    EXPECT_FALSE(e->Pagina()->DecidirNavegacion(Enlace(e, "ARTICULO_ART01")));
    Asentar();
    EXPECT_TRUE(guion->mensajes().empty());
    // With it, it starts with the article id at 25 characters and the parameter line.
    const QString salida = Ruta("argumentos.txt");
    // A shell script under the article program's name writes each argument, followed by |, to the
    // output file.
    const QString programa = plataforma::Entorno::CarpetaPrograma() + "ruvenal";
    QFile f(programa);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QFile::encodeName("#!/bin/sh\nprintf '%s|' \"$@\" > '" + salida + "'\n"));
    f.close();
    // The owner may run it.
    QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The %20 in the link is decoded to a space.
    EXPECT_FALSE(e->Pagina()->DecidirNavegacion(Enlace(e, "ARTICULO_ART%2001")));
    ASSERT_TRUE(Esperar([&] { return soporte::LeerArchivo(salida).contains("|"); }));
    const QString args = QString::fromUtf8(soporte::LeerArchivo(salida));
    // The id "ART 01" (6 characters) is padded with 19 blanks to 25.
    EXPECT_TRUE(args.startsWith(QStringLiteral("@idarticulo=ART 01") + QString(19, QLatin1Char(' ')) + "|")) << args.toStdString();
    // The parameter line carries the database name.
    EXPECT_TRUE(args.contains(QStringLiteral("@DbName=DEMO"), Qt::CaseInsensitive)) << args.toStdString();
    EXPECT_TRUE(guion->mensajes().empty());
}

TEST_F(VentanasDetalle, LaPaginaSeLeeEnElCodigoDeLaEstacion) {
    // The head's character set is no usable name: the browser reads the bytes as
    // Windows-1252, as they were written.
    FijarContenido(TipoPagina::Comprobante, [](const ClavePagina&) {
        return std::vector<PasoPagina>{
            Paso([](texto1252::Escritor& a) { a.EscribirLinea(QStringLiteral("<P>Año señor € – \u4e2d</P>")); })};
    });
    // The line mixes characters the code page holds with one it lacks.
    auto* v = FrmControlDiferenciasCBTEDetalle::Nueva();
    v->Mostrar("FC", "0001", "00001234", "A", true);
    v->show();
    // The file holds one byte for each character the code page has, and a numeric character
    // reference for the one it lacks.
    EXPECT_TRUE(soporte::LeerArchivo(v->RutaPagina()).contains("<P>A\xf1o se\xf1or \x80 \x96 &#20013;</P>"));
    ASSERT_TRUE(Cargada(v));
    // The browser shows the original characters.
    EXPECT_TRUE(Texto(v).contains(QStringLiteral("Año señor € – \u4e2d"))) << Texto(v).toStdString();
}
