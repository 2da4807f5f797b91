// The voucher lookup dialog filling its list with 100,000 purchase orders of a
// company of real size (each row with its first stock receipt looked up), beside
// the engine reading the same orders and receipts through the SQLite C API. The
// query plans of both statements are printed once: each must search an index.
#include "database/DB_Dll.h"
#include "demo/demo.h"
#include "lookup/FrmConsComprobantes.h"
#include "lookup/SentenciasComprobantes.h"
#include "platform/ado/dialecto.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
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
    const QString sql = QStringLiteral("EXPLAIN QUERY PLAN ") + gBaseDatos->gCnn->TextoMotor(sentencia);  // the connection's rewrite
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
    std::fprintf(stderr, "rows listed: %d\n", d.ListView1->model()->rowCount());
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
        if (d.ListView1->model()->rowCount() < kOrdenes) state.SkipWithError("rows missing");
    }
    state.SetItemsProcessed(state.iterations() * kOrdenes);
    state.counters["pico_MB"] = PicoMb();
}
BENCHMARK(BM_ListarOrdenes)->MinTime(3)->Unit(benchmark::kMillisecond);

// The same statements through the SQLite C API, each prepared once: the dialog's
// list statement and, for each order, the dialog's receipt lookup, both as the
// program's connection rewrites them (with the company's schema: the literals
// compared with a column are parameters, bound once, the order's number bound for
// each row). The cells the dialog reads are read as text.
void BM_MotorOrdenesYRecepciones(benchmark::State& state) {
    Preparar();
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(gArchivo).constData(), &db);
    ado::dialecto::RegistrarExtensiones(db);  // the tables' text collation
    ado::dialecto::Traductor traductor;
    traductor.FijarEsquema(std::make_shared<const ado::dialecto::Esquema>(ado::dialecto::LeerEsquema(db)));
    auto preparar = [&](const QString& sentencia, sqlite3_stmt** st) {
        const ado::dialecto::Traduccion t = traductor.Traducir(sentencia);
        if (sqlite3_prepare_v2(db, t.sql.toUtf8().constData(), -1, st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            return ado::dialecto::Traduccion();
        }
        for (int i = 0; i < t.parametros.size(); ++i)
            sqlite3_bind_text(*st, i + 1, t.parametros[i].toUtf8().constData(), -1, SQLITE_TRANSIENT);
        return t;
    };
    FrmConsComprobantes d;
    d.TC = QStringLiteral("OC");
    sqlite3_stmt* ordenes = nullptr;
    preparar(SentenciaConsultaCptes(QStringLiteral("OC"), false, false, d.filtro, d.TxtNombre->text(), d.TxtNumero->text()),
             &ordenes);
    sqlite3_stmt* recepcion = nullptr;
    const ado::dialecto::Traduccion r = preparar(QString::fromLatin1(kRecepcion), &recepcion);
    const int numero = static_cast<int>(r.parametros.indexOf(QStringLiteral("000100000101A"))) + 1;
    if (numero < 1) state.SkipWithError("the receipt lookup has no parameter for the order's number");
    if (!ordenes || !recepcion || numero < 1) {
        sqlite3_finalize(ordenes);
        sqlite3_finalize(recepcion);
        sqlite3_close(db);
        return;
    }
    const int columnas = sqlite3_column_count(ordenes);
    int id = 0;
    while (id < columnas && QByteArray(sqlite3_column_name(ordenes, id)).compare("IDCOMPROBANTE", Qt::CaseInsensitive) != 0) ++id;
    int devuelto = 0;
    while (devuelto < sqlite3_column_count(recepcion) &&
           QByteArray(sqlite3_column_name(recepcion, devuelto)).compare("idcomprobante", Qt::CaseInsensitive) != 0)
        ++devuelto;
    for (auto _ : state) {
        int n = 0;
        while (sqlite3_step(ordenes) == SQLITE_ROW) {
            for (int c = 0; c < columnas; ++c) benchmark::DoNotOptimize(sqlite3_column_text(ordenes, c));
            sqlite3_bind_text(recepcion, numero, reinterpret_cast<const char*>(sqlite3_column_text(ordenes, id)), -1,
                              SQLITE_TRANSIENT);
            if (sqlite3_step(recepcion) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(recepcion, devuelto));
            sqlite3_reset(recepcion);
            ++n;
        }
        sqlite3_reset(ordenes);
        if (n < kOrdenes) state.SkipWithError("rows missing");
    }
    sqlite3_finalize(ordenes);
    sqlite3_finalize(recepcion);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kOrdenes);
}
BENCHMARK(BM_MotorOrdenesYRecepciones)->MinTime(1)->Unit(benchmark::kMillisecond);

}  // namespace
