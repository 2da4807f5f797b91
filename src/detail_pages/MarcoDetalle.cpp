#include "detail_pages/MarcoDetalle.h"

#include "detail_pages/clsCtrlDiff_HTM.h"

#include "core/Inicio.h"
#include "database/DB_Dll.h"
#include "pages/ProtocoloEnlaces.h"
#include "platform/entorno.h"
#include "platform/error.h"
#include "platform/lib/ArchivosPrivados.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/LibSistema.h"
#include "platform/lib/vb.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPaintEngine>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using plataforma::ErrorVB;

namespace detalle {

// ---- Work folder -----------------------------------------------------------------------

QString CarpetaPrivada(const QString& carpeta) { return archivos_privados::CarpetaPrivada(carpeta); }

QString CarpetaPredeterminadaPaginas() { return CarpetaPrivada(gLibSistema().CarpetaPredeterminada()); }

// ---- Page files --------------------------------------------------------------------------

PasoPagina Paso(std::function<void(texto1252::Escritor&)> escribir) {
    PasoPagina p;
    p.escribir = [f = std::move(escribir)](texto1252::Escritor& a) {
        f(a);
        return false;
    };
    return p;
}

bool GenerarPagina(const QString& ruta, const QString& cabecera, const std::vector<PasoPagina>& contenido) {
    texto1252::Escritor archivo;
    const int n = static_cast<int>(contenido.size());
    const int abrir = 0, cabezal = 1, fin = n + 2, total = n + 4;  // then n + 3 closes
    int paso = abrir;
    while (paso < total) {
        try {
            try {
                if (paso == abrir) {
                    // A link left under the page's name is replaced, never written through.
                    if (QFileInfo(ruta).isSymLink()) QFile::remove(ruta);
                    archivo.Abrir(ruta, texto1252::Escritor::Crear, texto1252::Fuera::EntidadHtml);
                    ++paso;
                } else if (paso == cabezal) {
                    archivo.EscribirLinea(cabecera);
                    ++paso;
                } else if (paso < fin) {
                    const PasoPagina& p = contenido[static_cast<size_t>(paso - 2)];
                    if (!p.escribir || !p.escribir(archivo)) ++paso;
                } else if (paso == fin) {
                    archivo.EscribirLinea(QStringLiteral("</body></html>"));
                    ++paso;
                } else {
                    archivo.Cerrar();
                    ++paso;
                }
            } catch (const ErrorVB&) {
                throw;
            } catch (const AbandonarPagina&) {
                throw;
            } catch (const std::exception& e) {
                throw ErrorVB(5, QString::fromLocal8Bit(e.what()));
            }
        } catch (const AbandonarPagina&) {
            try {
                archivo.Cerrar();
            } catch (const ErrorVB&) {
            }
            return false;
        } catch (const ErrorVB& e) {
            // The file stays open while the operator decides, so retrying or going on
            // writes into it.
            const int r = gLibFunciones().MostrarError(e, QVariant(), QStringLiteral("Generar"));
            if (r == plataforma::RespuestaReintentar) continue;
            if (r == plataforma::RespuestaContinuar) {
                const bool contenidoPaso = paso >= 2 && paso < fin;
                const PasoPagina* p = contenidoPaso ? &contenido[static_cast<size_t>(paso - 2)] : nullptr;
                if (!(p && p->saltar && p->saltar())) ++paso;
                continue;
            }
            try {
                archivo.Cerrar();
            } catch (const ErrorVB&) {
            }
            return false;
        }
    }
    return true;
}

QString LineaClave(const QString& titulo, const QString& tc, const QString& sucursal, const QString& numero,
                   const QString& letra) {
    const QString clave = tc + QLatin1Char(' ') + sucursal + QLatin1Char('-') + numero + QLatin1Char(' ') + letra;
    return QStringLiteral("<TABLE Border=0 CellPadding=3 CellSpacing=0 WIDTH=100%><TR CLASS=TableTitulo><td ALIGN=center >") +
           (titulo + QLatin1Char(' ') + clave).toHtmlEscaped() + QStringLiteral("</td></TR></TABLE>");
}

// ---- Browser page ------------------------------------------------------------------------

PaginaNavegador::PaginaNavegador(QObject* padre) : QWebEnginePage(padre) {
    enlaces::ConfigurarSinScripts(this);
    // The pages are Windows-1252 text and their head names no usable character set.
    settings()->setDefaultTextEncoding(QStringLiteral("windows-1252"));
}

bool PaginaNavegador::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    return !(decision_ && decision_(url));
}

// ---- The window frame --------------------------------------------------------------------

namespace {

MarcoDetalle::ElegirImpresora& Elegir() {
    static MarcoDetalle::ElegirImpresora f;
    return f;
}

int Px(int tw) { return vb::TwipsAPixeles(tw); }
int Tw(int px) { return vb::PixelesATwips(px); }

struct BotonBarra {
    const char* clave;
    const char* texto;
    QStyle::StandardPixmap imagen;
};

}  // namespace

void MarcoDetalle::FijarElegirImpresora(ElegirImpresora f) { Elegir() = std::move(f); }

void MarcoDetalle::CerrarTodas() {
    QList<QPointer<MarcoDetalle>> abiertas;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<MarcoDetalle*>(w)) abiertas << m;
    for (const QPointer<MarcoDetalle>& m : abiertas)
        if (m) delete m.data();
}

MarcoDetalle::MarcoDetalle(Perfil perfil, const QString& ventanaTitulo, int anchoTw, int altoTw,
                           int arribaNavegadorTw, bool conBarra, bool reiniciar)
    : QWidget(nullptr, Qt::Window), perfil_(perfil), arribaNavegadorTw_(arribaNavegadorTw),
      impresora_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setAttribute(Qt::WA_DeleteOnClose, true);
    setWindowTitle(ventanaTitulo);
    resize(Px(anchoTw), Px(altoTw));
    move(Px(1110), Px(345));

    if (conBarra) {
        Toolbar1 = new QToolBar(this);
        Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
        // Captions under their pictures, as the suite's toolbars show them: the seven
        // buttons fit the narrowest window (the account's); a window made narrower
        // still shows the ones that do not fit behind the toolbar's overflow arrow.
        Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        Toolbar1->setIconSize(QSize(16, 16));
        Toolbar1->setMovable(false);
        // Every toolbar window has the same seven buttons; "Consultar" does nothing, nor
        // does "Enviar Via Mail" outside the account window (EnviarMail).
        const BotonBarra botones[] = {
            {"BUSCAR_TEXTO", "Buscar Texto", QStyle::SP_FileDialogContentsView},
            {"VISTA_PRELIMINAR", "Vista Preliminar", QStyle::SP_FileDialogDetailedView},
            {"IMPRIMIR", "Imprimir", QStyle::SP_DialogSaveButton},
            {"IMPR_CFG", "Configurar Impresora", QStyle::SP_FileDialogListView},
            {"MAIL", "Enviar Via Mail", QStyle::SP_DialogApplyButton},
            {"CONSULTAR", "Consultar", QStyle::SP_FileDialogInfoView},
            {"SALIR", "Salir", QStyle::SP_DialogCloseButton},
        };
        for (const BotonBarra& b : botones) {
            QAction* a = Toolbar1->addAction(style()->standardIcon(b.imagen), QString::fromUtf8(b.texto));
            a->setObjectName(QString::fromLatin1(b.clave));
            a->setToolTip(QString::fromUtf8(b.texto));
            const QString clave = QString::fromLatin1(b.clave);
            connect(a, &QAction::triggered, this, [this, clave] { Toolbar1_ButtonClick(clave); });
            // As wide as its caption with a narrow margin, as the suite's buttons are (Qt's
            // own margin would leave the account window's seven buttons wider than it).
            if (QWidget* boton = Toolbar1->widgetForAction(a)) {
                const int texto = boton->fontMetrics().horizontalAdvance(a->text());
                boton->setMaximumWidth(std::max(texto, Toolbar1->iconSize().width()) + 8);
            }
        }
    }

    wbExplorer = new QWebEngineView(this);
    wbExplorer->setObjectName(QStringLiteral("wbExplorer"));
    pagina_ = new PaginaNavegador(wbExplorer);
    wbExplorer->setPage(pagina_);
    pagina_->FijarDecision([this](const QUrl& url) { return wbExplorer_BeforeNavigate2(url); });
    connect(wbExplorer, &QWebEngineView::printFinished, this, &MarcoDetalle::impresionTerminada);
    // A refilled window loads the same file again, which the browser takes for a reload
    // and would put back where the last page was scrolled. Every page says, as it is
    // created, that its position is not to be restored; a new page starts at its top.
    {
        QWebEngineScript sinRestaurar;
        sinRestaurar.setName(QStringLiteral("sinRestaurarPosicion"));
        sinRestaurar.setSourceCode(QStringLiteral("history.scrollRestoration = 'manual';"));
        sinRestaurar.setInjectionPoint(QWebEngineScript::DocumentCreation);
        sinRestaurar.setWorldId(QWebEngineScript::ApplicationWorld);
        sinRestaurar.setRunsOnSubFrames(false);
        pagina_->scripts().insert(sinRestaurar);
    }
    connect(pagina_, &QWebEnginePage::pdfPrintingFinished, this,
            [this](const QString&, bool ok) { emit impresionTerminada(ok); });

    // The find bar over the browser's find.
    barraBuscar = new QWidget(this);
    barraBuscar->setObjectName(QStringLiteral("barraBuscar"));
    barraBuscar->setAutoFillBackground(true);
    auto* l = new QHBoxLayout(barraBuscar);
    l->setContentsMargins(4, 2, 4, 2);
    txtBuscar = new QLineEdit(barraBuscar);
    txtBuscar->setObjectName(QStringLiteral("txtBuscar"));
    txtBuscar->setPlaceholderText(QStringLiteral("Buscar"));
    l->addWidget(txtBuscar);
    auto boton = [&](const QString& texto, const std::function<void()>& f) {
        auto* b = new QToolButton(barraBuscar);
        b->setText(texto);
        l->addWidget(b);
        connect(b, &QToolButton::clicked, this, f);
    };
    boton(QStringLiteral("Anterior"), [this] { Buscar(txtBuscar->text(), true); });
    boton(QStringLiteral("Siguiente"), [this] { Buscar(txtBuscar->text()); });
    boton(QStringLiteral("Cerrar"), [this] {
        barraBuscar->hide();
        Form_Resize();
        Buscar(QString());
    });
    connect(txtBuscar, &QLineEdit::textEdited, this, [this](const QString& t) { Buscar(t); });
    connect(txtBuscar, &QLineEdit::returnPressed, this, [this] { Buscar(txtBuscar->text()); });
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), txtBuscar);
    esc->setContext(Qt::WidgetShortcut);
    connect(esc, &QShortcut::activated, this, [this] {
        barraBuscar->hide();
        Form_Resize();
        Buscar(QString());
        wbExplorer->setFocus();
    });
    barraBuscar->hide();

    // Keys the window sees before its browser.
    if (conBarra) {
        auto* f = new QShortcut(QKeySequence::Find, this);
        f->setContext(Qt::WindowShortcut);
        connect(f, &QShortcut::activated, this, [this] { MostrarBuscar(); });
    }
    for (const QKeySequence& k : {QKeySequence(Qt::Key_Cancel), QKeySequence(Qt::CTRL | Qt::Key_Pause),
                                  QKeySequence(Qt::CTRL | Qt::Key_Cancel)}) {
        auto* s = new QShortcut(k, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this] { Form_KeyDown(3); });
    }

    Form_Load(reiniciar);
}

MarcoDetalle::~MarcoDetalle() = default;

void MarcoDetalle::Form_Load(bool reiniciar) {
    if (reiniciar) {
        // The connection is open: this only reloads the settings and adds an access-log row.
        try {
            QString conexion;
            InicializarAplicacion(false, QString(), conexion, 3);
        } catch (const ErrorVB& e) {
            gLibFunciones().MostrarError(e, QVariant(), QStringLiteral("Form_Load"));
        }
    }
    gLibFunciones().PrepararFormulario(this);
    Form_Resize();
}

void MarcoDetalle::FijarCarpeta(const QString& carpeta, const QString& archivo) {
    carpetaTrabajo_ = gLibFunciones().NormalizarCarpeta(carpeta);
    rutaPagina_ = carpetaTrabajo_ + archivo;
}

void MarcoDetalle::FijarTitulo(const QString& prefijo, const QString& tc, const QString& sucursal,
                               const QString& numero, const QString& letra) {
    setWindowTitle(prefijo + tc + QLatin1Char(' ') + sucursal + numero + letra);
}

bool MarcoDetalle::Intentar(const QString& procedimiento, const std::function<void()>& paso) {
    return plataforma::EjecutarPasos({paso}, [&](const ErrorVB& e) {
        return gLibFunciones().MostrarError(e, QVariant(), procedimiento);
    });
}

void MarcoDetalle::NavegarArchivo(const QString& ruta) {
    try {
        wbExplorer->load(QUrl::fromLocalFile(ruta));
    } catch (...) {
    }
}

QAction* MarcoDetalle::Boton(const QString& clave) const {
    if (!Toolbar1) return nullptr;
    for (QAction* a : Toolbar1->actions())
        if (a->objectName().compare(clave, Qt::CaseInsensitive) == 0) return a;
    return nullptr;
}

void MarcoDetalle::Toolbar1_ButtonClick(const QString& clave) {
    auto es = [&](const char* k) { return clave.compare(QLatin1String(k), Qt::CaseInsensitive) == 0; };
    if (es("IMPRIMIR")) Imprimir();
    else if (es("BUSCAR_TEXTO")) MostrarBuscar();
    else if (es("VISTA_PRELIMINAR")) VistaPreliminar();
    else if (es("IMPR_CFG")) ConfigurarPagina();
    else if (es("MAIL")) EnviarMail();
    else if (es("SALIR")) close();
}

void MarcoDetalle::MostrarBuscar() {
    barraBuscar->show();
    barraBuscar->raise();
    Form_Resize();
    txtBuscar->setFocus();
    txtBuscar->selectAll();
}

void MarcoDetalle::Buscar(const QString& texto, bool haciaAtras) {
    wbExplorer->findText(texto, haciaAtras ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

namespace {

std::chrono::milliseconds gEsperaCursor{500};

// The wait cursor for a step that may take long: shown once the step has lasted the
// given time (at once when it is zero), taken away when the step ends.
class CursorDeEspera {
public:
    explicit CursorDeEspera(std::chrono::milliseconds espera) {
        if (espera.count() <= 0) {
            Poner();
            return;
        }
        reloj_.setSingleShot(true);
        QObject::connect(&reloj_, &QTimer::timeout, [this] { Poner(); });
        reloj_.start(espera);
    }
    ~CursorDeEspera() {
        reloj_.stop();
        if (puesto_) QApplication::restoreOverrideCursor();
    }
    CursorDeEspera(const CursorDeEspera&) = delete;
    CursorDeEspera& operator=(const CursorDeEspera&) = delete;

private:
    void Poner() {
        if (puesto_) return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        puesto_ = true;
    }
    QTimer reloj_;
    bool puesto_ = false;
};

// What the user chose for a printer (device, file, page, copies), carried to another
// printer that keeps its own resolution.
void CopiarAjustes(const QPrinter& de, QPrinter& a) {
    a.setOutputFormat(de.outputFormat());
    if (de.outputFormat() == QPrinter::NativeFormat && !de.printerName().isEmpty()) a.setPrinterName(de.printerName());
    a.setOutputFileName(de.outputFileName());
    a.setPageLayout(de.pageLayout());
    a.setPageRanges(de.pageRanges());
    a.setFullPage(de.fullPage());
    a.setCopyCount(de.copyCount());
    a.setCollateCopies(de.collateCopies());
    a.setColorMode(de.colorMode());
    a.setDuplex(de.duplex());
    a.setPageOrder(de.pageOrder());
    a.setDocName(de.docName());
}

}  // namespace

void MarcoDetalle::FijarEsperaCursor(std::chrono::milliseconds espera) { gEsperaCursor = espera; }

void MarcoDetalle::Imprimir() {
    ElegirImpresora elegir = Elegir();
    if (!elegir) {
        elegir = [](QPrinter& p, QWidget* padre) {
            QPrintDialog d(&p, padre);
            return d.exec() == QDialog::Accepted;
        };
    }
    if (!elegir(*impresora_, this)) return;
    ImprimirEnImpresora();
}

void MarcoDetalle::ImprimirEnImpresora() {
    if (impresora_->outputFormat() == QPrinter::PdfFormat && !impresora_->outputFileName().isEmpty()) {
        // Straight from the browser, so the file keeps the page's text.
        pagina_->printToPdf(impresora_->outputFileName(), impresora_->pageLayout(), impresora_->pageRanges());
    } else {
        wbExplorer->print(impresora_.get());
    }
}

void MarcoDetalle::VistaPreliminar() {
    // The preview draws the page at the screen's resolution (at the printer's, a
    // page is an image of hundreds of megabytes); the frame's printer, which prints,
    // keeps its own.
    QPrinter vista(QPrinter::ScreenResolution);
    CopiarAjustes(*impresora_, vista);
    QPrintPreviewDialog d(&vista, this);
    connect(&d, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
        if (!p->paintEngine() || p->paintEngine()->type() != QPaintEngine::Picture) {
            // The preview's print button: the page goes out through the frame's
            // printer, with what was chosen in the preview.
            CopiarAjustes(*p, *impresora_);
            ImprimirEnImpresora();
            return;
        }
        CursorDeEspera cursor(gEsperaCursor);
        QEventLoop espera;
        auto c = connect(wbExplorer, &QWebEngineView::printFinished, &espera, &QEventLoop::quit);
        wbExplorer->print(p);
        espera.exec();
        disconnect(c);
        emit vistaPreliminarPintada(p);
    });
    d.exec();
}

void MarcoDetalle::ConfigurarPagina() {
    QPageSetupDialog d(impresora_.get(), this);
    d.exec();
}

void MarcoDetalle::Form_KeyDown(int codigoTecla) {
    if (codigoTecla == 3) close();
}

void MarcoDetalle::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Cancel || (e->key() == Qt::Key_Pause && (e->modifiers() & Qt::ControlModifier))) {
        Form_KeyDown(3);
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void MarcoDetalle::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void MarcoDetalle::Form_Resize() {
    if (isMinimized() || !wbExplorer) return;
    // In twips, on the window's outer size.
    const QRect marco = frameGeometry();
    const int alto = Tw(marco.height());
    const int ancho = Tw(marco.width());
    int arriba = arribaNavegadorTw_;
    int altoNavegador = alto - 410;
    if (Toolbar1) {
        const QSize s = Toolbar1->sizeHint();
        const int altoBarra = std::max(570, Tw(s.height()));
        // As wide as the window (never wider: what does not fit goes behind the
        // toolbar's overflow arrow).
        Toolbar1->setGeometry(0, Px(120), width(), Px(altoBarra));
        arriba = std::max(arriba, 120 + altoBarra);
        altoNavegador = alto - 410 - altoBarra + 50;
    }
    int yNavegador = Px(arriba);
    int altoPx = Px(std::max(0, altoNavegador));
    const int anchoPx = Px(std::max(0, ancho - 130));
    if (barraBuscar && barraBuscar->isVisible()) {
        // The find bar takes a strip above the page instead of covering its top.
        const QSize s = barraBuscar->sizeHint();
        barraBuscar->setGeometry(0, yNavegador, std::max(s.width(), anchoPx), s.height());
        barraBuscar->raise();
        yNavegador += s.height();
        altoPx = std::max(0, altoPx - s.height());
    }
    wbExplorer->setGeometry(0, yNavegador, anchoPx, altoPx);
}

void MarcoDetalle::closeEvent(QCloseEvent* e) {
    Form_Unload();
    QWidget::closeEvent(e);
}

void MarcoDetalle::Form_Unload() {
    if (descargado_) return;
    descargado_ = true;
    try {
        AlDescargar();
    } catch (...) {
    }
    try {
        if (rs_) {
            if (rs_->State() != ado::adStateClosed) rs_->Close();
            rs_.reset();
        }
    } catch (...) {
    }
    hide();
    OlvidarCompartida();
}

bool MarcoDetalle::wbExplorer_BeforeNavigate2(const QUrl& url) {
    const Vinculo e = Decodificar(perfil_, url);
    if (e.tipo == Vinculo::Ninguno) return false;
    // The target opens once the browser's callback has returned: it writes pages,
    // may show error boxes and creates browsers of its own.
    QPointer<MarcoDetalle> yo(this);
    QTimer::singleShot(0, this, [yo, e] {
        if (yo) yo->ManejarEnlace(e);
    });
    return true;
}

void MarcoDetalle::ManejarEnlace(const Vinculo& e) {
    switch (e.tipo) {
        case Vinculo::Comprobante:
        case Vinculo::Asiento: AbrirDestino(Rutear(perfil_, e)); break;
        case Vinculo::Articulo: AbrirArticulo(e.articulo); break;
        default: break;
    }
}

bool MarcoDetalle::PrepararCarpetaPagina(const QString& archivo) {
    return Intentar(QStringLiteral("Mostrar"), [&] { FijarCarpeta(detalle::CarpetaPredeterminadaPaginas(), archivo); }) &&
           !CarpetaTrabajo().isEmpty();
}

bool MarcoDetalle::EscribirHojaEstilo(std::unique_ptr<clsCtrlDiff_HTM>& html) {
    return Intentar(QStringLiteral("Mostrar"), [&] {
        if (!html) html = std::make_unique<clsCtrlDiff_HTM>();
        html->writeStyleCSS(CarpetaTrabajo());
    });
}

}  // namespace detalle
