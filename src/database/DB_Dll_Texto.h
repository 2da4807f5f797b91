#pragma once
// Text and value helpers of the access layer (internal to the database folder).
#include <QDate>
#include <QString>
#include <QVariant>

namespace dbtexto {

// `buscar` anywhere in `texto`, letter case ignored.
bool Contiene(const QString& texto, const QString& buscar);
// Every occurrence replaced, letter case ignored, scanning from the first character.
QString Reemplazar(const QString& texto, const QString& buscar, const QString& reemplazo);
// The text without the opt-out marker "@Admin_" (any letter case).
QString QuitarMarcaAdmin(QString texto);

// The number a text begins with: blanks skipped, "." as decimal point, an optional
// sign and exponent; 0 when the text does not begin with a number.
double Val(const QString& texto);
// A number written as text in the workstation's number form.
QString NumeroTexto(double valor);
// A type code or other variant compared as text ("8" and 8 alike).
QString ComoTexto(const QVariant& valor);
// A field's value in its default text form; Null reads as the empty text.
QString TextoDeValor(const QVariant& valor);
// A value as it goes between apostrophes in SQL: every apostrophe doubled.
QString DuplicarApostrofes(const QString& texto);
// A text read as a currency amount in the workstation's number form (0 when it is
// not an amount).
double TextoAMoneda(const QString& texto);
// Count of blank-separated words.
int CantidadPalabras(const QString& texto);
// A date written with numbers (d/m/yyyy, d-m-yyyy, d.m.yyyy, yyyy-m-d, yyyy/m/d,
// two-digit years 00-29 as 20xx), optionally followed by a time.
bool EsFecha(const QString& texto, QDate* fecha = nullptr);

}  // namespace dbtexto
