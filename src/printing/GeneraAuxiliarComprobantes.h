#pragma once
// The voucher print-data builder: turns one or more sales vouchers (rows of
// V_MV_CPTE) into this workstation's rows of the print tables AUX_MV_CPTE (one row
// per printable line) and AUX_MV_CPTEQR (one row per voucher: the tax agency's QR
// code, the agency's picture and the company logo). A report layout then prints the
// rows whose Usuario is ClaveEstacionCruda() and whose TC / IdComprobante are the
// voucher's.
//
// Per voucher, in this order: the header row (Tipo "", Encabezado), the QR row, the
// task rows, the item rows with their batch rows, the pending items of a delivery
// note made from an order note, the other-concept rows, the footer row (Tipo "",
// PieDePagina); then every row of the voucher gets the amount in words (" " first)
// and the header text. Each section that has lines starts with a title block
// (spacer rows "3" around a title row "M").
//
// The builder reports nothing to its caller: a step that fails is skipped and the
// rest is built, and every failure leaves a line in QVERR.LOG (temporary folder).
#include <QString>
#include <QVariant>
#include <cstdint>

// The workstation key that keys the builder's rows: computer name, "|", the second
// workstation identifier, as the system library returns them (neither upper-cased
// nor cut). Select the printed rows with it.
QString ClaveEstacionCruda();

// Builds the print rows of the vouchers chosen by, first match wins:
//  - `ListaIdComprobante` not empty: vouchers of type `TC` whose IdComprobante is in
//    the list (quoted values separated by commas: "'000100000012A','000100000013A'");
//  - `ListaId` not blank and `TC` "Todo" (any case): the V_MV_CPTE rows of those IDs
//    (numbers separated by commas), each built under its own type;
//  - `ListaId` not blank: the rows of those IDs that are of type `TC`;
//  - otherwise the range from `Sucursal` `Numero` `Letra` / `IdComplemento` to the
//    `...Hasta` values (an empty upper end: the first voucher alone; both ends
//    empty: every voucher of the type from `IdComplemento` on).
// `TC` comes back in the 4-character form the rows carry (for "Todo", the type of
// the first voucher built; empty when none). `AltoTitulo` is the number of rows of a
// section title block. `IdTarea` not empty builds only that task (no header, items,
// other concepts, footer or header text). `ConservarFilas` True keeps this
// workstation's earlier rows; otherwise they are deleted first.
// A list that is not made of numbers / quoted values, or a range whose
// `IdComplemento` is not a whole number, is refused: nothing is deleted or written
// and QVERR.LOG says why.
void GeneraAuxiliarComprobantes(QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                                const QString& IdComplemento, int16_t AltoTitulo,
                                const QString& SucursalHasta = QString(), const QString& NumeroHasta = QString(),
                                const QString& LetraHasta = QString(), const QString& IdComplementoHasta = QString(),
                                const QString& ListaId = QString(), const QString& ListaIdComprobante = QString(),
                                const QString& IdTarea = QString(), const QVariant& ConservarFilas = false);
