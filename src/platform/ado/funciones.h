#pragma once
// The functions and the collation the rewritten statements rely on, registered on each
// SQLite connection, and the names the rewrite writes them with.
#include "platform/ado/formato.h"

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_value;

namespace ado::dialecto {

// Name of the registered collation that compares text as SQL Server's default
// collation does: letter case ignored (Unicode-aware), trailing blanks ignored.
inline constexpr const char* kColacion = "CI_AS";
// Prefix of the column constraints that stand for a declared text length (kal_largo:
// UTF-16 units, as the server counts a text's characters); a violation is reported as
// SQL Server's truncation error (native 8152).
inline constexpr const char* kPrefijoLargo = "TRUNC_";
// Written after the UNIQUE that keeps a table's PRIMARY KEY beside an IDENTITY column
// (which is the engine's own key): a duplicate is still reported as the server reports
// one of its PRIMARY KEY.
inline constexpr const char* kMarcaClavePrimaria = "/* PRIMARY KEY */";

// Registers the functions and the collation on a SQLite connection: getdate (the
// workstation clock of plataforma::Entorno), len, charindex, substring, upper,
// lower, replace, str, space, replicate, ascii, year, month, day, fn_solo_fecha,
// object_id, the kal_* helpers of the rewrite (kal_left, kal_right, kal_suma, kal_resta,
// kal_texto, kal_relleno, kal_largo, kal_datalength, kal_fecha, kal_dateadd, kal_datediff, kal_datepart, kal_redondear,
// kal_minuto, kal_convertir; kal_exacta and the aggregates of money and decimals, see
// exactos.h), like and kal_como (letter case ignored beyond ASCII, [a-z] and [^...]
// classes; like ignores the value's trailing blanks, kal_como, the LIKE between
// Unicode texts, counts them) and the collation CI_AS. Double-quoted
// text is always a name on the connection.
// Returns false (and leaves a message in *error) when SQLite refuses one.
bool RegistrarExtensiones(sqlite3* db, QString* error = nullptr);

// Makes joins on CI_AS keys give the rows the collation says match (called by
// RegistrarExtensiones): the engine's Bloom filter of automatic indexes is turned off.
void ProtegerUnionesConColacion(sqlite3* db);

// A number's decimal digits rounded to `escala` decimals, half away from zero, as the
// server rounds a value into DECIMAL(p, s) or MONEY; empty when the text is no number.
QByteArray RedondearDecimal(QByteArray t, int escala);

// A real's digits written out in full with the 15 significant digits a double holds, so
// that it rounds (RedondearDecimal) as the decimal it stands for (14.99995, not
// 14.999949999...).
QByteArray DigitosDeReal(double d);

// A value written as text the way the server writes a value of its type (`propio`, a
// type's code as its reader gave it; adEmpty: not known, the value as it is) into a
// character type, with the
// CONVERT style `estilo` (< 0: none given): a date by the style (0 when none), a float
// or real in at most six significant digits (style 1: eight, 2: sixteen, 3: seventeen,
// always in scientific notation), a money with two decimals (style 1: with thousands
// commas; 2: four decimals), a decimal at its scale, a bit as 1 or 0. A text stays as
// it is whatever the style. Null when the value is one the type cannot hold.
QString TextoDeTipo(sqlite3_value* v, const CodigoTipo& propio, int estilo);

}  // namespace ado::dialecto
