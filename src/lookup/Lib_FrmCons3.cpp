/*
 * Implements the list lookup window: a modal dialog that runs its statement `sql`, fills a table
 * model with one row per record, and leaves the operator's pick in ValorDevuelto and Valores.
 * Mostrar calls Load, which runs Cargar once until Descargar clears `cargada_`. Cargar opens the
 * recordset, lets Leer copy every record into the model, then closes it. Typing in a search box
 * selects the first matching row. F5 instead rebuilds `sql` from `sentenciaBase_` and
 * `colaSentencia_` with a LIKE condition and reloads. Aceptar and reject fill or clear the
 * results. FrmCons3 keeps one shared window that lives until LiberarFrmCons3 or application exit.
 */
#include "lookup/Lib_FrmCons3.h"

#include "core/Errores.h"
#include "core/Parametros.h"
#include "database/DB_Dll.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/lib/LibControles.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/vb.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <cmath>

using plataforma::ErrorVB;

namespace {

// The replaceable show step used by Mostrar. It is a function-local static, so it exists before
// any window does. While it is empty, Mostrar runs the dialog with exec.
std::function<void(Lib_FrmCons3&)>& Mostrador() {
    static std::function<void(Lib_FrmCons3&)> m;
    return m;
}

// Converts twips to whole pixels, rounding to nearest. For example, with 15 twips per pixel, 7260
// twips becomes 484 pixels.
int Pixeles(double twips) { return static_cast<int>(std::lround(twips / vb::TwipsPorPixel)); }

// The one font shared by the title label and every button.
QFont FuenteBotones() {
    QFont f(QStringLiteral("Calibri"));
    f.setPointSizeF(8.25);
    return f;
}

// An error of another kind, as the error handlers take it.
ErrorVB ComoErrorVB(const std::exception& e) {
    // Wraps a non-ErrorVB exception as error 5 with the exception's text decoded from the local
    // 8-bit encoding, so ManejoErrores can handle it like any other error.
    return ErrorVB(5, QString::fromLocal8Bit(e.what()));
}

// A text between apostrophes, its own apostrophes doubled.
QString Literal(const QString& texto) {
    // Example: O'Neil becomes 'O''Neil', ready to put straight into a statement.
    QString t = texto;
    return QStringLiteral("'") + t.replace(u'\'', QLatin1String("''")) + QStringLiteral("'");
}

// Runs a step and ignores its failure.
template <typename F>
void SinErrores(F&& paso) {
    // Only exceptions derived from std::exception are swallowed; anything else still propagates to
    // the caller.
    try {
        paso();
    } catch (const std::exception&) {
    }
}

// Holder of the shared window behind FrmCons3, FrmCons3Existe and LiberarFrmCons3.
std::unique_ptr<Lib_FrmCons3>& Compartida() {
    static std::unique_ptr<Lib_FrmCons3> p;
    return p;
}

}  // namespace

// ---- Construction ---------------------------------------------------------------------

Lib_FrmCons3::Lib_FrmCons3(QWidget* parent) : QDialog(parent) {
    // Only the controls are built here; no statement runs until Load or Mostrar.
    CrearControles();
}

Lib_FrmCons3::~Lib_FrmCons3() = default;

void Lib_FrmCons3::CrearControles() {
    setWindowTitle(QStringLiteral("Consulta..."));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setSizeGripEnabled(false);
    // Every size and position below is given in twips and converted with Pixeles.
    setGeometry(Pixeles(60), Pixeles(300), Pixeles(7260), Pixeles(5115));

    CmdNuevo = new QPushButton(QStringLiteral("N&uevo"), this);
    CmdNuevo->setObjectName(QStringLiteral("CmdNuevo"));
    CmdNuevo->setGeometry(0, 0, Pixeles(1095), Pixeles(375));
    CmdNuevo->setFont(FuenteBotones());
    CmdNuevo->setAutoDefault(true);

    Label1 = new QLabel(QStringLiteral("CONSULTA"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setAutoFillBackground(true);
    QPalette pl = Label1->palette();
    pl.setColor(QPalette::Window, QColor(255, 192, 128));
    Label1->setPalette(pl);
    Label1->setGeometry(Pixeles(1080), 0, Pixeles(6135), Pixeles(375));
    Label1->setFont(FuenteBotones());

    CmdTodos = new QPushButton(QStringLiteral("&Marcar"), this);
    CmdTodos->setObjectName(QStringLiteral("CmdTodos"));
    CmdTodos->setGeometry(Pixeles(1680), 0, Pixeles(1455), Pixeles(375));
    CmdTodos->setFont(FuenteBotones());
    CmdTodos->setAutoDefault(true);

    // Container for the list and the search boxes; the horizontal scroll bar slides it sideways to
    // show columns beyond the window's width.
    picFields = new QWidget(this);
    picFields->setObjectName(QStringLiteral("picFields"));
    picFields->setGeometry(0, Pixeles(360), Pixeles(7200), Pixeles(4215));

    // The model is a child of the dialog, so the dialog owns it and deletes it; rows persist until
    // LimpiarFilas.
    modelo_ = new ModeloConsulta(this);
    lista_ = new QTableView(picFields);
    lista_->setObjectName(QStringLiteral("ListView1"));
    lista_->setGeometry(0, Pixeles(360), Pixeles(7335), Pixeles(3495));
    lista_->setModel(modelo_);
    // One whole row is selected at a time; FilaSeleccionada and SeleccionarFila both rely on this.
    lista_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista_->setSelectionMode(QAbstractItemView::SingleSelection);
    lista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista_->setShowGrid(false);
    lista_->setWordWrap(false);
    lista_->setSortingEnabled(false);
    lista_->verticalHeader()->hide();
    lista_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height of the font's height plus 6 pixels; Cargar recomputes it after switching to
    // the bold 10-point font.
    lista_->verticalHeader()->setDefaultSectionSize(QFontMetrics(lista_->font()).height() + 6);
    lista_->horizontalHeader()->setMinimumSectionSize(0);
    lista_->horizontalHeader()->setStretchLastSection(false);
    lista_->horizontalHeader()->setSectionsClickable(true);
    lista_->horizontalHeader()->setHighlightSections(false);
    lista_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A header click sorts by that column and a double click accepts the row. The event filter
    // turns the list's keys into TeclaLista calls.
    connect(lista_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { ClickEncabezado(c); });
    connect(lista_, &QTableView::doubleClicked, this, [this](const QModelIndex&) { Aceptar(); });
    lista_->installEventFilter(this);

    // Search box 0 always exists; FiltroInicial, NuevaBusqueda and showEvent all address it
    // directly.
    CrearCaja(0);

    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setGeometry(0, Pixeles(4200), Pixeles(7215), Pixeles(255));
    // The bar's value is in twips. A value of 960 moves the field area to x = -Pixeles(960), which
    // is -64 pixels at 15 twips per pixel.
    HScroll1->setSingleStep(480);
    HScroll1->setPageStep(480);
    connect(HScroll1, &QScrollBar::valueChanged, this,
            [this](int v) { SinErrores([&] { picFields->move(-Pixeles(v), picFields->y()); }); });

    Frame1 = new QWidget(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(Pixeles(15), Pixeles(4560), Pixeles(7080), Pixeles(375));
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), Frame1);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdAceptar->setGeometry(Pixeles(323), 0, Pixeles(1695), Pixeles(375));
    // A focused button takes Enter; elsewhere Enter is "&Aceptar".
    CmdAceptar->setAutoDefault(true);
    CmdAceptar->setDefault(true);
    CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), Frame1);
    CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));
    CmdCancelar->setGeometry(Pixeles(2760), 0, Pixeles(1695), Pixeles(375));
    CmdCancelar->setAutoDefault(true);
    CmdNueva = new QPushButton(QStringLiteral("&Nueva Busqueda"), Frame1);
    CmdNueva->setObjectName(QStringLiteral("CmdNueva"));
    CmdNueva->setGeometry(Pixeles(5160), 0, Pixeles(1695), Pixeles(375));
    CmdNueva->setAutoDefault(true);

    // Filtering the buttons too means F12 on an article lookup works whichever button has focus.
    // Their other keys go to the default handling.
    for (QPushButton* b : {CmdNuevo, CmdTodos, CmdAceptar, CmdCancelar, CmdNueva}) b->installEventFilter(this);
    connect(CmdAceptar, &QPushButton::clicked, this, [this] { Aceptar(); });
    connect(CmdCancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(CmdNueva, &QPushButton::clicked, this, [this] { NuevaBusqueda(); });
    connect(CmdNuevo, &QPushButton::clicked, this, [this] { Nuevo(); });
    connect(CmdTodos, &QPushButton::clicked, this, [this] { MarcarTodos(); });
}

// Creates search box `indice`, tagged with an empty column name and its index through
// LibControles. Editing or picking in box i searches model column i. CmbSearch is padded with
// nulls up to `indice`, so gaps stay null. A box added after the window is shown needs an explicit
// show to appear.
QComboBox* Lib_FrmCons3::CrearCaja(int indice) {
    auto* caja = new QComboBox(picFields);
    caja->setObjectName(QStringLiteral("CmbSearch%1").arg(indice));
    caja->setEditable(true);
    caja->setInsertPolicy(QComboBox::NoInsert);
    caja->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
    caja->setGeometry(0, 0, Pixeles(1815), Pixeles(315));
    LibControles::AsignarCampo(caja, QString(), indice);
    caja->installEventFilter(this);
    connect(caja, &QComboBox::editTextChanged, this, [this, indice](const QString&) { BuscarCaja(indice); });
    connect(caja, &QComboBox::activated, this, [this, indice](int) { BuscarCaja(indice); });
    while (CmbSearch.size() <= indice) CmbSearch << nullptr;
    CmbSearch[indice] = caja;
    if (isVisible()) caja->show();
    return caja;
}

// Forces the load first, so a caller always gets a filled table.
QTableView* Lib_FrmCons3::ListView1() {
    Load();
    return lista_;
}

// ---- Loading -----------------------------------------------------------------------------

void Lib_FrmCons3::Load() {
    // Loads only once; Descargar clears `cargada_` so the next Load runs the statement again.
    if (!cargada_) Cargar();
}

// Runs the load as a list of steps in order. When a step fails, ManejoErrores chooses: retry
// repeats that step, continue skips to the next one, and anything else stops. `cargada_` is set
// first, so even a failed load counts as loaded. An empty statement prepares the form and ends the
// load early.
void Lib_FrmCons3::Cargar() {
    // A loading that handles events (its error boxes) must not start another.
    if (cargando_) return;
    cargando_ = true;
    cargada_ = true;
    // Resets `cargando_` on every way out, including an exception thrown by ManejoErrores itself.
    struct Fin {
        bool& b;
        ~Fin() { b = false; }
    } fin{cargando_};

    bool terminada = false;
    DB_Dll* db = nullptr;
    const std::vector<std::function<void()>> pasos = {
        [&] { esConsultaArticulos_ = sql.contains(QLatin1String("articulos"), Qt::CaseInsensitive); },
        [&] {
            // Each load starts the results as empty collections, so a reload discards picks made
            // before it.
            Valores = QStringList();
            Cantidades = QStringList();
        },
        [&] {
            modelo_->LimpiarFilas();
            QFont f = lista_->font();
            f.setBold(true);
            f.setPointSize(10);
            lista_->setFont(f);
            lista_->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 6);
        },
        [&] {
            // A blank statement still prepares the window, but skips all the database steps that
            // follow.
            if (vb::Trim(sql).isEmpty()) {
                LibFunciones().PrepararFormulario(this, false);
                terminada = true;
            }
        },
        [&] { sql += QStringLiteral(" "); },
        [&] { nombreTablaLista_ = NombreTablaDeSentencia(sql); },
        [&] {
            // `sentenciaInicial_` keeps the first statement for NuevaBusqueda. `sentenciaBase_` is
            // the statement F5 conditions are appended to.
            if (sentenciaInicial_.isEmpty()) sentenciaInicial_ = sql;
            sentenciaBase_ = sql;
        },
        [&] {
            // UsarUDBC chooses the second database for this load. Descargar sets it back to false,
            // so it lasts for one showing only. The recordset is opened forward-only and
            // read-only, since Leer passes over it once.
            db = UsarUDBC ? &*gBaseDatosUDBC : &*gBaseDatos;
            db->AbrirRecordset(sql, rs_, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
        },
        [&] { modelo_->FijarCasillas(CheckBoxes); },
        [&] { Encolumnar(); },
        [&] {
            // Leer ignores both arguments; it always reads from the current record to the end.
            long desde = 1;
            int16_t cuantas = 0;
            Leer(desde, cuantas);
        },
        [&] {
            // The first row is selected so that Enter accepts it without the operator touching the
            // list.
            if (OrdenarPorLwv) modelo_->Ordenar(0, Qt::AscendingOrder);
            if (modelo_->Filas() > 0) SeleccionarFila(0);
        },
        [&] {
            // Setting the text fires editTextChanged, so BuscarCaja(0) selects the first row
            // matching the initial filter.
            if (!vb::Trim(FiltroInicial).isEmpty()) CmbSearch.at(0)->setEditText(FiltroInicial);
        },
        [&] {
            // Once read, the rows live in the model; the recordset is not needed for searching,
            // sorting or accepting.
            if (db) db->CierraRecordset(rs_);
            rs_.reset();
        },
        [&] { AjustarAnchosAlContenido(); },
        [&] { LeerAnchosColumnas(); },
        [&] { CalcularAncho(); },
        [&] { LibFunciones().PrepararFormulario(this, false); },
    };
    // `i` advances only after a step succeeds or is skipped, so a retry reruns the same step.
    size_t i = 0;
    while (i < pasos.size() && !terminada) {
        ErrorVB error;
        try {
            pasos[i]();
            ++i;
            continue;
        } catch (const ErrorVB& e) {
            error = e;
        } catch (const std::exception& e) {
            error = ComoErrorVB(e);
        }
        const int r = ManejoErrores(error, QVariant(), QStringLiteral("FORM_LOAD"));
        if (r == plataforma::RespuestaReintentar) continue;
        if (r == plataforma::RespuestaContinuar) {
            ++i;
            continue;
        }
        break;
    }
    // Reached when a step was refused or the load ended early; closes a recordset left open by a
    // failed step.
    if (rs_ && i < pasos.size()) {
        // A loading left early: the recordset does not outlive it.
        SinErrores([&] {
            if (db) db->CierraRecordset(rs_);
        });
        rs_.reset();
    }
}

// Example with R as the reorder point and S as the stock: R=0,S=5 gives 1; R=10,S=15 gives 2;
// R=10,S=5 gives 3; R=10,S=10 gives 4; R=0,S=0 gives 4.
int Lib_FrmCons3::NivelStock(double R, double S) {
    if (R == 0 && S > 0) return 1;
    if (R > 0 && S > R) return 2;
    if (R > 0 && S < R) return 3;
    return 4;
}

// Collects every record into a local vector and hands them to the model in one call. The first
// pass records the field count, the check-box key column (the field named CampoDevuelto, trimmed
// and compared without case) and whether both stock fields exist. Rows are coloured only when
// MuestraStock is "SI", the statement names articulos, and both fields exist.
void Lib_FrmCons3::Leer(long& /*Cdesde*/, int16_t& /*Cuantas*/) {
    LibFunciones lib;
    std::vector<ModeloConsulta::Fila> filas;
    const bool conColor = MuestraStock.compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
    int n = 0;
    int campoClave = -1;
    bool preparado = false;
    bool conCamposStock = false;
    for (;;) {
        ErrorVB error;
        try {
            // Raised as error 91 so the normal handler reports a missing recordset.
            if (!rs_) throw ErrorVB(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
            if (!preparado) {
                n = rs_->FieldCount();
                if (CheckBoxes)
                    for (int i = 0; i < n; ++i)
                        if (rs_->Fields(i).Name.compare(vb::Trim(CampoDevuelto), Qt::CaseInsensitive) == 0) {
                            campoClave = i;
                            break;
                        }
                conCamposStock = rs_->HasField(QStringLiteral("PUNTOPEDIDO")) && rs_->HasField(QStringLiteral("Stock"));
                preparado = true;
            }
            if (rs_->Eof()) break;
            ModeloConsulta::Fila f;
            QVariant color;
            // Without a reorder point or a stock field the row has no colour.
            if (esConsultaArticulos_ && conCamposStock) {
                const double R = lib.TextoAMoneda(lib.ValorCampo(rs_->Fields(QStringLiteral("PUNTOPEDIDO"))));
                const double S = lib.TextoAMoneda(lib.ValorCampo(rs_->Fields(QStringLiteral("Stock"))));
                switch (NivelStock(R, S)) {
                    case 1: color = StkNivel1; break;
                    case 2: color = StkNivel2; break;
                    case 3: color = StkNivel3; break;
                    default: color = StkNivel4; break;
                }
            }
            f.textos.reserve(n);
            // Only the first column is trimmed, because it is the one the search boxes usually
            // match.
            f.textos << vb::Trim(lib.ValorCampoTexto(rs_->Fields(0)));
            if (CheckBoxes && campoClave >= 0) {
                const QString clave = vb::Trim(lib.ValorCampoTexto(rs_->Fields(campoClave)));
                // A row starts ticked when its key value appears in ValoresDefault, compared
                // without case.
                f.marcada = !ValoresDefault.isEmpty() && ValoresDefault.contains(clave, Qt::CaseInsensitive);
            }
            // A further column shows the value's text as it is.
            for (int i = 1; i < n; ++i) f.textos << lib.ValorCampoTexto(rs_->Fields(i));
            // A colour that cannot be converted through CLng and ColorBGR leaves the row
            // uncoloured instead of failing the read.
            if (conColor && esConsultaArticulos_ && !vb::Trim(color.toString()).isEmpty()) {
                SinErrores([&] { f.color = vb::ColorBGR(vb::CLng(color)); });
            }
            filas.push_back(std::move(f));
            rs_->MoveNext();
            continue;
        } catch (const ErrorVB& e) {
            error = e;
        } catch (const std::exception& e) {
            error = ComoErrorVB(e);
        }
        // Retry reruns the same record. Continue skips it by moving to the next record. Continue
        // before the first pass finished ends the read. In every case, rows gathered so far still
        // reach the model.
        const int r = ManejoErrores(error, QVariant(), QStringLiteral("Leer"));
        if (r == plataforma::RespuestaReintentar) continue;
        if (r == plataforma::RespuestaContinuar) {
            bool sigue = true;
            try {
                if (preparado && rs_ && !rs_->Eof()) rs_->MoveNext();
                else sigue = preparado;
            } catch (const std::exception&) {
                sigue = false;
            }
            if (sigue) continue;
        }
        break;
    }
    modelo_->AgregarFilas(std::move(filas));
}

// ---- Searching -------------------------------------------------------------------------

long Lib_FrmCons3::Busqueda(long Clave, const QString& QueValor) {
    // A key of 0 or less searches column 0, and a column past the last returns 0. Otherwise the
    // model's answer is shifted up by one, so BuscarCaja treats only results above 0 as rows and
    // turns r back into row r-1.
    const int columna = Clave <= 0 ? 0 : static_cast<int>(Clave);
    if (columna >= modelo_->Columnas()) return 0;
    return modelo_->Buscar(columna, QueValor) + 1;
}

// Column numbers are 1-based, with 0 meaning not found. Example: with headers "Codigo" and
// "Descripcion", " descripcion " gives 2.
int16_t Lib_FrmCons3::IndiceColumna(const QString& Columna) {
    const QString buscada = vb::Trim(Columna);
    for (int i = 0; i < modelo_->Columnas(); ++i)
        if (vb::Trim(modelo_->Encabezado(i)).compare(buscada, Qt::CaseInsensitive) == 0)
            return static_cast<int16_t>(i + 1);
    return 0;
}

// Takes the 1-based column number from IndiceColumna and converts it to the model's 0-based
// column.
QString Lib_FrmCons3::ValorEnColumna(int fila, int indiceColumna) const {
    return modelo_->Texto(fila, indiceColumna - 1);
}

// Box i searches column i, using its trimmed text; failures, such as a null box, are ignored.
void Lib_FrmCons3::BuscarCaja(int indice) {
    SinErrores([&] {
        QComboBox* caja = CmbSearch.at(indice);
        const long r = Busqueda(indice, vb::Trim(caja->currentText()));
        if (r > 0) SeleccionarFila(static_cast<int>(r - 1));
    });
}

// Gives -1 when nothing is selected, for example on an empty list.
int Lib_FrmCons3::FilaSeleccionada() const {
    const QModelIndexList filas = lista_->selectionModel()->selectedRows();
    if (filas.isEmpty()) return -1;
    return filas.first().row();
}

// Indexes outside the rows are ignored, so callers can pass the result of a failed search.
void Lib_FrmCons3::SeleccionarFila(int fila) {
    if (fila < 0 || fila >= modelo_->Filas()) return;
    const QModelIndex i = modelo_->index(fila, 0);
    lista_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    lista_->scrollTo(i);
}

// Splits `sql` into a base and a tail (ORDER BY or GROUP BY onward), appends a LIKE condition on
// the box's column to the base, then reattaches the tail. Example: "select * from clientes order
// by nombre ", column nombre, text "ana" gives "select * from clientes  where nombre like 'ana%'
// order by nombre ".
void Lib_FrmCons3::NuevaConsultaCaja(int indice) {
    // Asked for from inside a loading (one of its boxes open): the statement that
    // loading runs is left alone.
    if (cargando_) return;
    QComboBox* caja = CmbSearch.value(indice);
    if (!caja) return;
    SinErrores([&] {
        colaSentencia_.clear();
        // Text holding "order" but not "order by" throws here. The error is swallowed, leaving the
        // tail empty and `sentenciaBase_` as the last loaded statement.
        if (sql.contains(QLatin1String("order"), Qt::CaseInsensitive)) {
            const qsizetype p = sql.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);
            if (p < 0) throw ErrorVB(5, QString());
            colaSentencia_ = sql.mid(p);
            sentenciaBase_ = sql.left(p);
        }
    });
    SinErrores([&] {
        // A GROUP BY found later replaces the ORDER BY split. Since GROUP BY comes first in a
        // statement, its tail holds any ORDER BY as well.
        const qsizetype p = sql.indexOf(QLatin1String("group by"), 0, Qt::CaseInsensitive);
        if (p >= 0 && !vb::Trim(sql.mid(p)).isEmpty()) {
            colaSentencia_ = sql.mid(p);
            sentenciaBase_ = sql.left(p);
        }
    });
    // Article views get their view name before the column; the second test wins when both names
    // appear.
    QString prefijo;
    if (sentenciaBase_.contains(QLatin1String("stk_ma_articulos."), Qt::CaseInsensitive))
        prefijo = QStringLiteral("stk_ma_articulos.");
    if (sentenciaBase_.contains(QLatin1String("v_ma_articulos."), Qt::CaseInsensitive))
        prefijo = QStringLiteral("v_ma_articulos.");
    // The test looks at the whole text, tail included, so any "where" anywhere (even inside a
    // name) picks " and ".
    const QString conector = sql.contains(QLatin1String("where"), Qt::CaseInsensitive) ? QStringLiteral(" and ")
                                                                                       : QStringLiteral(" where ");
    const QString campo = LibControles::CampoDe(caja);
    SinErrores([&] {
        // The typed text goes in as the inside of a text literal: its apostrophes doubled.
        if (CfgUsaConsultaLIKE) {
            QString texto = caja->currentText();
            texto.replace(u'\'', QLatin1String("''")).replace(u' ', u'%');
            sql = sentenciaBase_ + conector + prefijo + campo + QStringLiteral(" like '%") + texto +
                  QStringLiteral("%' ") + colaSentencia_;
        } else {
            caja->setEditText(LibFunciones().Reemplazar(caja->currentText(), QStringLiteral("*"), QStringLiteral("%")));
            QString texto = caja->currentText();
            texto.replace(u'\'', QLatin1String("''"));
            sql = sentenciaBase_ + conector + prefijo + campo + QStringLiteral(" like '") + texto +
                  QStringLiteral("%' ") + colaSentencia_;
        }
    });
    // Clearing the box triggers a search on the old rows before the reload replaces them.
    SinErrores([&] { caja->setEditText(QString()); });
    // Filters accumulate: the next F5 conditions the already filtered statement until
    // NuevaBusqueda restores the first one.
    sentenciaBase_ = sql;
    SinErrores([&] { Cargar(); });
}

// Highlights the focused box and remembers it, so keys typed on the list go to the last box used.
void Lib_FrmCons3::CajaRecibeFoco(int indice) {
    SinErrores([&] {
        QComboBox* caja = CmbSearch.at(indice);
        QPalette p = caja->palette();
        p.setColor(QPalette::Base, QColor(0, 255, 255));
        caja->setPalette(p);
        if (caja->lineEdit()) caja->lineEdit()->setPalette(p);
        indiceBusqueda_ = indice;
    });
}

void Lib_FrmCons3::CajaPierdeFoco(int indice) {
    SinErrores([&] {
        QComboBox* caja = CmbSearch.at(indice);
        QPalette p = caja->palette();
        p.setColor(QPalette::Base, Qt::white);
        caja->setPalette(p);
        if (caja->lineEdit()) caja->lineEdit()->setPalette(p);
    });
}

// Each click flips the order whatever the column, so the first click on a new column may sort it
// descending.
void Lib_FrmCons3::ClickEncabezado(int columna) {
    SinErrores([&] {
        ordenClick_ = ordenClick_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        modelo_->Ordenar(columna, ordenClick_);
        const int f = FilaSeleccionada();
        if (f >= 0) lista_->scrollTo(modelo_->index(f, 0));
    });
}

// ---- Keys ------------------------------------------------------------------------------------

bool Lib_FrmCons3::eventFilter(QObject* objeto, QEvent* evento) {
    auto* comoCaja = qobject_cast<QComboBox*>(objeto);
    const int caja = comoCaja ? static_cast<int>(CmbSearch.indexOf(comoCaja)) : -1;
    if (evento->type() == QEvent::FocusIn && caja >= 0) CajaRecibeFoco(caja);
    if (evento->type() == QEvent::FocusOut && caja >= 0) CajaPierdeFoco(caja);
    if (evento->type() != QEvent::KeyPress) return QDialog::eventFilter(objeto, evento);
    auto* k = static_cast<QKeyEvent*>(evento);
    const int codigo = vb::CodigoTecla(k->key());
    int shift = 0;
    if (k->modifiers() & Qt::ShiftModifier) shift |= 1;
    if (k->modifiers() & Qt::ControlModifier) shift |= 2;
    if (k->modifiers() & Qt::AltModifier) shift |= 4;
    // The window sees the keys before its controls.
    if (codigo == vb::vbKeyF12 && esConsultaArticulos_) {
        InformarFaltante();
        return true;
    }
    if (caja >= 0) {
        switch (codigo) {
            case vb::vbKeyF5:
                NuevaConsultaCaja(caja);
                return true;
            case vb::vbKeyDown:
            case vb::vbKeyUp:
            case vb::vbKeyPageDown:
            case vb::vbKeyPageUp:
                lista_->setFocus();
                return true;
            case vb::vbKeyReturn:
                // The default button.
                Aceptar();
                return true;
            default:
                return false;
        }
    }
    if (objeto == lista_) {
        // Combinations with Ctrl or Alt, and keys without a VB code, are left to the list's own
        // handling.
        if (codigo == 0 || (shift & 6)) return false;
        const bool tomada = codigo == vb::vbKeyReturn || codigo == vb::vbKeySpace ||
                            (UsaCantidades && (codigo == vb::vbKeyInsert || (codigo == vb::vbKeyDelete && !(shift & 1)))) ||
                            (codigo >= 47 && codigo <= 93) || (codigo >= 97 && codigo <= 125);
        if (!tomada) return false;
        TeclaLista(codigo, shift);
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

// Space toggles the current row's tick when check boxes are shown. Enter accepts. With quantities,
// Insert and Delete change the "**Cantidad**" column of the selected row. The code ranges are
// appended as characters to the last focused search box, which then searches.
void Lib_FrmCons3::TeclaLista(int codigo, int shift) {
    auto paso = [&] {
        if (codigo == vb::vbKeySpace && CheckBoxes) {
            // The list checks or unchecks the row itself.
            const int f = lista_->currentIndex().isValid() ? lista_->currentIndex().row() : FilaSeleccionada();
            if (f >= 0) modelo_->Marcar(f, !modelo_->Marcada(f));
            return;
        }
        if (codigo == vb::vbKeyReturn) {
            Aceptar();
            return;
        }
        if (UsaCantidades && (codigo == vb::vbKeyInsert || (codigo == vb::vbKeyDelete && !(shift & 1)))) {
            const int fila = FilaSeleccionada();
            // These two errors reach the handler like any other failure: no selected row, or no
            // quantity column.
            if (fila < 0) throw ErrorVB(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
            const int k = IndiceColumna(QStringLiteral("**") + QStringLiteral("Cantidad") + QStringLiteral("**"));
            if (k <= 0) throw ErrorVB(380, QStringLiteral("Valor de propiedad no válido"));
            const QString actual = ValorEnColumna(fila, k);
            // A quantity is read from its leading digits with the point as its decimal
            // separator, and also with the regional one the column is written with
            // ("7,50"), so a written quantity reads back as itself.
            auto cantidad = [](QString texto) { return vb::Val(texto.replace(vb::PuntoDecimal(), QStringLiteral("."))); };
            if (codigo == vb::vbKeyInsert && (shift & 1)) {
                const QString r = plataforma::InputBox(QStringLiteral("Ingrese la Cantidad del Articulo..."),
                                                       QStringLiteral("Carga de Datos"), actual);
                const double v = cantidad(r);
                // An answer of no quantity (0, empty, cancelled) leaves the cell as it was.
                if (v != 0) modelo_->FijarTexto(fila, k - 1, vb::Format(v, QStringLiteral("########0.00")));
                modelo_->Marcar(fila, true);
            } else if (codigo == vb::vbKeyInsert) {
                // Insert adds one and ticks the row. For example, "2.0" becomes "3.0".
                modelo_->FijarTexto(fila, k - 1, vb::Format(cantidad(actual) + 1, QStringLiteral("########0.0")));
                modelo_->Marcar(fila, true);
            } else {
                // Delete subtracts one. "2.0" becomes "1.0" and stays ticked, while "1.0" falls to
                // 0, so the row is unticked and shows "0.00".
                const double v = cantidad(actual) - 1;
                modelo_->FijarTexto(fila, k - 1, vb::Format(v, QStringLiteral("########0.0")));
                if (v <= 0) {
                    modelo_->Marcar(fila, false);
                    modelo_->FijarTexto(fila, k - 1, QStringLiteral("0.00"));
                }
            }
            return;
        }
        if ((codigo >= 47 && codigo <= 93) || (codigo >= 97 && codigo <= 125) || codigo == vb::vbKeySpace) {
            QComboBox* caja = CmbSearch.at(indiceBusqueda_);
            caja->setEditText(caja->currentText() + QChar(codigo));
            caja->setFocus();
        }
    };
    // Only a retry runs the key again; any other answer drops the key.
    for (;;) {
        ErrorVB error;
        try {
            paso();
            return;
        } catch (const ErrorVB& e) {
            error = e;
        } catch (const std::exception& e) {
            error = ComoErrorVB(e);
        }
        const int r = ManejoErrores(error, QVariant(), QStringLiteral("ListView1_KeyDown"));
        if (r != plataforma::RespuestaReintentar) return;
    }
}

// ---- Buttons -----------------------------------------------------------------------------

void Lib_FrmCons3::Aceptar() {
    // With check boxes, collects the CampoDevuelto column of every ticked row; CampoDevuelto
    // defaults to the first header and keeps that value. Otherwise, takes each CmpsDevueltos
    // column of the selected row, and ValorDevuelto becomes the CampoDevuelto value. Example:
    // CmpsDevueltos {"Codigo","Nombre"} with CampoDevuelto empty leaves ValorDevuelto as the
    // Nombre value. With no selection, ValorDevuelto is left as it was.
    auto paso = [&] {
        if (!Valores) Valores = QStringList();
        if (CheckBoxes) {
            if (CampoDevuelto.isEmpty()) CampoDevuelto = modelo_->Encabezado(0);
            const int k = IndiceColumna(CampoDevuelto);
            if (k > 0)
                for (int f = 0; f < modelo_->Filas(); ++f)
                    if (modelo_->Marcada(f)) Valores->append(ValorEnColumna(f, k));
            return true;
        }
        const int fila = FilaSeleccionada();
        if (fila < 0) return true;
        // A name that matches no column takes nothing.
        QString tomado;
        if (CmpsDevueltos)
            for (const QString& nombre : *CmpsDevueltos) {
                const int k = IndiceColumna(nombre);
                if (k <= 0) continue;
                tomado = ValorEnColumna(fila, k);
                Valores->append(tomado);
            }
        if (!vb::Trim(CampoDevuelto).isEmpty()) {
            const int k = IndiceColumna(CampoDevuelto);
            if (k > 0) tomado = ValorEnColumna(fila, k);
        }
        ValorDevuelto = tomado;
        return true;
    };
    for (;;) {
        ErrorVB error;
        try {
            paso();
            break;
        } catch (const ErrorVB& e) {
            error = e;
        } catch (const std::exception& e) {
            error = ComoErrorVB(e);
        }
        // Retry runs the step again, continue accepts anyway, and any other answer keeps the
        // window open.
        const int r = ManejoErrores(error, QVariant(), QStringLiteral("CmdAceptar_Click"));
        if (r == plataforma::RespuestaReintentar) continue;
        if (r == plataforma::RespuestaContinuar) break;
        return;
    }
    QDialog::accept();
}

void Lib_FrmCons3::Cancelar() { reject(); }

// Also reached by the Cancelar button and the Escape key. Afterwards the collections hold no
// collection at all, not empty lists, and ValorDevuelto holds empty text.
void Lib_FrmCons3::reject() {
    SinErrores([&] {
        ValorDevuelto = QString();
        CmpsDevueltos.reset();
        Valores.reset();
    });
    QDialog::reject();
}

// Drops every filter added with F5 by reloading the first statement, then puts the cursor back in
// box 0.
void Lib_FrmCons3::NuevaBusqueda() {
    if (cargando_) return;
    SinErrores([&] {
        sql = sentenciaInicial_;
        Cargar();
        CmbSearch.at(0)->setFocus();
    });
}

// Picks a program and an argument from the list's table name, compared without case, and starts it
// through MenuExes. Any other table passes its own name as the argument. The result is not used.
void Lib_FrmCons3::Nuevo() {
    SinErrores([&] {
        const QString tabla = vb::Trim(nombreTablaLista_);
        auto es = [&](const char* n) { return tabla.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
        QString programa;
        QString adicional;
        if (es("VT_CLIENTES")) {
            programa = QStringLiteral("SHELL:CALVORTE");
            adicional = QStringLiteral("1");
        } else if (es("VT_PROVEEDORES")) {
            programa = QStringLiteral("SHELL:CALVORTE");
            adicional = QStringLiteral("0");
        } else if (es("V_TA_Tecnicos")) {
            programa = QStringLiteral("shell:ondelvia");
        } else if (es("V_TA_VENDEDORES")) {
            programa = QStringLiteral("SHELL:BIRMASTEL");
        } else if (es("V_MA_ARTICULOS") || es("VT_MA_ARTICULOS")) {
            programa = QStringLiteral("SHELL:RUVENAL");
        } else {
            programa = QStringLiteral("SHELL:TRASMENO");
            adicional = nombreTablaLista_;
        }
        int64_t resultado = 0;
        MenuExes(programa, adicional, resultado);
    });
}

void Lib_FrmCons3::MarcarTodos() {
    SinErrores([&] { modelo_->InvertirMarcas(); });
}

// F12 on an article lookup. After a yes, it records the selected article's idarticulo column,
// padded to 25 characters, its description, the current time and the user in V_MV_FALTANTES. A
// missing column gives empty text for that value.
void Lib_FrmCons3::InformarFaltante() {
    const int fila = FilaSeleccionada();
    if (fila < 0) return;  // an empty list: nothing to report
    const int kc = IndiceColumna(QStringLiteral("idarticulo"));
    const int kd = IndiceColumna(QStringLiteral("Descripcion"));
    const QString codigo = kc > 0 ? ValorEnColumna(fila, kc) : QString();
    const QString descripcion = kd > 0 ? ValorEnColumna(fila, kd) : QString();
    const QString texto = QStringLiteral("Desea informar el articulo ") + vb::Trim(codigo) + QStringLiteral(" ") +
                          vb::Trim(descripcion) + QStringLiteral("\r\n") + QStringLiteral("como un faltante de stock?");
    if (plataforma::MsgBox(texto, plataforma::vbQuestion + plataforma::vbYesNo, QStringLiteral("Atención!")) !=
        plataforma::vbYes)
        return;
    // Every value goes in as a text literal; the time in the unambiguous ISO form.
    const QString sentencia =
        QStringLiteral("INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) values(") +
        Literal(plataforma::Entorno::Ahora().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))) + QStringLiteral(",") +
        Literal(LibFunciones().CompletarAncho(codigo, 25)) + QStringLiteral(",") + Literal(vb::Trim(descripcion)) +
        QStringLiteral(",") + Literal(gBaseDatos->gUsuario) + QStringLiteral(")");
    gBaseDatos->EjecutaConsultaSQL(sentencia);
}

// ---- Showing and unloading -------------------------------------------------------------

void Lib_FrmCons3::FijarMostrador(std::function<void(Lib_FrmCons3&)> mostrador) {
    Mostrador() = std::move(mostrador);
}

// With a replaced show step, the window is shown without a modal loop, handed to the step and
// hidden again. The result is 0 unless the step accepted or rejected it. Either way the load
// happens first.
int Lib_FrmCons3::Mostrar() {
    Load();
    if (Mostrador()) {
        setResult(0);
        show();
        Mostrador()(*this);
        if (isVisible()) hide();
        return result();
    }
    return exec();
}

// Saves the column widths and empties the rows, reporting failures in a message box. `cargada_` is
// cleared even after a failure, so the next Load reads again.
void Lib_FrmCons3::Descargar() {
    try {
        UsarUDBC = false;
        GrabarAnchosColumnas();
        modelo_->LimpiarFilas();
    } catch (const ErrorVB& e) {
        plataforma::MsgBox(e.Description, plataforma::vbCritical, QStringLiteral("Aviso al Operador"));
    } catch (const std::exception& e) {
        plataforma::MsgBox(QString::fromLocal8Bit(e.what()), plataforma::vbCritical,
                           QStringLiteral("Aviso al Operador"));
    }
    cargada_ = false;
    if (isVisible()) hide();
}

// Screen width in twips; with no screen at all, 1e9, a width no window reaches.
double Lib_FrmCons3::AnchoPantallaTwips() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? static_cast<double>(s->geometry().width()) * vb::TwipsPorPixel : 1e9;
}

void Lib_FrmCons3::resizeEvent(QResizeEvent* evento) {
    QDialog::resizeEvent(evento);
    // Every resize rearranges the controls through Disponer; a failure leaves them where they
    // were.
    SinErrores([&] { Disponer(); });
}

void Lib_FrmCons3::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // What the operator types goes to the first search box.
    if (QComboBox* caja = CmbSearch.value(0)) caja->setFocus(Qt::OtherFocusReason);
}

// ---- The shared instance -------------------------------------------------------------------

Lib_FrmCons3& FrmCons3() {
    // Creates the window on first use. The post routine runs while the application object is being
    // destroyed, so a window still held is deleted before Qt shuts down. The `rutina` flag
    // registers it only once, even after LiberarFrmCons3 and re-creation.
    auto& p = Compartida();
    if (!p) {
        p = std::make_unique<Lib_FrmCons3>();
        // A window still held when the application ends goes with it, not after it.
        static bool rutina = false;
        if (!rutina) {
            rutina = true;
            qAddPostRoutine([] { Compartida().reset(); });
        }
    }
    return *p;
}

// Tells whether the shared window exists, without creating it.
bool FrmCons3Existe() { return Compartida() != nullptr; }

void LiberarFrmCons3() {
    auto& p = Compartida();
    if (!p) return;
    // A loaded window is unloaded first, so its column widths are saved before it is deleted.
    if (p->Cargada()) p->Descargar();
    p.reset();
}
