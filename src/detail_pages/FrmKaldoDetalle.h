#pragma once
// The order's detail window "Detalle del Comprobante": one shared instance, refilled
// by Mostrar for each detail link of the pending-order list and shown modeless
// beside the main window.
#include <QString>
#include <QWidget>

class QWebEngineView;

class FrmKaldoDetalle : public QWidget {
    Q_OBJECT
public:
    // The shared instance, loaded on first use (nothing happens when it is loaded).
    static FrmKaldoDetalle* Instancia();
    static bool Cargado();
    // Unloads the shared instance (the next use loads a new one).
    static void Liberar();

    QWebEngineView* wbExplorer = nullptr;

    // Fills the window with the voucher: caption, style sheet and page in the work
    // folder, and the browser pointed at the page.
    void Mostrar(const QString& iTc, const QString& iSucursal, const QString& iNumero, const QString& iLetra,
                 bool EsVenta, const QString& Cuenta);

    // The work folder (TEMP, else the library's default folder) and the page path.
    static QString CarpetaTrabajo();
    QString RutaPagina() const;

private:
    explicit FrmKaldoDetalle(QWidget* padre = nullptr);
    ~FrmKaldoDetalle() override;
};
