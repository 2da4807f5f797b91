// Numbers read and written exactly: a text's digits, a real's shortest decimal, and
// the 256-bit product and quotient that the operators of money and decimals need for
// values of up to 38 digits.
#include "platform/ado/cifras.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace ado::dialecto {
namespace {

using Sin = unsigned __int128;

constexpr int kMaxCifras = 38;


constexpr EnteroAncho kMaximo = static_cast<EnteroAncho>(~Sin(0) >> 1);

// From this many units of its scale up, a real cannot tell neighbouring decimals apart.
constexpr double kUnidadesDudosas = 9007199254740992.0;  // 2^53

// Whole numbers with up to this many units are read from a real by multiplying it by
// 10^scale and rounding: the real and the product are each within 2^-53 of their value,
// so the product is within 3/8 of the whole number the real stands for (below 2^51).
constexpr double kRapidoHasta = 2251799813685248.0;  // 2^51

bool SumarCifra(EnteroAncho* acc, int cifra) {
    if (*acc > (kMaximo - cifra) / 10) return false;
    *acc = *acc * 10 + cifra;
    return true;
}

}  // namespace

bool CifrasDeTexto(const char* p, int largo, int escala, bool cortar, EnteroAncho* r) {
    const char* fin = p + largo;
    while (p < fin && (*p == ' ' || *p == '\t')) ++p;
    while (fin > p && (fin[-1] == ' ' || fin[-1] == '\t')) --fin;
    bool negativo = false;
    if (p < fin && (*p == '-' || *p == '+')) negativo = *p++ == '-';
    // the digits, and where the point stands among them
    constexpr int kLargoMaximo = 400;
    char cifras[kLargoMaximo];
    int n = 0, punto = -1;
    bool alguna = false;
    for (; p < fin; ++p) {
        if (*p == '.' && punto < 0) {
            punto = n;
            continue;
        }
        if (*p < '0' || *p > '9') break;
        alguna = true;
        if (n == 0 && *p == '0' && punto < 0) continue;  // (leading zeros)
        if (n == kLargoMaximo) {
            // past them a zero after the point changes nothing (a digit that is not 0,
            // or any digit before the point, is still taken as beyond every range)
            if (*p == '0' && punto >= 0) continue;
            return false;
        }
        cifras[n++] = static_cast<char>(*p - '0');
    }
    if (!alguna) return false;
    if (punto < 0) punto = n;
    if (p < fin && (*p == 'e' || *p == 'E')) {
        ++p;
        bool menos = false;
        if (p < fin && (*p == '-' || *p == '+')) menos = *p++ == '-';
        if (p == fin || *p < '0' || *p > '9') return false;
        int e = 0;
        for (; p < fin && *p >= '0' && *p <= '9'; ++p)
            if (e < 100000) e = e * 10 + (*p - '0');
        punto += menos ? -e : e;
    }
    if (p != fin) return false;
    if (escala < 0) escala = 0;
    // the digits before the point once it moved `escala` places to the right, and the
    // first one after it
    const long hasta = static_cast<long>(punto) + escala;
    bool cero = true;
    for (int k = 0; k < n && cero; ++k) cero = cifras[k] == 0;
    if (cero) {
        *r = 0;
        return true;
    }
    if (hasta > n + kMaxCifras + 1) return false;  // (beyond 38 digits)
    EnteroAncho acc = 0;
    for (long k = 0; k < hasta; ++k)
        if (!SumarCifra(&acc, k < n ? cifras[k] : 0)) return false;
    const int siguiente = hasta >= 0 && hasta < n ? cifras[hasta] : 0;
    if (!cortar && siguiente >= 5) {
        if (acc == kMaximo) return false;
        ++acc;
    }
    *r = negativo ? -acc : acc;
    return true;
}

bool RealExacto(double d, int escala, bool cortar, EnteroAncho* r, bool* dudoso) {
    if (!std::isfinite(d)) return false;
    if (escala < 0) escala = 0;
    if (escala <= 22) {
        const double x = d * kPotenciasReales[escala];
        if (dudoso) *dudoso = std::fabs(x) >= kUnidadesDudosas;
        if (std::fabs(x) < kRapidoHasta && (!cortar || x == std::nearbyint(x))) {
            *r = static_cast<std::int64_t>(x >= 0 ? x + 0.5 : x - 0.5);
            return true;
        }
        return RealEnCifras(d, escala, cortar, r, nullptr);
    }
    return RealEnCifras(d, escala, cortar, r, dudoso);
}

bool RealEnCifras(double d, int escala, bool cortar, EnteroAncho* r, bool* dudoso) {
    if (!std::isfinite(d)) return false;
    if (escala < 0) escala = 0;
    if (dudoso) *dudoso = std::fabs(static_cast<long double>(d)) * std::pow(10.0L, escala) >= kUnidadesDudosas;
    // the shortest decimal that reads back as the same real
    char texto[40];
    const auto [fin, ec] = std::to_chars(texto, texto + sizeof texto, d, std::chars_format::scientific);
    if (ec != std::errc()) return false;
    return CifrasDeTexto(texto, static_cast<int>(fin - texto), escala, cortar, r);
}

bool ValorExacto(sqlite3_value* v, int escala, bool cortar, EnteroAncho* r, bool* dudoso) {
    if (dudoso) *dudoso = false;
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            if (__builtin_mul_overflow(static_cast<EnteroAncho>(sqlite3_value_int64(v)), PotenciaDiez(escala), r)) return false;
            // (a column of numeric affinity keeps a real that is a whole number as an
            // integer: one of 2^53 units or more may have been such a real)
            if (dudoso) *dudoso = escala > 0 && (*r >= EnteroAncho(1) << 53 || *r <= -(EnteroAncho(1) << 53));
            return true;
        case SQLITE_FLOAT: return RealExacto(sqlite3_value_double(v), escala, cortar, r, dudoso);
        case SQLITE_TEXT:
            return CifrasDeTexto(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v), escala, cortar, r);
        default: return false;
    }
}

int TextoExacto(EnteroAncho r, int escala, char* texto) {
    if (escala < 0) escala = 0;
    if (escala > kMaxCifras) {
        // (no type has more decimals: the digits beyond the 38th rounded away)
        // (past 38 places every value of 128 bits rounds to 0)
        const int fuera = escala - kMaxCifras;
        if (fuera > kMaxCifras) {
            r = 0;
        } else {
            const EnteroAncho p = PotenciaDiez(fuera);
            EnteroAncho q = r / p;
            const EnteroAncho resto = r % p < 0 ? -(r % p) : r % p;
            if (resto >= p - resto) q += r < 0 ? -1 : 1;
            r = q;
        }
        escala = kMaxCifras;
    }
    char cifras[kLargoTextoExacto];
    int n = 0;
    Sin u = r < 0 ? Sin(0) - static_cast<Sin>(r) : static_cast<Sin>(r);
    do {
        cifras[n++] = static_cast<char>('0' + static_cast<int>(u % 10));
        u /= 10;
    } while (u != 0);
    while (n <= escala) cifras[n++] = '0';  // (at least one digit before the point)
    int k = 0;
    if (r < 0) texto[k++] = '-';
    for (int i = n - 1; i >= 0; --i) {
        texto[k++] = cifras[i];
        if (i == escala && escala > 0) texto[k++] = '.';
    }
    texto[k] = '\0';
    return k;
}

double RealCercano(EnteroAncho r, int escala) {
    if (escala < 0) escala = 0;
    constexpr EnteroAncho kExacto = EnteroAncho(1) << 53;
    if (r < kExacto && r > -kExacto && escala >= 0 && escala <= 22)
        return static_cast<double>(static_cast<std::int64_t>(r)) / kPotenciasReales[escala];
    // (the digits with the scale as an exponent: read as one number, so the real is
    // rounded once, whatever the scale)
    char texto[kLargoTextoExacto + 16];
    int n = TextoExacto(r, 0, texto);
    n += std::snprintf(texto + n, sizeof texto - static_cast<size_t>(n), "e%d", -escala);
    double d = 0;
    std::from_chars(texto, texto + n, d);
    return d;
}

bool DentroDelRango(EnteroAncho* r, int escala, EnteroAncho minimo, EnteroAncho maximo, bool dudoso) {
    if (*r >= minimo && *r <= maximo) return true;
    if (!dudoso) return false;
    const EnteroAncho extremo = *r > maximo ? maximo : minimo;
    if (RealCercano(*r, escala) != RealCercano(extremo, escala)) return false;
    *r = extremo;
    return true;
}

bool Reescalar(EnteroAncho r, int de, int a, EnteroAncho* resultado) {
    if (a >= de) return a - de <= kMaxCifras && !__builtin_mul_overflow(r, PotenciaDiez(a - de), resultado);
    if (de - a > kMaxCifras) {
        *resultado = 0;  // (10^38 is beyond every digit of 127 bits: less than half of it is left)
        return true;
    }
    const EnteroAncho p = PotenciaDiez(de - a);
    EnteroAncho q = r / p;
    const EnteroAncho resto = r % p < 0 ? -(r % p) : r % p;
    if (resto >= p - resto) q += r < 0 ? -1 : 1;  // (twice the rest reaches p)
    *resultado = q;
    return true;
}

void ResultadoExacto(sqlite3_context* c, EnteroAncho r, int escala, bool entero, bool enCifras) {
    if (entero && escala == 0 && r >= std::numeric_limits<std::int64_t>::min() && r <= std::numeric_limits<std::int64_t>::max())
        return sqlite3_result_int64(c, static_cast<std::int64_t>(r));
    constexpr EnteroAncho kQuinceCifras = 1000000000000000;  // 10^15
    if (enCifras && (r >= kQuinceCifras || r <= -kQuinceCifras)) {
        char texto[kLargoTextoExacto];
        const int n = TextoExacto(r, escala, texto);
        return sqlite3_result_text(c, texto, n, SQLITE_TRANSIENT);
    }
    sqlite3_result_double(c, RealCercano(r, escala));
}

bool ProductoEntre(EnteroAncho a, EnteroAncho b, EnteroAncho d, bool redondear, EnteroAncho* q) {
    if (d == 0) return false;
    const bool negativo = ((a < 0) != (b < 0)) != (d < 0);
    auto magnitud = [](EnteroAncho x) { return x < 0 ? Sin(0) - static_cast<Sin>(x) : static_cast<Sin>(x); };
    const Sin ua = magnitud(a), ub = magnitud(b), ud = magnitud(d);
    // the product in 256 bits: alto * 2^128 + bajo
    constexpr Sin kMitad = ~std::uint64_t(0);
    const Sin a0 = ua & kMitad, a1 = ua >> 64, b0 = ub & kMitad, b1 = ub >> 64;
    const Sin p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const Sin medio = (p00 >> 64) + (p01 & kMitad) + (p10 & kMitad);
    const Sin bajo = (p00 & kMitad) | (medio << 64);
    const Sin alto = p11 + (p01 >> 64) + (p10 >> 64) + (medio >> 64);
    if (alto >= ud) return false;  // (a quotient of more than 128 bits)
    Sin cociente = 0, resto = 0;
    if (alto == 0) {
        cociente = bajo / ud;
        resto = bajo % ud;
    } else {
        resto = alto;
        for (int i = 127; i >= 0; --i) {
            const bool acarreo = (resto >> 127) != 0;
            resto = (resto << 1) | ((bajo >> i) & 1);
            cociente <<= 1;
            if (acarreo || resto >= ud) {
                resto -= ud;
                cociente |= 1;
            }
        }
    }
    if (redondear && (resto >= ud - resto)) ++cociente;  // (twice the remainder reaches the divisor)
    if (cociente > static_cast<Sin>(kMaximo)) return false;
    *q = negativo ? -static_cast<EnteroAncho>(cociente) : static_cast<EnteroAncho>(cociente);
    return true;
}

}  // namespace ado::dialecto
