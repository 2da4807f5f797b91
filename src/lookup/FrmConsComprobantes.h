#pragma once
// FrmConsComprobantes: the "Consulta de Comprobantes" pick dialog. A caller sets
// `TC` (a voucher type or an alias such as "RM/PENDIENTES") and, when it needs one,
// `filtro` (a condition without a leading AND), lets `ConsultaCptes` list the
// vouchers, shows the dialog modally and reads `NroComprobante`, `IdComplemento`
// and `Proveedor` once it has closed.
//
// A listing run replaces an alias in `TC` by its plain type; "&Buscar" runs the
// listing again with the alias the list was made for, so a search keeps its
// selection (the pending delivery notes stay the pending ones).
#include "platform/ado/ado.h"

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QVector>
#include <array>
#include <vector>

class ModeloComprobantes;
class QLineEdit;
class QPushButton;
class QTreeView;


class FrmConsComprobantes : public QDialog {
    Q_OBJECT
public:
    explicit FrmConsComprobantes(QWidget* parent = nullptr);
    ~FrmConsComprobantes() override;

    // ---- Public variables -----------------------------------------------------------
    QString TC;              // in: type or alias; after a run: the plain type
    QString filtro;          // in: extra condition (some groups remove "where" from it)
    QString NroComprobante;  // out
    QString IdComplemento;   // out
    QString Proveedor;       // out

    // ---- Controls ---------------------------------------------------------------------
    QLineEdit* TxtNombre = nullptr;
    QLineEdit* TxtNumero = nullptr;
    QPushButton* CmdBuscar = nullptr;
    QTreeView* ListView1 = nullptr;  // the list of vouchers, over Modelo()
    QPushButton* CmdAceptar = nullptr;
    QPushButton* CmdCancelar = nullptr;

    // ---- Operations -------------------------------------------------------------------
    // The listing run: header row, statement of TC's group, one list row per voucher.
    void ConsultaCptes();
    // The icon position (1 to 11) of a tag; the "Generico" one for an unknown tag.
    int ObtieneIndiceImagen(const QString& etiqueta) const;
    // Rebuilds the header row for TC.
    void Encolumnar();
    // The image list: the icons in their positions and their tags.
    static const QStringList& EtiquetasImagenes();
    QIcon Imagen(int indice) const;

    void Aceptar();
    void Cancelar();
    void Buscar();
    // Sorts on a column as a click on its header does.
    void OrdenarPorColumna(int columna);

    // Loads the dialog (runs the listing the first time); Mostrar shows it modally.
    void Load();
    bool Cargado() const { return cargado_; }
    int Mostrar();

    // The list's rows: their cells, icons and check marks.
    ModeloComprobantes* Modelo() const { return modelo_; }
    // The row the accept step takes: the current row when selected, else the first
    // selected one; -1 when no row is selected.
    int FilaElegida() const;

    // For tests and callers: the state of the last run.
    bool Pendientes() const { return pendientes_; }
    bool Transporte() const { return transporte_; }
    const QString& UltimaSentencia() const { return sentencia_; }
    bool Llenando() const { return llenando_; }

    // A voucher type's list: its header row, how its rows are filled and what accept
    // hands back (one row of the table of types).
    struct Tipo;

signals:
    // A row of the list has been read and written (its position, from 0), while the
    // list fills; a cell looked up in another table may still be to come.
    void FilaLlenada(int fila);
    // The dialog has been shown: Mostrar's modal loop runs next.
    void Mostrado();

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void connectNotify(const QMetaMethod& senal) override;

private:
    // The fields a row is filled from.
    enum Campo {
        cIdComprobante, cIdComplemento, cFecha, cCuentaProveedor, cID, cFechaEnviado, cFechaRecibido, cAnulada,
        cCuenta, cNombre, cImporte, cSucursal, cNumero, cLetra, cDetalle, cComentarios, cGarantia, cAprobado,
        cTC, cFechaPreparacion, cFechaHoraGrabacion, cObservaciones, kCampos
    };
    void Descargar();
    // What every row of the run reads the same: the fields' positions, the icons.
    void PrepararFilas(ado::Recordset& rs);
    void LlenarFila(ado::Recordset& rs);
    // Looks up the cells of the rows written since the last call, in the order the
    // rows came; false when the run is to be left (the rows from the one whose lookup
    // was left on are taken out).
    bool CompletarFilas();
    // The looked-up cell of a row of the run's type, for the value the row gave;
    // `interrumpida` tells that the operator left the lookup at its error box.
    QString CeldaBuscada(QStringView valor, bool& interrumpida);
    void ResolverAlias();
    // The list of the type in TC (the transport trips when the run lists them).
    const Tipo& TipoActual() const;
    // The position of a field in the run's statement (-1 when it returns none).
    static int Posicion(ado::Recordset& rs, Campo campo);

    bool cargado_ = false;
    bool pendientes_ = false;
    bool transporte_ = false;
    bool llenando_ = false;
    QString alias_;      // the alias of the last run, "" when it listed a plain type
    QString tipoAlias_;  // the plain type that alias wrote into TC
    QString sentencia_;
    Qt::SortOrder orden_ = Qt::AscendingOrder;
    QVector<QIcon> imagenes_;
    bool casillas_ = false;
    bool detener_ = false;
    bool avisarFilas_ = false;  // something has listened to FilaLlenada: it is sent
    ado::RecordsetPtr rs_;  // the recordset of the runs, reused by each
    ModeloComprobantes* modelo_ = nullptr;
    // The run's rows: their type, where their fields are, their icons (the icon
    // positions of the type itself, of an annulled, an approved and a guaranteed
    // voucher), and the last row's lookup condition (the next one is written over it).
    const Tipo* tipoFilas_ = nullptr;
    std::array<int, kCampos> posiciones_{};
    struct Iconos {
        int tipo = 0, anulado = 0, aprobado = 0, garantia = 0;
    } iconos_;
    QString condicion_;
    // Rows written whose looked-up cell is still to come (CompletarFilas): each row's
    // position and where the value it gave ends in `buscados_`, the values side by side.
    struct Espera {
        int fila;
        qsizetype fin;
    };
    std::vector<Espera> esperas_;
    QString buscados_;
};
