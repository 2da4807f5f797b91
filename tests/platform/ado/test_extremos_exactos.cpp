// The ends of decimal(p,s), money and smallmoney decided on a value's digits, however it
// is written: a number or a text (N'' too), with zeros after the point or without them,
// through CAST and CONVERT, INSERT and UPDATE, and subtraction at the ends; a stored
// end read back as that end; money texts with the currency symbols the server takes;
// and the type and operation numbers no rewrite writes, refused whatever the value
// (NULL too). Each case on a fresh database, through Execute, the static recordset and
// the forward-only one.
//
// The server's answers, as its documentation gives them:
// - decimal(p,s): from -10^(p-s) + 10^-s to 10^(p-s) - 10^-s (decimal(18,2): to
//   9999999999999999.99; decimal(38,38): below 1). A value beyond fails with 8115,
//   "Arithmetic overflow error converting ... to data type numeric.", whether it is
//   written 10000000000000000 or 10000000000000000.00, as a number or as a text. A
//   number written with a point is a decimal of its digits, zeros after the point
//   included (10000000000000000.00: decimal(19,2)). decimal(18,2) - decimal(18,2) is a
//   decimal(19,2).
// - money: -922,337,203,685,477.5808 to 922,337,203,685,477.5807, smallmoney:
//   -214,748.3648 to 214,748.3647; beyond: 8115. A text converted into money may carry
//   one of the currency symbols its documentation lists ($, ¢, £, ¤, ¥, ₠ to ₱, €, ﷼,
//   the full-width ones ...): it is no part of the amount. Any other character: 235.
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
    std::vector<QVariant> fila;  // the one row it gives (or, after `consulta`, that gives)
    long error = 0;              // the server's native error; -1: an error of the call saying `dice`
    const char* dice = nullptr;
    const char* consulta = nullptr;  // read after the statement
};

QVariant Texto(const char* t) { return QString::fromUtf8(t); }

const std::vector<const char*> kTabla = {
    "CREATE TABLE TE (ID int NOT NULL, E decimal(18,2) NULL, F decimal(38,2) NULL, G decimal(38,38) NULL, M money NULL, "
    "SM smallmoney NULL, V nvarchar(60) NULL)",
};
const std::vector<const char*> kExtremos = {
    kTabla[0],
    "INSERT INTO TE (ID, E, F, G, M, SM) VALUES (1, 9999999999999999.99, 999999999999999999999999999999999999.99, "
    "0.99999999999999999999999999999999999999, 922337203685477.5807, 214748.3647)",
};
// (the row the refused statements must leave as it was)
const char* const kExtremosEscritos =
    "SELECT CAST(E AS varchar(40)) AS E, CAST(F AS varchar(50)) AS F, CAST(G AS varchar(50)) AS G, "
    "CONVERT(varchar(30), M, 2) AS M, CONVERT(varchar(30), SM, 2) AS SM FROM TE";
const std::vector<QVariant> kFilaExtremos = {Texto("9999999999999999.99"), Texto("999999999999999999999999999999999999.99"),
                                             Texto("0.99999999999999999999999999999999999999"), Texto("922337203685477.5807"),
                                             Texto("214748.3647")};

// 1 and 40 zeros after the point
#define KAL_UNO_Y_40_CEROS "1.0000000000000000000000000000000000000000"

const char* const kTipoNoValido = "is not a valid type code";
const char* const kOperacionNoValida = "is not a valid operation code";
const char* const kFuncionNoValida = "is not a valid function code";

const std::vector<Caso>& Casos() {
    static const std::vector<Caso> c = {
        // decimal(18,2): its end, and one past it written with and without zeros
        {"CAST del extremo de decimal(18,2)", {},
         "SELECT CAST(CAST(9999999999999999.99 AS decimal(18,2)) AS varchar(40)) AS A, "
         "CAST(CONVERT(decimal(18,2), '9999999999999999.990') AS varchar(40)) AS B, "
         "CAST(CAST(-9999999999999999.99 AS decimal(18,2)) AS varchar(40)) AS C",
         {Texto("9999999999999999.99"), Texto("9999999999999999.99"), Texto("-9999999999999999.99")}},
        {"CAST de 10^16 con ceros", {}, "SELECT CAST(10000000000000000.00 AS decimal(18,2)) AS A", {}, 8115},
        {"CAST de 10^16 sin ceros", {}, "SELECT CAST(10000000000000000 AS decimal(18,2)) AS A", {}, 8115},
        {"CAST de -10^16 con ceros", {}, "SELECT CAST(-10000000000000000.00 AS decimal(18,2)) AS A", {}, 8115},
        {"CAST de un texto de 10^16 con ceros", {}, "SELECT CAST('10000000000000000.00' AS decimal(18,2)) AS A", {}, 8115},
        {"CONVERT de un texto N'' de 10^16 con ceros", {}, "SELECT CONVERT(decimal(18,2), N'10000000000000000.00') AS A", {}, 8115},
        {"CONVERT de 10^16 con un cero", {}, "SELECT CONVERT(decimal(18,2), 10000000000000000.0) AS A", {}, 8115},
        // decimal(38,2) and decimal(38,38)
        {"CAST del extremo de decimal(38,2)", {},
         "SELECT CAST(CAST(N'999999999999999999999999999999999999.99' AS decimal(38,2)) AS varchar(50)) AS A",
         {Texto("999999999999999999999999999999999999.99")}},
        {"un texto N'' de 10^36 con ceros en decimal(38,2)", {},
         "SELECT CAST(N'1000000000000000000000000000000000000.00' AS decimal(38,2)) AS A", {}, 8115},
        {"un texto de 1 con 40 ceros en decimal(38,38)", {}, "SELECT CAST('" KAL_UNO_Y_40_CEROS "' AS decimal(38,38)) AS A", {}, 8115},
        {"un texto de 1.00 en decimal(38,38)", {}, "SELECT CONVERT(decimal(38,38), '1.00') AS A", {}, 8115},
        {"1.0 en decimal(38,38)", {}, "SELECT CAST(1.0 AS decimal(38,38)) AS A", {}, 8115},
        // into a column: INSERT and UPDATE, nothing written
        {"INSERT de 10^16 con ceros en decimal(18,2)", kTabla, "INSERT INTO TE (ID, E) VALUES (1, 10000000000000000.00)",
         {qlonglong(0)}, 8115, nullptr, "SELECT COUNT(*) AS N FROM TE"},
        {"INSERT de un texto N'' de 10^36 con ceros en decimal(38,2)", kTabla,
         "INSERT INTO TE (ID, F) VALUES (1, N'1000000000000000000000000000000000000.00')", {qlonglong(0)}, 8115, nullptr,
         "SELECT COUNT(*) AS N FROM TE"},
        {"UPDATE a 10^16 con ceros", kExtremos, "UPDATE TE SET E = 10000000000000000.00", kFilaExtremos, 8115, nullptr,
         kExtremosEscritos},
        {"UPDATE a un texto de 10^16 con ceros", kExtremos, "UPDATE TE SET E = '10000000000000000.00'", kFilaExtremos, 8115, nullptr,
         kExtremosEscritos},
        {"UPDATE a un texto de 1.000 en decimal(38,38)", kExtremos, "UPDATE TE SET G = '1.000'", kFilaExtremos, 8115, nullptr,
         kExtremosEscritos},
        {"UPDATE a -10^36 con un cero en decimal(38,2)", kExtremos, "UPDATE TE SET F = -1000000000000000000000000000000000000.0",
         kFilaExtremos, 8115, nullptr, kExtremosEscritos},
        {"UPDATE de money a un paso más allá, con un cero", kExtremos, "UPDATE TE SET M = 922337203685477.58080", kFilaExtremos, 8115,
         nullptr, kExtremosEscritos},
        {"UPDATE de smallmoney a un texto un paso más allá, con un cero", kExtremos, "UPDATE TE SET SM = '214748.36480'",
         kFilaExtremos, 8115, nullptr, kExtremosEscritos},
        // the ends stored read back as those ends: written, converted into their own type
        // and into a wider one, and as the value a field gives
        {"los extremos guardados, escritos", kExtremos, kExtremosEscritos, kFilaExtremos},
        {"los extremos guardados, en su tipo y en otro", kExtremos,
         "SELECT CAST(CAST(E AS decimal(18,2)) AS varchar(40)) AS A, CONVERT(varchar(40), CAST(E AS decimal(20,2))) AS B, "
         "CAST(CAST(G AS decimal(38,38)) AS varchar(50)) AS C, CONVERT(varchar(30), CAST(M AS money), 2) AS D, E FROM TE",
         {Texto("9999999999999999.99"), Texto("9999999999999999.99"), Texto("0.99999999999999999999999999999999999999"),
          Texto("922337203685477.5807"), 9999999999999999.99}},
        {"el extremo guardado de un texto N''", {kTabla[0], "INSERT INTO TE (ID, F) VALUES (1, N'-999999999999999999999999999999999999.990')"},
         "SELECT CAST(F AS varchar(50)) AS F FROM TE", {Texto("-999999999999999999999999999999999999.99")}},
        // subtraction at the ends
        {"10^16 con ceros menos el extremo", {},
         "SELECT CAST(10000000000000000.00 AS decimal(18,2)) - CAST(9999999999999999.99 AS decimal(18,2)) AS A", {}, 8115},
        {"el extremo menos su vecino, y menos un paso", {},
         "SELECT CAST(CAST(9999999999999999.99 AS decimal(18,2)) - CAST(9999999999999999.98 AS decimal(18,2)) AS varchar(40)) AS A, "
         "CAST(CAST(-9999999999999999.99 AS decimal(18,2)) - CAST(0.01 AS decimal(18,2)) AS varchar(40)) AS B",
         {Texto("0.01"), Texto("-10000000000000000.00")}},
        {"money: el extremo menos su vecino, con ceros", {},
         "SELECT CONVERT(varchar(30), CAST(922337203685477.58070 AS money) - CAST('922337203685477.5806' AS money), 2) AS A",
         {Texto("0.0001")}},
        {"la columna en su extremo, menos su vecino y más un paso", kExtremos,
         "SELECT CAST(E - CAST(9999999999999999.98 AS decimal(18,2)) AS varchar(40)) AS A, CAST(E + CAST(0.01 AS decimal(18,2)) AS varchar(40)) AS B, "
         "CAST(-9999999999999999.99 + E AS varchar(40)) AS C, CAST(E - E AS varchar(40)) AS D FROM TE",
         {Texto("0.01"), Texto("10000000000000000.00"), Texto("0.00"), Texto("0.00")}},
        // money and smallmoney ends written with zeros
        {"money: el extremo con un cero", {}, "SELECT CONVERT(varchar(30), CAST(922337203685477.58070 AS money), 2) AS A",
         {Texto("922337203685477.5807")}},
        {"money: un paso más allá con un cero", {}, "SELECT CAST(922337203685477.58080 AS money) AS A", {}, 8115},
        {"money: un texto un paso más allá con un cero", {}, "SELECT CONVERT(money, N'-922337203685477.58090') AS A", {}, 8115},
        {"money: uno más allá sin decimales", {}, "SELECT CAST(922337203685478.00 AS money) AS A", {}, 8115},
        {"smallmoney: un paso más allá con un cero", {}, "SELECT CAST(214748.36480 AS smallmoney) AS A", {}, 8115},
        // currency symbols
        {"money con símbolos de moneda", {},
         "SELECT CAST('$1' AS money) AS A, CAST('€2.25' AS money) AS B, CAST('£3' AS money) AS C, CAST('¥4' AS money) AS D, "
         "CONVERT(money, N'₱5') AS E, CAST(N'＄6' AS money) AS F, CAST(N'¢50' AS money) AS G, CAST(N'€1,234.5' AS smallmoney) AS H",
         {1.0, 2.25, 3.0, 4.0, 5.0, 6.0, 50.0, 1234.5}},
        {"money de un texto que no es símbolo", {}, "SELECT CAST('#5' AS money) AS A", {}, 235},
        {"money de una letra", {}, "SELECT CAST(N'R5' AS money) AS A", {}, 235},
        {"un símbolo en una columna money y en un UPDATE", {kTabla[0], "INSERT INTO TE (ID, M) VALUES (1, '€2.25')"},
         "UPDATE TE SET SM = N'£3', V = N'¥4.5'", {Texto("2.2500"), Texto("3.0000"), 4.5}, 0, nullptr,
         "SELECT CONVERT(varchar(30), M, 2) AS M, CONVERT(varchar(30), SM, 2) AS SM, CAST(V AS money) AS W FROM TE"},
        // numbers no rewrite writes: an error of the call, whatever the value
        {"kal_a a un decimal(10,12)", {}, "SELECT kal_a('0', 218106499, 131) AS A", {}, -1, "kal_a: 218106499 is not a valid type code"},
        {"kal_a de NULL a un decimal(10,12)", {}, "SELECT kal_a(NULL, 218106499, 131) AS A", {}, -1,
         "kal_a: 218106499 is not a valid type code"},
        {"kal_a de NULL desde un decimal(10,11)", {}, "SELECT kal_a(NULL, 131, 201329283) AS A", {}, -1, kTipoNoValido},
        {"kal_a de NULL a un datetime con decimales", {}, "SELECT kal_a(NULL, 16777351, 202) AS A", {}, -1, kTipoNoValido},
        {"kal_a de NULL a un smalldatetime con decimales", {}, "SELECT kal_a(NULL, 50335879, 202) AS A", {}, -1, kTipoNoValido},
        {"kal_texto de NULL desde un decimal(10,12)", {}, "SELECT kal_texto(NULL, NULL, 30, 218106499) AS A", {}, -1, kTipoNoValido},
        {"kal_datalength de NULL de un decimal(10,12)", {}, "SELECT kal_datalength(NULL, 218106499) AS A", {}, -1, kTipoNoValido},
        {"kal_exacta de NULL a money con 2 decimales", {}, "SELECT kal_exacta(NULL, NULL, 174131232) AS A", {}, -1, kOperacionNoValida},
        {"kal_exacta de NULL a money de 18 cifras", {}, "SELECT kal_exacta(NULL, 1, 172099616) AS A", {}, -1, kOperacionNoValida},
        {"kal_exacta con más decimales que cifras", {}, "SELECT kal_exacta(NULL, 1, 21365776) AS A", {}, -1, kOperacionNoValida},
        {"kal_numerica de NULL a money con 2 decimales", {}, "SELECT kal_numerica(206353, NULL) AS A", {}, -1, kFuncionNoValida},
        {"kal_numerica de NULL a un int con decimales", {}, "SELECT kal_numerica(98321, NULL) AS A", {}, -1, kFuncionNoValida},
        {"kal_numerica de NULL a un int con cifras", {}, "SELECT kal_numerica(100865, NULL) AS A", {}, -1, kFuncionNoValida},
        {"kal_entera de NULL con el operador 5", {}, "SELECT kal_entera(NULL, NULL, 29) AS A", {}, -1, kOperacionNoValida},
        {"kal_enteras de NULL con pasos que no son", {}, "SELECT kal_enteras(NULL, '..+x', NULL) AS A", {}, -1,
         "kal_enteras: the steps do not match the values"},
        {"kal_convertir de NULL con una lectura que no existe", {}, "SELECT kal_convertir(NULL, 11) AS A", {}, -1,
         "kal_convertir: 11 is not a valid reading code"},
        // the same fields at the ends a rewrite writes: taken
        {"los números que se escriben, en sus extremos", {},
         "SELECT kal_a('0.5', 184552067, 202) AS A, kal_a(NULL, 184552067, 202) AS B, kal_exacta(1, 2, 174196768) AS C, "
         "kal_exacta(0.5, 0.25, 21300240) AS D, kal_numerica(206369, -2.5) AS E, kal_numerica(98305, -3) AS F",
         {0.5, QVariant(), 3.0, 0.75, 2.5, qlonglong(3)}},
    };
    return c;
}

class ExtremosExactos : public soporte::PruebaConCarpeta {};

}  // namespace

TEST_F(ExtremosExactos, CadaExtremoPorSusCifrasComoSeEscriba) {
    soporte::PorCadaLectura(Casos(), [&](const Caso& c, Lectura lectura, int vez) {
        SCOPED_TRACE(std::string(c.nombre) + " — " + soporte::NombreLectura(lectura));
        auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("x%1.sqlite").arg(vez)));
        for (const char* p : c.previos) cn->Execute(QString::fromUtf8(p));
        const QString sql = QString::fromUtf8(c.sentencia);
        if (c.error > 0) {
            soporte::EsperarError(cn, sql, lectura, c.error, {}, true);
        } else if (c.error < 0) {
            try {
                RecordsetPtr r = soporte::Leer(cn, sql, lectura);
                while (r && r->State() == adStateOpen && !r->Eof()) r->MoveNext();
                ADD_FAILURE() << "the statement did not fail";
            } catch (const plataforma::ErrorVB& e) {
                EXPECT_TRUE(e.Description.contains(QString::fromUtf8(c.dice))) << e.Description.toStdString();
            }
        }
        if (c.error != 0 && !c.consulta) return;
        try {
            if (c.error == 0 && c.consulta) soporte::Leer(cn, sql, lectura);
            const QString leer = QString::fromUtf8(c.consulta ? c.consulta : c.sentencia);
            soporte::CompararFilas(soporte::Leer(cn, leer, lectura), std::vector<int>(c.fila.size(), -1), {c.fila},
                                   soporte::TipoComodin::SinMirar, soporte::Comparacion::PorTipo);
        } catch (const plataforma::ErrorVB& e) {
            ADD_FAILURE() << e.Description.toStdString();
        }
    });
}
