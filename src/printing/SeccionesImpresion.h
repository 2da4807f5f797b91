#pragma once
// The sections of the voucher print-data builder, in the order it runs them for
// each voucher (GeneraAuxiliarComprobantes.cpp holds the order and the conditions).
// Each works on the voucher of the context and writes this workstation's rows.
#include "printing/ContextoImpresion.h"

namespace impresion {

// The first row of the voucher: Tipo "", Encabezado the first header observation
// ("EN"), or "." when there is none.
void EscribirFilaEncabezado(ContextoComprobante& c);
// The voucher's AUX_MV_CPTEQR row: QR code, the agency's picture, the logo.
void GenerarBloqueQR(ContextoComprobante& c);
// Task rows "TA" (or the diary entries of the one task asked for).
void CargarFilasTareas(ContextoComprobante& c);
// Item rows "IN" with their batch rows "XX" and the batch summary "ZZ".
void CargarFilasInsumos(ContextoComprobante& c);
// Pending lines "IN" of the order note a delivery note was made from.
void CargarFilasInsumosPendientes(ContextoComprobante& c);
// Other-concept rows "OC" from the voucher's "OC" observations.
void CargarFilasOtrosConceptos(ContextoComprobante& c);
// The footer row: Tipo "", PieDePagina the first footer observation ("PP"); none
// when the voucher has no such observation.
void EscribirFilaPie(ContextoComprobante& c);
// IMPORTEENLETRAS = " " + the amount in words on every row of the voucher.
void EstamparImporteEnLetras(ContextoComprobante& c);
// Encabezado = the header text (or ".") on every row of the voucher.
void EstamparEncabezado(ContextoComprobante& c);

// Columns 10 to 15 of an item row "IN" from the item line `rs`: discount, taxes,
// who checked it (as an amount), quantity in units, base unit and its equivalence.
void AgregarColumnasDescuentoYUnidades(const ado::RecordsetPtr& rs);

// The amount in words of the voucher row: its Importe with the currency's name
// (ta_monedas) when Moneda is above 1, else "Pesos".
QString CalcularImporteLetras(const ContextoComprobante& c);

}  // namespace impresion
