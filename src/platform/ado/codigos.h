#pragma once
// The numbers of formato.h as the registered functions read them from their arguments:
// each kind through its one reader here, which checks it (formato.h's Leer...) and,
// when it is no number the rewrite writes, raises an error on the call instead of
// letting the function use it. The text that holds such a number is kept in the
// company file, where anyone holding the file may have changed it.
#include "platform/ado/formato.h"

#include <cstdint>

struct sqlite3_context;
struct sqlite3_value;

namespace ado::dialecto {

// The argument as a code: a whole number (a stored text writes each as a literal).
// False for NULL, a real, a text or bytes.
bool NumeroDeCodigo(sqlite3_value* v, std::int64_t* codigo);

// The error of a call given an argument that is no code of its kind:
// "<funcion>: <the argument> is not a valid <clase> code".
void ArgumentoInvalido(sqlite3_context* c, const char* funcion, const char* clase, sqlite3_value* v);

// Each kind read from the argument `v` of `funcion`: false, with the error raised on
// `c`, when it is none.
bool TipoDeArgumento(sqlite3_context* c, const char* funcion, sqlite3_value* v, CodigoTipo* t);
bool ExactaDeArgumento(sqlite3_context* c, sqlite3_value* v, CodigoExacta* r);
bool EnteraDeArgumento(sqlite3_context* c, sqlite3_value* v, CodigoEntera* r);
bool NumericaDeArgumento(sqlite3_context* c, sqlite3_value* v, CodigoNumerica* r);
// The steps of kal_enteras (the argument PasosSegundos of formato.h finds: the second,
// or the last in a version 1 text), for a chain of `valores` values: the chain's type
// (a provider type), or 0 with the error raised.
int PasosDeArgumento(sqlite3_context* c, sqlite3_value* v, int valores);
// kal_convertir's reading (valores.h's Lectura, from Texto to EnteroLargo): false, with
// the error raised, for any other number.
bool LecturaDeArgumento(sqlite3_context* c, sqlite3_value* v, int* lectura);

}  // namespace ado::dialecto
