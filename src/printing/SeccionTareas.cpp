// Task and diary rows of a voucher.
#include "printing/SeccionesImpresion.h"

namespace impresion {

void CargarFilasTareas(ContextoComprobante&) {}

}  // namespace impresion
