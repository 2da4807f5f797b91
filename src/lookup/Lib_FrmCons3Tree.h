#pragma once
// Lib_FrmCons3Tree: the tree lookup window "Consulta...". The lookup controller
// sets `sql`, `CampoDevuelto` and `CheckBoxes`, shows it modally and reads back
// `ValorDevuelto` and `Valores`; the window hides itself on "&Aceptar" and
// "&Cancelar".
//
// Loading builds the tree under one root node (key "A", text "Consulta..."): the
// family tree when `sql` names v_ta_familias, otherwise a tree of the statement's
// code and description columns in which each code hangs under the longest code
// already in the tree that begins it. Data nodes have the key "A" + code and the
// text code + " - " + description.
#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class QComboBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class Lib_FrmCons3Tree : public QDialog {
    Q_OBJECT
public:
    explicit Lib_FrmCons3Tree(QWidget* parent = nullptr);
    ~Lib_FrmCons3Tree() override;

    // ---- Public members ---------------------------------------------------------
    QString sql;                              // in: the statement
    QString CampoDevuelto;                    // in: IDFAMILIA, IDPOSICION or CODIGO
    std::optional<QStringList> CmpsDevueltos; // released on cancel
    bool CheckBoxes = false;                  // in: check boxes on every node
    QString gConnString;                      // not used by the window
    QVariant ValorDevuelto;                   // out: the pick, "" when not found or cancelled
    QString FiltroInicial, CampoBusqueda;     // not used by the window
    bool OrdenarPorLwv = false;               // not used by the window
    std::optional<QStringList> Valores;       // out: the checked codes
    std::optional<QStringList> Cantidades;    // not used by the window
    bool UsaCantidades = false;               // not used by the window

    // ---- Controls -----------------------------------------------------------------
    QWidget* picFields = nullptr;
    QComboBox* CmbSearch = nullptr;
    QTreeWidget* TreeV = nullptr;
    QPushButton* CmdAceptar = nullptr;
    QPushButton* CmdCancelar = nullptr;
    QPushButton* CmdNueva = nullptr;

    // ---- Loading and showing ------------------------------------------------------
    // Loads the window when it is not loaded yet (builds the tree).
    void Load();
    bool Cargada() const { return cargada_; }
    // Shows the window modally (loading it first); returns when it hides.
    int Mostrar();

    // ---- Operations -----------------------------------------------------------------
    void ArmarTreeVFamilias();
    void ArmarTreeVAutomatico();
    void Aceptar();
    void Cancelar();
    void NuevaBusqueda();
    // F5 in the search box: a new query on Descripcion with the box's text.
    void NuevaConsulta();
    // Selects the first node whose code or description begins with `texto`.
    void BuscarNodo(const QString& texto);
    // Copies a node's check state down to six levels below it.
    void PropagarMarca(QTreeWidgetItem* nodo);

    // ---- For the controller and tests -----------------------------------------------
    QTreeWidgetItem* Nodo(const QString& clave) const { return nodos_.value(clave); }
    QString ClaveNodo(const QTreeWidgetItem* nodo) const;
    int CantidadNodos() const { return static_cast<int>(orden_.size()); }
    void Seleccionar(const QString& clave);
    // The selected node, or none.
    QTreeWidgetItem* NodoSeleccionado() const;

    // The family statement.
    static QString SentenciaFamilias();

    // Tests: what Mostrar does instead of the modal loop (it gets the loaded window).
    static void FijarMostrador(std::function<void(Lib_FrmCons3Tree&)> mostrador);

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void Cargar();
    void IniciarArbol();
    QTreeWidgetItem* AgregarNodo(QTreeWidgetItem* padre, const QString& clave, const QString& texto);
    void Limpiar();

    bool cargada_ = false;
    bool propagando_ = false;
    QHash<QString, QTreeWidgetItem*> nodos_;
    // Case-folded key -> the first node added with it: the parent search of the
    // automatic tree tries the new key's prefixes from the longest down.
    QHash<QString, QTreeWidgetItem*> plegadas_;
    std::vector<QTreeWidgetItem*> orden_;  // nodes in the order they were added
};

// The shared instance: created on first use, released by the lookup that used it.
Lib_FrmCons3Tree& FrmCons3Tree();
bool FrmCons3TreeExiste();
void LiberarFrmCons3Tree();
