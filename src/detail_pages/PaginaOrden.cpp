#include "detail_pages/PaginaComprobante.h"
#include "detail_pages/PaginasDetalle.h"

namespace detalle {

// The order's page: the voucher page as the order's detail window writes it.
std::vector<PasoPagina> ContenidoOrden(const ClavePagina& c) {
    return PaginaComprobante(PaginaComprobante::Orden, c.tc, c.sucursal, c.numero, c.letra, c.esVenta, c.cuenta)
        .Contenido();
}

}  // namespace detalle
