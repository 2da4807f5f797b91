// Money texts, hours texts and amounts in words.
#include "core/FormatosNumero.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

// Texts shown readably in failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Comma is the comma-decimal form with point groups, and Punto is its mirror. Both use two
// currency decimals.
Regional Coma() {
    Regional r;
    r.separadorDecimal = QStringLiteral(",");
    r.separadorMiles = QStringLiteral(".");
    r.decimalesMoneda = 2;
    return r;
}
Regional Punto() {
    Regional r;
    r.separadorDecimal = QStringLiteral(".");
    r.separadorMiles = QStringLiteral(",");
    r.decimalesMoneda = 2;
    return r;
}

// Fixes the regional form, the settings and the configured decimals for one test.
class FormatosNumero : public ::testing::Test {
protected:
    // Every test starts from the comma form whatever the station's locale. TearDown undoes the
    // form and both hooks so nothing leaks into the next test.
    void SetUp() override { Regional::Fijar(Coma()); }
    void TearDown() override {
        Regional::Restablecer();
        formatos::FijarLectorAjustes({});
        formatos::FijarCantidadDecimales({});
    }
    // Keys are stored uppercased and lookups are trimmed and uppercased. A missing key answers a
    // single blank, which FormatoHoras treats like an unset separator.
    void Ajuste(const QString& clave, const QString& valor) {
        ajustes_[clave.toUpper()] = valor;
        formatos::FijarLectorAjustes([this](const QString& c) {
            auto it = ajustes_.find(c.trimmed().toUpper());
            return it == ajustes_.end() ? QStringLiteral(" ") : it->second;
        });
    }
    std::map<QString, QString> ajustes_;
};

// ---------------------------------------------------------------------------
// Amounts in words.
// ---------------------------------------------------------------------------
TEST_F(FormatosNumero, EnteroEnLetrasEjemplos) {
    const struct {
        const char* numero;
        const char* texto;
    } casos[] = {
        {"1", "un"},
        {"15", "quince"},
        {"16", "dieciseis"},
        {"21", "veintiun"},
        {"31", "treinta y un"},
        {"100", "cien"},
        {"101", "ciento un"},
        {"111", "ciento once"},
        {"200", "doscientos"},
        {"1000", "mil"},
        {"1001", "mil un"},
        {"2000", "dos mil"},
        {"21000", "veintiun mil"},
        {"100000", "cien mil"},
        {"1000000", "un millón"},
        {"1500000", "un millón quinientos mil"},
        {"2001000", "dos millones un mil"},
        {"21000000", "veintiun millones"},
        {"1000000000", "mil millones"},
        {"2000000000", "dos mil millones"},
        {"-1000", "menos mil"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(EnteroEnLetras(QString::fromLatin1(c.numero)), QString::fromUtf8(c.texto)) << c.numero;
    }
    // The same numbers written with group separators read the same.
    EXPECT_EQ(EnteroEnLetras(QStringLiteral("2.001.000")), QStringLiteral("dos millones un mil"));
    // With Punto the comma becomes the group separator, so "1,500,000" reads as a whole number.
    Regional::Fijar(Punto());
    EXPECT_EQ(EnteroEnLetras(QStringLiteral("1,500,000")), QString::fromUtf8("un millón quinientos mil"));
}

// A text with letters or with a leading separator reads as zero. A fraction rounds half to even:
// "1,5" and "2,5" both give dos, and "2,51" gives tres. Blanks and leading zeros are ignored.
TEST_F(FormatosNumero, EnteroEnLetrasCeroYTextosRaros) {
    const struct {
        const char* texto;
        const char* letras;
    } casos[] = {
        {"0", "cero"},          {"", "cero"},         {"abc", "cero"},         {"-0", "cero"},
        {",75", "cero"},        {"-0,5", "cero"},     {"12abc", "cero"},       {"  7  ", "siete"},
        {"000123", "ciento veintitres"}, {"1,5", "dos"}, {"2,5", "dos"},        {"2,51", "tres"},
        {"10", "diez"},         {"19", "diecinueve"}, {"20", "veinte"},        {"22", "veintidos"},
        {"99", "noventa y nueve"}, {"110", "ciento diez"}, {"999", "novecientos noventa y nueve"},
        {"1000001", "un millón un"}, {"1001000000", "mil un millones"},
    };
    for (const auto& c : casos) EXPECT_EQ(EnteroEnLetras(QString::fromLatin1(c.texto)), QString::fromUtf8(c.letras)) << c.texto;
}

// The assembly as it was written for twelve digits: groups of three from the right,
// " mil " and the million words put in front group by group.
QString EnLetrasDoceDigitos(qint64 numero) {
    static const char* U[] = {"", "un", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
    static const char* D[] = {"", "diez", "veinte", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
    static const char* P[] = {"", "dieci", "veinti", "treinta y ", "cuarenta y ", "cincuenta y ", "sesenta y ", "setenta y ", "ochenta y ", "noventa y "};
    static const char* C[] = {"", "ciento", "doscientos", "trescientos", "cuatrocientos", "quinientos", "seiscientos", "setecientos", "ochocientos", "novecientos", "cien"};
    static const char* O[] = {"", "", "", "", "", "", "", "", "", "", "", "once", "doce", "trece", "catorce", "quince"};
    const bool neg = numero < 0;
    const qint64 a = neg ? -numero : numero;
    if (a < 1) return QStringLiteral("cero");
    const QString s = QString::number(a).rightJustified(12, QLatin1Char('0')).right(12);
    QString g[5];
    for (int i = 1; i <= 4; ++i) g[i] = s.mid(12 - 3 * i, 3);
    int tope = 1;
    for (int i = 4; i >= 1; --i)
        if (g[i] != QLatin1String("000")) { tope = i; break; }
    QString t;
    for (int i = 1; i <= tope; ++i) {
        const int n = g[i].toInt(), tt = n % 100, u = n % 10, d = tt / 10, h = n / 100;
        QString dec, uni;
        if (u == 0) dec = QString::fromLatin1(D[tt / 10]);
        else if (tt >= 11 && tt <= 15) dec = QString::fromLatin1(O[tt]);
        else { uni = QString::fromLatin1(U[u]); dec = QString::fromLatin1(P[d]); }
        const QString cen = QString::fromLatin1(n == 100 ? C[10] : C[h]) + QLatin1Char(' ');
        // A top group of exactly 1 above the units is dropped. 1000 gives "mil", and 1000000 gives
        // "un millón" from the million word. For 1001000000 the top "un" is dropped and the third
        // group keeps its "un", giving "mil un millones".
        const bool omitir = i == tope && n == 1 && i > 1;
        if (!omitir) t = cen + dec + uni + QLatin1Char(' ') + t;
        if (i == 1 && g[2] != QLatin1String("000")) t = QStringLiteral(" mil ") + t;
        if (i == 3 && g[4] != QLatin1String("000")) t = QStringLiteral(" mil ") + t;
        // The million word goes in front of the thousands group. Plural starts at 2000000. For
        // 1500000, group 2 gives "quinientos", then " mil ", then "un millón " in front, and the
        // top "1" is omitted.
        if (i == 2 && a > 999999) t = (a > 1999999 ? QStringLiteral(" millones ") : QString::fromUtf8("un millón ")) + t;
    }
    // Empty groups leave runs of blanks, which simplified folds away.
    t = t.simplified();
    if (neg) t = QStringLiteral("menos ") + t;
    return t.trimmed();
}

// The fixed list holds group edges. The seeded generator makes the 4000 random numbers of 1 to 12
// digits the same on every run.
TEST_F(FormatosNumero, EnteroEnLetrasIgualAlArmadoDeDoceDigitos) {
    std::vector<qint64> numeros = {1, 999, 1000, 1999, 2000, 999999, 1000000, 1000001, 1999999, 2000000,
                                   2001000, 1001000000, 1000001000, 999999999999LL, 100000000000LL,
                                   101101101101LL, 1000000001LL, 1100000000LL};
    QRandomGenerator azar(20240315);
    for (int i = 0; i < 4000; ++i) {
        const int digitos = 1 + static_cast<int>(azar.bounded(12));
        qint64 tope = 1;
        for (int k = 0; k < digitos; ++k) tope *= 10;
        qint64 n = static_cast<qint64>(azar.bounded(static_cast<quint64>(tope)));
        // Numbers with zero groups and groups of one are the delicate ones.
        if (i % 3 == 0) n = n / 1000000 * 1000000 + (i % 2);
        if (i % 5 == 0) n = (n / 1000) * 1000 + 1;
        numeros.push_back(i % 7 == 0 ? -n : n);
    }
    for (qint64 n : numeros) EXPECT_EQ(EnteroEnLetras(QString::number(n)), EnLetrasDoceDigitos(n)) << n;
}

// Past twelve digits the long scale continues: billón is 10^12 and trillón 10^18. 10^15 is "mil
// billones".
TEST_F(FormatosNumero, EnteroEnLetrasMasDeDoceDigitos) {
    const struct {
        const char* numero;
        const char* texto;
    } casos[] = {
        {"1000000000000", "un billón"},
        {"1000000000001", "un billón un"},
        {"2000000000000", "dos billones"},
        {"1000000000000000", "mil billones"},
        {"1234567890123", "un billón doscientos treinta y cuatro mil quinientos sesenta y siete millones "
                          "ochocientos noventa mil ciento veintitres"},
        {"922337203685477", "novecientos veintidos billones trescientos treinta y siete mil doscientos tres "
                            "millones seiscientos ochenta y cinco mil cuatrocientos setenta y siete"},
        {"1000000000000000000", "un trillón"},
        {"-5000000000000", "menos cinco billones"},
    };
    for (const auto& c : casos) EXPECT_EQ(EnteroEnLetras(QString::fromLatin1(c.numero)), QString::fromUtf8(c.texto)) << c.numero;
    // Nothing is dropped, however long the number.
    const QString largo = QStringLiteral("7") + QString(70, QLatin1Char('0'));
    // 7×10^70 is 7×10^10 times decillón (10^60), so the leading count is "setenta mil millones".
    EXPECT_EQ(EnteroEnLetras(largo), QString::fromUtf8("setenta mil millones decillones"));
}

// Cents are cut, not rounded: "10,999" gives 99/100 and "1,5" keeps "un". A currency with exactly
// ",00" drops the cents part. "100" without a separator still writes "con 00/100".
TEST_F(FormatosNumero, ImporteEnLetrasEjemplos) {
    const struct {
        const char* importe;
        std::optional<QString> moneda;
        const char* texto;
    } casos[] = {
        {"1234,56", std::nullopt, "mil doscientos treinta y cuatro con 56/100"},
        {"1234,56", QStringLiteral("Pesos"), "mil doscientos treinta y cuatro Pesos con 56/100"},
        {"100", QStringLiteral("Pesos"), "cien Pesos con 00/100"},
        {"100,00", QStringLiteral("Pesos"), "cien Pesos"},
        {"0,50", std::nullopt, "cero con 50/100"},
        {"1,5", std::nullopt, "un con 50/100"},
        {"10,999", std::nullopt, "diez con 99/100"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ImporteEnLetras(QString::fromLatin1(c.importe), QVariant(), c.moneda), QString::fromUtf8(c.texto))
            << c.importe;
}

TEST_F(FormatosNumero, ImporteEnLetrasCasosDeBorde) {
    // The callers' forms: a padded currency word and the cents' name.
    EXPECT_EQ(ImporteEnLetras(QStringLiteral("1 234,05"), QVariant(), QStringLiteral(" Pesos "), QStringLiteral("Centavos")),
              QStringLiteral("mil doscientos treinta y cuatro Pesos con 05/100"));
    // More than twelve integer digits are spelled, not dropped.
    EXPECT_EQ(ImporteEnLetras(QStringLiteral("1000000000000")), QString::fromUtf8("un billón con 00/100"));
    EXPECT_EQ(ImporteEnLetras(QStringLiteral("-25,5"), QVariant(), QStringLiteral("Pesos")),
              QStringLiteral("menos veinticinco Pesos con 50/100"));
    // A width fits the text; without a separator " con 00/100" comes after the fitting.
    EXPECT_EQ(ImporteEnLetras(QStringLiteral("100"), 8), QStringLiteral("cien     con 00/100"));
    EXPECT_EQ(ImporteEnLetras(QStringLiteral("1234,56"), 10), QStringLiteral("mil doscie"));
    EXPECT_EQ(ImporteEnLetras(QStringLiteral("7,00"), 6, QStringLiteral("U$S")), QStringLiteral("siete "));
    // With the point as decimal separator the comma is a group separator.
    Regional::Fijar(Punto());
    EXPECT_EQ(ImporteEnLetras(QStringLiteral("1,234.5"), QVariant(), QStringLiteral("Pesos")),
              QStringLiteral("mil doscientos treinta y cuatro Pesos con 50/100"));
    // A leading point reads as zero units with 50 cents.
    EXPECT_EQ(ImporteEnLetras(QStringLiteral(".5")), QStringLiteral("cero con 50/100"));
}

// ---------------------------------------------------------------------------
// FmtMoneda and SeparadorDecimal.
// ---------------------------------------------------------------------------
TEST_F(FormatosNumero, FmtMonedaCasos) {
    // A decimals value of -2 rounds to a whole number, half to even. -1 takes the configured
    // count, and a blank or "0" there falls back to the locale's currency decimals. "abc" gives
    // 0,00 for fixed decimals but comes back as given with -3. "-0,001" loses its sign once
    // rounded to zero.
    const struct {
        const char* valor;
        int decimales;
        bool miles;
        const char* configurado;  // gCantidadDecimales
        int decimalesLocale;
        const char* texto;
    } casos[] = {
        {"1234,5", 2, true, "", 2, "1.234,50"},
        {"1234,5", 2, false, "", 2, "1234,50"},
        {"1234,5", -2, true, "", 2, "1.234"},       // the tie goes to the even digit
        {"1235,5", -2, false, "", 2, "1236"},
        {"1234,5", -1, false, "3", 2, "1234,500"},
        {"1234,5", -1, false, "", 2, "1234,50"},     // blank: the locale's currency decimals
        {"1234,5", -1, false, "0", 3, "1234,500"},   // "0": the locale's too
        {"1234,5", 0, false, "", 0, "1234"},
        {"2,345", 2, false, "", 2, "2,34"},
        {"2,355", 2, false, "", 2, "2,36"},
        {"-2,345", 2, false, "", 2, "-2,34"},
        {"-0,001", 2, false, "", 2, "0,00"},
        {"-1234567,891", 2, true, "", 2, "-1.234.567,89"},
        {"0,5", 6, false, "", 2, "0,500000"},
        {"123456789012", 2, true, "", 2, "123.456.789.012,00"},
        {"", 2, false, "", 2, "0,00"},
        {"abc", 2, false, "", 2, "0,00"},
        {"abc", -3, true, "", 2, "abc"},
        {"1.234,5", 1, false, "", 2, "1234,5"},
    };
    for (const auto& c : casos) {
        Regional r = Coma();
        r.decimalesMoneda = c.decimalesLocale;
        Regional::Fijar(r);
        const QString configurado = QString::fromLatin1(c.configurado);
        formatos::FijarCantidadDecimales([configurado] { return configurado; });
        EXPECT_EQ(FmtMoneda(QString::fromLatin1(c.valor), c.decimales, c.miles), QString::fromLatin1(c.texto))
            << c.valor << " " << c.decimales;
    }
    Regional::Fijar(Punto());
    EXPECT_EQ(FmtMoneda(QStringLiteral("1234.5"), 2, true), QStringLiteral("1,234.50"));
    EXPECT_EQ(FmtMoneda(QStringLiteral("1234.5"), -2, false), QStringLiteral("1234"));
}

// The decimals argument also takes text. Text that is no number raises 13, and -5 raises 5.
TEST_F(FormatosNumero, FmtMonedaDecimalesQueNoSirven) {
    try {
        FmtMoneda(QStringLiteral("1"), QStringLiteral("dos"), false);
        FAIL();
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, 13);
    }
    try {
        FmtMoneda(QStringLiteral("1"), -5, false);
        FAIL();
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, 5);
    }
}

// A fixed form decides the separator. After Restablecer the default QLocale does, so the old
// default is saved and put back.
TEST_F(FormatosNumero, SeparadorDecimalDelLocale) {
    EXPECT_EQ(SeparadorDecimal(), QStringLiteral(","));
    Regional::Fijar(Punto());
    EXPECT_EQ(SeparadorDecimal(), QStringLiteral("."));
    Regional::Restablecer();
    QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    EXPECT_EQ(SeparadorDecimal(), QStringLiteral(","));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(SeparadorDecimal(), QStringLiteral("."));
    QLocale::setDefault(anterior);
}

// ---------------------------------------------------------------------------
// FormatoHoras.
// ---------------------------------------------------------------------------
TEST_F(FormatosNumero, FormatoHorasCasos) {
    // Unset or blank separators give HH:MM with at least two hour digits and set both outputs. "."
    // gives decimal hours with two decimals and no leading zero, and leaves the outputs at -99.
    // For 59, 59/60 is about 0.983, giving ".98". forzar keeps the clock form even with ".".
    const struct {
        QVariant minutos;
        const char* separador;  // the setting; nullptr: missing
        bool forzar;
        const char* texto;
        int horas, resto;  // -99: left as they were
    } casos[] = {
        {59, nullptr, false, "00:59", 0, 59},
        {59, ".", false, ".98", -99, -99},
        {59, ".", true, "00:59", 0, 59},
        {125, ":", false, "02:05", 2, 5},
        {6000, nullptr, false, "100:00", 100, 0},
        {90, ".", false, "1.50", -99, -99},
        {15, ".", false, ".25", -99, -99},
        {0, ".", false, ".00", -99, -99},
        {125, "h", false, "02h05", 2, 5},
        {125, "   ", false, "02:05", 2, 5},
        {2.5, nullptr, false, "00:02", 0, 2},
        {3.5, nullptr, false, "00:04", 0, 4},
        {-125, nullptr, false, "-02:-05", -2, -5},
        {QStringLiteral("125"), nullptr, false, "02:05", 2, 5},
        {6e20, ".", false, "10000000000000000000.00", -99, -99},  // past 64 bits: every digit
        {-6e17, ".", false, "-10000000000000000.00", -99, -99},
    };
    for (const auto& c : casos) {
        ajustes_.clear();
        formatos::FijarLectorAjustes({});
        if (c.separador) Ajuste(QStringLiteral("SeparadorHora"), QString::fromLatin1(c.separador));
        int horas = -99, resto = -99;
        EXPECT_EQ(FormatoHoras(c.minutos, horas, resto, c.forzar), QString::fromLatin1(c.texto)) << c.minutos.toString().toStdString();
        EXPECT_EQ(horas, c.horas);
        EXPECT_EQ(resto, c.resto);
    }
    // The decimal hours always carry a point, whatever the locale.
    Regional::Fijar(Punto());
    Ajuste(QStringLiteral("SeparadorHora"), QStringLiteral("."));
    int h = 0, r = 0;
    EXPECT_EQ(FormatoHoras(90, h, r, false), QStringLiteral("1.50"));
}

// Text that is no number raises 13, and an empty QVariant raises 94.
TEST_F(FormatosNumero, FormatoHorasMinutosQueNoSonNumero) {
    int h = 0, r = 0;
    try {
        FormatoHoras(QStringLiteral("una hora"), h, r, false);
        FAIL();
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, 13);
    }
    try {
        FormatoHoras(QVariant(), h, r, false);
        FAIL();
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, 94);
    }
}

// ---------------------------------------------------------------------------
// The money type.
// ---------------------------------------------------------------------------
TEST_F(FormatosNumero, MonedaLeeYRedondea) {
    // Moneda holds ten-thousandths in 64 bits. Leer trims, takes a sign, groups and an exponent,
    // and rounds the fifth decimal half to even: 0,00015 gives 2 and -2,00025 gives -20002. A
    // leading separator or a second decimal separator fails. INT64_MAX's text is the upper bound,
    // and one more fails.
    const struct {
        const char* texto;
        qint64 escalado;  // ten-thousandths; INT64_MIN: not a number
    } casos[] = {
        {"1234,5", 12345000},     {"1.234,5", 12345000},      {" -0,25 ", -2500},
        {"+3", 30000},            {"0,00005", 0},             {"0,00015", 2},
        {"0,000051", 1},          {"-2,00025", -20002},       {"1,5E3", 15000000},
        {"2,5e-2", 250},          {"", INT64_MIN},            {"abc", INT64_MIN},
        {"1,2,3", INT64_MIN},     {".5", INT64_MIN},          {"922337203685477,5807", INT64_MAX},
        {"922337203685477,5808", INT64_MIN},
    };
    for (const auto& c : casos) {
        const auto m = Moneda::Leer(QString::fromLatin1(c.texto), Coma());
        // INT64_MIN is only the table's "no value" mark here; the negative bound is checked
        // separately later.
        if (c.escalado == INT64_MIN) {
            EXPECT_FALSE(m.has_value()) << c.texto;
        } else {
            ASSERT_TRUE(m.has_value()) << c.texto;
            EXPECT_EQ(m->Escalado(), c.escalado) << c.texto;
        }
    }
    EXPECT_EQ(Moneda::DesdeDouble(2.00015).Escalado(), 20002);
    EXPECT_EQ(Moneda::DesdeDouble(-0.1).Escalado(), -1000);
    // Texto writes no trailing zeros, so 12345000 prints as "1234,5".
    EXPECT_EQ(Moneda::DesdeEscalado(12345000).Texto(Coma()), QStringLiteral("1234,5"));
    EXPECT_EQ(Moneda::DesdeEscalado(-2500).Texto(Punto()), QStringLiteral("-0.25"));
    // Redondear(0) rounds half to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    EXPECT_EQ(Moneda::DesdeEscalado(25000).Redondear(0).Escalado(), 20000);
    EXPECT_EQ(Moneda::DesdeEscalado(35000).Redondear(0).Escalado(), 40000);
    EXPECT_EQ(Moneda::DesdeEscalado(-25000).Redondear(0).Escalado(), -20000);
    EXPECT_THROW(Moneda::DesdeEscalado(INT64_MAX) + Moneda::DesdeEscalado(1), plataforma::ErrorVB);
}

// ---------------------------------------------------------------------------
// Amounts at money's ends and past them.
// ---------------------------------------------------------------------------
const char* const kFin = "922337203685477,5807";
// kFin and kFinNegativo are INT64_MAX and INT64_MIN read as ten-thousandths, the ends of Moneda.
// kFinEnLetras spells their whole part.
const char* const kFinNegativo = "-922337203685477,5808";
const char* const kFinEnLetras =
    "novecientos veintidos billones trescientos treinta y siete mil doscientos tres millones seiscientos "
    "ochenta y cinco mil cuatrocientos setenta y siete";

// The money texts of amounts at the ends and past them are the amounts themselves,
// never zero, never wrapped to the other sign.
TEST_F(FormatosNumero, FmtMonedaEnLosExtremosDelDinero) {
    const struct {
        const char* valor;
        int decimales;
        bool miles;
        const char* texto;
    } casos[] = {
        {kFin, 2, true, "922.337.203.685.477,58"},
        {kFin, 4, false, "922337203685477,5807"},
        {kFin, 6, false, "922337203685477,580700"},
        {kFin, -2, false, "922337203685478"},  // to a whole number: one past the end
        {kFinNegativo, 2, true, "-922.337.203.685.477,58"},
        {kFinNegativo, 4, false, "-922337203685477,5808"},
        {kFinNegativo, -2, true, "-922.337.203.685.478"},
        // The real nearest to each end, as a field reads it back, and its fifteen-digit text.
        {"922337203685477,6", 2, false, "922337203685477,60"},
        {"-922337203685477,6", 2, false, "-922337203685477,60"},
        {"922337203685478", 2, true, "922.337.203.685.478,00"},
        // Past the ends: sums, other types' reals.
        {"1844674407370955,1614", 2, false, "1844674407370955,16"},
        {"99999999999999999999,995", 2, false, "100000000000000000000,00"},
        {"-1E+20", 2, true, "-100.000.000.000.000.000.000,00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FmtMoneda(QString::fromLatin1(c.valor), c.decimales, c.miles), QString::fromLatin1(c.texto))
            << c.valor << " " << c.decimales;
    EXPECT_EQ(FmtMoneda(QStringLiteral("1,5E300"), -2, false), QStringLiteral("15") + QString(299, QLatin1Char('0')));
}

// ImporteExacto keeps exact decimals past Moneda's range. Sums and negation beyond the ends stay
// exact, and AMoneda returns nothing there. Moneda converts into it, as the last row shows.
TEST_F(FormatosNumero, ImporteExactoEnLosExtremos) {
    const auto leer = [](const char* t) { return ImporteExacto::Leer(QString::fromLatin1(t), Coma()).value(); };
    const ImporteExacto fin = leer(kFin), finNegativo = leer(kFinNegativo);
    const struct {
        ImporteExacto importe;
        const char* texto;
        std::optional<qint64> escalado;  // as money; nothing past its ends
    } casos[] = {
        {fin, kFin, INT64_MAX},
        {finNegativo, kFinNegativo, INT64_MIN},
        {fin + fin, "1844674407370955,1614", std::nullopt},
        {finNegativo + finNegativo, "-1844674407370955,1616", std::nullopt},
        {fin + finNegativo, "-0,0001", -1},
        {fin - fin, "0", 0},
        {finNegativo - leer("0,0001"), "-922337203685477,5809", std::nullopt},
        {fin + leer("0,0001"), "922337203685477,5808", std::nullopt},
        {-finNegativo, "922337203685477,5808", std::nullopt},
        {leer("99999999999999999999,9999") + leer("0,0001"), "100000000000000000000", std::nullopt},
        {leer("1000000000000000000000") - leer("0,0001"), "999999999999999999999,9999", std::nullopt},
        {Moneda::DesdeEscalado(INT64_MIN), kFinNegativo, INT64_MIN},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(c.importe.Texto(Coma()), QString::fromLatin1(c.texto)) << c.texto;
        const std::optional<Moneda> m = c.importe.AMoneda();
        ASSERT_EQ(m.has_value(), c.escalado.has_value()) << c.texto;
        if (m) {
            EXPECT_EQ(m->Escalado(), *c.escalado) << c.texto;
        }
    }
    // Money itself at its ends: the negative end reads, its texts round without
    // wrapping, a rounding past the end is an overflow.
    EXPECT_EQ(Moneda::Leer(QString::fromLatin1(kFinNegativo), Coma())->Escalado(), INT64_MIN);
    EXPECT_FALSE(Moneda::Leer(QStringLiteral("-922337203685477,5809"), Coma()).has_value());
    EXPECT_EQ(Moneda::DesdeEscalado(INT64_MAX).Texto(2, true, Coma()), QStringLiteral("922.337.203.685.477,58"));
    EXPECT_EQ(Moneda::DesdeEscalado(INT64_MIN).Texto(0, false, Coma()), QStringLiteral("-922337203685478"));
    // Two decimals of the upper end are .5800, which fits. Rounding it to 0 decimals, or the lower
    // end to 1, leaves the range and throws.
    EXPECT_EQ(Moneda::DesdeEscalado(INT64_MAX).Redondear(2).Escalado(), INT64_MAX / 100 * 100);
    EXPECT_THROW(Moneda::DesdeEscalado(INT64_MAX).Redondear(0), plataforma::ErrorVB);
    EXPECT_THROW(Moneda::DesdeEscalado(INT64_MIN).Redondear(1), plataforma::ErrorVB);
    // Not numbers, and more digits than any real has, read as nothing.
    for (const char* t : {"", "abc", "1E", "1,2,3", "1E+401"})
        EXPECT_FALSE(ImporteExacto::Leer(QString::fromLatin1(t), Coma()).has_value()) << t;
    EXPECT_TRUE(ImporteExacto::Leer(QStringLiteral("1E-5000"), Coma())->EsCero());
}

// A real read from a field keeps the digits that give it back where fifteen digits
// would write another number; a real as an amount reads from those digits past
// money's ends and as before within them.
TEST_F(FormatosNumero, RealesComoImportes) {
    // The Argentine default gives TextoImporte a comma. The previous default is restored at the
    // end.
    QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    const struct {
        double real;
        const char* texto;    // TextoImporte
        const char* importe;  // ImporteDeReal, shortest text
    } casos[] = {
        {1234.5, "1234,5", "1234,5"},
        {0.1 + 0.2, "0,30000000000000004", "0,3"},
        {2.00015, "2,00015", "2,0002"},
        {-0.25, "-0,25", "-0,25"},
        {922337203685477.5807, "922337203685477,6", "922337203685477,6"},
        {-922337203685477.5808, "-922337203685477,6", "-922337203685477,6"},
        {500000000000000.5, "500000000000000,5", "500000000000000,5"},
        {1e20, "1E+20", "100000000000000000000"},
        {123456789012345678e4, "1234567890123456800000", "1234567890123456800000"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(TextoImporte(c.real), QString::fromLatin1(c.texto)) << c.texto;
        EXPECT_EQ(ImporteDeReal(c.real).Texto(Coma()), QString::fromLatin1(c.importe)) << c.texto;
    }
    // Values that are no reals keep their text form.
    EXPECT_EQ(TextoImporte(QVariant(QStringLiteral("12,5"))), QStringLiteral("12,5"));
    // A 64-bit integer keeps all 19 digits, and an empty value gives an empty text.
    EXPECT_EQ(TextoImporte(QVariant(qint64(9223372036854775807LL))), QStringLiteral("9223372036854775807"));
    EXPECT_EQ(TextoImporte(QVariant()), QString());
    EXPECT_THROW(ImporteDeReal(std::numeric_limits<double>::infinity()), plataforma::ErrorVB);
    EXPECT_THROW(ImporteDeReal(std::numeric_limits<double>::quiet_NaN()), plataforma::ErrorVB);
    QLocale::setDefault(anterior);
}

// Cents are cut at both ends: ,5807 and ,5808 give 58. Group separators are read, and a value past
// the end is still spelled.
TEST_F(FormatosNumero, ImporteEnLetrasEnLosExtremosDelDinero) {
    const QString fin = QString::fromUtf8(kFinEnLetras);
    const struct {
        QString importe;
        QString texto;
    } casos[] = {
        {QString::fromLatin1(kFin), fin + QStringLiteral(" Pesos con 58/100")},
        {QString::fromLatin1(kFinNegativo), QStringLiteral("menos ") + fin + QStringLiteral(" Pesos con 58/100")},
        {QStringLiteral("922337203685477,6"), fin + QStringLiteral(" Pesos con 60/100")},
        {QStringLiteral("-922337203685477,6"), QStringLiteral("menos ") + fin + QStringLiteral(" Pesos con 60/100")},
        {QStringLiteral("922.337.203.685.477,58"), fin + QStringLiteral(" Pesos con 58/100")},
        {QStringLiteral("1844674407370955,1614"),
         QString::fromUtf8("mil ochocientos cuarenta y cuatro billones seiscientos setenta y cuatro mil cuatrocientos siete "
                           "millones trescientos setenta mil novecientos cincuenta y cinco Pesos con 16/100")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ImporteEnLetras(c.importe, QVariant(), QStringLiteral("Pesos")), c.texto) << c.importe.toStdString();
    // A width no text can take is an overflow, not a cut.
    try {
        // A width of 1e15 raises error 6 instead of cutting the text.
        ImporteEnLetras(QString::fromLatin1(kFin), 1e15);
        FAIL();
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, 6);
    }
}

}  // namespace

namespace {

// This test has no fixture, so no form is fixed and the default locale decides. With 0 decimals
// the Argentine default gives two and reads the comma. The Japanese one gives none and reads the
// point as decimal.
TEST(RegionalNumeros, DelLocaleDeLaEstacion) {
    const Regional ar = Regional::DeLocale(QLocale(QLocale::Spanish, QLocale::Argentina));
    EXPECT_EQ(ar.separadorDecimal, QStringLiteral(","));
    EXPECT_EQ(ar.separadorMiles, QStringLiteral("."));
    EXPECT_EQ(ar.decimalesMoneda, 2);
    const Regional jp = Regional::DeLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    EXPECT_EQ(jp.separadorDecimal, QStringLiteral("."));
    EXPECT_EQ(jp.decimalesMoneda, 0);
    // Without a fixed form, the program's default locale rules.
    QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    EXPECT_EQ(FmtMoneda(QStringLiteral("1234,5"), 0, true), QStringLiteral("1.234,50"));
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    EXPECT_EQ(FmtMoneda(QStringLiteral("1234.5"), 0, true), QStringLiteral("1,234"));
    QLocale::setDefault(anterior);
}

}  // namespace
