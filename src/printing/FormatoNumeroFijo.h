#pragma once
// Fixed-width number text of the tax agency's QR data: the integer part padded with
// zeros on the left to a given count of digits, followed directly by a given count
// of decimal digits, without a decimal separator ("1234,5" with 13 and 2 gives
// "000000000123450").
#include <QString>
#include <QtGlobal>

// `Numero`: the number in the workstation's text form (the locale's decimal
// separator as SeparadorDecimal reports it), with or without decimals, optionally
// signed. `Enteros`: the least count of integer digits (never cut; 0 pads nothing).
// `Decimales`: the exact count of decimal digits (surplus digits are cut, never
// rounded; missing ones filled with "0"). A text without the separator is read whole
// as a number and rounded to a whole one (halves away from zero).
// A negative `Enteros` or `Decimales` raises plataforma::ErrorVB 5.
QString FormatoNroAS400(QString Numero, qint16 Enteros, qint16 Decimales);
