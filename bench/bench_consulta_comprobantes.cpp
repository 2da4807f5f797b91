// The voucher lookup dialog filling its list with 100,000 purchase orders of a
// company of real size (each row with its first stock receipt looked up), beside
// the engine reading the same orders and receipts through the SQLite C API. The
// query plans of both statements are printed once: each must search an index.
#include "database/DB_Dll.h"
#include "demo/demo.h"
#include "lookup/FrmConsComprobantes.h"
#include "platform/ado/dialecto.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

constexpr int kOrdenes = 100000;
QString gArchivo;

const char* kRecepcion =
    "SELECT TOP 1 * FROM v_mv_stock with(nolock)  WHERE LTRIM(RTRIM(TC_origen)) ='OC'  AND  TC = 'IR' AND "
    "TC_ORIGEN = 'OC' AND IDCOMPROBANTE_ORIGEN ='000100000101A'";

void Plan(sqlite3* db, const QString& sentencia) {
    const QString sql = QStringLiteral("EXPLAIN QUERY PLAN ") + ado::dialecto::TraducirSqlite(sentencia).sql;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "plan: %s\n", sqlite3_errmsg(db));
        return;
    }
    while (sqlite3_step(st) == SQLITE_ROW)
        std::fprintf(stderr, "  plan: %s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
}

void Preparar() {
    static bool hecho = false;
    if (hecho) return;
    hecho = true;
    static QTemporaryDir dir;
    qputenv("KALDORINE_DATA", QFile::encodeName(dir.path()));
    plataforma::Entorno::FijarCarpetaPrograma(dir.path() + "/");
    plataforma::ServicioDialogos::Instalar(std::make_shared<plataforma::DialogosGuionados>());
    gArchivo = dir.path() + "/CPTEBENCH.sqlite";
    const QString e = demo::CrearBaseVolumen(gArchivo, kOrdenes);
    if (!e.isEmpty()) std::fprintf(stderr, "volume company: %s\n", qPrintable(e));
    DB_Dll& b = *gBaseDatos;
    b.gServidor = "(localdb)";
    b.gDBName = "CPTEBENCH";
    b.gUsuario = "sa";
    b.gUserPassWord = "secreta";
    b.OpenServerADODB(false, ado::adUseClient, QString(), false, true);
    b.gEsAdmin = true;
    std::atexit([] { LiberarInstanciasDB(); });

    FrmConsComprobantes d;
    d.TC = QStringLiteral("OC");
    d.Load();
    std::fprintf(stderr, "rows listed: %d\n", d.ListView1->topLevelItemCount());
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(gArchivo).constData(), &db);
    ado::dialecto::RegistrarExtensiones(db);
    std::fprintf(stderr, "list statement:\n");
    Plan(db, d.UltimaSentencia());
    std::fprintf(stderr, "receipt lookup of a row:\n");
    Plan(db, QString::fromLatin1(kRecepcion));
    sqlite3_close(db);
}

// The process's peak memory so far, in MB.
double PicoMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The whole listing run: statement, 100,000 rows with their cells, icons, check boxes
// and receipt lookups, events let through after each row. The process's peak memory
// is reported (it also holds the company's creation and the first load).
void BM_ListarOrdenes(benchmark::State& state) {
    Preparar();
    FrmConsComprobantes d;
    d.TC = QStringLiteral("OC");
    for (auto _ : state) {
        d.ConsultaCptes();
        if (d.ListView1->topLevelItemCount() < kOrdenes) state.SkipWithError("rows missing");
    }
    state.SetItemsProcessed(state.iterations() * kOrdenes);
    state.counters["pico_MB"] = PicoMb();
}
BENCHMARK(BM_ListarOrdenes)->MinTime(3)->Unit(benchmark::kMillisecond);

// The engine alone: the orders read and, for each, its first receipt found by the
// same index, through prepared statements.
void BM_MotorOrdenesYRecepciones(benchmark::State& state) {
    Preparar();
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(gArchivo).constData(), &db);
    ado::dialecto::RegistrarExtensiones(db);  // the tables' text collation
    sqlite3_stmt* ordenes = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT FECHA, CUENTA, NOMBRE, ANULADA, APROBADO, TC, IDCOMPROBANTE, ID, IMPORTE, COMENTARIOS, "
                       "GARANTIA FROM C_MV_CPTE WHERE TC = 'OC' AND APROBADO = 1 AND FINALIZADO = 0 AND ANULADA = 0 "
                       "ORDER BY IDCOMPROBANTE DESC",
                       -1, &ordenes, nullptr);
    if (!ordenes) state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_stmt* recepcion = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT IDCOMPROBANTE FROM V_MV_STOCK WHERE TC_ORIGEN = 'OC' AND IDCOMPROBANTE_ORIGEN = ? AND "
                       "TC = 'IR' LIMIT 1",
                       -1, &recepcion, nullptr);
    if (!recepcion) state.SkipWithError(sqlite3_errmsg(db));
    for (auto _ : state) {
        int n = 0;
        while (sqlite3_step(ordenes) == SQLITE_ROW) {
            for (int c = 0; c < 11; ++c) benchmark::DoNotOptimize(sqlite3_column_text(ordenes, c));
            sqlite3_bind_text(recepcion, 1, reinterpret_cast<const char*>(sqlite3_column_text(ordenes, 6)), -1,
                              SQLITE_TRANSIENT);
            if (sqlite3_step(recepcion) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(recepcion, 0));
            sqlite3_reset(recepcion);
            ++n;
        }
        sqlite3_reset(ordenes);
        benchmark::DoNotOptimize(n);
    }
    sqlite3_finalize(ordenes);
    sqlite3_finalize(recepcion);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kOrdenes);
}
BENCHMARK(BM_MotorOrdenesYRecepciones)->MinTime(1)->Unit(benchmark::kMillisecond);

}  // namespace
