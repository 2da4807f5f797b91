// Literals and dates: the server's date forms read into the embedded engine's, and each
// literal left as written, read as a date, or made a parameter of the rewrite.
#include "platform/ado/dialecto_interno.h"

namespace ado::dialecto {

using namespace interno;
namespace interno {
// ---------------------------------------------------------------------------
// Dates
// ---------------------------------------------------------------------------

// "yyyy-mm-dd hh:mm:ss" (a year of four digits, the rest of two).
QString Iso(int a, int m, int d, int h, int mi, int s) {
    QString r(19, Qt::Uninitialized);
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
    return r;
}

bool HoraValida(int h, int mi, int s) { return h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0 && s < 60; }

}  // namespace interno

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
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d{1,7})?)?"
                       "\\s*((?:a|p)\\.?\\s?m\\.?)?)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ymd(
        QStringLiteral("^\\s*(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d{1,7})?)?)?\\s*$"));
    int a = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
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
            const QString ap = r.captured(7).toLower();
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
        }
    }
    if (!QDate::isValid(a, m, d) || a < 1753 || !HoraValida(h, mi, s)) return QString();
    return Iso(a, m, d, h, mi, s);
}

namespace interno {
// --- Literals ---------------------------------------------------------------

// The literal at `i` is the expression of CONVERT(type, expr, style).
bool ArgumentoDeConvertConEstilo(const Lista& L, int i) {
    const int coma = L.Ant(i);
    if (!L.EsTipo(coma, T::Coma)) return false;
    int abre = -1;
    for (int j = coma; j >= 0; --j)
        if (L[j].tipo == T::Abre && L[j].prof == L[i].prof - 1) {
            abre = j;
            break;
        }
    if (abre < 0 || !L.EsClave(L.Ant(abre), Clave::Convert)) return false;
    const int cierre = L.Cierre(abre);
    return cierre < L.size() && L.Comas(abre, cierre).size() == 2;
}

// The server's unambiguous compact form, yyyymmdd [hh:mm[:ss[.fff]]], as a date
// (empty when it is not one).
QString FechaCompacta(QStringView cuerpo) {
    {  // eight digits after the blanks, then the end or a blank, or it is none
        qsizetype i = 0;
        while (i < cuerpo.size() && cuerpo[i].isSpace()) ++i;
        for (int k = 0; k < 8; ++k, ++i)
            if (i >= cuerpo.size() || cuerpo[i].unicode() < '0' || cuerpo[i].unicode() > '9') return QString();
        if (i < cuerpo.size() && !cuerpo[i].isSpace()) return QString();
    }
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{4})(\\d{2})(\\d{2})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d{1,7})?)?)?\\s*$"));
    const QRegularExpressionMatch r = re.match(cuerpo);
    if (!r.hasMatch()) return QString();
    const int a = r.capturedView(1).toInt(), m = r.capturedView(2).toInt(), d = r.capturedView(3).toInt();
    const int h = r.capturedView(4).toInt(), mi = r.capturedView(5).toInt(), sg = r.capturedView(6).toInt();
    if (!QDate::isValid(a, m, d) || a < 1753 || !HoraValida(h, mi, sg)) return QString();
    return Iso(a, m, d, h, mi, sg);
}

// The date a literal's text (with its quotes) stands for, or an empty text when the
// literal is read as text: d/m/yyyy [h:mm[:ss]] and yyyy-mm-dd[Thh:mm:ss]; going into
// or compared with a date column (`columnaFecha`) also yyyymmdd [hh:mm[:ss]], and a
// blank text, which the server reads as its first day, 1/1/1900.
QString FechaDeLiteral(QStringView texto, bool columnaFecha) {
    if (texto.size() < 2 || texto.size() > 40) return QString();
    const QStringView cuerpo = texto.mid(1, texto.size() - 2);
    if (columnaFecha) {
        if (cuerpo.trimmed().isEmpty()) return QStringLiteral("1900-01-01 00:00:00");
        const QString compacta = FechaCompacta(cuerpo);
        if (!compacta.isEmpty()) return compacta;
    }
    if (texto.size() < 10) return QString();
    if (!texto[1].isDigit() && !texto[1].isSpace()) return QString();  // no date begins so
    if (cuerpo.contains(QLatin1Char('\''))) return QString();
    return FechaIso(cuerpo.toString(), true);
}

// The tokens of the statement's main select lists (their literals name result columns).
std::vector<std::pair<int, int>> ListasPrincipales(const Lista& L) {
    std::vector<std::pair<int, int>> r;
    const int p = L.Primero();
    if (L.EsClave(p, Clave::Insert)) return r;
    for (int i = p; i < L.size(); i = L.Sig(i)) {
        if (L[i].prof != L[p].prof || !EsClave(L[i], Clave::Select)) continue;
        int fin = L.size();
        for (int j = L.Sig(i); j < L.size(); j = L.Sig(j))
            if (L[j].prof == L[i].prof && EsClave(L[j], Clave::From)) {
                fin = j;
                break;
            }
        r.emplace_back(i, fin);
    }
    return r;
}

// "?n", the mark of the parameter n in the text (the first ones written once).
QString MarcaDeParametro(int n) {
    // "?1" to "?99" written once; each mark a text over them (nothing counted or copied)
    static const struct Marcas {
        char16_t texto[99 * 3];
        qsizetype ini[100], largo[100];
        Marcas() {
            qsizetype k = 0;
            for (int m = 1; m < 100; ++m) {
                ini[m] = k;
                texto[k++] = u'?';
                if (m >= 10) texto[k++] = static_cast<char16_t>(u'0' + m / 10);
                texto[k++] = static_cast<char16_t>(u'0' + m % 10);
                largo[m] = k - ini[m];
            }
        }
    } marcas;
    if (n >= 1 && n < 100) return QString::fromRawData(reinterpret_cast<const QChar*>(marcas.texto + marcas.ini[n]), marcas.largo[n]);
    return QStringLiteral("?") + QString::number(n);
}

void Literales(Lista& L) {
    std::vector<std::pair<int, int>> listas;
    if (L.parametrizar) {
        listas = ListasPrincipales(L);
        int literales = 0;
        for (int i = 0; i < L.size(); ++i) literales += L[i].tipo == T::Cadena ? 1 : 0;
        L.parametros.reserve(static_cast<size_t>(literales));
    }
    for (int i = 0; i < L.size(); ++i) {
        Tok& t = L[i];
        if (t.tipo != T::Cadena || t.borrado) continue;
        if (t.nacional) {
            t.nacional = false;
            t.texto = t.texto;  // already without the N
        }
        const bool conEstilo = t.destino != ClaseColumna::Texto && ArgumentoDeConvertConEstilo(L, i);
        if (L.parametrizar && t.ordinal >= 0) {
            bool enLista = false;
            for (const auto& [a, b] : listas) enLista = enLista || (i > a && i < b);
            if (t.valor && !enLista && !conEstilo) {
                // A value: a parameter, read as a date (when it looks like one) unless
                // it goes into or is compared with a text column.
                L.parametros.push_back({t.ordinal, t.destino == ClaseColumna::Texto   ? Lectura::Texto
                                                   : t.destino == ClaseColumna::Fecha ? Lectura::Fecha
                                                                                      : Lectura::FechaSiParece});
                t.texto = MarcaDeParametro(static_cast<int>(L.parametros.size()));
                continue;
            }
            L.fijos.emplace_back(t.ordinal, t.texto);
        }
        if (t.destino == ClaseColumna::Texto) continue;  // text into a text column stays as written
        if (conEstilo) continue;  // read with its own style
        const QString iso = FechaDeLiteral(t.texto.Vista(), t.destino == ClaseColumna::Fecha);
        if (!iso.isEmpty()) t.texto = '\'' + iso + '\'';
    }
}

}  // namespace interno

}  // namespace ado::dialecto
