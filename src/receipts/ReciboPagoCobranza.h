#pragma once
// Print data of a collection receipt (CB, CBFP, CBCT) or a payment order (PG, OPG,
// PGFP; IBR, IVA and GAN are taken as payments): this workstation's rows of the print
// table AUX_MV_CPTE, each pairing one document the receipt settles (left columns) with
// one means it was paid with (right columns), blank rows up to a page, the copies of
// the page, and the receipt's report parameters (Prm_...).
#include <QString>
#include <QStringList>
#include <cstdint>

// Rebuilds the station's rows (gClaveEstacion) for the receipt TC + Sucursal + Numero
// + Letra and appends the eleven Prm_ formulas to `Formulas` at positions 1 to 11
// (position 0 is the caller's). `Cuenta` (blank for none) restricts the lookups to
// the customer's or supplier's account. `ItemsPorPagina` -1 adds no blank rows;
// `CopiasPorPagina` above 1 repeats the rows with Tipo 2, 3, ... When the receipt has
// neither applied documents nor accounting lines the station is left without rows
// and `Formulas` unchanged.
//
// Errors: a statement the database rejects (and error 401) is passed over with a line
// in QVERR.LOG; any other goes to the error box "GeneraAuxiliarRecibo_PagoCobranza":
// Retry runs the failing step again, Ignore goes on with the next one, Abort leaves
// the builder (rows already saved stay).
void GeneraAuxiliarRecibo_PagoCobranza(const QString& TC, const QString& Sucursal, const QString& Numero,
                                        const QString& Letra, const QString& Cuenta, QStringList& Formulas,
                                        int32_t CopiasPorPagina, int32_t ItemsPorPagina);

namespace recibos {

// The four retention-account lookups: the code itself when ma_cuentas has that code
// with the payment kind RO, RI, RG or RB, else "" (also for an empty code).
QString CuentaRetOtra(const QString& codigo);
QString CuentaRetIVA(const QString& codigo);
QString CuentaRetGanancias(const QString& codigo);
QString CuentaRetIBrutos(const QString& codigo);

// Every word with its first letter in capitals and the rest in small letters.
QString TipoTitulo(const QString& texto);

}  // namespace recibos
