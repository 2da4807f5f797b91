#pragma once
// The voucher's detail window "Detalle del Comprobante": a sales or purchase voucher's
// page FrmControlDiferenciasCBTEDetalle.htm. A new window per link from the order,
// voucher, stock and entry pages; the account window uses one shared window.
#include "detail_pages/MarcoDetalle.h"
#include "detail_pages/clsCtrlDiff_HTM.h"

#include <memory>

class FrmControlDiferenciasCBTEDetalle : public detalle::MarcoDetalle {
    Q_OBJECT
public:
    static inline const QString kPagina = QStringLiteral("FrmControlDiferenciasCBTEDetalle.htm");

    // A new window (it lives until it is closed).
    static FrmControlDiferenciasCBTEDetalle* Nueva();
    // The shared window, loaded on first use.
    static FrmControlDiferenciasCBTEDetalle* Instancia();
    static bool Cargado();
    static void Liberar();

    // Fills the window with the voucher: folder, caption, style sheet, page, browser.
    // `EsVenta` reads a sales voucher (else a purchase); `Cuenta` the caller's account.
    void Mostrar(const QString& iTc, const QString& iSucursal, const QString& iNumero, const QString& iLetra,
                 bool EsVenta, const QString& Cuenta = QString());

protected:
    void OlvidarCompartida() override;

private:
    FrmControlDiferenciasCBTEDetalle();
    void Generar(const QString& ruta, const QString& iTc, const QString& iSucursal, const QString& iNumero,
                 const QString& iLetra, bool EsVenta, const QString& Cuenta);
    std::unique_ptr<clsCtrlDiff_HTM> html_;
};
