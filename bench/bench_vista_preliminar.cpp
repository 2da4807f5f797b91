// The detail windows' print preview ("Vista Preliminar") on the demo company: from the
// toolbar's click until the preview has drawn the page, for a voucher's detail page
// and for an account page of a few hundred lines in the account window; beside it, the
// same page drawn into a preview at the printer's own resolution, as a printer of
// 1200 dpi would have it drawn.
#include "core/Globales.h"
#include "core/Inicio.h"
#include "database/DB_Dll.h"
#include "demo/demo.h"
#include "detail_pages/FrmControlDiferenciasCBTEDetalle.h"
#include "detail_pages/FrmControlDiferenciasPopUp.h"
#include "platform/ado/ado.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/lib/Texto1252.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using detalle::MarcoDetalle;

namespace {

void Preparar() {
    static bool hecho = false;
    if (hecho) return;
    hecho = true;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    static QTemporaryDir dir;
    qputenv("KALDORINE_DATA", QFile::encodeName(dir.path()));
    qputenv("TEMP", QFile::encodeName(dir.path()));
    plataforma::Entorno::FijarCarpetaPrograma(dir.path() + "/");
    plataforma::ServicioDialogos::Instalar(std::make_shared<plataforma::DialogosGuionados>());
    QString e = demo::CrearBaseDemo(ado::ArchivoBaseEmbebida("DEMO"));
    if (e.isEmpty()) e = demo::CrearBaseEstadisticas(ado::ArchivoBaseEmbebida("QV_ESTADISTICAS"));
    if (!e.isEmpty()) std::fprintf(stderr, "demo company: %s\n", qPrintable(e));
    QString conexion;
    InicializarAplicacion(false,
                          QStringLiteral(" ; @server=(localdb); @dbname=DEMO; @usuario=operador; @Password=; "
                                         "@ParametroAdicional=; velb@ ; @UsuarioLogeado = operador; @Caja=1;"),
                          conexion, 3);
}

// Waits for the window's page to load (navigation started just before).
bool Cargada(MarcoDetalle* v) {
    QEventLoop espera;
    bool ok = false;
    auto c = QObject::connect(v->wbExplorer, &QWebEngineView::loadFinished, &espera, [&](bool b) {
        ok = b;
        espera.quit();
    });
    QTimer::singleShot(60000, &espera, &QEventLoop::quit);
    espera.exec();
    QObject::disconnect(c);
    return ok;
}

MarcoDetalle* Comprobante() {
    static MarcoDetalle* v = nullptr;
    if (v) return v;
    Preparar();
    auto* w = FrmControlDiferenciasCBTEDetalle::Nueva();
    w->Mostrar("FC", "0005", "00000101", "A", true);
    w->show();
    if (!Cargada(w)) std::fprintf(stderr, "the voucher page did not load\n");
    return v = w;
}

MarcoDetalle* Cuenta() {
    static MarcoDetalle* v = nullptr;
    if (v) return v;
    Preparar();
    auto* w = FrmControlDiferenciasPopUp::Nueva();
    w->Mostrar("cuentas.htm", QVariant("Mayor"), "1110101", QVariant(true), "01/01/2024", "31/12/2024", 2, {"UN1"},
               {"CC1"}, true, QVariant(4));
    QStringList lineas{"<HTML><BODY><TABLE>"};
    for (int i = 1; i <= 300; ++i)
        lineas << QStringLiteral("<TR><TD>%1/03/2024</TD><TD>FC 0001-%2 A</TD><TD>Movimiento %2</TD><TD>%3,00</TD></TR>")
                      .arg(1 + i % 28)
                      .arg(i, 8, 10, QLatin1Char('0'))
                      .arg(i * 137);
    lineas << "</TABLE></BODY></HTML>";
    texto1252::EscribirArchivo(w->RutaPagina(), lineas);
    w->show();
    w->NavegarArchivo(w->RutaPagina());
    if (!Cargada(w)) std::fprintf(stderr, "the account page did not load\n");
    return v = w;
}

// The toolbar's "Vista Preliminar", closed as soon as the page is drawn.
void VistaPreliminar(benchmark::State& state, MarcoDetalle* (*ventana)()) {
    MarcoDetalle* v = ventana();
    auto c = QObject::connect(v, &MarcoDetalle::vistaPreliminarPintada, v, [v](QPrinter*) {
        for (auto* d : v->findChildren<QPrintPreviewDialog*>()) QTimer::singleShot(0, d, &QDialog::reject);
    });
    for (auto _ : state) v->Toolbar1_ButtonClick(QStringLiteral("VISTA_PRELIMINAR"));
    QObject::disconnect(c);
}

// The same page drawn into a preview at the printer's own resolution.
void VistaAResolucionDeImpresora(benchmark::State& state, MarcoDetalle* (*ventana)()) {
    MarcoDetalle* v = ventana();
    for (auto _ : state) {
        QPrinter impresora(QPrinter::HighResolution);
        QPrintPreviewDialog d(&impresora, v);
        QObject::connect(&d, &QPrintPreviewDialog::paintRequested, v, [v, &d](QPrinter* p) {
            QEventLoop espera;
            auto c = QObject::connect(v->wbExplorer, &QWebEngineView::printFinished, &espera, &QEventLoop::quit);
            v->wbExplorer->print(p);
            espera.exec();
            QObject::disconnect(c);
            QTimer::singleShot(0, &d, &QDialog::reject);
        });
        d.exec();
    }
}

}  // namespace

BENCHMARK_CAPTURE(VistaPreliminar, comprobante, &Comprobante)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(VistaPreliminar, cuenta, &Cuenta)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(VistaAResolucionDeImpresora, comprobante, &Comprobante)->Iterations(1)->Unit(benchmark::kMillisecond);
