#pragma once
// The value conversions of the suite's original run-time that the system's routines
// are written against: Val, CDbl / CLng / CInt with banker's rounding, Round, the
// Format masks ("0000", "###,##0.00", "dd/mm/yyyy hh:nn"), blank-only trimming,
// colour numbers in blue-green-red order, twips and key codes.
//
// Numbers are written and read in the workstation's regional form: the decimal and
// group separators of the default QLocale (QLocale::setDefault changes them).
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace vb {

// Run-time error numbers raised by these conversions (as plataforma::ErrorVB).
constexpr long ErrLlamadaNoValida = 5;   // "Argumento o llamada a procedimiento no válida"
constexpr long ErrDesbordamiento = 6;    // "Desbordamiento"
constexpr long ErrTiposNoCoinciden = 13; // "No coinciden los tipos"
constexpr long ErrUsoNull = 94;          // "Uso no válido de Null"

// The workstation's decimal and group separators.
QString PuntoDecimal();
QString SeparadorMiles();

// Val: the number the text begins with. Blanks, tabs and line feeds are skipped
// anywhere, the full stop is the decimal point whatever the region, an exponent
// (E or D) and the &H / &O prefixes are read; 0 when the text does not begin with a
// number.
double Val(const QString& texto);

// True when the text reads as a number in the workstation's regional form (blanks
// around, a sign, group separators and a currency sign "$" accepted).
bool EsNumerico(const QString& texto);
// The text as a number in the regional form; `ok` is set false (and 0 returned)
// when it is not one.
double TextoANumero(const QString& texto, bool* ok = nullptr);

// Conversions of a value: numbers stay numbers, texts are read in the regional form
// (error 13 when they are not numbers), True is -1 and False 0, a date is its serial
// day count; Null raises error 94.
double CDbl(const QVariant& valor);
// Rounded to a whole number, ties to the even one (2.5 -> 2, 3.5 -> 4, -2.5 -> -2);
// error 6 outside the 32-bit (CLng) or 16-bit (CInt) range.
long CLng(double valor);
int CInt(double valor);
long CLng(const QVariant& valor);
int CInt(const QVariant& valor);
// Currency: four decimals, ties to the even digit.
double CCur(double valor);
double CCur(const QVariant& valor);
// Round(valor, decimales): ties to the even digit, on the value's decimal form.
double Round(double valor, int decimales = 0);

// Trim, LTrim, RTrim: only blanks (U+0020) are removed, as the original run-time does.
QString Trim(const QString& texto);
QString LTrim(const QString& texto);
QString RTrim(const QString& texto);

// Format of a number with a mask of digit placeholders: "0" (a digit, shown even
// when it is a leading or trailing zero), "#" (a digit, left out when it is a
// leading or trailing zero), "." (the regional decimal separator), "," between
// digit placeholders (regional group separators), "%" (times 100); any other
// character, "\x" and "quoted" text are literal. Up to three sections
// "positive;negative;zero". Ties round away from zero, as the run-time's Format does.
QString Format(double valor, const QString& mascara);
// Format of a date and time: d dd ddd dddd, m mm mmm mmmm (minutes when they follow an
// hour or precede seconds), n nn (minutes), yy yyyy, h hh, s ss, AM/PM; letter case
// ignored; other characters literal.
QString Format(const QDateTime& valor, const QString& mascara);
QString Format(const QDate& valor, const QString& mascara);
// Format of any value: numbers and numeric texts as numbers, dates as dates, other
// texts unchanged, Null as the empty text.
QString Format(const QVariant& valor, const QString& mascara);

// Date and time from text in the workstation's form: dd/mm/yyyy, d/m/yy, dd-mm-yyyy,
// yyyy-mm-dd, each optionally followed by hh:mm[:ss]. Invalid when it is none.
QDateTime TextoAFechaHora(const QString& texto);
QDate TextoAFecha(const QString& texto);

// Hexadecimal form of a number, upper case, as Hex() writes it (32-bit two's
// complement for negative numbers).
QString Hex(long valor);

// Colour numbers in blue-green-red order (&HBBGGRR): 255 is pure red. The system
// colours (&H80000000 and up) are taken from the application palette.
QColor ColorBGR(long numero);
long NumeroBGR(const QColor& color);
// The same colour as a style-sheet colour ("#rrggbb"): &H00C0FFFF& is "#ffffc0".
QString ColorCss(long numero);

// Twips (1/1440 inch) and pixels at the usual 96 dots per inch: 15 twips a pixel.
constexpr int TwipsPorPixel = 15;
int TwipsAPixeles(int twips);
int PixelesATwips(int pixeles);

// Key codes of the original run-time (KeyDown / KeyPress codes).
constexpr int vbKeyBack = 8, vbKeyTab = 9, vbKeyReturn = 13, vbKeyShift = 16, vbKeyControl = 17,
              vbKeyEscape = 27, vbKeySpace = 32, vbKeyPageUp = 33, vbKeyPageDown = 34, vbKeyEnd = 35,
              vbKeyHome = 36, vbKeyLeft = 37, vbKeyUp = 38, vbKeyRight = 39, vbKeyDown = 40,
              vbKeyInsert = 45, vbKeyDelete = 46, vbKeyF1 = 112, vbKeyF2 = 113, vbKeyF3 = 114,
              vbKeyF4 = 115, vbKeyF5 = 116, vbKeyF6 = 117, vbKeyF7 = 118, vbKeyF8 = 119, vbKeyF9 = 120,
              vbKeyF10 = 121, vbKeyF11 = 122, vbKeyF12 = 123;
// The KeyDown code of a Qt key (Qt::Key_F5 -> 116, Qt::Key_Return -> 13, letters ->
// their capital's code, digits -> '0'..'9'); 0 for a key without one.
int CodigoTecla(int teclaQt);

}  // namespace vb
