/*
 * Backs the one shared entry window. Instancia creates it on first use and keeps it in a
 * function-local QPointer, which Qt nulls when the window is deleted, so Cargado turns false after
 * Liberar or once the window is gone. Mostrar prepares the page folder, sets the caption, writes
 * the style sheet, builds the page with Generar and loads it. It stops early if the folder or
 * style sheet step fails.
 */
#include "detail_pages/FrmControlDiferenciasCBTECTABLE.h"

#include "detail_pages/PaginasDetalle.h"

#include <QPointer>

namespace {
QPointer<FrmControlDiferenciasCBTECTABLE>& Compartida() {
    static QPointer<FrmControlDiferenciasCBTECTABLE> p;
    return p;
}
}  // namespace

FrmControlDiferenciasCBTECTABLE::FrmControlDiferenciasCBTECTABLE()
    : MarcoDetalle(detalle::Perfil::Asiento, QStringLiteral("Detalle del Comprobante Contable"), 8895, 6750, 720, true,
                   true) {}

FrmControlDiferenciasCBTECTABLE* FrmControlDiferenciasCBTECTABLE::Instancia() {
    if (!Compartida()) Compartida() = new FrmControlDiferenciasCBTECTABLE();
    return Compartida();
}

bool FrmControlDiferenciasCBTECTABLE::Cargado() { return !Compartida().isNull(); }

void FrmControlDiferenciasCBTECTABLE::Liberar() {
    if (Compartida()) delete Compartida().data();
}

void FrmControlDiferenciasCBTECTABLE::OlvidarCompartida() {
    // Clears the pointer only when this is the shared window, so another instance going away
    // leaves it in place.
    if (Compartida() == this) Compartida() = nullptr;
}

void FrmControlDiferenciasCBTECTABLE::Mostrar(const QString& iTc, const QString& iSucursal, const QString& iNumero,
                                              const QString& iLetra, const QString& iCuenta) {
    if (!PrepararCarpetaPagina(kPagina)) return;
    FijarTitulo(QStringLiteral("Detalle del Comprobante Contable "), iTc, iSucursal, iNumero, iLetra);
    if (!EscribirHojaEstilo(html_)) return;
    Generar(RutaPagina(), iTc, iSucursal, iNumero, iLetra, iCuenta);
    NavegarArchivo(RutaPagina());
}

void FrmControlDiferenciasCBTECTABLE::Generar(const QString& ruta, const QString& iTc, const QString& iSucursal,
                                              const QString& iNumero, const QString& iLetra, const QString& iCuenta) {
    // Entry pages always pass false as the sale flag.
    const detalle::ClavePagina clave{iTc, iSucursal, iNumero, iLetra, false, iCuenta};
    detalle::GenerarPagina(ruta, html_->getCabeceraHTML(QStringLiteral("ControlDiferenciasCBTEctable"), false),
                           detalle::Contenido(detalle::TipoPagina::Asiento, clave));
}
