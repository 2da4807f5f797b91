#pragma once
// The accounting entry's window "Detalle del Comprobante Contable": the entry of a
// voucher on the page FrmControlDiferenciasCBTECTABLE.htm. One shared window, refilled
// by every link that targets it.
#include "detail_pages/MarcoDetalle.h"
#include "detail_pages/clsCtrlDiff_HTM.h"

#include <memory>

class FrmControlDiferenciasCBTECTABLE : public detalle::MarcoDetalle {
    Q_OBJECT
public:
    static inline const QString kPagina = QStringLiteral("FrmControlDiferenciasCBTECTABLE.htm");

    static FrmControlDiferenciasCBTECTABLE* Instancia();
    static bool Cargado();
    static void Liberar();

    // `iCuenta`, when not empty, limits the entry lines to that account.
    void Mostrar(const QString& iTc, const QString& iSucursal, const QString& iNumero, const QString& iLetra,
                 const QString& iCuenta = QString());

protected:
    void OlvidarCompartida() override;

private:
    FrmControlDiferenciasCBTECTABLE();
    void Generar(const QString& ruta, const QString& iTc, const QString& iSucursal, const QString& iNumero,
                 const QString& iLetra, const QString& iCuenta);
    std::unique_ptr<clsCtrlDiff_HTM> html_;
};
