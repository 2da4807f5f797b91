#pragma once
// Numbers read and written exactly as whole numbers of their decimals (128 bits, the
// server's 38 digits): what the registered functions of money, decimals and their
// conversions compute on.
//
// The engine holds such a number as a whole number (exact up to 2^63 - 1), as a real,
// or, between two of the layer's own functions, as the text of its digits ("-123.4500",
// exact whatever its width; the rewrite asks for it only where the value goes
// straight into another such function, so the engine's own comparisons, sorting and
// columns always meet a number). A real is read as the decimal it stands for: the
// shortest text that reads back as the same real, which is the decimal written when
// it had at most 15 significant digits.
#include <cstdint>

struct sqlite3_context;
struct sqlite3_value;

namespace ado::dialecto {

using EnteroAncho = __int128;

namespace detalle {
struct PotenciasDiez {
    EnteroAncho e[39];
    constexpr PotenciasDiez() : e() {
        EnteroAncho p = 1;
        for (int k = 0; k <= 38; ++k) {
            e[k] = p;
            if (k < 38) p *= 10;
        }
    }
};
inline constexpr PotenciasDiez kPotenciasDiez;
}  // namespace detalle

// 10^k (k from 0 to 38; beyond, the nearest end).
inline EnteroAncho PotenciaDiez(int k) { return detalle::kPotenciasDiez.e[k < 0 ? 0 : (k > 38 ? 38 : k)]; }

// 10^k exactly as a double (k up to 22).
inline constexpr double kPotenciasReales[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A number's digits as text ("[blanks][sign]digits[.digits][e[sign]digits][blanks]")
// read at `escala` decimals: rounded half away from zero, or cut (`cortar`), beyond
// them. False when the text is no such number or its value does not fit in 38 digits.
bool CifrasDeTexto(const char* texto, int largo, int escala, bool cortar, EnteroAncho* r);

// A real read as the decimal it stands for, at `escala` decimals (rounded half away
// from zero, or cut). `dudoso` (optional): the real cannot tell apart the decimals of
// this scale next to it (from 2^53 units up), so the decimal written may have been any
// of them. False for a real that is not finite or beyond 38 digits.
bool RealExacto(double d, int escala, bool cortar, EnteroAncho* r, bool* dudoso = nullptr);

// The same, always through the shortest decimal (a real standing for a decimal with
// more decimals than `escala` is rounded as that decimal: 2.675 to 2.68).
bool RealEnCifras(double d, int escala, bool cortar, EnteroAncho* r, bool* dudoso = nullptr);

// A value of the engine (a whole number, a real, the text of a number's digits) read
// at `escala` decimals; false for NULL, bytes, a text that is no number, or a value
// beyond 38 digits. `dudoso` as RealExacto's; a whole number of 2^53 units or more at
// some decimals is one too (a column keeps a real that is a whole number, 1e16, as an
// integer).
bool ValorExacto(sqlite3_value* v, int escala, bool cortar, EnteroAncho* r, bool* dudoso = nullptr);

// The real nearest to r at `escala` decimals (correctly rounded; a scale below 0 as 0).
double RealCercano(EnteroAncho r, int escala);

// r at `escala` decimals written with all its digits ("-123.4500"); `texto` holds
// at least kLargoTextoExacto characters. Returns the length written. A scale beyond
// 38 (no type's) is written rounded half away from zero to 38 decimals, and one
// below 0 as 0.
inline constexpr int kLargoTextoExacto = 48;
int TextoExacto(EnteroAncho r, int escala, char* texto);

// r read from a real kept for a value of a type whose range is [minimo, maximo] (the
// value's own type, never the type it goes into): whether it is within the range. A
// real that could not tell r apart from its neighbours (`dudoso`) and that is the real
// of the range's end stands for that end (the column held the end itself: the nearest
// real to 9999999999999999.99, a decimal(18,2)'s end, is 10^16), and then r becomes
// it. Whether a value fits the type it goes into is decided on its digits alone.
bool DentroDelRango(EnteroAncho* r, int escala, EnteroAncho minimo, EnteroAncho maximo, bool dudoso);

// r at `de` decimals taken to `a` decimals: more exactly, fewer rounded half away from
// zero. False when the result passes 127 bits (beyond every type's range).
bool Reescalar(EnteroAncho r, int de, int a, EnteroAncho* resultado);

// The result r at `escala` decimals as the engine keeps it: a whole number when it
// has no decimals (`entero`) and fits in 64 bits; else the real nearest to it, or,
// when `enCifras` and a real would not hold all its digits (15 or more), the text of
// its digits.
void ResultadoExacto(sqlite3_context* c, EnteroAncho r, int escala, bool entero, bool enCifras);

// a * b / d cut toward zero, or rounded half away from zero (`redondear`), through a
// 256-bit product; false when d is 0 or the quotient does not fit in 127 bits.
bool ProductoEntre(EnteroAncho a, EnteroAncho b, EnteroAncho d, bool redondear, EnteroAncho* q);

}  // namespace ado::dialecto
