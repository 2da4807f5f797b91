// The functions and the collation the translated statements rely on, registered on
// each SQLite connection: SQL Server's string and date functions with their own
// rules (LEN ignores trailing blanks, CHARINDEX and REPLACE ignore letter case,
// CONVERT styles...), the workstation clock as GETDATE(), a LIKE that ignores
// letter case beyond ASCII and knows [character classes], and the collation CI_AS.
#include "platform/ado/funciones.h"

#include "platform/ado/ado.h"
#include "platform/ado/cifras.h"
#include "platform/ado/codigos.h"
#include "platform/ado/conversiones.h"
#include "platform/ado/exactos.h"
#include "platform/ado/formato.h"
#include "platform/ado/valores.h"
#include "platform/entorno.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace ado::dialecto {
namespace {

const char* const kFormatoIso = "yyyy-MM-dd HH:mm:ss";
const char* const kFormatoIsoMs = "yyyy-MM-dd HH:mm:ss.zzz";

// --- values -------------------------------------------------------------------

bool Nulo(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

QString Texto(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void ResultadoTexto(sqlite3_context* c, const QString& s) {
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(c, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

void ResultadoError(sqlite3_context* c, const char* m) { sqlite3_result_error(c, m, -1); }

bool AlgunNulo(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (Nulo(argv[i])) return true;
    return false;
}

// Text of a value as SQL Server writes a number: integral reals without ".0".
QString TextoValor(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_FLOAT) {
        const double d = sqlite3_value_double(v);
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(static_cast<qlonglong>(d));
        return QString::number(d, 'g', 15);
    }
    return Texto(v);
}

// --- dates ----------------------------------------------------------------------

// A date as the engine keeps it ("yyyy-MM-dd HH:mm:ss", ".zzz" after it when its time
// has milliseconds), or a text the server reads as one.
QDateTime DeIso(const QString& t) {
    if (t.size() == 19 || (t.size() == 23 && t[19] == QLatin1Char('.'))) {
        QDateTime d = QDateTime::fromString(t, QLatin1String(t.size() == 19 ? kFormatoIso : kFormatoIsoMs));
        if (d.isValid()) return d;
    }
    const QString iso = FechaIso(t, true);
    if (iso.isEmpty()) return QDateTime();
    return QDateTime::fromString(iso, QLatin1String(iso.size() == 19 ? kFormatoIso : kFormatoIsoMs));
}

// A datetime as the engine keeps it: its milliseconds to the type's 1/300 s ticks,
// written only when there are some (so a value without them reads, compares and sorts
// as the ones stored before).
QString AIso(const QDateTime& d0) {
    const int ms = d0.time().msec();
    if (ms == 0) return d0.toString(QLatin1String(kFormatoIso));
    // (moved on the calendar alone: no local time's change of hour in between)
    const QDateTime d = QDateTime(d0.date(), d0.time(), Qt::UTC).addMSecs(MilisegundosDeFecha(ms) - ms);
    return d.toString(QLatin1String(d.time().msec() ? kFormatoIsoMs : kFormatoIso));
}

// A datetime's range: 1753-01-01 to 9999-12-31.
bool EnRangoDeFecha(const QDateTime& d) { return d.isValid() && d.date().year() >= 1753 && d.date().year() <= 9999; }

// A value read as a date: stored text, or a number of days since 1900-01-01 as
// SQL Server reads numbers. Invalid when it is neither.
QDateTime Fecha(sqlite3_value* v) {
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
        const double dias = sqlite3_value_double(v);
        // (far beyond any date, or no number: none)
        if (!(std::fabs(dias) < 1e8)) return QDateTime();
        const QDateTime base(QDate(1900, 1, 1), QTime(0, 0));
        return base.addMSecs(static_cast<qint64>(std::llround(dias * 86400.0)) * 1000);
    }
    if (t == SQLITE_TEXT) return DeIso(Texto(v).trimmed());
    return QDateTime();
}

const char* const kMeses[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString Hora12(const QDateTime& d, bool segundos) {
    int h = d.time().hour() % 12;
    if (h == 0) h = 12;
    QString r = QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char(' ')).arg(d.time().minute(), 2, 10, QLatin1Char('0'));
    if (segundos)
        r += QStringLiteral(":%1:%2").arg(d.time().second(), 2, 10, QLatin1Char('0')).arg(d.time().msec(), 3, 10, QLatin1Char('0'));
    return r + (d.time().hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

// A date written with a CONVERT style; empty when the style is unknown.
QString ConEstilo(const QDateTime& d, int estilo) {
    const QString mes = QString::fromLatin1(kMeses[d.date().month() - 1]);
    const QString dia2 = QStringLiteral("%1").arg(d.date().day(), 2, 10, QLatin1Char(' '));
    switch (estilo) {
        case 0: case 100: return QStringLiteral("%1 %2 %3 %4").arg(mes, dia2).arg(d.date().year()).arg(Hora12(d, false));
        case 9: case 109: return QStringLiteral("%1 %2 %3 %4").arg(mes, dia2).arg(d.date().year()).arg(Hora12(d, true));
        case 1: return d.toString(QStringLiteral("MM/dd/yy"));
        case 101: return d.toString(QStringLiteral("MM/dd/yyyy"));
        case 2: return d.toString(QStringLiteral("yy.MM.dd"));
        case 102: return d.toString(QStringLiteral("yyyy.MM.dd"));
        case 3: return d.toString(QStringLiteral("dd/MM/yy"));
        case 103: return d.toString(QStringLiteral("dd/MM/yyyy"));
        case 4: return d.toString(QStringLiteral("dd.MM.yy"));
        case 104: return d.toString(QStringLiteral("dd.MM.yyyy"));
        case 5: return d.toString(QStringLiteral("dd-MM-yy"));
        case 105: return d.toString(QStringLiteral("dd-MM-yyyy"));
        case 6: return d.toString(QStringLiteral("dd ")) + mes + d.toString(QStringLiteral(" yy"));
        case 106: return d.toString(QStringLiteral("dd ")) + mes + d.toString(QStringLiteral(" yyyy"));
        case 7: return mes + d.toString(QStringLiteral(" dd, yy"));
        case 107: return mes + d.toString(QStringLiteral(" dd, yyyy"));
        case 8: case 108: return d.toString(QStringLiteral("HH:mm:ss"));
        case 10: return d.toString(QStringLiteral("MM-dd-yy"));
        case 110: return d.toString(QStringLiteral("MM-dd-yyyy"));
        case 11: return d.toString(QStringLiteral("yy/MM/dd"));
        case 111: return d.toString(QStringLiteral("yyyy/MM/dd"));
        case 12: return d.toString(QStringLiteral("yyMMdd"));
        case 112: return d.toString(QStringLiteral("yyyyMMdd"));
        case 13: case 113: return d.toString(QStringLiteral("dd ")) + mes + d.toString(QStringLiteral(" yyyy HH:mm:ss:zzz"));
        case 14: case 114: return d.toString(QStringLiteral("HH:mm:ss:zzz"));
        case 20: case 120: return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case 21: case 121: return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        case 23: return d.toString(QStringLiteral("yyyy-MM-dd"));
        // (the milliseconds only when there are some)
        case 126: return d.toString(d.time().msec() ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz") : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        default: return QString();
    }
}

// A text read as a date with a CONVERT style.
QDateTime LeerConEstilo(const QString& t0, int estilo) {
    QString t = t0.trimmed();
    if (t.isEmpty()) return QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    if (estilo == 1 || estilo == 3 || estilo == 4 || estilo == 5 || estilo == 10) {
        // two-digit years, 00-49 in this century as the server's cutoff reads them
        static const QRegularExpression corto(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2})(\\s.*)?$"));
        const QRegularExpressionMatch m = corto.match(t);
        if (!m.hasMatch()) return QDateTime();
        const int aa = m.captured(3).toInt();
        t = m.captured(1) + '/' + m.captured(2) + '/' + QString::number(aa < 50 ? 2000 + aa : 1900 + aa) + m.captured(4);
        return DeIso(FechaIso(t, estilo != 1 && estilo != 10));
    }
    switch (estilo) {
        case 1: case 101: case 10: case 110: {
            QString s = t;
            s.replace('-', '/');
            return DeIso(FechaIso(s, false));
        }
        case 12: case 112: {
            if (t.size() == 8) {
                const QDate d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
                return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
            }
            if (t.size() == 6) {
                const QDate d = QDate::fromString(t, QStringLiteral("yyMMdd"));
                return d.isValid() ? QDateTime(d.addYears(d.year() < 1950 ? 100 : 0), QTime(0, 0)) : QDateTime();
            }
            return QDateTime();
        }
        case 4: case 104: case 5: case 105: {
            QString s = t;
            s.replace('.', '/').replace('-', '/');
            return DeIso(FechaIso(s, true));
        }
        default: return DeIso(t);
    }
}

// --- functions ------------------------------------------------------------------

void FnGetdate(sqlite3_context* c, int, sqlite3_value**) { ResultadoTexto(c, AIso(plataforma::Entorno::Ahora())); }

// The UTF-16 units of UTF-8 text without its trailing blanks: the characters as the
// server counts them (one beyond the basic plane takes two).
qint64 UnidadesSinBlancos(const char* p, qsizetype bytes) {
    while (bytes > 0 && p[bytes - 1] == ' ') --bytes;
    qint64 n = 0;
    for (qsizetype i = 0; i < bytes; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        if ((b & 0xC0) != 0x80) n += b >= 0xF0 ? 2 : 1;
    }
    return n;
}

void FnLen(sqlite3_context* c, int, sqlite3_value** v) {
    if (Nulo(v[0])) return sqlite3_result_null(c);
    if (sqlite3_value_type(v[0]) == SQLITE_FLOAT) {
        const QByteArray t = TextoValor(v[0]).toUtf8();
        return sqlite3_result_int64(c, UnidadesSinBlancos(t.constData(), t.size()));
    }
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
    sqlite3_result_int64(c, p ? UnidadesSinBlancos(p, sqlite3_value_bytes(v[0])) : 0);
}

// kal_largo(value): a text column's length check, the value's characters counted as
// LEN counts them (UTF-16 units, trailing blanks apart); NULL for NULL.
void FnLargo(sqlite3_context* c, int, sqlite3_value** v) {
    if (Nulo(v[0])) return sqlite3_result_null(c);
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
    sqlite3_result_int64(c, p ? UnidadesSinBlancos(p, sqlite3_value_bytes(v[0])) : 0);
}

void FnLeft(sqlite3_context* c, int, sqlite3_value** v) {
    if (AlgunNulo(2, v)) return sqlite3_result_null(c);
    const qint64 n = sqlite3_value_int64(v[1]);
    if (n < 0) return ResultadoError(c, "Invalid length parameter passed to the left function.");
    ResultadoTexto(c, TextoValor(v[0]).left(n));
}

void FnRight(sqlite3_context* c, int, sqlite3_value** v) {
    if (AlgunNulo(2, v)) return sqlite3_result_null(c);
    const qint64 n = sqlite3_value_int64(v[1]);
    if (n < 0) return ResultadoError(c, "Invalid length parameter passed to the right function.");
    ResultadoTexto(c, TextoValor(v[0]).right(n));
}

void FnSubstring(sqlite3_context* c, int, sqlite3_value** v) {
    if (AlgunNulo(3, v)) return sqlite3_result_null(c);
    const qint64 inicio = sqlite3_value_int64(v[1]);
    const qint64 largo = sqlite3_value_int64(v[2]);
    if (largo < 0) return ResultadoError(c, "Invalid length parameter passed to the substring function.");
    const QString s = TextoValor(v[0]);
    // characters at positions [inicio, inicio + largo - 1], counted from 1
    const qint64 desde = std::max<qint64>(inicio, 1);
    const qint64 hasta = static_cast<qint64>(std::min<__int128>(__int128(inicio) + largo - 1, s.size()));
    ResultadoTexto(c, hasta < desde ? QString() : s.mid(desde - 1, hasta - desde + 1));
}

void FnCharindex(sqlite3_context* c, int argc, sqlite3_value** v) {
    if (AlgunNulo(argc, v)) return sqlite3_result_null(c);
    const QString buscado = TextoValor(v[0]);
    const QString s = TextoValor(v[1]);
    qint64 desde = argc > 2 ? sqlite3_value_int64(v[2]) : 1;
    if (desde < 1) desde = 1;
    if (buscado.isEmpty()) return sqlite3_result_int(c, 0);
    const qsizetype p = s.indexOf(buscado, desde - 1, Qt::CaseInsensitive);
    sqlite3_result_int64(c, p < 0 ? 0 : p + 1);
}

void FnUpper(sqlite3_context* c, int, sqlite3_value** v) {
    if (Nulo(v[0])) return sqlite3_result_null(c);
    ResultadoTexto(c, Texto(v[0]).toUpper());
}

void FnLower(sqlite3_context* c, int, sqlite3_value** v) {
    if (Nulo(v[0])) return sqlite3_result_null(c);
    ResultadoTexto(c, Texto(v[0]).toLower());
}

void FnReplace(sqlite3_context* c, int, sqlite3_value** v) {
    if (AlgunNulo(3, v)) return sqlite3_result_null(c);
    QString s = TextoValor(v[0]);
    const QString buscado = TextoValor(v[1]);
    if (!buscado.isEmpty()) s.replace(buscado, TextoValor(v[2]), Qt::CaseInsensitive);
    ResultadoTexto(c, s);
}

void FnStr(sqlite3_context* c, int argc, sqlite3_value** v) {
    if (AlgunNulo(argc, v)) return sqlite3_result_null(c);
    const double x = sqlite3_value_double(v[0]);
    const int largo = argc > 1 ? sqlite3_value_int(v[1]) : 10;
    int dec = argc > 2 ? std::min(sqlite3_value_int(v[2]), 16) : 0;
    if (largo <= 0 || largo > 8000 || dec < 0) return sqlite3_result_null(c);
    QString s = QString::number(x, 'f', dec);
    while (s.size() > largo && dec > 0) s = QString::number(x, 'f', --dec);
    if (s.size() > largo) s = QString(largo, '*');
    ResultadoTexto(c, s.rightJustified(largo, ' '));
}

void FnSpace(sqlite3_context* c, int, sqlite3_value** v) {
    if (Nulo(v[0])) return sqlite3_result_null(c);
    const qint64 n = sqlite3_value_int64(v[0]);
    if (n < 0 || n > 1000000) return sqlite3_result_null(c);
    ResultadoTexto(c, QString(n, ' '));
}

void FnReplicate(sqlite3_context* c, int, sqlite3_value** v) {
    if (AlgunNulo(2, v)) return sqlite3_result_null(c);
    const qint64 n = sqlite3_value_int64(v[1]);
    const QString s = TextoValor(v[0]);
    if (n < 0 || (!s.isEmpty() && n > 1000000 / s.size())) return sqlite3_result_null(c);
    ResultadoTexto(c, s.repeated(n));
}

void FnAscii(sqlite3_context* c, int, sqlite3_value** v) {
    if (Nulo(v[0])) return sqlite3_result_null(c);
    const QString s = TextoValor(v[0]);
    if (s.isEmpty()) return sqlite3_result_null(c);
    sqlite3_result_int(c, s.toUcs4().value(0));
}

// kal_suma(a, b) and kal_resta(a, b): "+" and "-" between operands whose types the
// statement does not show. Two texts are joined by "+"; a text with a number is read
// as a number (a stored date moves by that many days), as the server converts to
// the type of higher precedence.
void Aritmetica(sqlite3_context* c, sqlite3_value** v, bool suma) {
    if (AlgunNulo(2, v)) return sqlite3_result_null(c);
    const int ta = sqlite3_value_type(v[0]), tb = sqlite3_value_type(v[1]);
    if (ta == SQLITE_BLOB || tb == SQLITE_BLOB) return ResultadoError(c, "Operand type clash: binary data in an arithmetic expression.");
    if (ta == SQLITE_TEXT && tb == SQLITE_TEXT && suma) return ResultadoTexto(c, Texto(v[0]) + Texto(v[1]));
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
        qint64 r = 0;
        const bool desborde = suma ? __builtin_add_overflow(sqlite3_value_int64(v[0]), sqlite3_value_int64(v[1]), &r)
                                   : __builtin_sub_overflow(sqlite3_value_int64(v[0]), sqlite3_value_int64(v[1]), &r);
        if (desborde) return ResultadoError(c, "Arithmetic overflow error converting expression to data type int.");
        return sqlite3_result_int64(c, r);
    }
    double x[2];
    for (int i = 0; i < 2; ++i) {
        if (sqlite3_value_type(v[i]) != SQLITE_TEXT) {
            x[i] = sqlite3_value_double(v[i]);
            continue;
        }
        const QString t = Texto(v[i]).trimmed();
        if ((t.size() == 19 || t.size() == 23) && t[4] == '-' && t[10] == ' ' && sqlite3_value_type(v[1 - i]) != SQLITE_TEXT &&
            (suma || i == 0)) {
            const QDateTime d = DeIso(t);  // a stored date plus or minus days
            if (d.isValid()) {
                // the number is a date first (days from 1900-01-01), then the result
                // one: each within the datetime's range
                const double n = sqlite3_value_double(v[1 - i]);
                if (!(n >= kPrimerDiaFecha && n < kFinDiasFecha)) return ResultadoError(c, kNumeroNoEsFecha);
                const double dias = (suma ? 1 : -1) * n;
                const QDateTime r = d.addMSecs(static_cast<qint64>(std::llround(dias * 86400.0)) * 1000);
                if (!EnRangoDeFecha(r)) return ResultadoError(c, kFechaDesbordada);
                return ResultadoTexto(c, AIso(r));
            }
        }
        bool ok = false;
        x[i] = t.toDouble(&ok);
        if (!ok) {
            const QByteArray m = ("Conversion failed when converting the varchar value '" + t.left(100) + "' to a number.").toUtf8();
            return sqlite3_result_error(c, m.constData(), static_cast<int>(m.size()));
        }
    }
    const double r = suma ? x[0] + x[1] : x[0] - x[1];
    if (r == std::floor(r) && std::fabs(r) < 9e15 && ta != SQLITE_FLOAT && tb != SQLITE_FLOAT) return sqlite3_result_int64(c, static_cast<qint64>(r));
    sqlite3_result_double(c, r);
}

void FnSuma(sqlite3_context* c, int, sqlite3_value** v) { Aritmetica(c, v, true); }
void FnResta(sqlite3_context* c, int, sqlite3_value** v) { Aritmetica(c, v, false); }

// kal_texto(value, style, length[, own type[, padded]]): CONVERT / CAST to a text type,
// the value written as the server writes its own type (a CodigoDeTipo code; 0 or none:
// not known); padded: a char(n) or nchar(n), filled with blanks to n.
void FnTexto(sqlite3_context* c, int argc, sqlite3_value** v) {
    CodigoTipo propio{};  // (none given: not known)
    if (argc > 3 && !TipoDeArgumento(c, "kal_texto", v[3], &propio)) return;
    if (Nulo(v[0])) return sqlite3_result_null(c);
    QString s = TextoDeTipo(v[0], propio, Nulo(v[1]) ? -1 : sqlite3_value_int(v[1]));
    if (!Nulo(v[2])) {
        const int n = sqlite3_value_int(v[2]);
        if (n >= 0 && s.size() > n) s.truncate(n);
        // char(n) and nchar(n): padded with blanks to n (none is longer than 8000)
        if (argc > 4 && sqlite3_value_int(v[4]) != 0 && n > s.size() && n <= 8000) s.append(QString(n - s.size(), QLatin1Char(' ')));
    }
    ResultadoTexto(c, s);
}

// kal_datalength(value, type): DATALENGTH, the bytes the server keeps a value of the type
// (CodigoDeTipo; 0: not known) in: a text one a character, a wide text two (trailing
// blanks counted), a number or a date its type's size.
void FnDatalength(sqlite3_context* c, int, sqlite3_value** v) {
    CodigoTipo codigo;
    if (!TipoDeArgumento(c, "kal_datalength", v[1], &codigo)) return;
    const int tipo = sqlite3_value_type(v[0]);
    if (tipo == SQLITE_NULL) return sqlite3_result_null(c);
    const int ad = codigo.ad;
    const int medida = codigo.medida;
    if (tipo == SQLITE_BLOB) return sqlite3_result_int(c, sqlite3_value_bytes(v[0]));
    if (ad == adDBTimeStamp || ad == adDate || ad == adDBDate) return sqlite3_result_int(c, 8);
    if (tipo == SQLITE_TEXT) {
        const qsizetype n = Texto(v[0]).size();
        const bool ancho = ad == adWChar || ad == adVarWChar || ad == adLongVarWChar;
        return sqlite3_result_int64(c, ancho ? 2 * n : n);
    }
    int bytes = tipo == SQLITE_FLOAT ? 8 : 4;
    switch (ad) {
        case adTinyInt:
        case adBoolean: bytes = 1; break;
        case adSmallInt: bytes = 2; break;
        case adInteger: bytes = 4; break;
        case adBigInt:
        case adCurrency:
        case adDouble: bytes = 8; break;
        case adSingle: bytes = 4; break;
        case adNumeric: bytes = medida <= 9 ? 5 : medida <= 19 ? 9 : medida <= 28 ? 13 : 17; break;
        default: break;
    }
    sqlite3_result_int(c, bytes);
}

// kal_relleno(value, n[, padded]): a value going into a char(n) or nchar(n) column, kept
// as the server keeps it: padded with blanks to n characters, and blanks beyond n
// dropped; into a varchar(n) or nvarchar(n) (padded 0), only the blanks beyond n
// dropped. A value longer than that is left as it is, for the column's length check to
// refuse it (the server's truncation error).
void FnRelleno(sqlite3_context* c, int argc, sqlite3_value** v) {
    const int tipo = sqlite3_value_type(v[0]);
    if (tipo == SQLITE_NULL || tipo == SQLITE_BLOB) return sqlite3_result_value(c, v[0]);
    const qint64 n = sqlite3_value_int64(v[1]);
    QByteArray floatTexto;
    const char* p = nullptr;
    qsizetype bytes = 0;
    if (tipo == SQLITE_FLOAT) {
        floatTexto = TextoValor(v[0]).toUtf8();
        p = floatTexto.constData();
        bytes = floatTexto.size();
    } else {
        p = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
        bytes = sqlite3_value_bytes(v[0]);
    }
    if (!p) return sqlite3_result_value(c, v[0]);
    // the characters as the server counts them (UTF-16 units: a character beyond the
    // basic plane takes two) and where the n-th ends
    qint64 caracteres = 0;
    qsizetype corte = bytes;
    for (qsizetype i = 0; i < bytes; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        if ((b & 0xC0) == 0x80) continue;
        if (caracteres == n && corte == bytes) corte = i;
        caracteres += b >= 0xF0 ? 2 : 1;
    }
    if (caracteres == n) {
        if (tipo == SQLITE_TEXT) return sqlite3_result_value(c, v[0]);
        return sqlite3_result_text(c, p, static_cast<int>(bytes), SQLITE_TRANSIENT);
    }
    if (caracteres > n) {
        for (qsizetype i = corte; i < bytes; ++i)
            if (p[i] != ' ') return sqlite3_result_value(c, v[0]);
        return sqlite3_result_text(c, p, static_cast<int>(corte), SQLITE_TRANSIENT);
    }
    // (a varchar or nvarchar: not padded)
    if (argc > 2 && sqlite3_value_int(v[2]) == 0) {
        if (tipo == SQLITE_TEXT) return sqlite3_result_value(c, v[0]);
        return sqlite3_result_text(c, p, static_cast<int>(bytes), SQLITE_TRANSIENT);
    }
    // (no char(n) or nchar(n) is longer than 8000: a length beyond is no column's)
    if (n > 8000) return sqlite3_result_value(c, v[0]);
    QByteArray r;
    r.reserve(bytes + (n - caracteres));
    r.append(p, bytes);
    r.append(static_cast<qsizetype>(n - caracteres), ' ');
    sqlite3_result_text(c, r.constData(), static_cast<int>(r.size()), SQLITE_TRANSIENT);
}

// kal_fecha(value, style): CONVERT / CAST to a date.
void FnFecha(sqlite3_context* c, int, sqlite3_value** v) {
    if (Nulo(v[0])) return sqlite3_result_null(c);
    QDateTime d;
    const int tipo = sqlite3_value_type(v[0]);
    if (tipo == SQLITE_TEXT) {
        d = LeerConEstilo(Texto(v[0]), Nulo(v[1]) ? 0 : sqlite3_value_int(v[1]));
    } else {
        // a number is days from 1900-01-01, within the datetime's range, its time to the
        // datetime's ticks
        if (tipo == SQLITE_INTEGER || tipo == SQLITE_FLOAT) {
            QString iso;
            if (!NumeroComoFecha(sqlite3_value_double(v[0]), false, &iso)) return ResultadoError(c, kNumeroNoEsFecha);
            return ResultadoTexto(c, iso);
        }
        d = Fecha(v[0]);
    }
    if (!d.isValid()) return ResultadoError(c, "Conversion failed when converting date and/or time from character string.");
    ResultadoTexto(c, AIso(d));
}

enum class Parte { Anio, Trimestre, Mes, DiaDelAnio, Dia, Semana, DiaSemana, Hora, Minuto, Segundo, Milisegundo, Ninguna };

Parte LeerParte(const QString& p) {
    const QString u = p.toLower();
    if (u == "year" || u == "yy" || u == "yyyy") return Parte::Anio;
    if (u == "quarter" || u == "qq" || u == "q") return Parte::Trimestre;
    if (u == "month" || u == "mm" || u == "m") return Parte::Mes;
    if (u == "dayofyear" || u == "dy" || u == "y") return Parte::DiaDelAnio;
    if (u == "day" || u == "dd" || u == "d") return Parte::Dia;
    if (u == "week" || u == "wk" || u == "ww") return Parte::Semana;
    if (u == "weekday" || u == "dw") return Parte::DiaSemana;
    if (u == "hour" || u == "hh") return Parte::Hora;
    if (u == "minute" || u == "mi" || u == "n") return Parte::Minuto;
    if (u == "second" || u == "ss" || u == "s") return Parte::Segundo;
    if (u == "millisecond" || u == "ms") return Parte::Milisegundo;
    return Parte::Ninguna;
}

// Weekday with Monday as the first day (1..7), as the server's Spanish setting counts.
int DiaSemana(const QDate& d) { return d.dayOfWeek(); }

int SemanaDelAnio(const QDate& d) {
    const QDate enero(d.year(), 1, 1);
    return (d.dayOfYear() - 1 + DiaSemana(enero) - 1) / 7 + 1;
}

void FnDateadd(sqlite3_context* c, int, sqlite3_value** v) {
    if (AlgunNulo(3, v)) return sqlite3_result_null(c);
    const Parte p = LeerParte(Texto(v[0]));
    // the number is an int (a decimal one cut)
    const double numero = std::trunc(sqlite3_value_double(v[1]));
    if (!(numero >= -2147483648.0 && numero <= 2147483647.0))
        return ResultadoError(c, "Arithmetic overflow error converting expression to data type int.");
    const qint64 n = static_cast<qint64>(numero);
    QDateTime d = Fecha(v[2]);
    if (!d.isValid()) return ResultadoError(c, "Conversion failed when converting date and/or time from character string.");
    switch (p) {
        // (beyond a million months or years the date is out of range whatever it was)
        case Parte::Anio: d = d.addYears(static_cast<int>(std::clamp<qint64>(n, -100000, 100000))); break;
        case Parte::Trimestre: d = d.addMonths(static_cast<int>(std::clamp<qint64>(n * 3, -1000000, 1000000))); break;
        case Parte::Mes: d = d.addMonths(static_cast<int>(std::clamp<qint64>(n, -1000000, 1000000))); break;
        case Parte::DiaDelAnio: case Parte::Dia: case Parte::DiaSemana: d = d.addDays(n); break;
        case Parte::Semana: d = d.addDays(n * 7); break;
        case Parte::Hora: d = d.addSecs(n * 3600); break;
        case Parte::Minuto: d = d.addSecs(n * 60); break;
        case Parte::Segundo: d = d.addSecs(n); break;
        case Parte::Milisegundo: d = d.addMSecs(n); break;
        case Parte::Ninguna: return ResultadoError(c, "Invalid date part.");
    }
    if (!EnRangoDeFecha(d)) return ResultadoError(c, kFechaDesbordada);
    ResultadoTexto(c, AIso(d));
}

// Milliseconds from 1900-01-01 (negative before it).
qint64 Milisegundos(const QDateTime& d) {
    static const QDateTime base(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime u(d.date(), d.time(), Qt::UTC);
    return base.msecsTo(u);
}

void FnDatediff(sqlite3_context* c, int, sqlite3_value** v) {
    if (AlgunNulo(3, v)) return sqlite3_result_null(c);
    const Parte p = LeerParte(Texto(v[0]));
    const QDateTime a = Fecha(v[1]), b = Fecha(v[2]);
    if (!a.isValid() || !b.isValid()) return ResultadoError(c, "Conversion failed when converting date and/or time from character string.");
    auto piso = [](qint64 x, qint64 m) { return x >= 0 ? x / m : -((-x + m - 1) / m); };
    // (the boundaries crossed: whole seconds, minutes, hours from a fixed point)
    auto Segundos = [&](const QDateTime& d) { return piso(Milisegundos(d), 1000); };
    qint64 r = 0;
    const QDate da = a.date(), db = b.date();
    switch (p) {
        case Parte::Anio: r = db.year() - da.year(); break;
        case Parte::Trimestre: r = (db.year() * 4 + (db.month() - 1) / 3) - (da.year() * 4 + (da.month() - 1) / 3); break;
        case Parte::Mes: r = (db.year() * 12 + db.month()) - (da.year() * 12 + da.month()); break;
        case Parte::DiaDelAnio: case Parte::Dia: case Parte::DiaSemana: r = da.daysTo(db); break;
        case Parte::Semana: {
            // boundaries crossed: weeks start on Sunday for DATEDIFF
            const qint64 ea = da.toJulianDay() + 1, eb = db.toJulianDay() + 1;  // Julian day 0 is a Monday
            r = piso(eb, 7) - piso(ea, 7);
            break;
        }
        case Parte::Hora: r = piso(Segundos(b), 3600) - piso(Segundos(a), 3600); break;
        case Parte::Minuto: r = piso(Segundos(b), 60) - piso(Segundos(a), 60); break;
        case Parte::Segundo: r = Segundos(b) - Segundos(a); break;
        case Parte::Milisegundo: r = Milisegundos(b) - Milisegundos(a); break;
        case Parte::Ninguna: return ResultadoError(c, "Invalid date part.");
    }
    sqlite3_result_int64(c, r);
}

void FnDatepart(sqlite3_context* c, int, sqlite3_value** v) {
    if (AlgunNulo(2, v)) return sqlite3_result_null(c);
    const Parte p = LeerParte(Texto(v[0]));
    const QDateTime d = Fecha(v[1]);
    if (!d.isValid()) return ResultadoError(c, "Conversion failed when converting date and/or time from character string.");
    int r = 0;
    switch (p) {
        case Parte::Anio: r = d.date().year(); break;
        case Parte::Trimestre: r = (d.date().month() - 1) / 3 + 1; break;
        case Parte::Mes: r = d.date().month(); break;
        case Parte::DiaDelAnio: r = d.date().dayOfYear(); break;
        case Parte::Dia: r = d.date().day(); break;
        case Parte::Semana: r = SemanaDelAnio(d.date()); break;
        case Parte::DiaSemana: r = DiaSemana(d.date()); break;
        case Parte::Hora: r = d.time().hour(); break;
        case Parte::Minuto: r = d.time().minute(); break;
        case Parte::Segundo: r = d.time().second(); break;
        case Parte::Milisegundo: r = d.time().msec(); break;
        case Parte::Ninguna: return ResultadoError(c, "Invalid date part.");
    }
    sqlite3_result_int(c, r);
}

template <int Cual>
void FnParteFecha(sqlite3_context* c, int, sqlite3_value** v) {
    if (Nulo(v[0])) return sqlite3_result_null(c);
    const QDateTime d = Fecha(v[0]);
    if (!d.isValid()) return ResultadoError(c, "Conversion failed when converting date and/or time from character string.");
    sqlite3_result_int(c, Cual == 0 ? d.date().year() : Cual == 1 ? d.date().month() : d.date().day());
}

// The suite's scalar function FN_SOLO_FECHA: the date with its time at midnight.
void FnSoloFecha(sqlite3_context* c, int, sqlite3_value** v) {
    if (Nulo(v[0])) return sqlite3_result_null(c);
    const QDateTime d = Fecha(v[0]);
    if (!d.isValid()) return ResultadoError(c, "Conversion failed when converting date and/or time from character string.");
    ResultadoTexto(c, AIso(QDateTime(d.date(), QTime(0, 0))));
}

// --- UTF-8 -----------------------------------------------------------------------

// Next code point of UTF-8 text at *i (a byte that is not valid UTF-8 reads as itself).
char32_t SiguienteCodigo(const unsigned char* p, int n, int* i) {
    const unsigned char c = p[*i];
    auto cont = [&](int k) { return *i + k < n && (p[*i + k] & 0xC0) == 0x80; };
    if (c < 0x80) {
        ++*i;
        return c;
    }
    if ((c & 0xE0) == 0xC0 && cont(1)) {
        const char32_t r = ((c & 0x1F) << 6) | (p[*i + 1] & 0x3F);
        *i += 2;
        return r;
    }
    if ((c & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        const char32_t r = ((c & 0x0F) << 12) | ((p[*i + 1] & 0x3F) << 6) | (p[*i + 2] & 0x3F);
        *i += 3;
        return r;
    }
    if ((c & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
        const char32_t r = ((c & 0x07) << 18) | ((p[*i + 1] & 0x3F) << 12) | ((p[*i + 2] & 0x3F) << 6) | (p[*i + 3] & 0x3F);
        *i += 4;
        return r;
    }
    ++*i;
    return c;
}

// --- LIKE ------------------------------------------------------------------------

struct Elemento {
    enum Tipo { Letra, Uno, Varios, Clase } tipo = Letra;
    char32_t letra = 0;
    bool negada = false;
    std::vector<std::pair<char32_t, char32_t>> rangos;
};

char32_t Plegar(char32_t c) {
    if (c < 128) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

std::vector<Elemento> LeerPatron(const std::u32string& p, char32_t escape, bool conEscape) {
    std::vector<Elemento> r;
    for (size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        Elemento e;
        if (conEscape && c == escape && i + 1 < p.size()) {
            e.letra = Plegar(p[++i]);
        } else if (c == '%') {
            if (!r.empty() && r.back().tipo == Elemento::Varios) continue;
            e.tipo = Elemento::Varios;
        } else if (c == '_') {
            e.tipo = Elemento::Uno;
        } else if (c == '[') {
            const size_t cierre = p.find(U']', i + 2);
            if (cierre == std::u32string::npos) {
                e.letra = '[';
            } else {
                e.tipo = Elemento::Clase;
                size_t j = i + 1;
                if (p[j] == '^') {
                    e.negada = true;
                    ++j;
                }
                for (; j < cierre; ++j) {
                    const char32_t a = Plegar(p[j]);
                    if (j + 2 < cierre && p[j + 1] == '-') {
                        e.rangos.emplace_back(a, Plegar(p[j + 2]));
                        j += 2;
                    } else {
                        e.rangos.emplace_back(a, a);
                    }
                }
                i = cierre;
            }
        } else {
            e.letra = Plegar(c);
        }
        r.push_back(std::move(e));
    }
    return r;
}

bool Coincide(const Elemento& e, char32_t c) {
    switch (e.tipo) {
        case Elemento::Letra: return e.letra == c;
        case Elemento::Uno: return true;
        case Elemento::Clase: {
            bool dentro = false;
            for (const auto& [a, b] : e.rangos)
                if (c >= a && c <= b) {
                    dentro = true;
                    break;
                }
            return dentro != e.negada;
        }
        case Elemento::Varios: return true;
    }
    return false;
}

// Greedy match with one backtracking point per "%" (the classic wildcard walk).
bool Como(const std::vector<Elemento>& pat, std::u32string_view s) {
    size_t p = 0, i = 0;
    size_t estrella = std::u32string::npos, marca = 0;
    while (i < s.size()) {
        if (p < pat.size() && pat[p].tipo == Elemento::Varios) {
            estrella = p++;
            marca = i;
        } else if (p < pat.size() && Coincide(pat[p], s[i])) {
            ++p;
            ++i;
        } else if (estrella != std::u32string::npos) {
            p = estrella + 1;
            i = ++marca;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p].tipo == Elemento::Varios) ++p;
    return p == pat.size();
}

// The value matched by LIKE, folded, with the count of its trailing blanks.
const std::u32string& Plegado(sqlite3_value* v, std::u32string* r, size_t* blancos) {
    r->clear();
    *blancos = 0;
    const auto* p = sqlite3_value_text(v);  // numbers read as their text
    const int n = sqlite3_value_bytes(v);
    if (sqlite3_value_type(v) == SQLITE_FLOAT) {
        const QByteArray t = TextoValor(v).toUtf8();
        for (char c : t) r->push_back(static_cast<unsigned char>(c));
        return *r;
    }
    for (int i = 0; i < n;) r->push_back(Plegar(SiguienteCodigo(p, n, &i)));
    while (*blancos < r->size() && (*r)[r->size() - 1 - *blancos] == U' ') ++*blancos;
    return *r;
}

// Whether the value matches: the server ignores the value's trailing blanks (not the
// pattern's), so the value matches with any number of them left out.
bool ComoServidor(const std::vector<Elemento>& pat, const std::u32string& valor, size_t blancos) {
    for (size_t quitar = blancos + 1; quitar-- > 0;)
        if (Como(pat, std::u32string_view(valor).substr(0, valor.size() - quitar))) return true;
    return false;
}

struct PatronCompilado {
    std::vector<Elemento> elementos;
    char32_t escape = 0;  // the escape character it was read with
    bool conEscape = false;
};

// LIKE over the value at `valor` and the pattern at `patron` (arguments), with the
// escape character at `escape` when there is one (-1: none). `relleno`: the value's
// trailing blanks count, as they do in the server's Unicode LIKE; otherwise the value
// matches with any number of them left out, as in its LIKE between non-Unicode texts.
void CompararComo(sqlite3_context* c, int argc, sqlite3_value** v, int valor, int patron, int escape, bool relleno) {
    if (AlgunNulo(argc, v)) return sqlite3_result_null(c);
    char32_t caracterEscape = 0;
    const bool conEscape = escape >= 0 && escape < argc;
    if (conEscape) {
        const std::u32string e = Texto(v[escape]).toStdU32String();
        if (e.size() != 1) return ResultadoError(c, "ESCAPE expression must be a single character");
        caracterEscape = e[0];
    }
    auto coincide = [&](const std::vector<Elemento>& pat, const std::u32string& texto, size_t blancos) {
        return relleno ? Como(pat, texto) : ComoServidor(pat, texto, blancos);
    };
    // (kept with the pattern while it stays the same; read again when the escape
    // character, which may come from each row, is another)
    auto* compilado = static_cast<PatronCompilado*>(sqlite3_get_auxdata(c, patron));
    if (compilado && (compilado->conEscape != conEscape || compilado->escape != caracterEscape)) compilado = nullptr;
    if (!compilado) {
        compilado = new PatronCompilado{LeerPatron(Texto(v[patron]).toStdU32String(), caracterEscape, conEscape),
                                        caracterEscape, conEscape};
        sqlite3_set_auxdata(c, patron, compilado, [](void* p) { delete static_cast<PatronCompilado*>(p); });
        compilado = static_cast<PatronCompilado*>(sqlite3_get_auxdata(c, patron));
        if (!compilado) {  // SQLite may drop it at once; match without the cache
            const auto pat = LeerPatron(Texto(v[patron]).toStdU32String(), caracterEscape, conEscape);
            std::u32string texto;
            size_t blancos = 0;
            Plegado(v[valor], &texto, &blancos);
            return sqlite3_result_int(c, coincide(pat, texto, blancos) ? 1 : 0);
        }
    }
    thread_local std::u32string texto;
    size_t blancos = 0;
    Plegado(v[valor], &texto, &blancos);
    sqlite3_result_int(c, coincide(compilado->elementos, texto, blancos) ? 1 : 0);
}

// x LIKE y [ESCAPE z], as the engine calls it: like(y, x[, z]).
void FnLike(sqlite3_context* c, int argc, sqlite3_value** v) { CompararComo(c, argc, v, 1, 0, 2, false); }

// kal_como(x, y[, z]): x LIKE y [ESCAPE z] when either side is Unicode (nchar, nvarchar,
// N'...'): the value's trailing blanks count (an nchar(30) holding 'Alice King' does
// not match '% King').
void FnComoUnicode(sqlite3_context* c, int argc, sqlite3_value** v) { CompararComo(c, argc, v, 0, 1, 2, true); }

// OBJECT_ID('name'): an identifier of the table, view or index of that name, or NULL.
void FnObjectId(sqlite3_context* c, int, sqlite3_value** v) {
    if (Nulo(v[0])) return sqlite3_result_null(c);
    QString n = Texto(v[0]).trimmed();
    const qsizetype punto = n.lastIndexOf('.');
    if (punto >= 0) n = n.mid(punto + 1);
    if (n.startsWith('[') && n.endsWith(']')) n = n.mid(1, n.size() - 2);
    sqlite3* db = sqlite3_context_db_handle(c);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rowid FROM sqlite_master WHERE name = ?1 COLLATE NOCASE", -1, &st, nullptr) != SQLITE_OK)
        return ResultadoError(c, sqlite3_errmsg(db));
    const QByteArray u = n.toUtf8();
    sqlite3_bind_text(st, 1, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) sqlite3_result_int64(c, sqlite3_column_int64(st, 0));
    else sqlite3_result_null(c);
    sqlite3_finalize(st);
}

// --- collation --------------------------------------------------------------------

// ASCII letters to lower case (other bytes as they are).
struct MinusculasAscii {
    unsigned char t[128] = {};
    constexpr MinusculasAscii() {
        for (int c = 0; c < 128; ++c) t[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
};
constexpr MinusculasAscii kMinusculas;

int Colacion(void*, int n1, const void* p1, int n2, const void* p2) {
    const auto* a = static_cast<const unsigned char*>(p1);
    const auto* b = static_cast<const unsigned char*>(p2);
    while (n1 > 0 && a[n1 - 1] == ' ') --n1;
    while (n2 > 0 && b[n2 - 1] == ' ') --n2;
    // ASCII in one pass, without copies; the first byte beyond ASCII (at the same place
    // of both, all before it being ASCII) goes on code point by code point.
    const int n = std::min(n1, n2);
    int i = 0;
    for (; i < n; ++i) {
        const unsigned x = a[i], y = b[i];
        if ((x | y) >= 0x80) break;
        if (x == y) continue;
        const unsigned fx = kMinusculas.t[x], fy = kMinusculas.t[y];
        if (fx != fy) return fx < fy ? -1 : 1;
    }
    if (i == n) {
        // One text is a prefix of the other: the rest of the longer one decides only
        // by being there.
        return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
    }
    // code point by code point, letter case folded (the same order as above for ASCII)
    int j = i;
    while (i < n1 && j < n2) {
        const char32_t x = Plegar(SiguienteCodigo(a, n1, &i));
        const char32_t y = Plegar(SiguienteCodigo(b, n2, &j));
        if (x != y) return x < y ? -1 : 1;
    }
    return i < n1 ? 1 : (j < n2 ? -1 : 0);
}

}  // namespace

// A number's decimal digits rounded to `escala` decimals, half away from zero, as the
// server rounds a value into DECIMAL(p, s) or MONEY. A double is first written with the
// 15 significant digits it holds, so 14.99995 rounds as the decimal it stands for.
QByteArray DigitosDeReal(double d) {
    return QByteArray::number(d, 'f', std::max(0, 15 - static_cast<int>(std::floor(std::log10(std::max(std::fabs(d), 1e-300)))) - 1));
}

QByteArray RedondearDecimal(QByteArray t, int escala) {
    t = t.trimmed();
    bool negativo = false;
    if (t.startsWith('-') || t.startsWith('+')) {
        negativo = t[0] == '-';
        t.remove(0, 1);
    }
    const qsizetype punto = t.indexOf('.');
    QByteArray entera = punto < 0 ? t : t.left(punto);
    QByteArray fraccion = punto < 0 ? QByteArray() : t.mid(punto + 1);
    if (entera.isEmpty()) entera = "0";
    for (const char ch : entera + fraccion)
        if (ch < '0' || ch > '9') return QByteArray();
    const bool arriba = fraccion.size() > escala && fraccion[escala] >= '5';
    fraccion = fraccion.left(escala).leftJustified(escala, '0');
    QByteArray cifras = entera + fraccion;
    if (arriba) {
        qsizetype i = cifras.size() - 1;
        for (; i >= 0 && cifras[i] == '9'; --i) cifras[i] = '0';
        if (i < 0) cifras.prepend('1');
        else ++cifras[i];
    }
    QByteArray r = negativo ? QByteArray("-") : QByteArray();
    r += cifras.left(cifras.size() - escala);
    if (escala > 0) r += '.' + cifras.right(escala);
    return r;
}

namespace {

// A float as the server writes it into text: `cifras` significant digits, in
// scientific notation when `cientifica` or when the exponent is below -4 or reaches
// the digits (the exponent with three digits: 1.23457e+006).
QString FlotanteEnTexto(double d, int cifras, bool cientifica) {
    if (d == 0) d = 0;  // (no "-0")
    if (!std::isfinite(d)) return QString::number(d);
    char b[64];
    std::snprintf(b, sizeof b, cientifica ? "%.*e" : "%.*g", cientifica ? cifras - 1 : cifras, d);
    QString r = QString::fromLatin1(b);
    const qsizetype e = r.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // the exponent's sign, then its digits to three
        const QString digitos = r.mid(e + 2);
        r = r.left(e + 2) + digitos.rightJustified(3, QLatin1Char('0'));
    }
    return r;
}

// A number's digits grouped by thousands with commas (1234567.50 -> 1,234,567.50).
QString ConMiles(const QString& t) {
    const qsizetype inicio = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype punto = t.indexOf(QLatin1Char('.'));
    if (punto < 0) punto = t.size();
    QString r = t;
    for (qsizetype i = punto - 3; i > inicio; i -= 3) r.insert(i, QLatin1Char(','));
    return r;
}

// A money's or decimal's value (its own `propia` decimals, within [minimo, maximo])
// written at `escala` decimals, rounded half away from zero (no "-0.00"). A real is read
// as the decimal it stands for, and as the end of the range when it is that end's real
// (the value the column was given: the real of 922337203685477.5807 is read so).
QString DecimalEnEscala(sqlite3_value* v, int propia, int escala, EnteroAncho minimo, EnteroAncho maximo) {
    EnteroAncho r = 0;
    bool dudoso = false;
    const int tipo = sqlite3_value_type(v);
    const bool leido = tipo == SQLITE_FLOAT ? RealEnCifras(sqlite3_value_double(v), propia, false, &r, &dudoso)
                                            : ValorExacto(v, propia, false, &r, &dudoso);
    if (!leido) return QString();
    DentroDelRango(&r, propia, minimo, maximo, dudoso);
    if (!Reescalar(r, propia, escala, &r)) return QString();
    char texto[kLargoTextoExacto];
    return QString::fromLatin1(texto, TextoExacto(r, escala, texto));
}

// A number's digits at `escala` decimals, rounded half away from zero (no "-0.00").
QString EnEscala(sqlite3_value* v, int escala) {
    QByteArray texto;
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: texto = QByteArray::number(sqlite3_value_int64(v)); break;
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            if (!std::isfinite(d)) return QString::number(d);
            texto = DigitosDeReal(d);
            break;
        }
        default: texto = Texto(v).toLatin1(); break;
    }
    QByteArray r = RedondearDecimal(texto, escala);
    if (r.isEmpty()) return Texto(v);
    if (r.startsWith('-') && r.count('0') + r.count('.') == r.size() - 1) r.remove(0, 1);
    return QString::fromLatin1(r);
}

}  // namespace

QString TextoDeTipo(sqlite3_value* v, const CodigoTipo& propio, int estilo) {
    const int ad = propio.ad;
    const int escala = propio.escala;
    const int tipo = sqlite3_value_type(v);
    if (ad == adDBTimeStamp || ad == adDate || ad == adDBDate) {
        const QDateTime d = Fecha(v);
        if (!d.isValid()) return TextoValor(v);
        const QString s = ConEstilo(d, estilo < 0 ? 0 : estilo);
        return s.isNull() ? ConEstilo(d, 0) : s;
    }
    if (tipo == SQLITE_TEXT && ad != adCurrency && ad != adNumeric) {
        if (ad != adEmpty || estilo < 0) return Texto(v);
        // (its type not known: a stored date takes the style)
        const QString t = Texto(v);
        const QDateTime d = t.size() >= 10 && t[4] == QLatin1Char('-') ? DeIso(t) : QDateTime();
        const QString s = d.isValid() ? ConEstilo(d, estilo) : QString();
        return s.isNull() ? t : s;
    }
    if (ad == adDouble || ad == adSingle) {
        const double d = sqlite3_value_double(v);
        switch (estilo) {
            case 1: return FlotanteEnTexto(d, 8, true);
            case 2: return FlotanteEnTexto(d, 16, true);
            case 3: return FlotanteEnTexto(d, 17, true);
            default: return FlotanteEnTexto(d, 6, false);
        }
    }
    if (ad == adCurrency) {
        // (money: what 64 bits hold at 4 decimals; smallmoney: 32)
        const bool corta = propio.medida == kPrecisionMonedaCorta;
        const EnteroAncho minimo = corta ? EnteroAncho(-2147483648LL) : EnteroAncho(std::numeric_limits<qint64>::min());
        const EnteroAncho maximo = corta ? EnteroAncho(2147483647LL) : EnteroAncho(std::numeric_limits<qint64>::max());
        QString t = DecimalEnEscala(v, 4, estilo == 2 ? 4 : 2, minimo, maximo);
        if (t.isNull()) t = EnEscala(v, estilo == 2 ? 4 : 2);
        return estilo == 1 ? ConMiles(t) : t;
    }
    if (ad == adNumeric && escala >= 0) {
        const int precision = std::clamp(propio.medida, 0, 38);
        const EnteroAncho limite = PotenciaDiez(precision) - 1;
        const QString t = precision > 0 ? DecimalEnEscala(v, escala, escala, -limite, limite) : QString();
        return t.isNull() ? EnEscala(v, escala) : t;
    }
    return TextoValor(v);
}

namespace {

// kal_redondear(value, scale): a value as a DECIMAL(p, scale) or MONEY column keeps it.
// An integer stays one; a text that is no number is left as it is.
void FnRedondear(sqlite3_context* c, int, sqlite3_value** v) {
    const int tipo = sqlite3_value_type(v[0]);
    if (tipo == SQLITE_NULL || tipo == SQLITE_INTEGER || tipo == SQLITE_BLOB) return sqlite3_result_value(c, v[0]);
    const int escala = std::clamp(sqlite3_value_int(v[1]), 0, 38);
    QByteArray texto;
    if (tipo == SQLITE_FLOAT) {
        const double d = sqlite3_value_double(v[0]);
        if (!std::isfinite(d)) return sqlite3_result_value(c, v[0]);
        texto = DigitosDeReal(d);
    } else {
        texto = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v[0])), sqlite3_value_bytes(v[0]));
        if (texto.contains('e') || texto.contains('E')) {
            bool ok = false;
            const double d = texto.toDouble(&ok);
            if (!ok) return sqlite3_result_value(c, v[0]);
            texto = QByteArray::number(d, 'f', 15);
        }
    }
    const QByteArray r = RedondearDecimal(texto, escala);
    if (r.isEmpty()) return sqlite3_result_value(c, v[0]);
    bool ok = false;
    const double d = r.toDouble(&ok);
    if (!ok) return sqlite3_result_value(c, v[0]);
    sqlite3_result_double(c, d);
}

// kal_minuto(value): a text going into a SMALLDATETIME column (read as a date), as the
// column keeps it: to the nearest minute (29.998 seconds and less down, more up), and
// refused beyond the type's range (1900-01-01 to 2079-06-06 23:59) as the server refuses
// a text beyond it. Anything else is left as it is.
void FnMinuto(sqlite3_context* c, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) != SQLITE_TEXT) return sqlite3_result_value(c, v[0]);
    const QString t = Texto(v[0]);
    QString r;
    if (FechaComoCorta(t, &r)) return ResultadoTexto(c, r);
    const QDateTime d = t.size() >= 10 && t[4] == '-' ? DeIso(t) : QDateTime();
    if (!d.isValid()) return sqlite3_result_value(c, v[0]);
    ResultadoError(c, kTextoFueraDeFechaCorta);
}

// kal_convertir(value, reading): a text going into (or compared with) a date or a
// number, converted as the server converts it, refused with its error when it is
// none. A value that is no text is left as it is (an integer into a whole number).
void FnConvertir(sqlite3_context* c, int, sqlite3_value** v) {
    int codigo = 0;
    if (!LecturaDeArgumento(c, v[1], &codigo)) return;
    const int tipo = sqlite3_value_type(v[0]);
    const Lectura lectura = static_cast<Lectura>(codigo);
    if (tipo == SQLITE_FLOAT && (EsLecturaEntera(lectura) || lectura == Lectura::Bit)) {
        const double d = sqlite3_value_double(v[0]);
        if (lectura == Lectura::Bit) return sqlite3_result_int64(c, d != 0 ? 1 : 0);
        // (beyond every whole number: the type's overflow)
        if (!(std::trunc(d) >= -9223372036854775808.0 && std::trunc(d) < 9223372036854775808.0))
            return ResultadoError(c, lectura == Lectura::Byte          ? "Arithmetic overflow error converting expression to data type tinyint."
                                     : lectura == Lectura::EnteroCorto ? "Arithmetic overflow error converting expression to data type smallint."
                                     : lectura == Lectura::Entero      ? "Arithmetic overflow error converting expression to data type int."
                                                                       : "Arithmetic overflow error converting expression to data type bigint.");
        return sqlite3_result_int64(c, static_cast<qint64>(std::trunc(d)));
    }
    if (tipo != SQLITE_TEXT) return sqlite3_result_value(c, v[0]);
    QString valor;
    ErrorConversion error;
    if (!ConvertirTexto(Texto(v[0]), lectura, &valor, &error)) {
        const QByteArray m = error.mensaje.toUtf8();
        return sqlite3_result_error(c, m.constData(), static_cast<int>(m.size()));
    }
    switch (lectura) {
        case Lectura::Entero:
        case Lectura::EnteroCorto:
        case Lectura::Byte:
        case Lectura::EnteroLargo:
        case Lectura::Bit: return sqlite3_result_int64(c, valor.toLongLong());
        case Lectura::Decimal:
        case Lectura::Moneda:
        case Lectura::Flotante: return sqlite3_result_double(c, valor.toDouble());
        default: return ResultadoTexto(c, valor);
    }
}

struct Funcion {
    const char* nombre;
    int argumentos;
    bool determinista;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
};

const Funcion kFunciones[] = {
    {"getdate", 0, false, FnGetdate},
    {"len", 1, true, FnLen},
    {"kal_largo", 1, true, FnLargo},
    {"kal_left", 2, true, FnLeft},
    {"kal_right", 2, true, FnRight},
    {"substring", 3, true, FnSubstring},
    {"charindex", 2, true, FnCharindex},
    {"charindex", 3, true, FnCharindex},
    {"upper", 1, true, FnUpper},
    {"lower", 1, true, FnLower},
    {"replace", 3, true, FnReplace},
    {"str", 1, true, FnStr},
    {"str", 2, true, FnStr},
    {"str", 3, true, FnStr},
    {"space", 1, true, FnSpace},
    {"replicate", 2, true, FnReplicate},
    {"ascii", 1, true, FnAscii},
    {"kal_suma", 2, true, FnSuma},
    {"kal_resta", 2, true, FnResta},
    {"kal_texto", 3, true, FnTexto},
    {"kal_texto", 4, true, FnTexto},
    {"kal_texto", 5, true, FnTexto},
    {"kal_relleno", 2, true, FnRelleno},
    {"kal_relleno", 3, true, FnRelleno},
    {"kal_datalength", 2, true, FnDatalength},
    {"kal_fecha", 2, true, FnFecha},
    {"kal_dateadd", 3, true, FnDateadd},
    {"kal_datediff", 3, true, FnDatediff},
    {"kal_datepart", 2, true, FnDatepart},
    {"kal_redondear", 2, true, FnRedondear},
    {"kal_minuto", 1, true, FnMinuto},
    {"kal_convertir", 2, true, FnConvertir},
    {"year", 1, true, FnParteFecha<0>},
    {"month", 1, true, FnParteFecha<1>},
    {"day", 1, true, FnParteFecha<2>},
    {"fn_solo_fecha", 1, true, FnSoloFecha},
    {"object_id", 1, false, FnObjectId},
    {"like", 2, true, FnLike},
    {"like", 3, true, FnLike},
    {"kal_como", 2, true, FnComoUnicode},
    {"kal_como", 3, true, FnComoUnicode},
};

}  // namespace

void ProtegerUnionesConColacion(sqlite3* db) {
    // The engine's optimization bit of the Bloom filter (its internal SQLITE_BloomFilter).
    constexpr int kFiltroBloom = 0x00080000;
    // A Bloom filter, built beside an automatic index for a join, hashes the key's
    // bytes instead of comparing through the column's collation: under CI_AS, keys
    // that differ only in letter case or trailing blanks ('FC  ' and 'FC') would stop
    // matching. The filter is turned off; an engine built without its test interface
    // cannot do that, so it builds no automatic indexes at all there.
    if (sqlite3_compileoption_used("UNTESTABLE")) {
        sqlite3_exec(db, "PRAGMA automatic_index=OFF", nullptr, nullptr, nullptr);
        return;
    }
    sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db, kFiltroBloom);
}

bool RegistrarExtensiones(sqlite3* db, QString* error) {
    if (!db) {
        if (error) *error = QStringLiteral("no database handle");
        return false;
    }
    // "..." is a name, never a text: the server (with quoted identifiers, as its
    // providers connect) reports a misspelt [column] instead of reading it as text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    for (const Funcion& f : kFunciones) {
        int banderas = SQLITE_UTF8 | SQLITE_INNOCUOUS;
        if (f.determinista) banderas |= SQLITE_DETERMINISTIC;
        const int rc = sqlite3_create_function_v2(db, f.nombre, f.argumentos, banderas, nullptr, f.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            if (error) *error = QStringLiteral("%1: %2").arg(QString::fromLatin1(f.nombre), QString::fromUtf8(sqlite3_errstr(rc)));
            return false;
        }
    }
    if (!RegistrarConversiones(db, error)) return false;
    if (!RegistrarExactos(db, error)) return false;
    const int rc = sqlite3_create_collation_v2(db, kColacion, SQLITE_UTF8, nullptr, Colacion, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = QStringLiteral("%1: %2").arg(QString::fromLatin1(kColacion), QString::fromUtf8(sqlite3_errstr(rc)));
        return false;
    }
    ProtegerUnionesConColacion(db);
    return true;
}

}  // namespace ado::dialecto
