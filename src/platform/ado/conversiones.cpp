// A value converted into a type as the server converts it (the documented rules of
// its conversions): a text read as a number or a date (refused with the server's
// error), a decimal cut to a whole number (a money rounded), a decimal or money
// rounded half away from zero to its decimals, a number as a date (days from
// 1900-01-01), a text cut to its length; a value beyond the type's range refused
// with the server's overflow error. Written around a value only where its type
// differs from the one it takes, and run when a row reaches it.
#include "platform/ado/conversiones.h"

#include "platform/ado/ado.h"
#include "platform/ado/cifras.h"
#include "platform/ado/codigos.h"
#include "platform/ado/formato.h"
#include "platform/ado/funciones.h"
#include "platform/ado/reglas.h"
#include "platform/ado/tipos.h"
#include "platform/ado/valores.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace ado::dialecto {
namespace {

using interno::EsTipoEntero;
using interno::EsTipoTextoProveedor;

bool EsFecha(int t) { return t == adDBTimeStamp || t == adDate || t == adDBDate; }
bool EsFlotante(int t) { return t == adDouble || t == adSingle; }

// A date as the engine keeps it ("yyyy-MM-dd[ HH:mm:ss[.zzz]]"); invalid otherwise.
QDateTime DeIso(const QString& t) {
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid()) return d;
    }
    return QDateTime();
}

void Error(sqlite3_context* c, const QString& m) {
    const QByteArray u = m.toUtf8();
    sqlite3_result_error(c, u.constData(), static_cast<int>(u.size()));
}

void ResultadoTexto(sqlite3_context* c, const QString& s) {
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(c, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

QString Texto(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

}  // namespace

QString NombreDeTipo(int ad) {
    switch (ad) {
        case adSmallInt: return QStringLiteral("smallint");
        case adTinyInt: return QStringLiteral("tinyint");
        case adBigInt: return QStringLiteral("bigint");
        case adBoolean: return QStringLiteral("bit");
        case adCurrency: return QStringLiteral("money");
        case adNumeric: return QStringLiteral("numeric");
        case adDouble: return QStringLiteral("float");
        case adSingle: return QStringLiteral("real");
        default: return QStringLiteral("int");
    }
}

namespace {

Lectura LecturaEntera(int ad) {
    switch (ad) {
        case adSmallInt: return Lectura::EnteroCorto;
        case adTinyInt: return Lectura::Byte;
        case adBigInt: return Lectura::EnteroLargo;
        default: return Lectura::Entero;
    }
}

// The range of a whole-number type.
struct RangoEntero {
    qint64 min, max;
};
RangoEntero RangoDeEntero(int ad) {
    switch (ad) {
        case adTinyInt: return {0, 255};
        case adSmallInt: return {-32768, 32767};
        case adBigInt: return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
        default: return {-2147483648LL, 2147483647LL};
    }
}

// A text read as the server reads it (`lectura`), the value as the engine keeps it.
bool LeerTexto(sqlite3_context* c, sqlite3_value* v, Lectura lectura, QString* valor) {
    ErrorConversion e;
    if (ConvertirTexto(Texto(v), lectura, valor, &e)) return true;
    Error(c, e.mensaje);
    return false;
}

// --- into a whole number ---------------------------------------------------------

// The value's own type is a number (the engine's text of a number's digits, which the
// layer's functions hand each other, is then that number exactly).
bool OrigenNumerico(int origen) {
    return origen == adNumeric || origen == adCurrency || EsFlotante(origen) || (EsTipoEntero(origen) && origen != adEmpty);
}

void AEntero(sqlite3_context* c, sqlite3_value* v, int ad, int origen) {
    const RangoEntero rango = RangoDeEntero(ad);
    EnteroAncho x = 0;
    bool leido = false;
    double d = 0;  // (the value, for the message of a float)
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: {
            const qint64 n = sqlite3_value_int64(v);
            if (n >= rango.min && n <= rango.max) return sqlite3_result_int64(c, n);
            x = n;
            d = static_cast<double>(n);
            leido = true;
            break;
        }
        case SQLITE_FLOAT: {
            // a decimal is cut, a money rounded (half away from zero); the whole number
            // the real then is, exactly (2^63 is beyond every whole type)
            d = sqlite3_value_double(v);
            const double e = origen == adCurrency ? std::round(d) : std::trunc(d);
            leido = e >= -9223372036854775808.0 && e < 9223372036854775808.0;
            if (leido) x = static_cast<qint64>(e);
            break;
        }
        case SQLITE_TEXT: {
            if (OrigenNumerico(origen)) {
                const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
                leido = CifrasDeTexto(t, sqlite3_value_bytes(v), 0, origen != adCurrency, &x);
                if (leido) break;
            }
            QString t;
            if (LeerTexto(c, v, LecturaEntera(ad), &t)) sqlite3_result_int64(c, t.toLongLong());
            return;
        }
        default: return sqlite3_result_value(c, v);
    }
    if (leido && x >= rango.min && x <= rango.max) return sqlite3_result_int64(c, static_cast<qint64>(x));
    const QString tipo = NombreDeTipo(ad);
    if (EsFlotante(origen)) {
        char numero[64];
        std::snprintf(numero, sizeof numero, "%f", d);
        return Error(c, QStringLiteral("Arithmetic overflow error for type %1, value = %2.").arg(tipo, QString::fromLatin1(numero)));
    }
    if ((ad == adSmallInt || ad == adTinyInt) && (EsTipoEntero(origen) || origen == adEmpty) && sqlite3_value_type(v) == SQLITE_INTEGER)
        return Error(c, QStringLiteral("Arithmetic overflow error for data type %1, value = %2.").arg(tipo).arg(sqlite3_value_int64(v)));
    Error(c, QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(tipo));
}

// --- into a decimal or money ---------------------------------------------------------

// smallmoney: -214,748.3648 to 214,748.3647; money: what 64 bits hold at 4 decimals
constexpr EnteroAncho kMonedaCortaMin = -2147483648LL, kMonedaCortaMax = 2147483647LL;
constexpr EnteroAncho kMonedaMin = std::numeric_limits<qint64>::min(), kMonedaMax = std::numeric_limits<qint64>::max();

// The range of a decimal(precision, escala) or money (`pequena`: a smallmoney) as whole
// numbers of its decimals (a decimal's digits not known: 38).
void RangoExacto(bool moneda, bool pequena, int precision, EnteroAncho* minimo, EnteroAncho* maximo) {
    if (moneda) {
        *minimo = pequena ? kMonedaCortaMin : kMonedaMin;
        *maximo = pequena ? kMonedaCortaMax : kMonedaMax;
        return;
    }
    *maximo = PotenciaDiez(precision > 0 && precision < 38 ? precision : 38) - 1;
    *minimo = -*maximo;
}

// A number kept for a value of its own type `propio` (a column's real, or the integer
// the column made of a real that is a whole number; what a function gave) read at
// `escala` decimals: as a money or decimal of that type first (the real of the type's
// end is that end: what the column was given), then rounded half away from zero to
// `escala`. Without its own type's decimals (another type, or one not known), the
// decimal the number stands for. False when it is beyond 128 bits.
bool NumeroDeSuTipo(sqlite3_value* v, const CodigoTipo& propio, int escala, EnteroAncho* r) {
    const bool moneda = propio.ad == adCurrency;
    if (!moneda && !(propio.ad == adNumeric && propio.escala >= 0)) return ValorExacto(v, escala, false, r);
    const int suya = moneda ? 4 : propio.escala;
    EnteroAncho x = 0, minimo = 0, maximo = 0;
    bool dudoso = false;
    if (!ValorExacto(v, suya, false, &x, &dudoso)) return false;
    RangoExacto(moneda, moneda && propio.medida == kPrecisionMonedaCorta, propio.medida, &minimo, &maximo);
    DentroDelRango(&x, suya, minimo, maximo, dudoso);
    return Reescalar(x, suya, escala, r);
}

// Into decimal(precision, escala) or money, exactly: the value read as the decimal it
// is (a text by its digits; a whole number or a real as the decimal it stands for in
// its own type `propio`, see NumeroDeSuTipo; a float as its 15 significant digits, so
// that 14.99995 rounds as the decimal it stands for), rounded half away from zero to
// the type's decimals and checked against its range on those digits. `enCifras`: a
// result a real would not hold whole is given as its digits (it goes straight into
// another of the layer's functions).
void ADecimal(sqlite3_context* c, sqlite3_value* v, int ad, int precision, int escala, const CodigoTipo& propio, bool enCifras) {
    const int origen = propio.ad;
    const int tipo = sqlite3_value_type(v);
    const bool moneda = ad == adCurrency;
    if (moneda) escala = 4;
    if (escala < 0) escala = 0;
    EnteroAncho r = 0;
    bool desborda = false;
    switch (tipo) {
        case SQLITE_INTEGER:
            if (escala > 38) return sqlite3_result_value(c, v);
            // (past 128 bits at the type's decimals is past every decimal's 38 digits)
            desborda = !NumeroDeSuTipo(v, propio, escala, &r);
            break;
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            // (a real that is not finite is beyond every decimal's range: refused, never kept)
            bool ok = false;
            if (!std::isfinite(d)) {
            } else if (EsFlotante(origen)) {
                const QByteArray t = DigitosDeReal(d);
                ok = CifrasDeTexto(t.constData(), static_cast<int>(t.size()), escala, false, &r);
            } else {
                ok = NumeroDeSuTipo(v, propio, escala, &r);
            }
            if (!ok) {
                if (moneda) return Error(c, QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
                                                .arg(precision == kPrecisionMonedaCorta ? QStringLiteral("smallmoney") : QStringLiteral("money")));
                return Error(c, QStringLiteral("Arithmetic overflow error converting %1 to data type numeric.")
                                    .arg(EsFlotante(origen) ? (origen == adSingle ? QStringLiteral("real") : QStringLiteral("float")) : QStringLiteral("numeric")));
            }
            break;
        }
        case SQLITE_TEXT: {
            const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
            if (OrigenNumerico(origen) && CifrasDeTexto(t, sqlite3_value_bytes(v), escala, false, &r)) break;
            QString leido;
            if (!LeerTexto(c, v, moneda ? Lectura::Moneda : Lectura::Decimal, &leido)) return;
            const QByteArray b = leido.toLatin1();
            if (!CifrasDeTexto(b.constData(), static_cast<int>(b.size()), escala, false, &r)) {
                if (moneda) return Error(c, QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
                                                .arg(precision == kPrecisionMonedaCorta ? QStringLiteral("smallmoney") : QStringLiteral("money")));
                return Error(c, QStringLiteral("Arithmetic overflow error converting varchar to data type numeric."));
            }
            break;
        }
        default: return sqlite3_result_value(c, v);
    }
    const bool pequena = moneda && precision == kPrecisionMonedaCorta;
    EnteroAncho minimo = 0, maximo = 0;
    RangoExacto(moneda, pequena, precision, &minimo, &maximo);
    if (desborda || r < minimo || r > maximo) {
        if (moneda)
            return Error(c, QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
                                .arg(pequena ? QStringLiteral("smallmoney") : QStringLiteral("money")));
        // (named by the value's own type)
        const bool entero = EsTipoEntero(origen) && origen != adEmpty && origen != adBoolean;
        const QString desde = tipo == SQLITE_TEXT && !OrigenNumerico(origen) ? QStringLiteral("varchar")
                              : entero || origen == adCurrency                ? NombreDeTipo(origen)
                              : origen == adSingle                            ? QStringLiteral("real")
                              : EsFlotante(origen)                            ? QStringLiteral("float")
                              : tipo == SQLITE_INTEGER && origen != adNumeric ? QStringLiteral("int")
                                                                              : QStringLiteral("numeric");
        return Error(c, QStringLiteral("Arithmetic overflow error converting %1 to data type numeric.").arg(desde));
    }
    // a whole number stays one, as a column of the type keeps it (unless it stood for
    // its own type's end)
    EnteroAncho entero = 0;
    if (tipo == SQLITE_INTEGER && !__builtin_mul_overflow(static_cast<EnteroAncho>(sqlite3_value_int64(v)), PotenciaDiez(escala), &entero) &&
        entero == r)
        return sqlite3_result_int64(c, sqlite3_value_int64(v));
    ResultadoExacto(c, r, escala, !moneda, enCifras);
}

// --- into a date, a text, a bit, a float ----------------------------------------------

// Into a datetime, or a smalldatetime (`corta`: to the minute, within its range, and
// refused as the server refuses a text, a date or a number beyond it).
void AFecha(sqlite3_context* c, sqlite3_value* v, int origen, bool corta) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_TEXT: {
            const bool fecha = EsFecha(origen);
            if (fecha && !corta) return sqlite3_result_value(c, v);
            QString t;
            if (fecha) {
                t = Texto(v);
            } else {
                ErrorConversion e;
                if (!ConvertirTexto(Texto(v), Lectura::Fecha, &t, &e)) {
                    if (!corta) return Error(c, e.mensaje);
                    return Error(c, QString::fromLatin1(e.nativo == 242 ? kTextoFueraDeFechaCorta : kTextoNoEsFechaCorta));
                }
                if (!corta) return ResultadoTexto(c, t);
            }
            QString r;
            if (FechaComoCorta(t, &r)) return ResultadoTexto(c, r);
            if (!fecha) return Error(c, QString::fromLatin1(kTextoFueraDeFechaCorta));
            // (a date the engine keeps that is no date: left as it is)
            if (!DeIso(t).isValid()) return sqlite3_result_value(c, v);
            return Error(c, QString::fromLatin1(kFechaNoEsFechaCorta));
        }
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: {
            QString iso;
            if (!NumeroComoFecha(sqlite3_value_double(v), corta, &iso))
                return Error(c, QString::fromLatin1(corta ? kNumeroNoEsFechaCorta : kNumeroNoEsFecha));
            return ResultadoTexto(c, iso);
        }
        default: return sqlite3_result_value(c, v);
    }
}

void ATexto(sqlite3_context* c, sqlite3_value* v, int largo, const CodigoTipo& propio) {
    if (sqlite3_value_type(v) == SQLITE_BLOB) return sqlite3_result_value(c, v);
    QString s = TextoDeTipo(v, propio, -1);
    if (largo > 0 && s.size() > largo) s.truncate(largo);
    ResultadoTexto(c, s);
}

void ABit(sqlite3_context* c, sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_TEXT: {
            QString t;
            if (LeerTexto(c, v, Lectura::Bit, &t)) sqlite3_result_int(c, t.toInt());
            return;
        }
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: return sqlite3_result_int(c, sqlite3_value_double(v) != 0 ? 1 : 0);
        default: return sqlite3_result_value(c, v);
    }
}

void AFlotante(sqlite3_context* c, sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_TEXT) return sqlite3_result_value(c, v);
    QString t;
    if (LeerTexto(c, v, Lectura::Flotante, &t)) sqlite3_result_double(c, t.toDouble());
}

// kal_a(value, type, own type [, 1]): the value converted into the type (CodigoDeTipo),
// its own type (CodigoDeTipo, or the bare provider type) telling how (a money is rounded
// into a whole number, a decimal cut) and which of the server's errors refuses it. With
// the fourth argument, a decimal or money a real would not hold whole is given as its
// digits (it goes straight into another of the layer's functions).
void FnA(sqlite3_context* c, int argc, sqlite3_value** v) {
    CodigoTipo tipo, propio;
    if (!TipoDeArgumento(c, "kal_a", v[1], &tipo) || !TipoDeArgumento(c, "kal_a", v[2], &propio)) return;
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    const int ad = tipo.ad;
    const int medida = tipo.medida;
    const int escala = tipo.escala;
    // (its own type: a CodigoDeTipo code, or the bare provider type)
    const int origen = propio.ad;
    if (EsTipoTextoProveedor(ad)) return ATexto(c, v[0], medida, propio);
    if (EsFecha(ad)) return AFecha(c, v[0], origen, medida == kMedidaFechaCorta);
    if (ad == adBoolean) return ABit(c, v[0]);
    if (EsTipoEntero(ad)) return AEntero(c, v[0], ad, origen);
    if (ad == adNumeric || ad == adCurrency) return ADecimal(c, v[0], ad, medida, escala, propio, argc > 3);
    if (EsFlotante(ad)) return AFlotante(c, v[0]);
    sqlite3_result_value(c, v[0]);
}

}  // namespace

bool NumeroComoFecha(double dias, bool corta, QString* iso) {
    if (!(dias >= kPrimerDiaFecha - 1 && dias < kFinDiasFecha + 1)) return false;
    const double entero = std::floor(dias);
    qint64 dia = static_cast<qint64>(entero);
    const double fraccion = dias - entero;
    const QDate base(1900, 1, 1);
    qint64 ms = 0;
    if (corta) {
        qint64 minutos = std::llround(fraccion * 1440.0);
        if (minutos >= 1440) ++dia, minutos = 0;
        ms = minutos * 60000;
        static const qint64 ultimo = base.daysTo(QDate(2079, 6, 6));
        if (dia < 0 || dia > ultimo) return false;
    } else {
        // 300 ticks a second
        qint64 tics = std::llround(fraccion * 25920000.0);
        if (tics >= 25920000) ++dia, tics = 0;
        ms = std::llround(static_cast<double>(tics) * 10.0 / 3.0);
        if (dia < static_cast<qint64>(kPrimerDiaFecha) || dia >= static_cast<qint64>(kFinDiasFecha)) return false;
    }
    const QDateTime d(base.addDays(dia), QTime(0, 0).addMSecs(static_cast<int>(ms)));
    *iso = d.toString(ms % 1000 ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return true;
}

bool FechaComoCorta(const QString& iso, QString* corta) {
    const QDateTime d = DeIso(iso);
    if (!d.isValid()) return false;
    const qint64 ms = d.time().msecsSinceStartOfDay() % 60000;
    QDateTime m = d.addMSecs(-ms);
    if (ms > 29998) m = m.addSecs(60);
    if (m < QDateTime(QDate(1900, 1, 1), QTime(0, 0)) || m > QDateTime(QDate(2079, 6, 6), QTime(23, 59))) return false;
    *corta = m.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return true;
}

bool ConvertirConstante(const QString& escrito, int codigo, int origen, QString* literal, QString* error) {
    // (run through kal_a itself, on an engine of its own: the same conversion a row gets)
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        *literal = escrito;
        return true;
    }
    RegistrarConversiones(db);
    const QByteArray sql = QStringLiteral("SELECT kal_a(%1, %2, %3)").arg(escrito).arg(codigo).arg(origen).toUtf8();
    sqlite3_stmt* st = nullptr;
    bool ok = true;
    *literal = escrito;
    if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &st, nullptr) == SQLITE_OK) {
        if (sqlite3_step(st) == SQLITE_ROW) {
            switch (sqlite3_column_type(st, 0)) {
                case SQLITE_INTEGER: *literal = QString::number(sqlite3_column_int64(st, 0)); break;
                case SQLITE_FLOAT: *literal = QString::number(sqlite3_column_double(st, 0), 'g', QLocale::FloatingPointShortest); break;
                case SQLITE_TEXT: {
                    QString t = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
                    *literal = QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
                    break;
                }
                default: break;
            }
        } else {
            ok = false;
            if (error) *error = QString::fromUtf8(sqlite3_errmsg(db));
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

bool RegistrarConversiones(sqlite3* db, QString* error) {
    int rc = SQLITE_OK;
    for (int n = 3; n <= 4 && rc == SQLITE_OK; ++n)
        rc = sqlite3_create_function_v2(db, "kal_a", n, SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC, nullptr, FnA, nullptr,
                                        nullptr, nullptr);
    if (rc != SQLITE_OK && error) *error = QStringLiteral("kal_a: %1").arg(QString::fromUtf8(sqlite3_errstr(rc)));
    return rc == SQLITE_OK;
}

}  // namespace ado::dialecto

namespace ado::dialecto::interno {

void ConvertirRamas(Lista& L) {
    if (!L.analisis || !L.analisis->tipado.completo) return;
    const Tipado& t = L.analisis->tipado;
    // (the name a UNION's first column keeps matters to what reads the rows, a view's
    // too; a value going into a column may be wrapped again, and is named by its column)
    const ClaseSentencia clase = L.analisis->arbol.clase;
    const bool consulta = clase == ClaseSentencia::Consulta || clase == ClaseSentencia::Otra;
    for (size_t j = 0; j < t.ramas.size(); ++j) {
        const Rama& r = t.ramas[j];
        if (!L.EnRango(r.ini) || !L.EnRango(r.fin)) continue;
        // (a name written inside another conversion of the same value would break it)
        bool cubierta = false;
        for (size_t k = j + 1; k < t.ramas.size() && !cubierta; ++k) cubierta = t.ramas[k].ini <= r.ini && t.ramas[k].fin >= r.fin;
        const QString escrito = r.comoSeEscribe && consulta && !cubierta ? L.Texto(r.ini, r.fin).trimmed() : QString();
        L.Anteponer(r.ini, QStringLiteral("kal_a("));
        QString fin = QStringLiteral(", %1, %2)").arg(CodigoDeTipo(r.destino)).arg(r.origen);
        if (consulta && !cubierta && r.nombrar && r.nombre >= 0) fin += QStringLiteral(" AS ") + Citado(SinDelimitar(L.Original(r.nombre, r.nombre)));
        else if (!escrito.isEmpty()) fin += QStringLiteral(" AS ") + Citado(escrito);
        L.Agregar(r.fin, fin);
    }
}

}  // namespace ado::dialecto::interno
