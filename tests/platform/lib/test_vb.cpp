// The run-time conversions and the default text form of values.
#include "platform/error.h"
#include "platform/lib/Caracteres.h"
#include "platform/lib/ValorTexto.h"
#include "platform/lib/vb.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Runs a test body in a region whose decimal separator is the comma and whose group
// separator is the point, and restores the default afterwards.
class RegionComa : public ::testing::Test {
protected:
    void SetUp() override {
        anterior_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    }
    void TearDown() override { QLocale::setDefault(anterior_); }

private:
    QLocale anterior_;
};

class RegionPunto : public ::testing::Test {
protected:
    void SetUp() override {
        anterior_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(anterior_); }

private:
    QLocale anterior_;
};

long NumeroError(const std::function<void()>& f) {
    try {
        f();
    } catch (const plataforma::ErrorVB& e) {
        return e.Number;
    }
    return 0;
}

}  // namespace

TEST(Vb, RedondeoDelBanqueroEnCLngYCInt) {
    struct Caso {
        double valor;
        long esperado;
    };
    const Caso casos[] = {{2.5, 2},  {3.5, 4},   {0.5, 0},   {1.5, 2},   {-2.5, -2}, {-3.5, -4},
                          {2.4, 2},  {2.6, 3},   {-2.6, -3}, {0, 0},     {7, 7},     {1234.5, 1234},
                          {2.51, 3}, {-0.5, 0}, {2147483647.4, 2147483647}};
    for (const auto& c : casos) {
        EXPECT_EQ(vb::CLng(c.valor), c.esperado) << c.valor;
        if (std::abs(c.esperado) < 32768) {
            EXPECT_EQ(vb::CInt(c.valor), c.esperado) << c.valor;
        }
    }
}

TEST(Vb, DesbordamientoEsElError6) {
    EXPECT_EQ(NumeroError([] { vb::CInt(32767.5); }), 6);  // rounds to 32768
    EXPECT_EQ(NumeroError([] { vb::CInt(-32769.0); }), 6);
    EXPECT_EQ(NumeroError([] { vb::CLng(2147483648.0); }), 6);
    EXPECT_EQ(NumeroError([] { vb::CInt(-32768.0); }), 0);
}

TEST(Vb, RoundLlevaLosEmpatesAlPar) {
    EXPECT_DOUBLE_EQ(vb::Round(2.675, 2), 2.68);  // decimal form: 2.675 is a tie, 7 is odd
    EXPECT_DOUBLE_EQ(vb::Round(2.665, 2), 2.66);
    EXPECT_DOUBLE_EQ(vb::Round(1234.56785, 4), 1234.5678);
    EXPECT_DOUBLE_EQ(vb::Round(-1.005, 2), -1.0);
    EXPECT_DOUBLE_EQ(vb::Round(9.995, 2), 10.0);
    EXPECT_DOUBLE_EQ(vb::CCur(0.00005), 0.0);
    EXPECT_DOUBLE_EQ(vb::CCur(0.00015), 0.0002);
}

TEST(Vb, ValLeeElNumeroDelPrincipio) {
    struct Caso {
        const char* texto;
        double esperado;
    };
    const Caso casos[] = {{"000123", 123},   {"  12 34", 1234}, {"1.5", 1.5},    {"1,5", 1},
                          {"-3.25abc", -3.25}, {"abc", 0},       {"", 0},         {".5", 0.5},
                          {"1e3", 1000},     {"2D2", 200},      {"&HFF", 255},    {"&HFFFF", -1},
                          {"&O17", 15},      {"12.3.4", 12.3},  {"\t7\n8", 78},   {"1e", 1}};
    for (const auto& c : casos) EXPECT_DOUBLE_EQ(vb::Val(c.texto), c.esperado) << c.texto;
}

TEST_F(RegionComa, CDblLeeLaFormaRegional) {
    EXPECT_DOUBLE_EQ(vb::CDbl(QVariant(QString("1.234,56"))), 1234.56);
    EXPECT_DOUBLE_EQ(vb::CDbl(QVariant(QString(" -12,5 "))), -12.5);
    EXPECT_DOUBLE_EQ(vb::CDbl(QVariant(true)), -1);
    EXPECT_DOUBLE_EQ(vb::CDbl(QVariant(QDate(1900, 1, 1))), 2);
    EXPECT_EQ(NumeroError([] { vb::CDbl(QVariant(QString("abc"))); }), 13);
    EXPECT_EQ(NumeroError([] { vb::CDbl(QVariant()); }), 94);
    EXPECT_EQ(vb::CLng(QVariant(QString("2,5"))), 2);
    EXPECT_EQ(vb::CInt(QVariant(QString("3,5"))), 4);
}

TEST_F(RegionComa, FormatDeNumerosConMascaras) {
    struct Caso {
        double valor;
        const char* mascara;
        const char* esperado;
    };
    const Caso casos[] = {
        {1, "0000", "0001"},
        {12345678, "00000000", "12345678"},
        {123, "00000000", "00000123"},
        {12345, "0000", "12345"},
        {0.25, "#####.00", ",25"},
        {1.5, "#####.00", "1,50"},
        {1234.5, "###,###,###,###0.00", "1.234,50"},
        {1234.5, "############0.", "1235,"},
        {1234.4, "############0.", "1234,"},
        {-1234.5, "###,##0.00", "-1.234,50"},
        {0, "###,###", ""},
        {1234567, "###,###", "1.234.567"},
        {5, "#####00", "05"},
        {125, "#####00", "125"},
        {12.345, "###0.00  ", "12,35  "},
        {2.5, "0", "3"},  // Format rounds ties away from zero
        {-2.5, "0", "-3"},
        {1.2, "0.0#", "1,2"},
        {1.25, "0.0#", "1,25"},
        {0.5, "0%", "50%"},
        {-3, "0;(0)", "(3)"},
        {0, "0.00;(0.00);\"cero\"", "cero"},
        {7, "\"N° \"000", "N° 007"},
        {-0.001, "0.00", "0,00"},
        {99.996, "0.00", "100,00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(vb::Format(c.valor, c.mascara), QString::fromUtf8(c.esperado)) << c.valor << " " << c.mascara;
}

TEST_F(RegionPunto, FormatUsaLosSeparadoresDeLaRegion) {
    EXPECT_EQ(vb::Format(1234.5, "###,##0.00"), "1,234.50");
    EXPECT_EQ(vb::Format(0.25, "#####.00"), ".25");
    EXPECT_EQ(vb::Format(QVariant(QString("1234.5")), "0.00"), "1234.50");
}

TEST(Vb, FormatDeFechas) {
    const QDateTime f(QDate(2024, 3, 5), QTime(14, 7, 9));
    struct Caso {
        const char* mascara;
        const char* esperado;
    };
    const Caso casos[] = {
        {"dd/mm/yyyy", "05/03/2024"},    {"dd-mm-yyyy", "05-03-2024"},       {"yyyy-MM-dd", "2024-03-05"},
        {"DD/MM/YY", "05/03/24"},        {"HH:MM", "14:07"},                 {"hh:mm:ss", "14:07:09"},
        {"dd/mm/yy hh:mm", "05/03/24 14:07"}, {"dd/mm/yyyy hh:mm:ss", "05/03/2024 14:07:09"},
        {"yyyymmdd", "20240305"},        {"d/m/yyyy", "5/3/2024"},           {"hh:nn", "14:07"},
        {"dddd d \\de mmmm", "martes 5 de marzo"}, {"h:mm AM/PM", "2:07 PM"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(vb::Format(f, c.mascara), QString::fromUtf8(c.esperado)) << c.mascara;
    EXPECT_EQ(vb::Format(QVariant(QDate(2024, 12, 31)), "yyyy"), "2024");
    EXPECT_EQ(vb::Format(QVariant(QString("15/03/2024")), "yyyy-mm-dd"), "2024-03-15");
    EXPECT_EQ(vb::Format(QVariant(), "0000"), "");
    EXPECT_EQ(vb::Format(QVariant(QString("abc")), "0000"), "abc");
    EXPECT_EQ(vb::Format(QVariant(7), "0000"), "0007");
}

TEST(Vb, TextoAFechaHoraLeeLasFormasDeLaEstacion) {
    EXPECT_EQ(vb::TextoAFechaHora("15/03/2024"), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    EXPECT_EQ(vb::TextoAFechaHora("5/3/24 9:05"), QDateTime(QDate(2024, 3, 5), QTime(9, 5)));
    EXPECT_EQ(vb::TextoAFechaHora("2024-03-15 10:30:15"), QDateTime(QDate(2024, 3, 15), QTime(10, 30, 15)));
    EXPECT_EQ(vb::TextoAFechaHora("05-03-1999"), QDateTime(QDate(1999, 3, 5), QTime(0, 0)));
    EXPECT_FALSE(vb::TextoAFechaHora("31/02/2024").isValid());
    EXPECT_FALSE(vb::TextoAFechaHora("").isValid());
    EXPECT_FALSE(vb::TextoAFecha("hoy").isValid());
}

TEST(Vb, TrimQuitaSoloBlancos) {
    EXPECT_EQ(vb::Trim("  a b \t"), "a b \t");
    EXPECT_EQ(vb::LTrim("  x  "), "x  ");
    EXPECT_EQ(vb::RTrim("  x  "), "  x");
    EXPECT_EQ(vb::Trim("   "), "");
}

TEST(Vb, ColoresEnOrdenAzulVerdeRojo) {
    EXPECT_EQ(vb::ColorBGR(255), QColor(255, 0, 0));
    EXPECT_EQ(vb::ColorBGR(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(vb::ColorBGR(0x00C0FF), QColor(255, 192, 0));
    EXPECT_EQ(vb::ColorBGR(0xFFFFFF), QColor(255, 255, 255));
    EXPECT_EQ(vb::NumeroBGR(QColor(255, 192, 0)), 0x00C0FF);
    // As a style sheet writes a colour: the bytes turned around.
    const struct {
        long numero;
        const char* css;
    } estilos[] = {
        {0x00C0FFFF, "#ffffc0"},  // light yellow, not light cyan
        {0x00C0FFC0, "#c0ffc0"},
        {0x00808080, "#808080"},
        {0x000000FF, "#ff0000"},
        {0x00FF0000, "#0000ff"},
        {0x00123456, "#563412"},
    };
    for (const auto& e : estilos) EXPECT_EQ(vb::ColorCss(e.numero).toStdString(), e.css) << e.numero;
    EXPECT_EQ(vb::Hex(255), "FF");
    EXPECT_EQ(vb::Hex(-1), "FFFFFFFF");
}

TEST(Vb, TwipsYTeclas) {
    EXPECT_EQ(vb::TwipsAPixeles(1440), 96);
    EXPECT_EQ(vb::TwipsAPixeles(285), 19);
    EXPECT_EQ(vb::PixelesATwips(100), 1500);
    EXPECT_EQ(vb::CodigoTecla(Qt::Key_F5), 116);
    EXPECT_EQ(vb::CodigoTecla(Qt::Key_F9), 120);
    EXPECT_EQ(vb::CodigoTecla(Qt::Key_Escape), 27);
    EXPECT_EQ(vb::CodigoTecla(Qt::Key_Enter), 13);
    EXPECT_EQ(vb::CodigoTecla(Qt::Key_Return), 13);
    EXPECT_EQ(vb::CodigoTecla(Qt::Key_Down), 40);
    EXPECT_EQ(vb::CodigoTecla(Qt::Key_A), 65);
    EXPECT_EQ(vb::CodigoTecla(Qt::Key_Launch0), 0);
}

TEST_F(RegionComa, FormaDeTextoPredeterminada) {
    struct Caso {
        QVariant valor;
        const char* esperado;
    };
    const Caso casos[] = {
        {QVariant(), ""},
        {QVariant(QMetaType(QMetaType::Double)), ""},  // a typed Null
        {QVariant(QDate(2024, 3, 15)), "15/03/2024"},
        {QVariant(QDateTime(QDate(2024, 3, 15), QTime(0, 0))), "15/03/2024"},
        {QVariant(QDateTime(QDate(2024, 3, 15), QTime(10, 30, 5))), "15/03/2024 10:30:05"},
        {QVariant(QDateTime(QDate(1753, 1, 1), QTime(23, 59, 59))), "01/01/1753 23:59:59"},
        {QVariant(QDateTime(QDate(999, 12, 31), QTime(0, 0))), "31/12/0999"},
        {QVariant(QDateTime(QDate(1899, 12, 30), QTime(8, 0))), "08:00:00"},
        {QVariant(1234.5), "1234,5"},
        {QVariant(1500000.25), "1500000,25"},
        {QVariant(-0.1), "-0,1"},
        {QVariant(2.0), "2"},
        {QVariant(42), "42"},
        {QVariant(qlonglong(9007199254740993LL)), "9007199254740993"},
        {QVariant(true), "Verdadero"},
        {QVariant(false), "Falso"},
        {QVariant(QString("  texto ")), "  texto "},
        {QVariant(1e20), "1E+20"},
    };
    for (const auto& c : casos) EXPECT_EQ(vb::ValorTexto(c.valor), QString::fromUtf8(c.esperado)) << c.esperado;
}

TEST_F(RegionPunto, FormaDeTextoConPuntoDecimal) {
    EXPECT_EQ(vb::ValorTexto(QVariant(1234.5)), "1234.5");
    EXPECT_EQ(vb::ValorTexto(QVariant(0.1 + 0.2)), "0.3");
}

namespace {

// The byte search of an ASCII character finds it only as a whole character: not in
// the high byte of another (U+4027, U+4040), nor as the low byte of one beyond ASCII
// (U+0140, U+0127), at either end, with or without such near misses before it.
TEST(TieneAscii, SoloElCaracterEntero) {
    struct Caso {
        const char16_t* texto;
        char buscado;
        bool tiene;
    };
    const Caso casos[] = {
        {u"", '@', false},
        {u"@", '@', true},
        {u"SELECT * FROM @Admin_MA_CUENTAS", '@', true},
        {u"SELECT * FROM MA_CUENTAS", '@', false},
        {u"fin@", '@', true},
        {u"\u4040\u4040", '@', false},
        {u"\u0140\u0140", '@', false},
        {u"\u4040\u0140x@", '@', true},
        {u"O\u4027Brien", '\'', false},
        {u"O\u0127Brien", '\'', false},
        {u"O'Brien", '\'', true},
        {u"\u4027'", '\'', true},
    };
    for (const Caso& c : casos) {
        const QStringView t(c.texto);
        EXPECT_EQ(vb::TieneAscii(t, c.buscado), c.tiene) << t.toString().toStdString();
        EXPECT_EQ(vb::TieneAscii(t, c.buscado), t.contains(QLatin1Char(c.buscado))) << t.toString().toStdString();
    }
}

}  // namespace
