#pragma once
// The program's start-up and main window: the filters of the pending-order list,
// the list page in the embedded browser, and the dispatcher of the page's links
// (apply the order to a supplier invoice, show the order's detail, lock or unlock).
#include "pages/ProtocoloEnlaces.h"
#include "platform/ado/ado.h"

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QVariant>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QWebEngineView;
class clsKaldo;

class FrmKaldorine : public QMainWindow {
    Q_OBJECT
public:
    // Loads the window: runs the start-up sequence (which ends the program when no
    // connection opens).
    explicit FrmKaldorine(QWidget* padre = nullptr);
    ~FrmKaldorine() override;

    // Controls.
    QGroupBox* frmEncabezado = nullptr;
    QList<QLineEdit*> txtFields;
    QList<QLabel*> lblFields;
    QPushButton* cmdOjito = nullptr;
    QPushButton* CmdActualizar = nullptr;
    QPushButton* cmdClose = nullptr;
    QWebEngineView* wbExplorer = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // The filter field with that data field (letter case ignored).
    QLineEdit* Campo(const QString& dataField) const;

    // Validates one filter field (account fields only); false when it was marked invalid.
    bool CampoValida(QLineEdit* campo);

    // Key handling of the window (F5 lookup, F9 rebuild, Esc close).
    void Form_KeyDown(int codigoTecla);
    // Key handling of a filter field (Enter, Up and Down validate and move on).
    void txtFields_KeyDown(int indice, int codigoTecla, int shift);
    // F5: the lookup of the field that last had the focus.
    void ConsultarCampo();
    // F9: rebuilds the list and shows it.
    void CmdActualizar_Click();

    // Shows one accounting entry on screen (layout "Asientos", without cost centres):
    // the entry `AsientoActual` of month `Mes_Operativo` and period `Periodo` of the
    // voucher TC / Sucursal / Numero / Letra. Failures of the report class reach the
    // caller.
    void ImprimirAsientos(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                          const QString& Mes_Operativo, const QString& AsientoActual, const QVariant& Periodo);

    // The action of a list link (what the browser page posts after cancelling it).
    void ManejarEnlace(const enlaces::Enlace& enlace);
    enlaces::PaginaEnlaces* Pagina() const { return pagina_; }

    QString CarpetaTrabajo() const { return carpetaTrabajo_; }
    QString RutaLista() const { return rutaLista_; }
    int IndiceActual() const { return indiceActual_; }
    QString TituloListado() const;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    void AsignarDatos();
    void AbrirTabla(const QString& tabla);
    void Reconstruir();
    // Places the filter frame's controls under its caption.
    void AcomodarMarco();
    // Every date filter validated (`CampoValida`); False at the first that holds no
    // date, which keeps the focus.
    bool FechasValidas();
    void NavegarArchivo(const QString& ruta);
    void GotFocus(int indice);
    void LostFocus(int indice);
    void BloquearOrden(const enlaces::Enlace& e);
    void FacturarOrden(const enlaces::Enlace& e);
    void DetalleOrden(const enlaces::Enlace& e);

    enlaces::PaginaEnlaces* pagina_ = nullptr;
    ado::RecordsetPtr rs_;
    int indiceActual_ = 0;
    bool invalido_ = false;
    bool reconstruyendo_ = false;
    bool pendiente_ = false;
    bool descargado_ = false;
    QString carpetaTrabajo_;
    QString rutaLista_;
    std::unique_ptr<clsKaldo> kaldo_;
};
