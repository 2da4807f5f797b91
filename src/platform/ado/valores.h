#pragma once
// Values as the server reads them: a text read into a date or a number (the server's
// forms, day first, and its refusals), and how a literal is read by what it meets.
// Used by the rewrite, by the values bound to its parameters and by the registered
// conversions alike.
#include <QString>
#include <QStringView>

#include <cstdint>

namespace ado::dialecto {

// How a literal is read, by the type of what it meets: as the text written (a text,
// or nothing: a select list, a text function), as a date when it looks like one (what
// it meets has a type that is not known), or converted as the server converts a text
// into a date or a number (refused with the server's error when it is none).
// The whole numbers by their type's range: Entero an int, EnteroCorto a smallint, Byte
// a tinyint, EnteroLargo a bigint (a text out of the range is refused as the server
// refuses it).
enum class Lectura : std::uint8_t { Texto, FechaSiParece, Fecha, Entero, Decimal, Moneda, Flotante, Bit, EnteroCorto, Byte, EnteroLargo };
// Whether a reading gives a number.
constexpr bool EsLecturaNumerica(Lectura l) { return l >= Lectura::Entero; }
// Whether it gives a whole number (bit apart).
constexpr bool EsLecturaEntera(Lectura l) {
    return l == Lectura::Entero || l == Lectura::EnteroCorto || l == Lectura::Byte || l == Lectura::EnteroLargo;
}

// The server's refusal of a conversion: its error number, SQL state and message.
struct ErrorConversion {
    int nativo = 0;
    QString estado;
    QString mensaje;
};

// The server's error that a message of a refused conversion (one of those above, or of
// the registered conversions) stands for, known by how the message begins; false when
// the message is no such refusal.
bool ErrorDeMensaje(const QString& mensaje, ErrorConversion* error);

// A literal's contents (from its opening quote) converted as `lectura` reads them: the
// value as the engine keeps it (a date as "yyyy-MM-dd hh:mm:ss", ".mmm" after it when
// its time has milliseconds; a number as its digits).
bool ConvertirLiteral(QStringView escrito, Lectura lectura, QString* valor, ErrorConversion* error = nullptr);
// A number as written (12, 1.50, .5: its digits, no quote) as the reading takes it
// where the rewrite made it a parameter: Texto the digits as written (a text column
// keeps 1.50 so); Entero, EnteroCorto, Byte, EnteroLargo cut to a whole number and
// refused out of the type's range as the server refuses it; Bit 1 unless 0; Flotante
// the number as the engine reads it written. ConvertirLiteral takes such a text too.
bool ConvertirNumero(QStringView escrito, Lectura lectura, QString* valor, ErrorConversion* error = nullptr);
// A number as written (also 1e3) going into a whole number of the reading's type: cut
// to a whole number, or false with the server's error out of the type's range (false
// with no error, nativo 0, when it is no number).
bool EnteroDeNumero(QStringView escrito, Lectura lectura, qint64* r, ErrorConversion* error = nullptr);
// The same for a text (a value, no literal).
bool ConvertirTexto(QStringView texto, Lectura lectura, QString* valor, ErrorConversion* error = nullptr);
// A text read as the server reads it into a datetime (day first): "yyyy-MM-dd hh:mm:ss"
// (".mmm" after it when the seconds' fraction gives milliseconds, to the datetime's
// 1/300 s), or 0 with the error (241: no date; 242: a date out of range).
int LeerFechaServidor(QStringView texto, QString* iso);

// A datetime's milliseconds: those of its 1/300 s ticks (0: .000, 1: .003, 2: .007 ...;
// 300 ticks: 1000, the next second).
int MilisegundosDeTics(qint64 tics);
// Milliseconds (0 to 999) as a datetime keeps them, to its ticks (.999: 1000, the next
// second).
int MilisegundosDeFecha(int ms);

// A date as the embedded database stores it, "yyyy-MM-dd hh:mm:ss[.mmm]", from the text
// of a date literal: d/m/yyyy (day first unless `diaPrimero` is false) or yyyy-mm-dd,
// each optionally followed by a time h:mm[:ss[.fff | :mmm]] (and a.m./p.m. after the
// first form; the fraction to the datetime's 1/300 s, after a colon thousandths).
// Returns an empty text when the text is not a valid date.
QString FechaIso(const QString& texto, bool diaPrimero = true);
// The date a literal's text (with its quotes) looks like, or an empty text: d/m/yyyy
// [h:mm[:ss]] and yyyy-mm-dd[Thh:mm:ss] (how a literal is read where the type it meets
// is not known).
QString FechaDeLiteral(QStringView texto);

}  // namespace ado::dialecto
