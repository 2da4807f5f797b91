#pragma once
// What the rewrite stores in a database file, and the version of it that a file
// records. A view, a column's default, a computed column and a check are kept by the
// engine in their rewritten text, which calls the registered functions below and hands
// them the server's types as the numbers this header packs: every place that writes or
// reads such a number uses these functions. The text of a stored object is read again by
// the engine on every statement that touches it, so it must keep meaning what it meant
// when it was written: a change of the functions' names, arguments or numbers, or of the
// text the rewrite writes for the same statement, raises kVersionCapa.
//
// The version is the file's header field user_version (PRAGMA user_version): 0 in a file
// written before it was recorded. A file of an older version has its stored objects
// written again, when it is opened, from their SQL Server text, which the file keeps
// (the table kal_fuentes, see actualizacion.h); one of a newer version is refused.
//
// Versions:
//   0  no version recorded (every file written before version 1).
//   1  the numbers below; the SQL Server text of every stored object kept.
//   2  every whole-number step of a check, a default and a computed column checked;
//      kal_enteras takes its steps as its second argument.
//
// The functions a stored object may call (registered by RegistrarExtensiones on each
// connection, and by the loadable extension for other programs): getdate, len, kal_left,
// kal_right, substring, charindex, upper, lower, replace, str, space, replicate, ascii,
// year, month, day, fn_solo_fecha, object_id, like (2 and 3 arguments), kal_suma,
// kal_resta, kal_texto, kal_relleno, kal_datalength, kal_fecha, kal_dateadd,
// kal_datediff, kal_datepart, kal_redondear, kal_minuto, kal_convertir, kal_a,
// kal_exacta, kal_entera, kal_enteras, kal_divisor, kal_numerica, kal_largo, kal_como, the
// aggregates kal_suma_<s> and
// kal_media_<s> (s = 0 to 38 decimals), kal_suma_moneda, kal_media_moneda,
// kal_suma_entero, kal_media_entero, kal_suma_entero_largo, kal_media_entero_largo, and
// those of them that give a result wider than a real as the text of its digits (it goes
// straight into another of these functions): kal_suma_cifras_<s>, kal_media_cifras_<s>,
// kal_suma_moneda_cifras, kal_media_moneda_cifras; and the collation CI_AS.
// kFuncionesGuardadas lists their names. kal_exacta and kal_a take a fourth argument 1,
// kal_numerica a fifth, when their result goes on as its digits in the same way.
//
// A number is read back (by the registered functions, from their arguments, and by the
// reader of a view's column types, from its stored text) through the Leer... function
// of its kind below, never unpacked bare: a stored text may have been written by
// anyone holding the file, and a number no writer here makes (a field beyond its range
// for its type, bits no field holds) is refused there; the codes for "not known" are
// accepted. The registered functions raise an error then (codigos.h).
#include <array>
#include <cstdint>

namespace ado::dialecto {

inline constexpr int kVersionCapa = 2;

// The names of the registered functions a stored object may call.
inline constexpr std::array kFuncionesGuardadas = {
    "getdate",         "len",          "kal_left",       "kal_right",        "substring",       "charindex",
    "upper",           "lower",        "replace",        "str",              "space",           "replicate",
    "ascii",           "year",         "month",          "day",              "fn_solo_fecha",   "object_id",
    "like",            "kal_suma",     "kal_resta",      "kal_texto",        "kal_relleno",     "kal_datalength",
    "kal_fecha",       "kal_dateadd",  "kal_datediff",   "kal_datepart",     "kal_redondear",   "kal_minuto",
    "kal_convertir",   "kal_a",        "kal_exacta",     "kal_entera",       "kal_divisor",     "kal_numerica",
    "kal_largo",       "kal_como",     "kal_enteras",
    "kal_suma_moneda", "kal_media_moneda", "kal_suma_entero", "kal_media_entero", "kal_suma_entero_largo",
    "kal_media_entero_largo", "kal_suma_moneda_cifras", "kal_media_moneda_cifras"};
// (and kal_suma_0 ... kal_suma_38, kal_media_0 ... kal_media_38, kal_suma_cifras_0 ...
// kal_suma_cifras_38, kal_media_cifras_0 ... kal_media_cifras_38)
inline constexpr int kEscalasAgregadas = 38;

// --- A type: kal_a(value, type, own type), kal_texto's own type, kal_datalength -----
// bits 0-7    the provider type (adInteger, adNumeric, adVarWChar, adDBTimeStamp ...)
// bits 8-23   its measure: a text's length, a decimal's digits, 16 for a smalldatetime
//             (kMedidaFechaCorta), 10 for a smallmoney (kPrecisionMonedaCorta); 0: none
// bits 24-29  its decimals plus one (a money 5); 0: not known
// A bare provider type (measure and decimals 0) is a type whose details are not known.
// Read back (LeerTipo): one of the provider types the layer types values with (0,
// adEmpty, alone: not known at all); a text's length any measure, its decimals 0; a
// decimal's digits 0 (not known) to 38 and its decimals 0 to 38, no more than its
// digits when those are known (or not known); a money's measure 0 or 10 and its
// decimals 4 (or not known); a date's measure 0 or 16 and its decimals 0; every other
// type with measure and decimals 0; bits 30 and 31 clear.
struct CodigoTipo {
    int ad = 0;
    int medida = 0;
    int escala = -1;  // -1: not known
};
constexpr int EmpaquetarTipo(int ad, int medida, int escala) {
    medida = medida < 0 ? 0 : (medida > 65535 ? 65535 : medida);
    return (ad & 0xff) | (medida << 8) | (((escala + 1) & 0x3f) << 24);
}
constexpr CodigoTipo DesempaquetarTipo(int codigo) {
    return CodigoTipo{codigo & 0xff, (codigo >> 8) & 0xffff, ((codigo >> 24) & 0x3f) - 1};
}
// The provider types a type's code may name (ado.h's numbers: adEmpty 0, adSmallInt 2,
// adInteger 3, adSingle 4, adDouble 5, adCurrency 6, adDate 7, adBoolean 11, adTinyInt
// 16, adBigInt 20, adBinary 128, adChar 129, adWChar 130, adNumeric 131, adDBDate 133,
// adDBTimeStamp 135, adVarChar 200, adLongVarChar 201, adVarWChar 202, adLongVarWChar
// 203, adVarBinary 204, adLongVarBinary 205).
constexpr bool EsTipoDeCodigo(int ad) {
    switch (ad) {
        case 0: case 2: case 3: case 4: case 5: case 6: case 7: case 11: case 16: case 20: case 128: case 129: case 130:
        case 131: case 133: case 135: case 200: case 201: case 202: case 203: case 204: case 205: return true;
        default: return false;
    }
}
constexpr bool LeerTipo(std::int64_t codigo, CodigoTipo* t) {
    if (codigo < 0 || codigo >= (std::int64_t(1) << 30)) return false;
    const int bruto = static_cast<int>(codigo);
    const int ad = bruto & 0xff, medida = (bruto >> 8) & 0xffff, decimales = (bruto >> 24) & 0x3f;
    if (!EsTipoDeCodigo(ad)) return false;
    bool bien = false;
    switch (ad) {
        case 0: bien = bruto == 0; break;
        case 129: case 130: case 200: case 201: case 202: case 203: bien = decimales == 0; break;  // (texts)
        case 131: bien = medida <= 38 && decimales <= 39 && (medida == 0 || decimales <= medida + 1); break;  // adNumeric
        case 6: bien = (medida == 0 || medida == 10) && (decimales == 0 || decimales == 5); break;  // adCurrency
        case 7: case 133: case 135: bien = (medida == 0 || medida == 16) && decimales == 0; break;   // dates
        default: bien = medida == 0 && decimales == 0; break;
    }
    if (!bien) return false;
    *t = CodigoTipo{ad, medida, decimales - 1};
    return true;
}

// --- An operation between money and decimals: kal_exacta(x, y, how) ----------------
// bits 0-2    the operator: 0 +, 1 -, 2 *, 3 /, 4 %
// bits 3-8    x's decimals
// bits 9-14   y's decimals
// bits 15-20  the result's decimals
// bits 21-26  the result's digits (0: 38)
// bit 27      the result is money
// Read back (LeerExacta): the operator 0 to 4, every count of decimals and the digits
// 0 to 38, the result's decimals no more than its digits, a money result at 4 decimals
// and 19 digits, bits 28 to 31 clear.
struct CodigoExacta {
    int op = 0;
    int escalaX = 0, escalaY = 0, escala = 0;
    int precision = 38;
    bool moneda = false;
};
constexpr int EmpaquetarExacta(const CodigoExacta& c) {
    auto d = [](int x) { return x < 0 ? 0 : (x > 38 ? 38 : x); };
    return (c.op & 7) | d(c.escalaX) << 3 | d(c.escalaY) << 9 | d(c.escala) << 15 | d(c.precision) << 21 | (c.moneda ? 1 : 0) << 27;
}
// (The unpacking splits the bits only; LeerExacta alone checks them.)
constexpr CodigoExacta DesempaquetarExacta(int codigo) {
    CodigoExacta c;
    c.op = codigo & 7;
    c.escalaX = codigo >> 3 & 63;
    c.escalaY = codigo >> 9 & 63;
    c.escala = codigo >> 15 & 63;
    c.precision = codigo >> 21 & 63;
    if (c.precision == 0) c.precision = 38;
    c.moneda = (codigo >> 27 & 1) != 0;
    return c;
}
constexpr bool LeerExacta(std::int64_t codigo, CodigoExacta* c) {
    if (codigo < 0 || codigo >= (std::int64_t(1) << 28)) return false;
    const int bruto = static_cast<int>(codigo);
    if ((bruto & 7) > 4) return false;
    for (const int desde : {3, 9, 15, 21})
        if ((bruto >> desde & 63) > 38) return false;
    const CodigoExacta r = DesempaquetarExacta(bruto);
    if (r.escala > r.precision || (r.moneda && (r.escala != 4 || r.precision != 19))) return false;
    *c = r;
    return true;
}

// --- An operation between whole numbers: kal_entera(x, y, how) ---------------------
// bits 0-2    the operator, as kal_exacta's
// bits 3-     the provider type of the result (adTinyInt, adSmallInt, adInteger, adBigInt)
// Read back (LeerEntera): the operator 0 to 4 and one of those four types.
struct CodigoEntera {
    int op = 0;
    int tipo = 0;
};
constexpr int EmpaquetarEntera(int op, int tipo) { return (op & 7) | tipo << 3; }
constexpr CodigoEntera DesempaquetarEntera(int codigo) { return CodigoEntera{codigo & 7, codigo >> 3}; }
constexpr bool EsTipoEnteroDeCodigo(int tipo) { return tipo == 16 || tipo == 2 || tipo == 3 || tipo == 20; }
constexpr bool LeerEntera(std::int64_t codigo, CodigoEntera* c) {
    if (codigo < 0 || codigo > 0xff) return false;
    const CodigoEntera r = DesempaquetarEntera(static_cast<int>(codigo));
    if (r.op > 4 || !EsTipoEnteroDeCodigo(r.tipo)) return false;
    *c = r;
    return true;
}

// --- A chain of whole-number steps: kal_enteras(v1, 'steps', v2, ..., vn) -----------
// N + 1 + 2 ..., steps whose operands are steps, in parentheses or not, is one call with
// at most 126 values (a longer chain: a part of it one call, a value of the next). The
// steps are written as the server computes them, each one after its operands: "." takes
// the next value; an operator (+ - * / %, or n: the negative of one value) followed by
// the letter of its result's type (t tinyint, s smallint, i int, b bigint) takes the
// last two values (n: one) and leaves its result. The last step's letter is the chain's
// type. N + 1 + 2 in int: kal_enteras(N, '..+i.+i', 1, 2). (Version 1 wrote the steps
// last, kal_enteras(N, 1, 2, '..+i.+i'); the function reads both: the steps are the
// argument, second or last, whose dots count the other arguments.)
// (The provider types: adTinyInt 16, adSmallInt 2, adInteger 3, adBigInt 20.)
constexpr char LetraDeTipoEntero(int tipo) {
    switch (tipo) {
        case 16: return 't';
        case 2: return 's';
        case 20: return 'b';
        default: return 'i';
    }
}
constexpr int TipoDeLetraEntera(char letra) {  // 0: no such letter
    switch (letra) {
        case 't': return 16;
        case 's': return 2;
        case 'i': return 3;
        case 'b': return 20;
        default: return 0;
    }
}
// Read back (LeerPasosEnteros): the steps of a chain of `valores` values, each step
// finding its operands, every value taken and one result left; the chain's type (the
// last step's, a provider type), or 0 when the steps are no such chain.
constexpr int LeerPasosEnteros(const unsigned char* pasos, std::int64_t largo, int valores) {
    if (!pasos || valores < 1 || largo < 1) return 0;
    std::int64_t alto = 0;
    int tomados = 0, tipo = 0;
    for (std::int64_t i = 0; i < largo; ++i) {
        const unsigned char op = pasos[i];
        if (op == '.') {
            if (tomados == valores) return 0;
            ++tomados, ++alto;
            tipo = 0;  // (a value alone is no step: its type is not said)
            continue;
        }
        const bool negativo = op == 'n';
        if (!(negativo || op == '+' || op == '-' || op == '*' || op == '/' || op == '%')) return 0;
        if (i + 1 == largo || alto < (negativo ? 1 : 2)) return 0;
        tipo = TipoDeLetraEntera(static_cast<char>(pasos[++i]));
        if (!tipo) return 0;
        if (!negativo) --alto;
    }
    return alto == 1 && tomados == valores ? tipo : 0;
}
// Where kal_enteras finds its steps among its `argumentos` arguments: the second when
// its text `segundo` is steps whose dots count the other arguments (version 2), else
// the last (version 1). The function and the reader of a view's types both ask here.
constexpr bool PasosSegundos(const unsigned char* segundo, std::int64_t largo, int argumentos) {
    if (argumentos < 3 || !segundo || largo < 1 || segundo[0] != '.') return false;
    std::int64_t puntos = 0;
    for (std::int64_t i = 0; i < largo; ++i) puntos += segundo[i] == '.';
    return puntos == argumentos - 1;
}

// --- ROUND, ABS, FLOOR, CEILING, SIGN: kal_numerica(how, x [, length [, function [, 1]]])
// bits 0-2    the function: 0 ROUND, 1 ABS, 2 FLOOR, 3 CEILING, 4 SIGN (FuncionNumerica)
// bits 3-8    the argument's decimals
// bits 9-14   the result's digits (0: 38)
// bits 15-22  the provider type of the result
// Read back (LeerNumerica): the function 0 to 4, the decimals and the digits 0 to 38,
// the result a money (of a money: 4 decimals, 19 digits), a decimal or one of the
// whole-number types of kal_entera (of a whole number: no decimals, digits 0), bits 23
// to 31 clear. (A decimal's FLOOR and CEILING have fewer digits than its decimals may
// be: decimal(10,8) gives decimal(3,0).)
struct CodigoNumerica {
    int funcion = 0;
    int escala = 0;
    int precision = 0;  // 0: 38
    int tipo = 0;
};
constexpr int EmpaquetarNumerica(const CodigoNumerica& c) {
    auto d = [](int x) { return x < 0 ? 0 : (x > 38 ? 38 : x); };
    return (c.funcion & 7) | d(c.escala) << 3 | d(c.precision) << 9 | (c.tipo & 0xff) << 15;
}
constexpr CodigoNumerica DesempaquetarNumerica(int codigo) {
    return CodigoNumerica{codigo & 7, codigo >> 3 & 63, codigo >> 9 & 63, codigo >> 15 & 0xff};
}
constexpr bool LeerNumerica(std::int64_t codigo, CodigoNumerica* c) {
    if (codigo < 0 || codigo >= (std::int64_t(1) << 23)) return false;
    const int bruto = static_cast<int>(codigo);
    const int tipo = bruto >> 15 & 0xff;
    if ((bruto & 7) > 4 || (bruto >> 3 & 63) > 38 || (bruto >> 9 & 63) > 38) return false;
    if (!(tipo == 6 || tipo == 131 || EsTipoEnteroDeCodigo(tipo))) return false;  // (adCurrency, adNumeric)
    const CodigoNumerica r = DesempaquetarNumerica(bruto);
    if (tipo == 6 && (r.escala != 4 || r.precision != 19)) return false;
    if (EsTipoEnteroDeCodigo(tipo) && (r.escala != 0 || r.precision != 0)) return false;
    *c = r;
    return true;
}

// --- The type of a column a statement returns (not stored: the rewrite hands it to the
// reader of the rows beside the statement) ---------------------------------------------
// bits 0-15   the provider type
// bits 16-21  a decimal's or money's digits
// bits 24-29  its decimals
struct CodigoResultado {
    int tipo = 0;
    int precision = 0;
    int escala = 0;
};
constexpr int EmpaquetarResultado(int tipo, int precision, int escala) {
    return (tipo & 0xffff) | (precision & 0x3f) << 16 | (escala & 0x3f) << 24;
}
constexpr CodigoResultado DesempaquetarResultado(int codigo) {
    return CodigoResultado{codigo & 0xffff, codigo >> 16 & 0x3f, codigo >> 24 & 0x3f};
}

}  // namespace ado::dialecto
