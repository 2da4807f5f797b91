// The connection's caches (the rewrites kept by the form of the text, the prepared
// statements with their columns, the schema read) proved against the same statements
// worked out anew each time.
//
// Two copies of one database (the demo company and three small tables of this
// harness) are kept in lockstep: every step goes to both.
// - Side A: one connection opened for the whole sequence, its caches warm, runs every
//   statement; a second connection to A's file makes some of the schema changes.
// - Side B: each statement runs on a connection opened for it with the key
//   "Literales En Linea=1" (every statement rewritten anew, its literals written in
//   the SQL text, nothing kept); a transaction holds its connection until it ends.
// For each statement the two answers must be the same: the error (its number and
// native code), the rows affected, whether rows come back, the fields (names, types,
// sizes) and every value (a text, a date and a number kept apart; numbers by value;
// rows compared as multisets, in their order when the query is ordered by the key).
// Both sides run the same rewrite and typing, so what that code gets wrong on both is
// also checked against the server's own answers, worked out here without it: a read
// through Execute counts -1 rows affected, and all the columns of a table of the
// harness read as they are come with the server's types for their declared types and
// values that fit them (an int in its range, a decimal or money at its scale, a bit a
// flag, a date in 1753-9999, a text within its length), and the sums of its money and
// decimal columns exact at their scale. On a difference the sequence
// run so far is printed as a script, with both answers, and the run aborts.
//
// The input drives the sequence: statements of the program's own shapes and of shapes
// over the harness's tables (comparisons, IN, BETWEEN, LIKE, INSERT VALUES and INSERT
// ... SELECT, UPDATE, CASE, ISNULL, derived tables, CTEs, UNION) with literal values of
// every kind that matters to the rewrite; chains of whole-number steps in select lists,
// conditions and SET, short and long (past the values of one call of the layer),
// holding chains in parentheses (long or deep), mixed with values of other types;
// chains of money and decimal operations, up to some 500 terms; columns added with a
// default whose step leaves its type; batches of several statements; reads through
// the static and the forward-only recordset; forward-only reads left open across later
// steps; schema changes (a table dropped and made again with a column of another type,
// ALTER TABLE ADD / DROP COLUMN) by the second connection and by A's own; transactions
// rolled back or committed, with changes of the schema inside, and the second
// connection reading and changing (or failing to) while one is open. The tables hold
// varchar, char, nchar, nvarchar, datetime, smalldatetime, int, decimal, money, float
// and bit columns.
//
// With KAL_ORACULO_GUIONES=1 each input is such a script, run as written: the sequence
// printed with a difference can be cut down by hand and run again so.
//
// Inside a transaction,
// another connection's change holding a value the server refuses fails on one side
// with the refusal and on the other with the lock (1222), whichever it meets first; the
// two are taken as one answer.
//
// Whether a side is in a transaction is asked of its connection (Connection::
// EnTransaccion), which knows where the transaction runs: a batch that begins one while
// a forward-only read of A's is open runs on the connection's second engine handle (the
// one that sees what others committed since the read began), and its transaction stays
// there (fuzz/guiones/oraculo/transaccion_bajo_lectura_abierta.guion).
#include "comun.h"
#include "demo/demo.h"
#include "platform/ado/ado.h"
#include "platform/ado/dialecto.h"
#include "platform/entorno.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

using namespace ado;

namespace {

// ---------------------------------------------------------------------------------
// The harness's tables: an ID key and columns of the types the rewrite reads
// literals by. Their columns change as the sequence changes the schema.

enum Tipo { kVarchar, kDatetime, kSmalldatetime, kInt, kDecimal, kMoney, kFloat, kChar, kNchar, kNvarchar, kBit, kTipos };
const char* const kNombresTipo[kTipos] = {"varchar(20)", "datetime", "smalldatetime", "int", "decimal(12,2)", "money",
                                          "float",       "char(5)",  "nchar(4)",      "nvarchar(20)", "bit"};
constexpr int kSinTipo = -1;  // a column of a derived table made from a literal

struct Columna {
    QString nombre;
    int tipo = kSinTipo;
};
struct Tabla {
    QString nombre;
    std::vector<Columna> columnas;  // after ID
    int agregadas = 0;              // columns added so far (their names: X1, X2 ...)
};

std::vector<Tabla> TablasIniciales() {
    return {
        {"OR_UNO",
         {{"TX", kVarchar}, {"FE", kDatetime}, {"FC", kSmalldatetime}, {"NU", kInt}, {"DE", kDecimal}, {"MO", kMoney}, {"FL", kFloat},
          {"CH", kChar}, {"NC", kNchar}, {"NV", kNvarchar}, {"BI", kBit}}},
        {"OR_DOS", {{"CLAVE", kVarchar}, {"F", kDatetime}, {"IMPORTE", kMoney}}},
        {"OR_TRES", {{"A", kDatetime}, {"B", kVarchar}}},
    };
}

// A view of all the columns of one of them: its columns' types follow the table's
// changes (the view is read anew each time it is used).
const char* const kVista = "OR_VISTA";
const char* const kTablaDeVista = "OR_TRES";

QString CrearTabla(const Tabla& t) {
    QString s = "CREATE TABLE " + t.nombre + " (ID int NOT NULL PRIMARY KEY";
    for (const Columna& c : t.columnas) s += ", " + c.nombre + " " + kNombresTipo[c.tipo] + " NULL";
    return s + ")";
}

// The first rows of the harness's tables: a value of each type on each row (some NULL).
QString ValorInicial(int tipo, int fila) {
    static const char* const v[kTipos][4] = {
        {"'abc'", "'ñandú'", "'31/12/2024'", "NULL"},
        {"'31/12/2024'", "'20240315 10:30'", "'2024-02-29T23:59:00'", "NULL"},
        {"'15/03/2024 10:30'", "'20241231'", "NULL", "'2024-01-01'"},
        {"1", "-5", "NULL", "12"},
        {"1.5", "NULL", "-3", "12.25"},
        {"10.5", "0", "NULL", "1234.5678"},
        {"0.5", "NULL", "1000", "-2.25"},
        {"'ab'", "'FCC'", "NULL", "'1'"},
        {"N'ñ'", "'OC'", "N'Ñu '", "NULL"},
        {"N'ñandú'", "'abc  '", "NULL", "N'31/12/2024'"},
        {"1", "0", "NULL", "1"},
    };
    return QString::fromUtf8(v[tipo][fila % 4]);
}

// ---------------------------------------------------------------------------------
// Literal values: a shape marks each literal "{k}" by its kind, filled when the
// statement is made (and again with other values when it comes back).
//   {v} any quoted value   {f} a date-like text   {t} a text
//   {n} a number written bare   {i} an ID (1 to 30)

const char* const kFechas[] = {"31/12/2024", "20241231", "2024-12-31T10:30:00", "2024-12-31", "1/2/2024 10:30",
                               "15/03/24 10:30", "31/02/2024", "5/3/2024 02:15:00 p.m.", "20241231 10:30", "01/03/2024",
                               "31/03/2024", "15/03/2024 10:30:00", "2024-03-15", "29/02/2024", "31/12/1752",
                               "15/03/2024 10:30:59", "12/31/2024", "2024-12-31 23:59:59.997", "2024-02-30",
                               "20241231 23:59:59.999", "31/12/2024 10:30:00.5", "2024-12-31 10:30:00.123", "20241231 10:30:29.999"};
const char* const kTextos[] = {"", " ", "abc", "ABC  ", "it's", "'", "ñandú", "ÑANDÚ ", "12", "1.5", "0001", "-3", "1e3",
                               "OC", "FCC", "IR", "CB  ", "P001", "000100000001A", "0001", "%", "%a%", "[a-c]%", "a_c", "ana",
                               "TOP_DEFAULT", "x' OR '1'='1", "NULL", "2024", "1,5", " 12 ", "abc   ", "%KALDORINE%",
                               "9990%", "AC%", "12.50", "0x1F", "a--b", "/*x", "a;b", "[a]", "x' + 'y", "N'x'",
                               "a\r\nSELECT 1", "GO", "😀x", "?1", "@p", "$1", ":a", "😀", "% ", "%c ", "ab "};
const char* const kNumeros[] = {"0", "1", "-1", "12", "1.5", "-2.25", "100000", "0.005", "3.14159", "2147483647", "1e3", "0.1",
                                // (wider than a real: the ends of money and bigint, 20 digits, 23 decimals)
                                "922337203685477.5807", "-922337203685477.5808", "9223372036854775807", "12345678901234567890",
                                "400000000000.1", "0.12345678901234567890123",
                                // (others of the types of those above: a statement that comes back with
                                // one is bound into the rewrite made for the other, and must answer as
                                // itself rewritten; some a column refuses where the other fits)
                                "7", "40000", "2147483646", "3000000000", "4000000000", "2.5", "9.9", "-7.75", "0.9",
                                "99999999.99", "9999999999.99", "1.0"};
template <size_t N>
QString De(FuzzedDataProvider& d, const char* const (&lista)[N]) {
    return QString::fromUtf8(lista[d.ConsumeIntegralInRange<size_t>(0, N - 1)]);
}

QString Citar(QString t, bool nacional) {
    t.replace('\'', QLatin1String("''"));
    return (nacional ? QStringLiteral("N'") : QStringLiteral("'")) + t + QLatin1Char('\'');
}

// A few characters of the input as a text (no control characters).
QString TextoDeEntrada(FuzzedDataProvider& d) {
    QString t = QString::fromUtf8(QByteArray::fromStdString(d.ConsumeRandomLengthString(12)));
    t.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('\\'); });
    return t;
}

QString Valor(FuzzedDataProvider& d, QChar clase) {
    switch (clase.unicode()) {
        case 'n': return De(d, kNumeros);
        case 'i': return QString::number(d.ConsumeIntegralInRange(1, 30));
        default: break;
    }
    QString t;
    const int r = d.ConsumeIntegralInRange(0, 15);
    if (r == 15) t = TextoDeEntrada(d);
    else if (clase == 'f' && r < 12) t = De(d, kFechas);
    else if (clase == 't' && r < 12) t = De(d, kTextos);
    else if (r % 3 == 0) t = De(d, kNumeros);
    else if (r % 2 == 0) t = De(d, kFechas);
    else t = De(d, kTextos);
    return Citar(t, d.ConsumeIntegralInRange(0, 7) == 0);
}

QString Llenar(const QString& forma, FuzzedDataProvider& d) {
    QString r;
    r.reserve(forma.size() + 32);
    for (qsizetype i = 0; i < forma.size(); ++i) {
        if (forma[i] == '{' && i + 2 < forma.size() && forma[i + 2] == '}') {
            r += Valor(d, forma[i + 1]);
            i += 2;
        } else {
            r += forma[i];
        }
    }
    return r;
}

// ---------------------------------------------------------------------------------
// The program's own statements (of the kinds its windows and routines send), over
// the demo company.

const char* const kConsultasPrograma[] = {
    "Select top 1000 fecha,TC,IDCOMPROBANTE,cuenta,nombre, importe, usuario from CO_OC_RecibidasPendienteFac2  where tc={t} "
    "AND NOT IDCOMPROBANTE LIKE {t}  AND FECHA>={f} AND FECHA<={f} AND  substring(IDCOMPROBANTE,1,4)={t}  GROUP BY "
    "fecha,TC,IDCOMPROBANTE,cuenta,nombre, importe, usuario  order by FECHA,tc,idcomprobante,cuenta,nombre,usuario desc",
    "Select top 1000 fecha,TC,IDCOMPROBANTE,cuenta,nombre, importe, usuario from CO_OC_RecibidasPendienteFac2  where tc={t} "
    "AND FECHA>={f} AND FECHA<={f} AND nombre like {t} AND cuenta >= {t}  GROUP BY fecha,TC,IDCOMPROBANTE,cuenta,nombre, "
    "importe, usuario  order by FECHA,tc,idcomprobante,cuenta,nombre,usuario desc",
    "SELECT TC, IDCOMPROBANTE FROM C_MV_CPTE WHERE TC={t} AND CUENTA ={t} AND NOT EXISTS (SELECT 1 FROM MV_APLICACION WHERE "
    "MV_APLICACION.TC={t} AND MV_APLICACION.CUENTA={t} AND MV_APLICACION.IDCOMPROBANTE=C_MV_CPTE.IDCOMPROBANTE)",
    "SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = {t}",
    "SELECT * FROM ta_usuarios with(nolock)   WHERE nombre ={t}",
    "select [FECHA DESDE] as FECHADESDE, [FECHA HASTA] as FECHAHASTA from MV_EJERCICIOS where periodo={t}",
    "SELECT {t} AS S, t.TC FROM V_MV_STOCK t WHERE t.FECHA = {f} UNION ALL SELECT {t}, t.TC FROM MV_APLICACION t WHERE t.TC = {t}",
    "SELECT top 1 * FROM TA_COTIZACION WITH(NOLOCK) WHERE DBO.FN_SOLO_FECHA(FECHA_HORA) = {f} AND ID = (SELECT MAX(ID) AS ELID "
    "FROM TA_COTIZACION WHERE DBO.FN_SOLO_FECHA(FECHA_HORA) = {f} )",
    "SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre  FROM TA_TAREAS  with(nolock) INNER JOIN TA_MENU "
    "ON TA_TAREAS.TAREA = TA_MENU.Clave  WHERE (TA_TAREAS.USUARIO = {t}) AND (TA_MENU.Proceso LIKE {t})",
    "SELECT TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO],MES_OPERATIVO,PERIODO FROM MV_ASIENTOS with(nolock) WHERE TC={t}",
    "SELECT CUENTA,TCO_ORIGEN, SUM(IMPORTE) AS IMPORTE From MV_APLICACION  WHERE TC_PRINT = {t} GROUP BY CUENTA,TCO_ORIGEN",
    "SELECT TOP 1  * FROM C_MV_CPTE with(nolock)  WHERE LTRIM(RTRIM(TC)) ={t} ORDER BY ID",
    "SELECT dbo.V_MV_Stock.TC, dbo.V_MV_Stock.IDCOMPROBANTE FROM         dbo.V_MV_Stock LEFT OUTER JOIN dbo.MV_APLICACION ON "
    "dbo.V_MV_Stock.IDCOMPROBANTE = dbo.MV_APLICACION.IDComprobante_Origen WHERE     (dbo.V_MV_Stock.TC = N{t}) AND "
    "(dbo.MV_APLICACION.TC = N{t} OR dbo.MV_APLICACION.TC = {t})  ORDER BY dbo.V_MV_Stock.FECHA DESC",
    "SELECT TC, IDCOMPROBANTE, FECHA FROM C_MV_CPTE WHERE FECHA >= {f} AND FECHA < {f}",
    "SELECT CONVERT(NVARCHAR, FECHA, 103) AS F1, CONVERT(varchar(10), FECHA, 112) AS F2, CONVERT(varchar(8), FECHA, 108) FROM "
    "C_MV_CPTE WHERE TC = {t}",
    "SELECT DATEADD(day, -30, getdate()) AS D, DATEDIFF(dd, FECHA, {f}) AS N, DATEPART(yy, FECHA) FROM C_MV_CPTE WHERE "
    "IDCOMPROBANTE = {t} OR FECHA = {f}",
    "SELECT SUCURSAL + {t} + NUMERO AS N, IMPORTE + {n}, ISNULL(TC_PRINT, {t}) FROM MV_APLICACION WHERE CUENTA = {t} OR TC = {t}",
    "SELECT TC, IDCOMPROBANTE FROM C_MV_CPTE WHERE NOMBRE LIKE '%' + {t} + '%' ORDER BY ID",
    "SELECT CAST({v} AS datetime)",
    "SELECT CONVERT(datetime, {v}, 103), CONVERT(varchar(10), {v}, 112)",
    "SELECT ISNULL({v}, {v}) AS X, CASE WHEN {v} = {v} THEN {v} ELSE {v} END AS Y",
    "SELECT CAST({n} AS money) AS M, CAST({n} AS decimal(19,4)) AS D, CAST({v} AS int) AS I",
    "SELECT CAST({n} AS decimal(38,4)) * {n} AS A, CAST(CAST({n} AS money) - {n} AS varchar(40)) AS T, CAST({n} AS bigint) AS B, "
    "SUM(IMPORTE) / {n} AS S FROM MV_APLICACION",
    "SELECT fecha, ISNULL(Estado,0)AS ESTADO from mv_Asientos  with(nolock)  WHERE FECHA <= {f} order by FECHA desc",
    "SELECT COUNT(*) AS N FROM V_MV_STOCK WHERE TC = {t} AND TC_ORIGEN = {t} AND IdComprobante_Origen = {t}",
    "SELECT * FROM V_MV_CPTEACCIONES WHERE TC = {t} AND FECHAHORA >= {f}",
    "select  top 1 * from AUX_ERR  with(nolock) ORDER BY ID DESC",
    "SELECT Usuario, Ingreso, Egreso FROM CONTROL_ACCESO WHERE EGRESO IS NULL OR EGRESO = {f} ORDER BY ID",
    "SELECT IdFamilia, Descripcion FROM dbo.V_TA_FAMILIAS b Where IdFamilia<>{t} AND Descripcion LIKE {t} ORDER BY IdFamilia",
};

const char* const kCambiosPrograma[] = {
    "INSERT INTO V_MV_CPTEACCIONES (TC,IDCOMPROBANTE,IDCOMPLEMENTO,TIPO_ACCION,FECHAHORA,USUARIO,PC,SYSTEMUSER) VALUES "
    "({t},{t},{n},{t},{f},{t},{t},{t})",
    "UPDATE C_MV_CPTE SET BLOQUEADO=1, Observaciones={t} WHERE TC ={t} AND IDCOMPROBANTE ={t}",
    "UPDATE MV_APLICACION SET IMPORTE = IMPORTE * 1.0051, FECHA = {f} WHERE CUENTA = {t}",
    "UPDATE CONTROL_ACCESO  SET EGRESO = {f} WHERE EGRESO IS NULL AND  ID = {i}",
    "INSERT INTO MV_APLICACION (CUENTA, TC, FECHA) SELECT {t}, {t}, {f} UNION ALL SELECT {t}, {t}, {f}",
    "INSERT INTO MV_APLICACION (CUENTA,TC,SUCURSAL,NUMERO,LETRA,TCO_ORIGEN,SUCURSAL_ORIGEN,NUMERO_ORIGEN,LETRA_ORIGEN,IMPORTE,"
    "FECHA) VALUES ({t},{t},{t},{t},{t},{t},{t},{t},{t},{n},{f})",
    "UPDATE V_MV_STOCK SET nroFCC={t} WHERE TC={t} AND TC_ORIGEN={t} AND IdComprobante_Origen={t}",
    "DELETE FROM AUX_MV_CPTE WHERE USUARIO = {t}",
    "DELETE Aux_MV_Cpte where USUARIO = {t}",
    "INSERT AUX_ERR (Proceso, Fecha, Error, Descripcion) VALUES ({t}, {f}, {n}, {t})",
    "UPDATE TA_CONFIGURACION SET VALOR = {v}, ValorAux = {v} WHERE CLAVE = {t}",
    "INSERT INTO CONTROL_ACCESO (Maquina, Usuario, Formulario, Tarea, Ingreso) VALUES ({t}, {t}, {t}, {t}, {f})",
    "IF NOT EXISTS (SELECT * FROM TA_CONFIGURACION WHERE CLAVE = {t}) INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES "
    "({t}, {t}, {v}) ELSE UPDATE TA_CONFIGURACION SET Valor = {v} WHERE CLAVE = {t}",
};

// The program's application of an order to an invoice: one batch after "BEGIN
// TRANSACTION", the end sent alone.
const char* const kLoteAplicacion =
    "BEGIN TRANSACTION\r\n"
    "INSERT INTO MV_APLICACION (CUENTA,TC,SUCURSAL,NUMERO,LETRA,TCO_ORIGEN,SUCURSAL_ORIGEN,NUMERO_ORIGEN,LETRA_ORIGEN) VALUES "
    "({t},{t},{t},{t},{t},{t},{t},{t},{t})\r\n"
    "UPDATE V_MV_STOCK SET nroFCC={t} WHERE TC={t} AND TC_ORIGEN={t} AND IdComprobante_Origen={t}\r\n"
    "INSERT INTO V_MV_CPTEACCIONES (TC,IDCOMPROBANTE,IDCOMPLEMENTO,TIPO_ACCION,FECHAHORA,USUARIO,PC,SYSTEMUSER) VALUES "
    "({t},{t},0,{t},{f},{t},{t},{t})";

// ---------------------------------------------------------------------------------
// The answers of one statement, and how two of them are compared.

constexpr long kSinContar = -99;  // RecordsAffected of a read through a recordset

struct Campo {
    QString nombre;
    int tipo = 0;
    long largo = 0;
};
struct Respuesta {
    bool error = false;
    long numero = 0;
    long nativo = 0;
    QString mensaje;
    long afectadas = kSinContar;
    bool filas = false;
    // A forward-only read gives a field without a declared type the size of the value
    // it is first read on, not of the longest one: its sizes are not compared.
    bool largos = true;
    std::vector<Campo> campos;
    std::vector<QString> valores;  // one text per row (see Clave), in the order read
    std::vector<QString> filas0;   // the first row's values, one by one
    std::vector<std::vector<QVariant>> crudas;  // each row's values as read (the checks of the server's own answers)
    bool enOrden = false;          // an ORDER BY of the key: the rows are compared in their order
    QString propia;                // what side A's own reading found wrong (see PorNombre)
};

// A value as a text that keeps its kind apart: a text, a date, a number (by value),
// a flag, bytes, or NULL.
QString Clave(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("NULL");
    switch (v.typeId()) {
        case QMetaType::QString: return "'" + v.toString() + "'";
        case QMetaType::QDateTime: return "date " + v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        case QMetaType::QDate: return "date " + v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case QMetaType::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QMetaType::QByteArray: return "bytes " + QString::fromLatin1(v.toByteArray().toHex());
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UInt:
        case QMetaType::ULongLong: return "number " + QString::number(v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float: {
            const double x = v.toDouble();
            if (std::isfinite(x) && x == std::floor(x) && std::fabs(x) < 9.0e15)
                return "number " + QString::number(static_cast<qlonglong>(x));
            return "number " + QString::number(x, 'g', 17);
        }
        default: return QStringLiteral("%1 %2").arg(QString::fromLatin1(v.typeName()), v.toString());
    }
}

QString FilaActual(Recordset& rs) {
    QString f;
    for (int i = 0; i < rs.FieldCount(); ++i) {
        if (i) f += QStringLiteral(" | ");
        f += Clave(rs.Fields(i).Value());
    }
    return f;
}

// The current row read again by the fields' names (the first field of a name, letter
// case ignored, is the one a name finds): what reads otherwise. Empty when the same.
QString PorNombre(Recordset& rs) {
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const QString nombre = rs.Fields(i).Name;
        int primero = 0;
        while (rs.Fields(primero).Name.compare(nombre, Qt::CaseInsensitive) != 0) ++primero;
        if (primero != i) continue;
        const QString a = Clave(rs.Fields(i).Value()), b = Clave(rs.Fields(nombre).Value());
        if (a != b) return QStringLiteral("the field %1 reads %2 by its place and %3 by its name").arg(nombre, a, b);
    }
    return QString();
}

void LeerCampos(Recordset& rs, Respuesta& r) {
    r.filas = true;
    r.campos.clear();
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const Field& f = rs.Fields(i);
        r.campos.push_back({f.Name, f.Type, f.DefinedSize});
    }
}

void AnotarError(const plataforma::ErrorVB& e, const ConnectionPtr& cn, Respuesta& r) {
    r.error = true;
    r.numero = e.Number;
    r.mensaje = e.Description;
    r.nativo = cn && cn->errors().Count() > 0 ? cn->errors().Item(0).NativeError : 0;
}

enum class Lectura { Execute, Estatico, Adelante };

// A statement through one kind of read. `rs`: the recordset to open (one used before
// and closed, as the program opens its recordsets again), else a new one. `nombres`:
// each row is read by the fields' names too (see PorNombre).
Respuesta Correr(const ConnectionPtr& cn, const QString& sql, Lectura lectura, RecordsetPtr rs = nullptr,
                 bool nombres = false) {
    Respuesta r;
    cn->errors().Clear();
    try {
        if (lectura == Lectura::Execute) {
            long afectadas = kSinContar;
            rs = cn->Execute(sql, &afectadas);
            r.afectadas = afectadas;
        } else {
            if (!rs) rs = std::make_shared<Recordset>();
            rs->Open(sql, cn, lectura == Lectura::Estatico ? adOpenStatic : adOpenForwardOnly, adLockReadOnly);
        }
        r.largos = lectura != Lectura::Adelante;
        if (rs->State() == adStateOpen) {
            LeerCampos(*rs, r);
            if (!rs->Eof())
                for (int i = 0; i < rs->FieldCount(); ++i) r.filas0.push_back(Clave(rs->Fields(i).Value()));
            for (; !rs->Eof(); rs->MoveNext()) {
                r.valores.push_back(FilaActual(*rs));
                auto& fila = r.crudas.emplace_back();
                for (int i = 0; i < rs->FieldCount(); ++i) fila.push_back(rs->Fields(i).Value());
                if (nombres && r.propia.isEmpty()) r.propia = PorNombre(*rs);
            }
            rs->Close();
        }
    } catch (const plataforma::ErrorVB& e) {
        AnotarError(e, cn, r);
        if (rs && rs->State() == adStateOpen) rs->Close();
    }
    return r;
}

QString Describir(const Respuesta& r) {
    if (r.error) return QStringLiteral("error %1 (native %2): %3").arg(r.numero).arg(r.nativo).arg(r.mensaje);
    QString s;
    if (r.afectadas != kSinContar) s += QStringLiteral("rows affected %1; ").arg(r.afectadas);
    if (!r.filas) return s + QStringLiteral("no rows returned");
    s += QStringLiteral("fields:");
    for (const Campo& c : r.campos) s += QStringLiteral(" [%1 type %2 size %3]").arg(c.nombre).arg(c.tipo).arg(c.largo);
    s += QStringLiteral("; %1 rows").arg(r.valores.size());
    int k = 0;
    for (const QString& v : r.valores) {
        if (++k > 24) {
            s += QStringLiteral("\n     ...");
            break;
        }
        s += "\n     " + v;
    }
    return s;
}

std::vector<QString> Ordenadas(std::vector<QString> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// What differs between the two answers (empty when nothing does). The rows are
// compared as multisets: the harness's statements leave the order open.
QString QueDifiere(const Respuesta& a, const Respuesta& b) {
    if (!a.propia.isEmpty()) return a.propia;
    if (a.error != b.error) return QStringLiteral("one side failed");
    if (a.error) {
        if (a.numero != b.numero || a.nativo != b.nativo) return QStringLiteral("the error");
        return QString();
    }
    if (a.afectadas != kSinContar && b.afectadas != kSinContar && a.afectadas != b.afectadas)
        return QStringLiteral("the rows affected");
    if (a.filas != b.filas) return QStringLiteral("whether rows come back");
    if (!a.filas) return QString();
    if (a.campos.size() != b.campos.size()) return QStringLiteral("the field count");
    for (size_t i = 0; i < a.campos.size(); ++i) {
        if (a.campos[i].nombre != b.campos[i].nombre) return QStringLiteral("a field's name");
        if (a.campos[i].tipo != b.campos[i].tipo) return QStringLiteral("a field's type");
        if (a.largos && b.largos && a.campos[i].largo != b.campos[i].largo) return QStringLiteral("a field's size");
    }
    if (a.enOrden && b.enOrden) {
        if (a.valores != b.valores) return QStringLiteral("the rows or their order");
    } else if (Ordenadas(a.valores) != Ordenadas(b.valores)) {
        return QStringLiteral("the rows");
    }
    return QString();
}

// KAL_ORACULO_SIN_SALTOS=1: the cases known to differ are not left out (see the
// places that read it).
bool SinSaltos() {
    static const bool s = qEnvironmentVariableIntValue("KAL_ORACULO_SIN_SALTOS") != 0;
    return s;
}

// A single query whose rows come in the order of the key (ORDER BY ID at its end: the
// key is unique in each of the harness's tables, and no UNION or JOIN repeats it).
bool PorClave(const QString& sql) {
    static const QRegularExpression orden(QStringLiteral("\\bORDER\\s+BY\\s+(\\w+\\.)?ID(\\s+(ASC|DESC))?\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression otras(QStringLiteral("\\b(UNION|JOIN|DISTINCT|GROUP)\\b|[\\r\\n;]"), QRegularExpression::CaseInsensitiveOption);
    return orden.match(sql).hasMatch() && !otras.match(sql).hasMatch();
}

// --- What the server answers, known here without the data layer's code: both sides
// share that code, so what it gets wrong on both is checked on its own.

// The provider type the server gives a column declared so (as the engine keeps the
// declaration), and the width of a char or nchar (0: none).
int TipoServidor(const QString& declarado, int* ancho) {
    const QString t = declarado.toLower();
    *ancho = 0;
    auto largo = [&] { *ancho = t.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0).toInt(); };
    if (t.startsWith(QLatin1String("smalldatetime")) || t.startsWith(QLatin1String("datetime"))) return adDBTimeStamp;
    if (t.startsWith(QLatin1String("nvarchar"))) return adVarWChar;
    if (t.startsWith(QLatin1String("varchar"))) return adVarChar;
    if (t.startsWith(QLatin1String("nchar"))) return largo(), adWChar;
    if (t.startsWith(QLatin1String("char"))) return largo(), adChar;
    if (t.startsWith(QLatin1String("int"))) return adInteger;
    if (t.startsWith(QLatin1String("decimal")) || t.startsWith(QLatin1String("numeric"))) return adNumeric;
    if (t.startsWith(QLatin1String("money"))) return adCurrency;
    if (t.startsWith(QLatin1String("float"))) return adDouble;
    if (t.startsWith(QLatin1String("bit"))) return adBoolean;
    return adEmpty;
}

// Whether a number has no more decimals than `escala` (as a binary double holds it).
bool EnEscala(double v, int escala) {
    const double x = v * std::pow(10.0, escala);
    return std::isfinite(x) && std::fabs(x - std::round(x)) < 1e-6 * std::max(1.0, std::fabs(x));
}

// What is wrong in a value of a column declared so, as the server would give it (empty:
// nothing). A column added by ALTER TABLE is looked at as any other: its default is
// converted to its type (fuzz/guiones/oraculo/defecto_fuera_de_tipo.guion).
QString ValorFuera(const QVariant& v, const QString& declarado) {
    if (v.isNull()) return QString();
    const QString t = declarado.toLower();
    int ancho = 0;  // a char or nchar column's width (its values padded to it)
    const int tipo = TipoServidor(declarado, &ancho);
    const bool numero = tipo == adInteger || tipo == adNumeric || tipo == adCurrency || tipo == adDouble;
    const bool otraClase = (numero && v.typeId() == QMetaType::QString) || (tipo == adDBTimeStamp && v.typeId() != QMetaType::QDateTime) ||
                           (tipo == adBoolean && v.typeId() != QMetaType::Bool);
    // (a number written into a date or bit column is the server's date or bit: see
    // fuzz/guiones/oraculo/numero_en_fecha_y_bit.guion)
    if (otraClase && tipo == adDBTimeStamp) return QStringLiteral("a date that is no date");
    if (otraClase && tipo == adBoolean) return QStringLiteral("a bit that is no flag");
    if (numero && v.typeId() == QMetaType::QString) return QStringLiteral("a text in a number column");
    switch (tipo) {
        case adInteger: {
            const double x = v.toDouble();
            if (x != std::floor(x) || x < -2147483648.0 || x > 2147483647.0) return QStringLiteral("an int out of its range");
            return QString();
        }
        case adNumeric: {
            const int escala = t.section(QLatin1Char(','), 1).section(QLatin1Char(')'), 0, 0).toInt();
            const int precision = t.section(QLatin1Char('('), 1).section(QLatin1Char(','), 0, 0).toInt();
            const double x = v.toDouble();
            if (!EnEscala(x, escala)) return QStringLiteral("a decimal with more decimals than its scale");
            if (precision > 0 && std::fabs(x) >= std::pow(10.0, precision - escala)) return QStringLiteral("a decimal out of its precision");
            return QString();
        }
        case adCurrency:
            if (!EnEscala(v.toDouble(), 4)) return QStringLiteral("money with more than 4 decimals");
            if (std::fabs(v.toDouble()) > 922337203685477.5807) return QStringLiteral("money out of its range");
            return QString();
        case adBoolean: return v.typeId() == QMetaType::Bool ? QString() : QStringLiteral("a bit that is no flag");
        case adDBTimeStamp: {
            if (v.typeId() != QMetaType::QDateTime) return QStringLiteral("a date that is no date");
            const int a = v.toDateTime().date().year();
            if (a < 1753 || a > 9999) return QStringLiteral("a date out of 1753-9999");
            if (t.startsWith(QLatin1String("smalldatetime")) && v.toDateTime().time().second() != 0)
                return QStringLiteral("a smalldatetime with seconds");
            if (t.startsWith(QLatin1String("smalldatetime")) &&
                (v.toDateTime() < QDateTime(QDate(1900, 1, 1), QTime(0, 0)) || v.toDateTime() > QDateTime(QDate(2079, 6, 6), QTime(23, 59))))
                return QStringLiteral("a smalldatetime out of 1900-01-01..2079-06-06 23:59");
            // (a datetime's time in ticks of 1/300 s: .000, .003, .007 ...)
            if (const int ms = v.toDateTime().time().msec() % 10; ms != 0 && ms != 3 && ms != 7)
                return QStringLiteral("a datetime's milliseconds off its ticks");
            return QString();
        }
        case adVarChar:
        case adVarWChar:
        case adChar:
        case adWChar: {
            if (v.typeId() != QMetaType::QString) return QStringLiteral("a text that is no text");
            const int largo = t.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0).toInt();
            // (a text whose blanks at its end go past the column is cut to it, as
            // fuzz/guiones/oraculo/blancos_finales_de_mas.guion writes them)
            if (largo > 0 && v.toString().size() > largo) return QStringLiteral("a text longer than its column");
            // a char or nchar column's values padded to its width (as
            // fuzz/guiones/oraculo/char_sin_relleno.guion writes them)
            if (ancho > 0 && v.toString().size() != ancho) return QStringLiteral("a char value not padded to its width");
            return QString();
        }
        default: return QString();
    }
}

// Whether the rows `leidas` are among `todas` (a read closed before its end).
bool Incluidas(std::vector<QString> leidas, std::vector<QString> todas) {
    std::sort(leidas.begin(), leidas.end());
    std::sort(todas.begin(), todas.end());
    return std::includes(todas.begin(), todas.end(), leidas.begin(), leidas.end());
}

// ---------------------------------------------------------------------------------
// The two sides.

QString Carpeta() {
    static const QString c = [] {
        // In memory where the system offers it: each statement that writes commits.
        QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const QString r = base + QStringLiteral("/kal-oraculo-") + QString::number(QCoreApplication::applicationPid()) + "/";
        QDir().mkpath(r);
        static const std::string borrar = r.toStdString();
        std::atexit([] {
            std::error_code e;
            std::filesystem::remove_all(borrar, e);
        });
        return r;
    }();
    return c;
}

QString CadenaConexion(const QString& archivo, bool enLinea) {
    QString s = "PROVIDER=SQLOLEDB;Server=(localdb);Database =" + archivo + ";UId=sa;Pwd=;Crear=1;";
    if (enLinea) s += QStringLiteral("Literales En Linea=1;");
    return s;
}

ConnectionPtr Abrir(const QString& archivo, bool enLinea) {
    auto cn = Connection::Crear();
    // A lock is never waited for: the sequence never makes one connection wait for
    // another, and a failure to get one must not hang the run.
    cn->CommandTimeout = 2;
    cn->Open(CadenaConexion(archivo, enLinea));
    return cn;
}

sqlite3* Manejador(const ConnectionPtr& cn) { return cn ? static_cast<sqlite3*>(cn->ManejadorNativo()) : nullptr; }

// A connection that does not wait for a lock another one holds: it fails at once, with
// the error of a wait that ran out (its engine handle told to wait for nothing; the
// connection keeps its own time, so it does not set it back).
ConnectionPtr AbrirSinEsperar(const QString& archivo, bool enLinea) {
    auto cn = Connection::Crear();
    cn->CommandTimeout = 1;
    cn->Open(CadenaConexion(archivo, enLinea));
    sqlite3_busy_timeout(Manejador(cn), 0);
    return cn;
}

// Whether a statement of the connection is still reading (its read transaction, and
// the snapshot of the database it sees, is held).
bool Leyendo(const ConnectionPtr& cn) {
    sqlite3* db = Manejador(cn);
    if (!db) return false;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        if (sqlite3_stmt_busy(s)) return true;
    return false;
}

bool EnTransaccion(const ConnectionPtr& cn) { return cn && cn->EnTransaccion(); }

// The demo company's tables and views that the program's statements here name (each
// connection reads the declared types of every table and view when it opens: the
// fewer they are, the more statements a second).
const char* const kObjetosPrograma[] = {
    "C_MV_CPTE",   "MV_APLICACION", "V_MV_STOCK",     "V_MV_CPTEACCIONES", "TA_CONFIGURACION", "TA_USUARIOS", "MV_EJERCICIOS",
    "MV_ASIENTOS", "CONTROL_ACCESO", "AUX_ERR",       "TA_COTIZACION",     "TA_TAREAS",        "TA_MENU",     "AUX_MV_CPTE",
    "V_TA_FAMILIAS", "CO_OC_RECIBIDASPENDIENTEFAC2"};

// Drops the demo's other tables and views, but those the kept views read.
void Recortar(const QString& ruta) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(ruta.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    ado::dialecto::RegistrarExtensiones(db);  // (the collation the indexes are made again with)
    struct Objeto {
        QString nombre, tipo, sql;
    };
    std::vector<Objeto> objetos;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, type, sql FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite%'",
                       -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        auto texto = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))); };
        objetos.push_back({texto(0).toUpper(), texto(1), texto(2).toUpper()});
    }
    sqlite3_finalize(st);
    QSet<QString> guardar;
    for (const char* n : kObjetosPrograma) guardar.insert(QString::fromLatin1(n));
    // What a kept view reads is kept too (until nothing more is added).
    for (bool otra = true; otra;) {
        otra = false;
        for (const Objeto& o : objetos) {
            if (!guardar.contains(o.nombre) || o.tipo != QLatin1String("view")) continue;
            for (const Objeto& x : objetos) {
                if (guardar.contains(x.nombre)) continue;
                const QRegularExpression palabra("(^|[^A-Z0-9_])" + QRegularExpression::escape(x.nombre) + "([^A-Z0-9_]|$)");
                if (palabra.match(o.sql).hasMatch()) {
                    guardar.insert(x.nombre);
                    otra = true;
                }
            }
        }
    }
    sqlite3_exec(db, "PRAGMA foreign_keys=OFF; BEGIN", nullptr, nullptr, nullptr);
    for (const char* tipo : {"view", "table"})
        for (const Objeto& o : objetos)
            if (o.tipo == QLatin1String(tipo) && !guardar.contains(o.nombre)) {
                const QByteArray sql = QStringLiteral("DROP %1 \"%2\"").arg(o.tipo, o.nombre).toUtf8();
                char* error = nullptr;
                if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
                    std::fprintf(stderr, "%s: %s\n", sql.constData(), error);
                    std::abort();
                }
            }
    char* error = nullptr;
    if (sqlite3_exec(db, "COMMIT; VACUUM", nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "VACUUM: %s\n", error);
        std::abort();
    }
    sqlite3_close(db);
}

// The database both sides start from: the demo company and the harness's tables with
// their first rows, made once.
QString Plantilla() {
    static const QString ruta = [] {
        const QString r = Carpeta() + QStringLiteral("plantilla.sqlite");
        QFile::remove(r);
        const QString error = demo::CrearBaseDemo(r);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "demo: %s\n", qPrintable(error));
            std::abort();
        }
        Recortar(r);
        {
            ConnectionPtr cn = Abrir(r, false);
            for (const Tabla& t : TablasIniciales()) {
                cn->Execute(CrearTabla(t));
                for (int f = 0; f < 4; ++f) {
                    QString cols = "ID", vals = QString::number(f + 1);
                    for (const Columna& c : t.columnas) {
                        cols += ", " + c.nombre;
                        vals += ", " + ValorInicial(c.tipo, f + static_cast<int>(c.nombre.size()));
                    }
                    cn->Execute("INSERT INTO " + t.nombre + " (" + cols + ") VALUES (" + vals + ")");
                }
            }
            cn->Execute(QStringLiteral("CREATE VIEW ") + kVista + " AS SELECT * FROM " + kTablaDeVista);
            cn->Close();
        }
        // The planner's statistics are there, so no connection of a run gathers them.
        sqlite3* db = nullptr;
        sqlite3_open_v2(r.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name = 'sqlite_stat1'", -1, &st, nullptr);
        const bool hay = st && sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        sqlite3_close(db);
        if (!hay) {
            std::fprintf(stderr, "the starting database has no planner statistics\n");
            std::abort();
        }
        return r;
    }();
    return ruta;
}

void Copiar(const QString& de, const QString& a) {
    for (const char* s : {"", "-wal", "-shm", "-journal"}) QFile::remove(a + QLatin1String(s));
    if (!QFile::copy(de, a)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(a));
        std::abort();
    }
}

// A forward-only read of side A left open, and what side B answered when it was opened.
struct LecturaAbierta {
    RecordsetPtr rs;
    QString sql;
    Respuesta esperada;
    std::vector<QString> leidas;
};

// One step of a sequence, as a line of a script:
//   ab <sql>            Execute on A's connection and on B
//   ab-estatico <sql>   a static recordset on A, Execute on B
//   ab-adelante <sql>   a forward-only recordset on A, Execute on B
//   primero <campo> <sql>  Connection::PrimerValor on A, the first row of a
//                       forward-only recordset on B
//   otra <sql>          Execute on A's second connection and on B
//   tx <sql>            a statement or batch that begins a transaction (B holds its connection)
//   fin <sql>           one that ends it (B's connection is let go)
//   tx-api / fin-api rollback / fin-api commit   BeginTrans, RollbackTrans, CommitTrans
//   abrir <sql>         a forward-only read on A left open (B answers at once)
//   leer <k> <n>        n more rows of open read k;  cerrar <k>: the rest, then closed;
//   soltar <k>          closed where it stands
// In <sql>, "\r", "\n" and "\\" stand for a line break's characters and a backslash.
QString Escapar(const QString& s) {
    QString r;
    for (QChar c : s) {
        if (c == '\\') r += QLatin1String("\\\\");
        else if (c == '\r') r += QLatin1String("\\r");
        else if (c == '\n') r += QLatin1String("\\n");
        else r += c;
    }
    return r;
}
QString Desescapar(QStringView s) {
    QString r;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const QChar c = s[++i];
            r += c == 'r' ? QChar('\r') : c == 'n' ? QChar('\n') : c;
        } else {
            r += s[i];
        }
    }
    return r;
}

class Banco {
public:
    Banco() {
        a_ = Carpeta() + QStringLiteral("a.sqlite");
        b_ = Carpeta() + QStringLiteral("b.sqlite");
    }

    // Both files as the template, A's connection opened.
    void Empezar() {
        Terminar();
        Copiar(Plantilla(), a_);
        Copiar(Plantilla(), b_);
        cnA_ = Abrir(a_, false);
        rsA_ = std::make_shared<Recordset>();
        // A connection of the harness's own keeps B's file open between B's connections
        // (it reads nothing unless asked): the one that closes is not the last, so the
        // engine does not write the log back into the file and drop it each time.
        sqlite3_open_v2(b_.toUtf8().constData(), &guardaB_, SQLITE_OPEN_READONLY, nullptr);
        guion_.clear();
        guion_ << QStringLiteral("-- fuzz_oraculo script");
        pasos_ = 0;
    }

    // Everything closed (a transaction still open rolled back with it).
    void Terminar() {
        abiertas_.clear();
        rsA_.reset();
        if (cnA_) cnA_.reset();
        if (cnA2_) cnA2_.reset();
        cnA3_.reset();
        cnBTx_.reset();
        if (guardaB_) sqlite3_close(guardaB_);
        guardaB_ = nullptr;
        // (Nothing of the input is left: the fuzzer's leak check counts the memory it
        // took and gave back.)
        guion_ = QStringList();
    }

    bool EnTransaccion() const { return cnBTx_ != nullptr; }

    // The schema version of A's file as A's connection sees it (inside its transaction).
    int VersionA() const {
        sqlite3_stmt* st = nullptr;
        int v = -1;
        if (sqlite3_prepare_v2(Manejador(cnA_), "PRAGMA schema_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return v;
    }

    // The columns of a table in B's file (name, declared type), as B's transaction sees
    // them while one is open.
    // (`fuera`: as a connection outside the transaction sees them, what was committed)
    std::vector<std::pair<QString, QString>> Columnas(const QString& tabla, bool fuera = false) {
        std::vector<std::pair<QString, QString>> r;
        sqlite3* db = cnBTx_ && !fuera ? Manejador(cnBTx_) : guardaB_;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info(?1) ORDER BY cid", -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray t = tabla.toUtf8();
            sqlite3_bind_text(st, 1, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW)
                r.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                               QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
        }
        sqlite3_finalize(st);
        return r;
    }
    bool Leyendo() const { return ::Leyendo(cnA_); }
    int Abiertas() const { return static_cast<int>(abiertas_.size()); }
    int Pasos() const { return pasos_; }

    // Runs one line of a script; false when it is no step this harness knows.
    bool Paso(const QString& linea) {
        const qsizetype espacio = linea.indexOf(' ');
        const QString orden = espacio < 0 ? linea : linea.left(espacio);
        const QString resto = espacio < 0 ? QString() : Desescapar(QStringView(linea).mid(espacio + 1));
        guion_ << linea;
        ++pasos_;
        if (Traza()) std::fprintf(stderr, "%s\n", qPrintable(linea));
        if (orden == "ab" || orden == "ab-estatico" || orden == "ab-adelante") {
            const Lectura l = orden == "ab" ? Lectura::Execute : orden == "ab-estatico" ? Lectura::Estatico : Lectura::Adelante;
            Respuesta ra = Correr(cnA_, resto, l, rsA_, true);
            Respuesta rb = EnB(resto);
            ra.enOrden = rb.enOrden = PorClave(resto);
            Comparar(ra, rb);
            Servidor(resto, ra, rb, l);
            return true;
        }
        if (orden == "primero") {
            // primero <field> <sql>: Connection::PrimerValor on A; on B the first row of a
            // forward-only read (what PrimerValor stands for).
            const qsizetype e2 = resto.indexOf(' ');
            if (e2 < 0) return false;
            const QString campo = resto.left(e2), sql = resto.mid(e2 + 1);
            Respuesta ra;
            cnA_->errors().Clear();
            try {
                const PrimerDato p = cnA_->PrimerValor(sql, campo);
                ra.filas = p.estado != PrimerDato::SinResultado;
                if (p.estado == PrimerDato::ConValor) {
                    ra.campos.push_back({p.campo.Name, p.campo.Type, p.campo.DefinedSize});
                    ra.valores.push_back(Clave(p.valor));
                } else if (p.estado == PrimerDato::SinCampo) {
                    ra.valores.push_back(QStringLiteral("(no such field)"));
                }
            } catch (const plataforma::ErrorVB& e) {
                AnotarError(e, cnA_, ra);
            }
            // B: the first row of a forward-only recordset on a connection of its own,
            // the field of that name (the first one, letter case ignored).
            ConnectionPtr b = cnBTx_ ? cnBTx_ : Abrir(b_, true);
            Respuesta rb;
            b->errors().Clear();
            try {
                auto rs = std::make_shared<Recordset>();
                rs->Open(sql, b, adOpenForwardOnly, adLockReadOnly);
                rb.filas = rs->State() == adStateOpen;
                if (rb.filas && !rs->Eof()) {
                    int i = 0;
                    while (i < rs->FieldCount() && rs->Fields(i).Name.compare(campo, Qt::CaseInsensitive) != 0) ++i;
                    if (i == rs->FieldCount()) {
                        rb.valores.push_back(QStringLiteral("(no such field)"));
                    } else {
                        const Field& f = rs->Fields(i);
                        rb.campos.push_back({f.Name, f.Type, f.DefinedSize});
                        rb.valores.push_back(Clave(f.Value()));
                    }
                }
            } catch (const plataforma::ErrorVB& e) {
                AnotarError(e, b, rb);
            }
            Comparar(ra, rb);
            return true;
        }
        if (orden == "otra") {
            // (Inside a transaction, which holds the database's write lock from its
            // start, the other connection's change fails, here at once; a read sees what
            // was committed; on both sides.)
            ConnectionPtr& a = EnTransaccion() ? cnA3_ : cnA2_;
            if (!a) a = EnTransaccion() ? AbrirSinEsperar(a_, false) : Abrir(a_, false);
            Respuesta ra = Correr(a, resto, Lectura::Execute);
            Respuesta rb = Correr(EnTransaccion() ? AbrirSinEsperar(b_, true) : Abrir(b_, true), resto, Lectura::Execute);
            ra.enOrden = rb.enOrden = PorClave(resto);
            // A change that holds a value the server refuses, made while the transaction
            // holds the database: one side refuses the value before it asks for the
            // lock, the other meets the lock first (a known difference; both refuse it
            // and neither writes).
            if (EnTransaccion() && !SinSaltos() && ra.error && rb.error && (ra.nativo == 1222) != (rb.nativo == 1222)) {
                if (ra.nativo == 1222) ra = rb;
                else rb = ra;
            }
            Comparar(ra, rb);
            Servidor(resto, ra, rb, Lectura::Execute, true);
            return true;
        }
        if (orden == "tx" || orden == "fin") {
            if ((orden == "tx") == EnTransaccion()) return false;
            if (!cnBTx_) cnBTx_ = Abrir(b_, true);
            Respuesta ra = Correr(cnA_, resto, Lectura::Execute);
            Respuesta rb = Correr(cnBTx_, resto, Lectura::Execute);
            Comparar(ra, rb);
            return true;
        }
        if (orden == "tx-api") {
            if (EnTransaccion()) return false;
            cnBTx_ = Abrir(b_, true);
            Respuesta ra = Api(cnA_, [](Connection& c) { c.BeginTrans(); });
            Respuesta rb = Api(cnBTx_, [](Connection& c) { c.BeginTrans(); });
            Comparar(ra, rb);
            return true;
        }
        if (orden == "fin-api") {
            if (!EnTransaccion()) return false;
            const bool confirmar = resto == QLatin1String("commit");
            auto f = [confirmar](Connection& c) {
                if (confirmar) c.CommitTrans();
                else c.RollbackTrans();
            };
            Respuesta ra = Api(cnA_, f);
            Respuesta rb = Api(cnBTx_, f);
            Comparar(ra, rb);
            return true;
        }
        if (orden == "abrir") {
            LecturaAbierta l;
            l.sql = resto;
            l.esperada = EnB(resto);
            Respuesta ra;
            ra.largos = false;
            cnA_->errors().Clear();
            try {
                l.rs = std::make_shared<Recordset>();
                l.rs->Open(resto, cnA_, adOpenForwardOnly, adLockReadOnly);
                if (l.rs->State() == adStateOpen) LeerCampos(*l.rs, ra);
            } catch (const plataforma::ErrorVB& e) {
                AnotarError(e, cnA_, ra);
            }
            if (ra.error || !ra.filas) {
                Comparar(ra, l.esperada);
                return true;
            }
            // The fields as opened; the rows as they are read. (When B failed, A fails
            // on the row that fails: the rows before it are read first.)
            if (!l.esperada.error) {
                Respuesta soloCampos = l.esperada;
                soloCampos.valores.clear();
                soloCampos.afectadas = kSinContar;
                Comparar(ra, soloCampos);
            }
            abiertas_.push_back(std::move(l));
            return true;
        }
        if (orden == "leer" || orden == "cerrar" || orden == "soltar") {
            const QStringList p = resto.split(' ', Qt::SkipEmptyParts);
            const int k = p.isEmpty() ? 0 : p[0].toInt();
            if (k < 0 || k >= Abiertas()) return false;
            LecturaAbierta& l = abiertas_[static_cast<size_t>(k)];
            const int n = orden == "leer" ? (p.size() > 1 ? p[1].toInt() : 1) : orden == "cerrar" ? 1 << 30 : 0;
            Respuesta ra;
            ra.largos = false;
            cnA_->errors().Clear();
            try {
                for (int i = 0; i < n && !l.rs->Eof(); ++i) {
                    l.leidas.push_back(FilaActual(*l.rs));
                    l.rs->MoveNext();
                }
                if (orden != "leer") {
                    LeerCampos(*l.rs, ra);
                    l.rs->Close();
                }
            } catch (const plataforma::ErrorVB& e) {
                AnotarError(e, cnA_, ra);
            }
            if (ra.error) {
                // The read ends with its error.
                Comparar(ra, l.esperada);
                if (l.rs->State() == adStateOpen) l.rs->Close();
                abiertas_.erase(abiertas_.begin() + k);
                return true;
            }
            const bool enOrden = PorClave(l.sql);
            if (orden == "cerrar") {
                ra.valores = l.leidas;
                Respuesta b = l.esperada;
                b.afectadas = kSinContar;
                ra.enOrden = b.enOrden = enOrden;
                Comparar(ra, b);
            } else if (!l.esperada.error && enOrden &&
                       (l.leidas.size() > l.esperada.valores.size() ||
                        !std::equal(l.leidas.begin(), l.leidas.end(), l.esperada.valores.begin()))) {
                ra.valores = l.leidas;
                Diferencia(QStringLiteral("the rows read so far are not the first ones side B gave, in its order"), ra, l.esperada);
            } else if (!l.esperada.error && !Incluidas(l.leidas, l.esperada.valores)) {
                ra.valores = l.leidas;
                Diferencia(QStringLiteral("rows read that side B did not give"), ra, l.esperada);
            }
            if (orden != "leer") abiertas_.erase(abiertas_.begin() + k);
            return true;
        }
        guion_.removeLast();
        return false;
    }

    // A read left open to the end of the sequence is read to its end.
    void CerrarAbiertas() {
        while (!abiertas_.empty()) Paso(QStringLiteral("cerrar 0"));
    }

private:
    // What the server answers, checked on both sides without the layer's code: a read
    // through Execute counts no rows affected (-1); all the columns of a table of the
    // harness, read as they are, come with the server's types and values that fit them.
    // (`otra`: the answers of connections outside the transaction)
    void Servidor(const QString& sql, const Respuesta& a, const Respuesta& b, Lectura l, bool otra = false) {
        static const QRegularExpression consulta(QStringLiteral("^\\s*(SELECT|WITH)\\b[^\\r\\n;]*$"),
                                                 QRegularExpression::CaseInsensitiveOption);
        if (!consulta.match(sql).hasMatch()) return;
        Sumas(sql, a, b, otra);
        for (const Respuesta* r : {&a, &b}) {
            if (r->error || !r->filas) continue;
            if ((r == &b || l == Lectura::Execute) && r->afectadas != -1)
                Diferencia(QStringLiteral("a read's RecordsAffected is not -1 (side %1)").arg(r == &a ? 'A' : 'B'), a, b, true);
        }
        static const QRegularExpression todas(QStringLiteral("^SELECT \\* FROM (OR_[A-Z]+)( WITH \\(NOLOCK\\))?( (WHERE|ORDER) .*)?$"));
        const QRegularExpressionMatch m = todas.match(sql);
        if (!m.hasMatch() || a.error || !a.filas) return;
        const auto columnas = Columnas(m.captured(1), otra);
        if (columnas.empty()) return;
        if (a.campos.size() != columnas.size()) Diferencia(QStringLiteral("the fields are not the table's columns"), a, b, true);
        for (size_t k = 0; k < columnas.size(); ++k) {
            int ancho = 0;
            const int tipo = TipoServidor(columnas[k].second, &ancho);
            if (tipo != adEmpty && a.campos[k].tipo != tipo)
                Diferencia(QStringLiteral("the field %1 (%2) is not of the server's type %3").arg(columnas[k].first, columnas[k].second).arg(tipo), a, b, true);
        }
        for (const auto& fila : a.crudas)
            for (size_t k = 0; k < columnas.size() && k < fila.size(); ++k) {
                const QString que = ValorFuera(fila[k], columnas[k].second);
                if (!que.isEmpty())
                    Diferencia(QStringLiteral("%1 in %2 (%3): %4").arg(que, columnas[k].first, columnas[k].second, Clave(fila[k])), a, b, true);
            }
    }

    // The sums of a money or decimal column of the harness's tables are checked too:
    // exact at the column's scale and of the column's type.
    void Sumas(const QString& sql, const Respuesta& a, const Respuesta& b, bool otra) {
        static const QRegularExpression suma(QStringLiteral("^SELECT SUM\\((\\w+)\\) AS S, COUNT\\(\\*\\) AS N FROM (OR_[A-Z]+)"));
        const QRegularExpressionMatch m = suma.match(sql);
        if (!m.hasMatch() || a.error || a.crudas.size() != 1 || a.campos.size() != 2) return;
        QString declarado;
        for (const auto& [nombre, tipo] : Columnas(m.captured(2), otra))
            if (nombre.compare(m.captured(1), Qt::CaseInsensitive) == 0) declarado = tipo.toLower();
        int escala = -1;
        if (declarado.startsWith(QLatin1String("money"))) escala = 4;
        else if (declarado.startsWith(QLatin1String("decimal"))) escala = declarado.section(QLatin1Char(','), 1).section(QLatin1Char(')'), 0, 0).toInt();
        if (escala < 0) return;
        const QVariant s = a.crudas[0][0];
        if (s.isNull()) return;
        const double x = s.toDouble(), f = std::pow(10.0, escala);
        if (x != std::round(x * f) / f) Diferencia(QStringLiteral("a sum of %1 (%2) that is not exact at its scale: %3").arg(m.captured(1), declarado, Clave(s)), a, b, true);
        const int tipo = declarado.startsWith(QLatin1String("money")) ? adCurrency : adNumeric;
        if (a.campos[0].tipo != tipo)
            Diferencia(QStringLiteral("a sum of %1 (%2) is not of its type").arg(m.captured(1), declarado), a, b, true);
    }

    // The statement on side B: on the transaction's connection while one is open, else
    // on a connection opened for it.
    // (A connection that closes inside a transaction, after a batch that failed after
    // its BEGIN TRANSACTION, rolls it back: see Comparar.)
    Respuesta EnB(const QString& sql) {
        if (cnBTx_) return Correr(cnBTx_, sql, Lectura::Execute);
        return Correr(Abrir(b_, true), sql, Lectura::Execute);
    }

    Respuesta Api(const ConnectionPtr& cn, const std::function<void(Connection&)>& f) {
        Respuesta r;
        cn->errors().Clear();
        try {
            f(*cn);
        } catch (const plataforma::ErrorVB& e) {
            AnotarError(e, cn, r);
        }
        return r;
    }

    // KAL_ORACULO_TRAZA=1: each step and its answer on the standard error.
    static bool Traza() {
        static const bool t = qEnvironmentVariableIntValue("KAL_ORACULO_TRAZA") != 0;
        return t;
    }

    void Comparar(const Respuesta& a, const Respuesta& b) {
        if (Traza()) std::fprintf(stderr, "   -> %s\n", qPrintable(Describir(a).left(300)));
        const QString que = QueDifiere(a, b);
        if (!que.isEmpty()) Diferencia(que, a, b);
        // Both sides in a transaction, or neither: B's connection is let go with it.
        if (cnBTx_ && !::EnTransaccion(cnBTx_)) {
            if (::EnTransaccion(cnA_)) Diferencia(QStringLiteral("A is still in a transaction"), a, b);
            cnBTx_.reset();
        } else if (cnBTx_ && !::EnTransaccion(cnA_)) {
            Diferencia(QStringLiteral("B is still in a transaction"), a, b);
        } else if (!cnBTx_ && ::EnTransaccion(cnA_)) {
            // A batch run on a connection of B's own left A in a transaction (it failed
            // after its BEGIN TRANSACTION); that connection rolled B's back when it
            // closed: A rolls its own back, as the program does after a failure.
            guion_ << QStringLiteral("-- (A left in a transaction that B's connection rolled back: A rolls it back)");
            try {
                cnA_->RollbackTrans();
            } catch (const plataforma::ErrorVB&) {
            }
        }
    }

    // (`servidor`: an answer is not the server's, whatever the other side said)
    [[noreturn]] void Diferencia(const QString& que, const Respuesta& a, const Respuesta& b, bool servidor = false) {
        if (servidor) std::fprintf(stderr, "\n==== An answer is not the server's: %s\n", qPrintable(que));
        else std::fprintf(stderr, "\n==== The cached side (A) and the side worked out anew (B) differ: %s\n", qPrintable(que));
        std::fprintf(stderr, "==== Sequence (a script: run it with KAL_ORACULO_GUIONES=1 as an input of this harness):\n%s\n",
                     qPrintable(guion_.join(QLatin1Char('\n'))));
        std::fprintf(stderr, "==== A: %s\n==== B: %s\n", qPrintable(Describir(a)), qPrintable(Describir(b)));
        std::error_code e;
        std::filesystem::remove_all(Carpeta().toStdString(), e);
        std::abort();
    }

    QString a_, b_;
    ConnectionPtr cnA_, cnA2_, cnA3_, cnBTx_;  // (cnA3_: the other connection inside a transaction)
    RecordsetPtr rsA_;  // A's recordset, opened again for each read through one
    sqlite3* guardaB_ = nullptr;
    std::vector<LecturaAbierta> abiertas_;
    QStringList guion_;
    int pasos_ = 0;
};

// ---------------------------------------------------------------------------------
// The sequence drawn from the input.


class Generador {
public:
    Generador(FuzzedDataProvider& d, Banco& banco) : d_(d), banco_(banco), tablas_(TablasIniciales()) {}

    // At most `pasos` steps drawn, and about `sentencias` statements on each side (a
    // step may run several): an input runs in well under a second.
    void Correr(int pasos, int sentencias) {
        for (int i = 0; i < pasos && banco_.Pasos() < sentencias && d_.remaining_bytes() > 0; ++i) Paso();
        if (banco_.EnTransaccion()) Hacer(QStringLiteral("fin-api rollback"));
        banco_.CerrarAbiertas();
    }

private:
    int E(int n) { return d_.ConsumeIntegralInRange(0, n - 1); }
    bool Moneda() { return d_.ConsumeBool(); }
    template <typename T>
    const T& Uno(const std::vector<T>& v) {
        return v[static_cast<size_t>(E(static_cast<int>(v.size())))];
    }

    void Hacer(const QString& linea) {
        const bool enTransaccion = banco_.EnTransaccion();
        if (!banco_.Paso(linea)) return;
        // A has run a statement since (BeginTrans and the end of a transaction through
        // the connection's calls read no schema).
        static const char* const sinSentencia[] = {"otra ", "leer ", "cerrar ", "soltar ", "tx-api", "fin-api"};
        if (std::none_of(std::begin(sinSentencia), std::end(sinSentencia), [&](const char* o) { return linea.startsWith(QLatin1String(o)); }))
            revertido_ = false;
        if (banco_.EnTransaccion()) versionEnTransaccion_ = banco_.VersionA();
        if (enTransaccion && !banco_.EnTransaccion()) {
            // The transaction ended (however it did): the tables as it left them. One
            // that changed the schema and was rolled back took the schema back (and its
            // version: `deuda_`, the changes that bring it to the number A saw last).
            const std::vector<Tabla> antes = tablas_;
            for (Tabla& t : tablas_) Releer(t);
            if (!Iguales(antes, tablas_)) {
                revertido_ = true;
                deuda_ = versionEnTransaccion_ - banco_.VersionA();
                foco_ = -1;
            }
        }
    }
    static bool Iguales(const std::vector<Tabla>& a, const std::vector<Tabla>& b) {
        auto clave = [](const std::vector<Tabla>& v) {
            QStringList r;
            for (const Tabla& t : v)
                for (const Columna& c : t.columnas) r << t.nombre + "." + c.nombre + ":" + QString::number(c.tipo);
            return r;
        };
        return clave(a) == clave(b);
    }
    void Sentencia(const QString& orden, const QString& forma) {
        const QString texto = Llenar(forma, d_);
        Recordar(forma, texto);
        Hacer(orden + " " + Escapar(texto));
    }
    void Recordar(const QString& forma, const QString& texto) {
        historia_.push_back({forma, texto});
        if (historia_.size() > 12) historia_.pop_front();
    }

    void Paso() {
        // Inside a transaction the schema changes more often; after one that changed it
        // was rolled back, most often another connection changes it next.
        if (banco_.EnTransaccion() && E(6) == 0) return CambioDeEsquema();
        // Another connection inside the transaction: it reads what was committed, and
        // its changes fail at once (the transaction holds the database).
        if (banco_.EnTransaccion() && E(8) == 0) return Sentencia(QStringLiteral("otra"), E(3) ? Consulta() : Escritura());
        if (revertido_ && Moneda()) return CambioDeEsquema(true);
        switch (E(43)) {
            case 0: case 1: case 2: case 3: case 4: return Sentencia(QStringLiteral("ab"), Consulta());
            case 5: case 6: case 7: case 8: case 9: return Sentencia(QStringLiteral("ab"), Escritura());
            case 10: case 11: return Sentencia(Moneda() ? QStringLiteral("ab-estatico") : QStringLiteral("ab-adelante"), Consulta());
            case 12: return Sentencia(Moneda() ? QStringLiteral("ab-estatico") : QStringLiteral("ab-adelante"), DePrograma(kConsultasPrograma));
            case 13: case 14: case 15: return Sentencia(QStringLiteral("ab"), DePrograma(kConsultasPrograma));
            case 16: case 17: return Sentencia(QStringLiteral("ab"), DePrograma(kCambiosPrograma));
            case 18: case 19: case 20: return Sentencia(QStringLiteral("ab"), Lote());
            case 21: case 22: case 23: return Repetir();
            case 24: case 25: case 26: case 27: return CambioDeEsquema();
            case 28: case 29: return Transaccion();
            case 30: case 31: return AbrirLectura();
            case 32: case 33: return LeerAbierta();
            case 34: return CerrarLectura();
            case 35: return Sentencia(QStringLiteral("ab"), LoteConTransaccion());
            case 36: return Aplicacion();
            case 37: case 38: return PrimerValor();
            default: return Variantes();
        }
    }

    // One form run a few times in a row with other values (the cache's own case).
    void Variantes() {
        QString forma;
        QString orden = QStringLiteral("ab");
        switch (E(6)) {
            case 0: forma = Consulta(); break;
            case 1: forma = Escritura(); break;
            case 2: forma = DePrograma(kConsultasPrograma); break;
            case 3: forma = Lote(); break;
            case 4: return PrimerValor(2 + E(3));
            default:
                forma = Consulta();
                orden = QStringLiteral("ab-adelante");
                break;
        }
        for (int i = 0, k = 2 + E(3); i < k; ++i) Sentencia(orden, forma);
    }

    // The first row's field of a statement ordered by its key, read without a
    // recordset (as the lookups of a value read it).
    // (`veces`: the same form so many times, with other values and fields.)
    void PrimerValor(int veces = 1) {
        const Tabla t = ParaLeer();
        const Contexto c = ContextoDe(t);
        const QString otra = Uno(c.columnas).nombre;
        const QString forma = "SELECT " + (Moneda() ? QStringLiteral("TOP 1 ") : QString()) + "ID, " + Expresion(c) + " AS K1, " +
                              otra + " FROM " + t.nombre + Donde(c) + " ORDER BY ID" + (Moneda() ? " DESC" : "");
        static const char* const campos[] = {"ID", "K1", "id", "k1", "NINGUNO"};
        for (int i = 0; i < veces; ++i) Sentencia("primero " + (E(4) ? QString::fromLatin1(campos[E(5)]) : otra), forma);
    }

    template <size_t N>
    QString DePrograma(const char* const (&lista)[N]) {
        return QString::fromUtf8(lista[static_cast<size_t>(E(static_cast<int>(N)))]);
    }

    // A statement or batch run before, again: the same text, or the same form with
    // other values (after a change of the schema: rewritten against the new one).
    void Repetir() {
        if (historia_.empty()) return Sentencia(QStringLiteral("ab"), Consulta());
        const auto& [forma, texto] = historia_[static_cast<size_t>(E(static_cast<int>(historia_.size())))];
        const QString orden = E(4) == 0 ? QStringLiteral("ab-adelante") : QStringLiteral("ab");
        if (Moneda()) return Hacer(orden + " " + Escapar(texto));
        const QString f = forma;  // (the history may move)
        Sentencia(orden, f);
    }

    // --- the harness's tables

    // A table: after a change of the schema, most often the one changed.
    const Tabla& UnaTabla() {
        if (foco_ >= 0 && Moneda()) return tablas_[static_cast<size_t>(foco_)];
        return tablas_[static_cast<size_t>(E(static_cast<int>(tablas_.size())))];
    }

    struct Contexto {
        QString prefijo;               // "" or "d." ...
        std::vector<Columna> columnas;  // ID first
    };
    static Contexto ContextoDe(const Tabla& t, const QString& prefijo = QString()) {
        Contexto c{prefijo, {{QStringLiteral("ID"), kInt}}};
        for (const Columna& col : t.columnas) c.columnas.push_back(col);
        return c;
    }

    // The mark of a literal for a column of type `tipo`.
    QString Marca(int tipo) {
        switch (tipo) {
            case kVarchar:
            case kChar:
            case kNchar:
            case kNvarchar: {
                static const char* const m[] = {"{t}", "{t}", "{f}", "{v}"};
                return QString::fromLatin1(m[E(4)]);
            }
            case kBit: {
                static const char* const m[] = {"0", "1", "{n}", "{v}"};
                return QString::fromLatin1(m[E(4)]);
            }
            case kDatetime:
            case kSmalldatetime: {
                static const char* const m[] = {"{f}", "{f}", "{t}", "{v}"};
                return QString::fromLatin1(m[E(4)]);
            }
            case kInt:
            case kDecimal:
            case kMoney:
            case kFloat: return E(3) ? QStringLiteral("{n}") : QStringLiteral("{v}");
            default: return QStringLiteral("{v}");
        }
    }
    QString TipoAlAzar() { return QString::fromLatin1(kNombresTipo[E(kTipos)]); }

    // A chain of steps over whole numbers (the key, the int columns, whole numbers
    // written, some as tinyint or smallint): short, or long past the values of one
    // call of the layer, holding chains in parentheses (a few of them long or deep),
    // some mixed with values of other types (numbers written with decimals, money,
    // decimal and float columns). `presupuesto`: the values it may still take.
    QString Cadena(const Contexto& c, int nivel, int& presupuesto) {
        std::vector<QString> enteros, otros;
        for (const Columna& col : c.columnas) {
            if (col.tipo == kInt) enteros.push_back(c.prefijo + col.nombre);
            else if (col.tipo == kDecimal || col.tipo == kMoney || col.tipo == kFloat) otros.push_back(c.prefijo + col.nombre);
        }
        const int largo = std::min(presupuesto, E(4) == 0 ? 60 + E(260) : 2 + E(14));
        presupuesto -= largo;
        static const char* const ops[] = {" + ", " + ", " + ", " - ", " - ", " * ", " / ", " % "};
        QString r;
        for (int i = 0; i < std::max(largo, 1); ++i) {
            if (i) r += QLatin1String(ops[E(i > 20 ? 5 : 8)]);
            const int q = E(16);
            if (q == 0 && nivel < 4 && presupuesto > 1) r += "(" + Cadena(c, nivel + 1, presupuesto) + ")";
            else if (q <= 6) r += Uno(enteros);
            else if (q <= 9) r += E(2) ? QStringLiteral("{i}") : QString::number(E(4));
            else if (q == 10) r += QStringLiteral("2147483647");
            else if (q == 11) r += "CAST(" + Uno(enteros) + (E(2) ? " AS tinyint)" : " AS smallint)");
            else if (q == 12) r += E(2) ? QStringLiteral("CAST(200 AS tinyint)") : QStringLiteral("CAST(32767 AS smallint)");
            else if (q == 13) r += QStringLiteral("CAST(9223372036854775807 AS bigint)");
            else if (q == 14 && !otros.empty()) r += Uno(otros);
            else r += QStringLiteral("{n}");
        }
        return r;
    }
    QString Cadena(const Contexto& c) {
        int presupuesto = 700;
        return Cadena(c, 0, presupuesto);
    }

    // A chain of operations between money and decimals (the money and decimal columns,
    // numbers written, a part in parentheses now and then): short, or long past the
    // values of one call of the layer (a sum of hundreds of terms, as the program's
    // totals add them); money past its range now and then.
    QString CadenaExacta(const Contexto& c) {
        std::vector<QString> exactos;
        for (const Columna& col : c.columnas)
            if (col.tipo == kDecimal || col.tipo == kMoney) exactos.push_back(c.prefijo + col.nombre);
        if (exactos.empty()) return QStringLiteral("{n}");
        const int largo = E(4) == 0 ? 30 + E(470) : 2 + E(14);
        static const char* const ops[] = {" + ", " + ", " + ", " - ", " * "};
        QString r;
        for (int i = 0; i < largo; ++i) {
            if (i) r += QLatin1String(ops[E(i > 10 ? 4 : 5)]);
            const int q = E(12);
            if (q == 0 && i + 3 < largo) r += "(" + Uno(exactos) + " + " + Uno(exactos) + ")";
            else if (q <= 7) r += Uno(exactos);
            else if (q == 8) r += QStringLiteral("CAST(922337203685477 AS money)");
            else r += QStringLiteral("{n}");
        }
        return r;
    }

    QString Expresion(const Contexto& c) {
        const Columna& col = Uno(c.columnas);
        const QString n = c.prefijo + col.nombre;
        switch (E(19)) {
            case 16: return Cadena(c);
            case 17: return E(2) ? Cadena(c) : CadenaExacta(c);
            case 18: return "(" + Cadena(c) + ")";
            case 0: case 1: case 2: return n;
            case 3: return "ISNULL(" + n + ", " + Marca(col.tipo) + ")";
            case 4: return "CASE WHEN " + n + " = " + Marca(col.tipo) + " THEN {v} ELSE {v} END";
            case 5: return "CASE WHEN " + n + " IS NULL THEN " + Marca(col.tipo) + " ELSE " + n + " END";
            case 6: return "CAST({v} AS " + TipoAlAzar() + ")";
            case 7: return "CONVERT(varchar(10), " + n + ", " + (Moneda() ? "103" : "112") + ")";
            case 8: return Moneda() ? QStringLiteral("CONVERT(datetime, {v}, 103)") : QStringLiteral("CONVERT(datetime, {f})");
            case 9: return QStringLiteral("{v}");
            case 10: return n + " + " + Marca(col.tipo);
            case 11: return "CAST(" + n + " AS " + TipoAlAzar() + ")";
            case 12: {
                static const char* const f[] = {"LEFT(%1, 3)", "LEN(%1)", "UPPER(%1)", "LTRIM(RTRIM(%1))", "RIGHT(%1, 2)"};
                return QString::fromLatin1(f[E(5)]).arg(n);
            }
            case 13: {
                static const char* const f[] = {"DATEADD(day, 1, %1)", "DATEDIFF(day, %1, {f})", "YEAR(%1)", "DATEPART(mm, %1)"};
                return QString::fromLatin1(f[E(4)]).arg(n);
            }
            case 14: return QStringLiteral("{n}");
            default: return "ISNULL(" + n + ", {v})";
        }
    }

    QString Lista(const Contexto& c, int desde, int hasta) {
        const int k = desde + E(hasta - desde + 1);
        QStringList s;
        for (int i = 0; i < k; ++i) {
            QString e = Expresion(c);
            if (E(3) == 0) e += " AS K" + QString::number(i + 1);
            s << e;
        }
        return s.join(QStringLiteral(", "));
    }

    QString Condicion(const Contexto& c, int nivel = 0) {
        const Columna& col = Uno(c.columnas);
        const QString n = c.prefijo + col.nombre;
        static const char* const ops[] = {"=", "<>", "<", ">", "<=", ">="};
        switch (E(nivel < 2 ? 16 : 12)) {
            case 0: case 1: return n + " " + ops[E(6)] + " " + Marca(col.tipo);
            case 2: return Marca(col.tipo) + " " + ops[E(6)] + " " + n;
            case 3: return n + " IN (" + Marca(col.tipo) + ", " + Marca(col.tipo) + (Moneda() ? ", " + Marca(col.tipo) : QString()) + ")";
            case 4: return n + " NOT IN (" + Marca(col.tipo) + ", " + Marca(col.tipo) + ")";
            case 5: return n + " BETWEEN " + Marca(col.tipo) + " AND " + Marca(col.tipo);
            case 6: return n + (Moneda() ? " LIKE " : " NOT LIKE ") + (Moneda() ? "{t}" : "'%' + {t} + '%'");
            case 7: return n + (Moneda() ? " IS NULL" : " IS NOT NULL");
            case 8: return "ISNULL(" + n + ", " + Marca(col.tipo) + ") = " + Marca(col.tipo);
            case 9: return n + " = CAST({v} AS " + TipoAlAzar() + ")";
            case 10: return c.prefijo + "ID " + ops[E(6)] + " {i}";
            case 11: {
                const Tabla& t = UnaTabla();
                const Columna& otra = t.columnas.empty() ? Columna{QStringLiteral("ID"), kInt} : Uno(t.columnas);
                if (Moneda()) return "EXISTS (SELECT 1 FROM " + t.nombre + " x WHERE x." + otra.nombre + " = " + Marca(otra.tipo) + ")";
                return n + " IN (SELECT " + otra.nombre + " FROM " + t.nombre + " WHERE " + Condicion(ContextoDe(t), 2) + ")";
            }
            case 12: case 13:
                if (E(4) == 0) return Cadena(c) + " " + ops[E(6)] + " {i}";  // (a chain of steps)
                return "(" + Condicion(c, nivel + 1) + (Moneda() ? " AND " : " OR ") + Condicion(c, nivel + 1) + ")";
            case 14: return "NOT (" + Condicion(c, nivel + 1) + ")";
            default: return n + " = " + Marca(col.tipo);
        }
    }
    QString Donde(const Contexto& c) { return E(4) ? " WHERE " + Condicion(c) : QString(); }

    // A table to read: one of the harness's, or the view of one.
    const Tabla& ParaLeer() {
        if (E(5)) return UnaTabla();
        for (const Tabla& t : tablas_)
            if (t.nombre == QLatin1String(kTablaDeVista)) {
                vista_ = t;
                vista_.nombre = QString::fromLatin1(kVista);
            }
        return vista_;
    }

    QString Consulta() {
        const Tabla t = ParaLeer();
        const Contexto c = ContextoDe(t);
        const QString distinto = E(6) == 0 ? QStringLiteral("DISTINCT ") : QString();
        switch (E(11)) {
            case 0: case 1: return "SELECT " + distinto + Lista(c, 1, 3) + " FROM " + t.nombre + Donde(c) + (Moneda() ? " ORDER BY ID" : "");
            case 2: {
                // TOP only over an order by the key: the rows it keeps are known.
                const QString top = Moneda() ? "TOP " + QString::number(1 + E(3)) : "TOP (" + QString::number(1 + E(3)) + ")";
                return "SELECT " + top + " ID, " + Lista(c, 1, 2) + " FROM " + t.nombre + Donde(c) + " ORDER BY ID" + (Moneda() ? " DESC" : "");
            }
            case 3: case 4: {
                // A derived table, or the same as a CTE: its columns (some made of literals)
                // read by the outer statement.
                Contexto d{Moneda() ? QStringLiteral("d.") : QString(), {{QStringLiteral("ID"), kInt}}};
                QString interior = "SELECT ID";
                for (int i = 0, k = 1 + E(3); i < k; ++i) {
                    const Columna& col = Uno(c.columnas);
                    if (E(4) == 0) {
                        const QString nombre = "L" + QString::number(i + 1);
                        interior += ", " + Marca(E(kTipos)) + " AS " + nombre;
                        d.columnas.push_back({nombre, kSinTipo});
                    } else if (std::none_of(d.columnas.begin(), d.columnas.end(), [&](const Columna& x) { return x.nombre == col.nombre; })) {
                        interior += ", " + col.nombre;
                        d.columnas.push_back(col);
                    }
                }
                interior += " FROM " + t.nombre + Donde(c);
                const QString lista = Lista(d, 1, 3);
                if (E(3) == 0 || d.prefijo.isEmpty()) {
                    Contexto w = d;
                    w.prefijo.clear();
                    return "WITH w AS (" + interior + ") SELECT " + Lista(w, 1, 3) + " FROM w" + Donde(w) + (Moneda() ? " ORDER BY ID" : "");
                }
                return "SELECT " + distinto + lista + " FROM (" + interior + ") d" + Donde(d) + (distinto.isEmpty() && Moneda() ? " ORDER BY ID" : "");
            }
            case 5: {
                const Tabla& u = UnaTabla();
                const Contexto cu = ContextoDe(u);
                const int k = 1 + E(2);
                QStringList x, y;
                for (int i = 0; i < k; ++i) {
                    x << (E(3) ? Uno(c.columnas).nombre : Marca(E(kTipos)));
                    y << (E(3) ? Uno(cu.columnas).nombre : Marca(E(kTipos)));
                }
                return "SELECT " + x.join(", ") + " FROM " + t.nombre + Donde(c) + (Moneda() ? " UNION ALL " : " UNION ") + "SELECT " +
                       y.join(", ") + " FROM " + u.nombre + Donde(cu);
            }
            case 6: {
                const Tabla& u = UnaTabla();
                const Contexto ca = ContextoDe(t, QStringLiteral("a."));
                const Contexto cb = ContextoDe(u, QStringLiteral("b."));
                return "SELECT a.ID, " + Lista(ca, 1, 2) + ", " + Lista(cb, 1, 1) + " FROM " + t.nombre + " a " +
                       (Moneda() ? "INNER" : "LEFT") + " JOIN " + u.nombre + " b ON a.ID = b.ID" + Donde(ca);
            }
            case 7: {
                const Columna& col = Uno(c.columnas);
                // (the sum of a money or decimal column)
                if (E(3) == 0 && (col.tipo == kMoney || col.tipo == kDecimal))
                    return "SELECT SUM(" + col.nombre + ") AS S, COUNT(*) AS N FROM " + t.nombre + Donde(c);
                if (Moneda()) return "SELECT COUNT(*) AS N, MAX(" + col.nombre + ") AS MX, MIN(" + col.nombre + ") FROM " + t.nombre + Donde(c);
                return "SELECT " + col.nombre + ", COUNT(*) AS N FROM " + t.nombre + Donde(c) + " GROUP BY " + col.nombre;
            }
            case 8: return "SELECT * FROM " + t.nombre + Donde(c) + (Moneda() ? " ORDER BY ID DESC" : "");
            case 9: return "SELECT * FROM " + t.nombre + " WITH (NOLOCK)" + Donde(c) + " ORDER BY ID";
            default: {
                // Literals alone, without a table.
                static const char* const f[] = {"{v}", "CAST({v} AS %1)", "ISNULL({v}, {v})", "CONVERT(%1, {v})",
                                                "CASE WHEN {v} = {v} THEN {v} ELSE {n} END", "{n} + {v}", "{v} + {v}"};
                QStringList s;
                for (int i = 0, k = 1 + E(3); i < k; ++i) {
                    QString e = QString::fromLatin1(f[E(7)]);
                    if (e.contains(QLatin1String("%1"))) e = e.arg(TipoAlAzar());
                    if (Moneda()) e += " AS K" + QString::number(i + 1);
                    s << e;
                }
                return "SELECT " + s.join(", ");
            }
        }
    }

    QString Asignacion(const Contexto& c) {
        const Columna& col = c.columnas.size() > 1 ? c.columnas[static_cast<size_t>(1 + E(static_cast<int>(c.columnas.size()) - 1))] : c.columnas[0];
        const QString n = col.nombre;
        switch (E(7)) {
            case 0: case 1: return n + " = " + Marca(col.tipo);
            case 2: return n + " = ISNULL(" + n + ", " + Marca(col.tipo) + ")";
            case 3: return n + " = CASE WHEN " + Condicion(c, 2) + " THEN " + Marca(col.tipo) + " ELSE " + n + " END";
            case 4: return n + " = CAST({v} AS " + TipoAlAzar() + ")";
            case 5: if (col.tipo == kInt) return n + " = " + Cadena(c); [[fallthrough]];
            default: return n + " = {v}";
        }
    }

    QString Escritura() {
        const Tabla& t = UnaTabla();
        const Contexto c = ContextoDe(t);
        const QString into = Moneda() ? QStringLiteral("INSERT INTO ") : QStringLiteral("INSERT ");
        switch (E(9)) {
            case 0: case 1: {
                QString cols = "ID", vals = "{i}";
                for (const Columna& col : t.columnas)
                    if (Moneda()) {
                        cols += ", " + col.nombre;
                        vals += ", " + (E(8) ? Marca(col.tipo) : QStringLiteral("NULL"));
                    }
                return into + t.nombre + " (" + cols + ") VALUES (" + vals + ")";
            }
            case 2: {
                QString vals = "{i}";
                for (const Columna& col : t.columnas) vals += ", " + Marca(col.tipo);
                return into + t.nombre + " VALUES (" + vals + ")";
            }
            case 3: {
                const Tabla& u = UnaTabla();
                const Contexto cu = ContextoDe(u);
                if (t.columnas.empty()) return into + t.nombre + " (ID) SELECT ID + {i} FROM " + u.nombre + Donde(cu);
                const Columna& col = Uno(t.columnas);
                const QString origen = E(3) ? Uno(cu.columnas).nombre : Marca(col.tipo);
                return into + t.nombre + " (ID, " + col.nombre + ") SELECT ID + " + QString::number(30 + E(40)) + ", " + origen +
                       " FROM " + u.nombre + Donde(cu);
            }
            case 4: {
                QString cols = "ID", a = "{i}", b = "{i}";
                for (const Columna& col : t.columnas)
                    if (Moneda()) {
                        cols += ", " + col.nombre;
                        a += ", " + Marca(col.tipo);
                        b += ", " + Marca(col.tipo);
                    }
                return into + t.nombre + " (" + cols + ") SELECT " + a + " UNION ALL SELECT " + b;
            }
            case 5: case 6: {
                QString s = "UPDATE " + t.nombre + " SET " + Asignacion(c);
                if (Moneda()) s += ", " + Asignacion(c);
                return s + Donde(c);
            }
            case 7: return (Moneda() ? "DELETE FROM " : "DELETE ") + t.nombre + " WHERE " + Condicion(c);
            default: {
                // A condition with a statement in each branch (its literals are rewritten
                // when the branch runs).
                const QString n = t.columnas.empty() ? QStringLiteral("ID") : Uno(t.columnas).nombre;
                const int tipo = t.columnas.empty() ? kInt : Uno(t.columnas).tipo;
                return QStringLiteral("IF %1EXISTS (SELECT 1 FROM %2 WHERE %3) UPDATE %2 SET %4 WHERE ID = {i} ELSE INSERT INTO %2 (ID, %5) VALUES ({i}, %6)")
                    .arg(Moneda() ? QStringLiteral("NOT ") : QString(), t.nombre, Condicion(c, 1), Asignacion(c), n, Marca(tipo));
            }
        }
    }

    // A batch the program sends: statements one per line.
    QString Lote() {
        QStringList s;
        if (E(4) == 0) s << QStringLiteral("SET NOCOUNT ON");
        for (int i = 0, k = 2 + E(3); i < k; ++i) {
            switch (E(5)) {
                case 0: {
                    // (a CTE after another statement needs the semicolon before it)
                    const QString c = Consulta();
                    s << (c.startsWith(QLatin1String("WITH ")) ? ";" + c : c);
                    break;
                }
                case 1: s << DePrograma(kCambiosPrograma); break;
                default: s << Escritura(); break;
            }
        }
        return s.join(Moneda() ? QStringLiteral("\r\n") : QStringLiteral("\n"));
    }
    QString LoteConTransaccion() {
        QStringList s{QStringLiteral("BEGIN TRANSACTION")};
        for (int i = 0, k = 1 + E(3); i < k; ++i) s << (E(4) ? Escritura() : DePrograma(kCambiosPrograma));
        s << (E(4) ? QStringLiteral("ROLLBACK TRANSACTION") : QStringLiteral("COMMIT TRANSACTION"));
        return s.join(QStringLiteral("\r\n"));
    }

    // --- transactions

    void Transaccion() {
        if (!banco_.EnTransaccion()) {
            switch (E(3)) {
                case 0: return Hacer(QStringLiteral("tx-api"));
                case 1: return Hacer(QStringLiteral("tx BEGIN TRANSACTION"));
                default: return Hacer("tx " + Escapar(Llenar("BEGIN TRANSACTION\r\n" + Escritura(), d_)));
            }
        }
        const bool deshacer = E(4) != 0;
        switch (E(3)) {
            case 0: Hacer(deshacer ? QStringLiteral("fin-api rollback") : QStringLiteral("fin-api commit")); break;
            case 1: Hacer(deshacer ? QStringLiteral("fin ROLLBACK TRANSACTION") : QStringLiteral("fin COMMIT TRANSACTION")); break;
            default: {
                const QString s = Llenar(Escritura(), d_) + "\r\n" + (deshacer ? "ROLLBACK TRANSACTION" : "COMMIT TRANSACTION");
                Hacer("fin " + Escapar(s));
                break;
            }
        }
    }

    // The program's application: the batch with its BEGIN TRANSACTION, then COMMIT or
    // ROLLBACK sent alone.
    void Aplicacion() {
        if (banco_.EnTransaccion()) return Transaccion();
        Hacer("tx " + Escapar(Llenar(QString::fromUtf8(kLoteAplicacion), d_)));
        if (!banco_.EnTransaccion()) return;
        const bool deshacer = E(3) == 0;
        Hacer(deshacer ? QStringLiteral("fin ROLLBACK TRANSACTION") : QStringLiteral("fin COMMIT TRANSACTION"));
    }

    // --- changes of the schema

    // (`otra`: by the second connection, as many changes as the rollback took back.)
    void CambioDeEsquema(bool otra = false) {
        // By A's second connection (as another workstation), or by A's own; inside a
        // transaction only by A's own.
        const QString orden = (otra || E(3)) && (!banco_.EnTransaccion() || E(4) == 0) ? QStringLiteral("otra") : QStringLiteral("ab");
        foco_ = E(static_cast<int>(tablas_.size()));
        Tabla& t = tablas_[static_cast<size_t>(foco_)];
        Tabla nueva = t;
        QStringList sentencias;
        int clase = E(4);
        if (otra && deuda_ == 1) clase = 2 + E(2);
        else if (otra && deuda_ == 2) clase = 0;
        switch (clase) {
            case 0: case 1: {
                // Dropped and made again with a column of another type (empty, or with a
                // few rows).
                if (!nueva.columnas.empty()) {
                    Columna& col = nueva.columnas[static_cast<size_t>(E(static_cast<int>(nueva.columnas.size())))];
                    const int antes = col.tipo;
                    col.tipo = E(kTipos);
                    if (col.tipo == antes) col.tipo = antes == kDatetime ? kVarchar : kDatetime;
                }
                sentencias << "DROP TABLE " + t.nombre << CrearTabla(nueva);
                for (int i = 0, k = E(3); i < k; ++i) {
                    QString cols = "ID", vals = QString::number(1 + i);
                    for (const Columna& col : nueva.columnas) {
                        cols += ", " + col.nombre;
                        vals += ", " + Llenar(Marca(col.tipo), d_);
                    }
                    sentencias << "INSERT INTO " + t.nombre + " (" + cols + ") VALUES (" + vals + ")";
                }
                break;
            }
            case 2: {
                if (nueva.agregadas >= 4) return Sentencia(QStringLiteral("ab"), Consulta());
                const int tipo = E(kTipos);
                const QString nombre = "X" + QString::number(++nueva.agregadas);
                QString s = "ALTER TABLE " + t.nombre + " ADD " + nombre + " " + kNombresTipo[tipo];
                switch (E(3)) {
                    case 0: s += " NULL"; break;
                    case 1: {
                        // (now and then, into an int, a default whose step leaves its type: the
                        // rows there stay NULL, a row that takes it later is refused)
                        const QString defecto = tipo == kInt && E(4) == 0 ? QStringLiteral("2147483647 + 1") : Llenar(Marca(tipo), d_);
                        s += " NULL CONSTRAINT DF_" + t.nombre + "_" + nombre + " DEFAULT (" + defecto + ")";
                        break;
                    }
                    default: s += " NOT NULL CONSTRAINT DF_" + t.nombre + "_" + nombre + " DEFAULT (" + Llenar(Marca(tipo), d_) + ")"; break;
                }
                nueva.columnas.push_back({nombre, tipo});
                sentencias << s;
                break;
            }
            default: {
                if (nueva.columnas.size() < 2) return Sentencia(QStringLiteral("ab"), Consulta());
                const size_t k = static_cast<size_t>(E(static_cast<int>(nueva.columnas.size())));
                sentencias << "ALTER TABLE " + t.nombre + " DROP COLUMN " + nueva.columnas[k].nombre;
                nueva.columnas.erase(nueva.columnas.begin() + static_cast<std::ptrdiff_t>(k));
                break;
            }
        }
        // One statement at a time, or all of them as one batch; a batch may go on with
        // statements that read or write the table as changed.
        if (Moneda()) {
            for (const QString& s : sentencias) Hacer(orden + " " + Escapar(s));
        } else {
            if (Moneda()) {
                const Tabla guardada = t;
                t = nueva;
                for (int i = 0, k = 1 + E(2); i < k; ++i) {
                    const QString c = E(3) ? Escritura() : Consulta();
                    sentencias << Llenar(c.startsWith(QLatin1String("WITH ")) ? ";" + c : c, d_);
                }
                t = guardada;
            }
            Hacer(orden + " " + Escapar(sentencias.join(QStringLiteral("\r\n"))));
        }
        // (Both sides agreed, so the change was made, or was not, on both; the tables
        // are read back from A to know which.)
        t = nueva;
        Releer(t);
        // A batch run before, run again against the new schema.
        if (!historia_.empty() && Moneda()) Repetir();
    }

    // The columns of a table as the database has them now (a change that failed left
    // the table as it was; both sides agreed, so B's file tells).
    void Releer(Tabla& t) {
        t.columnas.clear();
        for (const auto& [nombre, declarado] : banco_.Columnas(t.nombre)) {
            if (nombre.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) continue;
            t.columnas.push_back({nombre, TipoDeclarado(declarado)});
        }
    }
    static int TipoDeclarado(const QString& d) {
        const QString t = d.toLower();
        if (t.startsWith(QLatin1String("smalldatetime"))) return kSmalldatetime;
        if (t.startsWith(QLatin1String("datetime")) || t.startsWith(QLatin1String("date"))) return kDatetime;
        if (t.startsWith(QLatin1String("nvarchar"))) return kNvarchar;
        if (t.startsWith(QLatin1String("nchar"))) return kNchar;
        if (t.startsWith(QLatin1String("char"))) return kChar;
        if (t.startsWith(QLatin1String("bit"))) return kBit;
        if (t.contains(QLatin1String("char")) || t.contains(QLatin1String("text"))) return kVarchar;
        if (t.startsWith(QLatin1String("int"))) return kInt;
        if (t.startsWith(QLatin1String("decimal")) || t.startsWith(QLatin1String("numeric"))) return kDecimal;
        if (t.startsWith(QLatin1String("money"))) return kMoney;
        if (t.startsWith(QLatin1String("float")) || t.startsWith(QLatin1String("real"))) return kFloat;
        return kSinTipo;
    }

    // --- reads left open

    void AbrirLectura() {
        if (banco_.Abiertas() >= 2) return LeerAbierta();
        const QString forma = E(3) ? Consulta() : DePrograma(kConsultasPrograma);
        Sentencia(QStringLiteral("abrir"), forma);
    }
    void LeerAbierta() {
        if (banco_.Abiertas() == 0) return AbrirLectura();
        Hacer(QStringLiteral("leer %1 %2").arg(E(banco_.Abiertas())).arg(1 + E(3)));
    }
    void CerrarLectura() {
        if (banco_.Abiertas() == 0) return AbrirLectura();
        Hacer((Moneda() ? QStringLiteral("cerrar %1") : QStringLiteral("soltar %1")).arg(E(banco_.Abiertas())));
    }

    FuzzedDataProvider& d_;
    Banco& banco_;
    std::vector<Tabla> tablas_;
    Tabla vista_;               // the view, as ParaLeer last gave it
    std::deque<std::pair<QString, QString>> historia_;  // (form, text) of the statements run
    bool revertido_ = false;    // a rollback took the schema back, and A has run nothing since
    int foco_ = -1;             // the table changed last
    int versionEnTransaccion_ = -1;  // the schema version A saw last inside the transaction
    int deuda_ = 0;             // what a rollback took the version back by
};

}  // namespace

// The demo company and the starting database are made once, before the inputs (that
// takes longer than one input may). The workstation clock is fixed: getdate() and the
// columns it fills give the same on both sides.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::IniciarQt();
    plataforma::Entorno::FijarReloj([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0)); });
    Plantilla();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
    static const bool guiones = qEnvironmentVariableIntValue("KAL_ORACULO_GUIONES") != 0;
    if (n > 4096 && !guiones) return 0;
    static Banco* banco = new Banco;
    banco->Empezar();
    if (guiones) {
        const QStringList lineas =
            QString::fromUtf8(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(n)).split(QLatin1Char('\n'));
        int pasos = 0;
        for (QString l : lineas) {
            if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
            if (l.isEmpty() || l.startsWith(QLatin1String("--"))) continue;
            if (++pasos > 200) break;
            banco->Paso(l);
        }
        if (banco->EnTransaccion()) banco->Paso(QStringLiteral("fin-api rollback"));
        banco->CerrarAbiertas();
    } else {
        FuzzedDataProvider d(datos, n);
        Generador g(d, *banco);
        g.Correr(48, 80);
    }
    banco->Terminar();
    return 0;
}
