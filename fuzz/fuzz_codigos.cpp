// The registered functions fed what a stored text may hand them once anyone has
// written it: the numbers of formato.h (a type, an operation, ROUND and its kin, a
// reading) with any value in any field, a chain's steps of any characters, and values of
// every kind beside them; also the aggregates of money and decimals over such values.
// Each call either answers or fails with its error; the sanitizers watch the rest. A
// call handed a number its reader refuses (or no whole number where one goes) fails,
// whatever its values, NULL among them: one that answers stops the run.
#include "comun.h"
#include "platform/ado/formato.h"
#include "platform/ado/funciones.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>

namespace {

// A function and how many arguments it takes; `codigo`: the argument that is a number
// of formato.h (-1: none), and of which kind.
enum class Clase { Ninguna, Tipo, Exacta, Entera, Numerica, Lectura, Pasos };
struct Funcion {
    const char* nombre;
    int minimo, maximo;
    int codigo;
    Clase clase;
    int otroCodigo;  // a second type (kal_a's own type), -1: none
};

const Funcion kFunciones[] = {
    {"kal_a", 3, 4, 1, Clase::Tipo, 2},
    {"kal_texto", 3, 5, 3, Clase::Tipo, -1},
    {"kal_datalength", 2, 2, 1, Clase::Tipo, -1},
    {"kal_exacta", 3, 4, 2, Clase::Exacta, -1},
    {"kal_entera", 3, 3, 2, Clase::Entera, -1},
    {"kal_enteras", 1, 12, -1, Clase::Pasos, -1},
    {"kal_numerica", 2, 5, 0, Clase::Numerica, -1},
    {"kal_convertir", 2, 2, 1, Clase::Lectura, -1},
    {"kal_redondear", 2, 2, -1, Clase::Ninguna, -1},
    {"kal_fecha", 2, 2, -1, Clase::Ninguna, -1},
    {"kal_relleno", 2, 3, -1, Clase::Ninguna, -1},
    {"kal_minuto", 1, 1, -1, Clase::Ninguna, -1},
    {"kal_divisor", 1, 1, -1, Clase::Ninguna, -1},
    {"kal_suma", 2, 2, -1, Clase::Ninguna, -1},
    {"kal_resta", 2, 2, -1, Clase::Ninguna, -1},
    {"kal_dateadd", 3, 3, -1, Clase::Ninguna, -1},
    {"kal_datediff", 3, 3, -1, Clase::Ninguna, -1},
    {"kal_datepart", 2, 2, -1, Clase::Ninguna, -1},
    {"str", 1, 3, -1, Clase::Ninguna, -1},
    {"replicate", 2, 2, -1, Clase::Ninguna, -1},
    {"space", 1, 1, -1, Clase::Ninguna, -1},
    {"substring", 3, 3, -1, Clase::Ninguna, -1},
    {"kal_left", 2, 2, -1, Clase::Ninguna, -1},
    {"kal_right", 2, 2, -1, Clase::Ninguna, -1},
    {"charindex", 2, 3, -1, Clase::Ninguna, -1},
    {"like", 2, 3, -1, Clase::Ninguna, -1},
    {"kal_como", 2, 3, -1, Clase::Ninguna, -1},
    {"len", 1, 1, -1, Clase::Ninguna, -1},
    {"kal_largo", 1, 1, -1, Clase::Ninguna, -1},
};

// The provider types a type's code names, and some it does not.
constexpr int kTipos[] = {0, 2, 3, 4, 5, 6, 7, 11, 12, 16, 20, 128, 129, 130, 131, 133, 135, 200, 201, 202, 203, 204, 205, 255, 1};

// A field's value: within its range mostly, at its ends, or any number its bits hold.
int Campo(FuzzedDataProvider& d, int bits) {
    switch (d.ConsumeIntegralInRange(0, 3)) {
        case 0: return d.ConsumeIntegralInRange(0, 38);
        case 1: return d.PickValueInArray({0, 1, 4, 5, 10, 16, 37, 38, 39, 40, 62, 63});
        default: return static_cast<int>(d.ConsumeIntegral<std::uint32_t>() & ((1u << bits) - 1));
    }
}

std::int64_t Codigo(FuzzedDataProvider& d, Clase clase) {
    // (now and then a number of any width, or a bit beyond the fields)
    switch (d.ConsumeIntegralInRange(0, 9)) {
        case 0: return d.ConsumeIntegral<std::int64_t>();
        case 1: return d.ConsumeIntegralInRange<std::int64_t>(-2, 300);
        default: break;
    }
    const std::int64_t alto = d.ConsumeBool() ? 0 : std::int64_t(d.ConsumeIntegralInRange(0, 3)) << 30;
    switch (clase) {
        case Clase::Tipo: {
            const int ad = d.PickValueInArray(kTipos);
            const int medida = d.ConsumeBool() ? d.PickValueInArray({0, 10, 16, 30, 38, 39, 8000, 65535}) : Campo(d, 16);
            return alto | ad | std::int64_t(medida) << 8 | std::int64_t(Campo(d, 6)) << 24;
        }
        case Clase::Exacta:
            return alto | d.ConsumeIntegralInRange(0, 7) | Campo(d, 6) << 3 | Campo(d, 6) << 9 | Campo(d, 6) << 15 |
                   std::int64_t(Campo(d, 6)) << 21 | std::int64_t(d.ConsumeBool()) << 27;
        case Clase::Entera: return alto | d.ConsumeIntegralInRange(0, 7) | std::int64_t(d.PickValueInArray(kTipos)) << 3;
        case Clase::Numerica:
            return alto | d.ConsumeIntegralInRange(0, 7) | Campo(d, 6) << 3 | Campo(d, 6) << 9 |
                   std::int64_t(d.PickValueInArray(kTipos)) << 15;
        default: return d.ConsumeIntegralInRange<std::int64_t>(-1, 12);
    }
}

// A chain's steps: of the steps' own characters mostly.
std::string Pasos(FuzzedDataProvider& d) {
    static const char kLetras[] = ".....+-*/%ntsibx";
    std::string s;
    const int n = d.ConsumeIntegralInRange(0, 40);
    for (int k = 0; k < n; ++k)
        s += d.ConsumeIntegralInRange(0, 15) == 0 ? static_cast<char>(d.ConsumeIntegral<std::uint8_t>())
                                                  : kLetras[d.ConsumeIntegralInRange<size_t>(0, sizeof kLetras - 2)];
    return s;
}

// A value: NULL, a whole number, a real, a text (digits, a date, anything), bytes.
void Valor(FuzzedDataProvider& d, sqlite3_stmt* st, int i) {
    switch (d.ConsumeIntegralInRange(0, 7)) {
        case 0: sqlite3_bind_null(st, i); break;
        case 1: sqlite3_bind_int64(st, i, d.ConsumeIntegral<std::int64_t>()); break;
        case 2: sqlite3_bind_int64(st, i, d.ConsumeIntegralInRange<std::int64_t>(-3, 300)); break;
        case 3: sqlite3_bind_double(st, i, d.ConsumeFloatingPoint<double>()); break;
        case 4: {
            static const char* const kTextos[] = {"0", "1.5", "-922337203685477.5808", "922337203685477.5807", "1e308", "99999999999999999999999999999999999999",
                                                  "2024-01-01 10:00:00.123", "20240101 12:30:20:1", "abc", "", " 12 ", "0x1F", "1e-400",
                                                  "12345678901234567890.123456789012345678"};
            sqlite3_bind_text(st, i, d.PickValueInArray(kTextos), -1, SQLITE_TRANSIENT);
            break;
        }
        case 5: {
            const std::string t = d.ConsumeRandomLengthString(64);
            sqlite3_bind_text(st, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case 6: {
            const std::string b = d.ConsumeRandomLengthString(16);
            sqlite3_bind_blob(st, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: sqlite3_bind_double(st, i, d.PickValueInArray({0.1, -0.5, 1e38, -1e38, 9.2233720368547758e18, 2.5, 1e-7}));
    }
}

// Whether the reader of its kind takes `codigo`.
bool Legible(Clase clase, std::int64_t codigo) {
    using namespace ado::dialecto;
    switch (clase) {
        case Clase::Tipo: { CodigoTipo t; return LeerTipo(codigo, &t); }
        case Clase::Exacta: { CodigoExacta e; return LeerExacta(codigo, &e); }
        case Clase::Entera: { CodigoEntera e; return LeerEntera(codigo, &e); }
        case Clase::Numerica: { CodigoNumerica n; return LeerNumerica(codigo, &n); }
        default: return codigo >= 0 && codigo <= 10;  // (kal_convertir's readings, Texto to EnteroLargo)
    }
}

// `refusado`: a number of the call is none of its kind, so the call must fail.
void Correr(sqlite3* db, const std::string& sql, const std::function<void(sqlite3_stmt*)>& atar, const bool* refusado = nullptr) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) return;
    atar(st);
    for (int filas = 0; filas < 16 && sqlite3_step(st) == SQLITE_ROW; ++filas) {
        // (the result read as text too: a result kept as digits)
        (void)sqlite3_column_text(st, 0);
        if (refusado && *refusado) __builtin_trap();
    }
    sqlite3_finalize(st);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
    fuzz::IniciarQt();
    static sqlite3* db = [] {
        sqlite3* h = nullptr;
        sqlite3_open_v2(":memory:", &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
        ado::dialecto::RegistrarExtensiones(h);
        return h;
    }();
    FuzzedDataProvider d(datos, n);
    for (int vez = 0; vez < 8 && d.remaining_bytes() > 0; ++vez) {
        if (d.ConsumeIntegralInRange(0, 5) == 0) {
            // an aggregate of money or decimals over a few values
            const int escala = d.ConsumeIntegralInRange(0, 38);
            std::string nombre = d.PickValueInArray({"kal_suma_", "kal_media_", "kal_suma_cifras_", "kal_media_cifras_"}) + std::to_string(escala);
            if (d.ConsumeIntegralInRange(0, 3) == 0)
                nombre = d.PickValueInArray({"kal_suma_moneda", "kal_media_moneda", "kal_suma_entero", "kal_media_entero",
                                             "kal_suma_entero_largo", "kal_media_entero_largo", "kal_suma_moneda_cifras"});
            const std::string sql = "SELECT " + nombre + "(x) FROM (SELECT ?1 AS x UNION ALL SELECT ?2 UNION ALL SELECT ?3)";
            Correr(db, sql, [&](sqlite3_stmt* st) {
                for (int i = 1; i <= 3; ++i) Valor(d, st, i);
            });
            continue;
        }
        const Funcion& f = kFunciones[d.ConsumeIntegralInRange<size_t>(0, std::size(kFunciones) - 1)];
        const int argumentos = d.ConsumeIntegralInRange(f.minimo, f.maximo);
        std::string sql = std::string("SELECT ") + f.nombre + "(";
        for (int i = 1; i <= argumentos; ++i) sql += (i > 1 ? ", ?" : "?") + std::to_string(i);
        sql += ")";
        bool refusado = false;
        Correr(db, sql, [&](sqlite3_stmt* st) {
            for (int i = 0; i < argumentos; ++i) {
                const bool esCodigo = (i == f.codigo || i == f.otroCodigo) && d.ConsumeIntegralInRange(0, 7) != 0;
                if (esCodigo) {
                    const std::int64_t codigo = Codigo(d, f.clase);
                    refusado = refusado || !Legible(f.clase, codigo);
                    sqlite3_bind_int64(st, i + 1, codigo);
                } else if (f.clase == Clase::Pasos && i == argumentos - 1 && d.ConsumeIntegralInRange(0, 7) != 0) {
                    const std::string p = Pasos(d);
                    sqlite3_bind_text(st, i + 1, p.data(), static_cast<int>(p.size()), SQLITE_TRANSIENT);
                } else {
                    Valor(d, st, i + 1);
                }
            }
        }, &refusado);
    }
    return 0;
}
