// Values as the server reads them: its date forms read into the embedded engine's, and
// a text converted into a date or a number, or refused with the server's error.
#include "platform/ado/valores.h"

#include "platform/ado/cifras.h"
#include "platform/ado/lexico.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ado::dialecto {

namespace {
// ---------------------------------------------------------------------------
// Dates
// ---------------------------------------------------------------------------

// "yyyy-mm-dd hh:mm:ss" (a year of four digits, the rest of two), ".mmm" after it when
// there are milliseconds.
QString Iso(int a, int m, int d, int h, int mi, int s, int ms = 0) {
    QString r(ms ? 23 : 19, Qt::Uninitialized);
    QChar* p = r.data();
    auto cifras = [&p](int v, int n) {
        for (int k = n - 1; k >= 0; --k, v /= 10) p[k] = QLatin1Char(static_cast<char>('0' + v % 10));
        p += n;
    };
    auto signo = [&p](char c) { *p++ = QLatin1Char(c); };
    cifras(a, 4);
    signo('-');
    cifras(m, 2);
    signo('-');
    cifras(d, 2);
    signo(' ');
    cifras(h, 2);
    signo(':');
    cifras(mi, 2);
    signo(':');
    cifras(s, 2);
    if (ms) {
        signo('.');
        cifras(ms, 3);
    }
    return r;
}

bool HoraValida(int h, int mi, int s) { return h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0 && s < 60; }

// A date and time whose seconds have the fraction `fraccion` (its digits, at most nine),
// kept as a datetime keeps it: to its 1/300 s ticks (23:59:59.999 is the next day).
// Empty when the date is no valid one or falls outside 1753-9999.
QString IsoConFraccion(int a, int m, int d, int h, int mi, int s, QStringView fraccion) {
    if (!QDate::isValid(a, m, d) || a < 1753 || !HoraValida(h, mi, s)) return QString();
    qint64 f = 0, escala = 1;
    for (qsizetype k = 0; k < fraccion.size() && k < 9; ++k) {
        f = f * 10 + (fraccion[k].unicode() - '0');
        escala *= 10;
    }
    // (the ticks straight from the fraction, rounded half up)
    const int ms = MilisegundosDeTics((f * 300 * 2 + escala) / (2 * escala));
    if (ms < 1000) return Iso(a, m, d, h, mi, s, ms);
    const QDateTime siguiente = QDateTime(QDate(a, m, d), QTime(h, mi, s), Qt::UTC).addSecs(1);
    const QDate fecha = siguiente.date();
    const QTime hora = siguiente.time();
    if (fecha.year() > 9999) return QString();
    return Iso(fecha.year(), fecha.month(), fecha.day(), hora.hour(), hora.minute(), hora.second());
}

// The seconds' fraction as its digits: after a point as written (tenths, hundredths,
// thousandths), after a colon thousandths (":1" is ".001").
QString Fraccion(const QString& trasPunto, const QString& trasDosPuntos) {
    if (trasDosPuntos.isEmpty()) return trasPunto;
    return trasDosPuntos.rightJustified(3, QLatin1Char('0'));
}

}  // namespace

int MilisegundosDeTics(qint64 tics) { return static_cast<int>((tics * 20 + 3) / 6); }

int MilisegundosDeFecha(int ms) { return MilisegundosDeTics((static_cast<qint64>(ms) * 600 + 1000) / 2000); }

QString FechaIso(const QString& texto, bool diaPrimero) {
    {  // one or two digits and "/", or four digits and "-" or "/", after the blanks, or it is none
        qsizetype i = 0;
        while (i < texto.size() && texto[i].isSpace()) ++i;
        const qsizetype inicio = i;
        while (i < texto.size() && i - inicio < 5 && texto[i].unicode() >= '0' && texto[i].unicode() <= '9') ++i;
        const qsizetype cifras = i - inicio;
        const char16_t sep = i < texto.size() ? texto[i].unicode() : 0;
        if (!((cifras >= 1 && cifras <= 2 && sep == '/') || (cifras == 4 && (sep == '-' || sep == '/')))) return QString();
    }
    static const QRegularExpression dmy(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3})|:(\\d{1,3}))?)?"
                       "\\s*((?:a|p)\\.?\\s?m\\.?)?)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ymd(
        QStringLiteral("^\\s*(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3})|:(\\d{1,3}))?)?)?\\s*$"));
    int a = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
    QString fraccion;  // the seconds' fraction, its digits
    // The usual forms, d/m/yyyy and d/m/yyyy h:mm[:ss], are read without the patterns.
    {
        const qsizetype n = texto.size();
        qsizetype i = 0;
        auto cifras = [&](int minimo, int maximo, int* v) {
            int k = 0;
            *v = 0;
            while (i < n && k < maximo && texto[i].unicode() >= '0' && texto[i].unicode() <= '9') {
                *v = *v * 10 + (texto[i].unicode() - '0');
                ++i;
                ++k;
            }
            return k >= minimo && (i >= n || texto[i].unicode() < '0' || texto[i].unicode() > '9');
        };
        auto signo = [&](char c) {
            if (i >= n || texto[i] != QLatin1Char(c)) return false;
            ++i;
            return true;
        };
        if (cifras(1, 2, &d) && signo('/') && cifras(1, 2, &m) && signo('/') && cifras(4, 4, &a)) {
            bool leida = i == n;
            if (!leida && signo(' ') && cifras(1, 2, &h) && signo(':') && cifras(2, 2, &mi)) {
                leida = i == n;
                if (!leida && signo(':') && cifras(2, 2, &s)) leida = i == n;
            }
            if (leida) {
                if (!diaPrimero) std::swap(d, m);
                if (!QDate::isValid(a, m, d) || a < 1753 || !HoraValida(h, mi, s)) return QString();
                return Iso(a, m, d, h, mi, s);
            }
            a = m = d = h = mi = s = 0;
        }
    }
    QRegularExpressionMatch r = dmy.match(texto);
    if (r.hasMatch()) {
        d = r.captured(1).toInt();
        m = r.captured(2).toInt();
        if (!diaPrimero) std::swap(d, m);
        a = r.captured(3).toInt();
        if (!r.captured(4).isEmpty()) {
            h = r.captured(4).toInt();
            mi = r.captured(5).toInt();
            s = r.captured(6).isEmpty() ? 0 : r.captured(6).toInt();
            fraccion = Fraccion(r.captured(7), r.captured(8));
            const QString ap = r.captured(9).toLower();
            if (!ap.isEmpty()) {
                if (h < 1 || h > 12) return QString();
                if (ap.startsWith('p') && h != 12) h += 12;
                if (ap.startsWith('a') && h == 12) h = 0;
            }
        }
    } else {
        r = ymd.match(texto);
        if (!r.hasMatch()) return QString();
        a = r.captured(1).toInt();
        m = r.captured(2).toInt();
        d = r.captured(3).toInt();
        if (!r.captured(4).isEmpty()) {
            h = r.captured(4).toInt();
            mi = r.captured(5).toInt();
            s = r.captured(6).isEmpty() ? 0 : r.captured(6).toInt();
            fraccion = Fraccion(r.captured(7), r.captured(8));
        }
    }
    return IsoConFraccion(a, m, d, h, mi, s, fraccion);
}


QString FechaDeLiteral(QStringView texto) {
    if (texto.size() < 10 || texto.size() > 40) return QString();
    const QStringView cuerpo = texto.mid(1, texto.size() - 2);
    if (!texto[1].isDigit() && !texto[1].isSpace()) return QString();  // no date begins so
    if (cuerpo.contains(QLatin1Char('\''))) return QString();
    return FechaIso(cuerpo.toString(), true);
}

namespace {

bool EsBlanco(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'); }
QStringView SinBlancos(QStringView v) {
    while (!v.isEmpty() && EsBlanco(v.front())) v = v.mid(1);
    while (!v.isEmpty() && EsBlanco(v.back())) v.chop(1);
    return v;
}
bool Cifra(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// The server's reading of a text into a datetime, day first: the compact forms
// (yyyymmdd, yymmdd, yyyy), d/m/y (y of two or four digits; "/", "-" or "."),
// yyyy-m-d, each with a time h:mm[:ss[.fff | :mmm]] [AM | PM] after a blank (or "T"
// after the ISO form), a time alone (on 1/1/1900), or nothing at all (1/1/1900).
struct LectorFecha {
    QStringView s;
    qsizetype i = 0;
    bool Fin() const { return i >= s.size(); }
    QChar C() const { return i < s.size() ? s[i] : QChar(); }
    // Digits (at most `maximo`): their value and count.
    int Cifras(int maximo, int* v) {
        int n = 0;
        *v = 0;
        while (i < s.size() && n < maximo && Cifra(s[i])) {
            *v = *v * 10 + (s[i].unicode() - '0');
            ++i;
            ++n;
        }
        return n;
    }
    // A time from here: h:mm[:ss[.fff | :mmm]] [AM | PM | a.m. | p.m.]; false when there
    // is none. `*fraccion`: the digits of the seconds' fraction (after a point, at most
    // three: tenths, hundredths, thousandths; after a colon, thousandths: ":1" and ":001"
    // are both one thousandth).
    bool Hora(int* h, int* mi, int* sg, QString* fraccion, bool* fueraDeRango) {
        *sg = 0;
        if (Cifras(2, h) == 0 || C() != QLatin1Char(':')) return false;
        ++i;
        if (Cifras(2, mi) == 0) return false;
        if (C() == QLatin1Char(':')) {
            ++i;
            if (Cifras(2, sg) == 0) return false;
            const bool punto = C() == QLatin1Char('.');
            if (punto || C() == QLatin1Char(':')) {
                ++i;
                const qsizetype desde = i;
                int f = 0;
                const int n = Cifras(4, &f);
                if (n == 0 || n > 3) return false;
                *fraccion = punto ? s.mid(desde, n).toString() : QString::number(f).rightJustified(3, QLatin1Char('0'));
            }
        }
        while (!Fin() && EsBlanco(C())) ++i;
        if (!Fin()) {
            const QStringView resto = s.mid(i);
            const bool pm = resto.startsWith(QLatin1Char('p'), Qt::CaseInsensitive);
            const bool am = resto.startsWith(QLatin1Char('a'), Qt::CaseInsensitive);
            if (!am && !pm) return false;
            static const char* const formas[] = {"AM", "PM", "A.M.", "P.M.", "A.M", "P.M"};
            bool leida = false;
            for (const char* f : formas)
                if (resto.compare(QLatin1String(f), Qt::CaseInsensitive) == 0) leida = true;
            if (!leida) return false;
            i = s.size();
            if (*h < 1 || *h > 12) *fueraDeRango = true;
            else if (pm && *h != 12) *h += 12;
            else if (am && *h == 12) *h = 0;
        }
        return true;
    }
};

}  // namespace

int LeerFechaServidor(QStringView texto, QString* iso) {
    const QStringView s = SinBlancos(texto);
    if (s.isEmpty()) {
        *iso = QStringLiteral("1900-01-01 00:00:00");
        return 0;
    }
    LectorFecha l{s};
    int a = 1900, m = 1, d = 1, h = 0, mi = 0, sg = 0;
    QString fraccion;
    bool fuera = false;
    bool hora = false;  // a time may follow
    int v1 = 0;
    const int n1 = l.Cifras(9, &v1);
    const QChar sep = l.C();
    if (n1 > 0 && (sep == QLatin1Char('/') || sep == QLatin1Char('-') || sep == QLatin1Char('.'))) {
        ++l.i;
        int v2 = 0, v3 = 0;
        const int n2 = l.Cifras(2, &v2);
        if (n2 == 0 || (l.C() != QLatin1Char('/') && l.C() != QLatin1Char('-') && l.C() != QLatin1Char('.'))) return 241;
        ++l.i;
        const int n3 = l.Cifras(4, &v3);
        if (n1 == 4 && n3 >= 1 && n3 <= 2) {
            a = v1, m = v2, d = v3;
        } else if (n1 <= 2 && (n3 == 4 || n3 == 2)) {
            d = v1, m = v2, a = n3 == 4 ? v3 : (v3 < 50 ? 2000 + v3 : 1900 + v3);
        } else {
            return 241;
        }
        hora = true;
    } else if (n1 > 0 && sep == QLatin1Char(':')) {
        l.i = 0;  // a time alone
    } else if (n1 == 8 || n1 == 6) {
        const int y = v1 / 10000;  // the year's digits
        a = n1 == 8 ? y : (y < 50 ? 2000 + y : 1900 + y);
        m = (v1 / 100) % 100;
        d = v1 % 100;
        hora = true;
    } else if (n1 == 4 && (l.Fin() || EsBlanco(l.C()))) {
        a = v1;
        hora = true;
    } else {
        return 241;
    }
    if (hora && !l.Fin()) {
        const bool t = l.C() == QLatin1Char('T') && n1 == 4;
        if (!t && !EsBlanco(l.C())) return 241;
        while (!l.Fin() && EsBlanco(l.C())) ++l.i;
        if (t) ++l.i;
    }
    if (!l.Fin() && !l.Hora(&h, &mi, &sg, &fraccion, &fuera)) return 241;
    if (!l.Fin()) return 241;
    if (fuera || !QDate::isValid(a, m, d) || a < 1753 || !HoraValida(h, mi, sg)) return 242;
    // (the fraction to the datetime's ticks: 9999-12-31 23:59:59.999 is out of range)
    *iso = IsoConFraccion(a, m, d, h, mi, sg, fraccion);
    return iso->isEmpty() ? 242 : 0;
}

namespace {

// The server's refusals of a conversion: its error number, SQL state, and how its
// message begins (a registered conversion's error is known again by it).
const struct {
    int nativo;
    const char* estado;
    const char* inicio;
} kRechazos[] = {
    {241, "22007", "Conversion failed when converting date and/or time"},
    {242, "22008", "The conversion of a varchar data type to a datetime data type"},
    {242, "22008", "The conversion of a varchar data type to a smalldatetime data type"},
    {295, "22007", "Conversion failed when converting character string to smalldatetime"},
    {298, "22008", "The conversion from datetime data type to smalldatetime data type"},
    {245, "22018", "Conversion failed when converting the varchar value"},
    {244, "22003", "The conversion of the varchar value"},  // (told from 248 by its INT1 / INT2 column)
    {248, "22003", "The conversion of the varchar value"},
    {8114, "22018", "Error converting data type varchar to"},
    {235, "22018", "Cannot convert a char value to money"},
    {8115, "22003", "Arithmetic overflow error converting"},
    {220, "22003", "Arithmetic overflow error for data type"},
    {232, "22003", "Arithmetic overflow error for type"},
    {517, "22008", "Adding a value to a 'datetime' column caused an overflow"},
    {8134, "22012", "Divide by zero error encountered"},
};

ErrorConversion Error(int nativo, const QString& mensaje) {
    ErrorConversion e;
    e.nativo = nativo;
    for (const auto& r : kRechazos)
        if (r.nativo == nativo) e.estado = QString::fromLatin1(r.estado);
    e.mensaje = mensaje;
    return e;
}

// An integer as the server reads one from a text: blanks around it, a sign, digits.
// `*desborde`: digits only, but more than a bigint holds.
bool LeerEntero(QStringView s, qlonglong* v, bool* desborde = nullptr) {
    qsizetype i = 0;
    bool negativo = false;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) negativo = s[i++] == QLatin1Char('-');
    if (i >= s.size()) return false;
    constexpr unsigned long long kLimite = 9223372036854775808ULL;  // the magnitude of the least bigint
    unsigned long long r = 0;
    bool grande = false;
    for (; i < s.size(); ++i) {
        if (!Cifra(s[i])) return false;
        const unsigned cifra = static_cast<unsigned>(s[i].unicode() - '0');
        // (checked before it is multiplied: 20 digits would wrap around)
        if (grande || r > (kLimite - cifra) / 10) grande = true;
        else r = r * 10 + cifra;
    }
    if (grande || (!negativo && r > kLimite - 1)) {
        if (desborde) *desborde = true;
        return false;
    }
    *v = negativo ? static_cast<qlonglong>(0 - r) : static_cast<qlonglong>(r);
    return true;
}

// The range of a whole number's reading, and the server's refusal of a text beyond it.
bool EnRangoEntero(Lectura l, qlonglong v) {
    switch (l) {
        case Lectura::Entero: return v >= -2147483648LL && v <= 2147483647LL;
        case Lectura::EnteroCorto: return v >= -32768 && v <= 32767;
        case Lectura::Byte: return v >= 0 && v <= 255;
        default: return true;
    }
}

// A decimal number: a sign, digits with a point among them (none after an exponent).
bool LeerDecimal(QStringView s, bool exponente) {
    qsizetype i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) ++i;
    int cifras = 0;
    while (i < s.size() && Cifra(s[i])) ++i, ++cifras;
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < s.size() && Cifra(s[i])) ++i, ++cifras;
    }
    if (cifras == 0) return false;
    if (exponente && i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ++i;
        if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) ++i;
        int e = 0;
        while (i < s.size() && Cifra(s[i])) ++i, ++e;
        if (e == 0) return false;
    }
    return i == s.size();
}

QString NombreEntero(Lectura l) {
    switch (l) {
        case Lectura::Bit: return QStringLiteral("bit");
        case Lectura::EnteroCorto: return QStringLiteral("smallint");
        case Lectura::Byte: return QStringLiteral("tinyint");
        case Lectura::EnteroLargo: return QStringLiteral("bigint");
        default: return QStringLiteral("int");
    }
}

QString SinMas(QStringView s) { return (s.startsWith(QLatin1Char('+')) ? s.mid(1) : s).toString(); }

// The currency symbols the server takes in a text read as money (its documentation's
// list): $, ¢, £, ¤, ¥, the Bengali rupee marks, the baht and riel signs, U+20A0 to
// U+20B1 (€ among them), the rial sign, the small and full-width dollar, the
// full-width cent, pound, yen and won. They stand for no amount: skipped, as "$".
bool EsSimboloMoneda(QChar c) {
    switch (c.unicode()) {
        case 0x0024: case 0x00A2: case 0x00A3: case 0x00A4: case 0x00A5: case 0x09F2: case 0x09F3: case 0x0E3F:
        case 0x17DB: case 0xFDFC: case 0xFE69: case 0xFF04: case 0xFFE0: case 0xFFE1: case 0xFFE5: case 0xFFE6: return true;
        default: return c.unicode() >= 0x20A0 && c.unicode() <= 0x20B1;
    }
}

}  // namespace

bool ErrorDeMensaje(const QString& mensaje, ErrorConversion* error) {
    for (const auto& r : kRechazos)
        if (mensaje.startsWith(QLatin1String(r.inicio))) {
            // a smallint's or a tinyint's overflow, worded as an int's but for its column
            const bool corto = mensaje.contains(QLatin1String("overflowed an INT"));
            if ((r.nativo == 244 && !corto) || (r.nativo == 248 && corto)) continue;
            *error = Error(r.nativo, mensaje);
            return true;
        }
    return false;
}

bool EnteroDeNumero(QStringView v, Lectura lectura, qint64* r, ErrorConversion* error) {
    const bool flotante = v.contains(QLatin1Char('e')) || v.contains(QLatin1Char('E'));
    const bool decimal = !flotante && v.contains(QLatin1Char('.'));
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) {
        if (error) *error = ErrorConversion{};
        return false;
    }
    const double cortado = std::trunc(d);
    qint64 minimo = -2147483648LL, maximo = 2147483647LL;
    QString nombre = QStringLiteral("int");
    if (lectura == Lectura::EnteroCorto) minimo = -32768, maximo = 32767, nombre = QStringLiteral("smallint");
    if (lectura == Lectura::Byte) minimo = 0, maximo = 255, nombre = QStringLiteral("tinyint");
    if (lectura == Lectura::EnteroLargo)
        minimo = std::numeric_limits<qint64>::min(), maximo = std::numeric_limits<qint64>::max(), nombre = QStringLiteral("bigint");
    // (a decimal's or whole number's digits read exactly: a bigint's ends are beyond a real's)
    EnteroAncho exacto = 0;
    const QByteArray cifras = v.toLatin1();
    const bool fuera = flotante || !CifrasDeTexto(cifras.constData(), static_cast<int>(cifras.size()), 0, true, &exacto)
                           ? !(cortado >= static_cast<double>(minimo) && cortado <= static_cast<double>(maximo) &&
                               cortado < 9223372036854775808.0)  // (2^63: the real of a bigint's maximum)
                           : exacto < minimo || exacto > maximo;
    if (fuera) {
        QString m;
        if (flotante)
            m = QStringLiteral("Arithmetic overflow error for type %1, value = %2.").arg(nombre, QString::number(d, 'f', 6));
        else if (!decimal && d <= 2147483647.0 && lectura != Lectura::Entero)
            m = QStringLiteral("Arithmetic overflow error for data type %1, value = %2.").arg(nombre, v.toString());
        else
            m = QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(nombre);
        ErrorConversion e;
        ErrorDeMensaje(m, &e);
        e.mensaje = m;
        if (error) *error = e;
        return false;
    }
    *r = flotante ? static_cast<qint64>(cortado) : static_cast<qint64>(exacto);
    return true;
}

bool ConvertirNumero(QStringView v, Lectura lectura, QString* valor, ErrorConversion* error) {
    switch (lectura) {
        case Lectura::Texto: *valor = v.toString(); return true;
        case Lectura::Entero:
        case Lectura::EnteroCorto:
        case Lectura::Byte:
        case Lectura::EnteroLargo: {
            qint64 n = 0;
            if (!EnteroDeNumero(v, lectura, &n, error)) return false;
            *valor = QString::number(n);
            return true;
        }
        case Lectura::Bit: {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok) break;
            *valor = d != 0 ? QStringLiteral("1") : QStringLiteral("0");
            return true;
        }
        case Lectura::Flotante: {
            // (as the engine reads it: "5." and ".5" are 5 and 0.5)
            QString t = v.toString();
            if (t.startsWith(QLatin1Char('.'))) t.prepend(QLatin1Char('0'));
            if (t.endsWith(QLatin1Char('.'))) t.append(QLatin1Char('0'));
            bool ok = false;
            t.toDouble(&ok);
            if (!ok) break;
            *valor = std::move(t);
            return true;
        }
        default: break;
    }
    if (error) *error = ErrorConversion{};
    return false;
}

bool ConvertirLiteral(QStringView escrito, Lectura lectura, QString* valor, ErrorConversion* error) {
    // (a number as written: no quote)
    if (!escrito.isEmpty() && (escrito[0].isDigit() || escrito[0] == QLatin1Char('.'))) return ConvertirNumero(escrito, lectura, valor, error);
    switch (lectura) {
        case Lectura::Texto: *valor = ValorDeLiteral(escrito); return true;
        case Lectura::FechaSiParece: {
            const QString iso = FechaDeLiteral(escrito);
            *valor = iso.isEmpty() ? ValorDeLiteral(escrito) : iso;
            return true;
        }
        default: {
            // (a date or a number holds no quote: its contents are read where they are)
            const QStringView cuerpo = CuerpoDeLiteral(escrito);
            // (looked for character by character: most are a few characters long)
            if (std::find(cuerpo.begin(), cuerpo.end(), QLatin1Char('\'')) == cuerpo.end())
                return ConvertirTexto(cuerpo, lectura, valor, error);
            return ConvertirTexto(ValorDeLiteral(escrito), lectura, valor, error);
        }
    }
}

bool ConvertirTexto(QStringView cuerpo, Lectura lectura, QString* valor, ErrorConversion* error) {
    ErrorConversion e;
    switch (lectura) {
        case Lectura::Texto:
        case Lectura::FechaSiParece: *valor = cuerpo.toString(); return true;
        case Lectura::Fecha: {
            const int n = LeerFechaServidor(cuerpo, valor);
            if (n == 0) return true;
            e = n == 242 ? Error(242, QStringLiteral("The conversion of a varchar data type to a datetime data type resulted in an out-of-range value."))
                         : Error(241, QStringLiteral("Conversion failed when converting date and/or time from character string."));
            break;
        }
        case Lectura::Entero:
        case Lectura::EnteroCorto:
        case Lectura::Byte:
        case Lectura::EnteroLargo:
        case Lectura::Bit: {
            const QStringView s = SinBlancos(cuerpo);
            qlonglong v = 0;
            bool desborde = false;
            if (s.isEmpty() || LeerEntero(s, &v, &desborde)) {
                if (EnRangoEntero(lectura, v)) {
                    *valor = QString::number(lectura == Lectura::Bit ? (v != 0 ? 1 : 0) : v);
                    return true;
                }
                desborde = true;
            }
            if (desborde && lectura != Lectura::Bit) {
                // digits beyond the type's range
                switch (lectura) {
                    case Lectura::EnteroCorto:
                    case Lectura::Byte:
                        e = Error(244, QStringLiteral("The conversion of the varchar value '%1' overflowed an %2 column. Use a larger integer column.")
                                           .arg(cuerpo.toString(), lectura == Lectura::Byte ? QStringLiteral("INT1") : QStringLiteral("INT2")));
                        break;
                    case Lectura::EnteroLargo: e = Error(8114, QStringLiteral("Error converting data type varchar to bigint.")); break;
                    default:
                        e = Error(248, QStringLiteral("The conversion of the varchar value '%1' overflowed an int column.").arg(cuerpo.toString()));
                        break;
                }
                break;
            }
            if (lectura == Lectura::Bit && (s.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
                                            s.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)) {
                *valor = s.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? QStringLiteral("1") : QStringLiteral("0");
                return true;
            }
            e = Error(245, QStringLiteral("Conversion failed when converting the varchar value '%1' to data type %2.")
                                  .arg(cuerpo.toString(), NombreEntero(lectura)));
            break;
        }
        case Lectura::Decimal: {
            const QStringView s = SinBlancos(cuerpo);
            if (!s.isEmpty() && LeerDecimal(s, false)) {
                *valor = SinMas(s);
                return true;
            }
            e = Error(8114, QStringLiteral("Error converting data type varchar to numeric."));
            break;
        }
        case Lectura::Flotante: {
            const QStringView s = SinBlancos(cuerpo);
            if (s.isEmpty()) {
                *valor = QStringLiteral("0");
                return true;
            }
            if (LeerDecimal(s, true)) {
                *valor = SinMas(s);
                return true;
            }
            e = Error(8114, QStringLiteral("Error converting data type varchar to float."));
            break;
        }
        case Lectura::Moneda: {
            QStringView s = SinBlancos(cuerpo);
            if (s.isEmpty()) {
                *valor = QStringLiteral("0");
                return true;
            }
            QString sinSimbolo;
            for (const QChar c : s)
                if (!EsSimboloMoneda(c) && c != QLatin1Char(',')) sinSimbolo += c;
            if (LeerDecimal(sinSimbolo, false)) {
                *valor = SinMas(sinSimbolo);
                return true;
            }
            e = Error(235, QStringLiteral("Cannot convert a char value to money. The char value has incorrect syntax."));
            break;
        }
    }
    if (error) *error = e;
    return false;
}

}  // namespace ado::dialecto
