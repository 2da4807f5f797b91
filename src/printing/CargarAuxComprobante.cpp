/*
 * Forwards every argument unchanged to GeneraAuxiliarComprobantes, which builds the station's
 * print rows. `TC` goes through by reference, so whatever that routine writes into it reaches the
 * caller. There is no other work and no result.
 */
#include "printing/CargarAuxComprobante.h"

#include "printing/GeneraAuxiliarComprobantes.h"

void CargarAuxComprobante(QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                          const QString& IdComplemento, int16_t AltoTitulo, const QString& SucursalHasta,
                          const QString& NumeroHasta, const QString& LetraHasta, const QString& IdComplementoHasta,
                          const QString& ListaId, const QString& ListaIdComprobante, const QString& IdTarea,
                          const QVariant& Agregar) {
    GeneraAuxiliarComprobantes(TC, Sucursal, Numero, Letra, IdComplemento, AltoTitulo, SucursalHasta, NumeroHasta,
                               LetraHasta, IdComplementoHasta, ListaId, ListaIdComprobante, IdTarea, Agregar);
}
