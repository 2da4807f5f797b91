// The voucher print-data builder on a company of real size: 1,000 sales invoices
// built in one call (header, items, other concepts, footer, amount in words, header
// text),
// among 50,000 invoices with their observations and items (and 20,000 batch
// dispatches), against the same rows
// written and stamped through the engine's own C interface.
//
// Before measuring, the plan of every statement the builder sends per voucher is
// checked on this company: a SCAN of a table is reported on stderr.
#include "core/Globales.h"
#include "database/DB_Dll.h"
#include "demo/demo.h"
#include "platform/ado/dialecto.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "printing/GeneraAuxiliarComprobantes.h"
#include "support/pareado.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>
#include <cstdlib>
#include <memory>
#include <sqlite3.h>

namespace {

// Llenar gives each of these invoices 4 observations and 3 items, so the company holds 200,000
// observation rows and 150,000 item rows besides the headers.
constexpr int kComprobantes = 50000;  // invoices of point of sale 0009
// Generar builds the range Id(1) to Id(1000), and each built voucher leaves 13 rows in the print
// table, so the checks expect 13,000 rows.
constexpr int kConstruidos = 1000;    // the first 1,000 are built
// Empty until Preparar sets it; every direct sqlite3_open later in the file opens this file, so
// Preparar must run first.
QString gArchivo;

// Any failure prints the statement and the engine's message, then aborts the run, so a half-built
// company is never measured.
void Exec(sqlite3* db, const char* sql) {
    char* e = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &e) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, e ? e : "");
        sqlite3_free(e);
        std::abort();
    }
}

// The number is zero-padded to 8 digits, for example Id(1) = "000900000001A" and Id(1000) =
// "000900001000A"; with a fixed width, text order matches numeric order, so a range between two
// ids selects exactly the invoices between them.
QByteArray Id(int n) { return QStringLiteral("0009%1A").arg(n, 8, 10, QChar('0')).toUtf8(); }

// All inserts run in one transaction through three prepared statements; only the id (and, for
// observations, type, text and amounts) is bound per row.
void Llenar(sqlite3* db) {
    Exec(db, "BEGIN");
    sqlite3_stmt* cpte = nullptr;
    sqlite3_stmt* obs = nullptr;
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA, NOMBRE, FECHA, MONEDA, "
                       "IMPORTE_S_IVA, IMPORTE, CONDICIONIVA) VALUES ('FC', ?, 0, 'CLI001', 'Cliente', "
                       "'2024-03-15 00:00:00', 1, 1000, 1210.5, '1')",
                       -1, &cpte, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO V_MV_CPTE_OBSERV (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_OBS, OBSERVACION, IMPORTE, "
                       "IMPORTE_S_IVA) VALUES ('FC', ?, 0, ?, ?, ?, ?)",
                       -1, &obs, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, "
                       "IDUNIDAD, CANTIDAD, IMPORTE, IMPORTE_S_IVA, TOTAL) VALUES ('FC', ?, 0, 'TOR-M8X40', "
                       "'Tornillo', 'UN', 2, 121, 100, 242)",
                       -1, &ins, nullptr);
    // The amount without tax is the amount divided by 1.21, for example 1500 gives about 1239.67.
    // The id is bound TRANSIENT because its buffer is a loop local, while the string literals can
    // be STATIC.
    auto observacion = [&](const QByteArray& id, const char* tipo, const char* texto, double imp) {
        sqlite3_bind_text(obs, 1, id.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(obs, 2, tipo, -1, SQLITE_STATIC);
        sqlite3_bind_text(obs, 3, texto, -1, SQLITE_STATIC);
        sqlite3_bind_double(obs, 4, imp);
        sqlite3_bind_double(obs, 5, imp / 1.21);
        sqlite3_step(obs);
        sqlite3_reset(obs);
    };
    // Per invoice: one header, then observations EN, PP and two of type OC (Flete 1500, Descarga
    // 0), then three items.
    for (int i = 1; i <= kComprobantes; ++i) {
        const QByteArray id = Id(i);
        sqlite3_bind_text(cpte, 1, id.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(cpte);
        sqlite3_reset(cpte);
        observacion(id, "EN", "Entregar en obra", 0);
        observacion(id, "PP", "Gracias por su compra", 0);
        observacion(id, "OC", "Flete", 1500);
        observacion(id, "OC", "Descarga", 0);
        // The three item rows are identical except for their ID; the builder then prints three
        // item lines per voucher.
        for (int k = 0; k < 3; ++k) {
            sqlite3_bind_text(ins, 1, id.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
    }
    sqlite3_finalize(cpte);
    sqlite3_finalize(obs);
    sqlite3_finalize(ins);
    // Batch dispatches of a few years.
    sqlite3_stmt* desp = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO STK_DESPACHOS (NroLote, ControladoPor, Descripcion) VALUES (?, 'JP', 'Origen')",
                       -1, &desp, nullptr);
    // Lots run from L000001 to L020000, so the lookup of 'L2402-07' in RevisarPlanes finds no row,
    // but its plan still faces 20,000 rows.
    for (int i = 1; i <= 20000; ++i) {
        const QByteArray lote = QStringLiteral("L%1").arg(i, 6, 10, QChar('0')).toUtf8();
        sqlite3_bind_text(desp, 1, lote.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(desp);
        sqlite3_reset(desp);
    }
    sqlite3_finalize(desp);
    Exec(db, "COMMIT");
    // ANALYZE runs after the commit, so sqlite_stat1 reflects these volumes when RevisarPlanes
    // asks for plans.
    Exec(db, "ANALYZE");
}

// The statements the builder sends for one voucher, as the embedded engine runs
// them; every SCAN in their plans is reported.
void RevisarPlanes(sqlite3* db) {
    // The station key, the same one FilasEstacion counts by, built from the computer name and user
    // that Preparar sets.
    const QString k = QStringLiteral("'PC-BENCH|bench'");
    const QString cond = QStringLiteral(" WHERE TC = 'FC  ' AND IDCOMPROBANTE = '000900000001A' AND IDCOMPLEMENTO = 0");
    const QStringList sentencias = {
        QStringLiteral("SELECT * FROM V_MV_CPTE  WHERE TC = 'FC  ' AND IDCOMPROBANTE >= '000900000001A' AND "
                       "IDCOMPLEMENTO >= 0 AND IDCOMPROBANTE <= '000900001000A' AND IDCOMPLEMENTO <= 0"),
        QStringLiteral("DELETE Aux_MV_Cpte where USUARIO = ") + k,
        QStringLiteral("SELECT TOP 1 * FROM V_MV_CPTE_ELECTRONICOS with(nolock)  WHERE LTRIM(RTRIM(IDCOMPROBANTE)) ="
                       "'000900000001A'  AND  TC='FC  ' AND IDCOMPROBANTE='000900000001A'"),
        QStringLiteral("SELECT * FROM V_MV_CPTE_Observ ") + cond + QStringLiteral(" AND Tipo_Obs = 'EN' "),
        QStringLiteral("SELECT * FROM V_MV_CPTE_Observ ") + cond + QStringLiteral(" AND Tipo_Obs = 'OC'  ORDER BY ID"),
        QStringLiteral("SELECT * FROM V_MV_CPTEINSUMOS ") + cond + QStringLiteral(" ORDER BY ID"),
        QStringLiteral("SELECT * FROM V_MV_CPTETAREAS  ") + cond + QStringLiteral(" ORDER BY ID "),
        QStringLiteral("SELECT * FROM V_MV_DIARIOS ") + cond + QStringLiteral(" and idtarea = 'X' ORDER BY ID "),
        QStringLiteral("UPDATE AUX_MV_CPTE SET IMPORTEENLETRAS = ' x' WHERE USUARIO = ") + k +
            QStringLiteral(" AND TC = 'FC  ' AND IDCOMPROBANTE = '000900000001A' AND IDCOMPLEMENTO = 0"),
        QStringLiteral("DELETE AUX_MV_CPTEQR WHERE TC = 'FC  ' AND IDCOMPROBANTE = '000900000001A'"),
        QStringLiteral("SELECT TOP 1 CodigoArtProveedor FROM V_MA_ARTICULOS with(nolock) WHERE IDARTICULO = 'TOR-M8X40'"),
        QStringLiteral(" select * from stk_despachos where NroLote = 'L2402-07'"),
        QStringLiteral("select Usuario,TC,IdComprobante,IdComplemento,Tipo,SECCION from Aux_MV_Cpte where Usuario = ") + k +
            QStringLiteral(" and TC = 'FC  ' and IdComprobante = '000900000001A' and IdComplemento = '0' and "
                           "Tipo = 'XX' and SECCION = 'L2402-07 - x'"),
        QStringLiteral("SELECT * FROM V_MV_CPTEINSUMOS WHERE TC = 'NP' AND IDCOMPROBANTE ='000900000001A'  ORDER BY ID"),
        QStringLiteral("SELECT TOP 1 * FROM VT_V_MV_Insumos_NPPendiente with(nolock)  WHERE  TC = 'NP' AND "
                       "IDCOMPROBANTE = '000900000001A' AND IDARTICULO = 'TOR-M8X40'"),
    };
    // Each statement is rewritten without a connection and prefixed with EXPLAIN QUERY PLAN. A
    // statement that fails to prepare is reported and skipped, not aborted on.
    for (const QString& s : sentencias) {
        const auto t = ado::dialecto::TraducirSqlite(s);
        const QByteArray sql = ("EXPLAIN QUERY PLAN " + t.sql).toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "plan: %s: %s\n", sql.constData(), sqlite3_errmsg(db));
            continue;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Column 3 of EXPLAIN QUERY PLAN output is the detail text; a row starting with SCAN
            // reads the whole table, while SEARCH uses an index.
            const QString detalle = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
            if (detalle.startsWith(QLatin1String("SCAN")))
                std::fprintf(stderr, "SCAN in plan: %s\n  %s\n", detalle.toUtf8().constData(), t.sql.toUtf8().constData());
        }
        sqlite3_finalize(st);
    }
}

// Fills the global database object's connection fields and opens the program's connection; it runs
// again after LiberarInstanciasDB in CerrarConEstadisticas.
void AbrirPrograma() {
    DB_Dll& b = *gBaseDatos;
    b.gServidor = "(localdb)";
    b.gDBName = "IMPBENCH";
    b.gUsuario = "sa";
    b.gUserPassWord = "secreta";
    b.OpenServerADODB(false, ado::adUseClient, QString(), false, true);
    b.gEsAdmin = true;
}

// The static flag makes the whole setup run once per process, whichever benchmark comes first. The
// environment is fixed before the company file is created, and the raw handle is closed before the
// program's own connection opens.
void Preparar() {
    static bool hecho = false;
    if (hecho) return;
    hecho = true;
    static QTemporaryDir dir;
    // Points the data variable at the temporary folder, which lives until the process ends because
    // it is static.
    qputenv("KALDORINE_DATA", QFile::encodeName(dir.path()));
    plataforma::Entorno::FijarCarpetaPrograma(dir.path() + "/");
    plataforma::Entorno::FijarCarpetaPredeterminada(dir.path() + "/");
    plataforma::Entorno::FijarNombreComputadora(QStringLiteral("PC-BENCH"));
    plataforma::Entorno::FijarUsuarioEstacion(QStringLiteral("bench"));
    plataforma::ServicioDialogos::Instalar(std::make_shared<plataforma::DialogosGuionados>());
    gArchivo = dir.path() + "/IMPBENCH.sqlite";
    // A non-empty return is an error message; the run stops, since nothing later can work without
    // the file.
    const QString error = demo::CrearBaseVolumen(gArchivo, 1000);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        std::abort();
    }
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(gArchivo).constData(), &db);
    ado::dialecto::RegistrarExtensiones(db);
    // The demo company is created first, then Llenar adds the invoices of point of sale 0009 and
    // the lots, then the plans are checked on the filled data.
    Llenar(db);
    RevisarPlanes(db);
    sqlite3_close(db);
    AbrirPrograma();
    gCantidadDecimales = QStringLiteral("2");
    // Releasing the program's instances is left to process exit, after every benchmark has used
    // the connection.
    std::atexit([] { LiberarInstanciasDB(); });
}

// Counts through the program's connection, so it sees the rows the builder wrote under this
// station's key.
long FilasEstacion() {
    ado::RecordsetPtr rs =
        gBaseDatos->gCnn->Execute(QStringLiteral("SELECT COUNT(*) AS N FROM AUX_MV_CPTE WHERE USUARIO = 'PC-BENCH|bench'"));
    return rs->Value(QStringLiteral("N")).toLongLong();
}

// The range runs from 0009-00000001-A to 0009-00001000-A, with complement "0" at both ends; the
// upper number is 1000 padded to "00001000".
void Generar() {
    QString tc = QStringLiteral("FC");
    GeneraAuxiliarComprobantes(tc, QStringLiteral("0009"), QStringLiteral("00000001"), QStringLiteral("A"),
                               QStringLiteral("0"), 3, QStringLiteral("0009"),
                               QStringLiteral("%1").arg(kConstruidos, 8, 10, QChar('0')), QStringLiteral("A"),
                               QStringLiteral("0"), {}, {}, {}, false);
}

// One call of the builder for the range of 1,000 invoices.
void BM_Generar1000Comprobantes(benchmark::State& state) {
    // The first call pays for the whole setup outside the timed loop.
    Preparar();
    for (auto _ : state) Generar();
    // Header, items (title block and 3 lines), other concepts (title block and 2
    // lines), footer per voucher.
    if (FilasEstacion() != kConstruidos * 13L) state.SkipWithError("rows missing");
    state.SetItemsProcessed(state.iterations() * kConstruidos);
}
// Runs for at least 3 seconds, reported in milliseconds.
BENCHMARK(BM_Generar1000Comprobantes)->MinTime(3)->Unit(benchmark::kMillisecond);

// The print table with `filas` rows of 20 other stations beside this one's.
void PonerOtrasEstaciones(int filas) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(gArchivo).constData(), &db);
    ado::dialecto::RegistrarExtensiones(db);
    Exec(db, "BEGIN");
    Exec(db, "DELETE FROM AUX_MV_CPTE WHERE USUARIO <> 'PC-BENCH|bench'");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO AUX_MV_CPTE (Usuario, TC, IdComprobante, IdComplemento, Tipo, Columna2) VALUES "
                       "(?1, 'FC  ', ?2, 0, '1', 'otra estacion')",
                       -1, &ins, nullptr);
    for (int i = 0; i < filas; ++i) {
        const QByteArray estacion = QStringLiteral("PC-%1|otro").arg(i % 20).toUtf8();
        sqlite3_bind_text(ins, 1, estacion.constData(), -1, SQLITE_TRANSIENT);
        // Id returns a temporary; TRANSIENT makes SQLite copy it before the temporary is destroyed
        // at the end of the statement.
        sqlite3_bind_text(ins, 2, Id(1 + i % kConstruidos).constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

// The program's own close, once, while this station's rows are the whole print
// table: its statistics are what the builds then run with.
void CerrarConEstadisticas() {
    // Only the first benchmark that calls this pays the build and the close; later callers skip it
    // entirely.
    static bool cerrado = false;
    sqlite3* db = nullptr;
    if (!cerrado) {
        cerrado = true;
        sqlite3_open(QFile::encodeName(gArchivo).constData(), &db);
        ado::dialecto::RegistrarExtensiones(db);
        // The other stations' rows are removed, so the build that follows leaves only this
        // station's 13,000 rows when the close runs.
        Exec(db, "DELETE FROM AUX_MV_CPTE WHERE USUARIO <> 'PC-BENCH|bench'");
        sqlite3_close(db);
        Generar();
        LiberarInstanciasDB();  // the program's close: PRAGMA optimize and what follows it
        AbrirPrograma();
        sqlite3_open(QFile::encodeName(gArchivo).constData(), &db);
        sqlite3_stmt* st = nullptr;
        // LIKE without wildcards matches the table name regardless of ASCII case; the rows show
        // the statistics the close left for the print table's indexes.
        sqlite3_prepare_v2(db, "SELECT idx, stat FROM sqlite_stat1 WHERE tbl LIKE 'aux_mv_cpte'", -1, &st, nullptr);
        // If sqlite_stat1 does not exist, prepare fails and st stays null, so the loop is skipped
        // and nothing is printed.
        while (st && sqlite3_step(st) == SQLITE_ROW)
            std::fprintf(stderr, "statistics after the close: %s %s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                         reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
}

// The same build after the program's own close ran its statistics while this
// station's rows were the whole print table, with 0 or N rows of 20 other stations
// in the table afterwards: the time must not depend on the others' rows.
void BM_Generar1000TrasElCierre(benchmark::State& state) {
    Preparar();
    CerrarConEstadisticas();
    // The other stations' rows are written before the timed loop, so their insertion is never
    // measured.
    PonerOtrasEstaciones(static_cast<int>(state.range(0)));
    for (auto _ : state) Generar();
    if (FilasEstacion() != kConstruidos * 13L) state.SkipWithError("rows missing");
    state.SetItemsProcessed(state.iterations() * kConstruidos);
}
// The two arguments become state.range(0): builds with no other rows and with 20,000 of them.
BENCHMARK(BM_Generar1000TrasElCierre)->Arg(0)->Arg(20000)->MinTime(3)->Unit(benchmark::kMillisecond);

// The two side by side: each iteration builds with no other station's rows and then
// with 20,000 of 20 other stations, and the ratio of the two CPU times is taken per
// iteration, so a machine whose speed changes over the run changes both alike.
// Reported: the median of the ratios (`cociente`, 1 when the others' rows cost
// nothing) and the medians of the two CPU times (ms).
void BM_OtrasEstacionesPareado(benchmark::State& state) {
    Preparar();
    CerrarConEstadisticas();
    // Process CPU time in milliseconds, for example 2 s and 500,000,000 ns give 2500 ms.
    auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    Pareado pareado;
    for (auto _ : state) {
        // Rewriting the other stations' rows happens outside both timed spans; only the two
        // Generar calls are timed.
        PonerOtrasEstaciones(0);
        double t0 = cpu();
        Generar();
        const double a = cpu() - t0;
        PonerOtrasEstaciones(20000);
        t0 = cpu();
        Generar();
        const double b = cpu() - t0;
        if (FilasEstacion() != kConstruidos * 13L) state.SkipWithError("rows missing");
        // The time with the others' rows goes first and the time alone second, the same order as
        // the labels given to Informar.
        pareado.Agregar(b, a);
    }
    pareado.Informar(state, "otras_ms", "solas_ms");
}
// Seven pairs per run, a fixed count, so each run takes the median over the same number of ratios.
BENCHMARK(BM_OtrasEstacionesPareado)->Iterations(7)->Unit(benchmark::kMillisecond);

// The engine alone: the same reads, the same 13 rows per voucher, the same two
// stamps, one prepared statement each, no transaction (as the builder runs).
void BM_MotorDirecto(benchmark::State& state) {
    // A separate station key, 'PC-DIRECTO|bench', keeps these rows out of the count FilasEstacion
    // checks. The reads use TC 'FC' as Llenar wrote it, while the rows written use 'FC  '.
    Preparar();
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(gArchivo).constData(), &db);
    ado::dialecto::RegistrarExtensiones(db);
    sqlite3_stmt *sel = nullptr, *obs = nullptr, *ins = nullptr, *upd = nullptr, *del = nullptr, *art = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT * FROM V_MV_CPTEINSUMOS WHERE TC = 'FC' AND IDCOMPROBANTE = ?1 AND IDCOMPLEMENTO = 0 "
                       "ORDER BY ID",
                       -1, &art, nullptr);
    sqlite3_prepare_v2(db,
                       "SELECT * FROM V_MV_CPTE WHERE TC = 'FC' AND IDCOMPROBANTE >= ?1 AND IDCOMPROBANTE <= ?2 "
                       "AND IDCOMPLEMENTO >= 0 AND IDCOMPLEMENTO <= 0",
                       -1, &sel, nullptr);
    sqlite3_prepare_v2(db,
                       "SELECT * FROM V_MV_CPTE_OBSERV WHERE TC = 'FC' AND IDCOMPROBANTE = ?1 AND IDCOMPLEMENTO = 0 "
                       "AND TIPO_OBS = ?2 ORDER BY ID",
                       -1, &obs, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO AUX_MV_CPTE (Usuario, TC, IdComprobante, IdComplemento, Tipo, Seccion, Columna2, "
                       "Columna6, Encabezado) VALUES ('PC-DIRECTO|bench', 'FC  ', ?1, 0, ?2, ?3, ?4, ?5, ?6)",
                       -1, &ins, nullptr);
    sqlite3_prepare_v2(db,
                       "UPDATE AUX_MV_CPTE SET IMPORTEENLETRAS = ?2, Encabezado = ?3 WHERE USUARIO = "
                       "'PC-DIRECTO|bench' AND TC = 'FC  ' AND IDCOMPROBANTE = ?1 AND IDCOMPLEMENTO = 0",
                       -1, &upd, nullptr);
    // Run at the start of each iteration, it clears the previous iteration's rows, as the builder
    // clears its station's rows.
    sqlite3_prepare_v2(db, "DELETE FROM AUX_MV_CPTE WHERE USUARIO = 'PC-DIRECTO|bench'", -1, &del, nullptr);
    // Every printed row binds the same text to Columna2 and Encabezado and a fixed "1500.00" to
    // Columna6; only type, section and text vary.
    auto fila = [&](const QByteArray& id, const char* tipo, const char* seccion, const QByteArray& texto) {
        sqlite3_bind_text(ins, 1, id.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, tipo, -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 3, seccion, -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 4, texto.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 5, "1500.00", -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 6, texto.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    };
    // Collects the sixth column of each observation of one type, in ID order; it gives an empty
    // list when the invoice has no observation of that type.
    auto leer = [&](const QByteArray& id, const char* tipo) {
        QList<QByteArray> r;
        sqlite3_bind_text(obs, 1, id.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(obs, 2, tipo, -1, SQLITE_STATIC);
        while (sqlite3_step(obs) == SQLITE_ROW) r << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(obs, 5)));
        sqlite3_reset(obs);
        return r;
    };
    for (auto _ : state) {
        sqlite3_step(del);
        sqlite3_reset(del);
        // Id(1) and Id(1000) bound as a text range select exactly the 1000 built invoices; the
        // third column of each header row is kept as the voucher's id.
        const QByteArray desde = Id(1), hasta = Id(kConstruidos);
        sqlite3_bind_text(sel, 1, desde.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(sel, 2, hasta.constData(), -1, SQLITE_TRANSIENT);
        QList<QByteArray> ids;
        while (sqlite3_step(sel) == SQLITE_ROW) ids << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(sel, 2)));
        sqlite3_reset(sel);
        // Per voucher: 1 header row, 3 title rows and 3 item lines, 3 title rows and 2 other
        // concepts, and 1 footer, which makes 13. When there is no EN observation, "." is used in
        // its place.
        for (const QByteArray& id : ids) {
            const auto en = leer(id, "EN");
            fila(id, "", "", en.value(0, "."));
            sqlite3_bind_text(art, 1, id.constData(), -1, SQLITE_TRANSIENT);
            QList<QByteArray> items;
            while (sqlite3_step(art) == SQLITE_ROW)
                items << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(art, 5)));
            sqlite3_reset(art);
            fila(id, "3", "", "");
            fila(id, "M", "Insumos", "");
            fila(id, "3", "", "");
            for (const QByteArray& i : items) fila(id, "IN", "", i);
            const auto oc = leer(id, "OC");
            fila(id, "3", "", "");
            fila(id, "M", "Otros Conceptos", "");
            fila(id, "3", "", "");
            for (const QByteArray& o : oc) fila(id, "OC", "", o);
            const auto pp = leer(id, "PP");
            if (!pp.isEmpty()) fila(id, "", "", pp[0]);
            // One UPDATE stamps both the amount in words and the header text on the voucher's
            // rows.
            sqlite3_bind_text(upd, 1, id.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(upd, 2, " mil doscientos diez Pesos con 50/100", -1, SQLITE_STATIC);
            sqlite3_bind_text(upd, 3, en.value(0, ".").constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(upd);
            sqlite3_reset(upd);
        }
    }
    // The statements are finalized only after the loop, since each is reused across all
    // iterations; then the handle is closed.
    sqlite3_finalize(sel);
    sqlite3_finalize(obs);
    sqlite3_finalize(ins);
    sqlite3_finalize(upd);
    sqlite3_finalize(del);
    sqlite3_finalize(art);
    sqlite3_close(db);
    // One item per built voucher, 1000 per iteration, as in the builder's benchmarks, so the rates
    // compare directly.
    state.SetItemsProcessed(state.iterations() * kConstruidos);
}
BENCHMARK(BM_MotorDirecto)->MinTime(3)->Unit(benchmark::kMillisecond);

}  // namespace
