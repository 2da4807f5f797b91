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
#include "support/escritor.h"
#include "support/pareado.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

// The orders of the company ($KAL_BENCH_ORDENES changes the size).
const int kOrdenes = [] {
    const int n = qEnvironmentVariableIntValue("KAL_BENCH_ORDENES");
    return n > 0 ? n : 100000;
}();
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
    // An ordinary user, as most are: each statement goes through the table-synonym
    // rewrite, as the apply's and F5's do.
    b.gEsAdmin = false;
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
class MotorDirecto {
public:
    MotorDirecto() {
        sqlite3_open(QFile::encodeName(gArchivo).constData(), &db_);
        ado::dialecto::RegistrarExtensiones(db_);  // the tables' text collation
        traductor_.FijarEsquema(std::make_shared<const ado::dialecto::Esquema>(ado::dialecto::LeerEsquema(db_)));
        FrmConsComprobantes d;
        d.TC = QStringLiteral("OC");
        Preparar(SentenciaConsultaCptes(QStringLiteral("OC"), false, false, d.filtro, d.TxtNombre->text(), d.TxtNumero->text()),
                 &ordenes_);
        const ado::dialecto::Traduccion r = Preparar(QString::fromLatin1(kRecepcion), &recepcion_);
        numero_ = static_cast<int>(r.parametros.indexOf(QStringLiteral("000100000101A"))) + 1;
        if (numero_ < 1 && error_.empty()) error_ = "the receipt lookup has no parameter for the order's number";
        if (!ordenes_ || !recepcion_) return;
        columnas_ = sqlite3_column_count(ordenes_);
        while (id_ < columnas_ && QByteArray(sqlite3_column_name(ordenes_, id_)).compare("IDCOMPROBANTE", Qt::CaseInsensitive) != 0)
            ++id_;
        while (devuelto_ < sqlite3_column_count(recepcion_) &&
               QByteArray(sqlite3_column_name(recepcion_, devuelto_)).compare("idcomprobante", Qt::CaseInsensitive) != 0)
            ++devuelto_;
    }
    ~MotorDirecto() {
        sqlite3_finalize(ordenes_);
        sqlite3_finalize(recepcion_);
        sqlite3_close(db_);
    }
    // What went wrong preparing (empty: ready).
    const std::string& Error() const { return error_; }
    // One pass over every order with its receipt; the rows read.
    [[gnu::noinline]] int Pasada() {  // a frame of its own, for callgrind's --toggle-collect
        int n = 0;
        while (sqlite3_step(ordenes_) == SQLITE_ROW) {
            for (int c = 0; c < columnas_; ++c) benchmark::DoNotOptimize(sqlite3_column_text(ordenes_, c));
            sqlite3_bind_text(recepcion_, numero_, reinterpret_cast<const char*>(sqlite3_column_text(ordenes_, id_)), -1,
                              SQLITE_TRANSIENT);
            if (sqlite3_step(recepcion_) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(recepcion_, devuelto_));
            sqlite3_reset(recepcion_);
            ++n;
        }
        sqlite3_reset(ordenes_);
        return n;
    }

private:
    ado::dialecto::Traduccion Preparar(const QString& sentencia, sqlite3_stmt** st) {
        const ado::dialecto::Traduccion t = traductor_.Traducir(sentencia);
        if (sqlite3_prepare_v2(db_, t.sql.toUtf8().constData(), -1, st, nullptr) != SQLITE_OK) {
            if (error_.empty()) error_ = sqlite3_errmsg(db_);
            return ado::dialecto::Traduccion();
        }
        for (int i = 0; i < t.parametros.size(); ++i)
            sqlite3_bind_text(*st, i + 1, t.parametros[i].toUtf8().constData(), -1, SQLITE_TRANSIENT);
        return t;
    }

    sqlite3* db_ = nullptr;
    ado::dialecto::Traductor traductor_;
    sqlite3_stmt* ordenes_ = nullptr;
    sqlite3_stmt* recepcion_ = nullptr;
    std::string error_;
    int numero_ = 0, columnas_ = 0, id_ = 0, devuelto_ = 0;
};

void BM_MotorOrdenesYRecepciones(benchmark::State& state) {
    Preparar();
    MotorDirecto motor;
    if (!motor.Error().empty()) {
        state.SkipWithError(motor.Error().c_str());
        return;
    }
    for (auto _ : state)
        if (motor.Pasada() < kOrdenes) state.SkipWithError("rows missing");
    state.SetItemsProcessed(state.iterations() * kOrdenes);
}
BENCHMARK(BM_MotorOrdenesYRecepciones)->MinTime(1)->Unit(benchmark::kMillisecond);

// The two side by side: each iteration fills the dialog's list and then makes the
// engine's pass, and the ratio of the two times is taken per iteration, so a
// machine whose speed changes over the run changes both alike. Reported: the median
// of the ratios (`cociente`) and the medians of the two times (ms). `nuevo`: each
// iteration's dialog is a new one (its first fill), else one dialog refills its list.
// `intervalo`: another program commits every so many ms all through the run (0:
// none); its commits are counted (`confirmadas`).
void DialogoContraMotor(benchmark::State& state, bool nuevo, int intervalo = 0) {
    Preparar();
    MotorDirecto motor;
    if (!motor.Error().empty()) {
        state.SkipWithError(motor.Error().c_str());
        return;
    }
    auto dialogo = std::make_unique<FrmConsComprobantes>();
    dialogo->TC = QStringLiteral("OC");
    dialogo->ConsultaCptes();  // the first fill of a dialog finds its memory
    Escritor escritor(gArchivo, intervalo);
    if (!escritor.Error().isEmpty()) {
        state.SkipWithError(qPrintable(escritor.Error()));
        return;
    }
    Pareado pareado;
    for (auto _ : state) {
        if (nuevo) {
            state.PauseTiming();
            dialogo = std::make_unique<FrmConsComprobantes>();
            dialogo->TC = QStringLiteral("OC");
            state.ResumeTiming();
        }
        const auto t0 = Pareado::Reloj::now();
        dialogo->ConsultaCptes();
        const auto t1 = Pareado::Reloj::now();
        const int n = motor.Pasada();
        const auto t2 = Pareado::Reloj::now();
        if (dialogo->ListView1->model()->rowCount() < kOrdenes || n < kOrdenes) state.SkipWithError("rows missing");
        pareado.Agregar(t0, t1, t2);
    }
    pareado.Informar(state, "dialogo_ms", "motor_ms");
    if (intervalo > 0) {
        const long confirmadas = escritor.Terminar();
        if (confirmadas < 0) state.SkipWithError("the writer process failed");
        state.counters["confirmadas"] = static_cast<double>(confirmadas);
    }
}

void BM_DialogoContraMotor(benchmark::State& state) { DialogoContraMotor(state, false); }
void BM_DialogoNuevoContraMotor(benchmark::State& state) { DialogoContraMotor(state, true); }
BENCHMARK(BM_DialogoContraMotor)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DialogoNuevoContraMotor)->Iterations(15)->Unit(benchmark::kMillisecond);

// The same while another program commits a transaction every 100 ms or every 2 s
// (the argument): each of the dialog's receipt lookups sees what it committed, as
// the server's clients see it; the engine's pass reads its snapshot, as it began.
void BM_DialogoContraMotorConEscritor(benchmark::State& state) {
    DialogoContraMotor(state, false, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_DialogoContraMotorConEscritor)->Arg(100)->Arg(2000)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
