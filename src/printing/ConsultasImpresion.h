#pragma once
// Lookups of the voucher printing: how a sales voucher was paid, the mail recipients
// of a voucher for an account, and the on-screen print of a voucher's accounting
// entries. None handles errors: a failed query or a run-time error reaches the caller.
#include "core/Moneda.h"

#include <QString>
#include <QVariant>
#include <functional>

// The cash and card amounts of the collection receipt applied to the FC or FP
// voucher `TC` `IdComprobante` (CBFP receipts for FP, CBCT for any other type), with
// the account description of each kind ("EFECTIVO" / "TARJETA" when the last line of
// a kind is on another account than the first). 0 and "" when no receipt applies.
// The sums are kept whole past money's ends.
void ObtenerPagoAplicado(const QString& TC, const QString& IdComprobante, ImporteExacto& Efectivo,
                         ImporteExacto& Tarjeta, QString& DescripcionEfectivo, QString& DescripcionTarjeta);

// The mail addresses, joined by ";", to which a voucher of type `TC` is sent for the
// account `Cuenta`: its contacts marked for that kind of voucher, else the account's
// additional mail.
QString ObtenerDestinatariosMail(const QString& TC, const QString& Cuenta);

// Shows on screen each accounting entry the voucher generated on `Fecha` (compared
// as text with the entries' date), one ImprimirAsiento per entry.
void ImprimirAsientosComprobante(const QString& TC, const QString& IdComprobante, const QString& Fecha,
                                 bool ConCentroCosto);

namespace consultas_impresion {

// The routine that prints one entry (ImprimirAsiento unless a test sets its own; an
// empty function restores it).
using ImpresorAsiento =
    std::function<void(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                       const QString& Mes_Operativo, const QString& NumeroAsiento, const QVariant& Periodo,
                       bool ConCentroCosto, bool EnPantalla, bool Formato80mm)>;
void FijarImpresorAsiento(ImpresorAsiento impresor);

}  // namespace consultas_impresion
