// Whole numbers in Spanish words, in both forms.
#include "platform/lib/LibFunciones.h"
#include "platform/lib/NumerosEnLetras.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

// Texts shown readably in failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using numeros_en_letras::DigitosEnLetras;
using numeros_en_letras::EstiloBiblioteca;
using numeros_en_letras::EstiloImportes;

namespace {

// The library's assembly as it was written for twelve digits: thousands of
// millions, millions, thousands and units, a thousands group of one always "mil".
QString Centenas(int n) {
    static const char* U[] = {"", "un", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve",
                              "diez", "once", "doce", "trece", "catorce", "quince", "dieciséis",
                              "diecisiete", "dieciocho", "diecinueve", "veinte", "veintiún", "veintidós",
                              "veintitrés", "veinticuatro", "veinticinco", "veintiséis", "veintisiete",
                              "veintiocho", "veintinueve"};
    static const char* D[] = {"", "", "", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta",
                              "noventa"};
    static const char* C[] = {"", "ciento", "doscientos", "trescientos", "cuatrocientos", "quinientos",
                              "seiscientos", "setecientos", "ochocientos", "novecientos"};
    QStringList p;
    const int c = n / 100, r = n % 100;
    if (n == 100) return QStringLiteral("cien");
    if (c > 0) p << QString::fromUtf8(C[c]);
    if (r > 0 && r < 30) {
        p << QString::fromUtf8(U[r]);
    } else if (r >= 30) {
        QString d = QString::fromUtf8(D[r / 10]);
        if (r % 10) d += QStringLiteral(" y ") + QString::fromUtf8(U[r % 10]);
        p << d;
    }
    return p.join(' ');
}

QString DoceDigitos(qint64 n) {
    if (n == 0) return QStringLiteral("cero");
    const int milesDeMillon = static_cast<int>(n / 1000000000);
    const int millones = static_cast<int>((n / 1000000) % 1000);
    const int miles = static_cast<int>((n / 1000) % 1000);
    const int unidades = static_cast<int>(n % 1000);
    QStringList p;
    const qint64 totalMillones = static_cast<qint64>(milesDeMillon) * 1000 + millones;
    if (totalMillones > 0) {
        QString m;
        if (milesDeMillon > 0) m = (milesDeMillon == 1 ? QStringLiteral("mil") : Centenas(milesDeMillon) + " mil");
        if (millones > 0) m += (m.isEmpty() ? "" : " ") + Centenas(millones);
        p << m << QString::fromUtf8(totalMillones == 1 ? "millón" : "millones");
    }
    if (miles > 0) p << (miles == 1 ? QStringLiteral("mil") : Centenas(miles) + " mil");
    if (unidades > 0) p << Centenas(unidades);
    return p.join(' ');
}

}  // namespace

TEST(NumerosEnLetras, LosDosEstilos) {
    const struct {
        const char* numero;
        const char* importes;
        const char* biblioteca;
    } casos[] = {
        {"16", "dieciseis", "dieciséis"},
        {"21", "veintiun", "veintiún"},
        {"22", "veintidos", "veintidós"},
        {"23", "veintitres", "veintitrés"},
        {"26", "veintiseis", "veintiséis"},
        {"27", "veintisiete", "veintisiete"},
        {"21000", "veintiun mil", "veintiún mil"},
        {"1000", "mil", "mil"},
        {"2001000", "dos millones un mil", "dos millones mil"},
        {"1001000", "un millón un mil", "un millón mil"},
        {"1001000000", "mil un millones", "mil un millones"},
        {"1000000000000", "un billón", "un billón"},
        {"1001000000000", "un billón un mil millones", "un billón mil millones"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(DigitosEnLetras(QString::fromLatin1(c.numero), EstiloImportes), QString::fromUtf8(c.importes))
            << c.numero;
        EXPECT_EQ(DigitosEnLetras(QString::fromLatin1(c.numero), EstiloBiblioteca), QString::fromUtf8(c.biblioteca))
            << c.numero;
    }
}

TEST(NumerosEnLetras, CeroYCerosALaIzquierda) {
    EXPECT_EQ(DigitosEnLetras(QString(), EstiloImportes), QStringLiteral("cero"));
    EXPECT_EQ(DigitosEnLetras(QStringLiteral("000"), EstiloBiblioteca), QStringLiteral("cero"));
    EXPECT_EQ(DigitosEnLetras(QStringLiteral("000123"), EstiloImportes), QStringLiteral("ciento veintitres"));
}

TEST(NumerosEnLetras, BibliotecaIgualAlArmadoDeDoceDigitos) {
    std::vector<qint64> numeros = {1, 100, 101, 999, 1000, 1001, 1999, 2000, 999999, 1000000, 1000001, 1001000,
                                   2001000, 1001000000, 1000001000, 999999999999LL, 100000000000LL,
                                   101101101101LL, 1000000001LL, 1100000000LL, 21021021021LL};
    QRandomGenerator azar(20240521);
    for (int i = 0; i < 4000; ++i) {
        const int digitos = 1 + static_cast<int>(azar.bounded(12));
        qint64 tope = 1;
        for (int k = 0; k < digitos; ++k) tope *= 10;
        qint64 n = static_cast<qint64>(azar.bounded(static_cast<quint64>(tope)));
        if (i % 3 == 0) n = n / 1000000 * 1000000 + (i % 2);
        if (i % 5 == 0) n = (n / 1000) * 1000 + 1;
        numeros.push_back(n);
    }
    for (qint64 n : numeros) EXPECT_EQ(DigitosEnLetras(QString::number(n), EstiloBiblioteca), DoceDigitos(n)) << n;
}

TEST(NumerosEnLetras, NumeroEnLetrasPasadoLosDoceDigitos) {
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    LibFunciones f;
    EXPECT_EQ(f.NumeroEnLetras("1000000000000"), QString::fromUtf8("un billón con 00/100"));
    EXPECT_EQ(f.NumeroEnLetras("2000000000021,5"), QString::fromUtf8("dos billones veintiún con 50/100"));
    QLocale::setDefault(anterior);
}
