#pragma once
// Number texts printed on vouchers, receipts and kitchen tickets: money with the
// configured or the locale's decimals, the locale's decimal separator, minutes as
// an hours text, and amounts spelled out in Spanish words.
#include "core/Moneda.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// The amount `Valor` as money text. `Decimales`: -3 returns `Valor` unchanged; -1
// the configured count (gCantidadDecimales); 0 the locale's currency decimals; -2 no
// decimals; any other the count itself. `Miles` groups the integer digits by
// thousands. A `Decimales` that is not a number (error 13) or another negative count
// (error 5) raises plataforma::ErrorVB.
QString FmtMoneda(QString Valor, const QVariant& Decimales, const bool& Miles);

// A field's value as the text of an amount, for FmtMoneda and ImporteEnLetras: its
// default text form (vb::ValorTexto), except for a real that this form, with its
// fifteen significant digits, writes as another number (one of sixteen digits or
// more, such as money's ends read back as the real nearest to them): that one is
// written with the fewest digits that give it back, without an exponent, with the
// workstation's decimal separator ("922337203685477,6", not "922337203685478").
QString TextoImporte(const QVariant& valor);

// A real worked out or read as an amount: brought to money's four decimals as CCur
// and Moneda do; one that fifteen digits do not write exactly, or that lies past
// money's ends (where CCur overflows), from the digits that give it back (a half to
// the even digit). A NaN or an infinity raises error 6.
ImporteExacto ImporteDeReal(double valor);

// The locale's decimal separator, "," or ".".
QString SeparadorDecimal();

// A count of minutes as an hours text: "02:05" for 125 with the ":" separator (the
// setting "SeparadorHora", ":" when blank or when `ForzarDosPuntos`); with the "."
// separator decimal hours ("1.50", ".25") and `Horas` / `RestoMinutos` untouched.
// A `Minutos` that is not a number raises error 13 (Null: 94).
QString FormatoHoras(const QVariant& Minutos, int& Horas, int& RestoMinutos, const bool& ForzarDosPuntos);

// The amount `Importe` (text) in words with its cents as hundredths:
// "mil doscientos treinta y cuatro Pesos con 56/100". `Ancho` a width the text is
// fitted to (missing or 0: none); `Moneda` the currency word; `Sufijo` accepted for
// the callers that pass the cents' name, which the text does not carry.
QString ImporteEnLetras(QString Importe, const QVariant& Ancho = QVariant(),
                        const std::optional<QString>& Moneda = std::nullopt,
                        const std::optional<QString>& Sufijo = std::nullopt);

// The whole part of an amount in words ("veintiun mil", "un millón quinientos mil",
// "menos mil"); "cero" below one and for a text that is not a number. Amounts of any
// length are spelled (billones, trillones, ...).
QString EnteroEnLetras(const QString& Texto);

// Kept for the routines that call it before spelling amounts: the word tables are
// fixed (platform/lib/NumerosEnLetras), so there is nothing to load.
void CargarPalabrasNumeros();

// ---------------------------------------------------------------------------
// Where these routines read the configuration: the settings store (Cfg) and the
// settings loaded at start (gCantidadDecimales), unless a test sets its own.
// ---------------------------------------------------------------------------
namespace formatos {

// Reads a setting by key as Cfg does (one blank for a missing key).
using LectorAjuste = std::function<QString(const QString& clave)>;
void FijarLectorAjustes(LectorAjuste lector);  // an empty function restores the default
QString LeerAjuste(const QString& clave);

// The configured count of decimals (the text of gCantidadDecimales).
using LectorCantidadDecimales = std::function<QString()>;
void FijarCantidadDecimales(LectorCantidadDecimales lector);  // empty: the default
QString CantidadDecimales();

}  // namespace formatos
