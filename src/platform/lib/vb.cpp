/*
 * Supplies run-time-style conversions, rounding, text formatting, date parsing, and colour and key
 * mapping. Numbers are rounded on their decimal digits: Descomponer turns a double into a Decimal
 * of digit strings, Redondear rounds the strings, and Componer or FormatoSeccion turns them back.
 * Round, CLng, CInt, CCur and number Format therefore share one rounding path. Format dispatches
 * by value type and mask: number masks are split into sections and pieces, date masks into tokens,
 * and dates also map to serial day numbers counted from 30/12/1899. Text-to-number parsing reads
 * the locale's separators at each call, and failures throw plataforma::ErrorVB through Fallar.
 */
#include "platform/lib/vb.h"

#include "platform/error.h"
#include "platform/lib/ValorTexto.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPalette>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <cstdio>
#include <limits>

namespace vb {
namespace {

// Every error number not named here gets the invalid-call message.
[[noreturn]] void Fallar(long numero) {
    switch (numero) {
        case ErrDesbordamiento: throw plataforma::ErrorVB(numero, QStringLiteral("Desbordamiento"));
        case ErrTiposNoCoinciden: throw plataforma::ErrorVB(numero, QStringLiteral("No coinciden los tipos"));
        case ErrUsoNull: throw plataforma::ErrorVB(numero, QStringLiteral("Uso no válido de Null"));
        default:
            throw plataforma::ErrorVB(numero, QStringLiteral("Argumento o llamada a procedimiento no válida"));
    }
}

// A number in decimal form: sign, integer digits (no leading zeros, "" for zero) and
// fraction digits (no trailing zeros). Taken from the 15 significant digits a double
// holds, so 2.675 is 2.675 and not 2.67499999...
struct Decimal {
    bool negativo = false;
    std::string entero;
    std::string fraccion;

    bool EsCero() const { return entero.empty() && fraccion.empty(); }
};

Decimal Descomponer(double valor) {
    Decimal d;
    if (!std::isfinite(valor) || valor == 0) return d;
    d.negativo = valor < 0;
    char buf[64];
    // %.14e writes one digit, a point and fourteen more, which is fifteen significant digits;
    // 2.675 prints as 2.67500000000000e+00.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(valor));
    // d.dddddddddddddde[+-]xx
    std::string s(buf);
    const auto e = s.find('e');
    // Drops the point, so digitos holds the fifteen digits in order.
    std::string digitos = s.substr(0, 1) + s.substr(2, e - 2);
    const int exponente = std::atoi(s.c_str() + e + 1);
    // Example 2.675: the exponent is 0, so there is one integer digit, entero "2" and fraccion
    // "67500000000000", trimmed below to "675".
    const int punto = exponente + 1;  // digits before the decimal point
    const int n = static_cast<int>(digitos.size());
    // Values below 1 get zeros after the point: 0.005 has exponent -3 and punto -2, so fraccion
    // starts with "00" and trims to "005".
    if (punto <= 0) {
        d.fraccion = std::string(static_cast<size_t>(-punto), '0') + digitos;
    } else if (punto >= n) {
        d.entero = digitos + std::string(static_cast<size_t>(punto - n), '0');
    } else {
        d.entero = digitos.substr(0, static_cast<size_t>(punto));
        d.fraccion = digitos.substr(static_cast<size_t>(punto));
    }
    while (!d.entero.empty() && d.entero.front() == '0') d.entero.erase(0, 1);
    while (!d.fraccion.empty() && d.fraccion.back() == '0') d.fraccion.pop_back();
    return d;
}

// Adds one unit in the last place of a digit string; returns the carry out.
bool Incrementar(std::string& digitos) {
    // Carries right to left: "199" becomes "200", and "999" becomes "000" and returns the carry.
    for (int i = static_cast<int>(digitos.size()) - 1; i >= 0; --i) {
        if (digitos[static_cast<size_t>(i)] == '9') {
            digitos[static_cast<size_t>(i)] = '0';
        } else {
            ++digitos[static_cast<size_t>(i)];
            return false;
        }
    }
    return true;
}

// Rounds to `decimales` fraction digits; a tie goes to the even digit (banquero)
// or away from zero.
void Redondear(Decimal& d, int decimales, bool banquero) {
    // A negative count is treated as zero, and nothing changes when the fraction already fits.
    if (decimales < 0) decimales = 0;
    if (static_cast<int>(d.fraccion.size()) <= decimales) return;
    const char siguiente = d.fraccion[static_cast<size_t>(decimales)];
    // resto tells whether any nonzero digit follows the deciding one, which rules out an exact
    // tie.
    const bool resto = d.fraccion.find_first_not_of('0', static_cast<size_t>(decimales) + 1) != std::string::npos;
    // All kept digits are handled as one string, so a carry runs from the fraction into the
    // integer.
    std::string todo = d.entero + d.fraccion.substr(0, static_cast<size_t>(decimales));
    bool subir = siguiente > '5' || (siguiente == '5' && (resto || !banquero));
    // On an exact tie in banker's mode the value rounds up only when the last kept digit is odd:
    // 2.675 to two places keeps "267", 7 is odd, so "268" gives 2.68, while 2.665 keeps "266" and
    // gives 2.66.
    if (siguiente == '5' && !resto && banquero) {
        const char ultimo = todo.empty() ? '0' : todo.back();
        subir = (ultimo - '0') % 2 == 1;
    }
    if (subir) {
        // With no digit kept (0.5 to no places) the carry needs a digit to land on, so away from
        // zero gives "1"; banker's mode sees an even 0 and keeps 0.
        if (todo.empty()) todo = "0";
        // A carry out of every digit adds a leading 1: 9.96 to one place gives "99", then "100",
        // and finally 10.
        if (Incrementar(todo)) todo.insert(todo.begin(), '1');
    }
    // The last `decimales` digits, counted from the right, become the fraction again.
    const size_t nuevoEntero = todo.size() - static_cast<size_t>(decimales);
    d.entero = todo.substr(0, nuevoEntero);
    d.fraccion = todo.substr(nuevoEntero);
    while (!d.entero.empty() && d.entero.front() == '0') d.entero.erase(0, 1);
    while (!d.fraccion.empty() && d.fraccion.back() == '0') d.fraccion.pop_back();
}

double Componer(const Decimal& d) {
    std::string s = (d.negativo ? "-" : "") + (d.entero.empty() ? std::string("0") : d.entero);
    if (!d.fraccion.empty()) s += "." + d.fraccion;
    // Rebuilt as decimal text and parsed, so the result is the double nearest the rounded digits.
    return std::strtod(s.c_str(), nullptr);
}

// Serial day 0 is 30/12/1899.
const QDate& FechaBase() {
    static const QDate base(1899, 12, 30);
    return base;
}

double SerialDeFecha(const QDateTime& f) {
    const qint64 dias = FechaBase().daysTo(f.date());
    // The time as a fraction of a day: 06:00 is 0.25.
    const double fraccion = f.time().msecsSinceStartOfDay() / 86400000.0;
    // Negative serials count the time forwards from the day, as the run-time does.
    return dias < 0 ? dias - fraccion : dias + fraccion;
}

QDateTime FechaDeSerial(double serial) {
    // Inverse of SerialDeFecha: the whole part is the day and the absolute value of the fraction
    // is the time, so -1.25 is 29/12/1899 06:00.
    const double dias = std::trunc(serial);
    const double fraccion = std::fabs(serial - dias);
    const QDate fecha = FechaBase().addDays(static_cast<qint64>(dias));
    // The time is rounded to whole seconds.
    const int ms = static_cast<int>(std::llround(fraccion * 86400000.0 / 1000.0) * 1000);
    // A fraction that rounds up to a full day becomes midnight of the next day.
    if (ms >= 86400000) return QDateTime(fecha.addDays(1), QTime(0, 0));
    return QDateTime(fecha, QTime::fromMSecsSinceStartOfDay(ms));
}

}  // namespace

// Read from the default QLocale on every call, so a change of default locale applies at once.
QString PuntoDecimal() { return QLocale().decimalPoint(); }
QString SeparadorMiles() { return QLocale().groupSeparator(); }

double Val(const QString& texto) {
    // Blanks, tabs and line feeds are skipped anywhere.
    QString t;
    t.reserve(texto.size());
    for (QChar c : texto)
        if (c != ' ' && c != '\t' && c != '\n') t += c;
    // The &H and &O prefixes read hexadecimal or octal digits up to the first character that is
    // not one, so "&H1G" gives 1.
    if (t.startsWith("&H", Qt::CaseInsensitive) || t.startsWith("&O", Qt::CaseInsensitive)) {
        const bool hex = t[1].toUpper() == 'H';
        int i = 2;
        quint64 v = 0;
        int cifras = 0;
        for (; i < t.size(); ++i) {
            const QChar c = t[i].toUpper();
            int digito = -1;
            if (c >= '0' && c <= '9') digito = c.unicode() - '0';
            else if (hex && c >= 'A' && c <= 'F') digito = c.unicode() - 'A' + 10;
            if (digito < 0 || (!hex && digito > 7)) break;
            v = v * (hex ? 16 : 8) + static_cast<quint64>(digito);
            ++cifras;
            if (v > 0xFFFFFFFFull) break;
        }
        if (cifras == 0) return 0;
        // Up to four hex or six octal digits that fit in 16 bits are read as signed 16-bit, so
        // "&HFFFF" gives -1 and "&H0FFFF" gives 65535. Other values are read as signed 32-bit, so
        // "&H10000" gives 65536 and "&HFFFFFFFF" gives -1.
        if (v <= 0xFFFF && ((hex && cifras <= 4) || (!hex && cifras <= 6)))
            return static_cast<qint16>(static_cast<quint16>(v));
        return static_cast<qint32>(static_cast<quint32>(v));
    }
    // Collects a sign, digits with at most one ".", and then an optional E or D exponent, stopping
    // at the first other character. The point is "." whatever the locale, so "12.5kg" gives 12.5
    // and "abc" gives 0.
    std::string s;
    int i = 0;
    const int n = t.size();
    if (i < n && (t[i] == '-' || t[i] == '+')) s += static_cast<char>(t[i++].unicode());
    bool digitos = false, punto = false;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (c >= '0' && c <= '9') {
            s += static_cast<char>(c.unicode());
            digitos = true;
        } else if (c == '.' && !punto) {
            s += '.';
            punto = true;
        } else {
            break;
        }
    }
    if (!digitos) return 0;
    if (i < n && (t[i].toUpper() == 'E' || t[i].toUpper() == 'D')) {
        std::string exp = "e";
        int j = i + 1;
        if (j < n && (t[j] == '-' || t[j] == '+')) exp += static_cast<char>(t[j++].unicode());
        bool hay = false;
        for (; j < n && t[j] >= '0' && t[j] <= '9'; ++j) {
            exp += static_cast<char>(t[j].unicode());
            hay = true;
        }
        // An exponent letter with no digits after it is ignored, so "3E" gives 3.
        if (hay) s += exp;
    }
    return std::strtod(s.c_str(), nullptr);
}

double TextoANumero(const QString& texto, bool* ok) {
    // Unlike Val, the whole text must be a number in the locale's form; otherwise ok, which may be
    // null, is set false and 0 is returned.
    auto fallo = [&]() {
        if (ok) *ok = false;
        return 0.0;
    };
    QString t = texto.trimmed();
    if (t.isEmpty()) return fallo();
    if (t.startsWith("&H", Qt::CaseInsensitive) || t.startsWith("&O", Qt::CaseInsensitive)) {
        // Hex takes 1 to 8 digits and octal 1 to 11; Val then reads the value.
        static const QRegularExpression hex("^&[Hh][0-9A-Fa-f]{1,8}$"), oct("^&[Oo][0-7]{1,11}$");
        if (!hex.match(t).hasMatch() && !oct.match(t).hasMatch()) return fallo();
        if (ok) *ok = true;
        return Val(t);
    }
    bool negativo = false;
    // Parentheses mark a negative: "(12)" is -12.
    if (t.startsWith('(') && t.endsWith(')')) {
        negativo = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    // A sign at the start or at the end flips the sign set by the parentheses, so "12-" is -12 and
    // "(-12)" is 12.
    if (t.startsWith('-') || t.startsWith('+')) {
        negativo = negativo != t.startsWith('-');
        t = t.mid(1).trimmed();
    } else if (t.endsWith('-') || t.endsWith('+')) {
        negativo = negativo != t.endsWith('-');
        t.chop(1);
        t = t.trimmed();
    }
    // A currency sign may follow the sign; a minus after it counts only when no sign was seen yet,
    // so "$-5" is -5.
    if (t.startsWith('$')) t = t.mid(1).trimmed();
    if (t.startsWith('-') && !negativo) {
        negativo = true;
        t = t.mid(1).trimmed();
    }
    const QString decimal = PuntoDecimal();
    const QString miles = SeparadorMiles();
    // Group separators are removed wherever they stand, so their positions are never checked.
    if (!miles.isEmpty() && miles != decimal) t.remove(miles);
    if (decimal != ".") {
        // When the decimal separator is not ".", a remaining "." makes the text invalid. With a
        // "," decimal and "." groups, "1.234,5" loses its "." above and reads as 1234.5.
        if (t.contains('.')) return fallo();
        t.replace(decimal, ".");
    }
    // What remains must be digits with an optional point and exponent, with no inner blanks and no
    // second sign.
    static const QRegularExpression numero(R"(^(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$)");
    if (!numero.match(t).hasMatch()) return fallo();
    const double v = std::strtod(t.toLatin1().constData(), nullptr);
    if (ok) *ok = true;
    return negativo ? -v : v;
}

bool EsNumerico(const QString& texto) {
    bool ok = false;
    TextoANumero(texto, &ok);
    return ok;
}

double CDbl(const QVariant& valor) {
    // Null raises ErrUsoNull, and a text that is not a number raises ErrTiposNoCoinciden.
    if (!valor.isValid() || valor.isNull()) Fallar(ErrUsoNull);
    switch (valor.typeId()) {
        // True converts to -1 and False to 0.
        case QMetaType::Bool: return valor.toBool() ? -1 : 0;
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::QChar: {
            bool ok = false;
            const double v = TextoANumero(valor.toString(), &ok);
            if (!ok) Fallar(ErrTiposNoCoinciden);
            return v;
        }
        // A date counts as midnight of its day, so it converts to a whole serial.
        case QMetaType::QDate: return SerialDeFecha(QDateTime(valor.toDate(), QTime(0, 0)));
        case QMetaType::QDateTime: return SerialDeFecha(valor.toDateTime());
        // A time alone is a fraction of a day: 18:00 gives 0.75.
        case QMetaType::QTime: return valor.toTime().msecsSinceStartOfDay() / 86400000.0;
        default: {
            bool ok = false;
            const double v = valor.toDouble(&ok);
            if (!ok) Fallar(ErrTiposNoCoinciden);
            return v;
        }
    }
}

// Banker's rounding on the fifteen significant digits: Round(2.5, 0) is 2, Round(3.5, 0) is 4 and
// Round(2.675, 2) is 2.68.
double Round(double valor, int decimales) {
    if (decimales < 0) Fallar(ErrLlamadaNoValida);
    Decimal d = Descomponer(valor);
    Redondear(d, decimales, true);
    return Componer(d);
}

long CLng(double valor) {
    if (!std::isfinite(valor)) Fallar(ErrDesbordamiento);
    const double r = Round(valor, 0);
    // The range is checked after rounding, so 2147483647.4 fits but 2147483647.5 rounds to
    // 2147483648 and overflows.
    if (r < -2147483648.0 || r > 2147483647.0) Fallar(ErrDesbordamiento);
    return static_cast<long>(r);
}

int CInt(double valor) {
    if (!std::isfinite(valor)) Fallar(ErrDesbordamiento);
    const double r = Round(valor, 0);
    // -32768.5 rounds to the even -32768 and fits; 32767.5 rounds to 32768 and overflows.
    if (r < -32768.0 || r > 32767.0) Fallar(ErrDesbordamiento);
    return static_cast<int>(r);
}

long CLng(const QVariant& valor) { return CLng(CDbl(valor)); }
int CInt(const QVariant& valor) { return CInt(CDbl(valor)); }

double CCur(double valor) {
    // Rounds to four decimals with banker's rounding; the magnitude bound is checked on the
    // rounded value.
    const double r = Round(valor, 4);
    if (std::fabs(r) > 922337203685477.0) Fallar(ErrDesbordamiento);
    return r;
}
double CCur(const QVariant& valor) { return CCur(CDbl(valor)); }

// Only blanks are trimmed, not tabs or line feeds, unlike QString::trimmed.
QString LTrim(const QString& texto) {
    int i = 0;
    while (i < texto.size() && texto[i] == ' ') ++i;
    return texto.mid(i);
}

QString RTrim(const QString& texto) {
    int n = texto.size();
    while (n > 0 && texto[n - 1] == ' ') --n;
    return texto.left(n);
}

QString Trim(const QString& texto) { return LTrim(RTrim(texto)); }

// ---- Format: numbers ----

namespace {

// Splits a mask into its ";" sections, outside quotes and escapes.
QStringList Secciones(const QString& mascara) {
    QStringList r;
    QString actual;
    bool comillas = false;
    for (int i = 0; i < mascara.size(); ++i) {
        const QChar c = mascara[i];
        if (c == '"') comillas = !comillas;
        // An escaped character is kept together with its backslash, so an escaped ";" does not
        // split and Piezas reads the escape later.
        if (c == '\\' && !comillas && i + 1 < mascara.size()) {
            actual += c;
            actual += mascara[++i];
            continue;
        }
        // Example: the mask 0.00;(0.00);"cero" gives three sections, and the quoted text stays
        // whole.
        if (c == ';' && !comillas) {
            r << actual;
            actual.clear();
        } else {
            actual += c;
        }
    }
    // The last section is always added, so a mask ending in ";" gets an empty last section.
    r << actual;
    return r;
}

// One element of a number mask.
struct Pieza {
    enum Tipo { Literal, Cero, Numeral, Punto, Coma, Porcentaje } tipo = Literal;
    QString texto;
};

// A quoted run becomes one literal, and an unterminated quote runs to the end. A backslash makes
// the next character literal, and every character not listed below is a literal too.
std::vector<Pieza> Piezas(const QString& seccion) {
    std::vector<Pieza> r;
    for (int i = 0; i < seccion.size(); ++i) {
        const QChar c = seccion[i];
        if (c == '"') {
            const int fin = seccion.indexOf('"', i + 1);
            const QString lit = fin < 0 ? seccion.mid(i + 1) : seccion.mid(i + 1, fin - i - 1);
            r.push_back({Pieza::Literal, lit});
            i = fin < 0 ? seccion.size() : fin;
        } else if (c == '\\' && i + 1 < seccion.size()) {
            r.push_back({Pieza::Literal, QString(seccion[++i])});
        } else if (c == '0') {
            r.push_back({Pieza::Cero, {}});
        } else if (c == '#') {
            r.push_back({Pieza::Numeral, {}});
        } else if (c == '.') {
            r.push_back({Pieza::Punto, {}});
        } else if (c == ',') {
            r.push_back({Pieza::Coma, {}});
        } else if (c == '%') {
            r.push_back({Pieza::Porcentaje, {}});
        } else {
            r.push_back({Pieza::Literal, QString(c)});
        }
    }
    return r;
}

bool EsDigito(const Pieza& p) { return p.tipo == Pieza::Cero || p.tipo == Pieza::Numeral; }

// Builds the text for one section. conSigno adds a leading minus; Format passes false for the
// negative and zero sections, which carry their own signs.
QString FormatoSeccion(double valor, const QString& seccion, bool conSigno) {
    std::vector<Pieza> piezas = Piezas(seccion);
    bool porcentaje = false;
    for (auto& p : piezas)
        if (p.tipo == Pieza::Porcentaje) porcentaje = true;
    // Any "%" in the section multiplies the value by 100 before rounding.
    if (porcentaje) valor *= 100;

    // The decimal point is the first "." of the mask; the integer part ends there.
    size_t punto = piezas.size();
    for (size_t i = 0; i < piezas.size(); ++i)
        if (piezas[i].tipo == Pieza::Punto) {
            punto = i;
            break;
        }
    int digitosFraccion = 0;
    // Counts the "0" and "#" placeholders after the point; that count is the number of decimals
    // rounded to.
    for (size_t i = punto; i < piezas.size(); ++i)
        if (EsDigito(piezas[i])) ++digitosFraccion;
    // Integer placeholders, the first "0" among them, and grouping.
    int primeroEntero = -1, ultimoEntero = -1, minimoEnteros = 0;
    bool agrupar = false;
    for (size_t i = 0; i < punto; ++i) {
        if (EsDigito(piezas[i])) {
            if (primeroEntero < 0) primeroEntero = static_cast<int>(i);
            ultimoEntero = static_cast<int>(i);
        }
    }
    // minimoEnteros counts the integer placeholders from the first "0" on, which are the digits
    // always shown, and a "," between the first and last integer placeholder turns on grouping.
    // "#,##0.00" gives one forced digit, grouping and two decimals.
    if (primeroEntero >= 0) {
        bool ceroVisto = false;
        for (int i = primeroEntero; i <= ultimoEntero; ++i) {
            const Pieza& p = piezas[static_cast<size_t>(i)];
            if (p.tipo == Pieza::Cero) ceroVisto = true;
            if (EsDigito(p) && ceroVisto) ++minimoEnteros;
            if (p.tipo == Pieza::Coma) agrupar = true;
        }
    }

    Decimal d = Descomponer(valor);
    // Rounds half away from zero, unlike Round.
    Redondear(d, digitosFraccion, false);
    // A value that rounds to zero loses its sign, so -0.001 with "0.00" gives "0.00".
    const bool negativo = d.negativo && !d.EsCero();

    // Integer digits.
    QString entero = QString::fromStdString(d.entero);
    while (entero.size() < minimoEnteros) entero.prepend('0');
    // Groups of three from the right, joined by the locale's group separator: 1234567 gives
    // 1,234,567 where that separator is ",". Separately, 0.4 with "#,##0" shows "0" because the
    // zero-padding above ensures one forced digit.
    if (agrupar && !entero.isEmpty()) {
        const QString sep = SeparadorMiles();
        QString g;
        int cuenta = 0;
        for (int i = entero.size() - 1; i >= 0; --i) {
            g.prepend(entero[i]);
            if (++cuenta % 3 == 0 && i > 0) g.prepend(sep);
        }
        entero = g;
    }

    // Fraction digits: "0" always shows its digit, a trailing "#" drops a trailing zero.
    QString fraccion = QString::fromStdString(d.fraccion);
    while (fraccion.size() < digitosFraccion) fraccion += '0';
    {
        // Drops trailing zeros that fall on "#" places, from the right, stopping at the first "0"
        // place or nonzero digit: 1.5 with "0.0#" gives "50", then "5", shown as 1.5.
        int posicion = digitosFraccion - 1;
        std::vector<Pieza::Tipo> tipos;
        for (size_t k = punto; k < piezas.size(); ++k)
            if (EsDigito(piezas[k])) tipos.push_back(piezas[k].tipo);
        while (posicion >= 0 && tipos[static_cast<size_t>(posicion)] == Pieza::Numeral &&
               fraccion[posicion] == '0') {
            fraccion.chop(1);
            --posicion;
        }
    }

    QString r;
    if (negativo && conSigno) r += '-';
    bool enteroPuesto = false;
    int indiceFraccion = 0;
    // Writes the pieces in order: the whole integer text at the first integer placeholder, the
    // locale's decimal point at the mask's point, then one fraction digit per fraction
    // placeholder.
    for (size_t i = 0; i < piezas.size(); ++i) {
        const Pieza& p = piezas[i];
        if (i < punto) {
            if (EsDigito(p)) {
                if (!enteroPuesto) {
                    r += entero;
                    enteroPuesto = true;
                }
            } else if (p.tipo == Pieza::Coma) {
                // grouping (or a comma outside the digits, which scales; not used)
            } else if (p.tipo == Pieza::Literal) {
                // A literal before the integer digits or after the last integer placeholder is
                // written; one between integer placeholders is dropped, because the integer is
                // written all at once.
                if (!(enteroPuesto && static_cast<int>(i) < ultimoEntero)) r += p.texto;
            } else if (p.tipo == Pieza::Porcentaje) {
                r += '%';
            }
        } else if (i == punto) {
            if (!enteroPuesto) {
                r += entero;
                enteroPuesto = true;
            }
            r += PuntoDecimal();
        } else {
            if (EsDigito(p)) {
                // A placeholder whose digit was dropped as a trailing zero writes nothing.
                if (indiceFraccion < fraccion.size()) r += fraccion[indiceFraccion];
                ++indiceFraccion;
            } else if (p.tipo == Pieza::Literal) {
                r += p.texto;
            } else if (p.tipo == Pieza::Porcentaje) {
                r += '%';
            }
        }
    }
    // A mask with no digit placeholder and no point still gets the integer part, at the end.
    if (!enteroPuesto) r += entero;
    return r;
}

// Outside quotes and escapes, any "0" or "#" makes a number mask at once; otherwise any date or
// time letter makes a date mask.
bool EsMascaraDeFecha(const QString& mascara) {
    bool comillas = false;
    bool fecha = false;
    for (int i = 0; i < mascara.size(); ++i) {
        const QChar c = mascara[i];
        if (c == '"') comillas = !comillas;
        if (comillas) continue;
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '0' || c == '#') return false;
        const QChar l = c.toLower();
        if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 'n' || l == 's') fecha = true;
    }
    return fecha;
}

const char* const kDias[] = {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"};
const char* const kMeses[] = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                              "agosto", "septiembre", "octubre", "noviembre", "diciembre"};

}  // namespace

QString Format(double valor, const QString& mascara) {
    QString m = mascara;
    const QString nombre = m.trimmed().toLower();
    // Empty or "General Number" gives the default text form; the other named formats are rewritten
    // as masks before the split into sections.
    if (nombre.isEmpty() || nombre == "general number") return ValorTexto(QVariant(valor));
    if (nombre == "fixed") m = "0.00";
    else if (nombre == "standard") m = "#,##0.00";
    else if (nombre == "percent") m = "0.00%";
    else if (nombre == "currency") m = "$#,##0.00";
    const QStringList secciones = Secciones(m);
    // A zero uses the third section and a negative the second, when present and not empty, written
    // without the minus; any other value uses the first, which writes its own minus. Example:
    // "0;(0)" with -5 gives "(5)".
    if (secciones.size() >= 3 && valor == 0 && !secciones[2].isEmpty())
        return FormatoSeccion(0, secciones[2], false);
    if (secciones.size() >= 2 && valor < 0 && !secciones[1].isEmpty())
        return FormatoSeccion(-valor, secciones[1], false);
    return FormatoSeccion(valor, secciones[0], true);
}

// ---- Format: dates ----

QString Format(const QDateTime& valor, const QString& mascara) {
    if (!valor.isValid()) return QString();
    const QDate f = valor.date();
    const QTime h = valor.time();
    const QString nombre = mascara.trimmed().toLower();
    if (nombre.isEmpty()) return ValorTexto(QVariant(valor));
    if (nombre == "short date") return f.toString("dd/MM/yyyy");
    if (nombre == "long time") return h.toString("HH:mm:ss");
    if (nombre == "short time") return h.toString("HH:mm");

    // One run of a single date letter with its length, or literal text; the letter "a" marks the
    // AM/PM marker.
    struct Token {
        QChar letra;  // 0 for a literal
        int largo = 0;
        QString texto;
    };
    std::vector<Token> tokens;
    bool ampm = false;
    // Splits the mask. Quoted text and escaped characters become literals, and AM/PM becomes one
    // token. Each run of the same date letter, in either case, becomes one token with its length.
    for (int i = 0; i < mascara.size();) {
        const QChar c = mascara[i];
        const QChar l = c.toLower();
        if (c == '"') {
            const int fin = mascara.indexOf('"', i + 1);
            tokens.push_back({QChar(), 0, fin < 0 ? mascara.mid(i + 1) : mascara.mid(i + 1, fin - i - 1)});
            i = fin < 0 ? mascara.size() : fin + 1;
        } else if (c == '\\' && i + 1 < mascara.size()) {
            tokens.push_back({QChar(), 0, QString(mascara[i + 1])});
            i += 2;
        } else if (mascara.mid(i, 5).compare("AM/PM", Qt::CaseInsensitive) == 0) {
            tokens.push_back({QChar('a'), 5, mascara.mid(i, 5)});
            // Set while tokenizing, before anything is printed, so hours use the 12-hour clock
            // even when the hour comes before AM/PM in the mask.
            ampm = true;
            i += 5;
        } else if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 'n' || l == 's') {
            int j = i;
            while (j < mascara.size() && mascara[j].toLower() == l) ++j;
            tokens.push_back({l, j - i, {}});
            i = j;
        } else {
            tokens.push_back({QChar(), 0, QString(c)});
            ++i;
        }
    }
    // "m" is minutes right after an hour or right before seconds.
    for (size_t i = 0; i < tokens.size(); ++i) {
        // Only "m" and "mm" can mean minutes, and the nearest letter token on either side decides:
        // "hh:mm" and "mm:ss" are minutes, while "dd/mm/yyyy" is months.
        if (tokens[i].letra != 'm' || tokens[i].largo > 2) continue;
        bool minutos = false;
        for (int k = static_cast<int>(i) - 1; k >= 0; --k)
            if (!tokens[static_cast<size_t>(k)].letra.isNull()) {
                minutos = tokens[static_cast<size_t>(k)].letra == 'h';
                break;
            }
        for (size_t k = i + 1; !minutos && k < tokens.size(); ++k)
            if (!tokens[k].letra.isNull()) {
                minutos = tokens[k].letra == 's';
                break;
            }
        if (minutos) tokens[i].letra = 'n';
    }
    auto dos = [](int v) { return QString::number(v).rightJustified(2, '0'); };
    QString r;
    for (const Token& t : tokens) {
        if (t.letra.isNull()) {
            r += t.texto;
            continue;
        }
        switch (t.letra.unicode()) {
            // "d" and "dd" give the day, "ddd" the first three letters of the weekday, "dddd" its
            // full name, and five or more the short date. Qt numbers Sunday 7, so % 7 turns it
            // into index 0, "domingo".
            case 'd':
                if (t.largo == 1) r += QString::number(f.day());
                else if (t.largo == 2) r += dos(f.day());
                else if (t.largo == 3) r += QString::fromUtf8(kDias[f.dayOfWeek() % 7]).left(3);
                else if (t.largo == 4) r += QString::fromUtf8(kDias[f.dayOfWeek() % 7]);
                else r += f.toString("dd/MM/yyyy");
                break;
            case 'm':
                if (t.largo == 1) r += QString::number(f.month());
                else if (t.largo == 2) r += dos(f.month());
                else if (t.largo == 3) r += QString::fromUtf8(kMeses[f.month() - 1]).left(3);
                else r += QString::fromUtf8(kMeses[f.month() - 1]);
                break;
            case 'y':
                // "y" gives the day of the year, "yy" and "yyy" two year digits, and four or more
                // letters four digits.
                if (t.largo == 1) r += QString::number(f.dayOfYear());
                else if (t.largo <= 3) r += dos(f.year() % 100);
                else r += QString::number(f.year()).rightJustified(4, '0');
                break;
            case 'h': {
                int hora = h.hour();
                if (ampm) {
                    // On the 12-hour clock, hours 0 and 12 both print as 12.
                    hora %= 12;
                    if (hora == 0) hora = 12;
                }
                r += t.largo >= 2 ? dos(hora) : QString::number(hora);
                break;
            }
            case 'n': r += t.largo >= 2 ? dos(h.minute()) : QString::number(h.minute()); break;
            case 's': r += t.largo >= 2 ? dos(h.second()) : QString::number(h.second()); break;
            case 'a': {
                const bool tarde = h.hour() >= 12;
                QString s = tarde ? "PM" : "AM";
                // The case of the marker's first letter in the mask sets the output case, so
                // "am/pm" gives "pm".
                if (t.texto.at(0).isLower()) s = s.toLower();
                r += s;
                break;
            }
            default: break;
        }
    }
    return r;
}

// A date is formatted as midnight of its day.
QString Format(const QDate& valor, const QString& mascara) {
    if (!valor.isValid()) return QString();
    return Format(QDateTime(valor, QTime(0, 0)), mascara);
}

QString Format(const QVariant& valor, const QString& mascara) {
    if (!valor.isValid() || valor.isNull()) return QString();
    // Decided once from the mask and used for every type below.
    const bool mascaraFecha = EsMascaraDeFecha(mascara);
    switch (valor.typeId()) {
        case QMetaType::QDate:
        case QMetaType::QDateTime: {
            const QDateTime f = valor.typeId() == QMetaType::QDate ? QDateTime(valor.toDate(), QTime(0, 0))
                                                                   : valor.toDateTime();
            // A date with a number mask is formatted as its serial, so 31/12/1899 with "0.0" gives
            // 1.0 written with the locale's decimal point.
            if (mascaraFecha || mascara.trimmed().isEmpty()) return Format(f, mascara);
            return Format(SerialDeFecha(f), mascara);
        }
        case QMetaType::QTime:
            // A time alone is placed on the base day.
            return Format(QDateTime(FechaBase(), valor.toTime()), mascara);
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::QChar: {
            const QString texto = valor.toString();
            if (mascara.trimmed().isEmpty()) return texto;
            // With a date mask, a text is parsed as a date first; failing that it is parsed as a
            // number, which a date mask reads as a serial. A text that is neither comes back
            // unchanged.
            if (mascaraFecha) {
                const QDateTime f = TextoAFechaHora(texto);
                if (f.isValid()) return Format(f, mascara);
            }
            bool ok = false;
            const double v = TextoANumero(texto, &ok);
            if (!ok) return texto;
            if (mascaraFecha) return Format(FechaDeSerial(v), mascara);
            return Format(v, mascara);
        }
        default: {
            // Other values go through CDbl, which throws when the value does not convert.
            const double v = CDbl(valor);
            if (mascaraFecha) return Format(FechaDeSerial(v), mascara);
            return Format(v, mascara);
        }
    }
}

// Accepts day/month/year with "/", "-" or ".", year-month-day with "-" and an optional "T" before
// the time, or a time alone placed on the base day. Anything else, or an impossible date or time
// such as 31/02, gives an invalid value.
QDateTime TextoAFechaHora(const QString& texto) {
    const QString t = texto.trimmed();
    static const QRegularExpression dma(
        R"(^(\d{1,2})[/\-.](\d{1,2})[/\-.](\d{2}|\d{4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?$)");
    static const QRegularExpression amd(
        R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?$)");
    static const QRegularExpression soloHora(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?$)");
    auto hora = [](const QRegularExpressionMatch& m, int desde) {
        // With no time groups the time is midnight, and missing seconds are zero.
        if (m.captured(desde).isEmpty()) return QTime(0, 0);
        return QTime(m.captured(desde).toInt(), m.captured(desde + 1).toInt(),
                     m.captured(desde + 2).isEmpty() ? 0 : m.captured(desde + 2).toInt());
    };
    QRegularExpressionMatch m = dma.match(t);
    if (m.hasMatch()) {
        int anio = m.captured(3).toInt();
        // Two-digit years below 30 fall in the 2000s: "5/3/29" is 05/03/2029 and "5/3/30" is
        // 05/03/1930.
        if (m.captured(3).size() == 2) anio += anio < 30 ? 2000 : 1900;
        const QDate f(anio, m.captured(2).toInt(), m.captured(1).toInt());
        const QTime h = hora(m, 4);
        if (!f.isValid() || !h.isValid()) return {};
        return QDateTime(f, h);
    }
    m = amd.match(t);
    if (m.hasMatch()) {
        const QDate f(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime h = hora(m, 4);
        if (!f.isValid() || !h.isValid()) return {};
        return QDateTime(f, h);
    }
    m = soloHora.match(t);
    if (m.hasMatch()) {
        const QTime h = hora(m, 1);
        if (!h.isValid()) return {};
        return QDateTime(FechaBase(), h);
    }
    return {};
}

QDate TextoAFecha(const QString& texto) {
    const QDateTime f = TextoAFechaHora(texto);
    return f.isValid() ? f.date() : QDate();
}

// Prints the 32-bit two's-complement form in uppercase: Hex(-1) is "FFFFFFFF" and Hex(255) is
// "FF".
QString Hex(long valor) { return QString::number(static_cast<quint32>(valor), 16).toUpper(); }

QColor ColorBGR(long numero) {
    const quint32 n = static_cast<quint32>(numero);
    // A number with the top bit set names a system colour by its low byte and is taken from the
    // application palette; an index not listed gives the window colour.
    if (n & 0x80000000u) {
        const QPalette p = QGuiApplication::palette();
        switch (n & 0xFF) {
            case 5: return p.color(QPalette::Base);             // window background
            case 8: return p.color(QPalette::Text);             // window text
            case 13: return p.color(QPalette::Highlight);
            case 14: return p.color(QPalette::HighlightedText);
            case 15: return p.color(QPalette::Button);          // button face
            case 18: return p.color(QPalette::ButtonText);
            case 17: return p.color(QPalette::Disabled, QPalette::Text);
            default: return p.color(QPalette::Window);
        }
    }
    // Otherwise the low byte is red, the next green and the third blue, so 0x0000FF is pure red
    // and 0xFF0000 pure blue; the top byte is ignored.
    return QColor(static_cast<int>(n & 0xFF), static_cast<int>((n >> 8) & 0xFF), static_cast<int>((n >> 16) & 0xFF));
}

QString ColorCss(long numero) { return ColorBGR(numero).name(QColor::HexRgb); }

// Inverse of ColorBGR for plain colours; the alpha channel is dropped.
long NumeroBGR(const QColor& color) {
    return static_cast<long>(color.red()) | (static_cast<long>(color.green()) << 8) |
           (static_cast<long>(color.blue()) << 16);
}

// Rounded to the nearest pixel, so a round trip through PixelesATwips can give different twips.
int TwipsAPixeles(int twips) { return static_cast<int>(std::lround(twips / static_cast<double>(TwipsPorPixel))); }
int PixelesATwips(int pixeles) { return pixeles * TwipsPorPixel; }

int CodigoTecla(int teclaQt) {
    // Function keys map in order from vbKeyF1; Qt's codes for digits and letters are their ASCII
    // codes and pass through unchanged.
    if (teclaQt >= Qt::Key_F1 && teclaQt <= Qt::Key_F16) return vbKeyF1 + (teclaQt - Qt::Key_F1);
    if (teclaQt >= Qt::Key_0 && teclaQt <= Qt::Key_9) return teclaQt;
    if (teclaQt >= Qt::Key_A && teclaQt <= Qt::Key_Z) return teclaQt;
    switch (teclaQt) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return vbKeyReturn;
        case Qt::Key_Escape: return vbKeyEscape;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return vbKeyTab;
        case Qt::Key_Backspace: return vbKeyBack;
        case Qt::Key_Space: return vbKeySpace;
        case Qt::Key_PageUp: return vbKeyPageUp;
        case Qt::Key_PageDown: return vbKeyPageDown;
        case Qt::Key_End: return vbKeyEnd;
        case Qt::Key_Home: return vbKeyHome;
        case Qt::Key_Left: return vbKeyLeft;
        case Qt::Key_Up: return vbKeyUp;
        case Qt::Key_Right: return vbKeyRight;
        case Qt::Key_Down: return vbKeyDown;
        case Qt::Key_Insert: return vbKeyInsert;
        case Qt::Key_Delete: return vbKeyDelete;
        case Qt::Key_Shift: return vbKeyShift;
        case Qt::Key_Control: return vbKeyControl;
        case Qt::Key_Alt: return 18;
        // Any other key gives 0.
        default: return 0;
    }
}

}  // namespace vb
