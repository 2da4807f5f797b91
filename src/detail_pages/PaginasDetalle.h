#pragma once
// The content of each detail page, between its head and "</body></html>": the steps a
// page writer gives the page-file frame (GenerarPagina). Each window's Mostrar asks
// the writer of its page kind for them; a page writer fills in its function in its
// own file (PaginaOrden.cpp, PaginaComprobante.cpp, PaginaStock.cpp, PaginaAsiento.cpp).
#include "detail_pages/MarcoDetalle.h"

#include <QString>
#include <functional>
#include <vector>

namespace detalle {

// The voucher a page shows, as its window's Mostrar received it.
struct ClavePagina {
    QString tc, sucursal, numero, letra;
    bool esVenta = false;  // order, voucher and stock pages
    QString cuenta;        // order and voucher pages: the caller's account; entry page: the account filter
};

enum class TipoPagina { Orden, Comprobante, Stock, Asiento };

// The page writers. Pages that offer the link to the voucher's entry write it as
// their last content line (DireccionAsiento of EnlacesDetalle.h).
std::vector<PasoPagina> ContenidoOrden(const ClavePagina& clave);        // ControlDiferenciasCBTEdetalles.htm
std::vector<PasoPagina> ContenidoComprobante(const ClavePagina& clave);  // FrmControlDiferenciasCBTEDetalle.htm
std::vector<PasoPagina> ContenidoStock(const ClavePagina& clave);        // FrmControlDiferenciasTCSTOCK.htm
std::vector<PasoPagina> ContenidoAsiento(const ClavePagina& clave);      // FrmControlDiferenciasCBTECTABLE.htm

// The steps of a page kind: the writer above, unless one was put in its place
// (FijarContenido; an empty function restores the writer).
using FuenteContenido = std::function<std::vector<PasoPagina>(const ClavePagina&)>;
std::vector<PasoPagina> Contenido(TipoPagina tipo, const ClavePagina& clave);
void FijarContenido(TipoPagina tipo, FuenteContenido fuente);

}  // namespace detalle
