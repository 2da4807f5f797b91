#pragma once
// The one default text form of a database value, used wherever a value is written
// as text with no format of its own (pages, statements, boxes):
// - Null (an invalid or null QVariant): the empty text;
// - a number: its digits with the workstation's decimal separator, no group
//   separators, no fixed count of decimals (up to 15 significant digits; 2.5 is
//   "2,5" where the comma is the decimal separator);
// - a date: dd/mm/yyyy, followed by a blank and hh:mm:ss when its time is not
//   midnight; a time of the base day 30/12/1899 alone as hh:mm:ss;
// - True / False: "Verdadero" / "Falso";
// - a text: itself; bytes: read in the Windows-1252 code page.
#include "platform/lib/Contenido.h"

#include <QString>
#include <QVariant>

namespace vb {

// Any other value than a text.
QString ValorTextoDeOtroTipo(const QVariant& valor);
inline QString ValorTexto(const QVariant& valor) {
    if (const QString* texto = Contenido<QString>(valor)) return *texto;
    return ValorTextoDeOtroTipo(valor);
}
// A number alone in that form.
QString NumeroTexto(double valor);

}  // namespace vb
