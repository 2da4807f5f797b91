/*
 * Backs the receipt window and makes it the receipt opener for link routing: kRegistrada runs
 * Registrar when this file's globals are initialized, handing Abrir to
 * detalle::FijarAbridorRecibo. Abrir takes a Destino, picks a new window or the shared one by its
 * Instancia, fills it and brings it forward. Mostrar follows the usual detail steps, and Generar
 * has PaginaRecibo write the page with this window's header.
 */
#include "detail_pages/FrmControlDiferenciasRECIBODetalle.h"

#include "detail_pages/PaginaRecibo.h"

#include <QAction>
#include <QPointer>
#include <QStyle>
#include <QToolBar>

namespace {

QPointer<FrmControlDiferenciasRECIBODetalle>& Compartida() {
    static QPointer<FrmControlDiferenciasRECIBODetalle> p;
    return p;
}

// Receipts open in this window wherever this file is part of the program.
const bool kRegistrada = (FrmControlDiferenciasRECIBODetalle::Registrar(), true);

}  // namespace

FrmControlDiferenciasRECIBODetalle::FrmControlDiferenciasRECIBODetalle()
    : MarcoDetalle(detalle::Perfil::Recibo, QStringLiteral("Detalle del Recibo"), 8790, 6660, 720, true, true) {}

FrmControlDiferenciasRECIBODetalle* FrmControlDiferenciasRECIBODetalle::Nueva() {
    return new FrmControlDiferenciasRECIBODetalle();
}

FrmControlDiferenciasRECIBODetalle* FrmControlDiferenciasRECIBODetalle::Instancia() {
    if (!Compartida()) Compartida() = new FrmControlDiferenciasRECIBODetalle();
    return Compartida();
}

bool FrmControlDiferenciasRECIBODetalle::Cargado() { return !Compartida().isNull(); }

void FrmControlDiferenciasRECIBODetalle::Liberar() {
    if (Compartida()) delete Compartida().data();
}

void FrmControlDiferenciasRECIBODetalle::OlvidarCompartida() {
    if (Compartida() == this) Compartida() = nullptr;
}

void FrmControlDiferenciasRECIBODetalle::Abrir(const detalle::Destino& d) {
    // Routes for other windows are ignored, so only receipt destinations open anything.
    if (d.ventana != detalle::Ventana::Recibo) return;
    // Nueva windows are untracked; Instancia reuses the shared window or creates it.
    auto* w = d.instancia == detalle::Instancia::Nueva ? Nueva() : Instancia();
    // esVenta comes from the route: true from most windows, false for Pagos from the account
    // window.
    w->Mostrar(d.tc, d.sucursal, d.numero, d.letra, d.esVenta);
    w->show();
    w->raise();
}

void FrmControlDiferenciasRECIBODetalle::Registrar() { detalle::FijarAbridorRecibo(&Abrir); }

void FrmControlDiferenciasRECIBODetalle::Mostrar(const QString& iTc, const QString& iSucursal, const QString& iNumero,
                                                 const QString& iLetra, bool EsVenta) {
    if (!PrepararCarpetaPagina(kPagina)) return;
    FijarTitulo(QStringLiteral("Detalle de "), iTc, iSucursal, iNumero, iLetra);
    if (!EscribirHojaEstilo(html_)) return;
    Generar(RutaPagina(), iTc, iSucursal, iNumero, iLetra, EsVenta);
    NavegarArchivo(RutaPagina());
}

void FrmControlDiferenciasRECIBODetalle::Generar(const QString& ruta, const QString& iTc, const QString& iSucursal,
                                                 const QString& iNumero, const QString& iLetra, bool EsVenta) {
    // The header is requested with the id that PaginaRecibo gives for its own page.
    PaginaRecibo(iTc, iSucursal, iNumero, iLetra, EsVenta)
        .Generar(ruta, html_->getCabeceraHTML(PaginaRecibo::IdPagina(), false));
}
