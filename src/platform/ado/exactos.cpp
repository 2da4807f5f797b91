// Money and decimals computed exactly: each value read as a whole number of its
// decimals (128 bits, cifras.h), the operation done on those, and the result given as
// the real nearest to it (a whole number when it has no decimals), or as the text of
// its digits where it goes straight into another of these functions. A value beyond 38
// digits is computed on reals instead and cut to its decimals.
#include "platform/ado/exactos.h"

#include "platform/ado/ado.h"
#include "platform/ado/cifras.h"
#include "platform/ado/codigos.h"
#include "platform/ado/formato.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace ado::dialecto {
namespace {

using Entero = EnteroAncho;

constexpr int kMaxEscala = 38;

struct Potencias {
    long double l[kMaxEscala + 1];
    constexpr Potencias() : l() {
        long double q = 1;
        for (int k = 0; k <= kMaxEscala; ++k) {
            l[k] = q;
            q *= 10;
        }
    }
};
constexpr Potencias kPotencias;

Entero P10(int k) { return PotenciaDiez(k); }

// A value read as a whole number of `escala` decimals (a real as the decimal it stands
// for, the text of a number's digits exactly; see cifras.h); false when it is beyond 38
// digits or no number (then it is computed on reals). `dudoso`: read from a real that
// cannot tell it from its neighbours. Most values are whole numbers, or reals of a few
// digits read by a product: those are read here, the others apart.
[[gnu::noinline]] bool EscaladoAparte(sqlite3_value* v, int escala, Entero* r, bool* dudoso) {
    if (ValorExacto(v, escala, false, r, dudoso)) return true;
    // a text that is no number's digits (written by another program): as the engine
    // reads it, the number it begins with
    if (sqlite3_value_type(v) != SQLITE_TEXT && sqlite3_value_type(v) != SQLITE_BLOB) return false;
    return RealExacto(sqlite3_value_double(v), escala, false, r, dudoso);
}

[[gnu::always_inline]] inline bool Escalado(sqlite3_value* v, int escala, Entero* r, bool* dudoso) {
    const int tipo = sqlite3_value_type(v);
    if (tipo == SQLITE_INTEGER) {
        *dudoso = false;
        if (escala == 0) {
            *r = sqlite3_value_int64(v);
            return true;
        }
        if (__builtin_mul_overflow(static_cast<Entero>(sqlite3_value_int64(v)), P10(escala), r)) return false;
        // (the integer a column made of a real that is a whole number: cifras.h)
        *dudoso = *r >= Entero(1) << 53 || *r <= -(Entero(1) << 53);
        return true;
    }
    if (tipo == SQLITE_FLOAT && escala <= 22) {
        // (below 2^51 units the product is within 3/8 of the whole number: cifras.cpp)
        const double x = sqlite3_value_double(v) * kPotenciasReales[escala];
        if (std::fabs(x) < 2251799813685248.0) {
            *dudoso = false;
            *r = static_cast<std::int64_t>(x >= 0 ? x + 0.5 : x - 0.5);
            return true;
        }
    }
    return EscaladoAparte(v, escala, r, dudoso);
}

// v, at `de` decimals, taken to `a` decimals: more decimals exactly, fewer rounded
// half away from zero or cut.
bool Reescalar(Entero v, int de, int a, bool cortar, Entero* r) {
    if (a >= de) return !__builtin_mul_overflow(v, P10(a - de), r);
    const Entero p = P10(de - a);
    Entero q = v / p;
    const Entero resto = v % p;
    if (!cortar) {
        const Entero magnitud = resto < 0 ? -resto : resto;
        if (magnitud >= p - magnitud) q += v < 0 ? -1 : 1;  // (twice the rest reaches p)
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

// A value read from a real that cannot tell it from its neighbours (`dudoso`) and
// beyond its type (money, a decimal's own digits when `extremo` gives them, else any
// decimal's 38) is the end of that range when the real is the end's real: the column
// held the end itself (the real of 922337203685477.5807 reads as 922337203685477.6, the
// real of 38 nines as 10^38, that of a decimal(18,2)'s 9999999999999999.99 as 10^16).
void AcotarLeido(Entero* x, int escala, bool moneda, bool dudoso, Entero extremo = 0) {
    if (!dudoso) return;
    if (moneda) {
        DentroDelRango(x, escala, kMonedaMin, kMonedaMax, true);
        return;
    }
    const Entero limite = extremo > 0 ? extremo : P10(kMaxEscala) - 1;
    DentroDelRango(x, escala, -limite, limite, true);
}

// The greatest value an operand of x + y or x - y at `escala` decimals holds, as its
// own type's digits allow (0: not known). The result has the operands' most whole
// digits and one more (decimal(18,2) - decimal(18,2): decimal(19,2)), so an operand has
// at most the result's whole digits less one. A result of 38 digits may have been cut
// to them: not known then. (An operand whose own type holds fewer digits never reads
// beyond this: its real is far below it.)
Entero ExtremoDeSumando(const OperacionDecimal& o, int escala) {
    if (o.moneda || (o.op != '+' && o.op != '-') || o.precision >= kMaxEscala) return 0;
    const int enteros = o.precision - o.escala - 1;
    if (enteros < 0 || enteros + escala > kMaxEscala) return 0;
    return P10(enteros + escala) - 1;
}

// The result r, a whole number of `escala` decimals: the real nearest to it (a whole
// number without decimals), or the text of its digits (`enCifras`, see cifras.h).
void Resultado(sqlite3_context* c, Entero r, int escala, int precision, bool moneda, bool enCifras = false) {
    if (FueraDeRango(r, precision, moneda)) return Desborde(c, moneda);
    ResultadoExacto(c, r, escala, !moneda, enCifras);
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

// x * y at `escala` decimals from x and y at `sx` and `sy`: rounded half away from zero
// (the product's digits beyond 38 taken through 256 bits).
bool Producto(Entero x, int sx, Entero y, int sy, int escala, Entero* r) {
    int k = sx + sy - escala;  // the decimals dropped
    if (k <= 0) {
        Entero p = 0;
        return !__builtin_mul_overflow(x, y, &p) && !__builtin_mul_overflow(p, P10(-k), r) && -k <= kMaxEscala;
    }
    if (!__builtin_mul_overflow(x, y, r) && k <= kMaxEscala) return Reescalar(*r, k, 0, false, r);
    // (a cut first keeps the first digit dropped, which alone decides the rounding)
    Entero a = x;
    if (k > kMaxEscala) {
        if (!ProductoEntre(x, y, P10(k - kMaxEscala), false, &a)) return false;
        return ProductoEntre(a, 1, P10(kMaxEscala), true, r);
    }
    return ProductoEntre(a, y, P10(k), true, r);
}

// kal_exacta(x, y, how [, 1]): x op y as OperacionDecimal says; with the fourth
// argument, a result a real would not hold whole is given as its digits.
void FnExacta(sqlite3_context* c, int argc, sqlite3_value** v) {
    CodigoExacta codigo;
    if (!ExactaDeArgumento(c, v[2], &codigo)) return;
    if (sqlite3_value_type(v[0]) == SQLITE_NULL || sqlite3_value_type(v[1]) == SQLITE_NULL) return sqlite3_result_null(c);
    const OperacionDecimal o = OperacionDeCodigo(codigo);
    Entero x = 0, y = 0, r = 0;
    bool dx = false, dy = false;
    bool exacto = Escalado(v[0], o.escalaX, &x, &dx) && Escalado(v[1], o.escalaY, &y, &dy);
    if (exacto) {
        // (the operands of a money at its 4 decimals are money)
        AcotarLeido(&x, o.escalaX, o.moneda && o.escalaX == 4, dx, ExtremoDeSumando(o, o.escalaX));
        AcotarLeido(&y, o.escalaY, o.moneda && o.escalaY == 4, dy, ExtremoDeSumando(o, o.escalaY));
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
            case '*': exacto = Producto(x, o.escalaX, y, o.escalaY, o.escala, &r); break;
            case '/': {
                if (y == 0) return DivisionPorCero(c);
                // x / y at `escala` decimals, cut: x * 10^(escala + escalaY - escalaX) / y
                const int e = o.escala + o.escalaY - o.escalaX;
                if (e >= 0) {
                    exacto = e <= kMaxEscala && ProductoEntre(x, P10(e), y, false, &r);
                } else {
                    Entero d = 0;
                    // (a divisor beyond 127 bits leaves nothing of x)
                    r = __builtin_mul_overflow(y, P10(-e), &d) || -e > kMaxEscala ? 0 : x / d;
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
        }
        if (exacto) return Resultado(c, r, o.escala, o.precision, o.moneda, argc > 3);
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
    CodigoEntera codigo;
    if (!EnteraDeArgumento(c, v[2], &codigo)) return;
    ValorEntero r{ValorEntero::Nulo, 0, 0};
    if (const char* error = Paso(ValorDe(v[0]), ValorDe(v[1]), kOperadores[codigo.op], RangoDe(codigo.tipo), &r))
        return sqlite3_result_error(c, error, -1);
    ResultadoPaso(c, r);
}

// The place of the steps among a call's arguments: the second (version 2 of the
// format), or the last (version 1, a file's text before its upgrade): the one that is
// a text of steps taking as many values as the other arguments.
int PasosEn(int argc, sqlite3_value** v) {
    if (argc >= 3 && sqlite3_value_type(v[1]) == SQLITE_TEXT) {
        const auto* p = sqlite3_value_text(v[1]);
        if (PasosSegundos(p, sqlite3_value_bytes(v[1]), argc)) return 1;
    }
    return argc - 1;
}

// kal_enteras(v1, steps, v2, ..., vn): a chain of whole-number steps (formato.h), each
// checked as kal_entera checks one, in the order the steps are written; a NULL makes
// each step it reaches NULL, the others are still computed. The steps are read once,
// by their reader (PasosDeArgumento): past it each step finds its operands and its
// type, every value is taken and one result is left.
void FnEnteras(sqlite3_context* c, int argc, sqlite3_value** v) {
    const int valores = argc - 1;
    if (valores < 1) return sqlite3_result_error(c, "kal_enteras: the steps do not match the values", -1);
    const int en = PasosEn(argc, v);
    if (!PasosDeArgumento(c, v[en], valores)) return;
    const auto* p = sqlite3_value_text(v[en]);
    const int n = sqlite3_value_bytes(v[en]);
    ValorEntero pila[kArgumentosDelMotor];
    int alto = 0, siguiente = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] == '.') {
            pila[alto++] = ValorDe(v[siguiente < en ? siguiente : siguiente + 1]);
            ++siguiente;
            continue;
        }
        const unsigned char op = p[i];
        const RangoEntero& rango = RangoDe(TipoDeLetraEntera(static_cast<char>(p[++i])));
        ValorEntero r{ValorEntero::Nulo, 0, 0};
        const char* error = op == 'n' ? Paso(ValorEntero{ValorEntero::Entero, 0, 0}, pila[alto - 1], '-', rango, &r)
                                      : Paso(pila[alto - 2], pila[alto - 1], static_cast<char>(op), rango, &r);
        if (error) return sqlite3_result_error(c, error, -1);
        alto -= op == 'n' ? 1 : 2;
        pila[alto++] = r;
    }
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

// kal_numerica(how, x [, length [, function [, 1]]]).
void FnNumerica(sqlite3_context* c, int argc, sqlite3_value** v) {
    CodigoNumerica codigo;
    if (!NumericaDeArgumento(c, v[0], &codigo)) return;
    const auto f = static_cast<FuncionNumerica>(codigo.funcion);
    // (a NULL value, or a NULL length of ROUND, gives NULL)
    if (sqlite3_value_type(v[1]) == SQLITE_NULL || (f == FuncionNumerica::Round && argc > 2 && sqlite3_value_type(v[2]) == SQLITE_NULL))
        return sqlite3_result_null(c);
    const bool enCifras = argc > 4;
    const int escala = codigo.escala;
    const int precision = codigo.precision == 0 ? kMaxEscala : codigo.precision;
    const int tipo = codigo.tipo;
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
    bool dudoso = false;
    if (Escalado(v[1], escala, &x, &dudoso)) [[likely]] {
        AcotarLeido(&x, escala, moneda, dudoso);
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
        return Resultado(c, r, aEntero ? 0 : escala, precision, moneda, enCifras);
    }
    // beyond 38 digits: on reals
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
    bool enCifras;
};

ClaseAgregado ClaseDe(sqlite3_context* c) {
    const auto u = reinterpret_cast<std::intptr_t>(sqlite3_user_data(c));
    return ClaseAgregado{static_cast<int>(u & 0xff), (u & 0x100) != 0, (u & 0x200) != 0, (u & 0x400) != 0};
}

void Sumar(sqlite3_context* c, sqlite3_value* v, int signo) {
    if (sqlite3_value_type(v) == SQLITE_NULL) return;
    auto* a = static_cast<Acumulado*>(sqlite3_aggregate_context(c, sizeof(Acumulado)));
    if (!a) return sqlite3_result_error_nomem(c);
    a->cuenta += signo;
    Entero x = 0;
    bool dudoso = false;
    const int escala = static_cast<int>(reinterpret_cast<std::intptr_t>(sqlite3_user_data(c)) & 0xff);
    if (!a->aproximado && Escalado(v, escala, &x, &dudoso)) [[likely]] {
        if (dudoso) [[unlikely]]
            AcotarLeido(&x, escala, (reinterpret_cast<std::intptr_t>(sqlite3_user_data(c)) & 0x100) != 0, true);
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
    const Entero suma = a->suma;
    if (k.suma) return Resultado(c, suma, escala, precision, k.moneda, k.enCifras);
    if (k.moneda && FueraDeRango(suma, precision, true)) return Desborde(c, true);
    // (the sum at the average's decimals over the count, through 256 bits)
    Entero n = 0;
    if (!ProductoEntre(suma, P10(escala - k.escala), a->cuenta, false, &n)) return Desborde(c, k.moneda);
    Resultado(c, n, escala, precision, k.moneda, k.enCifras);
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
// money; kal_suma_cifras_<decimals> ... those that give a wide result as its digits.
struct Nombres {
    char suma[kMaxEscala + 1][24];
    char media[kMaxEscala + 1][24];
    char sumaCifras[kMaxEscala + 1][24];
    char mediaCifras[kMaxEscala + 1][24];
    Nombres() {
        for (int k = 0; k <= kMaxEscala; ++k) {
            std::snprintf(suma[k], sizeof suma[k], "kal_suma_%d", k);
            std::snprintf(media[k], sizeof media[k], "kal_media_%d", k);
            std::snprintf(sumaCifras[k], sizeof sumaCifras[k], "kal_suma_cifras_%d", k);
            std::snprintf(mediaCifras[k], sizeof mediaCifras[k], "kal_media_cifras_%d", k);
        }
    }
};
const Nombres& LosNombres() {
    static const Nombres n;
    return n;
}

}  // namespace

static_assert(TipoDeLetraEntera(LetraDeTipoEntero(adTinyInt)) == adTinyInt && TipoDeLetraEntera(LetraDeTipoEntero(adSmallInt)) == adSmallInt &&
              TipoDeLetraEntera(LetraDeTipoEntero(adInteger)) == adInteger && TipoDeLetraEntera(LetraDeTipoEntero(adBigInt)) == adBigInt);

int CodigoDeOperacionEntera(char op, int tipo) { return EmpaquetarEntera(IndiceDeOperador(op), EsEnteroDelServidor(tipo) ? tipo : adInteger); }

const char* NombreAgregadoEntero(bool suma, int tipo) {
    if (tipo == adBigInt) return suma ? "kal_suma_entero_largo" : "kal_media_entero_largo";
    return suma ? "kal_suma_entero" : "kal_media_entero";
}

int CodigoDeFuncionNumerica(FuncionNumerica f, int escala, int precision, int tipo) {
    return EmpaquetarNumerica(CodigoNumerica{static_cast<int>(f), escala, precision, tipo});
}

int CodigoDeOperacion(const OperacionDecimal& o) {
    return EmpaquetarExacta(CodigoExacta{IndiceDeOperador(o.op), o.escalaX, o.escalaY, o.escala, o.precision, o.moneda});
}

OperacionDecimal OperacionDeCodigo(const CodigoExacta& c) {
    OperacionDecimal o;
    o.op = kOperadores[c.op];
    o.escalaX = c.escalaX;
    o.escalaY = c.escalaY;
    o.escala = c.escala;
    o.precision = c.precision;
    o.moneda = c.moneda;
    return o;
}

const char* NombreAgregadoExacto(bool suma, bool moneda, int escala, bool enCifras) {
    if (moneda && enCifras) return suma ? "kal_suma_moneda_cifras" : "kal_media_moneda_cifras";
    if (moneda) return suma ? "kal_suma_moneda" : "kal_media_moneda";
    if (escala < 0) escala = 0;
    if (escala > kMaxEscala) escala = kMaxEscala;
    if (enCifras) return suma ? LosNombres().sumaCifras[escala] : LosNombres().mediaCifras[escala];
    return suma ? LosNombres().suma[escala] : LosNombres().media[escala];
}

bool RegistrarExactos(sqlite3* db, QString* error) {
    constexpr int banderas = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    auto fallo = [&](const char* nombre, int rc) {
        if (error) *error = QStringLiteral("%1: %2").arg(QString::fromLatin1(nombre), QString::fromUtf8(sqlite3_errstr(rc)));
        return false;
    };
    int rc = SQLITE_OK;
    for (int n = 3; n <= 4; ++n)
        if ((rc = sqlite3_create_function_v2(db, "kal_exacta", n, banderas, nullptr, FnExacta, nullptr, nullptr, nullptr)) != SQLITE_OK)
            return fallo("kal_exacta", rc);
    auto agregado = [&](int escala, bool moneda, bool suma, bool enCifras) {
        const std::intptr_t u = escala | (moneda ? 0x100 : 0) | (suma ? 0x200 : 0) | (enCifras ? 0x400 : 0);
        const char* nombre = NombreAgregadoExacto(suma, moneda, escala, enCifras);
        rc = sqlite3_create_window_function(db, nombre, 1, banderas, reinterpret_cast<void*>(u), PasoAgregado, FinAgregado, ValorAgregado,
                                            InversoAgregado, nullptr);
        return rc == SQLITE_OK || fallo(nombre, rc);
    };
    for (const bool enCifras : {false, true}) {
        for (int k = 0; k <= kMaxEscala; ++k)
            if (!agregado(k, false, true, enCifras) || !agregado(k, false, false, enCifras)) return false;
        if (!agregado(4, true, true, enCifras) || !agregado(4, true, false, enCifras)) return false;
    }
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
    for (int n = 2; n <= 5; ++n)
        if ((rc = sqlite3_create_function_v2(db, "kal_numerica", n, banderas, nullptr, FnNumerica, nullptr, nullptr, nullptr)) != SQLITE_OK)
            return fallo("kal_numerica", rc);
    return true;
}

}  // namespace ado::dialecto
