// The server's answers, case by case, through every kind of read: Execute, the
// client (static) recordset and the forward-only recordset each give the same rows,
// values and field types, and Execute the server's count of rows affected. Each
// case runs on a fresh database for each kind of read: its set-up, its statement
// (through that read), and the query that reads back what a statement that writes
// left (through the same read).
#include "platform/ado/ado.h"
#include "support/soporte.h"
#include "support/tres_lecturas.h"

#include <QDateTime>

#include <optional>
#include <vector>

using namespace ado;
using soporte::Lectura;

namespace {

// A step of a case's set-up, on one of the two connections `a` and `b` to the same
// file; `abierta`: the statement is opened as a forward-only recordset on `b` and
// left open on its first row (a read that holds its snapshot).
struct PasoPrevio {
    char conexion = 'b';
    QString sql;
    bool abierta = false;
};

constexpr long kSinContar = -2;  // RecordsAffected not looked at
// A field type that stands for any text type (char or varchar, narrow or wide): for
// an expression, what a case looks at is that it is a text, not a date.
constexpr int kTexto = -1;

struct Caso {
    const char* nombre;
    std::vector<PasoPrevio> previos;
    const char* sentencia;  // run on `b`
    long afectadas = kSinContar;  // Execute's RecordsAffected
    // The rows read: those of the statement, or when `consulta` is given, of it
    // (run on `b` after the statement). An empty `tipos`: no rows are returned.
    const char* consulta = nullptr;
    std::vector<int> tipos;
    std::vector<std::vector<QVariant>> filas;
    // The server refuses the statement: its native error number (nothing written:
    // `consulta`, when given, reads what stands after the failure).
    long error = 0;
};

const QVariant kNulo;
QVariant Fecha(int a, int m, int d, int h = 0, int mi = 0) { return QDateTime(QDate(a, m, d), QTime(h, mi)); }
QVariant Texto(const char* t) { return QString::fromUtf8(t); }
QVariant Entero(qlonglong v) { return v; }

class RespuestasServidor : public soporte::PruebaConCarpeta {
protected:
    void Comprobar(const Caso& c, Lectura lectura, int vez) {
        SCOPED_TRACE(std::string(c.nombre) + " — " + soporte::NombreLectura(lectura));
        const QString archivo = Ruta(QStringLiteral("r%1.sqlite").arg(vez));
        auto a = soporte::AbrirEmbebida(archivo);
        auto b = soporte::AbrirEmbebida(archivo);
        std::vector<RecordsetPtr> abiertas;
        for (const PasoPrevio& p : c.previos) {
            if (p.abierta) {
                abiertas.push_back(soporte::Leer(b, p.sql, Lectura::Adelante));
                ASSERT_FALSE(abiertas.back()->Eof()) << p.sql.toStdString();
            } else {
                (p.conexion == 'a' ? a : b)->Execute(p.sql);
            }
        }
        long afectadas = kSinContar;
        RecordsetPtr rs;
        if (c.error != 0) {
            soporte::EsperarError(b, QString::fromUtf8(c.sentencia), lectura, c.error, [&](const plataforma::ErrorVB& e) {
                // (a name the database does not have: an error in the command, not a value)
                EXPECT_EQ(e.Number, c.error == 207    ? DB_E_ERRORSINCOMMAND
                                    : c.error == 8152 ? DB_E_DATAOVERFLOW
                                    : c.error == 2627 ? DB_E_INTEGRITYVIOLATION
                                                      : DB_E_CANTCONVERTVALUE)
                    << e.Description.toStdString();
            }, false, &afectadas);
            if (!c.consulta) return;
        } else {
            rs = soporte::Leer(b, QString::fromUtf8(c.sentencia), lectura, &afectadas);
        }
        if (lectura == Lectura::Execute && c.afectadas != kSinContar) {
            EXPECT_EQ(afectadas, c.afectadas);
        }
        if (c.consulta) rs = soporte::Leer(b, QString::fromUtf8(c.consulta), lectura);
        if (c.tipos.empty()) {
            EXPECT_EQ(rs->State(), adStateClosed);
            return;
        }
        soporte::CompararFilas(rs, c.tipos, c.filas, soporte::TipoComodin::CualquierTexto, soporte::Comparacion::PorTipo);
    }

    void ComprobarTodas(const std::vector<Caso>& casos) {
        soporte::PorCadaLectura(casos, [&](const Caso& c, Lectura l, int vez) { Comprobar(c, l, vez); });
    }
};

// A table Q whose column A changes its type under an open read of `b`.
std::vector<PasoPrevio> CambioBajoLectura(const char* antes, const char* despues) {
    return {
        {'a', QStringLiteral("CREATE TABLE Q (ID int NOT NULL, A %1 NULL)").arg(antes)},
        {'a', "INSERT INTO Q (ID) VALUES (1)"},
        {'a', "INSERT INTO Q (ID) VALUES (2)"},
        {'b', "SELECT ID FROM Q ORDER BY ID", true},
        {'a', "DROP TABLE Q"},
        {'a', QStringLiteral("CREATE TABLE Q (ID int NOT NULL, A %1 NULL)").arg(despues)},
    };
}

const std::vector<PasoPrevio> kTablaT7 = {
    {'b', "CREATE TABLE T7 (ID int NOT NULL, X varchar(10) NULL)"},
    {'b', "INSERT INTO T7 (ID, X) VALUES (1, 'a')"},
    {'b', "INSERT INTO T7 (ID, X) SELECT ID + 1, 'b' FROM T7"},
    {'b', "INSERT INTO T7 (ID, X) SELECT ID + 2, 'c' FROM T7"},  // two rows: 1..4 in all
};

// Two tables whose column X is a text in one and a date in the other.
const std::vector<PasoPrevio> kTablasXAXB = {
    {'b', "CREATE TABLE XA (ID int NOT NULL, X varchar(20) NULL)"},
    {'b', "CREATE TABLE XB (ID int NOT NULL, X datetime NULL)"},
    {'b', "INSERT INTO XA (ID, X) VALUES (1, 'abc')"},
    {'b', "INSERT INTO XB (ID, X) VALUES (1, '31/12/2024')"},
    {'b', "CREATE TABLE TU (V varchar(20), F datetime)"},
    {'b', "CREATE TABLE TD (ID int NOT NULL, D decimal(12,2) NULL, M money NULL, V varchar(10) NULL, S smalldatetime NULL, "
          "F datetime NULL)"},
};

const std::vector<PasoPrevio> kTablaTE = {
    {'b', "CREATE TABLE TE (ID int NOT NULL, V varchar(20) NULL, N int NULL, F datetime NULL)"},
    {'b', "INSERT INTO TE (ID, V, N, F) VALUES (1, 'abc', NULL, NULL)"},
    {'b', "INSERT INTO TE (ID, V, N, F) VALUES (2, '2024-12-31', 3, '15/03/2024 10:30')"},
    {'b', "INSERT INTO TE (ID, V, N, F) VALUES (3, NULL, 4, '16/03/2024')"},
};

}  // namespace

// A change of the schema made by another connection while this one holds a read
// open: the statement that writes next is read against the table as it is now.
TEST_F(RespuestasServidor, EsquemaCambiadoPorOtraConexionBajoUnaLecturaAbierta) {
    ComprobarTodas({
        {"un varchar que pasa a ser datetime", CambioBajoLectura("varchar(20)", "datetime"),
         "INSERT INTO Q (ID, A) VALUES (4, '31/12/2024')", 1, "SELECT ID, A FROM Q",
         {adInteger, adDBTimeStamp}, {{Entero(4), Fecha(2024, 12, 31)}}},
        {"un datetime que pasa a ser varchar", CambioBajoLectura("datetime", "varchar(20)"),
         "INSERT INTO Q (ID, A) VALUES (4, '31/12/2024')", 1, "SELECT ID, A FROM Q",
         {adInteger, adVarChar}, {{Entero(4), Texto("31/12/2024")}}},
        {"un lote que abre una transacción", CambioBajoLectura("varchar(20)", "datetime"),
         "BEGIN TRANSACTION\r\nINSERT INTO Q (ID, A) VALUES (4, '31/12/2024')\r\nCOMMIT TRANSACTION", 1, "SELECT ID, A FROM Q",
         {adInteger, adDBTimeStamp}, {{Entero(4), Fecha(2024, 12, 31)}}},
        {"una comparación después del cambio", CambioBajoLectura("varchar(20)", "datetime"),
         "INSERT INTO Q (ID, A) VALUES (4, '31/12/2024 10:30')", 1,
         "SELECT ID FROM Q WHERE A >= '31/12/2024' AND A < '01/01/2025'", {adInteger}, {{Entero(4)}}},
    });
}

// What Execute gives as RecordsAffected: -1 for a statement that counts no rows
// (also right after one that did), 0 for a change that matched nothing, and for a
// batch the count of the last statement that counts rows.
TEST_F(RespuestasServidor, FilasAfectadas) {
    ComprobarTodas({
        {"CREATE TABLE tras un INSERT de dos filas", kTablaT7, "CREATE TABLE T8 (ID int NOT NULL)", -1, nullptr, {}, {}},
        {"CREATE INDEX", kTablaT7, "CREATE INDEX IX_T7 ON T7 (X)", -1, nullptr, {}, {}},
        {"CREATE VIEW", kTablaT7, "CREATE VIEW V_T7 AS SELECT ID FROM T7", -1, nullptr, {}, {}},
        {"ALTER TABLE", kTablaT7, "ALTER TABLE T7 ADD Y int NULL", -1, nullptr, {}, {}},
        {"DROP TABLE", kTablaT7, "DROP TABLE T7", -1, nullptr, {}, {}},
        {"UPDATE de dos filas", kTablaT7, "UPDATE T7 SET X = 'z' WHERE ID > 2", 2, "SELECT COUNT(*) AS N FROM T7 WHERE X = 'z'",
         {adInteger}, {{Entero(2)}}},
        {"UPDATE que no encuentra filas", kTablaT7, "UPDATE T7 SET X = 'z' WHERE ID = 99", 0, nullptr, {}, {}},
        {"DELETE que no encuentra filas", kTablaT7, "DELETE FROM T7 WHERE ID = 99", 0, nullptr, {}, {}},
        {"INSERT ... SELECT sin filas", kTablaT7, "INSERT INTO T7 (ID, X) SELECT ID, X FROM T7 WHERE ID = 99", 0, nullptr, {}, {}},
        {"DELETE de cuatro filas", kTablaT7, "DELETE T7", 4, nullptr, {}, {}},
        {"un SELECT tras un INSERT", kTablaT7, "SELECT ID FROM T7 WHERE ID = 1", -1, nullptr, {adInteger}, {{Entero(1)}}},
        {"un lote: INSERT de dos filas y CREATE TABLE", kTablaT7,
         "INSERT INTO T7 (ID, X) SELECT ID + 10, X FROM T7 WHERE ID <= 2\r\nCREATE TABLE T8 (ID int NOT NULL)", 2, nullptr, {}, {}},
        {"un lote: CREATE TABLE y UPDATE que no encuentra filas", kTablaT7,
         "CREATE TABLE T8 (ID int NOT NULL)\r\nUPDATE T7 SET X = 'z' WHERE ID = 99", 0, nullptr, {}, {}},
    });
}

// Names read by the query block they stand in; SQL Server's unambiguous date forms;
// values kept as their column keeps them.
TEST_F(RespuestasServidor, ComoLoLeeYLoGuardaElServidor) {
    ComprobarTodas({
        {"un alias por miembro de un UNION", kTablasXAXB,
         "SELECT 'B' AS S, t.ID FROM XB t WHERE t.X = '31/12/2024' UNION ALL SELECT 'A', t.ID FROM XA t WHERE t.X = 'abc'",
         kSinContar, nullptr, {kTexto, adInteger}, {{Texto("B"), Entero(1)}, {Texto("A"), Entero(1)}}},
        {"un alias por subconsulta", kTablasXAXB,
         "SELECT COUNT(*) AS N FROM XA WHERE EXISTS (SELECT 1 FROM XB t WHERE t.X = '31/12/2024') AND EXISTS (SELECT 1 FROM XA t "
         "WHERE t.X = 'abc')",
         kSinContar, nullptr, {adInteger}, {{Entero(1)}}},
        {"INSERT ... SELECT ... UNION ALL", kTablasXAXB,
         "INSERT INTO TU (V, F) SELECT '31/12/2024', '31/12/2024' UNION ALL SELECT '31/12/2024', '31/12/2024'", 2,
         "SELECT V, F FROM TU", {adVarChar, adDBTimeStamp},
         {{Texto("31/12/2024"), Fecha(2024, 12, 31)}, {Texto("31/12/2024"), Fecha(2024, 12, 31)}}},
        {"'20241231' en un datetime", kTablasXAXB, "INSERT INTO XB (ID, X) VALUES (2, '20241231 10:30')", 1,
         "SELECT ID FROM XB WHERE X >= '20241231' AND X < '20250101' ORDER BY ID", {adInteger}, {{Entero(1)}, {Entero(2)}}},
        {"'2024-12-31T10:30:00' en un datetime", kTablasXAXB, "UPDATE XB SET X = '2024-12-31T10:30:00'", 1, "SELECT X FROM XB",
         {adDBTimeStamp}, {{Fecha(2024, 12, 31, 10, 30)}}},
        {"'' en un datetime", kTablasXAXB, "INSERT INTO XB (ID, X) VALUES (3, '')", 1, "SELECT X FROM XB WHERE ID = 3",
         {adDBTimeStamp}, {{Fecha(1900, 1, 1)}}},
        {"decimal, money, varchar y smalldatetime", kTablasXAXB,
         "INSERT INTO TD (ID, D, M, V, S) VALUES (1, 14.999, 14.99995, 1.50, '31/12/2024 10:29:31')", 1,
         "SELECT D, M, V, S FROM TD", {adNumeric, adCurrency, adVarChar, adDBTimeStamp},
         {{15.0, 15.0, Texto("1.50"), Fecha(2024, 12, 31, 10, 30)}}},
        {"0.005 en un decimal(12,2)", kTablasXAXB, "INSERT INTO TD (ID, D) VALUES (2, 0.005)", 1, "SELECT D FROM TD",
         {adNumeric}, {{0.01}}},
    });
}

// A column without a declared type has one type in every kind of read: an integer
// expression whose first row is NULL is an integer, a text column whose later
// values look like dates stays a text.
TEST_F(RespuestasServidor, UnTipoPorColumnaEnCadaLectura) {
    ComprobarTodas({
        {"ISNULL de un texto y un producto de enteros, NULL en la primera fila", kTablaTE,
         "SELECT ISNULL(V, '') AS W, N * 2 AS D FROM TE ORDER BY ID", kSinContar, nullptr,
         {kTexto, adInteger},
         {{Texto("abc"), kNulo}, {Texto("2024-12-31"), Entero(6)}, {Texto(""), Entero(8)}}},
        {"sólo NULL", kTablaTE, "SELECT N * 2 AS D FROM TE WHERE N IS NULL", kSinContar, nullptr, {adInteger}, {{kNulo}}},
        {"sin filas", kTablaTE, "SELECT N * 2 AS D FROM TE WHERE ID = 99", kSinContar, nullptr, {adInteger}, {}},
        // what the values alone cannot tell: a column of only NULLs, or none, of an
        // expression whose type the statement does not say
        {"sólo NULL, sin tipo", kTablaTE, "SELECT NULL AS D FROM TE WHERE N IS NULL", kSinContar, nullptr, {adVarWChar}, {{kNulo}}},
        {"el MAX de un datetime, NULL en la primera fila", kTablaTE, "SELECT ID, MAX(F) AS M FROM TE GROUP BY ID ORDER BY ID",
         kSinContar, nullptr, {adInteger, adDBTimeStamp},
         {{Entero(1), kNulo}, {Entero(2), Fecha(2024, 3, 15, 10, 30)}, {Entero(3), Fecha(2024, 3, 16)}}},
    });
}

// The type of an expression comes from the statement, not from its values: a text
// that looks like a date on the first row is still a text. The values cannot tell,
// so this needs the column types the statement's rewrite works out.
TEST_F(RespuestasServidor, TextoConFormaDeFechaEnLaPrimeraFila) {
    ComprobarTodas({
        {"ISNULL de un texto con forma de fecha", kTablaTE,
         "SELECT ISNULL(V, '') AS W, N * 2 AS D FROM TE WHERE ID >= 2 ORDER BY ID", kSinContar, nullptr,
         {kTexto, adInteger}, {{Texto("2024-12-31"), Entero(6)}, {Texto(""), Entero(8)}}},
    });
}

namespace {

// The tables of the corners below: X is a text in XA and a date in XB.
const std::vector<PasoPrevio> kEsquinas = {
    {'b', "CREATE TABLE XA (ID int NOT NULL, X varchar(20) NULL)"},
    {'b', "CREATE TABLE XB (ID int NOT NULL, X datetime NULL, N int NULL, D decimal(12,2) NULL)"},
    {'b', "INSERT INTO XA (ID, X) VALUES (2, '31/12/2024')"},
    {'b', "INSERT INTO XB (ID, X) VALUES (1, '31/12/2024')"},
};
std::vector<PasoPrevio> Con(std::vector<PasoPrevio> previos, std::initializer_list<PasoPrevio> mas) {
    previos.insert(previos.end(), mas);
    return previos;
}
const char* const kLeerXB = "SELECT ID, X, N, D FROM XB ORDER BY ID";
const std::vector<int> kTiposXB = {adInteger, adDBTimeStamp, adInteger, adNumeric};
const std::vector<std::vector<QVariant>> kFilasXB = {{Entero(1), Fecha(2024, 12, 31), kNulo, kNulo}};

}  // namespace

// What the connection kept from an earlier statement is not used once what it was
// made under changed: the schema (also within a batch already split, under an open
// read, and after a rollback brought the schema's version number back), or the
// types the statement's rewrite worked out for its columns.
TEST_F(RespuestasServidor, LoGuardadoSigueAlEsquemaYALosTipos) {
    const std::vector<PasoPrevio> lote = {
        {'b', "CREATE TABLE T (K varchar(5) NULL)"},
        {'b', "INSERT INTO T (K) VALUES ('x')"},
        {'b', "CREATE TABLE U (D datetime NULL)"},
        {'b', "UPDATE T SET K='a' WHERE K='zz'\r\nINSERT INTO U (D) VALUES ('20240102')"},
        {'b', "SELECT K FROM T", true},
        {'a', "DROP TABLE U"},
        {'a', "CREATE TABLE U (D varchar(20) NULL)"},
    };
    ComprobarTodas({
        {"la segunda sentencia de un lote tras un cambio de la tabla", lote,
         "UPDATE T SET K='a' WHERE K='zz'\r\nINSERT INTO U (D) VALUES ('20240102')", 1, "SELECT D FROM U", {adVarChar},
         {{Texto("20240102")}}},
        {"money después de decimal(19,4)", {{'b', "SELECT CAST(1 AS decimal(19,4)) AS M"}}, "SELECT CAST(1 AS money) AS M",
         kSinContar, nullptr, {adCurrency}, {{1.0}}},
        {"decimal(19,4) después de money", {{'b', "SELECT CAST(1 AS money) AS M"}}, "SELECT CAST(1 AS decimal(19,4)) AS M",
         kSinContar, nullptr, {adNumeric}, {{1.0}}},
        {"un cambio deshecho y otro de otra conexión",
         {{'b', "CREATE TABLE Q (ID int NOT NULL)"},
          {'b', "BEGIN TRANSACTION"},
          {'b', "ALTER TABLE Q ADD Y1 datetime NULL"},
          {'b', "ROLLBACK TRANSACTION"},
          {'a', "ALTER TABLE Q ADD Y2 varchar(20) NULL"}},
         "INSERT INTO Q (ID, Y2) VALUES (2,'31/12/2024')", 1, "SELECT Y2 FROM Q", {adVarChar}, {{Texto("31/12/2024")}}},
        {"un cambio deshecho y un decimal de otra conexión",
         {{'b', "CREATE TABLE Q (ID int NOT NULL)"},
          {'b', "BEGIN TRANSACTION"},
          {'b', "ALTER TABLE Q ADD Y1 datetime NULL"},
          {'b', "ROLLBACK TRANSACTION"},
          {'a', "ALTER TABLE Q ADD Y2 decimal(12,2) NULL"}},
         "INSERT INTO Q (ID, Y2) VALUES (2, 3.14159)", 1, "SELECT Y2 FROM Q", {adNumeric}, {{3.14}}},
        {"las columnas de * tras un cambio deshecho",
         {{'b', "CREATE TABLE Q (ID int NOT NULL)"},
          {'b', "INSERT INTO Q (ID) VALUES (1)"},
          {'b', "BEGIN TRANSACTION"},
          {'b', "ALTER TABLE Q ADD Y1 datetime NULL"},
          {'b', "SELECT * FROM Q WHERE ID > 0"},
          {'b', "ROLLBACK TRANSACTION"}},
         "SELECT * FROM Q WHERE ID > 0", kSinContar, nullptr, {adInteger}, {{Entero(1)}}},
    });
}

// A statement that writes, or a condition that decides what is written, sees the
// database as it is now, also while a read of the same connection holds an older
// snapshot open (another connection changed it meanwhile).
TEST_F(RespuestasServidor, LoQueEscribeVeLaBaseComoEsAhora) {
    const std::vector<PasoPrevio> previos = {
        {'b', "CREATE TABLE T (ID int NOT NULL)"},
        {'b', "INSERT INTO T (ID) VALUES (1)"},
        {'b', "INSERT INTO T (ID) VALUES (2)"},
        {'b', "CREATE TABLE U (ID int NOT NULL)"},
        {'b', "INSERT INTO U (ID) VALUES (5)"},
        {'b', "SELECT ID FROM T ORDER BY ID", true},
    };
    ComprobarTodas({
        {"una columna que otra conexión agregó", Con(previos, {{'a', "ALTER TABLE U ADD X1 money NULL"}}),
         "INSERT INTO U (ID, X1) VALUES (21, 0.1)", 1, "SELECT ID, X1 FROM U ORDER BY ID", {adInteger, adCurrency},
         {{Entero(5), kNulo}, {Entero(21), 0.1}}},
        {"una condición sobre filas que otra conexión borró", Con(previos, {{'a', "DELETE FROM U"}}),
         "IF EXISTS (SELECT 1 FROM U) UPDATE U SET ID = 0 ELSE INSERT INTO U (ID) VALUES (23)", 1, "SELECT ID FROM U",
         {adInteger}, {{Entero(23)}}},
    });
}

// A literal is read by the type of what it meets: a derived table's, a CTE's, a
// CASE's (by the precedence of its branches' types), ISNULL's (its first argument's,
// the second's after a bare NULL), a column's; where it meets nothing it stays a text.
TEST_F(RespuestasServidor, CadaExpresionTieneSuTipo) {
    ComprobarTodas({
        {"una tabla derivada de textos", kEsquinas, "SELECT d.ID FROM (SELECT ID, X FROM XA) d WHERE d.X = '31/12/2024'",
         kSinContar, nullptr, {adInteger}, {{Entero(2)}}},
        {"una CTE de textos", kEsquinas, "WITH t AS (SELECT ID, X FROM XA) SELECT t.ID FROM t WHERE t.X = '31/12/2024'",
         kSinContar, nullptr, {adInteger}, {{Entero(2)}}},
        {"una tabla derivada de fechas", kEsquinas, "SELECT d.ID FROM (SELECT ID, X FROM XB) d WHERE d.X = '20241231'",
         kSinContar, nullptr, {adInteger}, {{Entero(1)}}},
        {"un CASE que da una fecha", kEsquinas,
         "UPDATE XB SET X = CASE WHEN ID = 1 THEN '20250102' ELSE X END WHERE ID = 1", 1,
         "SELECT COUNT(*) AS N FROM XB WHERE X > '20250101'", {adInteger}, {{Entero(1)}}},
        {"ISNULL(NULL, texto) en un datetime", kEsquinas, "UPDATE XB SET X = ISNULL(NULL, '20250102') WHERE ID = 1", 1,
         "SELECT COUNT(*) AS N FROM XB WHERE X > '20250101'", {adInteger}, {{Entero(1)}}},
        {"INSERT ... SELECT de una tabla derivada", kEsquinas,
         "INSERT INTO XB (ID, X) SELECT ID, D FROM (SELECT 7 AS ID, '20250102' AS D) t", 1,
         "SELECT COUNT(*) AS N FROM XB WHERE X > '20250101'", {adInteger}, {{Entero(1)}}},
        {"un literal y su largo", kEsquinas, "SELECT '31/12/2024' AS L, LEN('31/12/2024') AS N", kSinContar, nullptr,
         {kTexto, adInteger}, {{Texto("31/12/2024"), Entero(10)}}},
        {"CONVERT a varchar", kEsquinas, "SELECT CONVERT(varchar(20), '31/12/2024') AS C", kSinContar, nullptr, {kTexto},
         {{Texto("31/12/2024")}}},
        {"ISNULL de un texto", Con(kEsquinas, {{'b', "INSERT INTO XA (ID, X) VALUES (3, NULL)"}}),
         "SELECT ISNULL(XA.X, '31/12/2024') AS C FROM XA ORDER BY ID", kSinContar, nullptr, {kTexto},
         {{Texto("31/12/2024")}, {Texto("31/12/2024")}}},
        {"un año solo, comparado con un datetime", kEsquinas, "SELECT COUNT(*) AS N FROM XB WHERE X > '2024'", kSinContar,
         nullptr, {adInteger}, {{Entero(1)}}},
    });
}

// A value the server cannot convert into its column's type is refused with the
// server's error, and nothing is written; those it can convert are kept as it keeps
// them.
TEST_F(RespuestasServidor, ConversionesQueElServidorRechaza) {
    ComprobarTodas({
        {"un texto en un datetime", kEsquinas, "INSERT INTO XB (ID, X) VALUES (3, 'abc')", kSinContar, kLeerXB, kTiposXB,
         kFilasXB, 241},
        {"un día fuera de rango en un datetime", kEsquinas, "INSERT INTO XB (ID, X) VALUES (4, '31/02/2024')", kSinContar,
         kLeerXB, kTiposXB, kFilasXB, 242},
        {"un texto en un int", kEsquinas, "INSERT INTO XB (ID, N) VALUES (5, 'abc')", kSinContar, kLeerXB, kTiposXB,
         kFilasXB, 245},
        {"un texto en un decimal", kEsquinas, "INSERT INTO XB (ID, D) VALUES (5, 'xyz')", kSinContar, kLeerXB, kTiposXB,
         kFilasXB, 8114},
        {"un texto comparado con un datetime", kEsquinas, "SELECT ID FROM XB WHERE X = 'abc'", kSinContar, nullptr, {}, {},
         241},
        {"un decimal en un int", kEsquinas, "INSERT INTO XB (ID, N) VALUES (6, 1.5)", 1,
         "SELECT N FROM XB WHERE ID = 6", {adInteger}, {{Entero(1)}}},
        {"textos vacíos", kEsquinas, "INSERT INTO XB (ID, X, N) VALUES (7, '', '')", 1,
         "SELECT X, N FROM XB WHERE ID = 7", {adDBTimeStamp, adInteger}, {{Fecha(1900, 1, 1), Entero(0)}}},
        {"un texto vacío en un decimal", kEsquinas, "INSERT INTO XB (ID, D) VALUES (8, '')", kSinContar, kLeerXB, kTiposXB,
         kFilasXB, 8114},
        {"un número escrito como texto en un int", kEsquinas, "INSERT INTO XB (ID, N) VALUES (9, ' 12 ')", 1,
         "SELECT N FROM XB WHERE ID = 9", {adInteger}, {{Entero(12)}}},
        // The same refusals of a text column's value, converted as the rows are written.
        {"una columna de texto en un datetime", Con(kEsquinas, {{'b', "INSERT INTO XA (ID, X) VALUES (3, 'abc')"}}),
         "INSERT INTO XB (ID, X) SELECT ID, X FROM XA WHERE ID = 3", kSinContar, kLeerXB, kTiposXB, kFilasXB, 241},
        {"una columna de texto en un int", Con(kEsquinas, {{'b', "INSERT INTO XA (ID, X) VALUES (3, 'abc')"}}),
         "INSERT INTO XB (ID, N) SELECT ID, X FROM XA WHERE ID = 3", kSinContar, kLeerXB, kTiposXB, kFilasXB, 245},
        {"una columna de texto en un decimal", Con(kEsquinas, {{'b', "INSERT INTO XA (ID, X) VALUES (3, 'abc')"}}),
         "INSERT INTO XB (ID, D) SELECT ID, X FROM XA WHERE ID = 3", kSinContar, kLeerXB, kTiposXB, kFilasXB, 8114},
        // Of two values refused, the first in the text gives the error, whether the value
        // is a parameter of the kept form (the comparison) or written into it (a column of
        // the second member of a UNION).
        {"dos valores rechazados", kEsquinas, "SELECT X FROM XB WHERE D = 'xyz' UNION ALL SELECT 'abc' FROM XB",
         kSinContar, nullptr, {}, {}, 8114},
        {"dos valores rechazados, la forma ya vista",
         Con(kEsquinas, {{'b', "SELECT X FROM XB WHERE D = '1' UNION ALL SELECT '20241231' FROM XB"}}),
         "SELECT X FROM XB WHERE D = 'xyz' UNION ALL SELECT 'abc' FROM XB", kSinContar, nullptr, {}, {}, 8114},
    });
}

// A statement that names a column the table does not have and holds a value the
// server would not convert: the server refuses the column when it compiles the
// statement, before it converts any value (207), whether the form of the text was
// seen before (when the column was still there) or not.
TEST_F(RespuestasServidor, ElNombreQueFaltaAntesQueElValor) {
    const std::vector<PasoPrevio> sinY = Con(kEsquinas, {
        {'b', "ALTER TABLE XB ADD Y int NULL"},
        {'b', "SELECT COUNT(*) AS N, MAX(Y) AS MX FROM XB WHERE X NOT IN ('2024-12-31', '2024-12-30')"},
        {'b', "ALTER TABLE XB DROP COLUMN Y"},
    });
    ComprobarTodas({
        {"una columna que no existe y un texto que no es fecha", kEsquinas,
         "SELECT COUNT(*) AS N, MAX(Y) AS MX FROM XB WHERE X NOT IN ('1', '888888888888')", kSinContar, nullptr, {}, {}, 207},
        {"una columna quitada y un texto que no es fecha, la forma ya vista", sinY,
         "SELECT COUNT(*) AS N, MAX(Y) AS MX FROM XB WHERE X NOT IN ('1', '888888888888')", kSinContar, nullptr, {}, {}, 207},
        {"una columna que no existe y un texto en un int", kEsquinas, "UPDATE XB SET N = 'abc' WHERE Y = 1", kSinContar,
         kLeerXB, kTiposXB, kFilasXB, 207},
        // (with every name found, the value's error as before)
        {"las columnas existen y el texto no es fecha", sinY,
         "SELECT COUNT(*) AS N, MAX(N) AS MX FROM XB WHERE X NOT IN ('1', '888888888888')", kSinContar, nullptr, {}, {}, 241},
    });
}

// The other corners: UPDATE through an alias with FROM, ALTER TABLE on a table with
// rows, LIKE with trailing blanks, a float literal into a text.
TEST_F(RespuestasServidor, OtrasEsquinas) {
    ComprobarTodas({
        {"UPDATE de un alias con FROM", kEsquinas, "UPDATE t SET t.X = 'q' FROM XA t WHERE t.ID IN (SELECT ID FROM XB)", 0,
         "SELECT X FROM XA", {adVarChar}, {{Texto("31/12/2024")}}},
        {"UPDATE de un alias con FROM que cambia una fila", kEsquinas,
         "UPDATE t SET t.X = 'q' FROM XA t WHERE t.ID IN (SELECT ID + 1 FROM XB)", 1, "SELECT X FROM XA", {adVarChar},
         {{Texto("q")}}},
        {"ALTER TABLE en una tabla con filas", kEsquinas, "ALTER TABLE XA ADD Y varchar(20) NULL", -1, nullptr, {}, {}},
        {"LIKE con blancos al final", kEsquinas, "SELECT CASE WHEN 'abc ' LIKE 'abc ' THEN 1 ELSE 0 END AS R", kSinContar,
         nullptr, {adInteger}, {{Entero(1)}}},
        {"LIKE con blancos al final del valor", Con(kEsquinas, {{'b', "INSERT INTO XA (ID, X) VALUES (4, 'Abc ')"}}),
         "SELECT ID FROM XA WHERE X LIKE '%C ' ORDER BY ID", kSinContar, nullptr, {adInteger}, {{Entero(4)}}},
        {"LIKE sin el blanco del patrón", Con(kEsquinas, {{'b', "INSERT INTO XA (ID, X) VALUES (4, 'Abc')"}}),
         "SELECT ID FROM XA WHERE X LIKE '%c ' ORDER BY ID", kSinContar, nullptr, {adInteger}, {}},
        {"1e3 en un varchar", kEsquinas, "INSERT INTO XA (ID, X) VALUES (5, 1e3)", 1, "SELECT X FROM XA WHERE ID = 5",
         {adVarChar}, {{Texto("1000")}}},
    });
}

namespace {

QVariant FechaMs(int a, int m, int d, int h, int mi, int s, int ms) { return QDateTime(QDate(a, m, d), QTime(h, mi, s, ms)); }

// A row whose dates, bit and smallmoney are empty, beside values of the other types.
const std::vector<PasoPrevio> kTablaFB = {
    {'b', "CREATE TABLE FB (ID int NOT NULL, F datetime NULL, S smalldatetime NULL, B bit NULL, SM smallmoney NULL, "
          "N int NULL, R float NULL, D decimal(10,4) NULL, V varchar(20) NULL, M money NULL)"},
    {'b', "INSERT INTO FB (ID, N, R, D, V, F, M) VALUES (1, 2, 1.25, 0.5, 'TRUE', '01/01/1800', 300000)"},
};
const char* const kLeerFB = "SELECT F, S, B, SM FROM FB";
const std::vector<int> kTiposFB = {adDBTimeStamp, adDBTimeStamp, adBoolean, adCurrency};
const std::vector<std::vector<QVariant>> kFilasFB = {{Fecha(1800, 1, 1), kNulo, kNulo, kNulo}};

// A case that writes one column of FB's row and reads it back.
Caso EnFB(const char* nombre, const char* sentencia, const char* consulta, int tipo, QVariant valor) {
    return Caso{nombre, kTablaFB, sentencia, 1, consulta, {tipo}, {{std::move(valor)}}};
}
// A case the server refuses with `error`: FB's row stays as it was.
Caso RechazoEnFB(const char* nombre, const char* sentencia, long error) {
    return Caso{nombre, kTablaFB, sentencia, kSinContar, kLeerFB, kTiposFB, kFilasFB, error};
}

// char(5), nchar(4) and varchar(10) columns, and char columns with defaults.
const std::vector<PasoPrevio> kTablaR = {
    {'b', "CREATE TABLE R (ID int NOT NULL PRIMARY KEY, C char(5) NULL, N nchar(4) NULL, V varchar(10) NULL, "
          "D char(3) NULL DEFAULT 'x', E nchar(2) NOT NULL DEFAULT (N'y'))"},
    {'b', "INSERT INTO R (ID, C, N, V) VALUES (1, 'ab', N'ñ', 'ab')"},
    {'b', "INSERT INTO R (ID, C, V) VALUES (2, 'AB', 'xy')"},
};

// A char key, its primary key and an index on another char column.
const std::vector<PasoPrevio> kTablaK = {
    {'b', "CREATE TABLE K (C char(4) NOT NULL PRIMARY KEY, X char(6) NULL)"},
    {'b', "CREATE INDEX IX_K ON K (X)"},
    {'b', "INSERT INTO K (C, X) VALUES ('a', 'uno')"},
    {'b', "INSERT INTO K (C, X) VALUES ('b ', 'dos')"},
};

QVariant Blancos(const char* t, int n) {
    QString s = QString::fromUtf8(t);
    return s + QString(n - s.size(), QLatin1Char(' '));
}

}  // namespace

// A number is a date to the server: days from 1900-01-01, the fraction the time of day
// (a datetime's to its 1/300 s ticks, a smalldatetime's to the minute), written into a
// column or converted by CAST and CONVERT; beyond the type's range, 8115.
TEST_F(RespuestasServidor, NumerosComoFechas) {
    ComprobarTodas({
        EnFB("1.5 en un datetime", "UPDATE FB SET F = 1.5", "SELECT F FROM FB", adDBTimeStamp, Fecha(1900, 1, 2, 12, 0)),
        EnFB("-1 en un datetime", "UPDATE FB SET F = -1", "SELECT F FROM FB", adDBTimeStamp, Fecha(1899, 12, 31)),
        EnFB("un int en un datetime", "UPDATE FB SET F = N", "SELECT F FROM FB", adDBTimeStamp, Fecha(1900, 1, 3)),
        EnFB("un float en un smalldatetime", "UPDATE FB SET S = R", "SELECT S FROM FB", adDBTimeStamp, Fecha(1900, 1, 2, 6, 0)),
        EnFB("un decimal en un smalldatetime", "UPDATE FB SET S = D + 1.00001", "SELECT S FROM FB", adDBTimeStamp,
             Fecha(1900, 1, 2, 12, 0)),
        EnFB("los tics de un datetime", "UPDATE FB SET F = 0.00001", "SELECT F FROM FB", adDBTimeStamp,
             FechaMs(1900, 1, 1, 0, 0, 0, 863)),
        Caso{"1.5 al insertar", kTablaFB, "INSERT INTO FB (ID, F, S) VALUES (2, 1.5, 2.75)", 1,
             "SELECT F, S FROM FB WHERE ID = 2", {adDBTimeStamp, adDBTimeStamp}, {{Fecha(1900, 1, 2, 12, 0), Fecha(1900, 1, 3, 18, 0)}}},
        Caso{"CAST y CONVERT de números", {}, "SELECT CAST(1.5 AS datetime) AS A, CAST(2.75 AS smalldatetime) AS B, CONVERT(datetime, 0) AS C",
             kSinContar, nullptr, {adDBTimeStamp, adDBTimeStamp, adDBTimeStamp},
             {{Fecha(1900, 1, 2, 12, 0), Fecha(1900, 1, 3, 18, 0), Fecha(1900, 1, 1)}}},
        RechazoEnFB("3000000 en un datetime", "UPDATE FB SET F = 3000000", 8115),
        RechazoEnFB("un número antes de 1753 en un datetime", "UPDATE FB SET F = N - 60000", 8115),
        RechazoEnFB("-1 en un smalldatetime", "UPDATE FB SET S = -1", 8115),
        RechazoEnFB("70000 en un smalldatetime", "UPDATE FB SET S = 70000", 8115),
        Caso{"CAST de 70000 a smalldatetime", {}, "SELECT CAST(70000 AS smalldatetime) AS A", kSinContar, nullptr, {}, {}, 8115},
        Caso{"CAST de -60000 a datetime", {}, "SELECT CAST(-60000 AS datetime) AS A", kSinContar, nullptr, {}, {}, 8115},
        // (a row that does not reach the value: nothing refused)
        Caso{"un número fuera de rango que ninguna fila alcanza", kTablaFB, "UPDATE FB SET S = 70000 WHERE ID = 9", 0, kLeerFB,
             kTiposFB, kFilasFB},
    });
}

// A bit: any number but 0 is 1, 0 is 0, NULL is NULL; the texts 'TRUE' and 'FALSE' (any
// case) and whole numbers written as texts; any other text refused with 245.
TEST_F(RespuestasServidor, ValoresEnUnBit) {
    ComprobarTodas({
        EnFB("0.005 en un bit", "UPDATE FB SET B = 0.005", "SELECT B FROM FB", adBoolean, true),
        EnFB("-3 en un bit", "UPDATE FB SET B = -3", "SELECT B FROM FB", adBoolean, true),
        EnFB("0.0 en un bit", "UPDATE FB SET B = 0.0", "SELECT B FROM FB", adBoolean, false),
        EnFB("NULL en un bit", "UPDATE FB SET B = NULL", "SELECT B FROM FB", adBoolean, kNulo),
        EnFB("un float en un bit", "UPDATE FB SET B = R", "SELECT B FROM FB", adBoolean, true),
        // (a date into a bit or a number only through CAST or CONVERT: refused as a whole)
        RechazoEnFB("una fecha en un bit", "UPDATE FB SET B = F", 257),
        RechazoEnFB("una fecha en un int", "UPDATE FB SET N = F WHERE ID = 99", 257),
        RechazoEnFB("una fecha en un money al insertar", "INSERT INTO FB (ID, M) SELECT ID + 1, F FROM FB", 257),
        EnFB("una fecha convertida en un bit", "UPDATE FB SET B = CAST(CAST(F AS float) AS bit)", "SELECT B FROM FB", adBoolean, true),
        EnFB("un decimal en un bit", "UPDATE FB SET B = D - 0.5", "SELECT B FROM FB", adBoolean, false),
        EnFB("'TRUE' en un bit", "UPDATE FB SET B = 'TRUE'", "SELECT B FROM FB", adBoolean, true),
        EnFB("'false' en un bit", "UPDATE FB SET B = 'false'", "SELECT B FROM FB", adBoolean, false),
        EnFB("' 2 ' en un bit", "UPDATE FB SET B = ' 2 '", "SELECT B FROM FB", adBoolean, true),
        EnFB("una columna de texto en un bit", "UPDATE FB SET B = V", "SELECT B FROM FB", adBoolean, true),
        // (the same form with another number, on the same connection)
        Caso{"0.0 en un bit tras 0.005", Con(kTablaFB, {{'b', "UPDATE FB SET B = 0.005"}}), "UPDATE FB SET B = 0.0", 1,
             "SELECT B FROM FB", {adBoolean}, {{false}}},
        Caso{"2.25 en un datetime tras 1.5", Con(kTablaFB, {{'b', "UPDATE FB SET F = 1.5"}}), "UPDATE FB SET F = 2.25", 1,
             "SELECT F FROM FB", {adDBTimeStamp}, {{Fecha(1900, 1, 3, 6, 0)}}},
        RechazoEnFB("'abc' en un bit", "UPDATE FB SET B = 'abc'", 245),
        RechazoEnFB("'1.5' en un bit", "UPDATE FB SET B = '1.5'", 245),
        RechazoEnFB("una columna de texto que no es bit", "UPDATE FB SET B = V + 'x'", 245),
        Caso{"CAST a bit", kTablaFB,
             "SELECT CAST('TRUE' AS bit) AS A, CAST(0.0 AS bit) AS B, CAST(N AS bit) AS C, CAST(V AS bit) AS D, CAST(NULL AS bit) AS E "
             "FROM FB",
             kSinContar, nullptr, {adBoolean, adBoolean, adBoolean, adBoolean, adBoolean}, {{true, false, true, true, kNulo}}},
        Caso{"CAST de un texto que no es bit", kTablaFB, "SELECT CAST(V + 'x' AS bit) AS A FROM FB", kSinContar, nullptr, {}, {}, 245},
    });
}

// smalldatetime holds 1900-01-01 to 2079-06-06 23:59, smallmoney -214,748.3648 to
// 214,748.3647: a text beyond the first is refused with 242, a datetime with 298, a
// number with 8115; a value beyond the second with 8115. Nothing is written.
TEST_F(RespuestasServidor, RangosDeSmalldatetimeYSmallmoney) {
    ComprobarTodas({
        EnFB("el último minuto de un smalldatetime", "UPDATE FB SET S = '2079-06-06 23:59'", "SELECT S FROM FB", adDBTimeStamp,
             Fecha(2079, 6, 6, 23, 59)),
        EnFB("el primer día de un smalldatetime", "UPDATE FB SET S = '19000101'", "SELECT S FROM FB", adDBTimeStamp, Fecha(1900, 1, 1)),
        EnFB("el límite de un smallmoney", "UPDATE FB SET SM = 214748.3647", "SELECT SM FROM FB", adCurrency, 214748.3647),
        EnFB("el límite negativo de un smallmoney", "UPDATE FB SET SM = -214748.3648", "SELECT SM FROM FB", adCurrency, -214748.3648),
        RechazoEnFB("un texto después de 2079 en un smalldatetime", "UPDATE FB SET S = '2079-06-07'", 242),
        RechazoEnFB("un texto antes de 1900 en un smalldatetime", "UPDATE FB SET S = '31/12/1899'", 242),
        RechazoEnFB("el último minuto redondeado hacia arriba", "UPDATE FB SET S = '2079-06-06 23:59:30'", 242),
        RechazoEnFB("un datetime antes de 1900 en un smalldatetime", "UPDATE FB SET S = F", 298),
        RechazoEnFB("un smallmoney pasado", "UPDATE FB SET SM = 214748.3648", 8115),
        RechazoEnFB("un smallmoney negativo pasado", "UPDATE FB SET SM = -214748.3649", 8115),
        RechazoEnFB("un texto fuera de un smallmoney", "UPDATE FB SET SM = '300000'", 8115),
        RechazoEnFB("un int fuera de un smallmoney", "UPDATE FB SET SM = N * 1000000", 8115),
        RechazoEnFB("un money fuera de un smallmoney", "UPDATE FB SET SM = M", 8115),
        Caso{"CAST de un texto a smalldatetime", {}, "SELECT CAST('2080-01-01' AS smalldatetime) AS A", kSinContar, nullptr, {}, {}, 242},
        Caso{"CAST de un datetime a smalldatetime", kTablaFB, "SELECT CAST(F AS smalldatetime) AS A FROM FB", kSinContar, nullptr, {}, {},
             298},
        Caso{"CAST a smalldatetime, al minuto", {}, "SELECT CAST('2024-12-31 10:29:31' AS smalldatetime) AS A", kSinContar, nullptr,
             {adDBTimeStamp}, {{Fecha(2024, 12, 31, 10, 30)}}},
        Caso{"CONVERT a smalldatetime con estilo, al minuto", {}, "SELECT CONVERT(smalldatetime, '31/12/2024 10:29:31', 103) AS A",
             kSinContar, nullptr, {adDBTimeStamp}, {{Fecha(2024, 12, 31, 10, 30)}}},
        Caso{"CONVERT a smalldatetime con estilo, fuera de rango", {}, "SELECT CONVERT(smalldatetime, '31/12/2080', 103) AS A",
             kSinContar, nullptr, {}, {}, 242},
        Caso{"CAST de un número a smallmoney", {}, "SELECT CAST(300000 AS smallmoney) AS A", kSinContar, nullptr, {}, {}, 8115},
        Caso{"CAST de un texto a smallmoney", {}, "SELECT CAST('-300000' AS smallmoney) AS A", kSinContar, nullptr, {}, {}, 8115},
    });
}

namespace {

const std::vector<PasoPrevio> kTablaDF = {
    {'b', "CREATE TABLE DF (ID int NOT NULL, A int NULL DEFAULT (1.5), F datetime NULL DEFAULT ('20240101'), "
          "B bit NULL CONSTRAINT DF_DF_B DEFAULT (5), SM smallmoney NULL DEFAULT ((2.123456)), "
          "S smalldatetime NULL DEFAULT ('2024-01-01 10:00:40'), R float NULL DEFAULT ('1e3'), X int NULL DEFAULT ('abc'))"},
};

// FB's row after an ALTER TABLE that was refused: every column as it was, none added.
Caso AlterRechazado(const char* nombre, const char* sentencia, long error) {
    return Caso{nombre, kTablaFB, sentencia, kSinContar, "SELECT * FROM FB",
                {adInteger, adDBTimeStamp, adDBTimeStamp, adBoolean, adCurrency, adInteger, adDouble, adNumeric, adVarChar, adCurrency},
                {{Entero(1), Fecha(1800, 1, 1), kNulo, kNulo, kNulo, Entero(2), 1.25, 0.5, Texto("TRUE"), 300000.0}},
                error};
}

}  // namespace

// A column's default is converted to the column's type as a row takes it; one that does
// not convert is refused when a row takes it (CREATE TABLE), or at once when the column
// is added NOT NULL to the rows there are (ALTER TABLE), changing nothing. A column added
// NULL holds NULL in the rows there are, whatever its default.
TEST_F(RespuestasServidor, DefectosEnElTipoDeSuColumna) {
    ComprobarTodas({
        {"los defectos de CREATE TABLE", kTablaDF, "INSERT INTO DF (ID, X) VALUES (1, 2)", 1, "SELECT A, F, B, SM, S, R FROM DF",
         {adInteger, adDBTimeStamp, adBoolean, adCurrency, adDBTimeStamp, adDouble},
         {{Entero(1), Fecha(2024, 1, 1), true, 2.1235, Fecha(2024, 1, 1, 10, 1), 1000.0}}},
        {"un defecto que no se convierte, al tomarlo", kTablaDF, "INSERT INTO DF (ID) VALUES (1)", kSinContar,
         "SELECT COUNT(*) AS N FROM DF", {adInteger}, {{Entero(0)}}, 245},
        {"ALTER TABLE ADD NOT NULL con 1.5 en un int", Con(kTablaFB, {{'b', "ALTER TABLE FB ADD X1 int NOT NULL CONSTRAINT DF_FB_X1 DEFAULT (1.5)"}}),
         "INSERT INTO FB (ID) VALUES (2)", 1, "SELECT ID, X1 FROM FB ORDER BY ID", {adInteger, adInteger},
         {{Entero(1), Entero(1)}, {Entero(2), Entero(1)}}},
        {"ALTER TABLE ADD NOT NULL con una fecha escrita", kTablaFB,
         "ALTER TABLE FB ADD X4 datetime NOT NULL CONSTRAINT DF_FB_X4 DEFAULT ('20240101')", -1, "SELECT X4 FROM FB",
         {adDBTimeStamp}, {{Fecha(2024, 1, 1)}}},
        {"ALTER TABLE ADD NOT NULL con -2.5 en un bit", kTablaFB, "ALTER TABLE FB ADD X7 bit NOT NULL DEFAULT -2.5", -1,
         "SELECT X7 FROM FB", {adBoolean}, {{true}}},
        AlterRechazado("ALTER TABLE ADD NOT NULL con 'abc' en un int",
                       "ALTER TABLE FB ADD X2 int NOT NULL CONSTRAINT DF_FB_X2 DEFAULT ('abc')", 245),
        AlterRechazado("ALTER TABLE ADD NOT NULL con '1e3' en un smalldatetime",
                       "ALTER TABLE FB ADD X3 smalldatetime NOT NULL CONSTRAINT DF_FB_X3 DEFAULT ('1e3')", 295),
        AlterRechazado("ALTER TABLE ADD NOT NULL con 300000 en un smallmoney", "ALTER TABLE FB ADD X8 smallmoney NOT NULL DEFAULT 300000",
                       8115),
        {"ALTER TABLE ADD NULL con 'abc' en un int", kTablaFB, "ALTER TABLE FB ADD X5 int NULL DEFAULT ('abc')", -1,
         "SELECT X5 FROM FB", {adInteger}, {{kNulo}}},
    });
}

// A schema written before defaults were converted (the default kept as it was written)
// still opens, and a row that takes the default holds it as before.
TEST_F(RespuestasServidor, UnEsquemaViejoConSuDefectoComoSeEscribio) {
    const QString archivo = Ruta(QStringLiteral("viejo.sqlite"));
    soporte::EnElArchivo(archivo, "CREATE TABLE VJ (ID int NOT NULL, A int DEFAULT (1.5), F DATETIME DEFAULT ('20240101'))");
    auto cn = soporte::AbrirEmbebida(archivo);
    cn->Execute(QStringLiteral("INSERT INTO VJ (ID) VALUES (1)"));
    auto rs = cn->Execute(QStringLiteral("SELECT ID, A FROM VJ"));
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Fields(0).Value().toInt(), 1);
    EXPECT_EQ(rs->Fields(1).Value().toDouble(), 1.5);
}

// char(n) and nchar(n) keep their values padded with blanks to n, whichever way they
// are written (ANSI padding, as the server's providers connect); a value longer than
// n fails with the truncation error when written and is cut by CAST; trailing blanks
// beyond n are dropped.
TEST_F(RespuestasServidor, CharYNcharRellenadosAlGuardar) {
    ComprobarTodas({
        {"INSERT VALUES y los valores por defecto", kTablaR, "INSERT INTO R (ID, C, N, V) VALUES (3, 'q', N'ñu', 'q')", 1,
         "SELECT C, N, V, D, E FROM R WHERE ID = 3", {adChar, adWChar, adVarChar, adChar, adWChar},
         {{Blancos("q", 5), Blancos("ñu", 4), Texto("q"), Blancos("x", 3), Blancos("y", 2)}}},
        {"lo ya guardado", kTablaR, "SELECT ID, C, N, D FROM R ORDER BY ID", kSinContar, nullptr, {adInteger, adChar, adWChar, adChar},
         {{Entero(1), Blancos("ab", 5), Blancos("ñ", 4), Blancos("x", 3)}, {Entero(2), Blancos("AB", 5), kNulo, Blancos("x", 3)}}},
        {"un número en un char", kTablaR, "INSERT INTO R (ID, C, D) VALUES (3, 12, 1.5)", 1, "SELECT C, D FROM R WHERE ID = 3",
         {adChar, adChar}, {{Blancos("12", 5), Texto("1.5")}}},
        {"una columna entera en un char", kTablaR, "UPDATE R SET C = ID WHERE ID = 2", 1, "SELECT C FROM R WHERE ID = 2", {adChar},
         {{Blancos("2", 5)}}},
        {"INSERT ... SELECT", kTablaR, "INSERT INTO R (ID, C, N) SELECT ID + 10, V, V FROM R", 2,
         "SELECT C, N FROM R WHERE ID > 10 ORDER BY ID", {adChar, adWChar},
         {{Blancos("ab", 5), Blancos("ab", 4)}, {Blancos("xy", 5), Blancos("xy", 4)}}},
        {"INSERT ... SELECT ... UNION ALL", kTablaR, "INSERT INTO R (ID, C, N) SELECT 5, 'a', N'ñ' UNION ALL SELECT 6, 'bcd', V FROM R WHERE ID = 2",
         2, "SELECT C, N FROM R WHERE ID > 4 ORDER BY ID", {adChar, adWChar},
         {{Blancos("a", 5), Blancos("ñ", 4)}, {Blancos("bcd", 5), Blancos("xy", 4)}}},
        {"UPDATE SET", kTablaR, "UPDATE R SET C = 'z', N = NULL WHERE ID = 1", 1, "SELECT C, N FROM R WHERE ID = 1",
         {adChar, adWChar}, {{Blancos("z", 5), kNulo}}},
        {"UPDATE con su FROM", kTablaR, "UPDATE r SET r.C = o.V FROM R r INNER JOIN R o ON o.ID = 2 WHERE r.ID = 1", 1,
         "SELECT C FROM R WHERE ID = 1", {adChar}, {{Blancos("xy", 5)}}},
        {"los blancos después de n se dejan", kTablaR, "INSERT INTO R (ID, C) VALUES (3, 'abc        ')", 1,
         "SELECT C, LEN(C) AS L, DATALENGTH(C) AS B FROM R WHERE ID = 3", {adChar, adInteger, adInteger},
         {{Blancos("abc", 5), Entero(3), Entero(5)}}},
        {"un valor más largo que n", kTablaR, "INSERT INTO R (ID, C) VALUES (3, 'abcdef')", kSinContar, "SELECT COUNT(*) AS N FROM R",
         {adInteger}, {{Entero(2)}}, 8152},
        {"un carácter fuera del plano básico cuenta por dos", kTablaR, "INSERT INTO R (ID, N) VALUES (3, N'😀x')", 1,
         "SELECT N FROM R WHERE ID = 3", {adWChar}, {{Blancos("😀x", 4)}}},
        {"en un varchar, los blancos después de n se dejan sin rellenar", kTablaR,
         "INSERT INTO R (ID, V) VALUES (3, 'abcdefghij    ')", 1, "SELECT V, DATALENGTH(V) AS B FROM R WHERE ID = 3",
         {adVarChar, adInteger}, {{Texto("abcdefghij"), Entero(10)}}},
        {"en un varchar, un UPDATE que alarga con blancos", kTablaR, "UPDATE R SET V = V + '         ' WHERE ID = 1", 1,
         "SELECT V FROM R WHERE ID = 1", {adVarChar}, {{Texto("ab        ")}}},
        {"en un varchar, un valor más largo que n", kTablaR, "INSERT INTO R (ID, V) VALUES (3, 'abcdefghijk ')", kSinContar,
         "SELECT COUNT(*) AS N FROM R", {adInteger}, {{Entero(2)}}, 8152},
        {"un char rellenado que se alarga", kTablaR, "UPDATE R SET C = C + 'x' WHERE ID = 1", kSinContar, "SELECT C FROM R WHERE ID = 1",
         {adChar}, {{Blancos("ab", 5)}}, 8152},
        {"un char recortado que se alarga", kTablaR, "UPDATE R SET C = RTRIM(C) + 'x' WHERE ID = 1", 1,
         "SELECT C FROM R WHERE ID = 1", {adChar}, {{Blancos("abx", 5)}}},
        {"ALTER TABLE ADD con un valor por defecto", kTablaR, "ALTER TABLE R ADD F char(4) NOT NULL DEFAULT 'k'", -1,
         "SELECT F FROM R ORDER BY ID", {adChar}, {{Blancos("k", 4)}, {Blancos("k", 4)}}},
        {"un valor por defecto con blancos de más", kTablaR, "ALTER TABLE R ADD F char(4) NOT NULL DEFAULT ('k      ')", -1,
         "SELECT F FROM R ORDER BY ID", {adChar}, {{Blancos("k", 4)}, {Blancos("k", 4)}}},
        {"en un varchar, un valor por defecto con blancos de más", kTablaR,
         "ALTER TABLE R ADD G varchar(3) NOT NULL DEFAULT 'ab      '", -1, "SELECT G FROM R ORDER BY ID", {adVarChar},
         {{Texto("ab ")}, {Texto("ab ")}}},
        {"CAST y CONVERT", {},
         "SELECT CAST('ab' AS char(5)) AS A, CAST(N'ñ' AS nchar(3)) AS B, CAST('abcdefg' AS char(3)) AS C, "
         "CONVERT(char(4), 12) AS D, CAST(NULL AS char(3)) AS E, CAST('ab' AS char) AS F, CAST('ab ' AS varchar(5)) AS G",
         kSinContar, nullptr, {kTexto, kTexto, kTexto, kTexto, kTexto, kTexto, kTexto},
         {{Blancos("ab", 5), Blancos("ñ", 3), Texto("abc"), Blancos("12", 4), kNulo, Blancos("ab", 30), Texto("ab ")}}},
    });
}

// With the values padded, comparisons ignore trailing blanks (the collation does), LEN
// too; DATALENGTH counts them (two bytes a character of nchar) and concatenation keeps
// them; LIKE ignores the value's trailing blanks, never the pattern's.
TEST_F(RespuestasServidor, CharYNcharRellenadosAlLeer) {
    ComprobarTodas({
        {"LEN, DATALENGTH y la concatenación", kTablaR,
         "SELECT LEN(C) AS L, DATALENGTH(C) AS B, DATALENGTH(N) AS BN, DATALENGTH(V) AS BV, C + '|' AS X, N + N'|' AS Y FROM R "
         "WHERE ID = 1",
         kSinContar, nullptr, {adInteger, adInteger, adInteger, adInteger, kTexto, kTexto},
         {{Entero(2), Entero(5), Entero(8), Entero(2), Texto("ab   |"), Texto("ñ   |")}}},
        {"=, <>, <, IN", kTablaR,
         "SELECT (SELECT COUNT(*) FROM R WHERE C = 'ab') AS A, (SELECT COUNT(*) FROM R WHERE C = 'ab  ') AS B, "
         "(SELECT COUNT(*) FROM R WHERE C <> 'ab') AS C, (SELECT COUNT(*) FROM R WHERE C < 'ac') AS D, "
         "(SELECT COUNT(*) FROM R WHERE C IN ('AB', 'q')) AS E, (SELECT COUNT(*) FROM R WHERE C = V) AS F, "
         "(SELECT COUNT(*) FROM R WHERE N = N'ñ') AS G",
         kSinContar, nullptr, {adInteger, adInteger, adInteger, adInteger, adInteger, adInteger, adInteger},
         {{Entero(2), Entero(2), Entero(0), Entero(2), Entero(2), Entero(1), Entero(1)}}},
        {"un CAST a char comparado", {}, "SELECT CASE WHEN CAST('ab' AS char(5)) = 'ab' THEN 1 ELSE 0 END AS A",
         kSinContar, nullptr, {adInteger}, {{Entero(1)}}},
        {"JOIN de un char con un varchar", kTablaR, "SELECT a.ID, b.ID AS ID2 FROM R a INNER JOIN R b ON a.C = b.V ORDER BY a.ID",
         kSinContar, nullptr, {adInteger, adInteger}, {{Entero(1), Entero(1)}, {Entero(2), Entero(1)}}},
        {"GROUP BY, DISTINCT y UNION", kTablaR,
         "SELECT (SELECT COUNT(*) FROM (SELECT C FROM R GROUP BY C) g) AS G, (SELECT COUNT(*) FROM (SELECT DISTINCT C FROM R) d) AS D, "
         "(SELECT COUNT(*) FROM (SELECT C FROM R UNION SELECT 'ab') u) AS U",
         kSinContar, nullptr, {adInteger, adInteger, adInteger}, {{Entero(1), Entero(1), Entero(1)}}},
        {"LIKE", kTablaR,
         "SELECT (SELECT COUNT(*) FROM R WHERE C LIKE 'ab') AS A, (SELECT COUNT(*) FROM R WHERE C LIKE 'ab %') AS B, "
         "(SELECT COUNT(*) FROM R WHERE C LIKE '%b') AS C, (SELECT COUNT(*) FROM R WHERE V LIKE 'ab ') AS D, "
         "(SELECT COUNT(*) FROM R WHERE C LIKE 'ab___') AS E",
         kSinContar, nullptr, {adInteger, adInteger, adInteger, adInteger, adInteger},
         {{Entero(2), Entero(2), Entero(2), Entero(0), Entero(2)}}},
        {"la clave y el índice", kTablaK,
         "SELECT (SELECT COUNT(*) FROM K WHERE C = 'a') AS A, (SELECT COUNT(*) FROM K WHERE C = 'b') AS B, "
         "(SELECT COUNT(*) FROM K WHERE X = 'dos  ') AS X, (SELECT MAX(DATALENGTH(C)) FROM K) AS L",
         kSinContar, nullptr, {adInteger, adInteger, adInteger, adInteger}, {{Entero(1), Entero(1), Entero(1), Entero(4)}}},
        {"una clave repetida con otros blancos", kTablaK, "INSERT INTO K (C) VALUES ('a  ')", kSinContar, "SELECT COUNT(*) AS N FROM K",
         {adInteger}, {{Entero(2)}}, 2627},
    });
}

// The recordset's own writes (AddNew and Update) keep char values padded, and find the
// padded row again by its values.
TEST_F(RespuestasServidor, CharRellenadoPorElRecordset) {
    auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("rs.sqlite")));
    cn->Execute("CREATE TABLE R (ID int NOT NULL PRIMARY KEY, C char(5) NULL, N nchar(3) NULL)");
    auto rs = std::make_shared<Recordset>();
    rs->Open("SELECT * FROM R", cn, adOpenDynamic, adLockOptimistic);
    rs->AddNew();
    rs->Fields("ID").SetValue(1);
    rs->Fields("C").SetValue(QStringLiteral("ab"));
    rs->Fields("N").SetValue(QStringLiteral("ñ"));
    rs->Update();
    rs->Close();
    rs->Open("SELECT * FROM R WHERE ID = 1", cn, adOpenDynamic, adLockOptimistic);
    EXPECT_EQ(rs->Fields("C").Value().toString(), QStringLiteral("ab   "));
    rs->Fields("C").SetValue(QStringLiteral("x"));
    rs->Update();  // (the row found by its padded values)
    rs->Close();
    auto chk = cn->Execute("SELECT C, N FROM R WHERE ID = 1");
    EXPECT_EQ(chk->Fields(0).Value().toString(), QStringLiteral("x    "));
    EXPECT_EQ(chk->Fields(1).Value().toString(), QStringLiteral("ñ  "));
}
