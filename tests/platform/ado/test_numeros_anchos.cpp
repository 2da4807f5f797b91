// Numbers as wide as their type, case by case, through every kind of read (Execute,
// the client recordset and the forward-only recordset): conversions into decimal(p,s),
// money, smallmoney and bigint exact over the type's whole range and refused beyond
// it, and arithmetic, division and AVG of money exact for every value a column holds
// exactly. Each case runs on a fresh database for each kind of read.
//
// The server's answers, as its documentation gives them:
// - decimal(p, s) and numeric: p from 1 to 38 digits, s from 0 to p; the values run
//   from -10^38 + 1 to 10^38 - 1 (decimal(38,0): 38 nines at most). The sum of two
//   decimals has max(s1, s2) decimals and max(s1, s2) + max(p1 - s1, p2 - s2) + 1
//   digits, at most 38; a result beyond them fails with error 8115 (arithmetic
//   overflow). A whole number written with more digits than an int holds is a
//   decimal(p, 0) of its digits.
// - bigint: -2^63 (-9,223,372,036,854,775,808) to 2^63 - 1 (9,223,372,036,854,775,807);
//   a decimal beyond it converted into a bigint fails with 8115, a float with 232.
// - money: -922,337,203,685,477.5808 to 922,337,203,685,477.5807, four decimals;
//   smallmoney: -214,748.3648 to 214,748.3647. Beyond them: 8115. Money divided by a
//   whole number is money; AVG of money is money. CONVERT(varchar, money, 2) writes
//   the four decimals; style 0, two.
// The value a field gives is a double: it is compared bit for bit with the double
// nearest to the server's decimal, and the server's exact digits are compared as the
// text CAST or CONVERT writes of them.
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
    std::vector<int> tipos;  // of each field (-1: any text type)
    std::vector<std::vector<QVariant>> filas;
    long error = 0;  // the server refuses the statement: its native error number
    // Read after a refused statement: what it left (nothing).
    const char* consulta = nullptr;
};

QVariant Real(double v) { return v; }
QVariant Entero(qlonglong v) { return v; }
QVariant Texto(const char* t) { return QString::fromLatin1(t); }

class NumerosAnchos : public soporte::PruebaConCarpeta {
protected:
    void Comprobar(const Caso& c, Lectura lectura, int vez) {
        SCOPED_TRACE(std::string(c.nombre) + " — " + soporte::NombreLectura(lectura));
        auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("n%1.sqlite").arg(vez)));
        for (const char* p : c.previos) cn->Execute(QString::fromUtf8(p));
        if (c.error != 0) {
            soporte::EsperarError(cn, QString::fromUtf8(c.sentencia), lectura, c.error, [](const plataforma::ErrorVB& e) {
                EXPECT_EQ(e.Number, DB_E_CANTCONVERTVALUE) << e.Description.toStdString();
                EXPECT_TRUE(e.Description.startsWith(QLatin1String("Arithmetic overflow error"))) << e.Description.toStdString();
            });
            if (!c.consulta) return;
        }
        bool textos = false;
        for (const auto& fila : c.filas)
            for (const QVariant& v : fila) textos = textos || v.typeId() == QMetaType::QString;
        // numbers bit for bit (a decimal's value with its nearest double), texts as they are
        soporte::CompararFilas(soporte::Leer(cn, QString::fromUtf8(c.consulta ? c.consulta : c.sentencia), lectura), c.tipos, c.filas,
                               soporte::TipoComodin::CualquierTexto,
                               textos ? soporte::Comparacion::PorTipo : soporte::Comparacion::BitABit);
    }

    void ComprobarTodas(const std::vector<Caso>& casos) {
        soporte::PorCadaLectura(casos, [&](const Caso& c, Lectura l, int vez) { Comprobar(c, l, vez); });
    }
};

constexpr int kTexto = -1;

const std::vector<const char*> kTablaTB = {
    "CREATE TABLE TB (ID int NOT NULL, B bigint NULL)",
};
const std::vector<const char*> kExtremosBigint = {
    "CREATE TABLE TB (ID int NOT NULL, B bigint NULL)",
    "INSERT INTO TB (ID, B) VALUES (1, 9223372036854775807)",
    "INSERT INTO TB (ID, B) VALUES (2, -9223372036854775808)",
};
const std::vector<const char*> kExtremosMoney = {
    "CREATE TABLE TM (ID int NOT NULL, M money NULL, S smallmoney NULL)",
    "INSERT INTO TM (ID, M, S) VALUES (1, 922337203685477.5807, 214748.3647)",
    "INSERT INTO TM (ID, M, S) VALUES (2, -922337203685477.5808, -214748.3648)",
};
const std::vector<const char*> kMoneyGrande = {
    "CREATE TABLE TM (ID int NOT NULL, M money NULL)",
    "INSERT INTO TM (ID, M) VALUES (1, 400000000000.1)",
    "INSERT INTO TM (ID, M) VALUES (2, 306748751625.9827)",
    "INSERT INTO TM (ID, M) VALUES (3, 400000000000.3)",
};
const std::vector<const char*> kDecimal38 = {
    "CREATE TABLE TD (ID int NOT NULL, D decimal(38,0) NULL, E decimal(38,30) NULL)",
    "INSERT INTO TD (ID, D) VALUES (1, 99999999999999999999999999999999999999)",
    "INSERT INTO TD (ID, D) VALUES (2, -99999999999999999999999999999999999999)",
    "INSERT INTO TD (ID, D) VALUES (3, 12345678901234567890)",
};

}  // namespace

// decimal(38, s): a conversion keeps every digit, up to 38 nines; one more fails.
TEST_F(NumerosAnchos, DecimalesDe38Cifras) {
    ComprobarTodas({
        {"20 cifras en decimal(38,0)", {}, "SELECT CAST(12345678901234567890 AS decimal(38,0)) AS A", {adNumeric},
         {{Real(12345678901234567890.0)}}},
        {"20 cifras en decimal(38,0), escritas", {}, "SELECT CAST(CAST(12345678901234567890 AS decimal(38,0)) AS varchar(40)) AS T",
         {kTexto}, {{Texto("12345678901234567890")}}},
        {"38 nueves", {},
         "SELECT CAST(99999999999999999999999999999999999999 AS decimal(38,0)) AS A, "
         "CAST(-99999999999999999999999999999999999999 AS decimal(38,0)) AS B",
         {adNumeric, adNumeric}, {{Real(99999999999999999999999999999999999999.0), Real(-99999999999999999999999999999999999999.0)}}},
        {"38 nueves, escritos", {},
         "SELECT CAST(CAST(99999999999999999999999999999999999999 AS decimal(38,0)) AS varchar(40)) AS T, "
         "CAST(CAST(99999999999999999999999999999999999999 AS decimal(38,0)) - 1 AS varchar(40)) AS U",
         {kTexto, kTexto}, {{Texto("99999999999999999999999999999999999999"), Texto("99999999999999999999999999999999999998")}}},
        {"38 nueves más 1", {}, "SELECT CAST(99999999999999999999999999999999999999 AS decimal(38,0)) + 1 AS A", {}, {}, 8115},
        {"-38 nueves menos 1", {}, "SELECT CAST(-99999999999999999999999999999999999999 AS decimal(38,0)) - 1 AS A", {}, {}, 8115},
        {"37 nueves y medio, redondeados a 38 cifras, en decimal(37,0)", {},
         "SELECT CAST(9999999999999999999999999999999999999.5 AS decimal(37,0)) AS A", {}, {}, 8115},
        {"30 decimales", {},
         "SELECT CAST(0.123456789012345678901234567890 AS decimal(38,30)) AS A, "
         "CAST(CAST(0.123456789012345678901234567890 AS decimal(38,30)) AS varchar(40)) AS T",
         {adNumeric, kTexto}, {{Real(0.123456789012345678901234567890), Texto("0.123456789012345678901234567890")}}},
        {"30 decimales, redondeado el último", {},
         "SELECT CAST(CAST(0.12345678901234567890123456789056 AS decimal(38,30)) AS varchar(40)) AS T", {kTexto},
         {{Texto("0.123456789012345678901234567891")}}},
        {"8 cifras enteras en decimal(38,30)", {},
         "SELECT CAST(CAST(99999999.999999999999999999999999999999 AS decimal(38,30)) AS varchar(40)) AS T", {kTexto},
         {{Texto("99999999.999999999999999999999999999999")}}},
        {"9 cifras enteras en decimal(38,30)", {}, "SELECT CAST(123456789.1 AS decimal(38,30)) AS A", {}, {}, 8115},
        // decimal(38,10) * decimal(38,10): decimal(38,6), rounded; its product has 40 digits
        {"un producto de 40 cifras", {},
         "SELECT CAST(CAST(2234567890.1234567891 AS decimal(38,10)) * CAST(2234567890.1234567891 AS decimal(38,10)) AS varchar(50)) AS T",
         {kTexto}, {{Texto("4993293655570797253.465966")}}},
        // decimal(38,0) / decimal(38,0): decimal(38,6), cut; 32 integral digits at most
        {"una división de 26 cifras", {},
         "SELECT CAST(CAST(12345678901234567890123456 AS decimal(38,0)) / CAST(7 AS decimal(38,0)) AS varchar(50)) AS T", {kTexto},
         {{Texto("1763668414462081127160493.714285")}}},
        {"38 nueves entre 3", {},
         "SELECT CAST(99999999999999999999999999999999999999 AS decimal(38,0)) / CAST(3 AS decimal(38,0)) AS A", {}, {}, 8115},
    });
}

namespace {

const std::vector<const char*> kTablaTextos = {
    "CREATE TABLE TT (ID int NOT NULL, M money NULL, D decimal(38,0) NULL, V varchar(500) NULL)",
};
const std::vector<const char*> kTablaTextosConFila = {
    "CREATE TABLE TT (ID int NOT NULL, M money NULL, D decimal(38,0) NULL, V varchar(500) NULL)",
    "INSERT INTO TT (ID, M) VALUES (1, '922337203685477.5807')",
};
// 309 nines: a real would be infinite
#define KAL_NUEVES_309 "999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
// 1 and 450 zeros after the point
#define KAL_UNO_CON_CEROS "1.000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"

}  // namespace

// A text converted into a decimal or money keeps every digit, rounded half away from
// zero at the type's decimals; one unit past the type's end fails with 8115, whatever
// a real of it would be, and nothing is stored. (The same values written as numbers
// were already exact.)
TEST_F(NumerosAnchos, UnTextoConTodasSusCifras) {
    ComprobarTodas({
        {"20 cifras en decimal(38,0), escritas", {},
         "SELECT CAST(CAST('12345678901234567890' AS decimal(38,0)) AS varchar(50)) AS T, "
         "CAST(CONVERT(decimal(38,0), '-12345678901234567890') AS varchar(50)) AS U",
         {kTexto, kTexto}, {{Texto("12345678901234567890"), Texto("-12345678901234567890")}}},
        {"la diferencia de dos textos de 20 cifras", {},
         "SELECT CAST('12345678901234567890' AS decimal(38,0)) - CAST('12345678901234567889' AS decimal(38,0)) AS D", {adNumeric},
         {{Real(1.0)}}},
        {".5 redondeado hacia fuera", {},
         "SELECT CAST('1234567890123456789.5' AS decimal(19,0)) - 1234567890123456789 AS D, "
         "CAST(CAST(' -1234567890123456789.5 ' AS decimal(19,0)) AS varchar(30)) AS T, "
         "CAST(CAST('1234567890123456.7894' AS decimal(20,3)) AS varchar(30)) AS U",
         {adNumeric, kTexto, kTexto}, {{Real(1.0), Texto("-1234567890123456790"), Texto("1234567890123456.789")}}},
        {"38 nueves de un texto", {},
         "SELECT CAST(CAST('99999999999999999999999999999999999999' AS decimal(38,0)) AS varchar(50)) AS T", {kTexto},
         {{Texto("99999999999999999999999999999999999999")}}},
        {"los extremos de money de un texto", {},
         "SELECT CONVERT(varchar(30), CAST('922337203685477.5807' AS money), 2) AS A, "
         "CONVERT(varchar(30), CAST('-922337203685477.5808' AS money), 2) AS B",
         {kTexto, kTexto}, {{Texto("922337203685477.5807"), Texto("-922337203685477.5808")}}},
        {"money: el máximo más una diezmilésima", {}, "SELECT CAST('922337203685477.5808' AS money) AS M", {}, {}, 8115},
        {"money: el mínimo menos una diezmilésima", {}, "SELECT CONVERT(money, '-922337203685477.5809') AS M", {}, {}, 8115},
        {"decimal(19,0): 10^19", {}, "SELECT CAST('10000000000000000000' AS decimal(19,0)) AS D", {}, {}, 8115},
        {"decimal(38,0): 10^38", {}, "SELECT CAST('100000000000000000000000000000000000000' AS decimal(38,0)) AS D", {}, {}, 8115},
        {"309 nueves en decimal(38,0)", {}, "SELECT CAST('" KAL_NUEVES_309 "' AS decimal(38,0)) AS D", {}, {}, 8115},
        {"309 nueves en money", {}, "SELECT CAST('" KAL_NUEVES_309 "' AS money) AS M", {}, {}, 8115},
        {"money: el máximo más una diezmilésima, guardado", kTablaTextos,
         "INSERT INTO TT (ID, M) VALUES (1, '922337203685477.5808')", {adInteger}, {{Entero(0)}}, 8115, "SELECT COUNT(*) AS N FROM TT"},
        {"money: el mínimo menos una diezmilésima, en un UPDATE", kTablaTextosConFila, "UPDATE TT SET M = '-922337203685477.5809'",
         {kTexto}, {{Texto("922337203685477.5807")}}, 8115, "SELECT CONVERT(varchar(30), M, 2) AS T FROM TT"},
        {"309 nueves guardados en money", kTablaTextos, "INSERT INTO TT (ID, M) VALUES (1, '" KAL_NUEVES_309 "')", {adInteger},
         {{Entero(0)}}, 8115, "SELECT COUNT(*) AS N FROM TT"},
        {"309 nueves guardados en decimal(38,0)", kTablaTextos, "INSERT INTO TT (ID, D) VALUES (1, '" KAL_NUEVES_309 "')",
         {adInteger}, {{Entero(0)}}, 8115, "SELECT COUNT(*) AS N FROM TT"},
        {"los extremos de money de un texto, guardados",
         {kTablaTextosConFila[0], kTablaTextosConFila[1], "INSERT INTO TT (ID, M) VALUES (2, '-922,337,203,685,477.5808')"},
         "SELECT CONVERT(varchar(30), M, 2) AS T FROM TT ORDER BY ID", {kTexto},
         {{Texto("922337203685477.5807")}, {Texto("-922337203685477.5808")}}},
        {"450 ceros tras el punto, de una columna", {kTablaTextos[0], "INSERT INTO TT (ID, V) VALUES (1, '" KAL_UNO_CON_CEROS "')"},
         "SELECT CAST(V AS decimal(10,2)) AS D, CAST(CAST(V AS decimal(10,2)) AS varchar(20)) AS T FROM TT", {adNumeric, kTexto},
         {{Real(1.0), Texto("1.00")}}},
    });
}

// A real beyond a double's range (the engine's infinity) is beyond every decimal's and
// money's: converting or storing it fails with 8115 (the server's float overflows
// first, also 8115), and nothing is stored.
TEST_F(NumerosAnchos, UnRealInfinitoNoEsUnDecimal) {
    ComprobarTodas({
        {"CAST a decimal(38,0)", {}, "SELECT CAST(1e308 * 10 AS decimal(38,0)) AS D", {}, {}, 8115},
        {"CAST a money", {}, "SELECT CAST(-1e308 * 10 AS money) AS M", {}, {}, 8115},
        {"guardado en decimal(38,0)", kTablaTextos, "INSERT INTO TT (ID, D) VALUES (1, 1e308 * 10)", {adInteger}, {{Entero(0)}}, 8115,
         "SELECT COUNT(*) AS N FROM TT"},
        {"guardado en money", kTablaTextosConFila, "UPDATE TT SET M = -1e308 * 10", {kTexto}, {{Texto("922337203685477.5807")}}, 8115,
         "SELECT CONVERT(varchar(30), M, 2) AS T FROM TT"},
    });
}

// A number written with more than 38 digits: the server refuses the statement (1007),
// nothing runs.
TEST_F(NumerosAnchos, UnNumeroDeMasDe38Cifras) {
    struct Refusal {
        const char* sentencia;
        const char* numero;
    };
    const std::vector<Refusal> casos = {
        {"SELECT 999999999999999999999999999999999999999 AS A", "999999999999999999999999999999999999999"},
        {"SELECT -999999999999999999999999999999999999999 AS A", "999999999999999999999999999999999999999"},
        {"SELECT 1.00000000000000000000000000000000000000 AS A", "1.00000000000000000000000000000000000000"},
        {"SELECT 0.000000000000000000000000000000000000001 AS A", "0.000000000000000000000000000000000000001"},
        {"INSERT INTO TD (ID, D) VALUES (9, 123456789012345678901234567890123456789)", "123456789012345678901234567890123456789"},
    };
    int vez = 0;
    for (const Refusal& c : casos)
        for (Lectura l : soporte::kTresLecturas) {
            SCOPED_TRACE(std::string(c.sentencia) + " — " + soporte::NombreLectura(l));
            auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("p%1.sqlite").arg(++vez)));
            for (const char* p : kDecimal38) cn->Execute(QString::fromUtf8(p));
            soporte::EsperarError(cn, QString::fromUtf8(c.sentencia), l, 1007, [&](const plataforma::ErrorVB& e) {
                EXPECT_EQ(e.Number, DB_E_ERRORSINCOMMAND);
                EXPECT_EQ(cn->errors()[0].Description.toStdString(),
                          "The number '" + std::string(c.numero) +
                              "' is out of the range for numeric representation (maximum precision 38).");
            });
            EXPECT_EQ(cn->Execute(QStringLiteral("SELECT COUNT(*) FROM TD"))->Fields(0).Value().toInt(), 3);
        }
    // 38 digits, with the point anywhere, and a real's exponent are taken
    ComprobarTodas({
        {"38 cifras con el punto", {}, "SELECT 0.12345678901234567890123456789012345678 AS A, 00012345678901234567890123456789012345678 AS B",
         {adNumeric, adNumeric}, {{Real(0.12345678901234567890123456789012345678), Real(12345678901234567890123456789012345678.0)}}},
        {"un real de 40 cifras", {}, "SELECT 1234567890123456789012345678901234567890e0 AS A", {adDouble},
         {{Real(1234567890123456789012345678901234567890e0)}}},
    });
}

// A decimal(38,0) column takes every value of its type (kept as the real nearest to
// it); its ends read back as written, one beyond them fails.
TEST_F(NumerosAnchos, ColumnaDecimal38) {
    ComprobarTodas({
        {"los valores guardados", kDecimal38, "SELECT ID, D FROM TD ORDER BY ID", {adInteger, adNumeric},
         {{Entero(1), Real(99999999999999999999999999999999999999.0)},
          {Entero(2), Real(-99999999999999999999999999999999999999.0)},
          {Entero(3), Real(12345678901234567890.0)}}},
        {"los extremos escritos", kDecimal38, "SELECT CAST(D AS varchar(40)) AS T, CAST(D - 1 AS varchar(40)) AS U FROM TD WHERE ID = 1",
         {kTexto, kTexto}, {{Texto("99999999999999999999999999999999999999"), Texto("99999999999999999999999999999999999998")}}},
        {"el extremo más 1", kDecimal38, "SELECT D + 1 AS A FROM TD WHERE ID = 1", {}, {}, 8115},
        {"la suma del extremo menos 1, escrita", kDecimal38, "SELECT CAST(SUM(D) - 1 AS varchar(40)) AS T FROM TD WHERE ID = 1",
         {kTexto}, {{Texto("99999999999999999999999999999999999998")}}},
        {"SUM del extremo y de su opuesto", kDecimal38, "SELECT SUM(D) AS S FROM TD WHERE ID <= 2", {adNumeric}, {{Real(0.0)}}},
        {"10^38 no entra", kDecimal38, "INSERT INTO TD (ID, D) VALUES (4, '100000000000000000000000000000000000000')", {adInteger},
         {{Entero(3)}}, 8115, "SELECT COUNT(*) AS N FROM TD"},
    });
}

// bigint: both ends, and one beyond each, written, converted and computed.
TEST_F(NumerosAnchos, ExtremosDeBigint) {
    ComprobarTodas({
        {"CAST de los extremos", {},
         "SELECT CAST(9223372036854775807 AS bigint) AS A, CAST(-9223372036854775808 AS bigint) AS B", {adBigInt, adBigInt},
         {{Entero(9223372036854775807LL), Entero(-9223372036854775807LL - 1)}}},
        {"CAST de 2^63", {}, "SELECT CAST(9223372036854775808 AS bigint) AS A", {}, {}, 8115},
        {"CAST de -2^63 - 1", {}, "SELECT CAST(-9223372036854775809 AS bigint) AS A", {}, {}, 8115},
        {"el máximo más 1", {}, "SELECT CAST(9223372036854775807 AS bigint) + 1 AS A", {}, {}, 8115},
        {"2^63 en una columna bigint", kTablaTB, "INSERT INTO TB (ID, B) VALUES (1, 9223372036854775808)", {adInteger}, {{Entero(0)}},
         8115, "SELECT COUNT(*) AS N FROM TB"},
        {"-2^63 - 1 en una columna bigint", kTablaTB, "INSERT INTO TB (ID, B) VALUES (1, -9223372036854775809)", {adInteger},
         {{Entero(0)}}, 8115, "SELECT COUNT(*) AS N FROM TB"},
        // (a float beyond a whole type: the server's 232, "for type bigint, value = ...")
        {"2^63 escrito como float en una columna bigint", kTablaTB, "INSERT INTO TB (ID, B) VALUES (1, 9.2233720368547758e18)",
         {adInteger}, {{Entero(0)}}, 232, "SELECT COUNT(*) AS N FROM TB"},
        {"2^63 con decimales en una columna bigint", kTablaTB, "INSERT INTO TB (ID, B) VALUES (1, 9223372036854775808.5)", {adInteger}, {{Entero(0)}},
          8115, "SELECT COUNT(*) AS N FROM TB"},
        {"los extremos guardados", kExtremosBigint, "SELECT B, CAST(B AS varchar(30)) AS T FROM TB ORDER BY ID", {adBigInt, kTexto},
         {{Entero(9223372036854775807LL), Texto("9223372036854775807")}, {Entero(-9223372036854775807LL - 1), Texto("-9223372036854775808")}}},
        {"la columna en su máximo más 1", kExtremosBigint, "SELECT B + 1 AS A FROM TB WHERE ID = 1", {}, {}, 8115},
        {"la columna en su mínimo menos 1", kExtremosBigint, "SELECT B - 1 AS A FROM TB WHERE ID = 2", {}, {}, 8115},
        {"el máximo como decimal(19,0)", kExtremosBigint, "SELECT CAST(CAST(B AS decimal(19,0)) AS varchar(30)) AS T FROM TB WHERE ID = 1",
         {kTexto}, {{Texto("9223372036854775807")}}},
    });
}

// money and smallmoney: their ends are taken, written with all their digits and read
// back; a step beyond fails.
TEST_F(NumerosAnchos, ExtremosDeMoney) {
    ComprobarTodas({
        {"CAST de los extremos", {},
         "SELECT CAST(922337203685477.5807 AS money) AS A, CAST(-922337203685477.5808 AS money) AS B, "
         "CONVERT(varchar(30), CAST(922337203685477.5807 AS money), 2) AS T, CONVERT(varchar(30), CAST(-922337203685477.5808 AS money), 2) AS U",
         {adCurrency, adCurrency, kTexto, kTexto},
         {{Real(922337203685477.5807), Real(-922337203685477.5808), Texto("922337203685477.5807"), Texto("-922337203685477.5808")}}},
        {"CAST de un paso más allá", {}, "SELECT CAST(922337203685477.5808 AS money) AS A", {}, {}, 8115},
        {"CAST de un paso más allá del mínimo", {}, "SELECT CAST(-922337203685477.5809 AS money) AS A", {}, {}, 8115},
        {"el máximo más un paso", {}, "SELECT CAST(922337203685477.5807 AS money) + CAST(0.0001 AS money) AS A", {}, {}, 8115},
        {"el máximo menos un paso", {},
         "SELECT CONVERT(varchar(30), CAST(922337203685477.5807 AS money) - CAST(0.0001 AS money), 2) AS T", {kTexto},
         {{Texto("922337203685477.5806")}}},
        {"los extremos guardados", kExtremosMoney,
         "SELECT M, CONVERT(varchar(30), M, 2) AS T, CAST(M AS varchar(30)) AS U, S FROM TM ORDER BY ID",
         {adCurrency, kTexto, kTexto, adCurrency},
         {{Real(922337203685477.5807), Texto("922337203685477.5807"), Texto("922337203685477.58"), Real(214748.3647)},
          {Real(-922337203685477.5808), Texto("-922337203685477.5808"), Texto("-922337203685477.58"), Real(-214748.3648)}}},
        {"la suma de los extremos", kExtremosMoney, "SELECT SUM(M) AS S, CONVERT(varchar(30), SUM(M), 2) AS T FROM TM",
         {adCurrency, kTexto}, {{Real(-0.0001), Texto("-0.0001")}}},
        {"la columna en su máximo", kExtremosMoney, "SELECT CONVERT(varchar(30), M * 1, 2) AS T, CONVERT(varchar(30), M / 1, 2) AS U FROM TM WHERE ID = 1",
         {kTexto, kTexto}, {{Texto("922337203685477.5807"), Texto("922337203685477.5807")}}},
        {"ABS, ROUND y SUM de los extremos, escritos", kExtremosMoney,
         "SELECT CONVERT(varchar(30), ABS(CAST(-922337203685477.5807 AS money)), 2) AS A, "
         "CONVERT(varchar(30), ROUND(CAST(922337203685477.5807 AS money), 2, 1), 2) AS B, "
         "CONVERT(varchar(30), (SELECT SUM(M) FROM TM WHERE ID = 1) - CAST(0.0007 AS money), 2) AS C",
         {kTexto, kTexto, kTexto}, {{Texto("922337203685477.5807"), Texto("922337203685477.5800"), Texto("922337203685477.5800")}}},
        {"la columna en su máximo más un paso", kExtremosMoney, "SELECT M + CAST(0.0001 AS money) AS A FROM TM WHERE ID = 1", {}, {},
         8115},
        {"un paso más allá en una columna", kExtremosMoney, "INSERT INTO TM (ID, M) VALUES (3, 922337203685477.5808)", {adInteger}, {{Entero(2)}}, 8115,
         "SELECT COUNT(*) AS N FROM TM"},
        {"smallmoney: sus extremos", {},
         "SELECT CAST(214748.3647 AS smallmoney) AS A, CAST(-214748.3648 AS smallmoney) AS B", {adCurrency, adCurrency},
         {{Real(214748.3647), Real(-214748.3648)}}},
        {"smallmoney: un paso más allá", {}, "SELECT CAST(214748.3648 AS smallmoney) AS A", {}, {}, 8115},
        {"smallmoney: un paso más allá del mínimo", {}, "SELECT CAST(-214748.3649 AS smallmoney) AS A", {}, {}, 8115},
        {"smallmoney: un paso más allá en una columna", kExtremosMoney, "INSERT INTO TM (ID, S) VALUES (3, 214748.3648)", {adInteger}, {{Entero(2)}}, 8115,
         "SELECT COUNT(*) AS N FROM TM"},
    });
}

// Money a column holds exactly is computed exactly, however many digits it has:
// divided by 1, multiplied, averaged, written.
TEST_F(NumerosAnchos, DineroDeDoceCifras) {
    ComprobarTodas({
        {"400000000000.1 / 1 y su AVG", kMoneyGrande,
         "SELECT M / 1 AS A, M * 1 AS B, (SELECT AVG(M) FROM TM WHERE ID = 1) AS C, CONVERT(varchar(30), M / 1, 2) AS T FROM TM WHERE ID = 1",
         {adCurrency, adCurrency, adCurrency, kTexto},
         {{Real(400000000000.1), Real(400000000000.1), Real(400000000000.1), Texto("400000000000.1000")}}},
        {"dieciséis cifras", kMoneyGrande,
         "SELECT M + 0 AS A, M / 1 AS B, CONVERT(varchar(30), M - 0, 2) AS T FROM TM WHERE ID = 2", {adCurrency, adCurrency, kTexto},
         {{Real(306748751625.9827), Real(306748751625.9827), Texto("306748751625.9827")}}},
        {"la suma y el promedio", kMoneyGrande,
         "SELECT SUM(M) AS S, (SELECT AVG(M) FROM TM WHERE ID <> 2) AS P, CONVERT(varchar(30), SUM(M), 2) AS T FROM TM",
         {adCurrency, adCurrency, kTexto}, {{Real(1106748751626.3827), Real(400000000000.2), Texto("1106748751626.3827")}}},
    });
}

// The recordset's own writes take the ends of money and of a decimal(38,0) as a field
// gives them (the real nearest to each), keep them as those ends, and find the row by
// them again; a real goes into a decimal as the decimal it stands for (2.675: 2.68).
TEST_F(NumerosAnchos, ElRecordsetEscribeLosExtremos) {
    auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("rs.sqlite")));
    cn->Execute("CREATE TABLE TR (ID int NOT NULL PRIMARY KEY, M money NULL, D decimal(38,0) NULL, N int NULL, E decimal(10,2) NULL)");
    auto rs = std::make_shared<Recordset>();
    rs->Open("SELECT * FROM TR", cn, adOpenDynamic, adLockOptimistic);
    rs->AddNew();
    rs->Fields("ID").SetValue(1);
    rs->Fields("M").SetValue(922337203685477.5807);
    rs->Fields("D").SetValue(-99999999999999999999999999999999999999.0);
    rs->Fields("E").SetValue(2.675);
    rs->Update();
    rs->Close();
    rs->Open("SELECT * FROM TR WHERE ID = 1", cn, adOpenDynamic, adLockOptimistic);
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Fields("M").Value().toDouble(), 922337203685477.5807);
    rs->Fields("N").SetValue(7);
    rs->Update();  // (the row found by its values)
    rs->Close();
    auto chk = cn->Execute("SELECT CONVERT(varchar(30), M, 2) AS T, CAST(D AS varchar(40)) AS U, N, CAST(E AS varchar(20)) AS V FROM TR WHERE ID = 1");
    ASSERT_FALSE(chk->Eof());
    EXPECT_EQ(chk->Fields(3).Value().toString(), QStringLiteral("2.68"));
    EXPECT_EQ(chk->Fields(0).Value().toString(), QStringLiteral("922337203685477.5807"));
    EXPECT_EQ(chk->Fields(1).Value().toString(), QStringLiteral("-99999999999999999999999999999999999999"));
    EXPECT_EQ(chk->Fields(2).Value().toLongLong(), 7);
}
