/*
 * Gathers the text helpers the access layer uses: case-insensitive search and replace, number and
 * variant conversion passed on to the vb and LibFunciones routines, apostrophe doubling for SQL
 * literals, and a checker for numeric dates with an optional time. The functions share no state
 * except the LibFunciones instances held in function-local statics.
 */
#include "database/DB_Dll_Texto.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>
#include <cmath>

#include "platform/lib/Caracteres.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/ValorTexto.h"
#include "platform/lib/vb.h"

namespace dbtexto {

bool Contiene(const QString& texto, const QString& buscar) {
    return texto.contains(buscar, Qt::CaseInsensitive);
}

QString Reemplazar(const QString& texto, const QString& buscar, const QString& reemplazo) {
    // An empty search text would match between every pair of characters, so the text is returned
    // unchanged instead.
    if (buscar.isEmpty()) return texto;
    QString r = texto;
    r.replace(buscar, reemplazo, Qt::CaseInsensitive);
    return r;
}

QString QuitarMarcaAdmin(QString texto) {
    // Most statements hold no "@" at all: nothing to look for then.
    if (!vb::TieneAscii(texto, '@')) return texto;
    return Reemplazar(texto, QStringLiteral("@Admin_"), QString());
}

double Val(const QString& texto) { return vb::Val(texto); }

QString NumeroTexto(double valor) { return vb::NumeroTexto(valor); }

QString ComoTexto(const QVariant& valor) {
    if (!valor.isValid() || valor.isNull()) return QString();
    // Floating values go through NumeroTexto so they read in the workstation's number form;
    // integers and other types use QVariant's own text, so 8 and "8" give the same result.
    switch (valor.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return NumeroTexto(valor.toDouble());
        default:
            return valor.toString();
    }
}

QString TextoDeValor(const QVariant& valor) { return vb::ValorTexto(valor); }

QString DuplicarApostrofes(const QString& texto) {
    if (!vb::TieneAscii(texto, '\'')) return texto;
    QString r = texto;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return r;
}

double TextoAMoneda(const QString& texto) {
    // Built on the first call and reused after that; C++ makes the setup of a function-local
    // static thread-safe.
    static const LibFunciones lib;
    return lib.TextoAMoneda(texto);
}

int CantidadPalabras(const QString& texto) {
    static const LibFunciones lib;
    return lib.CantidadPalabras(texto);
}

bool EsFecha(const QString& texto, QDate* fecha) {
    static const QRegularExpression dma(QStringLiteral(
        "^\\s*(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{2}|\\d{4})(\\s+\\d{1,2}:\\d{2}(:\\d{2})?)?\\s*$"));
    static const QRegularExpression amd(QStringLiteral(
        "^\\s*(\\d{4})([/.-])(\\d{1,2})\\2(\\d{1,2})((\\s+|T)\\d{1,2}:\\d{2}(:\\d{2}(\\.\\d+)?)?)?\\s*$"));
    int d = 0, m = 0, a = 0;
    QString hora;
    // Both patterns use the back-reference \2, so both separators must be the same: "1/2-2024"
    // matches neither pattern. Only the second pattern allows a "T" before the time.
    if (auto r = dma.match(texto); r.hasMatch()) {
        d = r.captured(1).toInt();
        m = r.captured(3).toInt();
        a = r.captured(4).toInt();
        // Two-digit years turn over at 30: "29" becomes 2029 and "30" becomes 1930.
        if (r.captured(4).size() == 2) a += a < 30 ? 2000 : 1900;
        hora = r.captured(5).trimmed();
    } else if (auto r2 = amd.match(texto); r2.hasMatch()) {
        a = r2.captured(1).toInt();
        m = r2.captured(3).toInt();
        d = r2.captured(4).toInt();
        hora = r2.captured(5).trimmed();
        if (hora.startsWith(u'T')) hora.remove(0, 1);
    } else {
        return false;
    }
    // QDate rejects days that cannot exist, so "31/02/2024" fails here even though the pattern
    // matched.
    const QDate f(a, m, d);
    if (!f.isValid()) return false;
    if (!hora.isEmpty()) {
        const QStringList p = hora.split(u':');
        const int h = p.value(0).toInt(), mi = p.value(1).toInt();
        const double se = p.value(2).toDouble();
        // The patterns only limit digit counts; these bounds reject times such as "24:00" or
        // "10:60". Fractional seconds such as "59.5" pass.
        if (h > 23 || mi > 59 || se >= 60) return false;
    }
    if (fecha) *fecha = f;
    return true;
}

}  // namespace dbtexto
