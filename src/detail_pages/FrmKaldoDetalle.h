#pragma once
// The order's detail window "Detalle del Comprobante": one shared instance, refilled
// by Mostrar for each detail link of the pending-order list and shown modeless
// beside the main window. It has no toolbar; the links of its page open the voucher,
// stock, receipt and entry windows.
#include "detail_pages/MarcoDetalle.h"

#include <QString>

class FrmKaldoDetalle : public detalle::MarcoDetalle {
    Q_OBJECT
public:
    static inline const QString kPagina = QStringLiteral("ControlDiferenciasCBTEdetalles.htm");

    // The shared instance, loaded on first use (nothing happens when it is loaded).
    static FrmKaldoDetalle* Instancia();
    static bool Cargado();
    // Unloads the shared instance (the next use loads a new one).
    static void Liberar();

    // Fills the window with the voucher: caption, style sheet and page in the work
    // folder, and the browser pointed at the page. `EsVenta` reads a sales voucher
    // (the list passes False); `Cuenta` is the order's account.
    void Mostrar(const QString& iTc, const QString& iSucursal, const QString& iNumero, const QString& iLetra,
                 bool EsVenta, const QString& Cuenta);

    // The work folder: TEMP, else the library's default folder (a private folder of
    // this user inside it when others can write there). Raises plataforma::ErrorVB
    // when there is none to be had.
    static QString CarpetaTrabajo();

protected:
    void OlvidarCompartida() override;

private:
    FrmKaldoDetalle();
    ~FrmKaldoDetalle() override;
    void Generar(const QString& ruta, const QString& iTc, const QString& iSucursal, const QString& iNumero,
                 const QString& iLetra, bool EsVenta, const QString& Cuenta);
};
