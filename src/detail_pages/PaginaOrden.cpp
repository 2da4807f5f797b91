#include "detail_pages/PaginasDetalle.h"

namespace detalle {

// Until the page's sections are written: the voucher key.
std::vector<PasoPagina> ContenidoOrden(const ClavePagina& c) {
    return {Paso([c](texto1252::Escritor& a) {
        a.EscribirLinea(LineaClave(QStringLiteral("Detalle del Comprobante"), c.tc, c.sucursal, c.numero, c.letra));
    })};
}

}  // namespace detalle
