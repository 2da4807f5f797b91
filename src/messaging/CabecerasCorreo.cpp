#include "messaging/CabecerasCorreo.h"

#include <QUrl>

#include <vector>

namespace {

bool EsAscii(const QString& t) {
    for (QChar c : t)
        if (c.unicode() > 126 || c.unicode() < 32) return false;
    return true;
}

// A header value on one line: no CR, LF or other control characters.
QString UnaLinea(const QString& t) {
    QString r;
    for (QChar c : t) r += (c.unicode() < 32 || c.unicode() == 127) ? QChar(' ') : c;
    return r.trimmed();
}

// A run of characters as one Q encoded word: letters and digits as they are, a blank
// as "_", every other byte as "=XX" (what a phrase allows too).
QString PalabraQ(const std::vector<QByteArray>& caracteres, size_t desde, size_t hasta) {
    QString r = QStringLiteral("=?UTF-8?Q?");
    for (size_t k = desde; k < hasta; ++k)
        for (const char b : caracteres[k]) {
            const auto u = static_cast<unsigned char>(b);
            if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) r += QChar(u);
            else if (u == ' ') r += u'_';
            else r += QStringLiteral("=%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        }
    return r + QStringLiteral("?=");
}

// RFC 2047 encoded words (UTF-8), cut on character boundaries, one per line of the
// folded header (each within the 75-character limit of a word). Words are base64 (B)
// of at most 45 bytes; a word followed by another holds a multiple of 3 bytes, so that
// it ends without padding: readers that join the words of a header before decoding
// them read it right too. Where no such cut exists (one ASCII letter among three-byte
// characters), the word is written in the Q form instead.
QString PalabrasCodificadas(const QString& t) {
    std::vector<QByteArray> caracteres;
    for (int i = 0; i < t.size(); ++i) {
        QString c = t.mid(i, 1);
        if (t.at(i).isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate()) c = t.mid(i++, 2);
        caracteres.push_back(c.toUtf8());
    }
    auto palabraB = [&](size_t desde, size_t hasta) {
        QByteArray b;
        for (size_t k = desde; k < hasta; ++k) b += caracteres[k];
        return QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(b.toBase64()) + QStringLiteral("?=");
    };
    QStringList palabras;
    size_t i = 0;
    while (i < caracteres.size()) {
        size_t j = i, mejor = i;
        qsizetype bytes = 0;
        while (j < caracteres.size() && bytes + caracteres[j].size() <= 45) {
            bytes += caracteres[j++].size();
            if (bytes % 3 == 0) mejor = j;
        }
        if (j == caracteres.size()) {
            palabras << palabraB(i, j);
            i = j;
        } else if (mejor > i) {
            palabras << palabraB(i, mejor);
            i = mejor;
        } else {
            // Q form: at most 63 characters between "=?UTF-8?Q?" and "?=".
            size_t k = i;
            qsizetype largo = 0;
            while (k < caracteres.size()) {
                qsizetype costo = 0;
                for (const char b : caracteres[k]) {
                    const auto u = static_cast<unsigned char>(b);
                    costo += ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ') ? 1 : 3;
                }
                if (largo + costo > 63) break;
                largo += costo;
                ++k;
            }
            palabras << PalabraQ(caracteres, i, k);
            i = k;
        }
    }
    return palabras.join(QStringLiteral("\r\n "));
}

// Whether a text holds what a reader would take for the start of an encoded word: such
// a text is always encoded, so that it reads back as typed.
bool PareceCodificada(const QString& t) { return t.contains(QLatin1String("=?")); }

// An unstructured header value (the subject): as it is when it is ASCII, its line
// stays short and nothing in it looks encoded, else as encoded words folded one to a
// line.
QString Codificar(const QString& t, qsizetype largoNombre = 9) {
    if (EsAscii(t) && largoNombre + t.size() <= 78 && !PareceCodificada(t)) return t;
    return PalabrasCodificadas(t);
}

bool EsAtext(QChar c) {
    if (c.isLetterOrNumber() && c.unicode() < 128) return true;
    return QStringLiteral("!#$%&'*+-/=?^_`{|}~ ").contains(c);
}

bool EsAtomo(const QString& palabra) {
    if (palabra.isEmpty()) return false;
    for (QChar c : palabra)
        if (c == QLatin1Char(' ') || !EsAtext(c)) return false;
    return true;
}

// A display name as a phrase. An ASCII name: its plain words as they are, or, with
// special characters (a comma, a dot, "@"...), the whole as a quoted string. A name
// beyond ASCII: its plain words as they are and each run of the other words as
// encoded words, so that the blanks between them stay where they were.
QString Frase(QString nombre) {
    if (nombre.size() >= 2 && nombre.startsWith(QLatin1Char('"')) && nombre.endsWith(QLatin1Char('"'))) {
        // Already quoted: taken as the name it quotes.
        QString sinComillas;
        const QString dentro = nombre.mid(1, nombre.size() - 2);
        for (int i = 0; i < dentro.size(); ++i) {
            if (dentro.at(i) == QLatin1Char('\\') && i + 1 < dentro.size()) ++i;
            sinComillas += dentro.at(i);
        }
        nombre = sinComillas.trimmed();
    }
    if (nombre.isEmpty()) return nombre;
    // Readers decode what looks like an encoded word, even inside quotes.
    if (PareceCodificada(nombre)) return PalabrasCodificadas(nombre);
    const QStringList palabras = nombre.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (EsAscii(nombre)) {
        bool simple = true;
        for (const QString& p : palabras) simple = simple && EsAtomo(p);
        if (simple) return palabras.join(QLatin1Char(' '));
        QString q = nombre;
        q.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        q.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        // A quoted string is one line: one too long for it is encoded instead.
        if (q.size() <= 600) return QLatin1Char('"') + q + QLatin1Char('"');
        return PalabrasCodificadas(nombre);
    }
    QStringList partes, corrida;
    auto cerrar = [&] {
        if (corrida.isEmpty()) return;
        partes << PalabrasCodificadas(corrida.join(QLatin1Char(' ')));
        corrida.clear();
    };
    for (const QString& p : palabras) {
        if (EsAscii(p) && EsAtomo(p)) {
            cerrar();
            partes << p;
        } else {
            corrida << p;
        }
    }
    cerrar();
    return partes.join(QLatin1Char(' '));
}

// The address part of "Name <address>", or the text itself.
QString Direccion(const QString& t) {
    const QString s = t.trimmed();
    const int a = s.lastIndexOf(QLatin1Char('<'));
    const int b = s.lastIndexOf(QLatin1Char('>'));
    if (a >= 0 && b > a) return s.mid(a + 1, b - a - 1).trimmed();
    return s;
}

bool DireccionValida(const QString& d) {
    if (d.isEmpty() || d.size() > 254) return false;
    const int arroba = d.indexOf(QLatin1Char('@'));
    if (arroba <= 0 || arroba != d.lastIndexOf(QLatin1Char('@')) || arroba == d.size() - 1) return false;
    for (QChar c : d)
        if (c.unicode() <= 32 || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char(',') ||
            c == QLatin1Char(';') || c == QLatin1Char('"') || c.unicode() == 127)
            return false;
    return true;
}

// A mailbox header: an address, or a display name (quoted or encoded when needed) and
// the address.
QString Buzon(const QString& t) {
    const QString s = UnaLinea(t);
    const int a = s.lastIndexOf(QLatin1Char('<'));
    if (a < 0) return s;
    const QString nombre = Frase(s.left(a).trimmed());
    const QString direccion = QStringLiteral("<") + Direccion(s) + QStringLiteral(">");
    return nombre.isEmpty() ? direccion : nombre + QStringLiteral(" ") + direccion;
}

// Addresses of a header, folded onto new lines so that no line grows long.
QString ListaDirecciones(const QStringList& direcciones, qsizetype largoNombre) {
    QString r;
    qsizetype linea = largoNombre;
    for (int i = 0; i < direcciones.size(); ++i) {
        const QString& d = direcciones[i];
        if (i > 0) {
            r += QLatin1Char(',');
            ++linea;
            if (linea + 1 + d.size() > 78) {
                r += QStringLiteral("\r\n");
                linea = 0;
            }
            r += QLatin1Char(' ');
            ++linea;
        }
        r += d;
        linea += d.size();
    }
    return r;
}

// The file name parameter of an attachment: a quoted ASCII name, or the RFC 2231 form
// (UTF-8, percent-encoded), cut into numbered parts on lines of their own when long.
QByteArray ParametroNombre(const QString& nombre) {
    if (EsAscii(nombre) && !nombre.contains(QLatin1Char('"')) && !nombre.contains(QLatin1Char('\\')) &&
        !PareceCodificada(nombre) && nombre.size() <= 60)
        return "filename=\"" + nombre.toLatin1() + "\"";
    const QByteArray codificado = QUrl::toPercentEncoding(nombre);
    if (codificado.size() <= 60) return "filename*=UTF-8''" + codificado;
    QByteArray r;
    int n = 0;
    for (qsizetype i = 0; i < codificado.size(); ++n) {
        qsizetype k = std::min<qsizetype>(60, codificado.size() - i);
        // A "%XX" escape is never cut.
        if (i + k < codificado.size()) {
            if (codificado.at(i + k - 1) == '%') k -= 1;
            else if (k >= 2 && codificado.at(i + k - 2) == '%') k -= 2;
        }
        if (n > 0) r += ";\r\n ";
        r += "filename*" + QByteArray::number(n) + "*=" + (n == 0 ? "UTF-8''" : "") + codificado.mid(i, k);
        i += k;
    }
    return r;
}

}  // namespace

namespace cabeceras_correo {

QString UnaLinea(const QString& t) { return ::UnaLinea(t); }
QString Asunto(const QString& motivo) { return Codificar(::UnaLinea(motivo)); }
QString Buzon(const QString& buzon) { return ::Buzon(buzon); }
QString Direccion(const QString& t) { return ::Direccion(t); }
bool DireccionValida(const QString& d) { return ::DireccionValida(d); }
QString ListaDirecciones(const QStringList& direcciones, qsizetype largoNombre) {
    return ::ListaDirecciones(direcciones, largoNombre);
}
QByteArray ParametroNombre(const QString& nombre) { return ::ParametroNombre(nombre); }

}  // namespace cabeceras_correo
