#pragma once
// This workstation's print rows of the chosen vouchers (AUX_MV_CPTE and
// AUX_MV_CPTEQR), as the report layouts read them: the voucher print-data builder
// under the names the sending modules use.
#include <QString>
#include <QVariant>
#include <cstdint>

// With the range, list and task texts empty: the one voucher TC + Sucursal + Numero
// + Letra / IdComplemento. `Agregar` False deletes the station's earlier rows first.
// `TC` comes back in the 4-character form the rows carry. The rest is
// GeneraAuxiliarComprobantes (GeneraAuxiliarComprobantes.h): it reports nothing to
// the caller, and a failing step is skipped with a line in QVERR.LOG.
void CargarAuxComprobante(QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                          const QString& IdComplemento, int16_t AltoTitulo, const QString& SucursalHasta,
                          const QString& NumeroHasta, const QString& LetraHasta, const QString& IdComplementoHasta,
                          const QString& ListaId, const QString& ListaIdComprobante, const QString& IdTarea,
                          const QVariant& Agregar);
