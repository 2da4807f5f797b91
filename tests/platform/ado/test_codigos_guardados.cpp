// The numbers a stored text hands the registered functions (a type, an operation
// between money and decimals or between whole numbers, ROUND and its kin, a chain's
// steps, a reading) are checked before they are used: a number no rewrite writes is
// an error of the call, with its message, never a crash. Through Execute, the static
// recordset and the forward-only one; in a company file whose views carry such
// numbers, read by the program and by another program with the layer's extension.
// And a view's computed column has one type, whether it is read by * or by its name.
#include "platform/ado/ado.h"
#include "platform/ado/cifras.h"
#include "platform/ado/formato.h"
#include "support/crudo.h"
#include "support/extension.h"
#include "support/soporte.h"
#include "support/tres_lecturas.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstring>
#include <vector>

using namespace ado;
using soporte::Crudo;
using soporte::Lectura;

namespace {

// A call with a number that is none of its kind, and what its message says.
struct Malo {
    // Shown through SCOPED_TRACE, together with the reading mode, when the case fails.
    const char* nombre;
    // Put into the SELECT list twice: once read from T's one row and once with no FROM at all.
    const char* expresion;
    // The text that the error's Description must contain. It is a whole message where the code is
    // named, and kNoValido otherwise.
    const char* dice;
};

const char* const kNoValido = "is not a valid";
// The whole message kal_enteras gives when its steps and its values do not agree. The Python run
// below compares it character for character, not by containment.
const char* const kPasos = "kal_enteras: the steps do not match the values";

// Built once, on the first call, and returned by reference, so each reading mode walks the same
// cases in the same order.
const std::vector<Malo>& Malos() {
    // The trailing comments give each code's fields. For kal_a, the type is in the low byte, the
    // digits start at bit 8 and the decimals start at bit 24. The decimals field holds one more
    // than the count. So 671091331 = 131 + 10·256 + 40·2^24 means 39 decimals, and 10115 = 131 +
    // 39·256 means 39 digits; both are one past the edge of 38.
    static const std::vector<Malo> m = {
        // a type: kal_a's, kal_texto's own, kal_datalength's
        {"kal_a con 61 decimales (escribía fuera de la pila)", "kal_a('0', 1040190083, 131)", "kal_a: 1040190083 is not a valid type code"},
        {"kal_a con 61 decimales en su propio tipo", "kal_a(1.5, 131, 1040190083)", "kal_a: 1040190083 is not a valid type code"},
        {"kal_a con 39 cifras", "kal_a(1.5, 10115, 5)", kNoValido},                       // 131 | 39 << 8
        {"kal_a con 39 decimales", "kal_a(1.5, 671091331, 5)", kNoValido},                // 131 | 10 << 8 | 40 << 24
        {"kal_a a un tipo que no existe", "kal_a(1, 99, 3)", "kal_a: 99 is not a valid type code"},
        {"kal_a con un bit de más", "kal_a(1, 1073741827, 3)", kNoValido},                // 3 | 1 << 30
        {"kal_a con un número negativo", "kal_a(1, 3, -1)", "kal_a: -1 is not a valid type code"},
        {"kal_a con un número de 64 bits", "kal_a(1, 4294967299, 3)", kNoValido},         // 3 + 2^32
        {"kal_a con NULL por tipo", "kal_a(1, NULL, 3)", "kal_a: NULL is not a valid type code"},
        {"kal_a con un real por tipo", "kal_a(1, 3.5, 3)", kNoValido},
        {"kal_a a un int con medida", "kal_a(1, 259, 3)", kNoValido},                     // 3 | 1 << 8
        {"kal_a a un money de 11 cifras", "kal_a(1, 2822, 3)", kNoValido},                // 6 | 11 << 8
        {"kal_a a un money de 3 decimales", "kal_a(1, 67108870, 3)", kNoValido},          // 6 | 4 << 24
        {"kal_a a una fecha de medida 15", "kal_a('20240101', 3975, 202)", kNoValido},    // 135 | 15 << 8
        {"kal_a a un texto con decimales", "kal_a(1, 16777418, 3)", kNoValido},           // 202 | 1 << 24
        {"kal_a con un tipo desconocido que dice algo", "kal_a(1, 256, 3)", kNoValido},   // 0 | 1 << 8
        {"kal_texto con 61 decimales", "kal_texto(1.5, NULL, 30, 1040190083)", "kal_texto: 1040190083 is not a valid type code"},
        {"kal_datalength de un tipo que no existe", "kal_datalength(1, 255)", "kal_datalength: 255 is not a valid type code"},
        // an operation between money and decimals
        {"kal_exacta con el operador 5", "kal_exacta(1, 2, 5)", "kal_exacta: 5 is not a valid operation code"},
        {"kal_exacta con 39 decimales en x", "kal_exacta(1, 2, 312)", kNoValido},         // 39 << 3
        {"kal_exacta con 63 cifras", "kal_exacta(1, 2, 132120576)", kNoValido},           // 63 << 21
        {"kal_exacta con 39 cifras", "kal_exacta(1, 2, 81788928)", kNoValido},            // 39 << 21
        {"kal_exacta con un bit de más", "kal_exacta(1, 2, 268435456)", kNoValido},       // 1 << 28
        {"kal_exacta con un texto por operación", "kal_exacta(1, 2, 'x')", "kal_exacta: 'x' is not a valid operation code"},
        // an operation between whole numbers
        {"kal_entera con el operador 7", "kal_entera(1, 2, 31)", kNoValido},              // 7 | 3 << 3
        {"kal_entera con el operador 5", "kal_entera(1, 2, 29)", kNoValido},              // 5 | 3 << 3
        {"kal_entera en un float", "kal_entera(1, 2, 40)", kNoValido},                    // 0 | 5 << 3
        {"kal_entera sin tipo", "kal_entera(1, 2, 0)", "kal_entera: 0 is not a valid operation code"},
        // ROUND, ABS ...
        {"kal_numerica con 63 decimales (leía fuera de su tabla)", "kal_numerica(4293113, 1.5)", kNoValido},  // ABS | 63 << 3 | 131 << 15
        {"kal_numerica con 63 cifras", "kal_numerica(4324865, 1.5)", kNoValido},          // ABS | 63 << 9 | 131 << 15
        {"kal_numerica con 39 decimales", "kal_numerica(4292921, 1.5)", kNoValido},       // ABS | 39 << 3 | 131 << 15
        {"kal_numerica con 39 cifras", "kal_numerica(4312577, 1.5)", kNoValido},          // ABS | 39 << 9 | 131 << 15
        {"kal_numerica con un bit de más", "kal_numerica(12681217, 1.5)", kNoValido},     // ABS | 131 << 15 | 1 << 23
        {"kal_numerica con la función 7", "kal_numerica(196615, 1.5)", kNoValido},        // 7 | 6 << 15
        {"kal_numerica con la función 5", "kal_numerica(196613, 1.5)", kNoValido},        // 5 | 6 << 15
        {"kal_numerica en un float", "kal_numerica(163841, 1.5)", "kal_numerica: 163841 is not a valid function code"},  // 1 | 5 << 15
        // a chain's steps
        {"kal_enteras con una letra que no es tipo", "kal_enteras(1, 2, '..+x')", kPasos},
        {"kal_enteras con un paso sin operandos", "kal_enteras(1, 2, '.+i.')", kPasos},
        {"kal_enteras con valores de más", "kal_enteras(1, 2, 3, '..+i')", kPasos},
        {"kal_enteras con valores de menos", "kal_enteras(1, '..+i')", kPasos},
        {"kal_enteras con dos resultados", "kal_enteras(1, 2, 3, '..+i.')", kPasos},
        {"kal_enteras con un paso sin letra", "kal_enteras(1, 2, '..+')", kPasos},
        {"kal_enteras sin pasos", "kal_enteras(1, 2, '')", kPasos},
        {"kal_enteras con un número por pasos", "kal_enteras(1, 2, 3)", kPasos},
        {"kal_enteras con NULL por pasos", "kal_enteras(1, 2, NULL)", kPasos},
        // a reading
        {"kal_convertir con una lectura que no existe", "kal_convertir('1', 11)", "kal_convertir: 11 is not a valid reading code"},
        {"kal_convertir con una lectura negativa", "kal_convertir('1', -1)", kNoValido},
    };
    return m;
}

// The numbers that say "not known", and those at the end of each field's range: read.
struct Bueno {
    // Label for SCOPED_TRACE.
    const char* nombre;
    // Expression read from T's single row, so it is evaluated exactly once.
    const char* expresion;
    // The expected value. Its QVariant kind (qlonglong, double or QString) matters as well,
    // because the rows are compared with Comparacion::PorTipo.
    QVariant valor;
};

// Codes at the accepted edge of each field. For example, 654321283 = 131 + 38·256 + 39·2^24 is 38
// digits and 38 decimals, the largest of both. kal_a(2.5, 131, 5), whose decimals field is 0,
// comes out as the whole number 3.
const std::vector<Bueno>& Buenos() {
    static const std::vector<Bueno> b = {
        {"kal_a de un tipo propio no conocido", "kal_a('7', 3, 0)", qlonglong(7)},
        {"kal_a a un decimal de 38 cifras y 38 decimales", "kal_a(0.5, 654321283, 5)", 0.5},  // 131 | 38 << 8 | 39 << 24
        {"kal_a a un decimal de decimales no conocidos", "kal_a(2.5, 131, 5)", qlonglong(3)},
        {"kal_a a un smallmoney", "kal_a(2.5, 83888646, 5)", 2.5},                     // 6 | 10 << 8 | 5 << 24
        {"kal_a a un nvarchar(max)", "kal_a(12, 16777162, 3)", QStringLiteral("12")},   // 202 | 65535 << 8
        {"kal_texto de un tipo no conocido", "kal_texto(1.5, NULL, 30, 0)", QStringLiteral("1.5")},
        {"kal_datalength de un tipo no conocido", "kal_datalength('abc', 0)", qlonglong(3)},
        {"kal_exacta en sus extremos", "kal_exacta(0.1, 0.2, 80956720)", 0.3},          // + | 38 decimals each | 38 digits
        {"kal_entera en bigint", "kal_entera(1, 2, 160)", qlonglong(3)},               // + | 20 << 3
        {"kal_enteras de tres valores", "kal_enteras(1, 2, 3, '..+i.*i')", qlonglong(9)},
        {"kal_enteras con un negativo", "kal_enteras(1, 2, '.ni.-i')", qlonglong(-3)},
        {"kal_numerica de 38 decimales y 38 cifras", "kal_numerica(4312369, -0.5)", 0.5},  // ABS | 38 << 3 | 38 << 9 | 131 << 15
        {"kal_convertir a un bigint", "kal_convertir('12', 10)", qlonglong(12)},
    };
    return b;
}

// Empty fixture: it exists only so the tests get PruebaConCarpeta's folder, whose paths Ruta
// builds.
class CodigosGuardados : public soporte::PruebaConCarpeta {};

// For each reading mode, every bad call must throw ErrorVB carrying its message, and every good
// call must then still read its value on the same connection.
TEST_F(CodigosGuardados, UnNumeroQueNoEsDeSuClaseEsUnErrorDeLaLlamada) {
    // Numbers the files c1, c2 and c3, so each reading mode starts from a database of its own.
    int vez = 0;
    for (Lectura lectura : soporte::kTresLecturas) {
        auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("c%1.sqlite").arg(++vez)));
        // The one row makes "FROM T" call the function once with a row bound. The form without
        // FROM calls it with none.
        cn->Execute(QStringLiteral("CREATE TABLE T (ID int NOT NULL)"));
        cn->Execute(QStringLiteral("INSERT INTO T (ID) VALUES (1)"));
        for (const Malo& m : Malos()) {
            SCOPED_TRACE(std::string(m.nombre) + " — " + soporte::NombreLectura(lectura));
            // (a value read from a row, and one without a row)
            for (const QString& sql : {QStringLiteral("SELECT %1 AS R FROM T").arg(QLatin1String(m.expresion)),
                                       QStringLiteral("SELECT %1 AS R").arg(QLatin1String(m.expresion))}) {
                // Either opening the recordset or stepping through it may throw; both count as the
                // expected error.
                try {
                    // Leer opens the SELECT in the given reading. The loop that follows fetches
                    // every row, because in a mode that reads row by row the call may run only on
                    // MoveNext, not on opening.
                    RecordsetPtr r = soporte::Leer(cn, sql, lectura);
                    while (r && r->State() == adStateOpen && !r->Eof()) r->MoveNext();
                    // Reached only when neither the open nor any MoveNext threw.
                    ADD_FAILURE() << sql.toStdString() << ": no error";
                } catch (const plataforma::ErrorVB& e) {
                    // Containment, not equality, so a message may carry text of its own around the
                    // required part.
                    EXPECT_TRUE(e.Description.contains(QLatin1String(m.dice))) << sql.toStdString() << ": " << e.Description.toStdString();
                }
            }
        }
        // Run after all the bad calls on the same connection. A failed call must leave the
        // connection usable for these.
        for (const Bueno& b : Buenos()) {
            SCOPED_TRACE(std::string(b.nombre) + " — " + soporte::NombreLectura(lectura));
            try {
                // {-1} is the wildcard column type, left unchecked under SinMirar. The single
                // row's value is still compared, kind included.
                soporte::CompararFilas(soporte::Leer(cn, QStringLiteral("SELECT %1 AS R FROM T").arg(QLatin1String(b.expresion)), lectura),
                                       {-1}, {{b.valor}}, soporte::TipoComodin::SinMirar, soporte::Comparacion::PorTipo);
            } catch (const plataforma::ErrorVB& e) {
                // Any error here is a failure, reported with the expression and the message.
                ADD_FAILURE() << b.expresion << ": " << e.Description.toStdString();
            }
        }
    }
}

// Each reader of a number takes what the rewrite writes, for every field at its ends,
// and refuses one unit past each.
TEST_F(CodigosGuardados, CadaLectorTomaLoQueSeEscribeYNadaMas) {
    using namespace ado::dialecto;
    // Reused across calls. LeerTipo answers whether the code is valid and fills t with its fields.
    CodigoTipo t;
    // Types with no size are accepted only with digits 0 and decimals not known (-1). A size of 1
    // or a decimals count of 0 is refused.
    for (const int ad : {adSmallInt, adInteger, adSingle, adDouble, adBoolean, adTinyInt, adBigInt, adBinary, adVarBinary, adLongVarBinary}) {
        EXPECT_TRUE(LeerTipo(EmpaquetarTipo(ad, 0, -1), &t)) << ad;
        EXPECT_FALSE(LeerTipo(EmpaquetarTipo(ad, 1, -1), &t)) << ad;
        EXPECT_FALSE(LeerTipo(EmpaquetarTipo(ad, 0, 0), &t)) << ad;
    }
    // Text types take a size up to 65535, with decimals not known; an explicit 0 decimals is
    // refused.
    for (const int ad : {adChar, adWChar, adVarChar, adLongVarChar, adVarWChar, adLongVarWChar}) {
        EXPECT_TRUE(LeerTipo(EmpaquetarTipo(ad, 65535, -1), &t) && t.medida == 65535 && t.escala == -1) << ad;
        EXPECT_FALSE(LeerTipo(EmpaquetarTipo(ad, 30, 0), &t)) << ad;
    }
    // 38 digits with 38 decimals is the widest decimal accepted, and it reads back unchanged.
    EXPECT_TRUE(LeerTipo(EmpaquetarTipo(adNumeric, 38, 38), &t) && t.medida == 38 && t.escala == 38);
    // Digits 0 means "not known", paired here with decimals not known.
    EXPECT_TRUE(LeerTipo(EmpaquetarTipo(adNumeric, 0, -1), &t) && t.escala == -1);
    // One digit past 38 is refused, and so, on the next line, is one decimal past 38.
    EXPECT_FALSE(LeerTipo(EmpaquetarTipo(adNumeric, 39, 2), &t));
    EXPECT_FALSE(LeerTipo(EmpaquetarTipo(adNumeric, 10, 39), &t));
    // (decimals beyond the digits: decimal(10,11); digits not known, any decimals)
    EXPECT_TRUE(LeerTipo(EmpaquetarTipo(adNumeric, 10, 10), &t) && t.medida == 10 && t.escala == 10);
    // More decimals than digits is refused when the digits are known.
    EXPECT_FALSE(LeerTipo(EmpaquetarTipo(adNumeric, 10, 11), &t));
    // With digits not known (0), any decimals up to 38 are accepted.
    EXPECT_TRUE(LeerTipo(EmpaquetarTipo(adNumeric, 0, 38), &t) && t.escala == 38);
    // A money type of 10 digits and 4 decimals is accepted. Of the others shown, 19 digits, and
    // size 0 with 2 decimals, are refused.
    EXPECT_TRUE(LeerTipo(EmpaquetarTipo(adCurrency, 10, 4), &t) && t.medida == 10 && t.escala == 4);
    EXPECT_FALSE(LeerTipo(EmpaquetarTipo(adCurrency, 19, 4), &t));
    EXPECT_FALSE(LeerTipo(EmpaquetarTipo(adCurrency, 0, 2), &t));
    // Date types take a size up to 16 and no decimals. Size 17, an explicit 0 decimals, or
    // decimals with no size are all refused.
    for (const int ad : {adDate, adDBDate, adDBTimeStamp}) {
        EXPECT_TRUE(LeerTipo(EmpaquetarTipo(ad, 16, -1), &t)) << ad;
        EXPECT_FALSE(LeerTipo(EmpaquetarTipo(ad, 17, -1), &t)) << ad;
        EXPECT_FALSE(LeerTipo(EmpaquetarTipo(ad, 16, 0), &t)) << ad;
        EXPECT_FALSE(LeerTipo(EmpaquetarTipo(ad, 0, 3), &t)) << ad;
    }
    // An all-clear code reads as adEmpty, the type that is not known.
    EXPECT_TRUE(LeerTipo(0, &t) && t.ad == adEmpty);
    // adVariant on its own is refused even though no size or decimals go with it.
    EXPECT_FALSE(LeerTipo(adVariant, &t));
    // A single bit at 30 lies outside every field and makes the code invalid.
    EXPECT_FALSE(LeerTipo(std::int64_t(1) << 30, &t));

    // Filled by LeerExacta, which, like LeerTipo, returns whether the code is valid.
    CodigoExacta e;
    // Every field at its largest accepted value: operation 4 with 38 in both operands' decimals,
    // the result's decimals and its digits.
    const CodigoExacta extremos{4, 38, 38, 38, 38, false};
    EXPECT_TRUE(LeerExacta(EmpaquetarExacta(extremos), &e) && e.op == 4 && e.escalaX == 38 && e.escalaY == 38 && e.escala == 38 &&
                e.precision == 38 && !e.moneda);
    // A precision of 0 reads back as 38, so an all-zero code is an addition at the widest
    // precision.
    EXPECT_TRUE(LeerExacta(EmpaquetarExacta(CodigoExacta{0, 0, 0, 0, 0, false}), &e) && e.precision == 38);
    // A money result is accepted with 4 decimals and 19 digits. The next lines refuse 38/38, 2
    // decimals and 18 digits for money.
    EXPECT_TRUE(LeerExacta(EmpaquetarExacta(CodigoExacta{3, 38, 0, 4, 19, true}), &e) && e.moneda && e.escala == 4 && e.precision == 19);
    // 39 placed alone in the field at bit 3, 9, 15 or 21 (x's decimals, y's decimals, the result's
    // decimals, the result's digits) is refused. 38 is the largest each field takes.
    for (const int desde : {3, 9, 15, 21}) EXPECT_FALSE(LeerExacta(std::int64_t(39) << desde, &e)) << desde;
    // Operation code 5 with every other field clear is refused.
    EXPECT_FALSE(LeerExacta(5, &e));
    // (a result with more decimals than digits; a money result of other decimals or digits)
    EXPECT_FALSE(LeerExacta(EmpaquetarExacta(CodigoExacta{0, 2, 2, 11, 10, false}), &e));
    EXPECT_FALSE(LeerExacta(EmpaquetarExacta(CodigoExacta{4, 38, 38, 38, 38, true}), &e));
    EXPECT_FALSE(LeerExacta(EmpaquetarExacta(CodigoExacta{0, 4, 4, 2, 19, true}), &e));
    EXPECT_FALSE(LeerExacta(EmpaquetarExacta(CodigoExacta{0, 4, 4, 4, 18, true}), &e));

    // Filled by LeerEntera. The operation is in the low 3 bits and the type starts at bit 3, so
    // 160 = 0 + 20·8.
    CodigoEntera n;
    // Operation 4 is accepted with each whole-number type, and the type reads back.
    for (const int tipo : {adTinyInt, adSmallInt, adInteger, adBigInt}) EXPECT_TRUE(LeerEntera(EmpaquetarEntera(4, tipo), &n) && n.tipo == tipo);
    // Operation 5, a boolean type, and a bit at 32 (beyond any 32-bit code) are each refused.
    EXPECT_FALSE(LeerEntera(EmpaquetarEntera(5, adInteger), &n));
    EXPECT_FALSE(LeerEntera(EmpaquetarEntera(0, adBoolean), &n));
    EXPECT_FALSE(LeerEntera(EmpaquetarEntera(0, adInteger) + (std::int64_t(1) << 32), &n));

    // Fields in order: function, decimals, digits, type. They are packed at bits 0, 3, 9 and 15.
    CodigoNumerica f;
    EXPECT_TRUE(LeerNumerica(EmpaquetarNumerica(CodigoNumerica{4, 38, 38, adNumeric}), &f) && f.tipo == adNumeric && f.escala == 38);
    // Unlike a type code, decimals above the digits are accepted here, and the digits read back as
    // 1.
    EXPECT_TRUE(LeerNumerica(EmpaquetarNumerica(CodigoNumerica{2, 38, 1, adNumeric}), &f) && f.precision == 1);  // (FLOOR of decimal(38,38))
    // A money result is accepted with 4 decimals and 19 digits. 38/38 and 4/18 are refused.
    EXPECT_TRUE(LeerNumerica(EmpaquetarNumerica(CodigoNumerica{4, 4, 19, adCurrency}), &f) && f.tipo == adCurrency && f.escala == 4);
    EXPECT_FALSE(LeerNumerica(EmpaquetarNumerica(CodigoNumerica{4, 38, 38, adCurrency}), &f));
    EXPECT_FALSE(LeerNumerica(EmpaquetarNumerica(CodigoNumerica{0, 4, 18, adCurrency}), &f));
    // Whole-number types are accepted only with no decimals and no digits; either one set makes
    // the code invalid.
    for (const int tipo : {adTinyInt, adSmallInt, adInteger, adBigInt}) {
        EXPECT_TRUE(LeerNumerica(EmpaquetarNumerica(CodigoNumerica{4, 0, 0, tipo}), &f) && f.tipo == tipo) << tipo;
        EXPECT_FALSE(LeerNumerica(EmpaquetarNumerica(CodigoNumerica{4, 1, 0, tipo}), &f)) << tipo;
        EXPECT_FALSE(LeerNumerica(EmpaquetarNumerica(CodigoNumerica{4, 0, 38, tipo}), &f)) << tipo;
    }
    // A floating type has no function code here, whatever the function.
    EXPECT_FALSE(LeerNumerica(EmpaquetarNumerica(CodigoNumerica{0, 0, 0, adDouble}), &f));
    // 39 in the decimals field (and, on the next line, in the digits field) with a valid type is
    // refused.
    EXPECT_FALSE(LeerNumerica(std::int64_t(39) << 3 | std::int64_t(adNumeric) << 15, &f));
    EXPECT_FALSE(LeerNumerica(std::int64_t(39) << 9 | std::int64_t(adNumeric) << 15, &f));

    // Passes the step text as bytes and its length, along with how many values the call has. The
    // result is the type of the chain's result, or 0 when the steps and values do not match.
    auto pasos = [](const char* p, int valores) {
        return LeerPasosEnteros(reinterpret_cast<const unsigned char*>(p), static_cast<std::int64_t>(std::strlen(p)), valores);
    };
    // '.' takes the next value, '+' adds the two on top, and the letter after an operator is its
    // type. With 3 values, "..+i.+t" adds as int, takes the third value, then adds as the 't'
    // type. The chain's type is the last step's, here adTinyInt.
    EXPECT_EQ(pasos("..+i.+t", 3), adTinyInt);
    EXPECT_EQ(pasos(".nb.*s", 2), adSmallInt);
    // One addition uses only two of the three values, so the chain does not match.
    EXPECT_EQ(pasos("..+i", 3), 0);
    // Three values with a single addition leave two results, not one.
    EXPECT_EQ(pasos("...+i", 3), 0);
    // A lone value with no step gives 0.
    EXPECT_EQ(pasos(".", 1), 0);
    // A value taken after the last step is left over.
    EXPECT_EQ(pasos("..+i.", 3), 0);
    // '&' is not taken as a step, so the chain gives 0.
    EXPECT_EQ(pasos("..&i", 2), 0);
}

// A decimal's digits at any scale stay within their buffer: beyond 38 decimals (no
// type's) rounded to 38, the nearest real at its own scale.
TEST_F(CodigosGuardados, LasCifrasDeUnDecimalACualquierEscala) {
    using namespace ado::dialecto;
    // Sized by kLargoTextoExacto. TextoExacto returns how many characters it wrote, and the lambda
    // uses that count because nothing marks the end.
    char texto[kLargoTextoExacto];
    auto escrito = [&](EnteroAncho r, int escala) { return std::string(texto, static_cast<size_t>(TextoExacto(r, escala, texto))); };
    // 12345 at scale 4 puts four digits after the point.
    EXPECT_EQ(escrito(-12345, 4), "-1.2345");
    // Scale 40 is beyond 38, so 12345·10^-40 is taken as 123.45·10^-38 and rounded to 38 places:
    // 123.
    EXPECT_EQ(escrito(12345, 40), "0.00000000000000000000000000000000000123");
    // -12355 becomes 123.55 units of 10^-38, rounded to 124, and the sign is kept.
    EXPECT_EQ(escrito(-12355, 40), "-0.00000000000000000000000000000000000124");
    // (10^38-1)·10^-61 is just under 10^-23. Rounded to 38 places it is a single 1 at the 23rd.
    EXPECT_EQ(escrito(PotenciaDiez(38) - 1, 61), "0.00000000000000000000001000000000000000");
    // At scale 1000 everything rounds away, but the 38 zero places are still written.
    EXPECT_EQ(escrito(PotenciaDiez(38) - 1, 1000), "0.00000000000000000000000000000000000000");
    // A negative scale writes the number's digits as they stand.
    EXPECT_EQ(escrito(-5, -3), "-5");
    // RealCercano gives the nearest double; here it is 12345·10^-61.
    EXPECT_EQ(RealCercano(12345, 61), 1.2345e-57);
    // 10^38-1 at scale 38 is 1 - 10^-38, which is nearest to 1.0 as a double.
    EXPECT_EQ(RealCercano(PotenciaDiez(38) - 1, 38), 1.0);
    // 2^100 is exact in a double, so the whole number comes through unchanged.
    EXPECT_EQ(RealCercano(EnteroAncho(1) << 100, 0), 1267650600228229401496703205376.0);
}

// Values at the ends of what the registered functions take (found by fuzz_codigos):
// an answer or the server's error, computed within range.
TEST_F(CodigosGuardados, LasFuncionesRegistradasConValoresExtremos) {
    // Crudo works on the file directly. Valor returns the first value as text, and Ejecutar
    // returns the error message, or an empty string on success.
    Crudo c(Ruta(QStringLiteral("extremos.sqlite")));
    // A start and a length both at the 64-bit maximum give empty text, unlike replicate's "NULL"
    // further down.
    EXPECT_EQ(c.Valor(QStringLiteral("SELECT substring('abc', 9223372036854775807, 9223372036854775807)")), QString());
    EXPECT_EQ(c.Valor(QStringLiteral("SELECT substring('abc', 2, 9223372036854775807)")), QStringLiteral("bc"));
    // 1e300 read as an int gives the engine's overflow message rather than a wrapped value. The
    // same holds for -1e19 read as a bigint.
    EXPECT_EQ(c.Ejecutar(QStringLiteral("SELECT kal_convertir(1e300, 3)")),
              QStringLiteral("Arithmetic overflow error converting expression to data type int."));
    EXPECT_EQ(c.Ejecutar(QStringLiteral("SELECT kal_convertir(-1e19, 10)")),
              QStringLiteral("Arithmetic overflow error converting expression to data type bigint."));
    // -12.7 read as a bigint is cut toward zero, to -12.
    EXPECT_EQ(c.Valor(QStringLiteral("SELECT kal_convertir(-12.7, 10)")), QStringLiteral("-12"));
    // A width at the 64-bit maximum leaves the text unpadded.
    EXPECT_EQ(c.Valor(QStringLiteral("SELECT kal_relleno('a', 9223372036854775807, 1)")), QStringLiteral("a"));
    // A width of 8000 pads to 8000 characters, while 8001 leaves 'a' as it was.
    EXPECT_EQ(c.Valor(QStringLiteral("SELECT length(kal_relleno('a', 8000, 1))")), QStringLiteral("8000"));
    EXPECT_EQ(c.Valor(QStringLiteral("SELECT kal_relleno('a', 8001, 1)")), QStringLiteral("a"));
    // kal_texto keeps the same 8000 edge, and 2147483647 also leaves the text as it was.
    EXPECT_EQ(c.Valor(QStringLiteral("SELECT length(kal_texto('a', NULL, 8000, 0, 1))")), QStringLiteral("8000"));
    EXPECT_EQ(c.Valor(QStringLiteral("SELECT kal_texto('a', NULL, 8001, 0, 1)")), QStringLiteral("a"));
    EXPECT_EQ(c.Valor(QStringLiteral("SELECT kal_texto('a', NULL, 2147483647, 0, 1)")), QStringLiteral("a"));
    // Asking for 2^62 copies gives NULL.
    EXPECT_EQ(c.Valor(QStringLiteral("SELECT replicate('ab', 4611686018427387904)")), QStringLiteral("NULL"));
    // The smallest 64-bit value as a date gives the engine's conversion error.
    EXPECT_EQ(c.Ejecutar(QStringLiteral("SELECT kal_dateadd('day', 1, -9223372036854775808)")),
              QStringLiteral("Conversion failed when converting date and/or time from character string."));
}

// A company file another program changed: each of its views carries a number no
// rewrite writes. The file opens, and each view answers with the error of the call,
// read by the program (its columns by * and by name) and by Python with the layer's
// extension.
struct VistaMala {
    const char* nombre;
    // Written over the placeholder view's text in sqlite_master.
    const char* texto;  // the view's stored text (its column X)
    // The message expected. It is contained in the program's error, and equals the whole of
    // Python's.
    const char* dice;
};
// One bad view per registered function, each carrying a code that only a direct edit can put
// there.
const VistaMala kVistasMalas[] = {
    {"VA", "CREATE VIEW VA AS SELECT kal_a(D, 1040190083, 131) AS X FROM T", "kal_a: 1040190083 is not a valid type code"},
    {"VN", "CREATE VIEW VN AS SELECT kal_numerica(4293113, D) AS X FROM T", "kal_numerica: 4293113 is not a valid function code"},
    {"VE", "CREATE VIEW VE AS SELECT kal_exacta(M, D, 312) AS X FROM T", "kal_exacta: 312 is not a valid operation code"},
    {"VI", "CREATE VIEW VI AS SELECT kal_entera(N, 1, 31) AS X FROM T", "kal_entera: 31 is not a valid operation code"},
    {"VS", "CREATE VIEW VS AS SELECT kal_enteras(N, 1, 2, '..+i.+x') AS X FROM T", kPasos},
    {"VT", "CREATE VIEW VT AS SELECT kal_texto(D, NULL, 30, 1040190083) AS X FROM T", "kal_texto: 1040190083 is not a valid type code"},
    {"VD", "CREATE VIEW VD AS SELECT kal_datalength(D, 255) AS X FROM T", "kal_datalength: 255 is not a valid type code"},
    {"VC", "CREATE VIEW VC AS SELECT kal_convertir(C, 200) AS X FROM T", "kal_convertir: 200 is not a valid reading code"},
};


// The file is built by the layer, then edited raw, then read back by the layer in each mode, and
// finally read by Python.
TEST_F(CodigosGuardados, UnaVistaConUnNumeroCambiadoRespondeConUnError) {
    const QString archivo = Ruta(QStringLiteral("EMPRESA.sqlite"));
    {
        auto cn = soporte::AbrirEmbebida(archivo);
        // Gives each view typed inputs: money M, decimal D, whole N and text C.
        cn->Execute(QStringLiteral("CREATE TABLE T (ID int NOT NULL, M money NULL, D decimal(10,2) NULL, N int NULL, C varchar(10) NULL)"));
        cn->Execute(QStringLiteral("INSERT INTO T (ID, M, D, N, C) VALUES (1, 2.5, 1.25, 3, '7')"));
        // VB is written by the layer itself and serves as the control that must still read after
        // the edit.
        cn->Execute(QStringLiteral("CREATE VIEW VB AS SELECT M * 2 / 3 AS X FROM T"));
        // Placeholders named like the bad views. The layer writes only valid codes, so the bad
        // text is put in afterwards.
        for (const VistaMala& v : kVistasMalas) cn->Execute(QStringLiteral("CREATE VIEW %1 AS SELECT D AS X FROM T").arg(QLatin1String(v.nombre)));
        cn->Close();
    }
    {
        // (written over the view's text, as another program would)
        Crudo c(archivo);
        // Kept so the version can be raised once the edit is done.
        const int version = c.Valor(QStringLiteral("PRAGMA schema_version")).toInt();
        // Without writable_schema, SQLite refuses an UPDATE of sqlite_master.
        ASSERT_EQ(c.Ejecutar(QStringLiteral("PRAGMA writable_schema = ON")), QString());
        // The view text goes inside a quoted SQL literal, so its quotes are doubled, as in
        // kal_enteras's '..+i.+x'.
        for (const VistaMala& v : kVistasMalas)
            ASSERT_EQ(c.Ejecutar(QStringLiteral("UPDATE sqlite_master SET sql = '%1' WHERE name = '%2'")
                                     .arg(QString::fromUtf8(v.texto).replace(QLatin1Char('\''), QStringLiteral("''")), QLatin1String(v.nombre))),
                      QString());
        // Raising schema_version makes connections read the schema again instead of keeping the
        // one they hold. writable_schema is then turned off in the same call.
        ASSERT_EQ(c.Ejecutar(QStringLiteral("PRAGMA schema_version = %1; PRAGMA writable_schema = OFF").arg(version + 1)), QString());
    }
    // Counts the completed passes, checked against the three reading modes at the end.
    int vez = 0;
    for (Lectura lectura : soporte::kTresLecturas) {
        SCOPED_TRACE(soporte::NombreLectura(lectura));
        // Opened afresh for each reading mode. VB's M*2 is 5.0000, and divided by 3 it gives
        // 1.6666, cut at four decimals (rounding would give 1.6667).
        auto cn = soporte::AbrirEmbebida(archivo);
        // (the file answers: a view with the numbers the rewrite writes reads)
        soporte::CompararFilas(soporte::Leer(cn, QStringLiteral("SELECT X FROM VB"), lectura), {adCurrency}, {{1.6666}},
                               soporte::TipoComodin::SinMirar, soporte::Comparacion::PorTipo);
        // Each view must fail in every form of query, not only when its column is listed.
        for (const VistaMala& v : kVistasMalas) {
            // By *, by name, and inside a COUNT whose WHERE still makes X run even though only the
            // count comes back.
            for (const QString& sql : {QStringLiteral("SELECT * FROM %1").arg(QLatin1String(v.nombre)),
                                       QStringLiteral("SELECT X FROM %1").arg(QLatin1String(v.nombre)),
                                       QStringLiteral("SELECT COUNT(*) AS N FROM %1 WHERE X IS NOT NULL").arg(QLatin1String(v.nombre))}) {
                SCOPED_TRACE(sql.toStdString());
                try {
                    RecordsetPtr r = soporte::Leer(cn, sql, lectura);
                    while (r && r->State() == adStateOpen && !r->Eof()) r->MoveNext();
                    // Reached only if the open and every MoveNext succeeded.
                    ADD_FAILURE() << "no error";
                } catch (const plataforma::ErrorVB& e) {
                    // The layer's message contains the function's own.
                    EXPECT_TRUE(e.Description.contains(QLatin1String(v.dice))) << e.Description.toStdString();
                }
            }
        }
        cn->Close();
        ++vez;
    }
    // Proves the loop ran once for each of the three reading modes.
    EXPECT_EQ(vez, 3);

    // Python's sqlite3 with the extension: each view's error, the good view's row.
    const QString python = QStringLiteral(
        "import sqlite3, sys\n"
        "c = sqlite3.connect(sys.argv[1])\n"
        "c.enable_load_extension(True)\n"
        "c.load_extension(sys.argv[2])\n"
        "for v in sys.argv[3:]:\n"
        "    try:\n"
        "        print('%s|%s' % (v, c.execute('SELECT * FROM ' + v).fetchall()))\n"
        "    except sqlite3.Error as e:\n"
        "        print('%s|%s' % (v, e))\n");
    // The script's argv: [1] is the company file, [2] the extension, and the rest are the views,
    // VB first.
    QStringList argumentos{QStringLiteral("-c"), python, archivo, QStringLiteral(KAL_EXTENSION_SQLITE), QStringLiteral("VB")};
    // VB's row as Python prints a list of tuples. Each bad view is followed by its message alone.
    QStringList esperado{QStringLiteral("VB|[(1.6666,)]")};
    for (const VistaMala& v : kVistasMalas) {
        argumentos << QLatin1String(v.nombre);
        esperado << QLatin1String(v.nombre) + QLatin1Char('|') + QLatin1String(v.dice);
    }
    // Runs with the extension's environment. Merged channels mean anything written to stderr would
    // also break the comparison of lines.
    QProcess py;
    py.setProcessEnvironment(soporte::EntornoDeLaExtension());
    py.setProcessChannelMode(QProcess::MergedChannels);
    py.start(QStringLiteral("/usr/bin/python3"), argumentos);
    // Waits up to two minutes; if the run does not finish in time, the test stops.
    ASSERT_TRUE(py.waitForFinished(120000));
    const QString salida = QString::fromUtf8(py.readAll());
    EXPECT_EQ(py.exitStatus(), QProcess::NormalExit) << salida.toStdString();
    EXPECT_EQ(py.exitCode(), 0) << salida.toStdString();
    // Trimmed and split into lines, it must equal esperado exactly, in the order the views were
    // passed.
    EXPECT_EQ(salida.trimmed().split(QLatin1Char('\n')), esperado) << salida.toStdString();
}

// A view's computed columns read by *, by t.*, through a derived table or a CTE that
// lists *, and in a UNION, typed as when they are named (the engine gives them no type
// of their own).
TEST_F(CodigosGuardados, LaColumnaDeUnaVistaTieneUnTipoLeidaPorEstrellaOPorNombre) {
    // One table, a view of computed columns, an aggregate view, and a table with a computed
    // column.
    const char* const preparar[] = {
        "CREATE TABLE T (ID int NOT NULL, M money NULL, D decimal(10,2) NULL, N int NULL, S smallint NULL, C varchar(10) NULL)",
        "INSERT INTO T (ID, M, D, N, S, C) VALUES (1, 2.5, 1.25, 3, 4, 'x')",
        "CREATE VIEW V AS SELECT M*2/3 AS Q, D+M AS DM, M-M AS Z, D*D AS DD, N+1 AS N1, S+S AS SS, CAST(M AS decimal(12,3)) AS CM, "
        "C AS CC, ID FROM T",
        "CREATE VIEW W AS SELECT SUM(M) AS SM, SUM(D) AS SD, COUNT(*) AS CN FROM T",
        "CREATE TABLE TC (ID int NOT NULL, M money NULL, K AS (ID * 2))",
        "INSERT INTO TC (ID, M) VALUES (1, 2.5)",
    };
    // One type per column of V in order. The -1 for CC is the wildcard, which CualquierTexto lets
    // match any text type.
    const std::vector<int> tiposV = {adCurrency, adNumeric, adCurrency, adNumeric, adInteger, adSmallInt, adNumeric, -1, adInteger};
    // From T's row: 2.5·2/3 = 1.6666, 1.25+2.5 = 3.75, 2.5-2.5 = 0, 1.25² = 1.5625, 3+1 = 4, 4+4 =
    // 8, 2.5 cast, 'x', and ID 1.
    const QVariant filaV[] = {1.6666, 3.75, 0.0, 1.5625, qlonglong(4), qlonglong(8), 2.5, QStringLiteral("x"), qlonglong(1)};
    // The named form, whose types are the reference for every star form.
    const char* const nombrados = "SELECT Q, DM, Z, DD, N1, SS, CM, CC, ID FROM V";
    // Each of these must give V's types and row exactly as the named form does.
    const char* const estrellas[] = {
        "SELECT * FROM V",
        "SELECT V.* FROM V",
        "SELECT X.* FROM V X",
        "SELECT * FROM V WHERE ID = 1",
        "SELECT * FROM (SELECT * FROM V) S",
        "SELECT S.* FROM (SELECT Q, DM, Z, DD, N1, SS, CM, CC, ID FROM V) AS S",
        "WITH E AS (SELECT * FROM V) SELECT * FROM E",
        "SELECT * FROM V UNION ALL SELECT * FROM V WHERE ID = 0",
        "SELECT TOP 1 * FROM V ORDER BY ID",
    };
    // Names the files v1, v2 and v3, one for each reading mode.
    int vez = 0;
    for (Lectura lectura : soporte::kTresLecturas) {
        SCOPED_TRACE(soporte::NombreLectura(lectura));
        auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("v%1.sqlite").arg(++vez)));
        for (const char* p : preparar) cn->Execute(QString::fromUtf8(p));
        const std::vector<std::vector<QVariant>> filas = {std::vector<QVariant>(std::begin(filaV), std::end(filaV))};
        // An error from a query counts as a failure and does not stop the remaining queries.
        auto comparar = [&](const QString& sql, const std::vector<int>& tipos, const std::vector<std::vector<QVariant>>& esperadas) {
            SCOPED_TRACE(sql.toStdString());
            try {
                soporte::CompararFilas(soporte::Leer(cn, sql, lectura), tipos, esperadas, soporte::TipoComodin::CualquierTexto,
                                       soporte::Comparacion::PorTipo);
            } catch (const plataforma::ErrorVB& e) {
                ADD_FAILURE() << e.Description.toStdString();
            }
        };
        comparar(QString::fromUtf8(nombrados), tiposV, filas);
        for (const char* e : estrellas) comparar(QString::fromUtf8(e), tiposV, filas);
        // a star beside other columns, and over a view and a table joined
        std::vector<int> conOtra = {adInteger};
        conOtra.insert(conOtra.end(), tiposV.begin(), tiposV.end());
        std::vector<QVariant> filaConOtra = {qlonglong(1)};
        filaConOtra.insert(filaConOtra.end(), std::begin(filaV), std::end(filaV));
        comparar(QStringLiteral("SELECT ID AS PRIMERO, * FROM V"), conOtra, {filaConOtra});
        // T's six columns, in order ID, M, D, N, S, C, come after V's nine.
        std::vector<int> unidas = tiposV;
        unidas.insert(unidas.end(), {adInteger, adCurrency, adNumeric, adInteger, adSmallInt, -1});
        std::vector<QVariant> filaUnidas(std::begin(filaV), std::end(filaV));
        filaUnidas.insert(filaUnidas.end(), {qlonglong(1), 2.5, 1.25, qlonglong(3), qlonglong(4), QStringLiteral("x")});
        comparar(QStringLiteral("SELECT V.*, T.* FROM V JOIN T ON T.ID = V.ID"), unidas, {filaUnidas});
        comparar(QStringLiteral("SELECT * FROM V JOIN T ON T.ID = V.ID"), unidas, {filaUnidas});
        // a table with a computed column (which the schema's list of its columns does
        // not hold) before the view: the engine tells, each value where it stands
        {
            // TC's ID 1, M 2.5 and computed K = 1·2 = 2, ahead of V's nine values.
            std::vector<QVariant> fila = {qlonglong(1), 2.5, qlonglong(2)};
            fila.insert(fila.end(), std::begin(filaV), std::end(filaV));
            SCOPED_TRACE("SELECT * FROM TC JOIN V");
            // Every type is a wildcard left unchecked (SinMirar); only values and their kinds are
            // compared.
            soporte::CompararFilas(soporte::Leer(cn, QStringLiteral("SELECT * FROM TC JOIN V ON V.ID = TC.ID"), lectura),
                                   std::vector<int>(fila.size(), -1), {fila}, soporte::TipoComodin::SinMirar,
                                   soporte::Comparacion::PorTipo);
        }
        // an aggregate view
        comparar(QStringLiteral("SELECT SM, SD, CN FROM W"), {adCurrency, adNumeric, adInteger}, {{2.5, 1.25, qlonglong(1)}});
        // SUM of money stays money and SUM of a decimal stays decimal, whether read by name or by
        // *.
        comparar(QStringLiteral("SELECT * FROM W"), {adCurrency, adNumeric, adInteger}, {{2.5, 1.25, qlonglong(1)}});
        cn->Close();
    }
}

// A view's chain of whole-number steps is typed by the steps the function computes
// with: in a text of version 1 (its steps last) whose second argument is a text value,
// the last, as the function reads them.
TEST_F(CodigosGuardados, LaCadenaDeUnaVistaSeTipaConLosPasosQueLaFuncionLee) {
    // The file is built by the layer, then its view is edited raw to hold a chain of steps.
    const QString archivo = Ruta(QStringLiteral("PASOS.sqlite"));
    {
        auto cn = soporte::AbrirEmbebida(archivo);
        cn->Execute(QStringLiteral("CREATE TABLE T (ID int NOT NULL, N smallint NULL)"));
        cn->Execute(QStringLiteral("INSERT INTO T (ID, N) VALUES (1, 3)"));
        // A placeholder whose text is replaced below.
        cn->Execute(QStringLiteral("CREATE VIEW VP AS SELECT N AS X, ID FROM T"));
        cn->Close();
    }
    {
        Crudo c(archivo);
        const int version = c.Valor(QStringLiteral("PRAGMA schema_version")).toInt();
        ASSERT_EQ(c.Ejecutar(QStringLiteral("PRAGMA writable_schema = ON")), QString());
        // The quotes are doubled to fit in the literal. The second argument '2' is text, and the
        // steps '..+s' come last.
        ASSERT_EQ(c.Ejecutar(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE VIEW VP AS SELECT kal_enteras(N, ''2'', ''..+s'') "
                                            "AS X, ID FROM T' WHERE name = 'VP'")),
                  QString());
        ASSERT_EQ(c.Ejecutar(QStringLiteral("PRAGMA schema_version = %1; PRAGMA writable_schema = OFF").arg(version + 1)), QString());
    }
    // Two queries, * and named, in each of the three reading modes.
    for (Lectura lectura : soporte::kTresLecturas)
        for (const QString& sql : {QStringLiteral("SELECT * FROM VP"), QStringLiteral("SELECT X, ID FROM VP")}) {
            SCOPED_TRACE(sql.toStdString() + " — " + soporte::NombreLectura(lectura));
            auto cn = soporte::AbrirEmbebida(archivo);
            // 3 + '2' gives 5, typed as a smallint by the last argument's 's' step, not by the
            // text '2'.
            soporte::CompararFilas(soporte::Leer(cn, sql, lectura), {adSmallInt, adInteger}, {{qlonglong(5), qlonglong(1)}},
                                   soporte::TipoComodin::SinMirar, soporte::Comparacion::PorTipo);
            cn->Close();
        }
}

}  // namespace
