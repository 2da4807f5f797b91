#pragma once
// The receipt's detail window "Detalle del Recibo": a collection receipt's or payment
// order's page FrmControlDiferenciasRECIBODetalle.htm (PaginaRecibo). A new window per
// link from the order, voucher, stock and receipt pages; the account window uses one
// shared window. Its own links open voucher windows (sales or purchase by the type's
// group), further receipt windows and the shared accounting-entry window; article
// links start the article program.
#include "detail_pages/MarcoDetalle.h"
#include "detail_pages/clsCtrlDiff_HTM.h"

#include <memory>

class FrmControlDiferenciasRECIBODetalle : public detalle::MarcoDetalle {
    Q_OBJECT
public:
    static inline const QString kPagina = QStringLiteral("FrmControlDiferenciasRECIBODetalle.htm");

    // A new window (it lives until it is closed).
    static FrmControlDiferenciasRECIBODetalle* Nueva();
    // The shared window, loaded on first use.
    static FrmControlDiferenciasRECIBODetalle* Instancia();
    static bool Cargado();
    static void Liberar();

    // Opens the receipt window a routed link targets (new or shared), fills it and
    // shows it without being modal.
    static void Abrir(const detalle::Destino& d);
    // Makes the detail windows' routing open receipts in this window.
    static void Registrar();

    // Fills the window with the receipt: folder, caption, style sheet, page, browser.
    // `EsVenta` reads the header from the sales side (else the purchase side).
    void Mostrar(const QString& iTc, const QString& iSucursal, const QString& iNumero, const QString& iLetra,
                 bool EsVenta);

protected:
    void OlvidarCompartida() override;

private:
    FrmControlDiferenciasRECIBODetalle();
    void Generar(const QString& ruta, const QString& iTc, const QString& iSucursal, const QString& iNumero,
                 const QString& iLetra, bool EsVenta);
    std::unique_ptr<clsCtrlDiff_HTM> html_;
};
