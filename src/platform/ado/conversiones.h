#pragma once
// A value converted into a type as the server converts it, row by row: the registered
// kal_a(value, type, own type [, 1]) of the rewrite (see conversiones.cpp), and the
// rule that writes it around the values that take the type of what they stand in (the
// branches of CASE, COALESCE, IIF and ISNULL, the columns of a UNION's members, the
// value of CAST into a whole number, a value going into a number column).
#include <QString>

struct sqlite3;

namespace ado::dialecto {

// The server's name of a number or bit type in its messages (smallint, bit, money,
// numeric, float ...; int for any other).
QString NombreDeTipo(int ad);

// Registers kal_a on a SQLite connection (RegistrarExtensiones calls it).
bool RegistrarConversiones(sqlite3* db, QString* error = nullptr);

// The range of a datetime in days from 1900-01-01: 1753-01-01 to 9999-12-31 (the last
// day whole).
inline constexpr double kPrimerDiaFecha = -53690;
inline constexpr double kFinDiasFecha = 2958464;

// What a type's code (CodigoDeTipo) tells of a smalldatetime (its length: 16
// characters) and a smallmoney (its digits: 10), beside the datetime and money they
// are read as.
inline constexpr int kMedidaFechaCorta = 16;
inline constexpr int kPrecisionMonedaCorta = 10;

// The server's refusals of a number or a date out of its type's range.
inline constexpr const char* kFechaDesbordada = "Adding a value to a 'datetime' column caused an overflow.";
inline constexpr const char* kNumeroNoEsFecha = "Arithmetic overflow error converting expression to data type datetime.";
inline constexpr const char* kNumeroNoEsFechaCorta = "Arithmetic overflow error converting expression to data type smalldatetime.";
inline constexpr const char* kFechaNoEsFechaCorta =
    "The conversion from datetime data type to smalldatetime data type resulted in a smalldatetime overflow error.";
inline constexpr const char* kTextoFueraDeFechaCorta =
    "The conversion of a varchar data type to a smalldatetime data type resulted in an out-of-range value.";
inline constexpr const char* kTextoNoEsFechaCorta = "Conversion failed when converting character string to smalldatetime data type.";

// A number as the server's date: days from 1900-01-01, the fraction the time of day
// (a datetime's to its 1/300 s ticks, a smalldatetime's to the minute), written as the
// engine keeps dates ("yyyy-MM-dd HH:mm:ss", ".zzz" after it when the time has
// milliseconds). False out of the type's range (the server's 8115).
bool NumeroComoFecha(double dias, bool corta, QString* iso);
// A date kept as the engine keeps it ("yyyy-MM-dd HH:mm:ss[.zzz]") as a smalldatetime:
// to the nearest minute (29.998 s and less down); false out of its range (1900-01-01
// to 2079-06-06 23:59), or when the text is no such date.
bool FechaComoCorta(const QString& iso, QString* corta);

// A constant (`escrito`: a literal as the engine reads it, a number or a quoted text)
// converted into the type `codigo` (CodigoDeTipo) from `origen`, as kal_a converts it:
// the literal that holds the result, or false with the server's error.
bool ConvertirConstante(const QString& escrito, int codigo, int origen, QString* literal, QString* error);

}  // namespace ado::dialecto

namespace ado::dialecto::interno {
class Lista;
// Writes the conversions the types ask for (Tipado::ramas) around their values.
void ConvertirRamas(Lista& L);
}  // namespace ado::dialecto::interno
