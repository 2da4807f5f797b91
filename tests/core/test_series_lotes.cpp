// Serial and lot lists of voucher lines.
#include "core/Moneda.h"
#include "core/SeriesLotes.h"

#include <gtest/gtest.h>

// Lets googletest print QString values as quoted text in failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Cuenta_Series_Y_Lotes replaces the old contents of the output list. Items are trimmed, one
// leading bar is dropped, and the list always ends with one empty element. For example, "|A|B|"
// gives {"A","B",""}, and an all-blank text gives {""}.
TEST(SeriesLotes, SeparaLaListaDeBarras) {
    const struct {
        const char* texto;
        QStringList lista;
    } casos[] = {
        {"A|B|C", {"A", "B", "C", ""}},
        {"|A|B|", {"A", "B", ""}},
        {"A||B", {"A", "", "B", ""}},
        {"", {""}},
        {"   ", {""}},
        {"  A  ", {"A", ""}},
        {" A | B ", {"A", "B", ""}},
        {"A|B|   ", {"A", "B", ""}},
        {"||A", {"", "A", ""}},
        {"|", {""}},
        {"A|", {"A", ""}},
    };
    for (const auto& c : casos) {
        QStringList lista{QStringLiteral("viejo"), QStringLiteral("valor")};
        Cuenta_Series_Y_Lotes(QString::fromLatin1(c.texto), lista);
        EXPECT_EQ(lista, c.lista) << c.texto;
    }
}

// Cuenta_Series_Lotes prints each number followed by a blank when the quantity at the same
// position is above zero. For example, "L1|L2|L3" with "2|0|1" gives "L1 L3 ".
TEST(SeriesLotes, NumerosConCantidadPositiva) {
    const struct {
        const char* numeros;
        const char* cantidades;
        const char* resultado;
    } casos[] = {
        {"L1|L2|L3", "2|0|1", "L1 L3 "},
        {"L1|L2|L3", "1|1", "L1 L2 "},        // a missing quantity leaves its number out
        {"L1|L2|L3", "-1|0,5|0", "L2 "},      // negative and zero quantities too
        {"L1|L2", "x|1", "L2 "},              // not a number reads as 0
        {"L1|L2", "", ""},                    // no quantities, nothing printed
        {"", "1|2", " "},                   // the single empty element takes the first quantity
        {"|L1| L2 |", "|3|4|", "L1 L2 "},
        {"L1||L3", "1|1|1", "L1  L3 "},       // an empty number keeps its place
        {"L1|L2", "0,0001|0,00004", "L1 "},   // four decimals, the fifth rounds away
    };
    // A comma decimal separator is set so that quantities such as "0,5" parse. It is restored
    // after the loop.
    Regional coma;
    coma.separadorDecimal = QStringLiteral(",");
    coma.separadorMiles = QStringLiteral(".");
    Regional::Fijar(coma);
    for (const auto& c : casos) {
        QString numeros = QString::fromLatin1(c.numeros);
        EXPECT_EQ(Cuenta_Series_Lotes(numeros, QString::fromLatin1(c.cantidades)), QString::fromLatin1(c.resultado))
            << c.numeros << " / " << c.cantidades;
    }
    Regional::Restablecer();
}

// The character U+00FF is removed from the result and also from the caller's string, which is
// passed by reference.
TEST(SeriesLotes, QuitaElCaracter255DelTextoDelLlamador) {
    QString numeros = QStringLiteral("L1\u00FF|L\u00FF2");
    EXPECT_EQ(Cuenta_Series_Lotes(numeros, QStringLiteral("1|1")), QStringLiteral("L1 L2 "));
    EXPECT_EQ(numeros, QStringLiteral("L1|L2"));
}

// Only the straight apostrophe counts; the double quote and the acute accent do not.
TEST(SeriesLotes, ContieneApostrofe) {
    EXPECT_TRUE(ContieneApostrofe(QStringLiteral("D'Angelo")));
    EXPECT_TRUE(ContieneApostrofe(QStringLiteral("'")));
    EXPECT_TRUE(ContieneApostrofe(QStringLiteral("fin'")));
    EXPECT_FALSE(ContieneApostrofe(QString()));
    EXPECT_FALSE(ContieneApostrofe(QStringLiteral("sin comillas \" ni ´")));
}

}  // namespace
