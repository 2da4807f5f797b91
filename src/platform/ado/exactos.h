#pragma once
// Money and decimals computed as the server computes them: exactly, at their
// decimals. The engine keeps such a value as a real (the nearest to the decimal
// number) or a whole number; the registered kal_exacta and the aggregates of SUM and
// AVG read each value as a whole number of its decimals (cifras.h), compute on those,
// and give the real nearest to the exact result (0.1 ten times sums to 1, a difference
// of equal sums is 0), or its digits where it goes straight into another of them.
#include "platform/ado/formato.h"

#include <QString>

#include <cstdint>

struct sqlite3;

namespace ado::dialecto {

// An operator between money, decimals and whole numbers: x op y (op one of + - * / %)
// with x at `escalaX` decimals and y at `escalaY`, the result at `escala` decimals
// and at most `precision` digits (money: its range). Multiplication and addition
// round the last decimal half away from zero; division and % cut it, as the server
// does. A result beyond the type fails with the server's overflow error (8115). With a
// fourth argument, kal_exacta(x, y, how, 1), a result a real would not hold whole is
// the text of its digits (see cifras.h).
struct OperacionDecimal {
    char op = '+';
    int escalaX = 0, escalaY = 0;
    int escala = 0;
    int precision = 38;
    bool moneda = false;
};

// The server's error for a divisor of zero (8134), for every numeric type.
inline constexpr const char* kDivisionPorCero = "Divide by zero error encountered.";

// An operator between whole numbers (tinyint, smallint, int, bigint), computed in the
// type the server gives it (`tipo`, a provider type) and checked against its range:
// the number the rewrite writes as kal_entera(x, y, how)'s third argument. A unary
// minus is kal_entera(0, x, how of '-').
int CodigoDeOperacionEntera(char op, int tipo);

// A whole-number type's range (tinyint, smallint, int, bigint; any other provider type:
// int's), the server's error when a result leaves it, and the type's name: the one
// table every check of a whole-number step reads.
struct RangoEntero {
    std::int64_t min, max;
    const char* desborde;
    const char* nombre;
};
const RangoEntero& RangoDeEntero(int tipo);
// x op y (+ - * / %) between whole numbers in the type `tipo`, as kal_entera and each
// step of kal_enteras compute it: its result in *r, or the server's error (null: none).
const char* PasoEntero(std::int64_t x, std::int64_t y, char op, int tipo, std::int64_t* r);

// The most arguments the engine takes in one call (its SQLITE_MAX_FUNCTION_ARG).
inline constexpr int kArgumentosDelMotor = 127;

// A chain of such steps is one call, kal_enteras(v1, 'steps', v2, ..., vn), written as
// formato.h says (LetraDeTipoEntero, TipoDeLetraEntera), with at most
// kArgumentosDelMotor - 1 values; and so is a chain of operations between money and
// decimals, kal_exactas(v1, 'steps', v2, ..., vn), each step computed as kal_exacta
// computes it (formato.h, PasosExactos), the values between steps kept whole.

// The name of the aggregate that sums (or averages) whole numbers into `tipo` (int or
// bigint), the result checked against the type's range, the average cut to a whole
// number as the server's.
const char* NombreAgregadoEntero(bool suma, int tipo);

// ROUND, ABS, FLOOR, CEILING and SIGN of a money, a decimal or a whole number computed
// exactly: kal_numerica(how, x [, length [, function [, 1]]]) (with the fifth argument
// a result a real would not hold whole is the text of its digits, see cifras.h).
// `escala`: the argument's decimals; `tipo` and `precision`: the result's type (its
// range checked).
enum class FuncionNumerica { Round, Abs, Floor, Ceiling, Sign };
int CodigoDeFuncionNumerica(FuncionNumerica f, int escala, int precision, int tipo);

// The number the rewrite writes as kal_exacta's third argument, and the operation of
// one read back (formato.h's LeerExacta).
int CodigoDeOperacion(const OperacionDecimal& o);
OperacionDecimal OperacionDeCodigo(const CodigoExacta& c);

// The name of the aggregate that sums (or averages) values of money or a decimal with
// `escala` decimals: the sum keeps them (money: money), the average keeps at least 6
// (money: 4), cut there. `enCifras`: the one whose result, when a real would not hold
// it whole, is the text of its digits (its value goes straight into another of the
// layer's functions, see cifras.h).
const char* NombreAgregadoExacto(bool suma, bool moneda, int escala, bool enCifras = false);

// Registers kal_exacta and the aggregates on a connection (RegistrarExtensiones calls
// it). False, with the message in *error, when the engine refuses one.
bool RegistrarExactos(sqlite3* db, QString* error);

}  // namespace ado::dialecto
