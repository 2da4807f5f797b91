#pragma once
// The stock voucher's detail window "Detalle del Comprobante": a stock receipt's page
// FrmControlDiferenciasTCSTOCK.htm. A new window per link from the order, voucher,
// stock and entry pages; the account window uses one shared window.
#include "detail_pages/MarcoDetalle.h"
#include "detail_pages/clsCtrlDiff_HTM.h"

#include <memory>

class FrmControlDiferenciasTCSTOCK : public detalle::MarcoDetalle {
    Q_OBJECT
public:
    static inline const QString kPagina = QStringLiteral("FrmControlDiferenciasTCSTOCK.htm");

    static FrmControlDiferenciasTCSTOCK* Nueva();
    static FrmControlDiferenciasTCSTOCK* Instancia();
    static bool Cargado();
    static void Liberar();

    void Mostrar(const QString& iTc, const QString& iSucursal, const QString& iNumero, const QString& iLetra,
                 bool EsVenta);

protected:
    void OlvidarCompartida() override;

private:
    FrmControlDiferenciasTCSTOCK();
    void Generar(const QString& ruta, const QString& iTc, const QString& iSucursal, const QString& iNumero,
                 const QString& iLetra, bool EsVenta);
    std::unique_ptr<clsCtrlDiff_HTM> html_;
};
