// The tree lookup window.
#include "lookup/Lib_FrmCons3Tree.h"

#include "core/Errores.h"
#include "database/DB_Dll.h"
#include "platform/dialogos.h"
#include "platform/error.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/vb.h"

#include <QComboBox>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <cmath>
#include <memory>

using plataforma::ErrorVB;

namespace {

// Converts twips to whole pixels by dividing by vb::TwipsPorPixel and rounding to the nearest. At
// 15 twips a pixel, 5910 becomes 394 and 1695 becomes 113.
int Pixeles(double twips) { return static_cast<int>(std::lround(twips / vb::TwipsPorPixel)); }
// PropagarMarca copies a node's check state down this many levels. With 6, a node's
// great-great-great-grandchildren (level 6) follow it, and level 7 and below keep their own state.
constexpr int kNiveles = 6;  // levels below a checked node that follow its state

// A function-local static, so it exists from its first use. Mostrar calls it instead of exec()
// whenever it holds a function.
std::function<void(Lib_FrmCons3Tree&)>& Mostrador() {
    static std::function<void(Lib_FrmCons3Tree&)> m;
    return m;
}

// Holds the shared window. FrmCons3Tree creates it and LiberarFrmCons3Tree hides and destroys it.
std::unique_ptr<Lib_FrmCons3Tree>& Instancia() {
    static std::unique_ptr<Lib_FrmCons3Tree> p;
    return p;
}

// Equality with case ignored. It is used for every CampoDevuelto test and for the search matches.
bool Igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Runs the steps of a routine whose errors go to the core's error box: 4 runs the
// step again, 5 goes on with the next, anything else leaves the routine.
bool Pasos(const std::vector<std::function<void()>>& pasos, const QString& rutina) {
    // Each ErrorVB a step raises is handed to ManejoErrores with the routine's name, and that
    // answer decides how EjecutarPasos goes on. The bool it returns is what callers use to decide
    // whether to go on or hide.
    return plataforma::EjecutarPasos(pasos, [&](const ErrorVB& e) {
        return static_cast<int>(ManejoErrores(e, QVariant(), rutina));
    });
}

// The text of a field as the tree shows it; a null value fails as it does when a
// node key is built from it.
QString TextoCampo(ado::Field& campo, bool nuloFalla) {
    const ado::Variant v = campo.Value();
    // A null key field throws, so the row's step fails through Pasos instead of building the bare
    // key "A", which would collide with the root.
    if (v.isNull()) {
        if (nuloFalla) throw ErrorVB(vb::ErrUsoNull, QStringLiteral("Uso no válido de Null"));
        return QString();
    }
    // Non-null values take their text from ValorCampoTexto.
    return gLibFunciones().ValorCampoTexto(campo);
}

}  // namespace

Lib_FrmCons3Tree::Lib_FrmCons3Tree(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Consulta..."));
    // A sizable tool window without minimise and maximise buttons; tool windows stay
    // out of the task bar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Combined with Mostrar's exec(), the caller waits until Aceptar, Cancelar or the close box
    // hides the window.
    setModal(true);
    // 5910 by 4755 twips, which is 394 by 317 pixels.
    resize(Pixeles(5910), Pixeles(4755));

    // The controls keep their places and sizes when the window is resized.
    picFields = new QWidget(this);
    picFields->setObjectName(QStringLiteral("picFields"));
    picFields->setGeometry(0, 0, Pixeles(5955), Pixeles(4185));
    CmbSearch = new QComboBox(picFields);
    CmbSearch->setObjectName(QStringLiteral("CmbSearch"));
    CmbSearch->setEditable(true);
    // Typed text stays in the edit only and is never added to the box's items.
    CmbSearch->setInsertPolicy(QComboBox::NoInsert);
    CmbSearch->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
    CmbSearch->setGeometry(0, 0, Pixeles(5895), Pixeles(315));
    TreeV = new QTreeWidget(picFields);
    TreeV->setObjectName(QStringLiteral("TreeV"));
    TreeV->setHeaderHidden(true);
    TreeV->setRootIsDecorated(true);
    TreeV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The tree sits 330 twips (22 pixels) below the top, just under the search box.
    TreeV->setGeometry(0, Pixeles(330), Pixeles(5895), Pixeles(3705));

    auto* botones = new QWidget(this);
    botones->setObjectName(QStringLiteral("fraBotones"));
    botones->setGeometry(0, Pixeles(4095), Pixeles(6180), Pixeles(615));
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), botones);
    CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), botones);
    CmdNueva = new QPushButton(QStringLiteral("&Nueva Busqueda"), botones);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));
    CmdNueva->setObjectName(QStringLiteral("CmdNueva"));
    // Enter anywhere in the window accepts. The other buttons do not take Enter when they hold the
    // focus.
    CmdAceptar->setDefault(true);
    CmdAceptar->setAutoDefault(true);
    CmdCancelar->setAutoDefault(false);
    CmdNueva->setAutoDefault(false);
    CmdAceptar->setGeometry(Pixeles(120), 0, Pixeles(1695), Pixeles(495));
    CmdCancelar->setGeometry(Pixeles(2040), 0, Pixeles(1695), Pixeles(495));
    CmdNueva->setGeometry(Pixeles(3915), 0, Pixeles(1695), Pixeles(495));

    connect(CmdAceptar, &QPushButton::clicked, this, [this] { Aceptar(); });
    connect(CmdCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
    connect(CmdNueva, &QPushButton::clicked, this, [this] { NuevaBusqueda(); });
    // A double-click accepts the clicked node, which is then also the current one.
    connect(TreeV, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { Aceptar(); });
    // itemChanged also fires for check states and texts the code sets itself. propagando_ stops
    // those, so only the operator's own clicks start a propagation, and a propagation does not
    // feed back into itself.
    connect(TreeV, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* nodo, int) {
        if (!propagando_) PropagarMarca(nodo);
    });
    // Every edit of the search text moves the current node to the first match. Picking an item
    // from the list does the same.
    connect(CmbSearch, &QComboBox::editTextChanged, this, [this](const QString& t) { BuscarNodo(t); });
    connect(CmbSearch, qOverload<int>(&QComboBox::activated), this,
            [this](int) { BuscarNodo(CmbSearch->currentText()); });
    // The filter goes on both the box and its line edit, because key presses in an editable box
    // reach the line edit.
    CmbSearch->installEventFilter(this);
    if (CmbSearch->lineEdit()) CmbSearch->lineEdit()->installEventFilter(this);
}

Lib_FrmCons3Tree::~Lib_FrmCons3Tree() = default;

QString Lib_FrmCons3Tree::SentenciaFamilias() {
    // The [relative] column names, for each family, the highest code below it that is shorter once
    // trimmed; ArmarTreeVFamilias uses it as the parent. With codes 01, 0101 and 0102, the
    // relative of 0102 is 01, because 0101 is not shorter.
    return QStringLiteral("SELECT     TOP 100 PERCENT IdFamilia, Descripcion, ") +
           QStringLiteral("(SELECT     TOP 1 idfamilia FROM @Admin_v_ta_familias a  ") +
           QStringLiteral(" Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < "
                          "Len(LTrim(RTrim(b.IdFamilia)))) ") +
           QStringLiteral(" ORDER BY idfamilia DESC) AS [relative] FROM dbo.V_TA_FAMILIAS b Where IdFamilia<>'' "
                          "ORDER BY IdFamilia");
}

void Lib_FrmCons3Tree::FijarMostrador(std::function<void(Lib_FrmCons3Tree&)> mostrador) {
    // An empty function makes Mostrar run the modal loop again.
    Mostrador() = std::move(mostrador);
}

// ---- Loading --------------------------------------------------------------------------

void Lib_FrmCons3Tree::Load() {
    // The flag is set before Cargar, so a Load asked for during the loading does not start a
    // second one. Only closeEvent clears it again.
    if (cargada_) return;
    cargada_ = true;
    Cargar();
}

void Lib_FrmCons3Tree::Cargar() {
    // Valores becomes an empty list on every load, which Cancelar's reset can be told apart from.
    // The builder is chosen by whether sql mentions v_ta_familias, case ignored. The families
    // builder then replaces sql with SentenciaFamilias.
    Pasos({[&] { Valores = QStringList(); },
           [&] { Limpiar(); },  // the nodes carry check boxes when CheckBoxes is on
           [&] {
               if (sql.contains(QLatin1String("v_ta_familias"), Qt::CaseInsensitive))
                   ArmarTreeVFamilias();
               else
                   ArmarTreeVAutomatico();
           }},
          QStringLiteral("FORM_LOAD"));
}

int Lib_FrmCons3Tree::Mostrar() {
    // Loads first, centres the window on its screen, then runs the modal loop. Aceptar and
    // Cancelar hide without setting a result, so the pick is read from ValorDevuelto and Valores.
    Load();
    // Centred on the screen.
    if (const QScreen* pantalla = screen() ? screen() : QGuiApplication::primaryScreen())
        move(pantalla->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    if (Mostrador()) {
        // The test driver runs in place of the modal loop, and whatever result it left is
        // returned.
        Mostrador()(*this);
        return result();
    }
    return exec();
}

void Lib_FrmCons3Tree::Limpiar() {
    // Clearing the tree with propagando_ set keeps the removal from triggering PropagarMarca. The
    // three indexes are emptied next, so none points at deleted items.
    propagando_ = true;
    TreeV->clear();
    propagando_ = false;
    nodos_.clear();
    plegadas_.clear();
    orden_.clear();
}

QTreeWidgetItem* Lib_FrmCons3Tree::AgregarNodo(QTreeWidgetItem* padre, const QString& clave, const QString& texto) {
    // A key already indexed raises 35602 and the 32767th node raises 6. Both go to the calling
    // step's Pasos, so that row is not added.
    if (nodos_.contains(clave))
        throw ErrorVB(35602, QStringLiteral("La clave no es única en la colección"));
    if (orden_.size() >= 32767) throw ErrorVB(6, QStringLiteral("Desbordamiento"));
    // Setting the text and check box emits itemChanged; the flag keeps that from propagating.
    propagando_ = true;
    auto* nodo = padre ? new QTreeWidgetItem(padre) : new QTreeWidgetItem(TreeV);
    nodo->setText(0, texto);
    nodo->setData(0, Qt::UserRole, clave);
    if (CheckBoxes) nodo->setCheckState(0, Qt::Unchecked);
    propagando_ = false;
    nodos_.insert(clave, nodo);
    // plegadas_ maps each case-folded key to the first node that had it, and ArmarTreeVAutomatico
    // uses it for prefix lookups. orden_ keeps insertion order for the search and for accepting
    // checks.
    const QString plegada = clave.toCaseFolded();
    if (!plegadas_.contains(plegada)) plegadas_.insert(plegada, nodo);
    orden_.push_back(nodo);
    return nodo;
}

void Lib_FrmCons3Tree::IniciarArbol() {
    Limpiar();
    // Every other key is "A" followed by a code. The root is therefore the fallback parent in both
    // builders, and its own code is empty.
    QTreeWidgetItem* raiz = AgregarNodo(nullptr, QStringLiteral("A"), QStringLiteral("Consulta..."));
    raiz->setExpanded(true);
}

QString Lib_FrmCons3Tree::ClaveNodo(const QTreeWidgetItem* nodo) const {
    // Without a node the key is empty, and .mid(1) of it stays empty.
    return nodo ? nodo->data(0, Qt::UserRole).toString() : QString();
}

void Lib_FrmCons3Tree::ArmarTreeVFamilias() {
    const QString rutina = QStringLiteral("ArmarTreeVFamilias");
    ado::RecordsetPtr rs;
    // vacio starts true, so a failed open or check also ends the build with only the root.
    bool vacio = true;
    Pasos({[&] { sql = SentenciaFamilias(); },
           [&] { IniciarArbol(); },
           [&] {
               // A forward-only, read-only recordset, read once from start to end.
               gBaseDatos->AbrirRecordset(sql, rs, gBaseDatos->gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly,
                                          ado::adCmdUnspecified, true);
           },
           [&] {
               // A missing recordset is raised as 91, so the error box reports it instead of the
               // build silently stopping.
               if (!rs) throw ErrorVB(91, QStringLiteral("Variable de objeto no establecida"));
               vacio = rs->Eof();
           }},
          rutina);
    // An empty result or a failed setup leaves just the root, and the recordset is closed when it
    // exists.
    if (!rs || vacio) {
        if (rs) gBaseDatos->CierraRecordset(rs);
        return;
    }
    bool seguir = true;
    while (seguir && !rs->Eof()) {
        // Each row is its own routine run. When Pasos gives up, the loop stops and the rows read
        // so far stay in the tree.
        const bool ok = Pasos({[&] {
                                  const QString codigo = TextoCampo(rs->Fields(0), true);
                                  const QString descripcion = TextoCampo(rs->Fields(1), false);
                                  const ado::Variant relativo = rs->Fields(2).Value();
                                  // The statement makes relative always lower than the row's code,
                                  // and rows come ordered by IdFamilia, so a parent normally
                                  // arrives first. A parent not yet added raises 35601.
                                  const QString clavePadre = relativo.isNull()
                                                                 ? QStringLiteral("A")
                                                                 : QStringLiteral("A") + TextoCampo(rs->Fields(2), false);
                                  QTreeWidgetItem* padre = nodos_.value(clavePadre);
                                  if (!padre) throw ErrorVB(35601, QStringLiteral("No se encontró el elemento"));
                                  AgregarNodo(padre, QStringLiteral("A") + codigo, codigo + QStringLiteral(" - ") + descripcion);
                              }},
                              rutina);
        // The loop stops here, but MoveNext still runs once before the loop test is checked.
        if (!ok) seguir = false;
        rs->MoveNext();
    }
    gBaseDatos->CierraRecordset(rs);
}

void Lib_FrmCons3Tree::ArmarTreeVAutomatico() {
    const QString rutina = QStringLiteral("ArmarTreeVAutomatico");
    ado::RecordsetPtr rs;
    bool vacio = true;
    Pasos({[&] { IniciarArbol(); },
           [&] {
               gBaseDatos->AbrirRecordset(sql, rs, gBaseDatos->gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly,
                                          ado::adCmdUnspecified, true);
           },
           [&] {
               // Besides existing, the recordset must be open. A statement that returns no rowset
               // fails here as 91.
               if (!rs || rs->State() != ado::adStateOpen)
                   throw ErrorVB(91, QStringLiteral("Variable de objeto no establecida"));
               vacio = rs->Eof();
           }},
          rutina);
    if (!rs || rs->State() != ado::adStateOpen || vacio) {
        if (rs) gBaseDatos->CierraRecordset(rs);
        return;
    }
    bool seguir = true;
    while (seguir && !rs->Eof()) {
        const bool ok = Pasos({[&] {
                                  const QString codigo = TextoCampo(rs->Fields(0), true);
                                  const QString descripcion =
                                      rs->FieldCount() > 1 ? TextoCampo(rs->Fields(1), false) : QString();
                                  const QString clave = QStringLiteral("A") + codigo;
                                  // The longest key already in the tree that begins the new
                                  // one, case ignored; of equally long keys, the first added.
                                  QTreeWidgetItem* padre = nullptr;
                                  const QString plegada = clave.toCaseFolded();
                                  // Tries ever shorter prefixes of the folded key. With A, A01 and
                                  // A0101 in the tree, code 010203 tries A010203, A01020, A0102
                                  // and A010, then finds A01 as its parent. A code differing from
                                  // an earlier one only in case finds that node at full length and
                                  // becomes its child. An exact repeat is rejected by AgregarNodo.
                                  for (qsizetype largo = plegada.size(); largo > 0 && !padre; --largo)
                                      padre = plegadas_.value(plegada.left(largo));
                                  AgregarNodo(padre, clave, codigo + QStringLiteral(" - ") + descripcion);
                              }},
                              rutina);
        if (!ok) seguir = false;
        rs->MoveNext();
    }
    gBaseDatos->CierraRecordset(rs);
}

// ---- Search ---------------------------------------------------------------------------

void Lib_FrmCons3Tree::BuscarNodo(const QString& texto) {
    try {
        // Nodes are scanned in the order they were added. The text is split at its first hyphen
        // into a trimmed code and description; without a hyphen, the code is empty and the whole
        // text is the description.
        for (QTreeWidgetItem* n : orden_) {
            const QString t = n->text(0);
            const int guion = static_cast<int>(t.indexOf(QLatin1Char('-')));
            const QString codigo = guion < 0 ? QString() : vb::Trim(t.left(guion));
            const QString descripcion = guion < 0 ? t : vb::Trim(t.mid(guion + 1));
            // A node matches when either part begins with the typed text, case ignored. An empty
            // text matches the first node, the root, so clearing the box selects the root.
            if (Igual(codigo.left(texto.size()), texto) || Igual(descripcion.left(texto.size()), texto)) {
                TreeV->setCurrentItem(n);
                TreeV->scrollToItem(n);
                return;
            }
        }
    } catch (const std::exception&) {
    }
}

void Lib_FrmCons3Tree::Seleccionar(const QString& clave) {
    // The key includes the leading "A". An unknown key leaves the selection as it is.
    if (QTreeWidgetItem* n = nodos_.value(clave)) TreeV->setCurrentItem(n);
}

void Lib_FrmCons3Tree::NuevaConsulta() {
    // The typed text goes between the quotes with its apostrophes doubled, so it
    // stays one text whatever it holds.
    const QString texto = CmbSearch->currentText();
    const QString columna = QStringLiteral("Descripcion");
    QString base = sql, cola;
    // Only the first "order by" splits the statement; the condition goes before it and the
    // ordering is kept after it.
    const int orden = static_cast<int>(sql.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive));
    if (orden >= 0) {
        base = sql.left(orden);
        cola = sql.mid(orden);
    }
    const QString union_ = sql.contains(QLatin1String("where"), Qt::CaseInsensitive) ? QStringLiteral(" and ")
                                                                                     : QStringLiteral(" where ");
    QString valor = texto;
    valor.replace(QLatin1Char('\''), QLatin1String("''"));
    // Tracing "SELECT c FROM T ORDER BY c" with "o'ro" gives "SELECT c FROM T  where Descripcion
    // like '%o''ro%' ORDER BY c". sql keeps the result, so each F5 adds another condition to the
    // previous ones. The column is always Descripcion.
    sql = base + union_ + columna + QStringLiteral(" like '%") + valor + QStringLiteral("%' ") + cola;
    // Blocking signals keeps the clearing from running BuscarNodo on an empty text.
    const QSignalBlocker bloqueo(CmbSearch);
    CmbSearch->setEditText(QString());
    // Cargar rebuilds the tree and also empties Valores.
    Cargar();
}

void Lib_FrmCons3Tree::NuevaBusqueda() {
    try {
        // Rebuilds from the current sql, including any F5 conditions, without emptying Valores,
        // unlike Cargar.
        if (sql.contains(QLatin1String("v_ta_familias"), Qt::CaseInsensitive))
            ArmarTreeVFamilias();
        else
            ArmarTreeVAutomatico();
    } catch (const std::exception&) {
    }
}

// ---- Checks ---------------------------------------------------------------------------

void Lib_FrmCons3Tree::PropagarMarca(QTreeWidgetItem* nodo) {
    // Breadth first: each level copies the state its parent has just received, down kNiveles
    // levels. The flag keeps each child's itemChanged from starting its own pass.
    if (!nodo || !CheckBoxes) return;
    propagando_ = true;
    std::vector<QTreeWidgetItem*> nivel{nodo};
    for (int n = 0; n < kNiveles && !nivel.empty(); ++n) {
        std::vector<QTreeWidgetItem*> siguiente;
        for (QTreeWidgetItem* padre : nivel) {
            for (int i = 0; i < padre->childCount(); ++i) {
                QTreeWidgetItem* hijo = padre->child(i);
                hijo->setCheckState(0, padre->checkState(0));
                siguiente.push_back(hijo);
            }
        }
        nivel = std::move(siguiente);
    }
    propagando_ = false;
}

// ---- Accept and cancel ------------------------------------------------------------------

void Lib_FrmCons3Tree::Aceptar() {
    const QString rutina = QStringLiteral("CmdAceptar_Click");
    auto buscar = [&](const QString& tabla, const QString& campo, const QString& codigo, QVariant& valor) {
        ado::RecordsetPtr rs;
        // buscar reports whether the code is found in the table and, if so, reads CampoDevuelto
        // from the found record. The recordset is closed either way.
        const bool hay = gBaseDatos->ExisteEnTabla(tabla, codigo, campo, &rs, 8, QString(), true);
        if (hay) valor = gLibFunciones().ValorCampo(rs, CampoDevuelto);
        if (rs) gBaseDatos->CierraRecordset(rs);
        return hay;
    };
    // Single choice: the code is the selected node's key without the leading "A".
    if (!CheckBoxes) {
        QString codigo;
        const bool ok = Pasos(
            {[&] {
                 // Nothing selected: an empty code, which no table holds.
                 if (QTreeWidgetItem* n = NodoSeleccionado()) codigo = ClaveNodo(n).mid(1);
             },
             [&] {
                 QVariant valor;
                 // Families and positions are looked up in their own tables. CODIGO tries
                 // TA_CCOSTO first and then MA_CUENTAS. A code found nowhere gives an empty text.
                 // Any other CampoDevuelto leaves ValorDevuelto as it was.
                 if (Igual(CampoDevuelto, QStringLiteral("IDFAMILIA"))) {
                     ValorDevuelto = buscar(QStringLiteral("@admin_V_TA_FAMILIAS"), QStringLiteral("IDFAMILIA"), codigo, valor)
                                         ? valor
                                         : QVariant(QString());
                 } else if (Igual(CampoDevuelto, QStringLiteral("IDPOSICION"))) {
                     ValorDevuelto = buscar(QStringLiteral("MA_POSICIONES"), QStringLiteral("IDPOSICION"), codigo, valor)
                                         ? valor
                                         : QVariant(QString());
                 } else if (Igual(CampoDevuelto, QStringLiteral("CODIGO"))) {
                     if (buscar(QStringLiteral("TA_CCOSTO"), QStringLiteral("CODIGO"), codigo, valor) ||
                         buscar(QStringLiteral("MA_CUENTAS"), QStringLiteral("CODIGO"), codigo, valor))
                         ValorDevuelto = valor;
                     else
                         ValorDevuelto = QString();
                 }
             }},
            rutina);
        // The window hides only when the steps completed. Otherwise it stays up for another try.
        if (ok) hide();
        return;
    }
    // Multiple choice appends checked nodes in insertion order to what Valores holds; only Cargar
    // empties it. Family and CODIGO codes go in trimmed, with no lookup. Positions go in only when
    // found. Any other CampoDevuelto adds nothing.
    const bool ok = Pasos({[&] {
                              if (!Valores) Valores = QStringList();
                              for (QTreeWidgetItem* n : orden_) {
                                  if (n->checkState(0) != Qt::Checked) continue;
                                  const QString codigo = ClaveNodo(n).mid(1);
                                  if (Igual(CampoDevuelto, QStringLiteral("IDFAMILIA")) ||
                                      Igual(CampoDevuelto, QStringLiteral("CODIGO"))) {
                                      Valores->append(vb::Trim(codigo));
                                  } else if (Igual(CampoDevuelto, QStringLiteral("IDPOSICION"))) {
                                      QVariant valor;
                                      if (buscar(QStringLiteral("MA_POSICIONES"), QStringLiteral("IDPOSICION"), codigo,
                                                 valor))
                                          Valores->append(valor.toString());
                                  }
                              }
                          }},
                          rutina);
    if (ok) hide();
}

void Lib_FrmCons3Tree::Cancelar() {
    // Unlike closing the window, cancelling clears ValorDevuelto and leaves CmpsDevueltos and
    // Valores with no value at all, not with empty lists.
    ValorDevuelto = QString();
    CmpsDevueltos.reset();
    Valores.reset();
    hide();
}

// Escape cancels, and so also clears the results.
void Lib_FrmCons3Tree::reject() { Cancelar(); }

QTreeWidgetItem* Lib_FrmCons3Tree::NodoSeleccionado() const {
    QTreeWidgetItem* n = TreeV->currentItem();
    // The current node counts only while it is selected; otherwise the first selected one is used.
    // With no selection the result is nullptr.
    if (n && n->isSelected()) return n;
    const QList<QTreeWidgetItem*> elegidos = TreeV->selectedItems();
    return elegidos.isEmpty() ? nullptr : elegidos.front();
}

void Lib_FrmCons3Tree::closeEvent(QCloseEvent* evento) {
    // The close box unloads the window: the nodes go, the results stay as they are.
    try {
        Limpiar();
    } catch (const std::exception& e) {
        plataforma::MsgBox(QString::fromLocal8Bit(e.what()), 16, QStringLiteral("Aviso al Operador"));
    }
    // The next Mostrar loads again. Results stay as they are, unlike with Cancelar.
    cargada_ = false;
    setResult(QDialog::Rejected);
    hide();
    evento->accept();
}

bool Lib_FrmCons3Tree::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress &&
        (objeto == CmbSearch || (CmbSearch && objeto == CmbSearch->lineEdit()))) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        // F5 runs a new query on the typed text. The key is eaten, and any exception from the
        // query is swallowed.
        if (tecla == Qt::Key_F5) {
            try {
                NuevaConsulta();
            } catch (const std::exception&) {
            }
            return true;
        }
        // The first arrow or page key only moves the focus to the tree. It is eaten so the box's
        // items do not change.
        if (tecla == Qt::Key_Down || tecla == Qt::Key_Up || tecla == Qt::Key_PageDown || tecla == Qt::Key_PageUp) {
            TreeV->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// ---- Shared instance --------------------------------------------------------------------

Lib_FrmCons3Tree& FrmCons3Tree() {
    auto& p = Instancia();
    // Created on first use and kept until LiberarFrmCons3Tree.
    if (!p) p = std::make_unique<Lib_FrmCons3Tree>();
    return *p;
}

bool FrmCons3TreeExiste() { return Instancia() != nullptr; }

void LiberarFrmCons3Tree() {
    auto& p = Instancia();
    if (!p) return;
    // The window is hidden and destroyed without its closeEvent. The next FrmCons3Tree builds a
    // fresh window.
    p->hide();
    p.reset();
}
