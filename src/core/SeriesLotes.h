#pragma once
// Serial and lot numbers of a voucher line: several numbers in one text field,
// separated by vertical bars ("L1|L2|L3"), with a parallel bar list of quantities.
#include <QString>
#include <QStringList>

// Splits the bar list `Texto` into `Lista` (replaced): one trimmed item per bar-
// separated part, followed by one extra empty element, so n items fill elements 0
// to n-1 and element n is empty; a list without items is a single empty element.
// One leading bar is dropped; an empty part between two bars is an empty item; a
// bar at the end, or blanks after the last bar, add nothing.
void Cuenta_Series_Y_Lotes(const QString& Texto, QStringList& Lista);

// The numbers of the bar list `Numeros` whose quantity at the same position of the
// bar list `Cantidades` is greater than 0, in list order, each followed by one blank
// ("L1 L3 " for L1|L2|L3 with 2|0|1). A number without a quantity is left out; a
// quantity that is not a number reads as 0. Every character 255 (ÿ) is removed
// from `Numeros`, and the caller's text keeps that change.
QString Cuenta_Series_Lotes(QString& Numeros, const QString& Cantidades);

// True when the text holds an apostrophe.
bool ContieneApostrofe(const QString& Texto);
