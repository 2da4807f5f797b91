// A company of real size (kaldorine-demo --volumen: 100,000 orders, 75,000 of them
// applied to their invoices; $KAL_BENCH_ORDENES changes the size): the apply
// dialog's invoice lookup (F5) and apply (F2), the order's and the voucher's pages,
// reading 100,000 rows and the pending list page of 25,000 rows. Where a ratio is
// asked for, the same statements run through the SQLite C API on the same file
// beside them; compare the two times of one run, or read a paired run's ratio
// (`cociente`).
#include "core/Globales.h"
#include "core/Inicio.h"
#include "database/DB_Dll.h"
#include "demo/demo.h"
#include "detail_pages/PaginaComprobante.h"
#include "invoicing/FrmKaldoSel.h"
#include "invoicing/clsKaldo.h"
#include "lookup/Lib_FrmCons3.h"
#include "platform/ado/dialecto.h"
#include "platform/ado/sentencias_sqlite.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "support/escritor.h"
#include "support/pareado.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <deque>
#include <string>
#include <vector>
#include <sys/resource.h>

namespace {

int Ordenes() {
    const int n = qEnvironmentVariableIntValue("KAL_BENCH_ORDENES");
    return n > 0 ? n : 100000;
}

// Numbers of the generated company: order i (from 0) of supplier PROV00(i % 4 + 1)
// and its invoice. The order benchmarked is the newest pending one of PROV001.
QString Orden(int i) { return QStringLiteral("0001%1A").arg(i + 1, 8, 10, QLatin1Char('0')); }
QString Factura(int i) {
    return QStringLiteral("%1%2A").arg(3 + i % 4, 4, 10, QLatin1Char('0')).arg(1 + i / 4, 8, 10, QLatin1Char('0'));
}
int Pendiente() { return (Ordenes() - 1) / 4 * 4; }

QTemporaryDir& Carpeta() {
    static QTemporaryDir dir;
    return dir;
}
QString Archivo() { return Carpeta().path() + QStringLiteral("/VOLUMEN.sqlite"); }

// The data folder with the company and the program started on it.
void Preparar() {
    static bool hecho = false;
    if (hecho) return;
    hecho = true;
    qputenv("KALDORINE_DATA", QFile::encodeName(Carpeta().path()));
    plataforma::Entorno::FijarCarpetaPrograma(Carpeta().path() + "/");
    plataforma::ServicioDialogos::Instalar(std::make_shared<plataforma::DialogosGuionados>());
    QString e = demo::CrearBaseVolumen(Archivo(), Ordenes());
    if (e.isEmpty()) e = demo::CrearBaseEstadisticas(Carpeta().path() + QStringLiteral("/QV_ESTADISTICAS.sqlite"));
    if (!e.isEmpty()) {
        std::fprintf(stderr, "%s\n", e.toUtf8().constData());
        std::exit(1);
    }
    DB_Dll::FijarNombrePrograma(QStringLiteral("KALDORINE"));
    QString conexion;
    InicializarAplicacion(false,
                          QStringLiteral(" ; @server=(localdb); @dbname=VOLUMEN; @usuario=admin; @Password=; "
                                         "@ParametroAdicional=; velb@ ; @UsuarioLogeado = admin; @Caja=1;"),
                          conexion, 3);
    if (!gBaseDatos->gOpenFlag) {
        std::fprintf(stderr, "the program did not connect\n");
        std::exit(1);
    }
    std::atexit([] { LiberarInstanciasDB(); });
}

// A connection of the SQLite C API on the same file, with the same functions.
class Directo {
public:
    Directo() {
        sqlite3_open(QFile::encodeName(Archivo()).constData(), &db_);
        ado::dialecto::RegistrarExtensiones(db_);
    }
    ~Directo() { sqlite3_close(db_); }
    // Runs one statement of the server's dialect (translated once, outside the
    // timing) and reads its rows; returns the rows.
    long Correr(const QByteArray& sqlite) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, sqlite.constData(), static_cast<int>(sqlite.size()), &st, nullptr);
        long n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                n += sqlite3_column_type(st, i) == SQLITE_TEXT ? sqlite3_column_bytes(st, i) : 1;
        }
        sqlite3_finalize(st);
        return n;
    }
    sqlite3* db() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

QByteArray Traducido(const QString& sql) { return ado::dialecto::TraducirSqlite(sql).sql.toUtf8(); }

QString SentenciaF5() {
    return QStringLiteral(
        "SELECT TC, IDCOMPROBANTE FROM C_MV_CPTE WHERE TC='FCC' AND CUENTA ='PROV001' AND NOT EXISTS (SELECT 1 FROM "
        "MV_APLICACION A WHERE A.TC='FCC' AND A.CUENTA=C_MV_CPTE.CUENTA AND A.IDCOMPROBANTE=C_MV_CPTE.IDCOMPROBANTE)");
}

// ---- F5: the lookup window of the supplier's open invoices -----------------------

// The lookup window opened on the statement, its list filled.
void ConsultaF5() {
    Lib_FrmCons3 w;
    w.sql = SentenciaF5();
    w.Load();
    benchmark::DoNotOptimize(w.Modelo()->Filas());
}

void BM_F5ConsultaDeFacturas(benchmark::State& state) {
    Preparar();
    for (auto _ : state) ConsultaF5();
}
BENCHMARK(BM_F5ConsultaDeFacturas)->Unit(benchmark::kMillisecond);

void BM_F5SentenciaSqlite(benchmark::State& state) {
    Preparar();
    Directo d;
    const QByteArray s = Traducido(SentenciaF5());
    for (auto _ : state) benchmark::DoNotOptimize(d.Correr(s));
}
BENCHMARK(BM_F5SentenciaSqlite)->Unit(benchmark::kMillisecond);

// The two side by side, the window's lookup and then the statement through the C API
// in each iteration (elapsed times, ms). With an argument, another program commits
// every so many ms all through the run (its commits counted: `confirmadas`).
void BM_F5Pareado(benchmark::State& state) {
    Preparar();
    Directo d;
    const QByteArray s = Traducido(SentenciaF5());
    Escritor escritor(Archivo(), state.range(0));
    if (!escritor.Error().isEmpty()) {
        state.SkipWithError(qPrintable(escritor.Error()));
        return;
    }
    Pareado pareado;
    for (auto _ : state) {
        const auto t0 = Pareado::Reloj::now();
        ConsultaF5();
        const auto t1 = Pareado::Reloj::now();
        benchmark::DoNotOptimize(d.Correr(s));
        const auto t2 = Pareado::Reloj::now();
        pareado.Agregar(t0, t1, t2);
    }
    pareado.Informar(state, "ventana_ms", "sqlite_ms");
    if (state.range(0) > 0) {
        const long confirmadas = escritor.Terminar();
        if (confirmadas < 0) state.SkipWithError("the writer process failed");
        state.counters["confirmadas"] = static_cast<double>(confirmadas);
    }
}
BENCHMARK(BM_F5Pareado)->Arg(0)->Arg(100)->Arg(2000)->Iterations(21)->Unit(benchmark::kMillisecond);

// ---- F2: the apply's ten statements, undone at the end so each run is the same ----

// The statements of one apply in the order the dialog runs them: the three checks,
// the transaction with its three writes, the two counts inside it, and its end
// (undone here, so that every run finds the same data).
QStringList SentenciasAplicar() {
    const int i = Pendiente();
    const QString factura = Factura(i), orden = Orden(i);
    FrmKaldoSel d;
    d.TC = QStringLiteral("OC");
    d.Sucursal = orden.left(4);
    d.Numero = orden.mid(4, 8);
    d.letra = QStringLiteral("A");
    d.Proveedor = QStringLiteral("PROV001");
    d.Campo("SUC")->setText(factura.left(4));
    d.Campo("NRO")->setText(factura.mid(4, 8));
    d.Campo("LETRA")->setText(factura.right(1));
    const QString condFactura = " WHERE TC='FCC' AND IDCOMPROBANTE='" + factura + "' AND CUENTA='PROV001'";
    const QString condOrden = " WHERE TCO_ORIGEN='OC' AND IDCOMPROBANTE_ORIGEN='" + orden + "' AND CUENTA='PROV001'";
    QStringList r;
    r << "SELECT TC, IDCOMPROBANTE FROM C_MV_CPTE WHERE TC='FCC' AND IDCOMPROBANTE='" + factura + "' AND CUENTA='PROV001'"
      << "SELECT TC, IDCOMPROBANTE, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN FROM MV_APLICACION" + condFactura
      << "SELECT TC, IDCOMPROBANTE FROM MV_APLICACION" + condOrden << QStringLiteral("BEGIN TRANSACTION");
    r << d.Sentencias(factura);
    r << "SELECT COUNT(*) FROM MV_APLICACION" + condFactura << "SELECT COUNT(*) FROM MV_APLICACION" + condOrden
      << QStringLiteral("ROLLBACK TRANSACTION");
    return r;
}

// The ten statements through the program's connection: the reads as forward-only
// recordsets, the rest through Execute. False when a write changed no row.
bool AplicarCapa(const QStringList& s) {
    ado::ConnectionPtr cn = gBaseDatos->gCnn;
    bool escritas = true;
    for (const QString& x : s) {
        if (x.startsWith(QLatin1String("SELECT"))) {
            auto rs = std::make_shared<ado::Recordset>();
            rs->Open(x, cn, ado::adOpenForwardOnly, ado::adLockReadOnly);
            benchmark::DoNotOptimize(rs->Eof());
            rs->Close();
        } else {
            long n = -1;
            cn->Execute(x, &n);
            if (!x.endsWith(QLatin1String(" TRANSACTION")) && n < 1) escritas = false;
        }
    }
    return escritas;
}

void BM_F2AplicarCapa(benchmark::State& state) {
    Preparar();
    const QStringList s = SentenciasAplicar();
    for (auto _ : state)
        if (!AplicarCapa(s)) state.SkipWithError("a write changed no row");
}
BENCHMARK(BM_F2AplicarCapa)->Unit(benchmark::kMicrosecond);

// The same ten statements through the SQLite C API on a connection of its own, as the
// program's connection rewrites them (with the company's schema: the literals compared
// with or going into a column are parameters, bound as the program binds them), each
// prepared once and reset after each run, their rows read. The transaction's ends are
// the engine's own (BEGIN IMMEDIATE, ROLLBACK), as the program's connection sends them.
// Both connections work on the same file in the same journal mode and with the same
// synchronous setting (checked: a difference skips the benchmark).
class AplicarDirecto {
public:
    AplicarDirecto() {
        // (a write waits for another program's commit, as the program's connection does)
        sqlite3_busy_timeout(d_.db(), 30000);
        ado::dialecto::Traductor traductor;
        traductor.FijarEsquema(std::make_shared<const ado::dialecto::Esquema>(ado::dialecto::LeerEsquema(d_.db())));
        for (const QString& x : SentenciasAplicar()) {
            QByteArray sql;
            ado::dialecto::Traduccion t;
            if (x == QLatin1String("BEGIN TRANSACTION")) sql = "BEGIN IMMEDIATE";
            else if (x == QLatin1String("ROLLBACK TRANSACTION")) sql = "ROLLBACK";
            else sql = (t = traductor.Traducir(x)).sql.toUtf8();
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(d_.db(), sql.constData(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) {
                if (error_.empty()) error_ = sqlite3_errmsg(d_.db());
                continue;
            }
            // (the values bound are held as long as the statement: the engine reads them in place)
            ligados_.emplace_back();
            if (ado::sqlite::Enlazar(st, t.parametros, ligados_.back(), {}, &t.lecturas) != SQLITE_OK && error_.empty())
                error_ = "a parameter was not bound";
            sentencias_.push_back(st);
            escriben_.push_back(!t.sql.isEmpty() && !x.startsWith(QLatin1String("SELECT")));
        }
        const auto ajustes = [](sqlite3* db) {
            std::string r;
            for (const char* pragma : {"PRAGMA journal_mode", "PRAGMA synchronous"}) {
                sqlite3_stmt* st = nullptr;
                if (sqlite3_prepare_v2(db, pragma, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                    r += reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) + std::string(" ");
                sqlite3_finalize(st);
            }
            return r;
        };
        const std::string propios = ajustes(d_.db());
        const std::string programa = ajustes(static_cast<sqlite3*>(gBaseDatos->gCnn->ManejadorNativo()));
        if (propios != programa && error_.empty())
            error_ = "journal mode and synchronous differ: " + propios + "/ " + programa;
    }
    ~AplicarDirecto() {
        for (sqlite3_stmt* st : sentencias_) sqlite3_finalize(st);
    }
    const std::string& Error() const { return error_; }
    // The ten statements once; the text bytes and other values read.
    long Correr() {
        long n = 0;
        for (size_t k = 0; k < sentencias_.size(); ++k) {
            sqlite3_stmt* const st = sentencias_[k];
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(st); ++i)
                    n += sqlite3_column_type(st, i) == SQLITE_TEXT ? sqlite3_column_bytes(st, i) : 1;
            }
            if (rc != SQLITE_DONE && error_.empty()) error_ = sqlite3_errmsg(d_.db());
            if (escriben_[k] && sqlite3_changes(d_.db()) < 1 && error_.empty()) error_ = "a write changed no row";
            sqlite3_reset(st);
        }
        return n;
    }

private:
    Directo d_;
    std::vector<sqlite3_stmt*> sentencias_;
    std::deque<ado::sqlite::Ligados> ligados_;
    std::vector<bool> escriben_;  // INSERT, UPDATE: each changes its rows
    std::string error_;
};

void BM_F2AplicarSqlite(benchmark::State& state) {
    Preparar();
    AplicarDirecto d;
    for (auto _ : state) benchmark::DoNotOptimize(d.Correr());
    if (!d.Error().empty()) state.SkipWithError(d.Error().c_str());
}
BENCHMARK(BM_F2AplicarSqlite)->Unit(benchmark::kMicrosecond);

// The two side by side, the program's apply and then the C API's, per iteration
// (elapsed times, ms). With an argument, another program commits every so many ms
// all through the run (its commits counted: `confirmadas`).
void BM_F2Pareado(benchmark::State& state) {
    Preparar();
    const QStringList s = SentenciasAplicar();
    AplicarDirecto d;
    Escritor escritor(Archivo(), state.range(0));
    if (!escritor.Error().isEmpty()) {
        state.SkipWithError(qPrintable(escritor.Error()));
        return;
    }
    Pareado pareado;
    for (auto _ : state) {
        const auto t0 = Pareado::Reloj::now();
        const bool escritas = AplicarCapa(s);
        const auto t1 = Pareado::Reloj::now();
        benchmark::DoNotOptimize(d.Correr());
        const auto t2 = Pareado::Reloj::now();
        if (!escritas) state.SkipWithError("a write changed no row");
        pareado.Agregar(t0, t1, t2);
    }
    if (!d.Error().empty()) state.SkipWithError(d.Error().c_str());
    pareado.Informar(state, "capa_ms", "sqlite_ms");
    if (state.range(0) > 0) {
        const long confirmadas = escritor.Terminar();
        if (confirmadas < 0) state.SkipWithError("the writer process failed");
        state.counters["confirmadas"] = static_cast<double>(confirmadas);
    }
}
BENCHMARK(BM_F2Pareado)->Arg(0)->Arg(100)->Iterations(2001)->Unit(benchmark::kMicrosecond);

// ---- The order's and the voucher's pages ------------------------------------------

void BM_PaginaDeLaOrden(benchmark::State& state) {
    Preparar();
    const QString orden = Orden(0);  // applied: its invoice, receipt and history
    const QString ruta = Carpeta().path() + QStringLiteral("/orden.htm");
    const QString cabecera = clsKaldo().getCabeceraHTML(PaginaComprobante::IdPagina(), false);
    for (auto _ : state) {
        PaginaComprobante p(PaginaComprobante::Orden, QStringLiteral("OC"), orden.left(4), orden.mid(4, 8),
                            QStringLiteral("A"), false, QStringLiteral("PROV001"));
        if (!p.Generar(ruta, cabecera)) state.SkipWithError("the page was not written");
    }
}
BENCHMARK(BM_PaginaDeLaOrden)->Unit(benchmark::kMillisecond);

void BM_PaginaDelComprobante(benchmark::State& state) {
    Preparar();
    const QString factura = Factura(0);  // applied to its order and paid
    const QString ruta = Carpeta().path() + QStringLiteral("/comprobante.htm");
    const QString cabecera = clsKaldo().getCabeceraHTML(PaginaComprobante::IdPagina(), false);
    for (auto _ : state) {
        PaginaComprobante p(PaginaComprobante::Comprobante, QStringLiteral("FCC"), factura.left(4), factura.mid(4, 8),
                            QStringLiteral("A"), false, QStringLiteral("PROV001"));
        if (!p.Generar(ruta, cabecera)) state.SkipWithError("the page was not written");
    }
}
BENCHMARK(BM_PaginaDelComprobante)->Unit(benchmark::kMillisecond);

// ---- The pending list page (25,000 rows on the 100,000-order company) -------------

long PicoMemoriaKb() {
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The list page through the program's writer, for the newest `filas` pending orders
// (the list's row limit). The process's peak memory is reported after it: with the
// smaller list run first, the two figures show whether memory grows with the rows.
void BM_PaginaListado(benchmark::State& state) {
    Preparar();
    gTopDefault = QString::number(state.range(0));
    const QString ruta = Carpeta().path() + QStringLiteral("/listado.htm");
    for (auto _ : state) {
        QString d, h, cd, ch, nombre, tc, suc, nro, letra, usuario;
        if (!clsKaldo().writeHTML(ruta, QStringLiteral("Órdenes pendientes"), QVariant(), d, h, cd, ch, nombre, tc, suc, nro,
                                  letra, QVariant(), usuario))
            state.SkipWithError("the list was not written");
    }
    state.counters["pico_memoria_kb"] = static_cast<double>(PicoMemoriaKb());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PaginaListado)->Arg(2500)->Arg(25000)->Unit(benchmark::kMillisecond);

// What "sqlite3 -html" does with the same statement on the same file: step the rows
// and write each as an HTML table row, text escaped, through a buffered file. (The
// command-line shell itself cannot open the company: its columns compare through
// the program's collation.)
void BM_ListadoSqliteHtml(benchmark::State& state) {
    Preparar();
    gTopDefault = QString::number(state.range(0));
    const QByteArray sql = Traducido(clsKaldo::SentenciaListado({}));
    const QByteArray ruta = QFile::encodeName(Carpeta().path() + QStringLiteral("/sqlite.htm"));
    Directo d;
    auto escribir = [](FILE* f, const char* t) {
        for (; *t; ++t) {
            switch (*t) {
                case '<': std::fputs("&lt;", f); break;
                case '>': std::fputs("&gt;", f); break;
                case '&': std::fputs("&amp;", f); break;
                case '"': std::fputs("&quot;", f); break;
                case '\'': std::fputs("&#39;", f); break;
                default: std::fputc(*t, f);
            }
        }
    };
    for (auto _ : state) {
        FILE* f = std::fopen(ruta.constData(), "wb");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(d.db(), sql.constData(), -1, &st, nullptr);
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::fputs("<TR>", f);
            for (int i = 0; i < n; ++i) {
                std::fputs("<TD>", f);
                const unsigned char* t = sqlite3_column_text(st, i);
                escribir(f, t ? reinterpret_cast<const char*>(t) : "");
                std::fputs("</TD>\n", f);
            }
            std::fputs("</TR>\n", f);
        }
        sqlite3_finalize(st);
        std::fclose(f);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListadoSqliteHtml)->Arg(25000)->Unit(benchmark::kMillisecond);

}  // namespace
