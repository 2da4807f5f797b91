// Cost of the dialect rewrite per statement (every statement the embedded engine
// runs goes through it), and of splitting the apply dialog's batch: for a statement
// seen before (from the cache) and for one seen the first time.
#include "demo/demo.h"
#include "platform/ado/ado.h"
#include "platform/ado/dialecto.h"
#include "platform/ado/lexico.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <functional>

namespace {

const QString kLista = QStringLiteral(
    "Select top 1000 fecha,TC,IDCOMPROBANTE,cuenta,nombre, importe, usuario from CO_OC_RecibidasPendienteFac2  where tc='OC' AND NOT "
    "IDCOMPROBANTE LIKE '9990%'  AND FECHA>='01/03/2024' AND FECHA<='31/03/2024' AND nombre like 'AC%'  GROUP BY "
    "fecha,TC,IDCOMPROBANTE,cuenta,nombre, importe, usuario  order by FECHA,tc,idcomprobante,cuenta,nombre,usuario desc");

const QString kBusqueda = QStringLiteral("SELECT TOP 1  * FROM C_MV_CPTE with(nolock)  WHERE LTRIM(RTRIM(TC)) ='OC'");

const QString kFamilias = QStringLiteral(
    "SELECT     TOP 100 PERCENT IdFamilia, Descripcion, (SELECT     TOP 1 idfamilia FROM v_ta_familias a   Where a.IdFamilia < "
    "b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < Len(LTrim(RTrim(b.IdFamilia))))  ORDER BY idfamilia DESC) AS [relative] "
    "FROM dbo.V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY IdFamilia");

const QString kAccion = QStringLiteral(
    "INSERT INTO V_MV_CPTEACCIONES (TC,IDCOMPROBANTE,IDCOMPLEMENTO,TIPO_ACCION,FECHAHORA,USUARIO,PC,SYSTEMUSER) VALUES "
    "('OC','000100000001A',0,'M','15/03/2024 10:30:00','ana','PC-1','Aplicación manual de Factura Nro: 000200000015A')");

const QString kTabla = QStringLiteral(
    "CREATE TABLE dbo.MV_APLICACION (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, CUENTA varchar(15) NOT NULL, TC char(4) NULL, "
    "IMPORTE money NULL DEFAULT 0, FECHA datetime NOT NULL DEFAULT (getdate()), OBS text NULL) ON [PRIMARY]");

const QString kLote = QStringLiteral(
    "BEGIN TRANSACTION\r\nINSERT INTO MV_APLICACION (CUENTA,TC,SUCURSAL,NUMERO,LETRA,TCO_ORIGEN,SUCURSAL_ORIGEN,NUMERO_ORIGEN,LETRA_ORIGEN) "
    "VALUES ('P001','FCC','0002','00000015','A','OC','0001','00000001','A')\r\nUPDATE V_MV_STOCK SET nroFCC='000200000015A' WHERE "
    "TC='IR' AND TC_ORIGEN='OC' AND IdComprobante_Origen='000100000001A'\r\n") + kAccion;

// A statement rewritten without a connection (no schema, nothing kept).
void SinConexion(benchmark::State& estado, const QString& sentencia) {
    for (auto _ : estado) benchmark::DoNotOptimize(ado::dialecto::TraducirSqlite(sentencia));
}

void DividirSinConexion(benchmark::State& estado) {
    for (auto _ : estado) benchmark::DoNotOptimize(ado::dialecto::DividirLote(kLote));
}

// Ten statements of the form of `sentencia`: the last character of each literal that
// ends in a digit takes the digits 0 to 9 in turn.
std::vector<QString> Variantes(const QString& sentencia) {
    std::vector<ado::dialecto::Token> tokens;
    ado::dialecto::Lexear(sentencia, tokens);
    std::vector<QString> r;
    for (int k = 0; k < 10; ++k) {
        QString v = sentencia;
        for (const ado::dialecto::Token& t : tokens)
            if (t.clase == ado::dialecto::Clase::Cadena && t.largo >= 3 && v[t.fin() - 2].isDigit())
                v[t.fin() - 2] = QLatin1Char(static_cast<char>('0' + k));
        r.push_back(v);
    }
    return r;
}

// The schema of the demo company, as a connection reads it once.
std::shared_ptr<const ado::dialecto::Esquema> EsquemaDemo() {
    static std::shared_ptr<const ado::dialecto::Esquema> esquema = [] {
        static QTemporaryDir dir;
        const QString archivo = dir.path() + "/DIALECTO.sqlite";
        demo::CrearBaseDemo(archivo);
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(archivo).constData(), &db);
        ado::dialecto::RegistrarExtensiones(db);
        auto e = std::make_shared<const ado::dialecto::Esquema>(ado::dialecto::LeerEsquema(db));
        sqlite3_close(db);
        return e;
    }();
    return esquema;
}

// One statement through the connection's rewrite: split and each part rewritten.
// Each pass is a call of its own (never inlined), so that bench/instrucciones.sh
// counts the instructions of one pass under callgrind.
[[gnu::noinline]] void Pasada(ado::dialecto::Traductor& t, const QString& sentencia) {
    ado::dialecto::Traductor::Lote lote = t.Dividir(sentencia);
    for (int i = 0; i < lote.Cantidad(); ++i) benchmark::DoNotOptimize(lote.Traducir(i));
}
// The same for a statement seen for the first time: the statements remembered are
// forgotten first (the schema, and what is kept of it, stays).
[[gnu::noinline]] void PasadaPrimeraVez(ado::dialecto::Traductor& t, const QString& sentencia) {
    t.Olvidar();
    Pasada(t, sentencia);
}

// The connection's rewrite (with the schema, as the engine runs it), for a statement
// seen for the first time: split and rewritten from one reading of its text.
void ConexionPrimeraVez(benchmark::State& estado, const QString& sentencia) {
    ado::dialecto::Traductor t;
    t.FijarEsquema(EsquemaDemo());
    for (auto _ : estado) PasadaPrimeraVez(t, sentencia);
}

// The same statement again: split and rewrite from the connection's cache.
void ConexionRepetida(benchmark::State& estado, const QString& sentencia) {
    ado::dialecto::Traductor t;
    t.FijarEsquema(EsquemaDemo());
    for (auto _ : estado) Pasada(t, sentencia);
}

// A known form with other literal values each time: from the cache, the literals as
// the parameters.
void ConexionOtrosValores(benchmark::State& estado, const QString& sentencia) {
    ado::dialecto::Traductor t;
    t.FijarEsquema(EsquemaDemo());
    const std::vector<QString> variantes = Variantes(sentencia);
    size_t k = 0;
    for (auto _ : estado) {
        Pasada(t, variantes[k]);
        k = (k + 1) % variantes.size();
    }
    if (t.Calculadas() > 1 + static_cast<std::uint64_t>(std::count(sentencia.begin(), sentencia.end(), QLatin1Char('\n')) + 1))
        estado.SkipWithError("a known form was worked out again");
}

// The registered collation and LIKE on a list of 20000 names in memory: an equality
// filter and a prefix filter of the pending-order list, translated as the system
// sends them.
class Nombres {
public:
    Nombres() {
        sqlite3_open(":memory:", &db_);
        ado::dialecto::RegistrarExtensiones(db_);
        Ejecutar("CREATE TABLE P (NOMBRE varchar(60) NULL)");
        Ejecutar("BEGIN");
        const char* base[] = {"Distribuidora del Sur S.A.", "Aceros Patagónicos S.R.L.", "O'Brien Hnos.", "Muñoz y Cía", "PEREZ "};
        for (int i = 0; i < 20000; ++i) {
            const QString n = QString::fromUtf8(base[i % 5]) + QString::number(i % 97);
            const QString sql = "INSERT INTO P VALUES ('" + QString(n).replace("'", "''") + "')";
            Ejecutar(ado::dialecto::TraducirSqlite(sql).sql);
        }
        Ejecutar("COMMIT");
    }
    ~Nombres() { sqlite3_close(db_); }
    long Contar(const QString& servidor) {
        const QByteArray u = ado::dialecto::TraducirSqlite(servidor).sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, u.constData(), -1, &st, nullptr);
        long n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    }

private:
    void Ejecutar(const QString& sql) { sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr); }
    sqlite3* db_ = nullptr;
};

void FiltroPorNombre(benchmark::State& estado, const QString& consulta) {
    static Nombres nombres;
    for (auto _ : estado) benchmark::DoNotOptimize(nombres.Contar(consulta));
}

// ---------------------------------------------------------------------------------
// Statements that differ only in their numbers, as the program writes them (a print
// builder's rows carry the voucher's complement, type and section as numbers): 10,000
// of them, each number of one type (an int, a whole number wider than an int, a
// decimal of its digits). The rewrites worked out and the statements SQLite prepared
// for them, and the time of one INSERT into a table with a check and a computed column
// through the layer, side by side with the C API preparing each text and with one
// prepared statement (in one transaction each).

constexpr int kSentenciasNumeros = 10000;

const char* const kTablaNumeros =
    "CREATE TABLE MV_NUMEROS%1 (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, COMPLEMENTO int NOT NULL CHECK (COMPLEMENTO >= 0), "
    "TIPO bigint NOT NULL, SECCION int NOT NULL, IMPORTE decimal(12,2) NOT NULL, TOTAL AS (COMPLEMENTO + SECCION))";

// The INSERT of row i into MV_NUMEROS<tabla> (the layer's text and the C API's are the same).
QString InsertNumeros(const QString& tabla, int i) {
    return QStringLiteral("INSERT INTO MV_NUMEROS%1 (COMPLEMENTO, TIPO, SECCION, IMPORTE) VALUES (%2, %3, %4, %5.%6)")
        .arg(tabla)
        .arg(i)
        .arg(3000000000LL + i)
        .arg(i % 7)
        .arg(100 + i % 900)
        .arg(i % 100, 2, 10, QLatin1Char('0'));
}

// A company file with the tables of the statements, and the connection's schema.
struct BaseNumeros {
    QTemporaryDir dir;
    QString archivo;
    std::shared_ptr<const ado::dialecto::Esquema> esquema;
    BaseNumeros() {
        archivo = dir.path() + "/NUMEROS.sqlite";
        auto cn = ado::Connection::Crear();
        cn->Open("PROVIDER=SQLOLEDB;Server=(localdb);Database=" + archivo + ";Crear=1;UId=sa;Pwd=;");
        for (const char* t : {"", "_CAPA", "_TEXTO", "_PREPARADA"}) cn->Execute(QString::fromUtf8(kTablaNumeros).arg(QLatin1String(t)));
        cn->Execute("INSERT INTO MV_NUMEROS (COMPLEMENTO, TIPO, SECCION, IMPORTE) VALUES (1, 1, 1, 1)");
        esquema = std::make_shared<const ado::dialecto::Esquema>(ado::dialecto::LeerEsquema(static_cast<sqlite3*>(cn->ManejadorNativo())));
        cn->Close();
    }
    ado::ConnectionPtr Abrir() const {
        auto cn = ado::Connection::Crear();
        cn->Open("PROVIDER=SQLOLEDB;Server=(localdb);Database=" + archivo + ";UId=sa;Pwd=;");
        return cn;
    }
};
BaseNumeros& Numeros() {
    static BaseNumeros b;
    return b;
}

// The statements SQLite prepares on `db` while it lives: those run for the first time.
class PreparadasEn {
public:
    explicit PreparadasEn(sqlite3* db) : db_(db) {
        sqlite3_trace_v2(
            db_, SQLITE_TRACE_STMT,
            [](unsigned, void* n, void* p, void*) {
                if (sqlite3_stmt_status(static_cast<sqlite3_stmt*>(p), SQLITE_STMTSTATUS_RUN, 0) == 0) ++*static_cast<long*>(n);
                return 0;
            },
            &cuantas_);
    }
    ~PreparadasEn() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    long Cuantas() const { return cuantas_; }

private:
    sqlite3* db_;
    long cuantas_ = 0;
};

// 10,000 statements of one form, one number of one type changing from one to the next:
// the rewrites the connection's rewrite works out (the split and the statement's
// rewrite) and the statements the engine prepares, through a connection, in one
// transaction.
void NumerosDistintos(benchmark::State& estado, const std::function<QString(int)>& sentencia) {
    BaseNumeros& b = Numeros();
    long reescrituras = 0, preparadas = 0;
    for (auto _ : estado) {
        ado::dialecto::Traductor t;
        t.FijarEsquema(b.esquema);
        for (int i = 0; i < kSentenciasNumeros; ++i) {
            ado::dialecto::Traductor::Lote lote = t.Dividir(sentencia(i));
            for (int k = 0; k < lote.Cantidad(); ++k) benchmark::DoNotOptimize(lote.Traducir(k));
        }
        reescrituras = static_cast<long>(t.Calculadas());
        auto cn = b.Abrir();
        cn->BeginTrans();
        cn->Execute("SELECT COUNT(*) FROM MV_NUMEROS");  // (the schema read, the transaction begun)
        {
            PreparadasEn p(static_cast<sqlite3*>(cn->ManejadorNativo()));
            for (int i = 0; i < kSentenciasNumeros; ++i) cn->Execute(sentencia(i));
            preparadas = p.Cuantas();
        }
        cn->RollbackTrans();
        cn->Close();
    }
    estado.counters["reescrituras"] = static_cast<double>(reescrituras);
    estado.counters["preparadas"] = static_cast<double>(preparadas);
    estado.counters["en_todo"] = static_cast<double>(reescrituras + preparadas);
}

// One INSERT per row into a table with a check and a computed column, 10,000 rows each
// way, in one transaction: through the layer; through the C API preparing each text;
// through the C API with one prepared statement, its values bound. Microseconds per
// row, and the layer's against the C API preparing each text.
void InsertarConCheck(benchmark::State& estado) {
    BaseNumeros& b = Numeros();
    double capa = 0, texto = 0, preparada = 0;
    for (auto _ : estado) {
        QElapsedTimer reloj;
        {
            auto cn = b.Abrir();
            cn->BeginTrans();
            reloj.start();
            for (int i = 0; i < kSentenciasNumeros; ++i) cn->Execute(InsertNumeros(QStringLiteral("_CAPA"), i));
            capa = static_cast<double>(reloj.nsecsElapsed()) / 1000.0 / kSentenciasNumeros;
            cn->RollbackTrans();
            cn->Close();
        }
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(b.archivo).constData(), &db);
        ado::dialecto::RegistrarExtensiones(db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        reloj.start();
        for (int i = 0; i < kSentenciasNumeros; ++i) {
            const QByteArray u = InsertNumeros(QStringLiteral("_TEXTO"), i).toUtf8();
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, u.constData(), static_cast<int>(u.size()), &st, nullptr);
            if (sqlite3_step(st) != SQLITE_DONE) estado.SkipWithError(sqlite3_errmsg(db));
            sqlite3_finalize(st);
        }
        texto = static_cast<double>(reloj.nsecsElapsed()) / 1000.0 / kSentenciasNumeros;
        sqlite3_exec(db, "ROLLBACK; BEGIN", nullptr, nullptr, nullptr);
        reloj.start();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO MV_NUMEROS_PREPARADA (COMPLEMENTO, TIPO, SECCION, IMPORTE) VALUES (?, ?, ?, ?)", -1, &st, nullptr);
        for (int i = 0; i < kSentenciasNumeros; ++i) {
            sqlite3_bind_int(st, 1, i);
            sqlite3_bind_int64(st, 2, 3000000000LL + i);
            sqlite3_bind_int(st, 3, i % 7);
            sqlite3_bind_double(st, 4, (100 + i % 900) + (i % 100) / 100.0);
            if (sqlite3_step(st) != SQLITE_DONE) estado.SkipWithError(sqlite3_errmsg(db));
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        preparada = static_cast<double>(reloj.nsecsElapsed()) / 1000.0 / kSentenciasNumeros;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    estado.counters["us_capa"] = capa;
    estado.counters["us_c_api_cada_texto"] = texto;
    estado.counters["us_c_api_una_preparada"] = preparada;
    estado.counters["capa_contra_cada_texto"] = capa / texto;
}

}  // namespace

BENCHMARK_CAPTURE(FiltroPorNombre, igual, QStringLiteral("SELECT COUNT(*) FROM P WHERE NOMBRE = 'muñoz y cía7'"));
BENCHMARK_CAPTURE(FiltroPorNombre, like_prefijo, QStringLiteral("SELECT COUNT(*) FROM P WHERE NOMBRE LIKE 'acer%'"));
BENCHMARK_CAPTURE(FiltroPorNombre, orden, QStringLiteral("SELECT COUNT(*) FROM (SELECT NOMBRE FROM P ORDER BY NOMBRE) X"));
BENCHMARK_CAPTURE(SinConexion, lista_pendientes, kLista);
BENCHMARK_CAPTURE(SinConexion, familias_subconsulta, kFamilias);
BENCHMARK_CAPTURE(SinConexion, create_table, kTabla);
BENCHMARK(DividirSinConexion);
BENCHMARK_CAPTURE(ConexionPrimeraVez, lista_pendientes, kLista);
BENCHMARK_CAPTURE(ConexionPrimeraVez, busqueda_top1, kBusqueda);
BENCHMARK_CAPTURE(ConexionPrimeraVez, familias_subconsulta, kFamilias);
BENCHMARK_CAPTURE(ConexionPrimeraVez, insert_accion, kAccion);
BENCHMARK_CAPTURE(ConexionPrimeraVez, create_table, kTabla);
BENCHMARK_CAPTURE(ConexionPrimeraVez, lote_aplicacion, kLote);
BENCHMARK_CAPTURE(ConexionRepetida, lista_pendientes, kLista);
BENCHMARK_CAPTURE(ConexionRepetida, lote_aplicacion, kLote);
BENCHMARK_CAPTURE(ConexionOtrosValores, lista_pendientes, kLista);
BENCHMARK_CAPTURE(ConexionOtrosValores, busqueda_top1, kBusqueda);
BENCHMARK_CAPTURE(ConexionOtrosValores, insert_accion, kAccion);
BENCHMARK_CAPTURE(ConexionOtrosValores, lote_aplicacion, kLote);
BENCHMARK_CAPTURE(NumerosDistintos, insert_int_bigint_decimal, [](int i) { return InsertNumeros(QString(), i); })
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(NumerosDistintos, update_int, [](int i) {
    return QStringLiteral("UPDATE MV_NUMEROS SET COMPLEMENTO = %1 WHERE ID = 1").arg(i);
})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(NumerosDistintos, update_bigint, [](int i) {
    return QStringLiteral("UPDATE MV_NUMEROS SET TIPO = %1 WHERE ID = 1").arg(5000000000LL + i);
})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(NumerosDistintos, update_decimal, [](int i) {
    return QStringLiteral("UPDATE MV_NUMEROS SET IMPORTE = %1.%2 WHERE ID = 1").arg(1000 + i % 9000).arg(i % 100, 2, 10, QLatin1Char('0'));
})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(InsertarConCheck)->Unit(benchmark::kMillisecond)->Iterations(3);
