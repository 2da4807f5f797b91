// Each range the data layer checks, at its bound and one unit past it, in each of the
// ways a value reaches the check: a whole-number step (and SUM), a number or a text
// written into a column, an expression written into a column, CAST; decimal(p,s)'s
// digits, money, smallmoney, datetime and smalldatetime. The value at the bound is
// the server's answer; the one past it is the server's refusal, and what the column
// held stays. Through Execute, the static recordset and the forward-only one.
#include "platform/ado/ado.h"
#include "support/soporte.h"
#include "support/tres_lecturas.h"

#include <QDateTime>

#include <limits>
#include <vector>

using namespace ado;
using soporte::Lectura;

namespace {

// A bound: `en` reaches it, `fuera` goes one unit past it. With a column, both are
// values written into that column of TL (UPDATE) and read back; without one, both are
// expressions read from TL's row (SELECT).
struct Limite {
    // The case's name, joined in SCOPED_TRACE to the reading's name so that a failure shows both
    // the bound and the way it was read.
    const char* nombre;
    // TL's column that `en` and `fuera` are written into by UPDATE; when null, the case has no
    // column and both are expressions selected from TL's one row. This pointer decides both the
    // reading query and whether `fuera` is an UPDATE or a SELECT.
    const char* columna;
    // SQL text that reaches the bound, placed as `UPDATE TL SET col = en` or `SELECT en AS R FROM
    // TL`; for example "TA + T1" is 254 + 1 = 255, tinyint's greatest.
    const char* en;
    // What R must hold in the single row once `en` has run, compared PorTipo; for a case with a
    // column it is checked again after `fuera` fails.
    QVariant valor;
    // SQL text one unit past the bound, which must fail; for example "TA + T1 + T1" is 254 + 1 + 1
    // = 256, one past tinyint's 255.
    const char* fuera;
    // The error number EsperarError must get when `fuera` runs, in each of the three readings.
    long error;
};

// TL's row: values next to each type's bounds (T tinyint, S smallint, I int, G bigint;
// 1 one, A one below the greatest, Z one above the least), a decimal(6,2) and two
// money values, and the columns written into.
const char* const kPreparar[] = {
    "CREATE TABLE TL (ID int NOT NULL, T0 tinyint NULL, T1 tinyint NULL, TA tinyint NULL, S1 smallint NULL, SA smallint NULL, "
    "SZ smallint NULL, I1 int NULL, IA int NULL, IZ int NULL, G1 bigint NULL, GA bigint NULL, GZ bigint NULL, DA decimal(6,2) NULL, "
    "MA money NULL, MB money NULL, MC money NULL, "
    "B tinyint NULL, S smallint NULL, N int NULL, G bigint NULL, D decimal(5,2) NULL, M money NULL, SM smallmoney NULL, "
    "F datetime NULL, SF smalldatetime NULL)",
    "INSERT INTO TL (ID, T0, T1, TA, S1, SA, SZ, I1, IA, IZ, G1, GA, GZ, DA, MA, MB, MC) VALUES (1, 0, 1, 254, 1, 32766, -32767, 1, "
    "2147483646, -2147483647, 1, 9223372036854775806, -9223372036854775807, 999.98, 214748.3647, 214748.3648, 922337203685476)",
};

// Builds every whole-number expectation as a qlonglong, whatever the width of the column or
// expression it checks, from tinyint to bigint.
QVariant Entero(qlonglong v) { return v; }
// Hour and minute default to zero and seconds are always zero, so Fecha(2079, 6, 6, 23, 59) is
// 2079-06-06 23:59:00 and Fecha(1753, 1, 1) is midnight.
QVariant Fecha(int a, int m, int d, int h = 0, int mi = 0) { return QDateTime(QDate(a, m, d), QTime(h, mi)); }

// The table is a function-local static, built on the first call and returned by reference to each
// later one, so the three readings walk the same cases in the same order.
const std::vector<Limite>& Limites() {
    // Cases that name a column run against the same row, so each one overwrites what earlier cases
    // left there. Some `fuera` texts use the value their own `en` just wrote. For example, MC is
    // 922337203685476, so "MC + 1" stores 922337203685477 in M, and "M + 0.5808" then asks for
    // 922337203685477.5808, one past money's greatest of 922337203685477.5807. In the
    // decimal(38,30) case, IA / 100 is whole-number division, 2147483646 / 100 = 21474836, which
    // fits; IA itself would need 10 + 30 = 40 digits.
    static const std::vector<Limite> l = {
        // whole-number steps (one step and a chain), and SUM of ints
        {"tinyint más tinyint hasta 255", nullptr, "TA + T1", Entero(255), "TA + T1 + T1", 8115},
        {"tinyint menos tinyint hasta 0", nullptr, "T1 - T1", Entero(0), "T0 - T1", 8115},
        {"smallint hasta 32767", nullptr, "SA + S1", Entero(32767), "SA + S1 + S1", 8115},
        {"smallint hasta -32768", nullptr, "SZ - S1", Entero(-32768), "SZ - S1 - S1", 8115},
        {"int hasta 2147483647", nullptr, "IA + I1", Entero(2147483647), "IA + I1 + I1", 8115},
        {"int hasta -2147483648", nullptr, "IZ - I1", Entero(-2147483648LL), "IZ - I1 - I1", 8115},
        {"bigint hasta su mayor", nullptr, "GA + G1", Entero(std::numeric_limits<qlonglong>::max()), "GA + G1 + G1", 8115},
        {"bigint hasta su menor", nullptr, "GZ - G1", Entero(std::numeric_limits<qlonglong>::min()), "GZ - G1 - G1", 8115},
        {"SUM de ints hasta 2147483647", nullptr, "(SELECT SUM(X) FROM (SELECT IA AS X FROM TL UNION ALL SELECT I1 FROM TL) s)",
         Entero(2147483647), "(SELECT SUM(X) FROM (SELECT IA AS X FROM TL UNION ALL SELECT I1 FROM TL UNION ALL SELECT I1 FROM TL) s)",
         8115},
        {"SUM de ints hasta -2147483648", nullptr, "(SELECT SUM(X) FROM (SELECT IZ AS X FROM TL UNION ALL SELECT -I1 FROM TL) s)",
         Entero(-2147483648LL),
         "(SELECT SUM(X) FROM (SELECT IZ AS X FROM TL UNION ALL SELECT -I1 FROM TL UNION ALL SELECT -I1 FROM TL) s)", 8115},
        // a number written into a whole-number column
        {"255 en un tinyint", "B", "255", Entero(255), "256", 220},
        {"0 en un tinyint", "B", "0", Entero(0), "-1", 220},
        {"32767 en un smallint", "S", "32767", Entero(32767), "32768", 220},
        {"-32768 en un smallint", "S", "-32768", Entero(-32768), "-32769", 220},
        {"2147483647 en un int", "N", "2147483647", Entero(2147483647), "2147483648", 8115},
        {"-2147483648 en un int", "N", "-2147483648", Entero(-2147483648LL), "-2147483649", 8115},
        // a text written into a whole-number column
        {"'255' en un tinyint", "B", "'255'", Entero(255), "'256'", 244},
        {"'0' en un tinyint", "B", "'0'", Entero(0), "'-1'", 244},
        {"'32767' en un smallint", "S", "'32767'", Entero(32767), "'32768'", 244},
        {"'-32768' en un smallint", "S", "'-32768'", Entero(-32768), "'-32769'", 244},
        {"'2147483647' en un int", "N", "'2147483647'", Entero(2147483647), "'2147483648'", 248},
        {"'-2147483648' en un int", "N", "'-2147483648'", Entero(-2147483648LL), "'-2147483649'", 248},
        {"el mayor bigint como texto", "G", "'9223372036854775807'", Entero(std::numeric_limits<qlonglong>::max()),
         "'9223372036854775808'", 8114},
        {"el menor bigint como texto", "G", "'-9223372036854775808'", Entero(std::numeric_limits<qlonglong>::min()),
         "'-9223372036854775809'", 8114},
        // an expression written into a whole-number column
        {"una suma en un tinyint", "B", "TA + 1", Entero(255), "TA + 2", 220},
        {"una resta en un tinyint", "B", "T1 - 1", Entero(0), "T1 - 2", 220},
        {"una suma en un smallint", "S", "SA + 1", Entero(32767), "SA + 2", 220},
        {"una resta en un smallint", "S", "SZ - 1", Entero(-32768), "SZ - 2", 220},
        {"un bigint en un int", "N", "IA + G1", Entero(2147483647), "IA + G1 + G1", 8115},
        {"un bigint negativo en un int", "N", "IZ - G1", Entero(-2147483648LL), "IZ - G1 - G1", 8115},
        // CAST into a whole number
        {"CAST a tinyint", nullptr, "CAST(TA + 1 AS tinyint)", Entero(255), "CAST(TA + 2 AS tinyint)", 220},
        {"CAST a tinyint de un negativo", nullptr, "CAST(T1 - 1 AS tinyint)", Entero(0), "CAST(T1 - 2 AS tinyint)", 220},
        {"CAST a smallint", nullptr, "CAST(SA + 1 AS smallint)", Entero(32767), "CAST(SA + 2 AS smallint)", 220},
        {"CAST a smallint de un negativo", nullptr, "CAST(SZ - 1 AS smallint)", Entero(-32768), "CAST(SZ - 2 AS smallint)", 220},
        {"CAST a int", nullptr, "CAST(IA + G1 AS int)", Entero(2147483647), "CAST(IA + G1 + G1 AS int)", 8115},
        {"CAST a int de un negativo", nullptr, "CAST(IZ - G1 AS int)", Entero(-2147483648LL), "CAST(IZ - G1 - G1 AS int)", 8115},
        {"CAST de un texto a tinyint", nullptr, "CAST('255' AS tinyint)", Entero(255), "CAST('256' AS tinyint)", 244},
        {"CAST de un texto a smallint", nullptr, "CAST('-32768' AS smallint)", Entero(-32768), "CAST('-32769' AS smallint)", 244},
        // the digits of a decimal(p,s)
        {"999.99 en decimal(5,2)", nullptr, "CAST(999.99 AS decimal(5,2))", 999.99, "CAST(1000.00 AS decimal(5,2))", 8115},
        {"-999.99 en decimal(5,2)", nullptr, "CAST(-999.99 AS decimal(5,2))", -999.99, "CAST(-1000.00 AS decimal(5,2))", 8115},
        {"9 en decimal(1,0)", nullptr, "CAST(9 AS decimal(1,0))", 9.0, "CAST(10 AS decimal(1,0))", 8115},
        // a whole number whose value at the type's decimals passes 128 bits
        {"un int en decimal(38,30)", nullptr, "CAST(IA / 100 AS decimal(38,30))", 21474836.0, "CAST(IA AS decimal(38,30))", 8115},
        {"un bigint en decimal(38,20)", nullptr, "CAST(GA / 10 AS decimal(38,20))", 922337203685477580.0,
         "CAST(GA AS decimal(38,20))", 8115},
        {"un texto en decimal(5,2)", nullptr, "CAST('999.99' AS decimal(5,2))", 999.99, "CAST('999.995' AS decimal(5,2))", 8115},
        {"una suma en una columna decimal(5,2)", "D", "DA + 0.01", 999.99, "DA + 0.02", 8115},
        {"un número en una columna decimal(5,2)", "D", "999.99", 999.99, "1000", 8115},
        {"un número negativo en una columna decimal(5,2)", "D", "-999.99", -999.99, "-1000", 8115},
        {"un texto en una columna decimal(5,2)", "D", "'999.99'", 999.99, "'1000'", 8115},
        // money and smallmoney
        {"CAST a money", nullptr, "CAST(922337203685477 AS money)", 922337203685477.0, "CAST(922337203685478 AS money)", 8115},
        {"CAST a money de un negativo", nullptr, "CAST(-922337203685477 AS money)", -922337203685477.0,
         "CAST(-922337203685478 AS money)", 8115},
        {"un número en una columna money", "M", "922337203685477", 922337203685477.0, "922337203685478", 8115},
        {"una suma en una columna money", "M", "MC + 1", 922337203685477.0, "MC + 2", 8115},
        {"la misma columna money más un número grande", "M", "MC + 1", 922337203685477.0, "M + 922337203685477", 8115},
        {"una fracción sumada hasta el fin de money", "M", "MC + 1", 922337203685477.0, "M + 0.5808", 8115},
        {"CAST a smallmoney", nullptr, "CAST(214748.3647 AS smallmoney)", 214748.3647, "CAST(214748.3648 AS smallmoney)", 8115},
        {"CAST a smallmoney de un negativo", nullptr, "CAST(-214748.3648 AS smallmoney)", -214748.3648,
         "CAST(-214748.3649 AS smallmoney)", 8115},
        {"CAST de un texto a smallmoney", nullptr, "CAST('214748.3647' AS smallmoney)", 214748.3647,
         "CAST('214748.3648' AS smallmoney)", 8115},
        {"un money en un smallmoney", "SM", "MA", 214748.3647, "MB", 8115},
        {"un número en un smallmoney", "SM", "-214748.3648", -214748.3648, "-214748.3649", 8115},
        // datetime: 1753-01-01 to 9999-12-31
        {"el primer día de un datetime como texto", nullptr, "CAST('17530101' AS datetime)", Fecha(1753, 1, 1),
         "CAST('17521231 23:59' AS datetime)", 242},
        {"el primer día de un datetime como número", nullptr, "CAST(-53690 AS datetime)", Fecha(1753, 1, 1), "CAST(-53691 AS datetime)",
         8115},
        {"el último día de un datetime como número", nullptr, "CAST(2958463 AS datetime)", Fecha(9999, 12, 31),
         "CAST(2958464 AS datetime)", 8115},
        {"un número en una columna datetime", "F", "-53690", Fecha(1753, 1, 1), "-53691", 8115},
        {"DATEADD hasta el último día", nullptr, "DATEADD(day, 1, CAST('99991230' AS datetime))", Fecha(9999, 12, 31),
         "DATEADD(day, 2, CAST('99991230' AS datetime))", 517},
        {"DATEADD hasta el primer día", nullptr, "DATEADD(day, -1, CAST('17530102' AS datetime))", Fecha(1753, 1, 1),
         "DATEADD(day, -2, CAST('17530102' AS datetime))", 517},
        // smalldatetime: 1900-01-01 to 2079-06-06 23:59
        {"el primer día de un smalldatetime como número", nullptr, "CAST(0 AS smalldatetime)", Fecha(1900, 1, 1),
         "CAST(-1 AS smalldatetime)", 8115},
        {"el último día de un smalldatetime como número", nullptr, "CAST(65535 AS smalldatetime)", Fecha(2079, 6, 6),
         "CAST(65536 AS smalldatetime)", 8115},
        {"un número en una columna smalldatetime", "SF", "65535", Fecha(2079, 6, 6), "65536", 8115},
        {"el último minuto de un smalldatetime como texto", "SF", "'2079-06-06 23:59'", Fecha(2079, 6, 6, 23, 59), "'2079-06-07'", 242},
        {"el primer minuto de un smalldatetime como texto", "SF", "'19000101'", Fecha(1900, 1, 1), "'18991231 23:59'", 242},
        {"un datetime en un smalldatetime", "SF", "CAST('20790606 23:59' AS datetime)", Fecha(2079, 6, 6, 23, 59),
         "CAST('20790607' AS datetime)", 298},
        {"un datetime anterior en un smalldatetime", "SF", "CAST('19000101' AS datetime)", Fecha(1900, 1, 1),
         "CAST('18991231 23:59' AS datetime)", 298},
    };
    return l;
}

// Adds nothing to PruebaConCarpeta; the test uses its Ruta to place each reading's database file
// in the test's folder.
class LimitesDeRango : public soporte::PruebaConCarpeta {};

}  // namespace

// For each reading, every bound is checked three ways: the value at the bound must be read back;
// the value past it must fail with the case's error; and for a column, the value from the bound
// must still be there afterwards.
TEST_F(LimitesDeRango, CadaLimiteEnSuValorYUnoMasAlla) {
    // Counts the readings so that each one opens its own file, l1.sqlite, l2.sqlite and so on, and
    // builds TL from scratch instead of finding an earlier reading's writes.
    int vez = 0;
    // The readings are Execute, the static recordset and the forward-only one, and each is used
    // for the UPDATE, the reads and the expected failure alike.
    for (Lectura lectura : soporte::kTresLecturas) {
        auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("l%1.sqlite").arg(++vez)));
        // Runs in array order: CREATE TABLE first, then the INSERT of TL's one row, which every
        // case reads.
        for (const char* p : kPreparar) cn->Execute(QString::fromUtf8(p));
        // The cases share the connection and the row, so their order matters wherever a later
        // case's `en` or `fuera` refers to a column an earlier case wrote.
        for (const Limite& l : Limites()) {
            SCOPED_TRACE(std::string(l.nombre) + " — " + soporte::NombreLectura(lectura));
            const QString en = QString::fromUtf8(l.en), fuera = QString::fromUtf8(l.fuera);
            // With a column, the column itself is read back after the UPDATE; without one, `en` is
            // evaluated directly as R against TL's row.
            const QString leer = l.columna ? QStringLiteral("SELECT %1 AS R FROM TL").arg(QLatin1String(l.columna))
                                           : QStringLiteral("SELECT %1 AS R FROM TL").arg(en);
            // If reaching the bound already fails, the failure is recorded with the server's
            // description and the case is skipped, because the check past the bound and the check
            // that the column stays both rest on `en` having worked.
            try {
                // The write goes through the same reading as the checks, so an UPDATE sent through
                // the recordset readings is tested as well.
                if (l.columna) soporte::Leer(cn, QStringLiteral("UPDATE TL SET %1 = %2").arg(QLatin1String(l.columna), en), lectura);
                // The result must be one row with one column whose value equals `valor`. Because
                // the text that reaches a whole-number column is compared as a qlonglong, a
                // tinyint 255 must come back as 255.
                soporte::CompararFilas(soporte::Leer(cn, leer, lectura), {-1}, {{l.valor}}, soporte::TipoComodin::SinMirar,
                                       soporte::Comparacion::PorTipo);
            } catch (const plataforma::ErrorVB& e) {
                // The description shown comes from the ErrorVB the data layer threw, together with
                // the SQL that raised it.
                ADD_FAILURE() << l.en << ": " << e.Description.toStdString();
                // Goes on to the next case, so one broken bound does not hide the others or the
                // other readings.
                continue;
            }
            // Past the bound, a column case repeats the UPDATE with `fuera`, and any other case
            // selects `fuera` as R.
            const QString pasado = l.columna ? QStringLiteral("UPDATE TL SET %1 = %2").arg(QLatin1String(l.columna), fuera)
                                             : QStringLiteral("SELECT %1 AS R FROM TL").arg(fuera);
            // The statement must fail with `l.error` through this reading; after that, a column
            // case reads the column again and must still find `valor`.
            soporte::EsperarError(cn, pasado, lectura, l.error, {}, true);
            // (what the column held stays)
            if (l.columna)
                soporte::CompararFilas(soporte::Leer(cn, leer, lectura), {-1}, {{l.valor}}, soporte::TipoComodin::SinMirar,
                                       soporte::Comparacion::PorTipo);
        }
    }
}
