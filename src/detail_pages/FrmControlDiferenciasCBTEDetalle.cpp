/*
 * Backs the voucher detail window in two ways: Nueva makes an untracked window for each link, and
 * Instancia keeps one shared window in a function-local QPointer that Qt nulls on deletion.
 * Mostrar runs the usual detail steps and returns early if the folder or style sheet cannot be
 * prepared. Generar fills a ClavePagina with the sale flag and the account for the voucher page
 * content.
 */
#include "detail_pages/FrmControlDiferenciasCBTEDetalle.h"

#include "detail_pages/PaginasDetalle.h"

#include <QPointer>

namespace {
QPointer<FrmControlDiferenciasCBTEDetalle>& Compartida() {
    static QPointer<FrmControlDiferenciasCBTEDetalle> p;
    return p;
}
}  // namespace

FrmControlDiferenciasCBTEDetalle::FrmControlDiferenciasCBTEDetalle()
    : MarcoDetalle(detalle::Perfil::Comprobante, QStringLiteral("Detalle del Comprobante"), 8895, 6750, 720, true,
                   true) {}

FrmControlDiferenciasCBTEDetalle* FrmControlDiferenciasCBTEDetalle::Nueva() {
    // Not stored in Compartida, so Cargado and Liberar never see this window.
    return new FrmControlDiferenciasCBTEDetalle();
}

FrmControlDiferenciasCBTEDetalle* FrmControlDiferenciasCBTEDetalle::Instancia() {
    if (!Compartida()) Compartida() = new FrmControlDiferenciasCBTEDetalle();
    return Compartida();
}

bool FrmControlDiferenciasCBTEDetalle::Cargado() { return !Compartida().isNull(); }

void FrmControlDiferenciasCBTEDetalle::Liberar() {
    if (Compartida()) delete Compartida().data();
}

void FrmControlDiferenciasCBTEDetalle::OlvidarCompartida() {
    // The identity test keeps a Nueva window from clearing the shared pointer when it goes away.
    if (Compartida() == this) Compartida() = nullptr;
}

void FrmControlDiferenciasCBTEDetalle::Mostrar(const QString& iTc, const QString& iSucursal, const QString& iNumero,
                                               const QString& iLetra, bool EsVenta, const QString& Cuenta) {
    // The folder must be ready before the style sheet and page are written into it, and the
    // browser loads the file only after Generar.
    if (!PrepararCarpetaPagina(kPagina)) return;
    FijarTitulo(QStringLiteral("Detalle del Comprobante "), iTc, iSucursal, iNumero, iLetra);
    if (!EscribirHojaEstilo(html_)) return;
    Generar(RutaPagina(), iTc, iSucursal, iNumero, iLetra, EsVenta, Cuenta);
    NavegarArchivo(RutaPagina());
}

void FrmControlDiferenciasCBTEDetalle::Generar(const QString& ruta, const QString& iTc, const QString& iSucursal,
                                               const QString& iNumero, const QString& iLetra, bool EsVenta,
                                               const QString& Cuenta) {
    const detalle::ClavePagina clave{iTc, iSucursal, iNumero, iLetra, EsVenta, Cuenta};
    detalle::GenerarPagina(ruta, html_->getCabeceraHTML(QStringLiteral("BSC001CBTEdetalle"), false),
                           detalle::Contenido(detalle::TipoPagina::Comprobante, clave));
}
