#pragma once
// The frame every detail window shares: the embedded browser showing the window's page
// file, the toolbar (find, print preview, print, page set-up, mail, query, close), the find bar, the
// window's work folder, the page-file writer with its retry / continue / leave
// handling, key and resize handling, and the reading of the page's links.
#include "detail_pages/EnlacesDetalle.h"
#include "platform/ado/ado.h"
#include "platform/lib/Texto1252.h"

#include <QPrinter>
#include <chrono>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class clsCtrlDiff_HTM;
class QLineEdit;
class QToolBar;
class QToolButton;
class QWebEngineView;

namespace detalle {

// ---- Work folder -----------------------------------------------------------------

// A folder of this user for page files: `carpeta` itself when it is a real folder (no
// link) owned by the user that no one else can write into; otherwise (a shared
// folder such as /tmp) the folder "kaldorine-<user id>" inside it, created with
// owner-only rights without following links. Ends in "/". Raises plataforma::ErrorVB
// (75) when no such folder can be had.
QString CarpetaPrivada(const QString& carpeta);
// The work folder of the voucher, stock, entry, receipt and account windows: the
// library's default folder, private, normalised.
QString CarpetaPredeterminadaPaginas();

// ---- Page files ----------------------------------------------------------------------

// One step of a page's content. `escribir` writes its lines; it returns true to be
// run again (a step that writes one database row per run), false when it is done.
// `saltar` is asked when a failure of the step was answered "continue": true runs
// the step again (its next row), false (or no `saltar`) moves on to the next step.
struct PasoPagina {
    std::function<bool(texto1252::Escritor&)> escribir;
    std::function<bool()> saltar;
};
// Thrown by a content step that handled a failure itself and was told to leave: the
// frame closes the page after what was written so far, without a further box.
struct AbandonarPagina {};

// A one-shot step from a function that writes lines.
PasoPagina Paso(std::function<void(texto1252::Escritor&)> escribir);

// Writes a page file: opens it (created, or emptied when it exists), writes `cabecera`
// as its first line, runs the content steps, writes "</body></html>" and closes it.
// A failing step shows the error box (procedure "Generar") while the file stays open:
// retry runs the failing step again, continue goes on with the next one, any other
// answer closes the file with what was written so far (as does a step that throws
// AbandonarPagina). Returns true when the page was written to its end.
bool GenerarPagina(const QString& ruta, const QString& cabecera, const std::vector<PasoPagina>& contenido);

// The line every page writes until its content is filled in: a title row with the
// voucher key ("FC 0001-00001234 A").
QString LineaClave(const QString& titulo, const QString& tc, const QString& sucursal, const QString& numero,
                   const QString& letra);

// ---- Browser page --------------------------------------------------------------------

// The browser page of a detail window: no scripts, Windows-1252 pages, and every
// navigation shown to the window before it happens.
class PaginaNavegador : public QWebEnginePage {
    Q_OBJECT
public:
    // Returns true to cancel the navigation.
    using Decision = std::function<bool(const QUrl&)>;
    explicit PaginaNavegador(QObject* padre = nullptr);
    void FijarDecision(Decision d) { decision_ = std::move(d); }
    // The decision as the browser asks for it (true: the navigation goes ahead).
    bool DecidirNavegacion(const QUrl& url) { return acceptNavigationRequest(url, NavigationTypeLinkClicked, true); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType tipo, bool principal) override;

private:
    Decision decision_;
};

// ---- The window frame ----------------------------------------------------------------

class MarcoDetalle : public QWidget {
    Q_OBJECT
public:
    ~MarcoDetalle() override;

    QWebEngineView* wbExplorer = nullptr;
    QToolBar* Toolbar1 = nullptr;  // none in the order's window
    QWidget* barraBuscar = nullptr;
    QLineEdit* txtBuscar = nullptr;

    Perfil PerfilEnlaces() const { return perfil_; }
    QString CarpetaTrabajo() const { return carpetaTrabajo_; }
    QString RutaPagina() const { return rutaPagina_; }
    PaginaNavegador* Pagina() const { return pagina_; }

    // Points the browser at a page file.
    void NavegarArchivo(const QString& ruta);

    // A toolbar command by its key ("BUSCAR_TEXTO", "VISTA_PRELIMINAR", "IMPRIMIR",
    // "IMPR_CFG", "MAIL", "CONSULTAR", "SALIR"; letter case ignored).
    void Toolbar1_ButtonClick(const QString& clave);
    // The button of a key (nullptr when the window has none).
    QAction* Boton(const QString& clave) const;

    // Key handling: code 3 (Cancel, Ctrl+Break) unloads the window; Escape does not.
    void Form_KeyDown(int codigoTecla);

    // The navigation decision: true cancels (every link the window recognises); the
    // window it opens is opened once the browser's callback has returned.
    bool wbExplorer_BeforeNavigate2(const QUrl& url);

    // Looks for a text in the page (forward, or backward).
    void Buscar(const QString& texto, bool haciaAtras = false);

    // Printing through the browser. The printer choice is asked through the
    // chooser (the print dialog by default); a printer set to a PDF file gets the
    // page printed straight into that file with its text.
    using ElegirImpresora = std::function<bool(QPrinter&, QWidget*)>;
    static void FijarElegirImpresora(ElegirImpresora f);
    // How long a slow step (the print preview) runs before the wait cursor shows
    // (half a second; zero shows it at once).
    static void FijarEsperaCursor(std::chrono::milliseconds espera);

    // Closes and releases every detail window still open (at the program's end, so
    // that their browser pages go before the browser's profile).
    static void CerrarTodas();
    QPrinter& Impresora() { return *impresora_; }

signals:
    // A print started from the toolbar has ended.
    void impresionTerminada(bool exito);
    // The print preview has drawn the page on its printer.
    void vistaPreliminarPintada(QPrinter* impresora);

protected:
    // `perfil`: how the window reads links; `ventanaTitulo`: caption at design;
    // `anchoTw` x `altoTw`: design size; `arribaNavegadorTw`: the browser's top;
    // `conBarra`: the toolbar (its seven buttons); `reiniciar`: the load runs the
    // start-up routine again.
    MarcoDetalle(Perfil perfil, const QString& ventanaTitulo, int anchoTw, int altoTw, int arribaNavegadorTw,
                 bool conBarra, bool reiniciar);

    // Stores the work folder (private, normalised) and the page path.
    void FijarCarpeta(const QString& carpeta, const QString& archivo);
    // The window's caption for a voucher key: prefix, type, one blank, the key joined.
    void FijarTitulo(const QString& prefijo, const QString& tc, const QString& sucursal, const QString& numero,
                     const QString& letra);
    // Runs a step of Mostrar that has no handling of its own (the style sheet): a
    // failure is shown in the error box instead of ending the program; true when it
    // went through.
    bool Intentar(const QString& procedimiento, const std::function<void()>& paso);
    // The first steps of the detail windows' Mostrar: the private work folder with
    // this window's page file, and the detail pages' style sheet written there.
    // False when the step failed (the error box has been shown).
    bool PrepararCarpetaPagina(const QString& archivo);
    bool EscribirHojaEstilo(std::unique_ptr<clsCtrlDiff_HTM>& html);

    // What a recognised link does; the default routes voucher and entry links
    // through the routing table and does nothing with the other kinds.
    virtual void ManejarEnlace(const Vinculo& enlace);
    // The mail button: the account window sends its page; the others do nothing.
    virtual void EnviarMail() {}
    // Extra unload steps (release of a recordset).
    virtual void AlDescargar() {}
    // Clears the program-wide reference when this is the shared window of its class.
    virtual void OlvidarCompartida() {}

    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    ado::RecordsetPtr rs_;

private:
    void Form_Load(bool reiniciar);
    void Form_Resize();
    void Form_Unload();
    void MostrarBuscar();
    void Imprimir();
    void VistaPreliminar();
    void ImprimirEnImpresora();
    void ConfigurarPagina();

    Perfil perfil_;
    int arribaNavegadorTw_ = 0;
    QString carpetaTrabajo_;
    QString rutaPagina_;
    PaginaNavegador* pagina_ = nullptr;
    std::unique_ptr<QPrinter> impresora_;
    bool descargado_ = false;
};

// Opens the window a routed link targets, fills it and shows it (modeless).
void AbrirDestino(const Destino& d);
// Starts the article program for an article id (nothing when it is not installed).
void AbrirArticulo(const QString& articulo);

// The receipt window is opened through this while it is not part of the program.
using AbridorRecibo = std::function<void(const Destino&)>;
void FijarAbridorRecibo(AbridorRecibo f);

}  // namespace detalle
