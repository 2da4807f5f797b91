#pragma once
// The apply dialog: applies one received purchase order to an existing supplier
// invoice (FCC) of the same supplier, in one database transaction.
#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class FrmKaldoSel : public QDialog {
    Q_OBJECT
public:
    explicit FrmKaldoSel(QWidget* padre = nullptr);

    // Set by the caller before the dialog is shown.
    QString TC;
    QString Sucursal;
    QString Numero;
    QString letra;
    QString Proveedor;
    // Out: True once the application was committed.
    bool Grabo = false;

    // Controls.
    QLabel* lblTitulo = nullptr;
    QLabel* lblProveedor = nullptr;
    QList<QLineEdit*> txtFields;  // SUC, NRO, LETRA
    QPushButton* cmdConsultar = nullptr;
    QPushButton* cmdGuardar = nullptr;

    // The field with that data field.
    QLineEdit* Campo(const QString& dataField) const;

    // Key handling of the dialog (F2 apply, F5 lookup, Esc hide).
    void Form_KeyDown(int codigoTecla);
    // F5: the invoice lookup.
    void cmdConsultar_Click();
    // F2: the apply.
    void cmdGuardar_Click();

    // The invoice id typed: point of sale "0000", number "00000000", letter as typed.
    QString IdFactura() const;

    // The statements of the apply, in order (for the invoice id given).
    QStringList Sentencias(const QString& idFactura) const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Form_Load();
    bool cargado_ = false;
};
