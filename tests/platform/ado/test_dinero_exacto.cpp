// Money and decimals as the server computes them, case by case, through every kind
// of read (Execute, the client recordset and the forward-only recordset): sums,
// averages and arithmetic exact at the type's decimals, with the server's values and
// field types, and its overflow error. Each case runs on a fresh database for each
// kind of read: its set-up, then its statement.
#include "platform/ado/ado.h"
#include "support/soporte.h"
#include "support/tres_lecturas.h"

#include <string>
#include <vector>

using namespace ado;
using soporte::Lectura;

namespace {

struct Caso {
    const char* nombre;
    std::vector<const char*> previos;
    const char* sentencia;
    std::vector<int> tipos;  // of each field (-1: not looked at)
    std::vector<std::vector<QVariant>> filas;
    long error = 0;  // the server refuses the statement: its native error number
};

QVariant Real(double v) { return v; }
QVariant Entero(qlonglong v) { return v; }
const QVariant kNulo;

class DineroExacto : public soporte::PruebaConCarpeta {
protected:
    void Comprobar(const Caso& c, Lectura lectura, int vez) {
        SCOPED_TRACE(std::string(c.nombre) + " — " + soporte::NombreLectura(lectura));
        auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("d%1.sqlite").arg(vez)));
        for (const char* p : c.previos) cn->Execute(QString::fromUtf8(p));
        if (c.error != 0) return soporte::EsperarError(cn, QString::fromUtf8(c.sentencia), lectura, c.error);
        // exactly the value (a double compared bit for bit with the decimal's nearest)
        soporte::CompararFilas(soporte::Leer(cn, QString::fromUtf8(c.sentencia), lectura), c.tipos, c.filas,
                               soporte::TipoComodin::SinMirar, soporte::Comparacion::BitABit);
    }

    void ComprobarTodas(const std::vector<Caso>& casos) {
        soporte::PorCadaLectura(casos, [&](const Caso& c, Lectura l, int vez) { Comprobar(c, l, vez); });
    }
};

// Ten 0.1 in money, and 0.10 in a decimal(12,2).
const std::vector<const char*> kDiezDecimos = {
    "CREATE TABLE TM (ID int NOT NULL, M money NULL, D decimal(12,2) NULL)",
    "INSERT INTO TM (ID, M, D) VALUES (1, 0.1, 0.10)", "INSERT INTO TM (ID, M, D) VALUES (2, 0.1, 0.10)",
    "INSERT INTO TM (ID, M, D) VALUES (3, 0.1, 0.10)", "INSERT INTO TM (ID, M, D) VALUES (4, 0.1, 0.10)",
    "INSERT INTO TM (ID, M, D) VALUES (5, 0.1, 0.10)", "INSERT INTO TM (ID, M, D) VALUES (6, 0.1, 0.10)",
    "INSERT INTO TM (ID, M, D) VALUES (7, 0.1, 0.10)", "INSERT INTO TM (ID, M, D) VALUES (8, 0.1, 0.10)",
    "INSERT INTO TM (ID, M, D) VALUES (9, 0.1, 0.10)", "INSERT INTO TM (ID, M, D) VALUES (10, 0.1, 0.10)",
};

// The table of the program's own kind: a money column MO holding 1 (kept as a whole
// number by the engine).
const std::vector<const char*> kTablaT1 = {
    "CREATE TABLE T1 (ID int NOT NULL, N int NULL, V varchar(20) NULL, F datetime NULL, MO money NULL, C3 varchar(3) NULL)",
    "INSERT INTO T1 (ID, N, MO) VALUES (1, 10, 1)",
};

// Three money values whose average has more than four decimals, and four whose sum
// as reals is not their sum.
const std::vector<const char*> kPromedios = {
    "CREATE TABLE TA (G int NOT NULL, M money NULL, D decimal(10,2) NULL)",
    "INSERT INTO TA (G, M, D) VALUES (1, 1, 1)", "INSERT INTO TA (G, M, D) VALUES (1, 1, 1)",
    "INSERT INTO TA (G, M, D) VALUES (1, 2, 2)",
    "INSERT INTO TA (G, M, D) VALUES (2, 0.1, 0.1)", "INSERT INTO TA (G, M, D) VALUES (2, 0.2, 0.2)",
    "INSERT INTO TA (G, M, D) VALUES (2, 0.3, 0.3)", "INSERT INTO TA (G, M, D) VALUES (2, 0.3, 0.3)",
    "INSERT INTO TA (G, M, D) VALUES (3, NULL, NULL)",
};

// A balance as the program's balances view computes it: a document's total less
// the sum of what was applied to it (0.1 and 0.2 applied to 0.3; 1 applied in ten
// parts to 1).
const std::vector<const char*> kSaldos = {
    "CREATE TABLE CPTE (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, IDC varchar(13) NOT NULL, IMPORTE money NULL DEFAULT 0)",
    "CREATE TABLE APLI (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, IDC varchar(13) NOT NULL, IMPORTE money NULL DEFAULT 0)",
    "INSERT INTO CPTE (IDC, IMPORTE) VALUES ('A', 0.3)",
    "INSERT INTO CPTE (IDC, IMPORTE) VALUES ('B', 1)",
    "INSERT INTO APLI (IDC, IMPORTE) VALUES ('A', 0.1)",
    "INSERT INTO APLI (IDC, IMPORTE) VALUES ('A', 0.2)",
    "INSERT INTO APLI (IDC, IMPORTE) SELECT 'B', 0.1 FROM CPTE",
    "INSERT INTO APLI (IDC, IMPORTE) SELECT 'B', 0.1 FROM APLI WHERE IDC = 'B'",
    "INSERT INTO APLI (IDC, IMPORTE) SELECT 'B', 0.1 FROM APLI WHERE IDC = 'B'",
    "INSERT INTO APLI (IDC, IMPORTE) VALUES ('B', 0.1)",
    "INSERT INTO APLI (IDC, IMPORTE) VALUES ('B', 0.1)",  // ten in all
    "CREATE VIEW VE_SALDO AS\r\n"
    "SELECT A.IDC, ISNULL(C.IMPORTE, 0)\r\n"
    "       - (SELECT SUM(ISNULL(X.IMPORTE, 0)) FROM APLI X WHERE X.IDC = A.IDC) AS SALDO\r\n"
    "FROM APLI A LEFT OUTER JOIN CPTE C ON C.IDC = A.IDC\r\n"
    "WHERE A.ID = (SELECT MIN(Y.ID) FROM APLI Y WHERE Y.IDC = A.IDC)",
};

}  // namespace

// A sum of money is exact: ten 0.1 are 1, equal to 1, and 1 less them is nothing.
TEST_F(DineroExacto, SumasDeDinero) {
    ComprobarTodas({
        {"SUM de diez 0.1", kDiezDecimos, "SELECT SUM(M) AS S FROM TM", {adCurrency}, {{Real(1.0)}}},
        {"SUM(M) = 1", kDiezDecimos, "SELECT CASE WHEN SUM(M) = 1 THEN 1 ELSE 0 END AS C FROM TM", {adInteger}, {{Entero(1)}}},
        {"SUM(M) - 1", kDiezDecimos, "SELECT SUM(M) - 1 AS R FROM TM", {adCurrency}, {{Real(0.0)}}},
        {"HAVING SUM(M) = 1", kDiezDecimos, "SELECT COUNT(*) AS N FROM TM HAVING SUM(M) = 1", {adInteger}, {{Entero(10)}}},
        {"SUM(DISTINCT M)", kDiezDecimos, "SELECT SUM(DISTINCT M) AS S FROM TM", {adCurrency}, {{Real(0.1)}}},
        {"una suma fila a fila", kDiezDecimos,
         "SELECT M + M + M AS S FROM TM WHERE ID = 1", {adCurrency}, {{Real(0.3)}}},
        {"la suma de una tabla vacía", kDiezDecimos, "SELECT SUM(M) AS S FROM TM WHERE ID > 99", {adCurrency}, {{kNulo}}},
        {"SUM ... OVER, acumulada y de a dos filas", kDiezDecimos,
         "SELECT ID, SUM(M) OVER (ORDER BY ID) AS A, SUM(M) OVER (ORDER BY ID ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) AS B "
         "FROM TM WHERE ID <= 3 ORDER BY ID",
         {adInteger, adCurrency, adCurrency},
         {{Entero(1), Real(0.1), Real(0.1)}, {Entero(2), Real(0.2), Real(0.2)}, {Entero(3), Real(0.3), Real(0.2)}}},
        {"un importe de doce cifras enteras", {}, "SELECT CAST(900000000000.5 AS money) / 2 AS A, CAST(900000000000.5 AS money) + 0.25 AS B",
         {adCurrency, adNumeric}, {{Real(450000000000.25), Real(900000000000.75)}}},  // (money + decimal: a decimal)
    });
}

namespace {

// x + x + ... (`n` terms).
std::string Suma(const std::string& x, int n) {
    std::string r = x;
    for (int i = 1; i < n; ++i) r += " + " + x;
    return r;
}

// n times `unidades` units of `decimales` decimals, as the real nearest to it.
QVariant Veces(int n, long long unidades, int decimales) {
    const std::string d = std::to_string(n * unidades);
    const std::string entera = d.size() > static_cast<size_t>(decimales) ? d.substr(0, d.size() - static_cast<size_t>(decimales)) : "0";
    std::string fraccion = d.size() > static_cast<size_t>(decimales) ? d.substr(d.size() - static_cast<size_t>(decimales)) : d;
    fraccion.insert(0, static_cast<size_t>(decimales) - fraccion.size(), '0');
    return Real(std::stod(entera + "." + fraccion + "0"));
}

}  // namespace

// A sum of many terms of money or decimals is the server's sum (each step exact at its
// decimals, in its type), however many there are, read by name or through a view; past
// its type, the server's 8115. (The server reads several thousand terms.)
TEST_F(DineroExacto, SumasLargas) {
    static const std::vector<const char*> tabla = {
        "CREATE TABLE TL (ID int NOT NULL, M money NULL, D decimal(10,2) NULL, G money NULL, E decimal(36,0) NULL)",
        "INSERT INTO TL (ID, M, D, G, E) VALUES (1, 1.2345, 1.25, 2000000000000, 900000000000000000000000000000000000)",
    };
    std::vector<std::string> textos;  // (the statements, kept while the cases run)
    std::vector<Caso> casos;
    std::vector<std::vector<const char*>> previos;
    textos.reserve(64);
    previos.reserve(16);
    auto texto = [&](const std::string& t) { return textos.emplace_back(t).c_str(); };
    for (const int n : {2, 3, 31, 32, 40, 127, 500}) {
        const std::string en = std::to_string(n);
        casos.push_back({texto(en + " de money"), tabla, texto("SELECT " + Suma("M", n) + " AS S FROM TL"), {adCurrency},
                         {{Veces(n, 12345, 4)}}});
        casos.push_back({texto(en + " de decimal"), tabla, texto("SELECT " + Suma("D", n) + " AS S FROM TL"), {adNumeric},
                         {{Veces(n, 125, 2)}}});
        casos.push_back({texto(en + " entre paréntesis, con un producto"), tabla,
                         texto("SELECT (" + Suma("M", n - 1) + ") + D * 2 AS S FROM TL"), {adNumeric},
                         {{Veces(1, (n - 1) * 12345LL + 25000, 4)}}});
        auto& v = previos.emplace_back(tabla);
        v.push_back(texto("CREATE VIEW VL AS SELECT " + Suma("M", n) + " AS S, " + Suma("D", n) + " AS T FROM TL"));
        casos.push_back({texto(en + " en una vista"), v, "SELECT S, T FROM VL", {adCurrency, adNumeric},
                         {{Veces(n, 12345, 4), Veces(n, 125, 2)}}});
    }
    casos.push_back({"40 de 36 cifras: 38 cifras", tabla, texto("SELECT CONVERT(varchar(40), " + Suma("E", 40) + ") AS S FROM TL"),
                     {-1}, {{QStringLiteral("36000000000000000000000000000000000000")}}});
    casos.push_back({"500 de 36 cifras: 8115", tabla, texto("SELECT " + Suma("E", 500) + " AS S FROM TL"), {}, {}, 8115});
    casos.push_back({"40 de dos billones: cabe", tabla, texto("SELECT " + Suma("G", 40) + " AS S FROM TL"), {adCurrency},
                     {{Real(80000000000000.0)}}});
    casos.push_back({"500 de dos billones: 8115", tabla, texto("SELECT " + Suma("G", 500) + " AS S FROM TL"), {}, {}, 8115});
    casos.push_back({"32 con un NULL", tabla, texto("SELECT " + Suma("M", 31) + " + NULL AS S FROM TL"), {-1}, {{kNulo}}});
    ComprobarTodas(casos);
}

// A view's column keeps the type the server gives it through any depth of views (by
// its name and by *), a CTE and a derived table inside a view: a money written with
// style 2 keeps its four decimals, a bigint stays one.
TEST_F(DineroExacto, VistasDeVistas) {
    const std::vector<const char*> vistas = {
        "CREATE TABLE T2 (ID int NOT NULL, M money NULL, B bigint NULL)",
        "INSERT INTO T2 (ID, M, B) VALUES (1, 1844674407370.955, 5000000001)",
        "CREATE VIEW VB AS SELECT ID, M * 1 AS M2, B + 1 AS B2 FROM T2",
        "CREATE VIEW VB2 AS SELECT * FROM VB",
        "CREATE VIEW VB3 AS SELECT v.* FROM VB2 v",
        "CREATE VIEW VN AS SELECT M2, B2 FROM VB3",
        "CREATE VIEW VC AS WITH C AS (SELECT M * 1 AS M2, B + 1 AS B2 FROM T2) SELECT * FROM C",
        "CREATE VIEW VD AS SELECT d.M2, d.B2 FROM (SELECT M - 0 AS M2, B * 1 + 1 AS B2 FROM T2) d",
        "CREATE VIEW VE AS SELECT X.* FROM (SELECT * FROM VC) X",
    };
    const std::vector<int> tipos = {-1, adCurrency, adBigInt};
    const std::vector<std::vector<QVariant>> filas = {{QStringLiteral("1844674407370.9550"), Real(1844674407370.955), Entero(5000000002LL)}};
    ComprobarTodas({
        {"la vista", vistas, "SELECT CONVERT(varchar(30), M2, 2) AS C, M2, B2 FROM VB", tipos, filas},
        {"una vista de la vista", vistas, "SELECT CONVERT(varchar(30), M2, 2) AS C, M2, B2 FROM VB2", tipos, filas},
        {"tres vistas, con t.*", vistas, "SELECT CONVERT(varchar(30), M2, 2) AS C, M2, B2 FROM VB3", tipos, filas},
        {"cuatro vistas, por nombre", vistas, "SELECT CONVERT(varchar(30), M2, 2) AS C, M2, B2 FROM VN", tipos, filas},
        {"un CTE en la vista", vistas, "SELECT CONVERT(varchar(30), M2, 2) AS C, M2, B2 FROM VC", tipos, filas},
        {"una tabla derivada en la vista", vistas, "SELECT CONVERT(varchar(30), M2, 2) AS C, M2, B2 FROM VD", tipos, filas},
        {"una tabla derivada de una vista con un CTE", vistas, "SELECT CONVERT(varchar(30), M2, 2) AS C, M2, B2 FROM VE", tipos, filas},
        {"por *", vistas, "SELECT * FROM VB2", {adInteger, adCurrency, adBigInt}, {{Entero(1), Real(1844674407370.955), Entero(5000000002LL)}}},
        {"el paso sobre la vista se comprueba", vistas, "SELECT B2 * 2000000000 AS X FROM VB3", {}, {}, 8115},
    });
}

// Money keeps 4 decimals through division and multiplication; a money column holding
// a whole number divides as money, never as whole numbers.
TEST_F(DineroExacto, DivisionesDeDinero) {
    ComprobarTodas({
        {"CAST(10 AS money) / 3", {}, "SELECT CAST(10 AS money) / 3 AS A, CAST(10 AS money) / 3 * 3 AS B", {adCurrency, adCurrency},
         {{Real(3.3333), Real(9.9999)}}},
        {"CAST(1 AS money) / CAST(3 AS money)", {}, "SELECT CAST(1 AS money) / CAST(3 AS money) AS A", {adCurrency},
         {{Real(0.3333)}}},
        {"MO / 3 con MO = 1", kTablaT1, "SELECT MO / 3 AS A, MO * 3 / 9 AS B, (MO + 1) / 3 AS C FROM T1", {adCurrency, adCurrency, adCurrency},
         {{Real(0.3333), Real(0.3333), Real(0.6666)}}},
        {"MO / N", kTablaT1, "SELECT MO / N AS A, N * MO AS B FROM T1", {adCurrency, adCurrency}, {{Real(0.1), Real(10.0)}}},
        {"money por money", {}, "SELECT CAST(1.2345 AS money) * CAST(1.2345 AS money) AS A", {adCurrency}, {{Real(1.524)}}},
        {"un decimal sin decimales por un entero", kTablaT1, "SELECT CAST(MO * 2.5 AS decimal(10,0)) * 2 AS A FROM T1", {adNumeric},
         {{Real(6.0)}}},
        {"una comparación en WHERE", kTablaT1, "SELECT ID FROM T1 WHERE MO / 3 * 3 = 0.9999", {adInteger}, {{Entero(1)}}},
    });
}

// AVG of money has 4 decimals; of a decimal at least 6; NULLs left out.
TEST_F(DineroExacto, PromediosDeDineroYDecimales) {
    ComprobarTodas({
        {"AVG de money y decimal por grupo", kPromedios, "SELECT G, AVG(M) AS M, AVG(D) AS D FROM TA GROUP BY G ORDER BY G",
         {adInteger, adCurrency, adNumeric},
         {{Entero(1), Real(1.3333), Real(1.333333)}, {Entero(2), Real(0.225), Real(0.225)}, {Entero(3), kNulo, kNulo}}},
        {"SUM de 0.1, 0.2, 0.3 y 0.3", kPromedios, "SELECT SUM(M) AS M, SUM(D) AS D FROM TA WHERE G = 2", {adCurrency, adNumeric},
         {{Real(0.9), Real(0.9)}}},
    });
}

// decimal(p, s): addition, subtraction, sums and comparisons exact at the scale;
// multiplication and division with the scale the server's rules give (a division
// keeps at least 6 decimals, cut; the 38 digits are kept for the integral part).
TEST_F(DineroExacto, Decimales) {
    ComprobarTodas({
        {"SUM(D) de diez 0.10", kDiezDecimos,
         "SELECT SUM(D) AS S, CASE WHEN SUM(D) = 1 THEN 1 ELSE 0 END AS C, SUM(D) - 1 AS R FROM TM", {adNumeric, adInteger, adNumeric},
         {{Real(1.0), Entero(1), Real(0.0)}}},
        {"escalas distintas", {}, "SELECT CAST(0.1 AS decimal(5,1)) + CAST(0.02 AS decimal(5,2)) AS A", {adNumeric}, {{Real(0.12)}}},
        {"1 / 3 con 6 decimales", {}, "SELECT CAST(1 AS decimal(10,2)) / 3 AS A, CAST(2 AS decimal(10,2)) / 3 AS B",
         {adNumeric, adNumeric}, {{Real(0.333333), Real(0.666666)}}},
        {"1.0 / 3", {}, "SELECT 1.0 / 3 AS A", {adNumeric}, {{Real(0.333333)}}},
        {"decimal(38,10) / decimal(38,10): decimal(38,6)", {},
         "SELECT CAST(1.67574 AS decimal(38,10)) / CAST(10000 AS decimal(38,10)) AS A", {adNumeric}, {{Real(0.000167)}}},
        {"decimal(38,10) * decimal(38,10): 6 decimales, redondeado", {},
         "SELECT CAST(1.0000005 AS decimal(38,10)) * CAST(1 AS decimal(38,10)) AS A", {adNumeric}, {{Real(1.000001)}}},
        {"producto exacto", kDiezDecimos, "SELECT D * D * 3 AS A, D * M AS B FROM TM WHERE ID = 1", {adNumeric, adNumeric},
         {{Real(0.03), Real(0.01)}}},
        {"decimal menos entero", kDiezDecimos, "SELECT SUM(D) - 1 - SUM(M) + 1 AS A FROM TM", {adNumeric}, {{Real(0.0)}}},
    });
}

// The balance of a document, a difference of sums, is nothing when the sums are equal.
TEST_F(DineroExacto, SaldoComoDiferenciaDeSumas) {
    ComprobarTodas({
        {"la vista de saldos", kSaldos, "SELECT IDC, SALDO FROM VE_SALDO ORDER BY IDC", {-1, adCurrency},
         {{QStringLiteral("A"), Real(0.0)}, {QStringLiteral("B"), Real(0.0)}}},
        {"saldo nulo", kSaldos, "SELECT COUNT(*) AS N FROM VE_SALDO WHERE SALDO = 0", {adInteger}, {{Entero(2)}}},
        {"la diferencia en la consulta", kSaldos,
         "SELECT C.IDC, C.IMPORTE - (SELECT SUM(X.IMPORTE) FROM APLI X WHERE X.IDC = C.IDC) AS SALDO FROM CPTE C ORDER BY C.IDC",
         {-1, adCurrency}, {{QStringLiteral("A"), Real(0.0)}, {QStringLiteral("B"), Real(0.0)}}},
    });
}

// A result beyond its type fails with the server's overflow error, writing nothing.
TEST_F(DineroExacto, DesbordeDeDinero) {
    ComprobarTodas({
        {"money por 10 fuera de rango", {}, "SELECT CAST(922337203685477 AS money) * 10 AS A", {}, {}, 8115},
        {"SUM de money fuera de rango", {"CREATE TABLE TX (M money NULL)", "INSERT INTO TX (M) VALUES (922337203685477)",
                                         "INSERT INTO TX (M) VALUES (922337203685477)"},
         "SELECT SUM(M) AS S FROM TX", {}, {}, 8115},
    });
}

// ROUND, ABS, FLOOR, CEILING and SIGN of decimals and money are exact, in the server's
// types: ROUND keeps its argument's type and decimals and rounds the half away from
// zero (a third argument not 0 cuts), failing when the result leaves the type; FLOOR
// and CEILING of a decimal have no decimals; those of money stay money. ROUND of a
// whole number is an int (a bigint's a bigint).
TEST_F(DineroExacto, RedondeosExactos) {
    ComprobarTodas({
        {"ROUND de 2.675 a 2 decimales", {}, "SELECT ROUND(CAST(2.675 AS decimal(10,3)), 2) AS A", {adNumeric}, {{Real(2.68)}}},
        {"ROUND de 1.005 y de -1.005", {}, "SELECT ROUND(CAST(1.005 AS decimal(10,3)), 2) AS A, ROUND(CAST(-1.005 AS decimal(10,3)), 2) AS B",
         {adNumeric, adNumeric}, {{Real(1.01), Real(-1.01)}}},
        {"ROUND de la mitad", {}, "SELECT ROUND(CAST(-2.5 AS decimal(5,1)), 0) AS A, ROUND(CAST(2.5 AS decimal(5,1)), 0) AS B",
         {adNumeric, adNumeric}, {{Real(-3.0), Real(3.0)}}},
        {"ROUND con largo negativo", {},
         "SELECT ROUND(748.58, -1) AS A, ROUND(748.58, -2) AS B, ROUND(748.58, -4) AS C, ROUND(748.58, 5) AS D",
         {adNumeric, adNumeric, adNumeric, adNumeric}, {{Real(750.0), Real(700.0), Real(0.0), Real(748.58)}}},
        {"ROUND fuera del tipo", {}, "SELECT ROUND(748.58, -3) AS A", {}, {}, 8115},
        {"ROUND que corta", {}, "SELECT ROUND(CAST(2.675 AS decimal(10,3)), 2, 1) AS A, ROUND(CAST(-2.679 AS decimal(10,3)), 2, 1) AS B",
         {adNumeric, adNumeric}, {{Real(2.67), Real(-2.67)}}},
        {"ROUND de money", kDiezDecimos, "SELECT ROUND(SUM(M) / 3, 2) AS A, ROUND(CAST(1.005 AS money), 2) AS B FROM TM",
         {adCurrency, adCurrency}, {{Real(0.33), Real(1.01)}}},
        {"ROUND de una suma de decimales", kDiezDecimos, "SELECT ROUND(SUM(D) / 3, 4) AS A FROM TM", {adNumeric}, {{Real(0.3333)}}},
        {"ROUND de enteros", kTablaT1, "SELECT ROUND(N + 5, -1) AS A, ROUND(CAST(15 AS smallint), -1) AS B FROM T1",
         {adInteger, adInteger}, {{Entero(20), Entero(20)}}},
        {"ROUND de un NULL", kTablaT1, "SELECT ROUND(CAST(NULL AS money), 2) AS A", {adCurrency}, {{kNulo}}},
        {"ABS", kTablaT1, "SELECT ABS(CAST(-1.5 AS decimal(5,1))) AS A, ABS(MO - 3) AS B, ABS(N - 20) AS C FROM T1",
         {adNumeric, adCurrency, adInteger}, {{Real(1.5), Real(2.0), Entero(10)}}},
        {"FLOOR y CEILING", {},
         "SELECT FLOOR(CAST(-1.5 AS decimal(5,1))) AS A, CEILING(CAST(1.2 AS decimal(5,1))) AS B, FLOOR(CAST(123.45 AS money)) AS C, "
         "CEILING(CAST(-123.45 AS money)) AS D, FLOOR(CAST(2.0 AS decimal(5,1))) AS E",
         {adNumeric, adNumeric, adCurrency, adCurrency, adNumeric}, {{Real(-2.0), Real(2.0), Real(123.0), Real(-123.0), Real(2.0)}}},
        {"CEILING de decimal(3,1) llega a 100", {}, "SELECT CEILING(CAST(99.5 AS decimal(3,1))) AS A", {adNumeric}, {{Real(100.0)}}},
        {"SIGN", kTablaT1, "SELECT SIGN(CAST(-0.5 AS decimal(5,1))) AS A, SIGN(MO) AS B, SIGN(MO - MO) AS C FROM T1",
         {adNumeric, adCurrency, adCurrency}, {{Real(-1.0), Real(1.0), Real(0.0)}}},
        {"ROUND en WHERE", kDiezDecimos, "SELECT COUNT(*) AS N FROM TM WHERE ROUND(D * 1.15, 2) = 0.12", {adInteger}, {{Entero(10)}}},
    });
}

// A field of a decimal, numeric or money has its digits and decimals as ADO gives
// them (money 19 and 4, decimal(12,2) 12 and 2), whether the column is read as it is
// or computed: a sum of money is money, of a decimal(p,s) a decimal(38,s), an average
// of it a decimal(38, at least 6); a product and a sum of decimals have the digits
// the server's rules give. Other types have none.
TEST_F(DineroExacto, PrecisionYEscalaDeLosCampos) {
    const struct {
        const char* columna;
        int tipo, precision, escala;
    } esperados[] = {
        {"M", adCurrency, 19, 4},
        {"D", adNumeric, 12, 2},
        {"DD", adNumeric, 18, 0},
        {"SM", adCurrency, 19, 4},
        {"SD", adNumeric, 38, 2},
        {"AD", adNumeric, 38, 6},
        {"AM", adCurrency, 19, 4},
        {"C", adNumeric, 10, 3},
        {"PD", adNumeric, 25, 4},
        {"MD", adNumeric, 13, 2},
        {"ID", adInteger, 0, 0},
        {"VSD", adNumeric, 38, 2},
        {"VAD", adNumeric, 38, 6},
        {"VSM", adCurrency, 19, 4},
        {"VSI", adInteger, 0, 0},
    };
    int vez = 0;
    for (Lectura l : {Lectura::Execute, Lectura::Cliente, Lectura::Adelante}) {
        SCOPED_TRACE(NombreLectura(l));
        auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("p%1.sqlite").arg(++vez)));
        cn->Execute(QStringLiteral("CREATE TABLE TP (ID int NOT NULL, M money NULL, D decimal(12,2) NULL, DD decimal NULL)"));
        cn->Execute(QStringLiteral("INSERT INTO TP (ID, M, D, DD) VALUES (1, 1.5, 2.25, 3)"));
        cn->Execute(QStringLiteral("CREATE VIEW VP AS SELECT ISNULL(SUM(D), 0) AS VSD, AVG(D) AS VAD, SUM(M) AS VSM, SUM(ID) AS VSI FROM TP"));
        const QString consultas[] = {
            QStringLiteral("SELECT M, D, DD, ID FROM TP"),
            QStringLiteral("SELECT SUM(M) AS SM, SUM(D) AS SD, AVG(D) AS AD, AVG(M) AS AM, CAST(MAX(D) AS decimal(10,3)) AS C, "
                           "MAX(D) * MAX(D) AS PD, MAX(D) + 1 AS MD FROM TP"),
            QStringLiteral("SELECT VSD, VAD, VSM, VSI FROM VP"),
        };
        for (const QString& sql : consultas) {
            RecordsetPtr rs = Leer(cn, sql, l);
            for (int i = 0; i < rs->FieldCount(); ++i) {
                const Field& f = rs->Fields(i);
                for (const auto& e : esperados) {
                    if (f.Name != QLatin1String(e.columna)) continue;
                    SCOPED_TRACE(e.columna);
                    EXPECT_EQ(f.Type, e.tipo);
                    EXPECT_EQ(f.Precision, e.precision);
                    EXPECT_EQ(f.NumericScale, e.escala);
                }
            }
        }
    }
}

// A returned column without a name of its own keeps the one the engine gave it before
// it was computed exactly (its expression as written); an alias stays the name.
TEST_F(DineroExacto, NombresDeLasColumnas) {
    auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("nombres.sqlite")));
    for (const char* p : kTablaT1) cn->Execute(QString::fromUtf8(p));
    auto rs = cn->Execute(QStringLiteral("SELECT MO / 3, SUM(MO), MO * 2 AS DOBLE, N FROM T1 GROUP BY MO, N"));
    ASSERT_EQ(rs->FieldCount(), 4);
    EXPECT_EQ(rs->Fields(0).Name, QStringLiteral("MO / 3"));
    EXPECT_EQ(rs->Fields(1).Name, QStringLiteral("SUM(MO)"));
    EXPECT_EQ(rs->Fields(2).Name, QStringLiteral("DOBLE"));
    EXPECT_EQ(rs->Fields(3).Name, QStringLiteral("N"));
    EXPECT_EQ(rs->Fields(0).Value().toDouble(), 0.3333);
}
