// Money and decimals computed exactly: each value read as a whole number of its
// decimals (128 bits), the operation done on those, and the result given as the real
// nearest to it (a whole number when it has no decimals). A value beyond what a real
// holds exactly (more than 15 significant digits) is computed on reals instead and
// cut to its decimals.
#include "platform/ado/exactos.h"

#include "platform/ado/ado.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace ado::dialecto {
namespace {

using Entero = __int128;

constexpr int kMaxEscala = 38;

struct Potencias {
    Entero e[kMaxEscala + 1];
    long double l[kMaxEscala + 1];
    constexpr Potencias() : e(), l() {
        Entero p = 1;
        long double q = 1;
        for (int k = 0; k <= kMaxEscala; ++k) {
            e[k] = p;
            l[k] = q;
            if (k == kMaxEscala) break;
            p *= 10;
            q *= 10;
        }
    }
};
constexpr Potencias kPotencias;
// 10^k exactly as a double (up to 10^22)
constexpr double kPotenciasReales[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

Entero P10(int k) { return kPotencias.e[k < 0 ? 0 : (k > kMaxEscala ? kMaxEscala : k)]; }

// Below this, a real times 10^decimals is within far less than a half of the whole
// number it stands for: the real holds the decimal number's 15 significant digits.
constexpr double kExactoHasta = 4.0e15;

// A value read as a whole number of `escala` decimals; false when it is none the
// reals hold exactly (then it is computed on reals).
[[gnu::always_inline]] inline bool Escalado(sqlite3_value* v, int escala, Entero* r) {
    const int tipo = sqlite3_value_type(v);
    if (tipo == SQLITE_INTEGER) {
        if (escala == 0) {
            *r = sqlite3_value_int64(v);
            return true;
        }
        return !__builtin_mul_overflow(static_cast<Entero>(sqlite3_value_int64(v)), P10(escala), r);
    }
    if (escala > 22) return false;
    const double x = sqlite3_value_double(v) * kPotenciasReales[escala];
    if (!(std::fabs(x) < kExactoHasta)) return false;  // (also not a number)
    *r = static_cast<std::int64_t>(x >= 0 ? x + 0.5 : x - 0.5);
    return true;
}

// v, at `de` decimals, taken to `a` decimals: more decimals exactly, fewer rounded
// half away from zero or cut.
bool Reescalar(Entero v, int de, int a, bool cortar, Entero* r) {
    if (a >= de) return !__builtin_mul_overflow(v, P10(a - de), r);
    const Entero p = P10(de - a);
    Entero q = v / p;
    const Entero resto = v % p;
    if (!cortar) {
        const Entero doble = (resto < 0 ? -resto : resto) * 2;
        if (doble >= p) q += v < 0 ? -1 : 1;
    }
    *r = q;
    return true;
}

void Desborde(sqlite3_context* c, bool moneda) {
    sqlite3_result_error(c,
                         moneda ? "Arithmetic overflow error converting expression to data type money."
                                : "Arithmetic overflow error converting expression to data type numeric.",
                         -1);
}

// A divisor of zero: the server's error (its connections run with ANSI_WARNINGS and
// ARITHABORT on), whatever the operands' type.
void DivisionPorCero(sqlite3_context* c) { sqlite3_result_error(c, kDivisionPorCero, -1); }

// The range of money: what 64 bits hold at 4 decimals.
constexpr Entero kMonedaMax = std::numeric_limits<std::int64_t>::max();
constexpr Entero kMonedaMin = std::numeric_limits<std::int64_t>::min();

bool FueraDeRango(Entero r, int precision, bool moneda) {
    if (moneda) return r > kMonedaMax || r < kMonedaMin;
    const Entero limite = P10(precision);
    return r >= limite || r <= -limite;
}

// The result r, a whole number of `escala` decimals: the real nearest to it (a
// whole number without decimals).
void Resultado(sqlite3_context* c, Entero r, int escala, int precision, bool moneda) {
    if (FueraDeRango(r, precision, moneda)) return Desborde(c, moneda);
    constexpr Entero kMaxExacto = Entero(1) << 53;
    if (escala == 0 && !moneda && r <= kMonedaMax && r >= kMonedaMin)
        return sqlite3_result_int64(c, static_cast<std::int64_t>(r));
    if (r < kMaxExacto && r > -kMaxExacto && escala <= 22)
        return sqlite3_result_double(c, static_cast<double>(static_cast<std::int64_t>(r)) / kPotenciasReales[escala]);
    sqlite3_result_double(c, static_cast<double>(static_cast<long double>(r) / kPotencias.l[escala]));
}

// A result computed on reals (a value beyond what they hold exactly): cut or rounded to
// its decimals, and its range checked.
void ResultadoReal(sqlite3_context* c, long double x, int escala, bool cortar, int precision, bool moneda) {
    if (!std::isfinite(x)) return Desborde(c, moneda);
    const long double p = kPotencias.l[escala];
    long double y = x * p;
    y = cortar ? std::trunc(y) : std::round(y);
    const long double limite = moneda ? 922337203685477.5807L * p : kPotencias.l[precision];
    if (std::fabs(y) >= limite) return Desborde(c, moneda);
    if (escala == 0 && !moneda && std::fabs(y) < 9.2e18L) return sqlite3_result_int64(c, static_cast<std::int64_t>(y));
    sqlite3_result_double(c, static_cast<double>(y / p));
}

// kal_exacta(x, y, how): x op y as OperacionDecimal says.
void FnExacta(sqlite3_context* c, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_NULL || sqlite3_value_type(v[1]) == SQLITE_NULL) return sqlite3_result_null(c);
    const OperacionDecimal o = OperacionDeCodigo(sqlite3_value_int(v[2]));
    Entero x = 0, y = 0, r = 0;
    bool exacto = Escalado(v[0], o.escalaX, &x) && Escalado(v[1], o.escalaY, &y);
    if (exacto) {
        switch (o.op) {
            case '+':
            case '-': {
                const int s = o.escalaX > o.escalaY ? o.escalaX : o.escalaY;
                Entero a = 0, b = 0;
                exacto = Reescalar(x, o.escalaX, s, false, &a) && Reescalar(y, o.escalaY, s, false, &b) &&
                         !(o.op == '+' ? __builtin_add_overflow(a, b, &r) : __builtin_sub_overflow(a, b, &r)) &&
                         Reescalar(r, s, o.escala, false, &r);
                break;
            }
            case '*':
                exacto = !__builtin_mul_overflow(x, y, &r) && Reescalar(r, o.escalaX + o.escalaY, o.escala, false, &r);
                break;
            case '/': {
                if (y == 0) return DivisionPorCero(c);
                // x / y at `escala` decimals, cut: x * 10^(escala + escalaY - escalaX) / y
                const int e = o.escala + o.escalaY - o.escalaX;
                if (e >= 0) {
                    Entero n = 0;
                    exacto = !__builtin_mul_overflow(x, P10(e), &n) && e <= kMaxEscala;
                    if (exacto) r = n / y;
                } else {
                    Entero d = 0;
                    exacto = !__builtin_mul_overflow(y, P10(-e), &d) && -e <= kMaxEscala;
                    if (exacto) r = x / d;
                }
                break;
            }
            case '%': {
                const int s = o.escalaX > o.escalaY ? o.escalaX : o.escalaY;
                Entero a = 0, b = 0;
                exacto = Reescalar(x, o.escalaX, s, false, &a) && Reescalar(y, o.escalaY, s, false, &b);
                if (exacto && b == 0) return DivisionPorCero(c);
                if (exacto) exacto = Reescalar(a % b, s, o.escala, true, &r);
                break;
            }
            default: return sqlite3_result_error(c, "kal_exacta: unknown operator", -1);
        }
        if (exacto) return Resultado(c, r, o.escala, o.precision, o.moneda);
    }
    // beyond what the reals hold exactly: on reals, cut to the decimals
    const long double a = sqlite3_value_double(v[0]), b = sqlite3_value_double(v[1]);
    long double z = 0;
    switch (o.op) {
        case '+': z = a + b; break;
        case '-': z = a - b; break;
        case '*': z = a * b; break;
        case '/':
            if (b == 0) return DivisionPorCero(c);
            z = a / b;
            break;
        default:
            if (b == 0) return DivisionPorCero(c);
            z = std::fmod(a, b);
            break;
    }
    ResultadoReal(c, z, o.escala, o.op == '/' || o.op == '%', o.precision, o.moneda);
}

// --- Whole numbers ------------------------------------------------------------------

// A whole-number type's range, and the server's error when a result leaves it.
struct RangoEntero {
    std::int64_t min, max;
    const char* desborde;
};

const RangoEntero& RangoDe(int tipo) {
    static const RangoEntero kByte{0, 255, "Arithmetic overflow error converting expression to data type tinyint."};
    static const RangoEntero kCorto{-32768, 32767, "Arithmetic overflow error converting expression to data type smallint."};
    static const RangoEntero kEntero{-2147483648LL, 2147483647LL, "Arithmetic overflow error converting expression to data type int."};
    static const RangoEntero kLargo{std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                                    "Arithmetic overflow error converting expression to data type bigint."};
    switch (tipo) {
        case adTinyInt: return kByte;
        case adSmallInt: return kCorto;
        case adBigInt: return kLargo;
        default: return kEntero;
    }
}

bool EsEnteroDelServidor(int tipo) { return tipo == adTinyInt || tipo == adSmallInt || tipo == adInteger || tipo == adBigInt; }

constexpr char kOperadores[] = {'+', '-', '*', '/', '%', '+', '+', '+'};

int IndiceDeOperador(char op) {
    switch (op) {
        case '-': return 1;
        case '*': return 2;
        case '/': return 3;
        case '%': return 4;
        default: return 0;
    }
}

// A whole number r of the type: the number, or the server's overflow error.
void ResultadoEntero(sqlite3_context* c, Entero r, const RangoEntero& rango) {
    if (r < rango.min || r > rango.max) return sqlite3_result_error(c, rango.desborde, -1);
    sqlite3_result_int64(c, static_cast<std::int64_t>(r));
}

// A value of a whole-number step: NULL, a whole number, or a value the engine keeps
// otherwise (a real, a text), read as a real. (No initial values: a chain's stack of
// them is not written over before it is used.)
struct ValorEntero {
    enum : unsigned char { Nulo, Entero, Real } clase;
    std::int64_t entero;
    long double real;
};

ValorEntero ValorDe(sqlite3_value* v) {
    ValorEntero x{ValorEntero::Nulo, 0, 0};
    if (sqlite3_value_type(v) == SQLITE_NULL) return x;
    if (sqlite3_value_numeric_type(v) == SQLITE_INTEGER) [[likely]] {
        x.clase = ValorEntero::Entero;
        x.entero = sqlite3_value_int64(v);
        return x;
    }
    x.clase = ValorEntero::Real;
    x.real = sqlite3_value_double(v);
    return x;
}

// x op y between whole numbers in the type of `rango`: its result in *r, or the
// server's error (null: none). NULL with a NULL.
const char* Paso(const ValorEntero& x, const ValorEntero& y, char op, const RangoEntero& rango, ValorEntero* r) {
    r->clase = ValorEntero::Nulo;
    if (x.clase == ValorEntero::Nulo || y.clase == ValorEntero::Nulo) return nullptr;
    if (x.clase == ValorEntero::Entero && y.clase == ValorEntero::Entero) [[likely]] {
        const Entero a = x.entero, b = y.entero;
        Entero z = 0;
        switch (op) {
            case '+': z = a + b; break;
            case '-': z = a - b; break;
            case '*': z = a * b; break;  // (two 64-bit factors fit in 128 bits)
            case '/':
                if (b == 0) return kDivisionPorCero;
                z = a / b;
                break;
            default:
                if (b == 0) return kDivisionPorCero;
                z = a % b;
                break;
        }
        if (z < rango.min || z > rango.max) return rango.desborde;
        r->clase = ValorEntero::Entero;
        r->entero = static_cast<std::int64_t>(z);
        return nullptr;
    }
    // a value the engine keeps otherwise: on reals, cut to a whole number
    const long double a = x.clase == ValorEntero::Entero ? static_cast<long double>(x.entero) : x.real;
    const long double b = y.clase == ValorEntero::Entero ? static_cast<long double>(y.entero) : y.real;
    long double z = 0;
    switch (op) {
        case '+': z = a + b; break;
        case '-': z = a - b; break;
        case '*': z = a * b; break;
        case '/':
            if (b == 0) return kDivisionPorCero;
            z = std::trunc(a / b);
            break;
        default:
            if (b == 0) return kDivisionPorCero;
            z = std::fmod(std::trunc(a), std::trunc(b));
            break;
    }
    z = std::trunc(z);
    if (!(z >= static_cast<long double>(rango.min) && z <= static_cast<long double>(rango.max))) return rango.desborde;
    r->clase = ValorEntero::Entero;
    r->entero = static_cast<std::int64_t>(z);
    return nullptr;
}

void ResultadoPaso(sqlite3_context* c, const ValorEntero& r) {
    if (r.clase == ValorEntero::Nulo) return sqlite3_result_null(c);
    sqlite3_result_int64(c, r.entero);
}

// kal_entera(x, y, how): x op y between whole numbers, in the type the server gives it.
void FnEntera(sqlite3_context* c, int, sqlite3_value** v) {
    const int codigo = sqlite3_value_int(v[2]);
    ValorEntero r{ValorEntero::Nulo, 0, 0};
    if (const char* error = Paso(ValorDe(v[0]), ValorDe(v[1]), kOperadores[codigo & 7], RangoDe(codigo >> 3), &r))
        return sqlite3_result_error(c, error, -1);
    ResultadoPaso(c, r);
}

// The type of a step of kal_enteras by its letter (null: none).
const RangoEntero* RangoDeLetra(unsigned char letra) {
    const int tipo = TipoDeLetraEntera(static_cast<char>(letra));
    return tipo ? &RangoDe(tipo) : nullptr;
}

// kal_enteras(v1, v2, ..., steps): a chain of whole-number steps (exactos.h), each
// checked as kal_entera checks one, in the order the steps are written; a NULL makes each step it reaches NULL, the others are still computed.
void FnEnteras(sqlite3_context* c, int argc, sqlite3_value** v) {
    const int valores = argc - 1;
    const auto* p = valores >= 0 ? sqlite3_value_text(v[valores]) : nullptr;
    const int n = valores >= 0 ? sqlite3_value_bytes(v[valores]) : 0;
    ValorEntero pila[kArgumentosDelMotor];
    int alto = 0, siguiente = 0;
    for (int i = 0; p && i < n; ++i) {
        if (p[i] == '.') {
            if (siguiente >= valores || alto >= kArgumentosDelMotor) {
                alto = -1;
                break;
            }
            pila[alto++] = ValorDe(v[siguiente++]);
            continue;
        }
        const unsigned char op = p[i];
        const RangoEntero* rango = i + 1 < n ? RangoDeLetra(p[++i]) : nullptr;
        const bool negativo = op == 'n';
        if (!rango || alto < (negativo ? 1 : 2) || !(negativo || op == '+' || op == '-' || op == '*' || op == '/' || op == '%')) {
            alto = -1;
            break;
        }
        ValorEntero r{ValorEntero::Nulo, 0, 0};
        const char* error = negativo ? Paso(ValorEntero{ValorEntero::Entero, 0, 0}, pila[alto - 1], '-', *rango, &r)
                                     : Paso(pila[alto - 2], pila[alto - 1], static_cast<char>(op), *rango, &r);
        if (error) return sqlite3_result_error(c, error, -1);
        alto -= negativo ? 1 : 2;
        pila[alto++] = r;
    }
    if (alto != 1 || siguiente != valores) return sqlite3_result_error(c, "kal_enteras: the steps do not match the values", -1);
    ResultadoPaso(c, pila[0]);
}

// kal_divisor(y): the divisor of a division or modulo the engine computes itself (reals,
// values of types not known), refused when it is zero.
void FnDivisor(sqlite3_context* c, int, sqlite3_value** v) {
    const int tipo = sqlite3_value_numeric_type(v[0]);
    if ((tipo == SQLITE_INTEGER && sqlite3_value_int64(v[0]) == 0) || (tipo == SQLITE_FLOAT && sqlite3_value_double(v[0]) == 0))
        return DivisionPorCero(c);
    sqlite3_result_value(c, v[0]);
}

// --- ROUND, ABS, FLOOR, CEILING, SIGN -------------------------------------------------

// kal_numerica(how, x [, length [, function]]).
void FnNumerica(sqlite3_context* c, int argc, sqlite3_value** v) {
    for (int k = 1; k < argc && k < 3; ++k)
        if (sqlite3_value_type(v[k]) == SQLITE_NULL) return sqlite3_result_null(c);
    const int codigo = sqlite3_value_int(v[0]);
    const auto f = static_cast<FuncionNumerica>(codigo & 7);
    const int escala = codigo >> 3 & 63;
    const int precision = (codigo >> 9 & 63) == 0 ? kMaxEscala : (codigo >> 9 & 63);
    const int tipo = codigo >> 15 & 0xff;
    const bool moneda = tipo == adCurrency;
    const bool entero = EsEnteroDelServidor(tipo);
    // FLOOR and CEILING of a decimal give a whole decimal (no decimals)
    const bool aEntero = !moneda && (f == FuncionNumerica::Floor || f == FuncionNumerica::Ceiling);
    int largo = 0;
    bool cortar = false;
    if (f == FuncionNumerica::Round) {
        const std::int64_t n = argc > 2 ? sqlite3_value_int64(v[2]) : 0;
        largo = static_cast<int>(n < -kMaxEscala - 1 ? -kMaxEscala - 1 : (n > kMaxEscala ? kMaxEscala : n));
        cortar = argc > 3 && sqlite3_value_type(v[3]) != SQLITE_NULL && sqlite3_value_int64(v[3]) != 0;
    }
    Entero x = 0, r = 0;
    if (Escalado(v[1], escala, &x)) [[likely]] {
        const Entero unidad = P10(escala);
        switch (f) {
            case FuncionNumerica::Round: {
                if (largo >= escala) {
                    r = x;
                    break;
                }
                const int cifras = escala - largo;
                if (cifras > kMaxEscala) {  // (beyond every digit: nothing is left)
                    r = 0;
                    break;
                }
                Entero q = 0;
                Reescalar(x, cifras, 0, cortar, &q);
                if (__builtin_mul_overflow(q, P10(cifras), &r)) return Desborde(c, moneda);
                break;
            }
            case FuncionNumerica::Abs: r = x < 0 ? -x : x; break;
            case FuncionNumerica::Floor:
            case FuncionNumerica::Ceiling: {
                Entero q = x / unidad;
                const Entero resto = x % unidad;
                if (f == FuncionNumerica::Floor && resto < 0) --q;
                if (f == FuncionNumerica::Ceiling && resto > 0) ++q;
                r = moneda ? q * unidad : q;
                break;
            }
            case FuncionNumerica::Sign: r = (x > 0 ? 1 : (x < 0 ? -1 : 0)) * unidad; break;
        }
        if (entero) return ResultadoEntero(c, r, RangoDe(tipo));
        return Resultado(c, r, aEntero ? 0 : escala, precision, moneda);
    }
    // beyond what the reals hold exactly: on reals
    const long double a = sqlite3_value_double(v[1]);
    long double z = 0;
    switch (f) {
        case FuncionNumerica::Round: {
            const long double p = std::pow(10.0L, largo);
            const long double y = a * p;
            z = (cortar ? std::trunc(y) : std::round(y)) / p;
            break;
        }
        case FuncionNumerica::Abs: z = std::fabs(a); break;
        case FuncionNumerica::Floor: z = std::floor(a); break;
        case FuncionNumerica::Ceiling: z = std::ceil(a); break;
        case FuncionNumerica::Sign: z = a > 0 ? 1 : (a < 0 ? -1 : 0); break;
    }
    if (entero) {
        const RangoEntero& rango = RangoDe(tipo);
        if (!(z >= static_cast<long double>(rango.min) && z <= static_cast<long double>(rango.max)))
            return sqlite3_result_error(c, rango.desborde, -1);
        return sqlite3_result_int64(c, static_cast<std::int64_t>(z));
    }
    ResultadoReal(c, z, aEntero ? 0 : escala, false, precision, moneda);
}

// --- SUM and AVG --------------------------------------------------------------------

// (packed: the engine's aggregate context is aligned for 8 bytes, not for the 16 of a
// 128-bit integer or a long double; its members are read and written by value)
struct [[gnu::packed]] Acumulado {
    Entero suma;
    long double real;  // the sum on reals, once a value is beyond them
    std::int64_t cuenta;
    bool aproximado;
};

// What an aggregate was registered for: the decimals of its values, money or not,
// a sum or an average.
struct ClaseAgregado {
    int escala;
    bool moneda;
    bool suma;
};

ClaseAgregado ClaseDe(sqlite3_context* c) {
    const auto u = reinterpret_cast<std::intptr_t>(sqlite3_user_data(c));
    return ClaseAgregado{static_cast<int>(u & 0xff), (u & 0x100) != 0, (u & 0x200) != 0};
}

void Sumar(sqlite3_context* c, sqlite3_value* v, int signo) {
    if (sqlite3_value_type(v) == SQLITE_NULL) return;
    auto* a = static_cast<Acumulado*>(sqlite3_aggregate_context(c, sizeof(Acumulado)));
    if (!a) return sqlite3_result_error_nomem(c);
    a->cuenta += signo;
    Entero x = 0;
    const int escala = static_cast<int>(reinterpret_cast<std::intptr_t>(sqlite3_user_data(c)) & 0xff);
    if (!a->aproximado && Escalado(v, escala, &x)) [[likely]] {
        Entero suma = a->suma;
        if (signo > 0 ? !__builtin_add_overflow(suma, x, &suma) : !__builtin_sub_overflow(suma, x, &suma)) {
            a->suma = suma;
            return;
        }
    }
    if (!a->aproximado) {
        a->aproximado = true;
        a->real = static_cast<long double>(a->suma) / kPotencias.l[escala];
    }
    a->real += signo * static_cast<long double>(sqlite3_value_double(v));
}

void PasoAgregado(sqlite3_context* c, int, sqlite3_value** v) { Sumar(c, v[0], 1); }
void InversoAgregado(sqlite3_context* c, int, sqlite3_value** v) { Sumar(c, v[0], -1); }

void ValorAgregado(sqlite3_context* c) {
    auto* a = static_cast<Acumulado*>(sqlite3_aggregate_context(c, 0));
    if (!a || a->cuenta <= 0) return sqlite3_result_null(c);
    const ClaseAgregado k = ClaseDe(c);
    // the sum: money, or a decimal of 38 digits with the values' decimals; the
    // average: money, or at least 6 decimals, cut
    const int escala = k.suma || k.moneda ? k.escala : (k.escala > 6 ? k.escala : 6);
    const int precision = 38;
    if (a->aproximado) {
        const long double total = a->real;
        return ResultadoReal(c, k.suma ? total : total / static_cast<long double>(a->cuenta), escala, !k.suma, precision, k.moneda);
    }
    if (k.suma) return Resultado(c, a->suma, escala, precision, k.moneda);
    if (k.moneda && FueraDeRango(a->suma, precision, true)) return Desborde(c, true);
    Entero n = 0;
    if (__builtin_mul_overflow(a->suma, P10(escala - k.escala), &n)) {
        const long double total = static_cast<long double>(a->suma) / kPotencias.l[k.escala];
        return ResultadoReal(c, total / static_cast<long double>(a->cuenta), escala, true, precision, k.moneda);
    }
    Resultado(c, n / a->cuenta, escala, precision, k.moneda);
}

void FinAgregado(sqlite3_context* c) { ValorAgregado(c); }


// SUM and AVG of whole numbers: the sum kept in 128 bits (a real in an integer column
// on reals), checked against the result's type when the group ends, as the server's
// sum of an int is an int; the average the sum divided by the count, cut.
struct [[gnu::packed]] AcumuladoEntero {
    Entero suma;
    long double real;
    std::int64_t cuenta;
    bool aproximado;
};

void SumarEntero(sqlite3_context* c, sqlite3_value* v, int signo) {
    const int tipo = sqlite3_value_numeric_type(v);
    if (tipo == SQLITE_NULL) return;
    auto* a = static_cast<AcumuladoEntero*>(sqlite3_aggregate_context(c, sizeof(AcumuladoEntero)));
    if (!a) return sqlite3_result_error_nomem(c);
    a->cuenta += signo;
    if (tipo == SQLITE_INTEGER && !a->aproximado) [[likely]] {
        const Entero x = sqlite3_value_int64(v);
        a->suma = signo > 0 ? a->suma + x : a->suma - x;  // (2^63 values of 2^63 at most: no overflow)
        return;
    }
    if (!a->aproximado) {
        a->aproximado = true;
        a->real = static_cast<long double>(a->suma);
    }
    a->real += signo * static_cast<long double>(sqlite3_value_double(v));
}

void PasoEntero(sqlite3_context* c, int, sqlite3_value** v) { SumarEntero(c, v[0], 1); }
void InversoEntero(sqlite3_context* c, int, sqlite3_value** v) { SumarEntero(c, v[0], -1); }

void ValorEntero(sqlite3_context* c) {
    auto* a = static_cast<AcumuladoEntero*>(sqlite3_aggregate_context(c, 0));
    if (!a || a->cuenta <= 0) return sqlite3_result_null(c);
    const auto u = reinterpret_cast<std::intptr_t>(sqlite3_user_data(c));
    const RangoEntero& rango = RangoDe(static_cast<int>(u & 0xff));
    const bool suma = (u & 0x200) != 0;
    if (a->aproximado) {
        const long double total = std::trunc(suma ? a->real : a->real / static_cast<long double>(a->cuenta));
        if (!(total >= static_cast<long double>(rango.min) && total <= static_cast<long double>(rango.max)))
            return sqlite3_result_error(c, rango.desborde, -1);
        return sqlite3_result_int64(c, static_cast<std::int64_t>(total));
    }
    const Entero total = a->suma;
    if (total < rango.min || total > rango.max) return sqlite3_result_error(c, rango.desborde, -1);
    ResultadoEntero(c, suma ? total : total / a->cuenta, rango);
}

void FinEntero(sqlite3_context* c) { ValorEntero(c); }

// The names of the aggregates: kal_suma_<decimals>, kal_media_<decimals>, and those of
// money.
struct Nombres {
    char suma[kMaxEscala + 1][16];
    char media[kMaxEscala + 1][16];
    Nombres() {
        for (int k = 0; k <= kMaxEscala; ++k) {
            std::snprintf(suma[k], sizeof suma[k], "kal_suma_%d", k);
            std::snprintf(media[k], sizeof media[k], "kal_media_%d", k);
        }
    }
};
const Nombres& LosNombres() {
    static const Nombres n;
    return n;
}

}  // namespace

char LetraDeTipoEntero(int tipo) {
    switch (tipo) {
        case adTinyInt: return 't';
        case adSmallInt: return 's';
        case adBigInt: return 'b';
        default: return 'i';
    }
}

int TipoDeLetraEntera(char letra) {
    switch (letra) {
        case 't': return adTinyInt;
        case 's': return adSmallInt;
        case 'i': return adInteger;
        case 'b': return adBigInt;
        default: return 0;
    }
}

int CodigoDeOperacionEntera(char op, int tipo) { return IndiceDeOperador(op) | (EsEnteroDelServidor(tipo) ? tipo : adInteger) << 3; }

const char* NombreAgregadoEntero(bool suma, int tipo) {
    if (tipo == adBigInt) return suma ? "kal_suma_entero_largo" : "kal_media_entero_largo";
    return suma ? "kal_suma_entero" : "kal_media_entero";
}

int CodigoDeFuncionNumerica(FuncionNumerica f, int escala, int precision, int tipo) {
    auto d = [](int x) { return x < 0 ? 0 : (x > kMaxEscala ? kMaxEscala : x); };
    return static_cast<int>(f) | d(escala) << 3 | d(precision) << 9 | (tipo & 0xff) << 15;
}

int CodigoDeOperacion(const OperacionDecimal& o) {
    int op = 0;
    switch (o.op) {
        case '-': op = 1; break;
        case '*': op = 2; break;
        case '/': op = 3; break;
        case '%': op = 4; break;
        default: op = 0; break;
    }
    auto d = [](int x) { return x < 0 ? 0 : (x > kMaxEscala ? kMaxEscala : x); };
    return op | d(o.escalaX) << 3 | d(o.escalaY) << 9 | d(o.escala) << 15 | d(o.precision) << 21 | (o.moneda ? 1 : 0) << 27;
}

OperacionDecimal OperacionDeCodigo(int codigo) {
    static constexpr char kOps[] = {'+', '-', '*', '/', '%', '+', '+', '+'};
    OperacionDecimal o;
    o.op = kOps[codigo & 7];
    auto d = [](int x) { return x > kMaxEscala ? kMaxEscala : x; };
    o.escalaX = d(codigo >> 3 & 63);
    o.escalaY = d(codigo >> 9 & 63);
    o.escala = d(codigo >> 15 & 63);
    o.precision = d(codigo >> 21 & 63);
    if (o.precision == 0) o.precision = kMaxEscala;
    o.moneda = (codigo >> 27 & 1) != 0;
    return o;
}

const char* NombreAgregadoExacto(bool suma, bool moneda, int escala) {
    if (moneda) return suma ? "kal_suma_moneda" : "kal_media_moneda";
    if (escala < 0) escala = 0;
    if (escala > kMaxEscala) escala = kMaxEscala;
    return suma ? LosNombres().suma[escala] : LosNombres().media[escala];
}

bool RegistrarExactos(sqlite3* db, QString* error) {
    constexpr int banderas = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    auto fallo = [&](const char* nombre, int rc) {
        if (error) *error = QStringLiteral("%1: %2").arg(QString::fromLatin1(nombre), QString::fromUtf8(sqlite3_errstr(rc)));
        return false;
    };
    int rc = sqlite3_create_function_v2(db, "kal_exacta", 3, banderas, nullptr, FnExacta, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fallo("kal_exacta", rc);
    auto agregado = [&](const char* nombre, int escala, bool moneda, bool suma) {
        const std::intptr_t u = escala | (moneda ? 0x100 : 0) | (suma ? 0x200 : 0);
        return sqlite3_create_window_function(db, nombre, 1, banderas, reinterpret_cast<void*>(u), PasoAgregado, FinAgregado,
                                              ValorAgregado, InversoAgregado, nullptr);
    };
    for (int k = 0; k <= kMaxEscala; ++k) {
        if ((rc = agregado(LosNombres().suma[k], k, false, true)) != SQLITE_OK) return fallo(LosNombres().suma[k], rc);
        if ((rc = agregado(LosNombres().media[k], k, false, false)) != SQLITE_OK) return fallo(LosNombres().media[k], rc);
    }
    if ((rc = agregado("kal_suma_moneda", 4, true, true)) != SQLITE_OK) return fallo("kal_suma_moneda", rc);
    if ((rc = agregado("kal_media_moneda", 4, true, false)) != SQLITE_OK) return fallo("kal_media_moneda", rc);
    auto entero = [&](int tipo, bool suma) {
        const std::intptr_t u = tipo | (suma ? 0x200 : 0);
        return sqlite3_create_window_function(db, NombreAgregadoEntero(suma, tipo), 1, banderas, reinterpret_cast<void*>(u),
                                              PasoEntero, FinEntero, ValorEntero, InversoEntero, nullptr);
    };
    for (const int tipo : {adInteger, adBigInt})
        for (const bool suma : {true, false})
            if ((rc = entero(tipo, suma)) != SQLITE_OK) return fallo(NombreAgregadoEntero(suma, tipo), rc);
    if ((rc = sqlite3_create_function_v2(db, "kal_entera", 3, banderas, nullptr, FnEntera, nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fallo("kal_entera", rc);
    if ((rc = sqlite3_create_function_v2(db, "kal_enteras", -1, banderas, nullptr, FnEnteras, nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fallo("kal_enteras", rc);
    if ((rc = sqlite3_create_function_v2(db, "kal_divisor", 1, banderas, nullptr, FnDivisor, nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fallo("kal_divisor", rc);
    for (int n = 2; n <= 4; ++n)
        if ((rc = sqlite3_create_function_v2(db, "kal_numerica", n, banderas, nullptr, FnNumerica, nullptr, nullptr, nullptr)) != SQLITE_OK)
            return fallo("kal_numerica", rc);
    return true;
}

}  // namespace ado::dialecto
