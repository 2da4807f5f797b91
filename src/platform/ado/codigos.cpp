// The numbers of formato.h read from the registered functions' arguments, checked.
#include "platform/ado/codigos.h"

#include "platform/ado/valores.h"

#include <sqlite3.h>

#include <cstdio>

namespace ado::dialecto {

// Accepts only a value stored as an integer, so a real 3.0 or a text '3' is refused even though
// each stands for a code. No range is checked here; that is left to each kind's reader.
bool NumeroDeCodigo(sqlite3_value* v, std::int64_t* codigo) {
    if (sqlite3_value_type(v) != SQLITE_INTEGER) return false;
    *codigo = sqlite3_value_int64(v);
    return true;
}

// Shows the argument by its storage class: an integer in decimal, a real with 17 significant
// digits, NULL by name, a text quoted, anything else by its byte count. For the text 'abc' given
// to kal_exacta the error reads "kal_exacta: 'abc' is not a valid operation code".
void ArgumentoInvalido(sqlite3_context* c, const char* funcion, const char* clase, sqlite3_value* v) {
    char valor[48];
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: std::snprintf(valor, sizeof valor, "%lld", static_cast<long long>(sqlite3_value_int64(v))); break;
        case SQLITE_FLOAT: std::snprintf(valor, sizeof valor, "%.17g", sqlite3_value_double(v)); break;
        case SQLITE_NULL: std::snprintf(valor, sizeof valor, "NULL"); break;
        case SQLITE_TEXT: {
            // (its first characters, quoted)
            const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
            // Both the 24-character cut and the test that adds "..." count bytes of the UTF-8
            // text, not characters.
            const int n = sqlite3_value_bytes(v);
            std::snprintf(valor, sizeof valor, "'%.24s'%s", t ? t : "", n > 24 ? "..." : "");
            break;
        }
        default: std::snprintf(valor, sizeof valor, "a value of %d bytes", sqlite3_value_bytes(v)); break;
    }
    char mensaje[160];
    std::snprintf(mensaje, sizeof mensaje, "%s: %s is not a valid %s code", funcion, valor, clase);
    sqlite3_result_error(c, mensaje, -1);
}

namespace {

// The argument read as a code of one kind by `leer`, or the error raised.
template <class Codigo>
bool CodigoDeArgumento(sqlite3_context* c, const char* funcion, const char* clase, sqlite3_value* v,
                       bool (*leer)(std::int64_t, Codigo*), Codigo* r) {
    std::int64_t n = 0;
    // The argument must first be an integer and then be accepted by `leer`; either failure raises
    // the same error naming the argument.
    if (NumeroDeCodigo(v, &n) && leer(n, r)) return true;
    ArgumentoInvalido(c, funcion, clase, v);
    return false;
}

}  // namespace

bool TipoDeArgumento(sqlite3_context* c, const char* funcion, sqlite3_value* v, CodigoTipo* t) {
    return CodigoDeArgumento(c, funcion, "type", v, LeerTipo, t);
}

bool ExactaDeArgumento(sqlite3_context* c, sqlite3_value* v, CodigoExacta* r) {
    return CodigoDeArgumento(c, "kal_exacta", "operation", v, LeerExacta, r);
}

bool EnteraDeArgumento(sqlite3_context* c, sqlite3_value* v, CodigoEntera* r) {
    return CodigoDeArgumento(c, "kal_entera", "operation", v, LeerEntera, r);
}

bool NumericaDeArgumento(sqlite3_context* c, sqlite3_value* v, CodigoNumerica* r) {
    return CodigoDeArgumento(c, "kal_numerica", "function", v, LeerNumerica, r);
}

int PasosDeArgumentos(sqlite3_context* c, int argc, sqlite3_value** v, int* en) {
    // Hands LeerCadenaEntera the text of argument k and its length in bytes, and refuses any
    // argument that is not a text.
    auto texto = [&](int k, const unsigned char** p, std::int64_t* n) {
        if (sqlite3_value_type(v[k]) != SQLITE_TEXT) return false;
        *p = sqlite3_value_text(v[k]);
        *n = sqlite3_value_bytes(v[k]);
        return true;
    };
    const int tipo = LeerCadenaEntera(argc, texto, en);
    // A zero type from LeerCadenaEntera means the steps did not fit the arguments; the error is
    // raised here and the zero is passed back to the caller.
    if (!tipo) sqlite3_result_error(c, "kal_enteras: the steps do not match the values", -1);
    return tipo;
}

bool PasosExactosDeArgumento(sqlite3_context* c, sqlite3_value* v, int valores, PasosExactos* r) {
    if (sqlite3_value_type(v) == SQLITE_TEXT && LeerPasosExactos(sqlite3_value_text(v), sqlite3_value_bytes(v), valores, r)) return true;
    sqlite3_result_error(c, "kal_exactas: the steps do not match the values", -1);
    return false;
}

bool LecturaDeArgumento(sqlite3_context* c, sqlite3_value* v, int* lectura) {
    std::int64_t n = 0;
    // Valid readings are the enumerators from Lectura::Texto to Lectura::EnteroLargo, both ends
    // included, compared as ints.
    if (NumeroDeCodigo(v, &n) && n >= static_cast<int>(Lectura::Texto) && n <= static_cast<int>(Lectura::EnteroLargo)) {
        *lectura = static_cast<int>(n);
        return true;
    }
    ArgumentoInvalido(c, "kal_convertir", "reading", v);
    return false;
}

}  // namespace ado::dialecto
