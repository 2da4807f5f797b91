#pragma once
// The voucher print driver: the second step of printing a voucher, after a builder has
// written this workstation's print rows. It classifies the voucher type (accounting,
// stock, electronic invoice), builds the report formulas and the record selection,
// chooses the layouts, reads the voucher's print settings and hands the voucher to the
// report class gReporte: one layout per copy, one named layout once, the kitchen
// ticket printer, or nothing when the configured destination says so. Accounting
// vouchers show their accounting entries instead.
//
// Errors go to the central error box under "ImprimirComprobante": retry the step, go
// on with the next one, or leave the driver (the closing parameter is then not set).
// A missing layout file is reported for that print only; the other copies still print.
#include <QString>
#include <QStringList>
#include <cstdint>

// TC, IdComprobante (13 characters: point of sale, number, letter), IdComplemento
// (unquoted in the selection) and the report type TCReporte are taken as given.
// CamposOrden: sort fields of every print (entry 0 is written by some families).
// FormulaSeleccion: the caller's selection, extended or replaced; the caller sees the
// final text. FormulasAdicionales: the caller's formula assignments, appended to the
// heading formulas. CodigoDestino: the report class's destination code, -1 for the
// configured default; the caller sees the code used. SinFiltroComprobante leaves the
// voucher-id terms out of the selection. Fecha: the voucher date, for accounting
// vouchers only. Formulario: "Todos" or "" prints every copy with the configured
// layouts, any other text is the path of one layout printed once ("Asientos con Centro
// de Costo" asks for the cost-centre layout of accounting entries). EsAsiento is set
// when the type belongs to the accounting system (a caller's true forces that path).
// UnaCopia prints one copy whatever the settings say.
void ImprimirComprobante(const QString& TC, const QString& IdComprobante, const QString& IdComplemento,
                         const QString& TCReporte, QStringList& CamposOrden, QString& FormulaSeleccion,
                         QStringList& FormulasAdicionales, int16_t& CodigoDestino, bool& SinFiltroComprobante,
                         QString& Fecha, QString& Formulario, bool& EsAsiento, bool& UnaCopia);
