// Values converted as the server converts them, when a row reaches them: the result
// of CASE, COALESCE, IIF, ISNULL and of each member of a UNION takes the type of the
// expression or the column (the server's error only for a value a row reaches), and
// nothing out of its type's range is returned or stored (an int, a smallint, a
// tinyint, a decimal, a money, a datetime). Each case on a fresh database, through
// Execute, the static recordset and the forward-only one: the values and field types
// the server gives, or its error number and nothing written.
#include "platform/ado/ado.h"
#include "support/soporte.h"
#include "support/tres_lecturas.h"

#include <QDateTime>

#include <vector>

using namespace ado;
using soporte::Lectura;

namespace {

constexpr int kTexto = -1;  // any text type

struct Caso {
    const char* nombre;
    const char* sentencia;
    // The rows read: those of the statement, or when `consulta` is given, of it (run
    // after the statement, also after it failed: what stands then).
    const char* consulta = nullptr;
    std::vector<int> tipos;
    std::vector<std::vector<QVariant>> filas;
    long error = 0;  // the server's native error (0: none)
};

const QVariant kNulo;
QVariant Fecha(int a, int m, int d) { return QDateTime(QDate(a, m, d), QTime(0, 0)); }
QVariant Texto(const char* t) { return QString::fromUtf8(t); }
QVariant Entero(qlonglong v) { return v; }
QVariant Real(double v) { return v; }

// T1 as the server's answers were worked out on, under the day-first date order, and
// T2 with the narrower whole numbers and a decimal.
const char* const kPreparar[] = {
    "CREATE TABLE T1 (ID int NOT NULL, N int NULL, V varchar(20) NULL, F datetime NULL, MO money NULL, C3 varchar(3) NULL)",
    "INSERT INTO T1 (ID, N, V, F, MO, C3) VALUES (1, 10, '31/12/2024', '31/12/2024', 10.5, NULL)",
    "INSERT INTO T1 (ID, N, V, F, MO, C3) VALUES (2, NULL, 'abc', NULL, NULL, 'xy')",
    "INSERT INTO T1 (ID, N, V, F, MO, C3) VALUES (3, 4, '15/03/2024', NULL, 1, 'abc')",
    "CREATE TABLE T2 (ID int NOT NULL, S smallint NULL, B tinyint NULL, G bigint NULL, D decimal(12,2) NULL)",
    "INSERT INTO T2 (ID, S, B, G, D) VALUES (1, 1, 1, 1, 1.5)",
};

const char* const kLeerT1 = "SELECT ID, N, F, MO FROM T1 ORDER BY ID";
const std::vector<int> kTiposT1 = {adInteger, adInteger, adDBTimeStamp, adCurrency};
const std::vector<std::vector<QVariant>> kFilasT1 = {
    {Entero(1), Entero(10), Fecha(2024, 12, 31), Real(10.5)},
    {Entero(2), kNulo, kNulo, kNulo},
    {Entero(3), Entero(4), kNulo, Real(1)},
};
const char* const kLeerT2 = "SELECT ID, S, B, G, D FROM T2 ORDER BY ID";
const std::vector<int> kTiposT2 = {adInteger, adSmallInt, adTinyInt, adBigInt, adNumeric};
const std::vector<std::vector<QVariant>> kFilasT2 = {{Entero(1), Entero(1), Entero(1), Entero(1), Real(1.5)}};

class ConversionesPorFila : public soporte::PruebaConCarpeta {
protected:
    void Comprobar(const Caso& c, Lectura lectura, int vez) {
        SCOPED_TRACE(std::string(c.nombre) + " — " + soporte::NombreLectura(lectura) + " — " + c.sentencia);
        auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("c%1.sqlite").arg(vez)));
        for (const char* p : kPreparar) cn->Execute(QString::fromUtf8(p));
        RecordsetPtr rs;
        if (c.error != 0) {
            // (a forward-only read meets the error at the row that holds the value)
            soporte::EsperarError(
                cn, QString::fromUtf8(c.sentencia), lectura, c.error,
                [](const plataforma::ErrorVB& e) { EXPECT_EQ(e.Number, DB_E_CANTCONVERTVALUE) << e.Description.toStdString(); },
                true);
            if (!c.consulta) return;
        } else {
            rs = soporte::Leer(cn, QString::fromUtf8(c.sentencia), lectura);
        }
        if (c.consulta) rs = soporte::Leer(cn, QString::fromUtf8(c.consulta), lectura);
        soporte::CompararFilas(rs, c.tipos, c.filas, soporte::TipoComodin::CualquierTexto, soporte::Comparacion::PorTipo);
    }

    void ComprobarTodas(const std::vector<Caso>& casos) {
        soporte::PorCadaLectura(casos, [&](const Caso& c, Lectura l, int vez) { Comprobar(c, l, vez); });
    }
};

}  // namespace

// A branch no row reaches is never converted; one a row reaches is converted to the
// expression's type, and refused with the server's error when it is no such value.
TEST_F(ConversionesPorFila, RamasQueUnaFilaAlcanza) {
    ComprobarTodas({
        {"CASE con una rama de texto que no se alcanza", "SELECT CASE WHEN 1 = 1 THEN 1 ELSE 'x' END AS R", nullptr, {adInteger},
         {{Entero(1)}}},
        {"COALESCE con un texto que no se alcanza", "SELECT COALESCE(N, 'x') AS R FROM T1 WHERE ID = 1", nullptr, {adInteger},
         {{Entero(10)}}},
        {"CASE de una columna y un texto", "SELECT CASE WHEN ID = 1 THEN N ELSE 'x' END AS R FROM T1 WHERE ID = 1", nullptr,
         {adInteger}, {{Entero(10)}}},
        {"IIF de una columna y un texto", "SELECT IIF(ID = 1, N, 'x') AS R FROM T1 WHERE ID = 1", nullptr, {adInteger},
         {{Entero(10)}}},
        {"la rama de texto alcanzada por una fila", "SELECT CASE WHEN ID = 1 THEN N ELSE 'x' END AS R FROM T1 ORDER BY ID",
         nullptr, {}, {}, 245},
        {"COALESCE de un texto que no es número", "SELECT COALESCE(N, V) AS R FROM T1 WHERE ID = 2", nullptr, {}, {}, 245},
        {"COALESCE de un texto que es fecha", "SELECT COALESCE(F, V) AS R FROM T1 WHERE ID = 3", nullptr, {adDBTimeStamp},
         {{Fecha(2024, 3, 15)}}},
        {"un UPDATE con una rama que no se alcanza", "UPDATE T1 SET N = CASE WHEN ID = 1 THEN 7 ELSE 'x' END WHERE ID = 1",
         "SELECT N FROM T1 WHERE ID = 1", {adInteger}, {{Entero(7)}}},
    });
}

// ISNULL gives its first argument's type: the second is converted to it.
TEST_F(ConversionesPorFila, IsnullConvierteAlTipoDelPrimero) {
    ComprobarTodas({
        {"un decimal en un int", "SELECT ISNULL(N, 1.5) AS R FROM T1 WHERE ID = 2", nullptr, {adInteger}, {{Entero(1)}}},
        {"un decimal en un money", "SELECT ISNULL(CAST(NULL AS money), 2.123456) AS R", nullptr, {adCurrency}, {{Real(2.1235)}}},
        {"un texto más largo que la columna", "SELECT ISNULL(C3, 'abcdef') AS R FROM T1 WHERE ID = 1", nullptr, {kTexto},
         {{Texto("abc")}}},
        {"el valor de la columna queda", "SELECT ISNULL(C3, 'abcdef') AS R FROM T1 WHERE ID = 3", nullptr, {kTexto},
         {{Texto("abc")}}},
    });
}

// Each member of a UNION gives its values in the type of the UNION's column.
TEST_F(ConversionesPorFila, MiembrosDeUnaUnion) {
    ComprobarTodas({
        {"una fecha y un texto que es la misma fecha",
         "SELECT F FROM T1 WHERE ID = 1 UNION SELECT V FROM T1 WHERE ID = 1", nullptr, {adDBTimeStamp},
         {{Fecha(2024, 12, 31)}}},
        {"un int y un texto que no es número", "SELECT N FROM T1 WHERE ID = 1 UNION ALL SELECT V FROM T1 WHERE ID = 2",
         nullptr, {}, {}, 245},
        {"un int y un money", "SELECT N FROM T1 WHERE ID = 1 UNION ALL SELECT MO FROM T1 WHERE ID = 1 ORDER BY 1", nullptr,
         {adCurrency}, {{Real(10)}, {Real(10.5)}}},
        {"el nombre de la primera columna", "SELECT N FROM T1 WHERE ID = 1 UNION ALL SELECT MO FROM T1 WHERE ID = 1 ORDER BY N",
         nullptr, {adCurrency}, {{Real(10)}, {Real(10.5)}}},
        {"en una vista", "CREATE VIEW VU AS SELECT N FROM T1 WHERE ID = 1 UNION SELECT MO FROM T1 WHERE ID = 1",
         "SELECT N FROM VU ORDER BY N", {adCurrency}, {{Real(10)}, {Real(10.5)}}},
        {"en una tabla derivada", "SELECT u.N FROM (SELECT N FROM T1 WHERE ID = 1 UNION SELECT MO FROM T1 WHERE ID = 1) u ORDER BY u.N",
         nullptr, {adCurrency}, {{Real(10)}, {Real(10.5)}}},
    });
}

// A value beyond its type's range is refused with the server's error, and the
// statement writes nothing; one within it is kept.
TEST_F(ConversionesPorFila, NadaFueraDeRango) {
    ComprobarTodas({
        {"un texto de veinte cifras en un int", "INSERT INTO T1 (ID, N) VALUES (9, '20000000000000000000')", kLeerT1, kTiposT1,
         kFilasT1, 248},
        {"un número mayor que un int", "INSERT INTO T1 (ID, N) VALUES (9, 3000000000)", kLeerT1, kTiposT1, kFilasT1, 8115},
        {"una suma de ints que desborda", "UPDATE T1 SET N = N + 2147483647", kLeerT1, kTiposT1, kFilasT1, 8115},
        {"un float mayor que un int", "INSERT INTO T1 (ID, N) VALUES (9, 3e9)", kLeerT1, kTiposT1, kFilasT1, 232},
        {"un texto mayor que un smallint", "INSERT INTO T2 (ID, S) VALUES (9, '70000')", kLeerT2, kTiposT2, kFilasT2, 244},
        {"un texto mayor que un tinyint", "INSERT INTO T2 (ID, B) VALUES (9, '300')", kLeerT2, kTiposT2, kFilasT2, 244},
        {"un texto negativo en un tinyint", "INSERT INTO T2 (ID, B) VALUES (9, '-1')", kLeerT2, kTiposT2, kFilasT2, 244},
        {"un int mayor que un smallint", "INSERT INTO T2 (ID, S) VALUES (9, 70000)", kLeerT2, kTiposT2, kFilasT2, 220},
        {"un producto de ints en un smallint", "INSERT INTO T2 (ID, S) SELECT ID + 10, N * 10000 FROM T1 WHERE ID = 1", kLeerT2,
         kTiposT2, kFilasT2, 220},
        {"CAST de un texto mayor que un int", "SELECT CAST('3000000000' AS int) AS R", nullptr, {}, {}, 248},
        {"CAST de una columna de texto", "SELECT CAST(V AS int) AS R FROM T1 WHERE ID = 2", nullptr, {}, {}, 245},
        {"un texto mayor que un decimal(12,2)", "INSERT INTO T2 (ID, D) VALUES (9, '12345678901234567890')", kLeerT2, kTiposT2,
         kFilasT2, 8115},
        {"CAST de un texto mayor que un decimal(12,2)", "SELECT CAST('12345678901234567890' AS decimal(12,2)) AS R", nullptr,
         {}, {}, 8115},
        {"CAST de una columna de texto a money", "SELECT CAST(V AS money) AS R FROM T1 WHERE ID = 2", nullptr, {}, {}, 235},
        {"CAST de una columna de texto a decimal", "SELECT CAST(V AS decimal(10,2)) AS R FROM T1 WHERE ID = 1", nullptr, {}, {},
         8114},
        {"CAST de un texto a decimal, redondeado", "SELECT CAST('1234.567' AS decimal(6,2)) AS R", nullptr, {adNumeric},
         {{Real(1234.57)}}},
        {"un número que no es fecha", "SELECT CAST(3000000 AS datetime) AS R", nullptr, {}, {}, 8115},
        {"una suma de ints devuelta", "SELECT N + 2147483647 AS R FROM T1 WHERE ID = 1", nullptr, {}, {}, 8115},
        {"un producto de ints devuelto", "SELECT ID, N * 1000000000 AS R FROM T1 ORDER BY ID", nullptr, {}, {}, 8115},
        {"una suma de ints dentro del rango", "SELECT N + 2147483637 AS R FROM T1 WHERE ID = 1", nullptr, {adInteger},
         {{Entero(2147483647)}}},
        {"una suma de ints en una UNION con un money",
         "SELECT N + 1 FROM T1 WHERE ID = 1 UNION ALL SELECT MO FROM T1 WHERE ID = 1 ORDER BY 1", nullptr, {adCurrency},
         {{Real(10.5)}, {Real(11)}}},
        {"un money fuera de su rango", "UPDATE T1 SET MO = MO * 1e15 WHERE ID = 1", kLeerT1, kTiposT1, kFilasT1, 8115},
        {"los límites se guardan",
         "INSERT INTO T2 (ID, S, B, G, D) VALUES (9, '-32768', '255', '9223372036854775807', '1234567890.125')",
         "SELECT S, B, G, D FROM T2 WHERE ID = 9", {adSmallInt, adTinyInt, adBigInt, adNumeric},
         {{Entero(-32768), Entero(255), Entero(9223372036854775807LL), Real(1234567890.13)}}},
        {"el mayor int se guarda", "INSERT INTO T1 (ID, N) VALUES (9, '2147483647')", "SELECT N FROM T1 WHERE ID = 9",
         {adInteger}, {{Entero(2147483647)}}},
    });
}

// A datetime holds 1753-01-01 to 9999-12-31: a date moved beyond is refused (517), and
// a number that is no such date as a date, before it moves one (8115).
TEST_F(ConversionesPorFila, FechasDentroDeSuRango) {
    ComprobarTodas({
        {"DATEADD más allá de 9999", "SELECT DATEADD(day, 2147483647, F) AS R FROM T1 WHERE ID = 1", nullptr, {}, {}, 517},
        {"una fecha menos días antes de 1753", "SELECT F - 800000 AS R FROM T1 WHERE ID = 1", nullptr, {}, {}, 517},
        {"un número que no es fecha", "SELECT F + 3000000 AS R FROM T1 WHERE ID = 1", nullptr, {}, {}, 8115},
        {"un UPDATE que se sale del rango", "UPDATE T1 SET F = DATEADD(year, 8000, F) WHERE ID = 1", kLeerT1, kTiposT1, kFilasT1,
         517},
        {"dentro del rango", "SELECT F + 1 AS R, DATEADD(year, -271, F) AS A FROM T1 WHERE ID = 1", nullptr,
         {adDBTimeStamp, adDBTimeStamp}, {{Fecha(2025, 1, 1), Fecha(1753, 12, 31)}}},
    });
}

// A value written as text is written as the server writes its own type: a date in the
// style given (none: "mon dd yyyy hh:miAM"), a float in six significant digits (styles
// 1 and 2: eight and sixteen, in scientific notation), a money with two decimals (style
// 1 with thousands commas, 2 with four decimals), a decimal at its scale; a text stays
// as it is, whatever the style. So in CAST and CONVERT and in a branch that takes a
// text type.
TEST_F(ConversionesPorFila, ValoresEscritosComoTexto) {
    const std::vector<int> t1 = {kTexto};
    ComprobarTodas({
        {"una fecha sin estilo", "SELECT CAST(F AS varchar(30)) AS R FROM T1 WHERE ID = 1", nullptr, t1,
         {{Texto("Dec 31 2024 12:00AM")}}},
        {"una fecha con hora, sin estilo", "SELECT CONVERT(varchar(30), DATEADD(minute, 785, F)) AS R FROM T1 WHERE ID = 1", nullptr,
         t1, {{Texto("Dec 31 2024  1:05PM")}}},
        {"una fecha con estilo", "SELECT CONVERT(varchar(30), F, 103) AS R FROM T1 WHERE ID = 1", nullptr, t1,
         {{Texto("31/12/2024")}}},
        {"un texto con estilo", "SELECT CONVERT(varchar(30), '2024-12-31 00:00:00', 103) AS R", nullptr, t1,
         {{Texto("2024-12-31 00:00:00")}}},
        {"moneda", "SELECT CAST(MO AS varchar(30)) AS R FROM T1 WHERE ID = 1", nullptr, t1, {{Texto("10.50")}}},
        {"moneda con miles y con cuatro decimales",
         "SELECT CONVERT(varchar(30), CAST(1234567.891 AS money), 1) AS A, CONVERT(varchar(30), CAST(1234567.891 AS money), 2) AS B, "
         "CONVERT(varchar(30), CAST(-1234.5 AS money), 1) AS C",
         nullptr, {kTexto, kTexto, kTexto}, {{Texto("1,234,567.89"), Texto("1234567.8910"), Texto("-1,234.50")}}},
        {"decimal en su escala", "SELECT CAST(D AS varchar(30)) AS R, CAST(D * 2 AS varchar(30)) AS S FROM T2", nullptr,
         {kTexto, kTexto}, {{Texto("1.50"), Texto("3.00")}}},
        {"float en seis cifras",
         "SELECT CAST(CAST(1234567.89 AS float) AS varchar(30)) AS A, CAST(CAST(0.1 AS float) AS varchar(30)) AS B, "
         "CAST(CAST(123456.7 AS float) AS varchar(30)) AS C, CAST(CAST(0.00001 AS float) AS varchar(30)) AS D, "
         "CAST(CAST(-2.5 AS float) AS varchar(30)) AS E",
         nullptr, {kTexto, kTexto, kTexto, kTexto, kTexto},
         {{Texto("1.23457e+006"), Texto("0.1"), Texto("123457"), Texto("1e-005"), Texto("-2.5")}}},
        {"float con estilos 1 y 2",
         "SELECT CONVERT(varchar(30), CAST(1234567.89 AS float), 1) AS A, CONVERT(varchar(30), CAST(1234567.89 AS float), 2) AS B",
         nullptr, {kTexto, kTexto}, {{Texto("1.2345679e+006"), Texto("1.234567890000000e+006")}}},
        {"ramas de texto que toman una fecha, una moneda y un decimal",
         "SELECT ISNULL(CAST(NULL AS varchar(30)), F) AS A, ISNULL(CAST(NULL AS varchar(30)), MO) AS B FROM T1 WHERE ID = 1",
         nullptr, {kTexto, kTexto}, {{Texto("Dec 31 2024 12:00AM"), Texto("10.50")}}},
        {"un decimal en una rama de texto", "SELECT ISNULL(CAST(NULL AS varchar(30)), D) AS R FROM T2", nullptr, t1,
         {{Texto("1.50")}}},
    });
}

// A column whose values are checked keeps the name the engine gives it unchecked: its
// expression as written, or its alias; the first member's of a UNION, its column's.
TEST_F(ConversionesPorFila, LasColumnasConservanSuNombre) {
    auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("n.sqlite")));
    for (const char* p : kPreparar) cn->Execute(QString::fromUtf8(p));
    const struct {
        const char* sentencia;
        const char* nombre;
    } casos[] = {
        {"SELECT N + 1 FROM T1 WHERE ID = 1", "N + 1"},
        {"SELECT N * 2 AS Doble FROM T1 WHERE ID = 1", "Doble"},
        {"SELECT N FROM T1 WHERE ID = 1 UNION ALL SELECT MO FROM T1 WHERE ID = 1", "N"},
        {"SELECT t.V FROM T1 t WHERE ID = 3 UNION SELECT F FROM T1 WHERE ID = 1", "V"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sentencia);
        RecordsetPtr rs = cn->Execute(QString::fromUtf8(c.sentencia));
        ASSERT_EQ(rs->State(), adStateOpen);
        EXPECT_EQ(rs->Fields(0).Name, QString::fromUtf8(c.nombre));
    }
}

// A value the server would not convert, in a later row of an INSERT ... SELECT ...
// UNION ALL, is refused only when that row comes: a fault of an earlier row (a key
// already there, a text too long) is the answer when it comes first. The same on a
// connection that meets the statement's form for the first time and on one that has
// run the form with other values (its rewrite kept, the values bound to it); nothing
// is written.
TEST_F(ConversionesPorFila, UnValorRechazadoEnUnaFilaPosteriorNoAdelantaSuError) {
    const struct {
        const char* sentencia;
        const char* conocida;  // the same form with values that convert
        long error;
    } casos[] = {
        {"INSERT INTO TP (ID, F) SELECT 1, '20240101' UNION ALL SELECT 50, 'xx'",
         "INSERT INTO TP (ID, F) SELECT 90, '20240101' UNION ALL SELECT 91, '20240102'", 2627},
        {"INSERT INTO TP (ID, C, F) SELECT 60, 'abcdefgh', '20240101' UNION ALL SELECT 61, 'a', 'xx'",
         "INSERT INTO TP (ID, C, F) SELECT 90, 'a', '20240101' UNION ALL SELECT 91, 'b', '20240102'", 8152},
        {"INSERT INTO TP (ID, F) SELECT 70, '20240101' UNION ALL SELECT 71, 'xx'",
         "INSERT INTO TP (ID, F) SELECT 90, '20240101' UNION ALL SELECT 91, '20240102'", 241},
        {"INSERT INTO TP (ID, N) SELECT 1, '5' UNION ALL SELECT 72, 'x'",
         "INSERT INTO TP (ID, N) SELECT 90, '5' UNION ALL SELECT 91, '6'", 2627},
    };
    int vez = 0;
    for (const auto& c : casos)
        for (bool conocida : {false, true}) {
            SCOPED_TRACE(std::string(c.sentencia) + (conocida ? " (forma conocida)" : ""));
            auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("p%1.sqlite").arg(++vez)));
            cn->Execute(QStringLiteral("CREATE TABLE TP (ID int NOT NULL PRIMARY KEY, F datetime NULL, C char(5) NULL, N int NULL)"));
            cn->Execute(QStringLiteral("INSERT INTO TP (ID) VALUES (1)"));
            if (conocida) {
                cn->Execute(QString::fromUtf8(c.conocida));
                cn->Execute(QStringLiteral("DELETE FROM TP WHERE ID >= 90"));
            }
            try {
                cn->Execute(QString::fromUtf8(c.sentencia));
                ADD_FAILURE() << "the statement did not fail";
            } catch (const plataforma::ErrorVB& e) {
                ASSERT_GT(cn->errors().Count(), 0) << e.Description.toStdString();
                EXPECT_EQ(cn->errors()[0].NativeError, c.error) << cn->errors()[0].Description.toStdString();
            }
            EXPECT_EQ(cn->Execute(QStringLiteral("SELECT COUNT(*) FROM TP"))->Fields(0).Value().toInt(), 1);
        }
}

// Whole numbers are computed in the type the server gives the expression (int and
// int: int; int and bigint: bigint; tinyint and tinyint: tinyint; a tinyint's
// negative: a smallint), and a step that leaves it fails with 8115 wherever it stands,
// also where the final value would fit; SUM and AVG of ints are ints. Only a row that
// reaches the step fails, and nothing is written.
TEST_F(ConversionesPorFila, AritmeticaEnteraEnSuTipo) {
    const char* const kIntMinimo = "(SELECT CAST(-2147483648 AS int) AS X) t";
    const std::string menor = std::string("SELECT -X AS R FROM ") + kIntMinimo;
    const std::string abs = std::string("SELECT ABS(X) AS R FROM ") + kIntMinimo;
    ComprobarTodas({
        {"en WHERE", "SELECT ID FROM T1 WHERE N + 2147483647 > 0", nullptr, {}, {}, 8115},
        {"en ORDER BY", "SELECT ID FROM T1 WHERE N IS NOT NULL ORDER BY N * 1000000000", nullptr, {}, {}, 8115},
        {"un paso intermedio", "SELECT N + 2147483647 - 2147483647 AS R FROM T1 WHERE ID = 1", nullptr, {}, {}, 8115},
        {"dentro de SUM", "SELECT SUM(N + 2147483640) AS R FROM T1", nullptr, {}, {}, 8115},
        {"SUM de ints más allá de un int", "SELECT SUM(X) AS R FROM (SELECT 2147483647 AS X UNION ALL SELECT 1) t", nullptr, {},
         {}, 8115},
        {"SUM de bigints", "SELECT SUM(CAST(X AS bigint)) AS R FROM (SELECT 2147483647 AS X UNION ALL SELECT 1) t", nullptr,
         {adBigInt}, {{Entero(2147483648LL)}}},
        {"AVG de ints es un int", "SELECT AVG(X) AS R FROM (SELECT 2 AS X UNION ALL SELECT 3) t", nullptr, {adInteger},
         {{Entero(2)}}},
        {"AVG de ints cuya suma pasa un int", "SELECT AVG(X) AS R FROM (SELECT 2147483647 AS X UNION ALL SELECT 1) t", nullptr,
         {}, {}, 8115},
        {"un bigint que desborda", "SELECT CAST(9223372036854775807 AS bigint) + G AS R FROM T2", nullptr, {}, {}, 8115},
        {"int más bigint es bigint", "SELECT N + G AS R FROM T1, T2 WHERE T1.ID = 1", nullptr, {adBigInt}, {{Entero(11)}}},
        {"tinyint menos tinyint bajo cero", "SELECT B - B - B AS R FROM T2", nullptr, {}, {}, 8115},
        {"tinyint más tinyint es tinyint", "SELECT B + B AS R, -B AS M FROM T2", nullptr, {adTinyInt, adSmallInt},
         {{Entero(2), Entero(-1)}}},
        {"smallint por smallint", "SELECT S * CAST(200 AS smallint) * CAST(200 AS smallint) AS R FROM T2", nullptr, {}, {}, 8115},
        {"smallint por int es int", "SELECT S * CAST(200 AS smallint) * 200 AS R FROM T2", nullptr, {adInteger},
         {{Entero(40000)}}},
        {"el negativo del menor int", menor.c_str(), nullptr, {}, {}, 8115},
        {"ABS del menor int", abs.c_str(), nullptr, {}, {}, 8115},
        {"un UPDATE con un paso que desborda", "UPDATE T1 SET N = N * 1000000000 / 1000000000", kLeerT1, kTiposT1, kFilasT1, 8115},
        {"una rama que ninguna fila alcanza", "SELECT CASE WHEN ID = 1 THEN N ELSE N + 2147483647 END AS R FROM T1 WHERE ID = 1",
         nullptr, {adInteger}, {{Entero(10)}}},
        {"ninguna fila", "SELECT N + 2147483647 AS R FROM T1 WHERE ID = 99", nullptr, {adInteger}, {}},
        {"la división entera corta", "SELECT N / 4 AS A, -N / 4 AS B, N % 4 AS C, -N % 4 AS D FROM T1 WHERE ID = 1", nullptr,
         {adInteger, adInteger, adInteger, adInteger}, {{Entero(2), Entero(-2), Entero(2), Entero(-2)}}},
    });
}

// A chain of whole-number steps of any length is checked at every step against the
// type the server gives that step (left to right, by precedence and parentheses; a
// step with a bigint makes a bigint from there on, a tinyint step stays a tinyint),
// in every clause: the server refuses the step that leaves its type with 8115, also
// past the tenth step, past the engine's arguments of one call (126 values), and
// where the final value would fit.
TEST_F(ConversionesPorFila, CadenasDePasosEnterosDeCualquierLargo) {
    const std::string maxInt = "(SELECT CAST(2147483647 AS int) AS N) t";
    const std::string minInt = "(SELECT CAST(-2147483648 AS int) AS X) t";
    const std::string ti200 = "(SELECT CAST(200 AS tinyint) AS TI, CAST(0 AS tinyint) AS T0) t";
    const std::string casiBigint = "(SELECT CAST(9223372036854775807 AS bigint) - 11 AS G) t";
    auto repetir = [](const std::string& s, int n) {
        std::string r;
        for (int i = 0; i < n; ++i) r += s;
        return r;
    };
    // X + X + ... (n values) over X = 2147483: 1000 of them fit an int, 1001 do not
    auto sumas = [&](int n) { return "SELECT X" + repetir(" + X", n - 1) + " AS R FROM (SELECT 2147483 AS X) t"; };
    const std::vector<std::string> sql = {
        /* 0 */ "SELECT N+0+0+0+0+0+0+0+0+0+0+0+1 AS R FROM " + maxInt,
        /* 1 */ "SELECT N+0+0+0+0+0+0+0+0+0+0+0+0 AS R FROM " + maxInt,
        /* 2 */ "SELECT TI-TI+TI-TI+TI-TI+TI-TI+TI-TI+TI+TI AS R FROM " + ti200,
        /* 3 */ "SELECT TI-TI+TI-TI+TI-TI+TI-TI+TI-TI+TI-TI AS R FROM " + ti200,
        /* 4 */ "SELECT G+1+1+1+1+1+1+1+1+1+1+1+1 AS R FROM " + casiBigint,
        /* 5 */ "SELECT G+1+1+1+1+1+1+1+1+1+1+1 AS R FROM " + casiBigint,
        /* 6 */ "SELECT 1 AS R FROM " + maxInt + " WHERE N+0+0+0+0+0+0+0+0+0+0+0+1 > 0",
        /* 7 */ "SELECT N AS R FROM " + maxInt + " ORDER BY N+0+0+0+0+0+0+0+0+0+0+0+1",
        /* 8 */ "SELECT SUM(N+0+0+0+0+0+0+0+0+0+0+0+1) AS R FROM " + maxInt,
        /* 9 */ "SELECT CASE WHEN N > 0 THEN N+0+0+0+0+0+0+0+0+0+0+0+1 ELSE 0 END AS R FROM " + maxInt,
        /* 10 */ "SELECT CASE WHEN N < 0 THEN N+0+0+0+0+0+0+0+0+0+0+0+1 ELSE 0 END AS R FROM " + maxInt,
        /* 11 */ "UPDATE T1 SET N = N + 2147483647 - 2147483647 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0",
        /* 12 */ "UPDATE T1 SET N = N + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 2147483647",
        /* 13 */ "SELECT N + 1 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + CAST(0 AS bigint) AS R FROM " + maxInt,
        /* 14 */ "SELECT CAST(0 AS bigint) + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + N + 1 AS R FROM " + maxInt,
        /* 15 */ "SELECT T0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + TI + TI AS R FROM " + ti200,
        /* 16 */ "SELECT T0 + T0 + T0 + T0 + T0 + T0 + T0 + T0 + T0 + T0 + TI + TI AS R FROM " + ti200,
        /* 17 */ "SELECT T0 + T0 + T0 + T0 + T0 + T0 + T0 + T0 + T0 + T0 + TI + (TI - TI + TI - TI) AS R FROM " + ti200,
        /* 18 */ "SELECT (N - 1) * 1 + (0 + 0 + 0) * (N + 0 + 0 + 0 + 0 + 0) - (N - N) / 2 + 1 + 0 AS R FROM " + maxInt,
        /* 19 */ "SELECT 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + N - 1 * 2 + 2 AS R FROM " + maxInt,
        /* 20 */ "SELECT 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 - -X AS R FROM " + minInt,
        /* 21 */ "SELECT 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 - (-(X + 0 + 0)) AS R FROM " + minInt,
        /* 22 */ "SELECT -(X + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 1) AS R FROM " + minInt,
        /* 23 */ "SELECT -TI + T0 + T0 + T0 + T0 + T0 + T0 + T0 + T0 + T0 + T0 + T0 AS R, -TI + 0 + T0 AS I FROM " + ti200,
        /* 24 */ sumas(126),
        /* 25 */ sumas(127),
        /* 26 */ sumas(1000),
        /* 27 */ sumas(1001),
        /* 28 */ "SELECT N + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + N / (N - N) AS R FROM " + maxInt,
        /* 29 */ "SELECT ID, N + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 2147483647 AS R FROM T1 ORDER BY ID",
        /* 30 */ "SELECT ID, N + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 AS R FROM T1 ORDER BY ID",
        /* 31 */ "SELECT S + S + S + S + S + S + S + S + S + S + S + CAST(32756 AS smallint) AS R FROM T2",
        /* 32 */ "SELECT S + S + S + S + S + S + S + S + S + S + S + CAST(32757 AS smallint) AS R FROM T2",
        /* 33 */ "SELECT S - S - S - S - S - S - S - S - S - S - S - CAST(32759 AS smallint) AS R FROM T2",
        /* 34 */ "SELECT S - S - S - S - S - S - S - S - S - S - S - CAST(32760 AS smallint) AS R FROM T2",
        /* 35 */ "SELECT 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 0 + 2 * N - N AS R FROM " + maxInt,
        /* 36 */ "SELECT X" + repetir(" + X", 2999) + " AS R FROM (SELECT 7 AS X) t",
    };
    auto c = [&](int k) { return sql[static_cast<size_t>(k)].c_str(); };
    ComprobarTodas({
        {"el int de once pasos más uno", c(0), nullptr, {}, {}, 8115},
        {"el int de doce pasos que cabe", c(1), nullptr, {adInteger}, {{Entero(2147483647)}}},
        {"el tinyint de once pasos", c(2), nullptr, {}, {}, 8115},
        {"el tinyint de once pasos que cabe", c(3), nullptr, {adTinyInt}, {{Entero(0)}}},
        {"el bigint de doce pasos", c(4), nullptr, {}, {}, 8115},
        {"el bigint de once pasos hasta su máximo", c(5), nullptr, {adBigInt}, {{Entero(9223372036854775807LL)}}},
        {"en WHERE", c(6), nullptr, {}, {}, 8115},
        {"en ORDER BY", c(7), nullptr, {}, {}, 8115},
        {"dentro de SUM", c(8), nullptr, {}, {}, 8115},
        {"en la rama de CASE que la fila alcanza", c(9), nullptr, {}, {}, 8115},
        {"en la rama de CASE que ninguna fila alcanza", c(10), nullptr, {adInteger}, {{Entero(0)}}},
        {"un UPDATE con un paso intermedio que desborda", c(11), kLeerT1, kTiposT1, kFilasT1, 8115},
        {"un UPDATE con el último paso que desborda", c(12), kLeerT1, kTiposT1, kFilasT1, 8115},
        {"un int que desborda antes del bigint", c(13), nullptr, {}, {}, 8115},
        {"un bigint desde el primer paso", c(14), nullptr, {adBigInt}, {{Entero(2147483648LL)}}},
        {"un tinyint que pasa a int", c(15), nullptr, {adInteger}, {{Entero(400)}}},
        {"tinyint en cada paso", c(16), nullptr, {}, {}, 8115},
        {"un paréntesis de tinyint", c(17), nullptr, {adTinyInt}, {{Entero(200)}}},
        {"precedencias y paréntesis", c(18), nullptr, {adInteger}, {{Entero(2147483647)}}},
        {"el producto antes de la suma", c(19), nullptr, {adInteger}, {{Entero(2147483647)}}},
        {"un producto que desborda antes de la resta", c(35), nullptr, {}, {}, 8115},
        {"el negativo del menor int tras doce pasos", c(20), nullptr, {}, {}, 8115},
        {"el negativo de un paréntesis", c(21), nullptr, {}, {}, 8115},
        {"el negativo de una cadena que cabe", c(22), nullptr, {adInteger}, {{Entero(2147483647)}}},
        {"el negativo de un tinyint es smallint", c(23), nullptr, {adSmallInt, adInteger}, {{Entero(-200), Entero(-200)}}},
        {"126 valores en una llamada", c(24), nullptr, {adInteger}, {{Entero(126LL * 2147483)}}},
        {"127 valores en dos", c(25), nullptr, {adInteger}, {{Entero(127LL * 2147483)}}},
        {"mil valores que caben", c(26), nullptr, {adInteger}, {{Entero(1000LL * 2147483)}}},
        {"mil y un valores", c(27), nullptr, {}, {}, 8115},
        {"tres mil valores", c(36), nullptr, {adInteger}, {{Entero(21000)}}},
        {"una división por cero tras once pasos", c(28), nullptr, {}, {}, 8134},
        {"en la fila que lo alcanza, NULL en otra", c(29), nullptr, {}, {}, 8115},
        {"NULL en cada paso", c(30), nullptr, {adInteger, adInteger}, {{Entero(1), Entero(21)}, {Entero(2), kNulo}, {Entero(3), Entero(15)}}},
        {"smallint hasta su máximo", c(31), nullptr, {adSmallInt}, {{Entero(32767)}}},
        {"smallint más allá de su máximo", c(32), nullptr, {}, {}, 8115},
        {"smallint hasta su mínimo", c(33), nullptr, {adSmallInt}, {{Entero(-32768)}}},
        {"smallint más allá de su mínimo", c(34), nullptr, {}, {}, 8115},
    });
}

// A view that computes a chain: its columns have the type of the chain's last step,
// and a row whose step leaves its type is refused when the view is read.
TEST_F(ConversionesPorFila, UnaVistaConUnaCadena) {
    int vez = 0;
    for (Lectura l : soporte::kTresLecturas) {
        SCOPED_TRACE(soporte::NombreLectura(l));
        auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("v%1.sqlite").arg(++vez)));
        for (const char* p : kPreparar) cn->Execute(QString::fromUtf8(p));
        cn->Execute(QStringLiteral(
            "CREATE VIEW VC AS SELECT T2.ID, B + B + B + B + B + B + B + B + B + B + B + B AS TB, "
            "S + S + S + S + S + S + S + S + S + S + S + CAST(32756 AS smallint) AS TS, "
            "N + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 AS TI, G + G + G + G + G + G + G + G + G + G + G + N AS TG "
            "FROM T2, T1 WHERE T1.ID = T2.ID"));
        soporte::CompararFilas(soporte::Leer(cn, QStringLiteral("SELECT TB, TS, TI, TG FROM VC"), l),
                               {adTinyInt, adSmallInt, adInteger, adBigInt}, {{Entero(12), Entero(32767), Entero(21), Entero(21)}},
                               soporte::TipoComodin::SinMirar, soporte::Comparacion::PorTipo);
        cn->Execute(QStringLiteral("UPDATE T2 SET B = 22"));
        soporte::EsperarError(cn, QStringLiteral("SELECT TB FROM VC"), l, 8115, {}, true);
        soporte::EsperarError(cn, QStringLiteral("SELECT COUNT(*) FROM VC WHERE TB > 0"), l, 8115, {}, true);
    }
}

// A division or modulo by zero fails with 8134 for every numeric type (the server's
// connections run with ANSI_WARNINGS and ARITHABORT on), when a row reaches it; a NULL
// divided by zero is NULL. Nothing is written.
TEST_F(ConversionesPorFila, DivisionPorCero) {
    ComprobarTodas({
        {"int / 0", "SELECT N / 0 AS R FROM T1 WHERE ID = 1", nullptr, {}, {}, 8134},
        {"int % 0", "SELECT N % (ID - 1) AS R FROM T1 WHERE ID = 1", nullptr, {}, {}, 8134},
        {"bigint / 0", "SELECT G / (G - 1) AS R FROM T2", nullptr, {}, {}, 8134},
        {"money / 0", "SELECT MO / 0 AS R FROM T1 WHERE ID = 1", nullptr, {}, {}, 8134},
        {"money % 0", "SELECT MO % (ID - 1) AS R FROM T1 WHERE ID = 1", nullptr, {}, {}, 8134},
        {"decimal / 0", "SELECT D / (D - 1.5) AS R FROM T2", nullptr, {}, {}, 8134},
        {"float / 0", "SELECT CAST(N AS float) / 0 AS R FROM T1 WHERE ID = 1", nullptr, {}, {}, 8134},
        {"float / 0.0", "SELECT 1e0 / (N - 10.0) AS R FROM T1 WHERE ID = 1", nullptr, {}, {}, 8134},
        {"en WHERE, en la fila que lo alcanza", "SELECT ID FROM T1 WHERE 10 / (ID - 2) > 0", nullptr, {}, {}, 8134},
        {"NULL / 0", "SELECT N / 0 AS R, MO / 0 AS M FROM T1 WHERE ID = 2", nullptr, {adInteger, adCurrency}, {{kNulo, kNulo}}},
        {"una rama que ninguna fila alcanza", "SELECT CASE WHEN ID = 1 THEN 1 ELSE N / 0 END AS R FROM T1 WHERE ID = 1",
         nullptr, {adInteger}, {{Entero(1)}}},
        {"un UPDATE", "UPDATE T1 SET N = N / (ID - 1)", kLeerT1, kTiposT1, kFilasT1, 8134},
        {"un UPDATE de money", "UPDATE T1 SET MO = MO / (ID - 3)", kLeerT1, kTiposT1, kFilasT1, 8134},
    });
}

// CAST and CONVERT of a number into decimal(p,s), numeric or money check the target's
// range (8115); a number that fits is rounded to its decimals.
TEST_F(ConversionesPorFila, ConversionDeNumerosADecimalYMoney) {
    ComprobarTodas({
        {"un int en decimal(5,2)", "SELECT CAST(N * 1000 AS decimal(5,2)) AS R FROM T1 WHERE ID = 1", nullptr, {}, {}, 8115},
        {"un money en decimal(3,1)", "SELECT CAST(MO * 100 AS decimal(3,1)) AS R FROM T1 WHERE ID = 1", nullptr, {}, {}, 8115},
        {"un money que cabe", "SELECT CAST(MO AS decimal(3,1)) AS R FROM T1 WHERE ID = 1", nullptr, {adNumeric}, {{Real(10.5)}}},
        {"un decimal escrito en uno menor", "SELECT CAST(12345.5 AS decimal(5,1)) AS R", nullptr, {}, {}, 8115},
        {"CONVERT a numeric", "SELECT CONVERT(numeric(4,2), D * 100) AS R FROM T2", nullptr, {}, {}, 8115},
        {"un float en money", "SELECT CAST(1e20 AS money) AS R", nullptr, {}, {}, 8115},
        {"un bigint en money", "SELECT CAST(G * 9000000000000000 AS money) AS R FROM T2", nullptr, {}, {}, 8115},
        {"un decimal que cabe, redondeado", "SELECT CAST(D AS decimal(3,2)) AS A, CAST(D + 0.005 AS decimal(4,2)) AS B FROM T2",
         nullptr, {adNumeric, adNumeric}, {{Real(1.5), Real(1.51)}}},
        {"ninguna fila", "SELECT CAST(N * 1000 AS decimal(5,2)) AS R FROM T1 WHERE ID = 99", nullptr, {adNumeric}, {}},
        {"un UPDATE", "UPDATE T1 SET MO = CAST(N * 100000 AS decimal(5,0)) WHERE ID = 1", kLeerT1, kTiposT1, kFilasT1, 8115},
    });
}

// Two whole numbers written in the statement keep the engine's own operator when the
// result fits; the same values read from columns go through the checked step. Both
// give the same answer: the value, or the same refusal.
TEST_F(ConversionesPorFila, EscritosYLeidosDanLoMismo) {
    auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("e.sqlite")));
    const char* const valores[] = {"0", "1", "-1", "7", "-7", "3", "46340", "65536", "2147483647", "-2147483647", "1000000"};
    const char* const operadores[] = {"+", "-", "*", "/", "%"};
    auto responder = [&](const QString& sql) -> QString {
        try {
            RecordsetPtr rs = cn->Execute(sql);
            return rs->Fields(0).Value().toString();
        } catch (const plataforma::ErrorVB&) {
            return QStringLiteral("error %1").arg(cn->errors().Count() > 0 ? cn->errors()[0].NativeError : 0);
        }
    };
    for (const char* a : valores)
        for (const char* b : valores)
            for (const char* op : operadores) {
                const QString escritos = QStringLiteral("SELECT %1 %2 %3 AS R").arg(QLatin1String(a), QLatin1String(op), QLatin1String(b));
                const QString leidos =
                    QStringLiteral("SELECT X %2 Y AS R FROM (SELECT CAST(%1 AS int) AS X, CAST(%3 AS int) AS Y) t")
                        .arg(QLatin1String(a), QLatin1String(op), QLatin1String(b));
                EXPECT_EQ(responder(escritos), responder(leidos)) << escritos.toStdString();
            }
}

// The server's text of each refusal.
TEST_F(ConversionesPorFila, TextosDeLosDesbordes) {
    auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("t.sqlite")));
    for (const char* p : kPreparar) cn->Execute(QString::fromUtf8(p));
    const struct {
        const char* sentencia;
        const char* texto;
    } casos[] = {
        {"SELECT N + 2147483647 AS R FROM T1 WHERE ID = 1", "Arithmetic overflow error converting expression to data type int."},
        {"SELECT B - B - B AS R FROM T2", "Arithmetic overflow error converting expression to data type tinyint."},
        {"SELECT CAST(9223372036854775807 AS bigint) + G AS R FROM T2",
         "Arithmetic overflow error converting expression to data type bigint."},
        {"SELECT N / 0 AS R FROM T1 WHERE ID = 1", "Divide by zero error encountered."},
        {"SELECT CAST(N * 1000 AS decimal(5,2)) AS R FROM T1 WHERE ID = 1", "Arithmetic overflow error converting int to data type numeric."},
        {"SELECT CAST(12345.5 AS decimal(5,1)) AS R", "Arithmetic overflow error converting numeric to data type numeric."},
        {"SELECT CAST(MO * 100 AS decimal(3,1)) AS R FROM T1 WHERE ID = 1",
         "Arithmetic overflow error converting money to data type numeric."},
        {"SELECT CAST(1e20 AS money) AS R", "Arithmetic overflow error converting expression to data type money."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sentencia);
        try {
            cn->Execute(QString::fromUtf8(c.sentencia));
            ADD_FAILURE() << "the statement did not fail";
        } catch (const plataforma::ErrorVB&) {
            ASSERT_GT(cn->errors().Count(), 0);
            EXPECT_EQ(cn->errors()[0].Description, QString::fromUtf8(c.texto));
        }
    }
}
