/*
 * Turns numbers, dates, times, booleans and other QVariant values into the single default text
 * form described in the header. NumeroTexto handles doubles, and ValorTextoDeOtroTipo dispatches
 * on the variant's type id. Floating types go back to NumeroTexto, and byte arrays go through the
 * code-page decoder.
 */
#include "platform/lib/ValorTexto.h"

#include "platform/lib/Texto1252.h"
#include "platform/lib/vb.h"

#include <QDateTime>

#include <cmath>

namespace vb {

QString NumeroTexto(double valor) {
    if (std::isnan(valor)) return QStringLiteral("NaN");
    if (std::isinf(valor)) return valor < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
    if (valor == 0) return QStringLiteral("0");
    // Fifteen significant digits; 'g' switches to exponent form for very large or very small
    // values, so 1e15 comes out as "1e+15".
    QString t = QString::number(valor, 'g', 15);
    // 1e+15 -> 1E+15, as the run-time writes an exponent.
    const int e = t.indexOf('e');
    if (e >= 0) {
        QString mantisa = t.left(e);
        QString exponente = t.mid(e + 1);
        const QChar signo = exponente.at(0);
        exponente = exponente.mid(1);
        while (exponente.size() > 2 && exponente.startsWith('0')) exponente.remove(0, 1);
        t = mantisa + "E" + signo + exponente;
    }
    const QString punto = PuntoDecimal();
    // Only the point Qt wrote is swapped for the locale's separator; no group separators are ever
    // added.
    if (punto != ".") t.replace('.', punto);
    return t;
}

QString ValorTextoDeOtroTipo(const QVariant& valor) {
    if (!valor.isValid() || valor.isNull()) return QString();
    switch (valor.typeId()) {
        case QMetaType::QString: return valor.toString();
        case QMetaType::QChar: return QString(valor.toChar());
        case QMetaType::QByteArray: return texto1252::Decodificar(valor.toByteArray());
        case QMetaType::Bool: return valor.toBool() ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::SChar: return QString::number(valor.toInt());
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::UChar: return QString::number(valor.toUInt());
        case QMetaType::Long:
        case QMetaType::LongLong: return QString::number(valor.toLongLong());
        case QMetaType::ULong:
        case QMetaType::ULongLong: return QString::number(valor.toULongLong());
        case QMetaType::Double:
        case QMetaType::Float: return NumeroTexto(valor.toDouble());
        case QMetaType::QDate: return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        case QMetaType::QTime: return valor.toTime().toString(QStringLiteral("HH:mm:ss"));
        case QMetaType::QDateTime: {
            const QDateTime f = valor.toDateTime();
            if (!f.isValid()) return QString();
            const QTime h = f.time();
            // Midnight means no time part; milliseconds are not looked at by this test.
            const bool medianoche = h.hour() == 0 && h.minute() == 0 && h.second() == 0;
            // On the base day a non-midnight value prints as the time alone; at midnight it prints
            // as the date 30/12/1899.
            if (f.date() == QDate(1899, 12, 30) && !medianoche) return h.toString(QStringLiteral("HH:mm:ss"));
            const QDate d = f.date();
            // The fixed-width path below writes exactly four year digits, so years outside
            // 1000..9999 go through Qt's own formatting.
            if (d.year() < 1000 || d.year() > 9999) {
                QString t = d.toString(QStringLiteral("dd/MM/yyyy"));
                if (!medianoche) t += ' ' + h.toString(QStringLiteral("HH:mm:ss"));
                return t;
            }
            // dd/MM/yyyy[ HH:mm:ss], written digit by digit (lists write one per row)
            QString t(medianoche ? 10 : 19, Qt::Uninitialized);
            QChar* p = t.data();
            // Writes the last n digits of v right to left into the next n places and moves p past
            // them; 7 with n = 2 gives "07".
            auto cifras = [&p](int v, int n) {
                for (int k = n - 1; k >= 0; --k, v /= 10) p[k] = QLatin1Char(static_cast<char>('0' + v % 10));
                p += n;
            };
            cifras(d.day(), 2);
            *p++ = QLatin1Char('/');
            cifras(d.month(), 2);
            *p++ = QLatin1Char('/');
            cifras(d.year(), 4);
            if (!medianoche) {
                *p++ = QLatin1Char(' ');
                cifras(h.hour(), 2);
                *p++ = QLatin1Char(':');
                cifras(h.minute(), 2);
                *p++ = QLatin1Char(':');
                cifras(h.second(), 2);
            }
            return t;
        }
        default: {
            bool ok = false;
            const double d = valor.toDouble(&ok);
            // Other types that convert to a double print as numbers; anything else uses Qt's own
            // text conversion.
            if (ok && valor.canConvert<double>() && valor.typeId() != QMetaType::QString) return NumeroTexto(d);
            return valor.toString();
        }
    }
}

}  // namespace vb
