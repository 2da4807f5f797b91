// Opening the window a link targets, the article program, and the page writers.
#include "detail_pages/FrmControlDiferenciasCBTECTABLE.h"
#include "detail_pages/FrmControlDiferenciasCBTEDetalle.h"
#include "detail_pages/FrmControlDiferenciasRECIBODetalle.h"
#include "detail_pages/FrmControlDiferenciasTCSTOCK.h"
#include "detail_pages/PaginasDetalle.h"

#include "core/Parametros.h"

#include <QFileInfo>

#include <map>

namespace detalle {

namespace {

// The opener of the receipt window. It is a function-local static, so it starts empty until
// FijarAbridorRecibo sets it or the receipt window registers itself on first use.
AbridorRecibo& Recibo() {
    static AbridorRecibo f;
    return f;
}

// Replacement content sources, keyed by page kind. Contenido looks a kind up here before falling
// back to that kind's own writer.
std::map<TipoPagina, FuenteContenido>& Fuentes() {
    static std::map<TipoPagina, FuenteContenido> m;
    return m;
}

template <typename W>
void Mostrar(W* w) {
    w->show();
    w->raise();
}

}  // namespace

void FijarAbridorRecibo(AbridorRecibo f) { Recibo() = std::move(f); }

// The Nueva instance flag chooses between a fresh window and the shared one for stock and voucher
// pages; the entry page always uses the shared instance. The account goes along only when
// conCuenta is set; otherwise an empty string is passed.
void AbrirDestino(const Destino& d) {
    const bool nueva = d.instancia == Instancia::Nueva;
    switch (d.ventana) {
        case Ventana::Ninguna: return;
        case Ventana::Stock: {
            auto* w = nueva ? FrmControlDiferenciasTCSTOCK::Nueva() : FrmControlDiferenciasTCSTOCK::Instancia();
            w->Mostrar(d.tc, d.sucursal, d.numero, d.letra, d.esVenta);
            Mostrar(w);
            return;
        }
        case Ventana::Comprobante: {
            auto* w = nueva ? FrmControlDiferenciasCBTEDetalle::Nueva() : FrmControlDiferenciasCBTEDetalle::Instancia();
            w->Mostrar(d.tc, d.sucursal, d.numero, d.letra, d.esVenta, d.conCuenta ? d.cuenta : QString());
            Mostrar(w);
            return;
        }
        case Ventana::Asiento: {
            auto* w = FrmControlDiferenciasCBTECTABLE::Instancia();
            w->Mostrar(d.tc, d.sucursal, d.numero, d.letra, d.conCuenta ? d.cuenta : QString());
            Mostrar(w);
            return;
        }
        case Ventana::Recibo:
            // With no opener yet, the receipt window is asked to register one. The opener is then
            // checked again, so a still-empty opener is never called.
            if (!Recibo()) FrmControlDiferenciasRECIBODetalle::Registrar();
            if (Recibo()) Recibo()(d);
            return;
    }
}

// Does nothing when no article program is configured. The command gets only the program's file
// name, with its path stripped. The extra text and the result returned by MenuExes are not used.
void AbrirArticulo(const QString& articulo) {
    const QString programa = ProgramaArticulo();
    if (programa.isEmpty()) return;
    QString adicional;
    int64_t resultado = 0;
    MenuExes(ComandoArticulo(articulo, QFileInfo(programa).fileName()), adicional, resultado);
}

// A replacement is used only when one is stored and it is non-empty. That is why storing an empty
// function through FijarContenido brings back the kind's own writer.
std::vector<PasoPagina> Contenido(TipoPagina tipo, const ClavePagina& clave) {
    const auto it = Fuentes().find(tipo);
    if (it != Fuentes().end() && it->second) return it->second(clave);
    switch (tipo) {
        case TipoPagina::Orden: return ContenidoOrden(clave);
        case TipoPagina::Comprobante: return ContenidoComprobante(clave);
        case TipoPagina::Stock: return ContenidoStock(clave);
        case TipoPagina::Asiento: return ContenidoAsiento(clave);
    }
    // Reached only by a TipoPagina value outside the four cases, which then yields no steps.
    return {};
}

void FijarContenido(TipoPagina tipo, FuenteContenido fuente) { Fuentes()[tipo] = std::move(fuente); }

}  // namespace detalle
