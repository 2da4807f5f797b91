// The voucher's QR row.
#include "printing/SeccionesImpresion.h"

namespace impresion {

void GenerarBloqueQR(ContextoComprobante&) {}

}  // namespace impresion
