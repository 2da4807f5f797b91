/*
 * Runs the window that lists purchase orders awaiting an invoice: a frame of ten filter fields
 * with F5 lookups and per-field validation, three buttons, and a browser that shows a list page
 * written to a file. The constructor lays out the controls and calls Form_Load, which prepares the
 * application, fills the date filters from the current period and writes the style sheet into a
 * private work folder. F9 validates the dates, has kaldo_ write the list with the filter values
 * and loads that file. Links clicked in the page come back to ManejarEnlace, which blocks or
 * unblocks an order, opens the apply dialog or shows the order's detail. An application-wide event
 * filter gives the window its keys before any of its widgets, and closing the window ends the
 * program.
 */
#include "invoicing/FrmKaldorine.h"

#include "core/Fechas.h"
#include "core/Globales.h"
#include "core/ImprimirAsiento.h"
#include "core/Inicio.h"
#include "core/Skin.h"
#include "database/DB_Dll.h"
#include "detail_pages/FrmKaldoDetalle.h"
#include "invoicing/ConsultasFacturacion.h"
#include "invoicing/FrmKaldoSel.h"
#include "invoicing/clsKaldo.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/lib/LibControles.h"
#include "platform/lib/ArchivosPrivados.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/LibSistema.h"
#include "platform/lib/ValorTexto.h"
#include "platform/lib/vb.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QWebEngineSettings>
#include <QWebEngineView>

using plataforma::ErrorVB;
using plataforma::MsgBox;

namespace {

// The line break inside the multi-line texts of the message boxes.
const QString kCrLf = QStringLiteral("\r\n");
// The dynamic property that holds each field's lookup tag (a table name, FECHA or empty); Tag()
// reads it back, and an unset property gives an empty text.
const char* kTag = "Tag";

// Every position below is written in twips and converted to pixels at each use; Tw converts
// measured pixels back for the arithmetic in Form_Resize.
int Px(int twips) { return vb::TwipsAPixeles(twips); }
int Tw(int px) { return vb::PixelesATwips(px); }

QString Tag(const QWidget* w) { return w->property(kTag).toString(); }

// The window's filter sees every object of the program, the browser's own among them;
// those are built without run-time type information, so the undefined-behaviour
// sanitizer's dynamic type check cannot read them and would stop on a valid object.
// Telling a widget apart needs only the object's flag, read here without that check.
__attribute__((no_sanitize("vptr"))) QWidget* ComoWidget(QObject* o) {
    return o && o->isWidgetType() ? static_cast<QWidget*>(o) : nullptr;
}

// A column value taken as a Boolean: Null and empty are False, a number is True
// unless 0, a text "True"/"Verdadero" is True.
bool ComoBooleano(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return false;
    // A real Boolean column is taken as it is; any other value is read as trimmed text, so " 0 "
    // is False and "-1" is True.
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    const QString t = vb::Trim(v.toString());
    if (t.isEmpty()) return false;
    bool ok = false;
    const double n = vb::TextoANumero(t, &ok);
    if (ok) return n != 0;
    // Any other text, such as "Sí" or "yes", counts as False.
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           t.compare(QLatin1String("verdadero"), Qt::CaseInsensitive) == 0;
}

// The layout of one filter field: data field name, lookup tag, maximum length, label text, and
// left, top and width in twips; the height is fixed at 285.
struct DefCampo {
    const char* campo;
    const char* tag;
    int maxLen;
    const char* etiqueta;
    int izq, arriba, ancho;
    bool visible;
};

// The order here is the txtFields index, the tab order and the index that GotFocus records.
// tc_origen is hidden and shares its place with suc_origen. The fields at left 2925 form the
// "Hasta" column, whose labels start at 2325.
const DefCampo kCampos[] = {
    {"Fecha_DESDE", "FECHA", 10, "Fecha.......:", 975, 120, 1035, true},
    {"Fecha_HASTA", "FECHA", 10, "Hasta:", 2925, 120, 1035, true},
    {"CUENTA_Desde", "Ma_cuentas", 15, "Cuenta......:", 975, 375, 1305, true},
    {"CUENTA_hasta", "Ma_cuentas", 15, "Hasta:", 2925, 375, 1305, true},
    {"Nombre", "Ma_cuentasNom", 50, "Nombre.....:", 975, 630, 3255, true},
    {"tc_origen", "Ma_cuentas", 15, "TC", 975, 900, 480, false},
    {"suc_origen", "", 15, "Cpte..........:", 975, 900, 480, true},
    {"numero_origen", "", 15, "", 1470, 900, 1080, true},
    {"letra_origen", "", 15, "", 2550, 900, 270, true},
    {"USUARIO", "TA_USUARIOS", 50, "Usuario.....:", 975, 1170, 3255, true},
};

}  // namespace

// Builds the frame, the buttons, the browser page and the status bar, installs the
// application-wide filter and then runs Form_Load, so the window is loaded before it is first
// shown.
FrmKaldorine::FrmKaldorine(QWidget* padre) : QMainWindow(padre) {
    setWindowTitle(QStringLiteral("Asignacion de Ordenes de Compra a Factura"));
    auto* central = new QWidget(this);
    setCentralWidget(central);

    frmEncabezado = new QGroupBox(QStringLiteral("Filtros"), central);
    frmEncabezado->setObjectName(QStringLiteral("frmEncabezado"));
    frmEncabezado->setGeometry(Px(15), Px(0), Px(9090), Px(1515));

    int i = 0;
    for (const DefCampo& d : kCampos) {
        auto* t = new QLineEdit(frmEncabezado);
        t->setObjectName(QStringLiteral("txtFields_%1").arg(i));
        // The data field name and the index given here are what Campo and gLibControles later find
        // the field by.
        LibControles::AsignarCampo(t, QString::fromLatin1(d.campo), i);
        t->setProperty(kTag, QString::fromLatin1(d.tag));
        t->setMaxLength(d.maxLen);
        t->setGeometry(Px(d.izq), Px(d.arriba), Px(d.ancho), Px(285));
        t->setVisible(d.visible);
        txtFields << t;
        auto* l = new QLabel(QString::fromLatin1(d.etiqueta), frmEncabezado);
        // A label ends 30 twips before its field: for "Fecha.......:" at 975 it runs from 60 to
        // 945 (885 wide), and for a "Hasta:" field at 2925 it runs from 2325 to 2895 (570 wide).
        const int izqEtiqueta = d.izq == 2925 ? 2325 : 60;
        l->setGeometry(Px(izqEtiqueta), Px(d.arriba), Px(d.izq - izqEtiqueta - 30), Px(285));
        // The labels with empty text (numero_origen, letra_origen) and the label of the hidden
        // tc_origen stay hidden.
        l->setVisible(d.visible && !l->text().isEmpty());
        lblFields << l;
        ++i;
    }
    // Tab order as the fields are listed.
    for (int k = 1; k < txtFields.size(); ++k) setTabOrder(txtFields[k - 1], txtFields[k]);

    // Buttons start at left 0; Form_Resize places them on every resize. NoFocus keeps the focus,
    // and with it the field's highlight, in the field when a button is clicked.
    auto boton = [this](const QString& texto, const char* nombre) {
        auto* b = new QPushButton(texto, frmEncabezado);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setGeometry(0, Px(330), Px(1140), Px(930));
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    cmdOjito = boton(QStringLiteral("[F5] Consultar"), "cmdOjito");
    CmdActualizar = boton(QStringLiteral("[F9] Cargar"), "CmdActualizar");
    cmdClose = boton(QStringLiteral("[Esc] Salir"), "cmdClose");
    connect(cmdOjito, &QPushButton::clicked, this, [this] { ConsultarCampo(); });
    connect(CmdActualizar, &QPushButton::clicked, this, [this] { CmdActualizar_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });

    wbExplorer = new QWebEngineView(central);
    wbExplorer->setObjectName(QStringLiteral("wbExplorer"));
    // Link clicks reported by this page object reach ManejarEnlace.
    pagina_ = new enlaces::PaginaEnlaces(wbExplorer);
    // The list file is read as Windows-1252 whenever it declares no encoding of its own.
    pagina_->settings()->setDefaultTextEncoding(QStringLiteral("windows-1252"));
    pagina_->FijarManejador([this](const enlaces::Enlace& e) { ManejarEnlace(e); });
    wbExplorer->setPage(pagina_);

    // The frame's controls keep their places in twips, below the frame's caption.
    for (QWidget* hijo : frmEncabezado->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        hijo->setProperty("arribaPx", hijo->y());

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);

    // Key preview: the window sees every key of its controls (the browser's too)
    // before they do.
    qApp->installEventFilter(this);

    // The starting size of 12000 by 8000 twips fires a resize, which places the browser and the
    // buttons.
    resize(Px(12000), Px(8000));
    Form_Load();
}

// The application filter is removed first, so no event reaches the window while it is being
// destroyed. A failure to close rs_ is swallowed because a destructor must not throw.
FrmKaldorine::~FrmKaldorine() {
    qApp->removeEventFilter(this);
    if (rs_) {
        try {
            rs_->Close();
        } catch (...) {
        }
    }
}

// Returns nullptr when no field has that data field, so callers that dereference the result must
// pass a name listed in kCampos.
QLineEdit* FrmKaldorine::Campo(const QString& dataField) const {
    const int i = gLibControles().IndiceControl(dataField, txtFields);
    return i >= 0 && i < txtFields.size() ? txtFields[i] : nullptr;
}

// ---- Load, resize, close ---------------------------------------------------------------

void FrmKaldorine::Form_Load() {
    // Each step runs on its own: an ErrorVB shows the error box with this name, and the next step
    // still runs.
    auto paso = [this](const char* nombre, const std::function<void()>& f) {
        try {
            f();
        } catch (const ErrorVB& e) {
            gLibFunciones().MostrarError(e, QVariant(), QString::fromLatin1(nombre));
        }
    };
    paso("Form_Load", [] { InicializarAplicacion(); });
    paso("Form_Load", [this] { gLibFunciones().PrepararFormulario(this); });
    paso("Form_Load", [this] { EstablecerIconoFormulario(this); });
    // A workstation without the skin's style sheet keeps the default look.
    try {
        AplicarSkin(this);
    } catch (const ErrorVB&) {
    }
    // AbrirTabla and AsignarDatos show their own errors; both work through the same recordset rs_.
    AbrirTabla(QStringLiteral("Mv_asientos"));
    AsignarDatos();
    paso("Form_Load", [this] {
        QString carpeta = plataforma::Entorno::Variable(QStringLiteral("TEMP"));
        if (vb::Trim(carpeta).isEmpty()) carpeta = gLibSistema().CarpetaPredeterminada();
        // A private folder of this user: no one else can plant a link under the
        // list page's or its style sheet's name.
        carpetaTrabajo_ = archivos_privados::CarpetaPrivada(carpeta);
        // The list file shares the private folder with the style sheet written in the next step.
        rutaLista_ = carpetaTrabajo_ + QStringLiteral("CtrlDIFF.htm");
    });
    paso("Form_Load", [this] {
        // kaldo_ is created once and kept; CmdActualizar_Click does nothing until it exists.
        if (!kaldo_) kaldo_ = std::make_unique<clsKaldo>();
        kaldo_->writeStyleCSS(carpetaTrabajo_);
    });
    // The browser starts empty, and the list appears only after the first F9.
    wbExplorer->setUrl(QUrl(QStringLiteral("about:blank")));
}

// Opens one row of the table on the main connection into rs_ (dynamic, optimistic); the error
// box's answer, returned to EjecutarPasos, decides what follows a failed step.
void FrmKaldorine::AbrirTabla(const QString& tabla) {
    std::vector<std::function<void()>> pasos = {
        [&] {
            gBaseDatos->AbrirRecordset(QStringLiteral("SELECT top 1 * FROM ") + tabla, rs_, gBaseDatos->gCnn,
                                       ado::adOpenDynamic, ado::adLockOptimistic, ado::adCmdUnspecified, true);
        },
        [&] {
            // MoveFirst runs only on an open recordset that has a row, because on an empty one it
            // would fail.
            if (rs_ && rs_->State() == ado::adStateOpen && !rs_->Eof()) rs_->MoveFirst();
        },
    };
    plataforma::EjecutarPasos(pasos, [](const ErrorVB& e) {
        return gLibFunciones().MostrarError(e, QVariant(), QStringLiteral("AbrirTabla"));
    });
}

// Fills the two date filters from the fiscal year of the current period (MV_EJERCICIOS by
// gPeriodo). The columns whose names hold blanks are aliased, so they can be read by plain names.
void FrmKaldorine::AsignarDatos() {
    std::vector<std::function<void()>> pasos = {
        [&] {
            gBaseDatos->AbrirRecordset(
                QStringLiteral("select [FECHA DESDE] as FECHADESDE, [FECHA HASTA] as FECHAHASTA from MV_EJERCICIOS where "
                               "periodo=") +
                    clsKaldo::Literal(QString::number(gPeriodo)),
                rs_, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdUnspecified, true);
        },
        [&] {
            // A recordset that was never opened raises the same closed-object error that ADO
            // raises, so the error box treats it like any other failed step.
            if (!rs_) throw ErrorVB(ado::adErrObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
            Campo(QStringLiteral("Fecha_Desde"))->setText(vb::ValorTexto(rs_->Value(QStringLiteral("FechaDesde"))));
        },
        [&] {
            if (!rs_) throw ErrorVB(ado::adErrObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
            Campo(QStringLiteral("Fecha_Hasta"))->setText(vb::ValorTexto(rs_->Value(QStringLiteral("FechaHasta"))));
        },
    };
    plataforma::EjecutarPasos(pasos, [](const ErrorVB& e) {
        return gLibFunciones().MostrarError(e, QVariant(), QStringLiteral("AsignarDatos"));
    });
}

void FrmKaldorine::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    Form_Resize();
}

void FrmKaldorine::AcomodarMarco() {
    // The first row is drawn 120 twips from the frame's top, where the caption of a
    // frame whose border runs below its caption would cover it: the rows move down by
    // what the caption takes beyond that, and the frame grows as much.
    const int bajar = std::max(0, frmEncabezado->contentsRect().top() - Px(120));
    for (QWidget* hijo : frmEncabezado->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QVariant arriba = hijo->property("arribaPx");
        // Rows move from the y recorded in arribaPx in the constructor, so repeated resizes never
        // add the shift twice.
        if (arriba.isValid()) hijo->move(hijo->x(), arriba.toInt() + bajar);
    }
    frmEncabezado->resize(frmEncabezado->width(), Px(1515) + bajar);
}

void FrmKaldorine::Form_Resize() {
    AcomodarMarco();
    // In twips, on the window's outer size; the browser and the frame are placed in
    // the client area under the title bar.
    const QRect marco = frameGeometry();
    const int alto = Tw(marco.height());
    const int ancho = Tw(marco.width());
    const int izq = 20;
    // The browser starts right under the frame, whose height AcomodarMarco has just set.
    const int arriba = Tw(frmEncabezado->y()) + Tw(frmEncabezado->height());
    // The margins (20 twips on the left, 200 on the right and 700 at the bottom) are taken from
    // the outer size, and each size is clamped at zero for a tiny window.
    wbExplorer->setGeometry(Px(izq), Px(arriba), Px(std::max(0, ancho - izq - 200)), Px(std::max(0, alto - arriba - 700)));
    const int anchoMarco = std::max(0, ancho - 200);
    frmEncabezado->resize(Px(anchoMarco), frmEncabezado->height());
    // The buttons line up leftwards from the frame's right edge, 300 twips apart. With a 9000-twip
    // frame and 1140-twip buttons, Close sits at about 7560, Load at 6120 and Consult at 4680.
    const int izqCerrar = anchoMarco - Tw(cmdClose->width()) - 300;
    const int izqActualizar = izqCerrar - Tw(CmdActualizar->width()) - 300;
    const int izqOjito = izqActualizar - Tw(cmdOjito->width()) - 300;
    cmdClose->move(Px(izqCerrar), cmdClose->y());
    CmdActualizar->move(Px(izqActualizar), CmdActualizar->y());
    cmdOjito->move(Px(izqOjito), cmdOjito->y());
}

void FrmKaldorine::closeEvent(QCloseEvent* e) {
    Form_Unload();
    QMainWindow::closeEvent(e);
}

void FrmKaldorine::Form_Unload() {
    // descargado_ makes the unload run once, however many close events arrive.
    if (descargado_) return;
    descargado_ = true;
    // Each part's failure is swallowed, so the program still exits below.
    try {
        FinalizarSistema();
    } catch (const std::exception&) {
    }
    try {
        if (FrmKaldoDetalle::Cargado()) FrmKaldoDetalle::Liberar();
        // Every detail window goes with the program, its browser page before the
        // browser's profile.
        detalle::MarcoDetalle::CerrarTodas();
        if (rs_ && rs_->State() != ado::adStateClosed) rs_->Close();
        rs_.reset();
        hide();
    } catch (const std::exception&) {
    }
    // The program ends with its main window.
    QCoreApplication::exit(0);
}

// ---- Keys and field events ------------------------------------------------------------

bool FrmKaldorine::eventFilter(QObject* obj, QEvent* ev) {
    // Only widgets inside this window are handled; events of other windows, such as detail windows
    // and dialogs, pass on untouched.
    QWidget* w = ComoWidget(obj);
    if (!w || w->window() != this) return QMainWindow::eventFilter(obj, ev);
    auto* campo = qobject_cast<QLineEdit*>(obj);
    // indice is -1 for anything that is not one of the filter fields, such as the browser or the
    // buttons.
    const int indice = campo ? static_cast<int>(txtFields.indexOf(campo)) : -1;
    switch (ev->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(ev);
            const int codigo = vb::CodigoTecla(k->key());
            // F5, F9 and Esc are taken from whichever widget has the focus, the browser included,
            // and never reach that widget.
            if (codigo == vb::vbKeyF5 || codigo == vb::vbKeyF9 || codigo == vb::vbKeyEscape) {
                Form_KeyDown(codigo);
                return true;
            }
            if (indice >= 0) {
                const int shift = (k->modifiers() & Qt::ShiftModifier) ? 1 : 0;
                // A navigation key in a field validates the field before the focus moves, and the
                // key is consumed either way.
                if (gLibControles().EsTeclaNavegacion(codigo)) {
                    txtFields_KeyDown(indice, codigo, shift);
                    return true;
                }
                if (!k->text().isEmpty()) {
                    const int c = k->text().at(0).unicode();
                    // A typed character is dropped when FiltrarTecla returns 0.
                    if (gLibControles().FiltrarTecla(campo, c) == 0) return true;
                }
            }
            break;
        }
        case QEvent::FocusIn:
            if (indice >= 0) GotFocus(indice);
            break;
        case QEvent::FocusOut:
            if (indice >= 0) LostFocus(indice);
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(obj, ev);
}

void FrmKaldorine::keyPressEvent(QKeyEvent* e) {
    const int codigo = vb::CodigoTecla(e->key());
    if (codigo == vb::vbKeyF5 || codigo == vb::vbKeyF9 || codigo == vb::vbKeyEscape) {
        Form_KeyDown(codigo);
        e->accept();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void FrmKaldorine::ImprimirAsientos(const QString& TC, const QString& Sucursal, const QString& Numero,
                                    const QString& Letra, const QString& Mes_Operativo, const QString& AsientoActual,
                                    const QVariant& Periodo) {
    ::ImprimirAsientos(TC, Sucursal, Numero, Letra, Mes_Operativo, AsientoActual, Periodo);
}

void FrmKaldorine::Form_KeyDown(int codigoTecla) {
    switch (codigoTecla) {
        case vb::vbKeyF5: ConsultarCampo(); break;
        case vb::vbKeyF9: CmdActualizar_Click(); break;
        case vb::vbKeyEscape: close(); break;
        default: break;
    }
}

// Paints the field in the user's colours (BGR values), records it for F5, selects its trimmed text
// and enables the lookup button only for fields that have a tag.
void FrmKaldorine::GotFocus(int indice) {
    QLineEdit* t = txtFields[indice];
    QPalette p = t->palette();
    p.setColor(QPalette::Base, vb::ColorBGR(gColorFondo));
    p.setColor(QPalette::Text, vb::ColorBGR(gColorLetra));
    t->setPalette(p);
    indiceActual_ = indice;
    t->setSelection(0, static_cast<int>(vb::Trim(t->text()).size()));
    cmdOjito->setEnabled(!Tag(t).isEmpty());
}

// The field goes back to black on white when it loses the focus.
void FrmKaldorine::LostFocus(int indice) {
    QLineEdit* t = txtFields[indice];
    QPalette p = t->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    t->setPalette(p);
}

// Only navigation keys act here. The focus moves on only when the field passes CampoValida; a
// field that fails keeps the focus that CampoValida gave back to it.
void FrmKaldorine::txtFields_KeyDown(int indice, int codigoTecla, int) {
    if (indice < 0 || indice >= txtFields.size()) return;
    if (!gLibControles().EsTeclaNavegacion(codigoTecla)) return;
    CampoValida(txtFields[indice]);
    if (!invalido_) gLibControles().MoverFoco(codigoTecla, txtFields[indice]);
}

// The result and invalido_ agree on return; txtFields_KeyDown reads invalido_.
bool FrmKaldorine::CampoValida(QLineEdit* campo) {
    invalido_ = false;
    QString mensaje;
    try {
        QString texto = vb::Trim(campo->text());
        const QString dataField = LibControles::CampoDe(campo);
        const bool esCuenta = dataField.compare(QLatin1String("CUENTA_desde"), Qt::CaseInsensitive) == 0 ||
                              dataField.compare(QLatin1String("CUENTA_hasta"), Qt::CaseInsensitive) == 0;
        if (Tag(campo).compare(QLatin1String("FECHA"), Qt::CaseInsensitive) == 0) {
            // A date filter takes only a date: anything else would filter by a text.
            if (const auto fecha = FechaIngresada(texto)) {
                campo->setText(*fecha);
            } else {
                mensaje = MensajeFechaInvalida(texto);
                invalido_ = true;
            }
        }
        // An account that is found is replaced by its code, so the filter holds the stored code.
        // An empty account field is accepted.
        if (esCuenta && !texto.isEmpty()) {
            ado::RecordsetPtr rs;
            bool porOpcional = false;
            if (BuscarCuenta(texto, rs, true, porOpcional)) {
                campo->setText(vb::ValorTexto(gLibFunciones().ValorCampo(rs, QStringLiteral("Codigo"))));
            } else {
                mensaje = QStringLiteral("La cuenta ingresada es inexistente.");
                invalido_ = true;
            }
            if (rs) gBaseDatos->CierraRecordset(rs);
        }
        // The message is shown once and then cleared, and the focus returns to the field.
        if (invalido_) {
            MsgBox(mensaje, plataforma::vbInformation, QStringLiteral("Aviso al operador..."));
            mensaje.clear();
            campo->setFocus();
        }
    } catch (const ErrorVB&) {
        // An ErrorVB raised during the check shows the box with whatever message was gathered, and
        // the field counts as valid.
        MsgBox(mensaje, plataforma::vbInformation, QStringLiteral("Aviso al operador..."));
        invalido_ = false;
    }
    return !invalido_;
}

// Acts on the field that last had the focus; the value that comes back goes through the same
// validation as a typed Return.
void FrmKaldorine::ConsultarCampo() {
    if (indiceActual_ < 0 || indiceActual_ >= txtFields.size()) return;
    QLineEdit* t = txtFields[indiceActual_];
    const QString tag = vb::Trim(Tag(t));
    if (tag.isEmpty()) return;
    QString valor;
    // The account tags open the account lookup, which returns the code or, for the name field, the
    // description; an empty pick keeps the text that was typed.
    if (tag.compare(QLatin1String("ma_cuentas"), Qt::CaseInsensitive) == 0 ||
        tag.compare(QLatin1String("ma_cuentasnom"), Qt::CaseInsensitive) == 0) {
        valor = vb::Trim(t->text());
        PedidoConsulta p;
        p.sql = QStringLiteral("MA_CUENTAS");
        p.campoDevuelto = tag.compare(QLatin1String("ma_cuentas"), Qt::CaseInsensitive) == 0 ? QStringLiteral("codigo")
                                                                                              : QStringLiteral("descripcion");
        const QString elegido = ConsultarValor(p);
        if (!elegido.isEmpty()) valor = elegido;
    } else if (tag.compare(QLatin1String("FECHA"), Qt::CaseInsensitive) == 0) {
        // The picker opens on the field's date; cancelling it leaves the field as it was.
        valor = vb::Trim(t->text());
        gLibFunciones().ElegirFecha(valor);
    } else {
        // Any other tag names a lookup table; here an empty pick clears the field.
        PedidoConsulta p;
        p.tipo = PedidoConsulta::PorTabla;
        p.tabla = tag;
        valor = ConsultarValor(p);
    }
    t->setText(vb::Trim(valor));
    // The field is validated and the focus moved just as a typed Return would do.
    txtFields_KeyDown(indiceActual_, vb::vbKeyReturn, 0);
}

// ---- The list ---------------------------------------------------------------------------

QString FrmKaldorine::TituloListado() const {
    // gTopDefault is the row cap shown in the title; for example, "500" gives "(Se muestran hasta
    // 500 registros)".
    return QStringLiteral("Facturación de Ordenes de Compra Pendientes (Se muestran hasta ") + gTopDefault +
           QStringLiteral(" registros)");
}

void FrmKaldorine::CmdActualizar_Click() {
    // A rebuild never starts inside another (the list lets window events run); one
    // asked for meanwhile (after an apply made from the page) runs once it is done.
    if (!kaldo_) return;
    if (reconstruyendo_) {
        pendiente_ = true;
        return;
    }
    reconstruyendo_ = true;
    // Fin clears reconstruyendo_ on every exit, an exception from Reconstruir included, so a later
    // F9 is not taken for a nested one.
    struct Fin {
        bool& b;
        ~Fin() { b = false; }
    } fin{reconstruyendo_};
    // Any number of requests that arrive during a rebuild set pendiente_ and cause just one more
    // pass.
    do {
        pendiente_ = false;
        Reconstruir();
    } while (pendiente_);
}

// Stops at the first date field that fails; that field has already shown its message and taken the
// focus.
bool FrmKaldorine::FechasValidas() {
    for (QLineEdit* t : txtFields) {
        if (Tag(t).compare(QLatin1String("FECHA"), Qt::CaseInsensitive) != 0) continue;
        if (!CampoValida(t)) return false;
    }
    return true;
}

void FrmKaldorine::Reconstruir() {
    // A date filter that holds no date builds no list.
    if (!FechasValidas()) return;
    // A field that Campo cannot find reads as empty text.
    auto valor = [this](const char* nombre) {
        QLineEdit* t = Campo(QString::fromLatin1(nombre));
        return t ? vb::Trim(t->text()) : QString();
    };
    QString fd = valor("Fecha_desde"), fh = valor("fecha_hasta"), cd = valor("Cuenta_desde"), ch = valor("Cuenta_hasta"),
            no = valor("nombre"), tc = valor("tc_origen"), su = valor("suc_origen"), nu = valor("numero_origen"),
            le = valor("letra_origen"), us = valor("USUARIO");
    // The whole list is rewritten into the same file each time and then loaded again.
    kaldo_->writeHTML(rutaLista_, TituloListado(), QStringLiteral(" encabezado generico "), fd, fh, cd, ch, no, tc, su, nu, le,
                      QVariant(), us);
    NavegarArchivo(rutaLista_);
}

void FrmKaldorine::NavegarArchivo(const QString& ruta) {
    // A local file address built from the path, so a folder holding "#", "%" or
    // blanks is still found.
    wbExplorer->load(QUrl::fromLocalFile(ruta));
}

// ---- Link dispatcher ---------------------------------------------------------------------

void FrmKaldorine::ManejarEnlace(const enlaces::Enlace& e) {
    // Other verbs are ignored.
    switch (e.verbo) {
        case enlaces::Enlace::Bloquear: BloquearOrden(e); break;
        case enlaces::Enlace::Facturar: FacturarOrden(e); break;
        case enlaces::Enlace::Detalle: DetalleOrden(e); break;
        default: break;
    }
}

void FrmKaldorine::BloquearOrden(const enlaces::Enlace& e) {
    const QString& id = e.idComprobante;
    // A finished order is refused before anything is read from the database.
    if (e.finalizada) {
        MsgBox(QStringLiteral("La OC ") + id + QStringLiteral(" se encuentra finalizada.") + kCrLf +
                   QStringLiteral("Imposible cambiar su estado"),
               plataforma::vbInformation, QStringLiteral("Aviso al Usuario"));
        return;
    }
    ado::RecordsetPtr rs;
    LibFunciones& lib = gLibFunciones();
    // Reads the order's row (TC OC and this IDCOMPROBANTE). When no row is found nothing changes,
    // but the list is still rebuilt below.
    if (gBaseDatos->ExisteEnTabla(QStringLiteral("C_MV_CPTE"), QStringLiteral("OC"), QStringLiteral("TC"), &rs, 8,
                                  QStringLiteral("TC ='OC' AND IDCOMPROBANTE =") + clsKaldo::Literal(id), true)) {
        const bool bloqueado = ComoBooleano(lib.ValorCampo(rs, QStringLiteral("bloqueado")));
        const QString observaciones = vb::ValorTexto(lib.ValorCampo(rs, QStringLiteral("OBSERVACIONES")));
        // The row's read ends here: the order is updated below on the same connection.
        gBaseDatos->CierraRecordset(rs);
        // The earlier comment is offered without its prefix: "U01:sin stock" is offered as "sin
        // stock", and a text with no colon is offered whole.
        const int dosPuntos = observaciones.indexOf(':');
        const QString anterior = dosPuntos < 0 ? observaciones : observaciones.mid(dosPuntos + 1);
        const QString pregunta = bloqueado ? QStringLiteral("¿Desea desbloquear la OC ") : QStringLiteral("¿Desea bloquear la OC ");
        if (MsgBox(pregunta + id + QStringLiteral(" ?"), plataforma::vbQuestion + plataforma::vbYesNo,
                   QStringLiteral("ATENCIÓN")) == plataforma::vbYes) {
            const QString comentario = plataforma::InputBox(
                bloqueado ? QStringLiteral("Ingrese un comentario de por qué del desbloqueo: ")
                          : QStringLiteral("Ingrese un comentario de por qué del bloqueo: "),
                QStringLiteral("Bloqueo OC"), anterior);
            // The stored text is the logged user, a colon and the comment, which is exactly what
            // the split above removes the next time.
            const QString obs = clsKaldo::Literal(gUsuarioLogeado + QStringLiteral(":") + comentario);
            // The flag is set to the opposite of what was read, and the new comment replaces the
            // observations.
            if (bloqueado)
                gBaseDatos->EjecutaConsultaSQL(QStringLiteral("UPDATE C_MV_CPTE SET BLOQUEADO=0, Observaciones=") + obs +
                                               QStringLiteral(" WHERE TC ='oc' AND IDCOMPROBANTE =") + clsKaldo::Literal(id));
            else
                gBaseDatos->EjecutaConsultaSQL(QStringLiteral("UPDATE C_MV_CPTE SET BLOQUEADO=1, Observaciones=") + obs +
                                               QStringLiteral(" WHERE TC ='OC' AND IDCOMPROBANTE =") + clsKaldo::Literal(id));
        }
    }
    if (rs) gBaseDatos->CierraRecordset(rs);
    // The list is rebuilt whether or not anything changed, so the page shows the state now held in
    // the database.
    CmdActualizar_Click();
}

void FrmKaldorine::FacturarOrden(const enlaces::Enlace& e) {
    // One dialog per apply: the next one starts fresh.
    auto dlg = std::make_unique<FrmKaldoSel>(this);
    dlg->setModal(true);
    dlg->TC = e.tc;
    dlg->Sucursal = e.sucursal;
    dlg->Numero = e.numero;
    dlg->letra = e.letra;
    dlg->Proveedor = e.cuenta;
    dlg->exec();
    // Grabo is read before the dialog is destroyed. Only a committed apply rebuilds the list, and
    // that rebuild waits if one is already running.
    const bool grabo = dlg->Grabo;
    dlg.reset();
    if (grabo) CmdActualizar_Click();
}

void FrmKaldorine::DetalleOrden(const enlaces::Enlace& e) {
    // Only purchase-order links open a detail. The window that Instancia returns is filled, shown
    // and raised.
    if (e.tc.compare(QLatin1String("OC"), Qt::CaseInsensitive) != 0) return;
    FrmKaldoDetalle* d = FrmKaldoDetalle::Instancia();
    d->Mostrar(e.tc, e.sucursal, e.numero, e.letra, false, e.cuenta);
    d->show();
    d->raise();
}
