// Item rows of a voucher with their batch and dispatch rows.
#include "printing/SeccionesImpresion.h"

namespace impresion {

void CargarFilasInsumos(ContextoComprobante&) {}

}  // namespace impresion
