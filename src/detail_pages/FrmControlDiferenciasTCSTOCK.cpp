/*
 * Stock voucher detail window. Nueva builds a fresh window on each call, while Instancia hands out
 * a single shared one held in a guarded pointer; that pointer empties itself when the window is
 * deleted, and OlvidarCompartida empties it on unload. Mostrar runs a fixed chain: prepare the
 * default pages folder, set the caption, write the style sheet (creating the HTML helper on first
 * use), generate the page, and point the browser at it. The first failing step stops the chain.
 */
#include "detail_pages/FrmControlDiferenciasTCSTOCK.h"

#include "detail_pages/PaginasDetalle.h"

#include <QPointer>

namespace {
// The function-local static exists before its first use. Being a QPointer, it turns null when the
// window is deleted, so Cargado and Instancia treat a destroyed window as gone.
QPointer<FrmControlDiferenciasTCSTOCK>& Compartida() {
    static QPointer<FrmControlDiferenciasTCSTOCK> p;
    return p;
}
}  // namespace

// The arguments are the Stock link profile, a size of 8895 by 6750 twips, the browser starting 840
// twips down, the toolbar, and a settings reload.
FrmControlDiferenciasTCSTOCK::FrmControlDiferenciasTCSTOCK()
    : MarcoDetalle(detalle::Perfil::Stock, QStringLiteral("Detalle del Comprobante"), 8895, 6750, 840, true,
                   true) {}

FrmControlDiferenciasTCSTOCK* FrmControlDiferenciasTCSTOCK::Nueva() { return new FrmControlDiferenciasTCSTOCK(); }

FrmControlDiferenciasTCSTOCK* FrmControlDiferenciasTCSTOCK::Instancia() {
    if (!Compartida()) Compartida() = new FrmControlDiferenciasTCSTOCK();
    return Compartida();
}

bool FrmControlDiferenciasTCSTOCK::Cargado() { return !Compartida().isNull(); }

// Deleting through data() leaves the QPointer null on its own.
void FrmControlDiferenciasTCSTOCK::Liberar() {
    if (Compartida()) delete Compartida().data();
}

// Only the registered shared window clears the slot. Unloading a window made by Nueva leaves the
// shared one registered.
void FrmControlDiferenciasTCSTOCK::OlvidarCompartida() {
    if (Compartida() == this) Compartida() = nullptr;
}

void FrmControlDiferenciasTCSTOCK::Mostrar(const QString& iTc, const QString& iSucursal, const QString& iNumero,
                                           const QString& iLetra, bool EsVenta) {
    // Each step returns false once its error has been reported, so later steps never write into a
    // missing folder or page.
    if (!PrepararCarpetaPagina(kPagina)) return;
    FijarTitulo(QStringLiteral("Detalle del Comprobante "), iTc, iSucursal, iNumero, iLetra);
    if (!EscribirHojaEstilo(html_)) return;
    Generar(RutaPagina(), iTc, iSucursal, iNumero, iLetra, EsVenta);
    NavegarArchivo(RutaPagina());
}

void FrmControlDiferenciasTCSTOCK::Generar(const QString& ruta, const QString& iTc, const QString& iSucursal,
                                           const QString& iNumero, const QString& iLetra, bool EsVenta) {
    // The key's last field, the account, stays empty for stock pages.
    const detalle::ClavePagina clave{iTc, iSucursal, iNumero, iLetra, EsVenta, QString()};
    detalle::GenerarPagina(ruta, html_->getCabeceraHTML(QStringLiteral("BSC001CBTEdetalle"), false),
                           detalle::Contenido(detalle::TipoPagina::Stock, clave));
}
