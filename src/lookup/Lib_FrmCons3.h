#pragma once
// Lib_FrmCons3: the list lookup window "Consulta...". The caller fills its public
// members (above all `sql`, the statement to run, and `CampoDevuelto`, the key
// column) and shows it modally; the window runs the statement, lists the rows with
// one search box above each column, narrows the list as the operator types, runs a
// new query with a LIKE condition on F5, checks rows, edits quantities, reports a
// missing article (F12), starts the table's maintenance program, and on accept
// leaves the pick in `ValorDevuelto` and `Valores`, then hides itself.
//
// The window loads (runs its statement) when it is first shown or when its list is
// first touched through ListView1(); F5 and "&Nueva Busqueda" load it again.
// Descargar() unloads it (saving the column widths when `GrabarCfg`).
//
// Sizes of the window's geometry are in twips (15 twips a pixel).
#include "lookup/Columnas.h"
#include "lookup/ModeloConsulta.h"
#include "platform/ado/ado.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QTableView;
class QWidget;

class Lib_FrmCons3 : public QDialog {
    Q_OBJECT
public:
    explicit Lib_FrmCons3(QWidget* parent = nullptr);
    ~Lib_FrmCons3() override;

    // ---- Public members ---------------------------------------------------------
    QVariant StkNivel1, StkNivel2, StkNivel3, StkNivel4;  // stock colours (BGR numbers)
    QString MuestraStock;            // "SI" (any case): article rows coloured by stock
    QString sql;                     // the statement to run
    QString CampoDevuelto;           // header of the key column
    std::optional<QStringList> CmpsDevueltos;  // headers of the columns returned in Valores
    bool CheckBoxes = false;         // rows with check boxes (multiple choice)
    QString gConnString;             // kept, not used by the window
    QVariant ValorDevuelto;          // out: the picked key as text
    QString FiltroInicial;           // text put in the first search box at load
    QString CampoBusqueda;           // kept, not used by the window
    bool OrdenarPorLwv = false;      // the list sorts itself on its first column
    std::optional<QStringList> Valores;     // out: values returned
    std::optional<QStringList> Cantidades;  // a new empty collection on every load
    bool UsaCantidades = false;      // Insert and Delete edit the quantity column
    QString ValoresDefault;          // keys of the rows checked at load; "@10" widens the columns
    bool CfgUsaConsultaLIKE = false; // F5: the column contains all the typed words
    bool GrabarCfg = false;          // save the column widths on unloading
    bool UsarUDBC = false;           // run the statement on gBaseDatosUDBC

    // ---- Controls -----------------------------------------------------------------
    QPushButton* CmdNuevo = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* CmdTodos = nullptr;
    QWidget* picFields = nullptr;
    QList<QComboBox*> CmbSearch;      // one search box per column (member 0 always there)
    QScrollBar* HScroll1 = nullptr;
    QWidget* Frame1 = nullptr;
    QPushButton* CmdAceptar = nullptr;
    QPushButton* CmdCancelar = nullptr;
    QPushButton* CmdNueva = nullptr;
    // The list; touching it loads the window.
    QTableView* ListView1();
    ModeloConsulta* Modelo() const { return modelo_; }

    // ---- Loading, showing, unloading --------------------------------------------
    // Loads the window when it is not loaded yet.
    void Load();
    bool Cargada() const { return cargada_; }
    // Runs the loading (also what F5 and "Nueva Busqueda" run). A loading asked for
    // while one runs (from an event handled inside it) is not started.
    void Cargar();
    // Shows the window modally (loading it first); returns when it hides.
    int Mostrar();
    // Unloads: `UsarUDBC` off, the column widths saved, the rows removed.
    void Descargar();

    // ---- Operations ---------------------------------------------------------------
    void Encolumnar();
    void CalcularAncho();
    void LeerAnchosColumnas();
    void GrabarAnchosColumnas();
    // Reads the rows of the open recordset into the list (always to its end).
    void Leer(long& Cdesde, int16_t& Cuantas);
    // The row (from 1) whose column `Clave` (0 or less the row's text) begins with
    // `QueValor`; 0 when none.
    long Busqueda(long Clave, const QString& QueValor);
    // The column (from 1) whose header equals `Columna`; 0 when none.
    int16_t IndiceColumna(const QString& Columna);

    // ---- What the keys and buttons do ---------------------------------------------
    void Aceptar();
    void Cancelar();
    void NuevaBusqueda();                // "&Nueva Busqueda"
    void Nuevo();                        // "N&uevo"
    void MarcarTodos();                  // "&Marcar"
    void NuevaConsultaCaja(int indice);  // F5 in search box `indice`
    void InformarFaltante();             // F12 in an article lookup
    void CajaRecibeFoco(int indice);
    void CajaPierdeFoco(int indice);
    void ClickEncabezado(int columna);   // sort on a column, flipping the order
    // The key handler of the list (VB key code and shift state: 1 Shift).
    void TeclaLista(int codigo, int shift);

    // ---- State, for the controller and tests ---------------------------------------
    QString NombreTablaLista() const { return nombreTablaLista_; }
    QString SentenciaInicial() const { return sentenciaInicial_; }
    bool EsConsultaArticulos() const { return esConsultaArticulos_; }
    int IndiceBusqueda() const { return indiceBusqueda_; }
    int FilaSeleccionada() const;        // from 0; -1 when none
    void SeleccionarFila(int fila);
    // Column widths in twips.
    double AnchoColumna(int columna) const;
    void FijarAnchoColumna(int columna, double twips);
    double AnchoListaTwips() const;
    double AnchoPantallaTwips() const;
    void FijarAnchoVentanaTwips(double twips);
    // The layout of the last CalcularAncho.
    const GeometriaColumnas& UltimaGeometria() const { return ultimaGeometria_; }
    // The designed width of the accept and cancel buttons.
    static constexpr double kAnchoBotonTwips = 1695;
    // The width of the bottom buttons: the designed one, or what their texts need.
    double AnchoBotonesTwips() const;
    // The narrowest the window may be (pixels): its bottom buttons side by side, none
    // over another.
    int AnchoMinimoVentana() const;
    // Widens every column narrower than its header or its rows' texts (up to the width
    // of 60 characters), so that a fresh list shows what it holds.
    void AjustarAnchosAlContenido();

    // The stock level (1 to 4) of an article row from its reorder point R and stock S.
    static int NivelStock(double R, double S);

    // Tests: what Mostrar does instead of the modal loop. The function gets the
    // shown window and drives it; an empty function restores the modal loop.
    static void FijarMostrador(std::function<void(Lib_FrmCons3&)> mostrador);

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void CrearControles();
    QComboBox* CrearCaja(int indice);
    void BuscarCaja(int indice);
    void Disponer();
    QString ValorEnColumna(int fila, int indiceColumna) const;

    ModeloConsulta* modelo_ = nullptr;
    QTableView* lista_ = nullptr;
    ado::RecordsetPtr rs_;
    bool cargada_ = false;
    bool cargando_ = false;
    bool esConsultaArticulos_ = false;
    int indiceBusqueda_ = 0;
    QString sentenciaInicial_;
    QString sentenciaBase_;
    QString colaSentencia_;
    QString nombreTablaLista_;
    Qt::SortOrder ordenClick_ = Qt::AscendingOrder;
    GeometriaColumnas ultimaGeometria_;
};

// The shared instance of the window: created on first use, released by the
// lookup that used it, so every lookup works on a fresh window.
Lib_FrmCons3& FrmCons3();
bool FrmCons3Existe();
// Unloads the shared instance when it is loaded, and releases it.
void LiberarFrmCons3();
