// Fixed-width number text of the QR data: zero-padded integer part followed by the
// decimal digits, no separator.
#include "platform/error.h"
#include "printing/FormatoNumeroFijo.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Sets the workstation's locale for one test and restores it afterwards.
class ConLocale {
public:
    explicit ConLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ConLocale() { QLocale::setDefault(anterior_); }

private:
    QLocale anterior_;
};

struct Caso {
    const char* numero;
    qint16 enteros;
    qint16 decimales;
    const char* esperado;
};

long NumeroError(QString numero, qint16 enteros, qint16 decimales) {
    try {
        FormatoNroAS400(numero, enteros, decimales);
    } catch (const plataforma::ErrorVB& e) {
        return e.Number;
    }
    return 0;
}

}  // namespace

TEST(FormatoNumeroFijo, ConComaDecimal) {
    ConLocale regional(QLocale(QLocale::Spanish, QLocale::Argentina));
    const Caso casos[] = {
        {"1234,5", 13, 2, "000000000123450"},
        {"1234,567", 13, 2, "000000000123456"},       // cut, not rounded
        {"0,1234567", 13, 6, "0000000000000123456"},
        {"1234", 13, 2, "000000000123400"},
        {"1234", 4, 0, "1234"},
        {"12,9", 4, 0, "0012"},                       // the fraction dropped
        {"-12,5", 4, 2, "-001250"},
        {"123456,7", 4, 1, "1234567"},                // the integer part never cut
        {"1234.56", 13, 2, "000000000123500"},        // no comma: read whole and rounded
        {"", 13, 2, "000000000000000"},
        {"1,5", 0, 2, "150"},                         // no padding
        {"0,5", 0, 0, "0"},
        {"1234", 0, 0, "1234"},
        {"7", 3, 0, "007"},
        {"2.5", 3, 1, "0030"},                        // halves away from zero
        {"-2.5", 3, 0, "-003"},
        {"1,23", 3, 2, "00123"},                      // exactly the decimals asked
        {"1,", 3, 2, "00100"},                        // separator with nothing after it
        {",75", 3, 2, "00075"},                       // nothing before the separator
        {"abc", 4, 2, "000000"},                      // no leading number: 0
        {"1 234,5", 6, 1, "0012345"},                 // blanks in the integer part ignored
        {"+45,1", 4, 2, "004510"},
        {"1,5,7", 3, 4, "0015,70"},                   // the first separator counts
        {"99,9", 2, 0, "99"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormatoNroAS400(QString::fromUtf8(c.numero), c.enteros, c.decimales), QString::fromUtf8(c.esperado))
            << c.numero << " " << c.enteros << " " << c.decimales;
}

TEST(FormatoNumeroFijo, ConPuntoDecimal) {
    ConLocale regional(QLocale(QLocale::English, QLocale::UnitedStates));
    const Caso casos[] = {
        {"1234.5", 13, 2, "000000000123450"},
        {"1234.567", 13, 2, "000000000123456"},
        {"0.1234567", 13, 6, "0000000000000123456"},
        {"1234", 13, 2, "000000000123400"},
        {"-12.5", 4, 2, "-001250"},
        {"12,9", 4, 0, "0012"},                       // "," is not the separator: reads as 12
        {"", 13, 2, "000000000000000"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormatoNroAS400(QString::fromUtf8(c.numero), c.enteros, c.decimales), QString::fromUtf8(c.esperado))
            << c.numero << " " << c.enteros << " " << c.decimales;
}

// A negative amount above -1 keeps its sign in front of the zero integer part.
TEST(FormatoNumeroFijo, NegativoMenorQueUno) {
    ConLocale regional(QLocale(QLocale::Spanish, QLocale::Argentina));
    const Caso casos[] = {
        {"-0,5", 4, 2, "-000050"},
        {"-0,05", 13, 2, "-000000000000005"},
        {"-,5", 2, 1, "-005"},
        {"-0,001", 4, 2, "000000"},                   // the kept decimals are zero: no sign
        {"-0,4", 4, 0, "0000"},
        {"-0.4", 4, 2, "000000"},                     // read whole, rounds to zero
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormatoNroAS400(QString::fromUtf8(c.numero), c.enteros, c.decimales), QString::fromUtf8(c.esperado))
            << c.numero << " " << c.enteros << " " << c.decimales;
}

TEST(FormatoNumeroFijo, BlancosEnLaParteDecimal) {
    ConLocale regional(QLocale(QLocale::Spanish, QLocale::Argentina));
    // Blanks around the decimals are removed from the result.
    EXPECT_EQ(FormatoNroAS400(QStringLiteral("12,50  "), 4, 2), QStringLiteral("001250"));
    EXPECT_EQ(FormatoNroAS400(QStringLiteral("12,5 "), 4, 2), QStringLiteral("0012" "5 0"));
}

TEST(FormatoNumeroFijo, ArgumentosNegativos) {
    ConLocale regional(QLocale(QLocale::Spanish, QLocale::Argentina));
    EXPECT_EQ(NumeroError(QStringLiteral("12,5"), -1, 2), 5);
    EXPECT_EQ(NumeroError(QStringLiteral("12"), -1, 2), 5);
    EXPECT_EQ(NumeroError(QStringLiteral("12,5"), 4, -1), 5);
    EXPECT_EQ(NumeroError(QStringLiteral("12"), 4, -1), 5);
    EXPECT_EQ(NumeroError(QStringLiteral("12,5"), 4, 0), 0);
}

TEST(FormatoNumeroFijo, ArgumentoSinCambios) {
    ConLocale regional(QLocale(QLocale::Spanish, QLocale::Argentina));
    const QString numero = QStringLiteral(" 1234,5");
    EXPECT_EQ(FormatoNroAS400(numero, 13, 2), QStringLiteral("000000000123450"));
    EXPECT_EQ(numero, QStringLiteral(" 1234,5"));
}
