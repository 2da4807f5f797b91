#pragma once
// Order tickets on the serial ticket printer (ESC/POS): a kitchen ticket, a bar ticket
// or a plain priced ticket of one order voucher, for the printer of this workstation
// found in Comanderas.cfg.
#include "core/Moneda.h"

#include <QString>

// Prints the ticket of the voucher `TC` `IdComprobante`. `Destino` is the configured
// destination text: without "Comandera :" and the surrounding blanks it names the
// printer ("" takes the workstation's first one). `Cocina` asks for a kitchen ticket
// (items marked "C" still to prepare), `Barra` for a bar ticket (items marked "B" still
// to deliver), neither for a plain ticket with prices and total.
//
// The port is opened for the ticket and closed after it, also when the operator leaves
// after an error. No printer for this workstation, or a port that cannot be opened,
// stops the ticket with a message; any other error goes to the central error box
// (retry the step, go on with the next one, or leave).
void ImprimeEnComandera(const QString& TC, const QString& IdComprobante, const QString& Destino, const bool& Cocina,
                        const bool& Barra);

// A priced ticket line of `Ancho` characters: the first `Ancho` - 9 characters of
// `Texto` (filled with blanks), "$ " and the amount ("###0.00") right-aligned in 7. An
// amount past money's ends keeps all its digits.
QString ArmaRenglonImporte(const QString& Texto, const ImporteExacto& Importe, double Ancho);
