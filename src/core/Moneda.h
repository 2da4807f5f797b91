#pragma once
// The money type of the system: an amount with exactly four decimals, held as a
// whole number of ten-thousandths, so that sums and roundings are exact. Every
// rounding of an amount goes half to the even digit (2.345 to two decimals is 2.34,
// 2.355 is 2.36), the way the accounting routines have always rounded money.
//
// The regional form of numbers (decimal separator, group separator, currency
// decimals) comes from `Regional`: the workstation's locale unless a program part
// or a test fixes another one.
//
// This header is self-contained (inline only) so that the shared library classes
// can read amounts with the same rules without linking the core.
#include "platform/error.h"

#include <QLocale>
#include <QString>
#include <cstdint>
#include <limits>
#include <optional>

// ---------------------------------------------------------------------------
// Regional form of numbers.
// ---------------------------------------------------------------------------
struct Regional {
    QString separadorDecimal = QStringLiteral(".");
    QString separadorMiles = QStringLiteral(",");
    int decimalesMoneda = 2;  // the locale's count of currency decimals

    // Taken from a locale: its separators and the decimals it gives a currency amount.
    static Regional DeLocale(const QLocale& locale) {
        Regional r;
        r.separadorDecimal = locale.decimalPoint();
        r.separadorMiles = locale.groupSeparator();
        const QString moneda = locale.toCurrencyString(1.5);
        const qsizetype p = moneda.lastIndexOf(r.separadorDecimal);
        int n = 0;
        if (p >= 0) {
            for (qsizetype i = p + r.separadorDecimal.size(); i < moneda.size() && moneda.at(i).isDigit(); ++i) ++n;
        }
        r.decimalesMoneda = n;
        return r;
    }

    // The workstation's form: the default locale of the program (the system's locale
    // unless QLocale::setDefault changed it).
    static Regional DelSistema() { return DeLocale(QLocale()); }

    // The form in use: the one fixed with Fijar, else the workstation's.
    static Regional Actual() {
        const auto& f = Fijada();
        return f ? *f : DelSistema();
    }
    static void Fijar(const Regional& r) { Fijada() = r; }
    static void Restablecer() { Fijada().reset(); }

private:
    static std::optional<Regional>& Fijada() {
        static std::optional<Regional> r;
        return r;
    }
};

// ---------------------------------------------------------------------------
// Rounding of whole numbers.
// ---------------------------------------------------------------------------

// n / d rounded to a whole number, a half going to the even one (d > 0).
inline int64_t DividirRedondeoPar(int64_t n, int64_t d) {
    int64_t q = n / d;
    int64_t r = n % d;  // same sign as n
    if (r == 0) return q;
    const int64_t dosR = (r < 0 ? -r : r) * 2;  // |r| < d, no overflow for d < 2^62
    const int64_t paso = n < 0 ? -1 : 1;
    if (dosR > d || (dosR == d && (q % 2) != 0)) q += paso;
    return q;
}

// ---------------------------------------------------------------------------
// The money type.
// ---------------------------------------------------------------------------
class Moneda {
public:
    static constexpr int Decimales = 4;
    static constexpr int64_t Escala = 10000;

    constexpr Moneda() = default;
    static constexpr Moneda DesdeEscalado(int64_t diezmilesimos) {
        Moneda m;
        m.v_ = diezmilesimos;
        return m;
    }
    // A whole amount; error 6 (overflow) out of range.
    static Moneda DesdeEntero(int64_t entero) {
        if (entero > std::numeric_limits<int64_t>::max() / Escala ||
            entero < std::numeric_limits<int64_t>::min() / Escala)
            throw Desborde();
        return DesdeEscalado(entero * Escala);
    }
    // A real number brought to four decimals (half to even on its shortest decimal
    // form, so 0.00005 gives 0.0000 and 0.00015 gives 0.0002); error 6 out of range.
    static Moneda DesdeDouble(double valor) {
        if (!(valor == valor)) throw Desborde();  // NaN
        auto m = Leer(QString::number(valor, 'g', 15), Regional{});
        if (!m) throw Desborde();
        // Fifteen significant digits are what a double holds for sure, so an amount
        // written as 2.00015 rounds as the decimal text it came from.
        return *m;
    }

    // Reads an amount written in the regional form `r`: blanks around, a leading
    // "+" or "-", group separators among the integer digits, one decimal separator,
    // an exponent "E" or "e" with its sign. Decimals past the fourth are rounded half
    // to even. Nothing when the text is not such a number or is out of range (the
    // range runs from -922337203685477.5808 to 922337203685477.5807).
    static std::optional<Moneda> Leer(const QString& texto, const Regional& r = Regional::Actual());

    constexpr int64_t Escalado() const { return v_; }
    double ADouble() const { return static_cast<double>(v_) / static_cast<double>(Escala); }
    constexpr bool EsCero() const { return v_ == 0; }

    // The amount brought to `decimales` decimals (0 to 4), a half to the even digit;
    // error 6 when that goes past money's ends (922337203685477.5807 to no decimals).
    Moneda Redondear(int decimales) const {
        if (decimales >= Decimales) return *this;
        if (decimales < 0) decimales = 0;
        int64_t paso = 1;
        for (int k = decimales; k < Decimales; ++k) paso *= 10;
        int64_t r;
        if (__builtin_mul_overflow(DividirRedondeoPar(v_, paso), paso, &r)) throw Desborde();
        return DesdeEscalado(r);
    }

    // The amount written with exactly `decimales` decimals (rounded half to even when
    // fewer than four, completed with zeros when more), at least one integer digit,
    // the regional decimal separator, group separators between thousands when
    // `miles`, a leading "-" for a negative amount. No separator when `decimales` is 0.
    QString Texto(int decimales, bool miles, const Regional& r = Regional::Actual()) const;

    // The shortest text of the amount: no trailing zeros, no group separators, the
    // regional decimal separator ("1234,5", "-0,25", "12").
    QString Texto(const Regional& r = Regional::Actual()) const;

    friend constexpr bool operator==(Moneda a, Moneda b) { return a.v_ == b.v_; }
    friend constexpr auto operator<=>(Moneda a, Moneda b) { return a.v_ <=> b.v_; }
    friend Moneda operator+(Moneda a, Moneda b) {
        int64_t s;
        if (__builtin_add_overflow(a.v_, b.v_, &s)) throw Desborde();
        return DesdeEscalado(s);
    }
    friend Moneda operator-(Moneda a, Moneda b) {
        int64_t s;
        if (__builtin_sub_overflow(a.v_, b.v_, &s)) throw Desborde();
        return DesdeEscalado(s);
    }
    Moneda operator-() const { return Moneda() - *this; }

    static plataforma::ErrorVB Desborde() { return plataforma::ErrorVB(6, QStringLiteral("Desbordamiento")); }

private:
    int64_t v_ = 0;
};

// ---------------------------------------------------------------------------
// Amounts of any size.
// ---------------------------------------------------------------------------

// An amount with four decimals like Moneda, of any size: its ten-thousandths are
// kept as decimal digits. It reads, rounds and writes by the same rules as Moneda,
// and adds and subtracts exactly; what prints amounts that can lie past money's ends
// (a real read from a field, a sum of many amounts) works with it, so that such an
// amount prints as the number it is instead of failing or reading as zero.
class ImporteExacto {
public:
    ImporteExacto() = default;
    ImporteExacto(Moneda m) {  // every money amount is one
        const int64_t v = m.Escalado();
        negativo_ = v < 0;
        cifras_ = QString::number(negativo_ ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
    }

    // Reads a text as Moneda::Leer does, without its range (up to 400 integer digits,
    // more than any real has). Nothing when the text is not a number.
    static std::optional<ImporteExacto> Leer(const QString& texto, const Regional& r = Regional::Actual());

    bool EsCero() const { return cifras_ == QLatin1String("0"); }
    bool EsNegativo() const { return negativo_; }
    // The amount as money; nothing past money's ends.
    std::optional<Moneda> AMoneda() const;
    // The amount brought to `decimales` decimals (0 to 4), a half to the even digit.
    ImporteExacto Redondear(int decimales) const;
    // The texts of Moneda::Texto.
    QString Texto(int decimales, bool miles, const Regional& r = Regional::Actual()) const;
    QString Texto(const Regional& r = Regional::Actual()) const {
        QString s = Texto(Moneda::Decimales, false, r);
        if (s.contains(r.separadorDecimal)) {
            while (s.endsWith(QLatin1Char('0'))) s.chop(1);
            if (s.endsWith(r.separadorDecimal)) s.chop(r.separadorDecimal.size());
        }
        return s;
    }

    friend bool operator==(const ImporteExacto& a, const ImporteExacto& b) = default;
    friend ImporteExacto operator+(const ImporteExacto& a, const ImporteExacto& b) {
        ImporteExacto s;
        if (a.negativo_ == b.negativo_) {
            s.cifras_ = Sumar(a.cifras_, b.cifras_);
            s.negativo_ = a.negativo_;
        } else if (Comparar(a.cifras_, b.cifras_) >= 0) {
            s.cifras_ = Restar(a.cifras_, b.cifras_);
            s.negativo_ = a.negativo_;
        } else {
            s.cifras_ = Restar(b.cifras_, a.cifras_);
            s.negativo_ = b.negativo_;
        }
        if (s.EsCero()) s.negativo_ = false;
        return s;
    }
    ImporteExacto operator-() const {
        ImporteExacto m = *this;
        m.negativo_ = !negativo_ && !EsCero();
        return m;
    }
    friend ImporteExacto operator-(const ImporteExacto& a, const ImporteExacto& b) { return a + (-b); }

private:
    static constexpr int kCifrasEnterasMaximas = 400;

    // Whole numbers written in decimal digits without leading zeros ("0" for zero).
    static QString SinCerosALaIzquierda(const QString& d) {
        qsizetype z = 0;
        while (z < d.size() - 1 && d.at(z) == QLatin1Char('0')) ++z;
        return d.mid(z);
    }
    static int Comparar(const QString& a, const QString& b) {
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        return a.compare(b);
    }
    static QString Sumar(const QString& a, const QString& b) {
        QString s;
        int lleva = 0;
        for (qsizetype i = a.size() - 1, j = b.size() - 1; i >= 0 || j >= 0 || lleva; --i, --j) {
            const int d = (i >= 0 ? a.at(i).digitValue() : 0) + (j >= 0 ? b.at(j).digitValue() : 0) + lleva;
            s.prepend(QLatin1Char(static_cast<char>('0' + d % 10)));
            lleva = d / 10;
        }
        return SinCerosALaIzquierda(s);
    }
    // a - b for a >= b.
    static QString Restar(const QString& a, const QString& b) {
        QString s = a;
        int pide = 0;
        for (qsizetype i = a.size() - 1, j = b.size() - 1; i >= 0; --i, --j) {
            int d = a.at(i).digitValue() - (j >= 0 ? b.at(j).digitValue() : 0) - pide;
            pide = d < 0 ? 1 : 0;
            if (d < 0) d += 10;
            s[i] = QLatin1Char(static_cast<char>('0' + d));
        }
        return SinCerosALaIzquierda(s);
    }
    // One more than the whole number `d`.
    static QString MasUno(QString d) {
        qsizetype k = d.size() - 1;
        while (k >= 0 && d.at(k) == QLatin1Char('9')) d[k--] = QLatin1Char('0');
        if (k < 0) d.prepend(QLatin1Char('1'));
        else d[k] = QChar(d.at(k).unicode() + 1);
        return d;
    }
    // Whether dropped digits `resto` round the kept ones (ending in `ultima`) up: above
    // a half, or a half when the last kept digit is odd.
    static bool Sube(const QString& resto, QChar ultima) {
        if (resto.isEmpty() || resto.at(0) < QLatin1Char('5')) return false;
        if (resto.at(0) > QLatin1Char('5')) return true;
        for (qsizetype k = 1; k < resto.size(); ++k)
            if (resto.at(k) != QLatin1Char('0')) return true;
        return (ultima.digitValue() % 2) != 0;
    }

    bool negativo_ = false;
    QString cifras_ = QStringLiteral("0");  // the ten-thousandths, without leading zeros
};

inline std::optional<ImporteExacto> ImporteExacto::Leer(const QString& texto, const Regional& r) {
    QString s = texto.trimmed();
    if (s.isEmpty()) return std::nullopt;
    bool negativo = false;
    qsizetype i = 0;
    if (s.at(0) == QLatin1Char('+') || s.at(0) == QLatin1Char('-')) {
        negativo = s.at(0) == QLatin1Char('-');
        i = 1;
    }
    QString enteros, fraccion;
    bool vioDigito = false, enFraccion = false;
    const QString dec = r.separadorDecimal.isEmpty() ? QStringLiteral(".") : r.separadorDecimal;
    const QString grupo = r.separadorMiles;
    int exponente = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            (enFraccion ? fraccion : enteros) += c;
            vioDigito = true;
            ++i;
        } else if (!enFraccion && s.mid(i, dec.size()) == dec) {
            enFraccion = true;
            i += dec.size();
        } else if (!enFraccion && !grupo.isEmpty() && s.mid(i, grupo.size()) == grupo && vioDigito) {
            i += grupo.size();
        } else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && vioDigito) {
            ++i;
            bool expNeg = false;
            if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
                expNeg = s.at(i) == QLatin1Char('-');
                ++i;
            }
            if (i >= s.size()) return std::nullopt;
            long e = 0;
            while (i < s.size() && s.at(i).isDigit() && s.at(i).unicode() < 128) {
                e = e * 10 + s.at(i).digitValue();
                if (e > 2 * kCifrasEnterasMaximas) e = 2 * kCifrasEnterasMaximas;  // past the limit either way
                ++i;
            }
            if (i < s.size()) return std::nullopt;
            exponente = static_cast<int>(expNeg ? -e : e);
            break;
        } else {
            return std::nullopt;
        }
    }
    if (!vioDigito) return std::nullopt;
    // Digits D with the decimal point after `punto` of them.
    const QString digitos = enteros + fraccion;
    const long punto = static_cast<long>(enteros.size()) + exponente;
    // Keep four decimals; the rest decides the rounding.
    const long corte = punto + Moneda::Decimales;  // digits kept
    QString guardados, resto;
    if (corte <= 0) {
        guardados = QStringLiteral("0");
        resto = QString(static_cast<int>(-corte), QLatin1Char('0')) + digitos;
    } else if (corte >= digitos.size()) {
        guardados = digitos + QString(static_cast<int>(corte - digitos.size()), QLatin1Char('0'));
    } else {
        guardados = digitos.left(corte);
        resto = digitos.mid(corte);
    }
    // Leading zeros do not count against the limit.
    guardados = SinCerosALaIzquierda(guardados);
    if (guardados.size() > kCifrasEnterasMaximas + Moneda::Decimales) return std::nullopt;
    if (Sube(resto, guardados.back())) guardados = MasUno(guardados);
    ImporteExacto m;
    m.cifras_ = guardados;
    m.negativo_ = negativo && !m.EsCero();
    return m;
}

inline std::optional<Moneda> ImporteExacto::AMoneda() const {
    if (cifras_.size() > 19) return std::nullopt;  // 19 digits fit in 64 bits without a sign
    uint64_t valor = 0;
    for (QChar c : cifras_) valor = valor * 10 + static_cast<uint64_t>(c.digitValue());
    // The negative end is one ten-thousandth further from zero than the positive one.
    const uint64_t tope = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (negativo_ ? 1 : 0);
    if (valor > tope) return std::nullopt;
    return Moneda::DesdeEscalado(negativo_ ? static_cast<int64_t>(0 - valor) : static_cast<int64_t>(valor));
}

inline ImporteExacto ImporteExacto::Redondear(int decimales) const {
    if (decimales >= Moneda::Decimales) return *this;
    if (decimales < 0) decimales = 0;
    const int quitadas = Moneda::Decimales - decimales;
    const QString c = cifras_.rightJustified(quitadas + 1, QLatin1Char('0'));
    QString guardados = c.left(c.size() - quitadas);
    if (Sube(c.right(quitadas), guardados.back())) guardados = MasUno(guardados);
    ImporteExacto m;
    m.cifras_ = SinCerosALaIzquierda(guardados + QString(quitadas, QLatin1Char('0')));
    m.negativo_ = negativo_ && !m.EsCero();
    return m;
}

inline QString ImporteExacto::Texto(int decimales, bool miles, const Regional& r) const {
    if (decimales < 0) decimales = 0;
    const ImporteExacto m = Redondear(decimales);
    const QString c = m.cifras_.rightJustified(Moneda::Decimales + 1, QLatin1Char('0'));
    QString ent = c.left(c.size() - Moneda::Decimales);
    QString frac = c.right(Moneda::Decimales);
    if (decimales < Moneda::Decimales) frac.truncate(decimales);
    else frac += QString(decimales - Moneda::Decimales, QLatin1Char('0'));
    if (miles && !r.separadorMiles.isEmpty()) {
        for (qsizetype k = ent.size() - 3; k > 0; k -= 3) ent.insert(k, r.separadorMiles);
    }
    QString s = m.negativo_ ? QStringLiteral("-") + ent : ent;
    if (decimales > 0) s += r.separadorDecimal + frac;
    return s;
}

// Moneda's reading and texts are those of the amounts of any size.
inline std::optional<Moneda> Moneda::Leer(const QString& texto, const Regional& r) {
    const auto m = ImporteExacto::Leer(texto, r);
    if (!m) return std::nullopt;
    return m->AMoneda();
}
inline QString Moneda::Texto(int decimales, bool miles, const Regional& r) const {
    return ImporteExacto(*this).Texto(decimales, miles, r);
}
inline QString Moneda::Texto(const Regional& r) const { return ImporteExacto(*this).Texto(r); }

// A text read as an amount the lenient way the shared routines read field texts:
// what is not a number (the empty text included) or is out of range reads as 0.
inline Moneda TextoAMonedaRegional(const QString& texto, const Regional& r = Regional::Actual()) {
    return Moneda::Leer(texto, r).value_or(Moneda());
}
