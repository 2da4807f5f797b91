#include "messaging/FrmEnviar.h"

#include "core/Configuracion.h"
#include "core/Globales.h"
#include "database/DB_Dll.h"
#include "lookup/Lib_ClsCons3.h"
#include "messaging/eMailAux.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/error.h"
#include "platform/lib/LibControles.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/LibSistema.h"
#include "platform/lib/Texto1252.h"
#include "platform/lib/vb.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

using plataforma::ErrorVB;

namespace {

QPointer<FrmEnviar>& Unica() {
    static QPointer<FrmEnviar> p;
    return p;
}

QHash<QString, FrmEnviar::Manejador>& Manejadores() {
    static QHash<QString, FrmEnviar::Manejador> m;
    return m;
}

int Tw(int twips) { return vb::TwipsAPixeles(twips); }

void Colocar(QWidget* w, int x, int y, int ancho, int alto) { w->setGeometry(Tw(x), Tw(y), Tw(ancho), Tw(alto)); }

QLabel* Etiqueta(QWidget* padre, const QString& texto, int x, int y, int ancho, int alto) {
    auto* l = new QLabel(texto, padre);
    Colocar(l, x, y, ancho, alto);
    return l;
}

QPushButton* Boton(QWidget* padre, const QString& texto, int x, int y, int ancho, int alto) {
    auto* b = new QPushButton(texto, padre);
    Colocar(b, x, y, ancho, alto);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* Texto(QWidget* padre, int x, int y, int ancho, int alto, int largo) {
    auto* t = new QLineEdit(padre);
    Colocar(t, x, y, ancho, alto);
    if (largo > 0) t->setMaxLength(largo);
    return t;
}

// A step of the load that may fail: the failure is skipped and the next step runs.
template <typename F>
void Paso(F&& f) {
    try {
        f();
    } catch (const ErrorVB&) {
    } catch (const std::exception&) {
    }
}

constexpr int kAltoMensajeConPagina = 1260;

// The window's colours, as the suite writes colours: blue-green-red numbers.
constexpr long kVerdeClaro = 0x00C0FFC0;     // the attachment box
constexpr long kGris = 0x00808080;           // the status list
constexpr long kAmarilloClaro = 0x00C0FFFF;  // the picture hint and the wait panel

QString Fondo(long colorBGR) { return QStringLiteral("background-color: %1;").arg(vb::ColorCss(colorBGR)); }
constexpr int kAltoMensajeSinPagina = 5460;

}  // namespace

// ---- The one window ----------------------------------------------------------------------

FrmEnviar& FrmEnviar::Instancia() {
    if (!Unica()) Unica() = new FrmEnviar();
    return *Unica();
}

bool FrmEnviar::Existe() { return !Unica().isNull(); }

void FrmEnviar::Liberar() {
    if (Unica()) delete Unica().data();
    Unica() = nullptr;
}

void FrmEnviar::FijarManejador(const QString& nombre, Manejador m) {
    if (m)
        Manejadores().insert(nombre.toLower(), std::move(m));
    else
        Manejadores().remove(nombre.toLower());
}

bool FrmEnviar::Ejecutar(const QString& nombre, int argumento) {
    auto it = Manejadores().find(nombre.toLower());
    if (it == Manejadores().end() || !*it) return false;
    const Manejador m = *it;  // a copy: the handler may replace itself
    m(*this, argumento);
    return true;
}

FrmEnviar::FrmEnviar() : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    CrearControles();
    RestablecerControles();
}

FrmEnviar::~FrmEnviar() {
    if (Unica() == this) Unica() = nullptr;
}

void FrmEnviar::CrearControles() {
    setFixedSize(Tw(11955), Tw(10185));

    auto* metodo = new QGroupBox(QStringLiteral("Método de envío"), this);
    Colocar(metodo, 120, 120, 11775, 735);
    optMetodoEnvio[0] = new QRadioButton(QStringLiteral("Email"), metodo);
    Colocar(optMetodoEnvio[0], 240, 300, 1500, 315);
    optMetodoEnvio[1] = new QRadioButton(QStringLiteral("Whatsapp"), metodo);
    Colocar(optMetodoEnvio[1], 1920, 300, 1500, 315);
    LblMailWSapp = Etiqueta(metodo, QStringLiteral("..."), 3720, 240, 7800, 420);
    QFont negrita12 = LblMailWSapp->font();
    negrita12.setBold(true);
    negrita12.setPointSize(12);
    LblMailWSapp->setFont(negrita12);
    for (int i = 0; i < 2; ++i)
        connect(optMetodoEnvio[i], &QRadioButton::clicked, this, [this, i] { optMetodoEnvio_Click(i); });

    frameEmail = new QGroupBox(QStringLiteral("Datos de email"), this);
    Colocar(frameEmail, 120, 960, 11775, 1095);
    Etiqueta(frameEmail, QStringLiteral(" De:"), 120, 280, 600, 315);
    Etiqueta(frameEmail, QStringLiteral("Para:"), 120, 660, 600, 315);
    auto* de = Texto(frameEmail, 720, 240, 5100, 315, 150);
    auto* para = Texto(frameEmail, 720, 620, 5100, 315, 150);
    cmdSend = Boton(frameEmail, QStringLiteral("[F2] Enviar Email"), 6000, 240, 2000, 720);
    QFont negrita = cmdSend->font();
    negrita.setBold(true);
    cmdSend->setFont(negrita);
    CmdConsultar = Boton(frameEmail, QStringLiteral("[F5] Consultar"), 8100, 240, 1700, 720);
    cmdExit = Boton(frameEmail, QStringLiteral("[ESC] Salir"), 9900, 240, 1700, 720);

    frameMensaje = new QGroupBox(QStringLiteral("Mensaje"), this);
    Colocar(frameMensaje, 120, 2160, 11775, 6735);
    Etiqueta(frameMensaje, QStringLiteral("Asunto:"), 120, 280, 840, 315);
    auto* asunto = Texto(frameMensaje, 1000, 240, 10560, 315, 150);
    Etiqueta(frameMensaje, QStringLiteral("Adjuntos "), 120, 660, 840, 315);
    txtAttach = Texto(frameMensaje, 1000, 620, 8600, 315, 0);
    txtAttach->setStyleSheet(Fondo(kVerdeClaro));
    cmdBrowse = Boton(frameMensaje, QStringLiteral("Agregar"), 9700, 600, 900, 360);
    cmdBrowse->setToolTip(QStringLiteral("Buscar"));
    CmdAbrir = Boton(frameMensaje, QStringLiteral("Abrir"), 10660, 600, 900, 360);
    CmdAbrir->setToolTip(QStringLiteral("Abrir"));
    Etiqueta(frameMensaje, QStringLiteral("Mensaje"), 120, 1020, 840, 255);
    auto* mensaje = new QPlainTextEdit(frameMensaje);
    Colocar(mensaje, 120, 1300, 11535, kAltoMensajeConPagina);
    mensaje->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    WebBrowser1 = new QWebEngineView(frameMensaje);
    auto* pagina = new QWebEnginePage(WebBrowser1);
    pagina->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    pagina->settings()->setDefaultTextEncoding(QStringLiteral("windows-1252"));
    WebBrowser1->setPage(pagina);
    Colocar(WebBrowser1, 0, 3000, 11655, 3480);

    frameEstado = new QGroupBox(QStringLiteral("Estado"), this);
    Colocar(frameEstado, 120, 9000, 11775, 1095);
    lblProgress = Etiqueta(frameEstado, QStringLiteral("%"), 120, 240, 1000, 735);
    lblProgress->setFrameShape(QFrame::Box);
    lblProgress->setAlignment(Qt::AlignCenter);
    lstStatus = new QListWidget(frameEstado);
    Colocar(lstStatus, 1200, 240, 10455, 735);
    lstStatus->setStyleSheet(Fondo(kGris) + QStringLiteral(" color: white;"));

    frameWhatsapp = new QGroupBox(QStringLiteral("Datos de Whatsapp"), this);
    Colocar(frameWhatsapp, 120, 960, 11775, 9135);
    Etiqueta(frameWhatsapp, QStringLiteral("Para:"), 120, 300, 600, 315);
    txtParaWhatsapp = Texto(frameWhatsapp, 720, 260, 5100, 315, 150);
    Etiqueta(frameWhatsapp, QStringLiteral("Mensaje :"), 120, 700, 900, 315);
    txtMensajeWhatsapp = new QPlainTextEdit(frameWhatsapp);
    Colocar(txtMensajeWhatsapp, 1080, 700, 10455, 1500);
    cmdEnviarWhatsapp = Boton(frameWhatsapp, QStringLiteral("[F2] Enviar Mensaje"), 6000, 240, 2000, 420);
    cmdEnviarWhatsapp->setFont(negrita);
    cmdConsultarContacto = Boton(frameWhatsapp, QStringLiteral("[F5] Consultar"), 8100, 240, 1700, 420);
    cmdSalir = Boton(frameWhatsapp, QStringLiteral("[ESC] Salir"), 9900, 240, 1700, 420);
    Etiqueta(frameWhatsapp, QStringLiteral("Si lo desea, puede pegar una imagen."), 240, 2300, 5000, 255);
    auto* aviso = Etiqueta(frameWhatsapp,
                           QStringLiteral("Al pegar o buscar una imagen, se adjuntara automáticamente al mensaje."),
                           240, 2580, 8000, 255);
    aviso->setStyleSheet(Fondo(kAmarilloClaro));
    cmdPegar = Boton(frameWhatsapp, QStringLiteral("Pegar imagen"), 8400, 2300, 1300, 420);
    CmdBuscar = Boton(frameWhatsapp, QStringLiteral("Buscar"), 9760, 2300, 900, 420);
    cmdAbrirImg = Boton(frameWhatsapp, QStringLiteral("Abrir"), 10720, 2300, 900, 420);
    cmdAbrirImg->setToolTip(QStringLiteral("Abrir URL"));
    PicLogo = new QLabel(frameWhatsapp);
    Colocar(PicLogo, 240, 3000, 11295, 5535);
    PicLogo->setFrameShape(QFrame::Box);
    imglogo = new QLabel(frameWhatsapp);
    Colocar(imglogo, 240, 3000, 11295, 5535);
    auto* rutaImagen = Texto(frameWhatsapp, 240, 8600, 5000, 315, 0);

    frmEspera = new QFrame(this);
    Colocar(frmEspera, 120, 1920, 11775, 2175);
    frmEspera->setStyleSheet(Fondo(kAmarilloClaro));
    auto leyenda = [this](const QString& t, int puntos, int y, int alto) {
        auto* l = Etiqueta(frmEspera, t, 0, y, 11775, alto);
        QFont f = l->font();
        f.setPointSize(puntos);
        l->setFont(f);
        l->setAlignment(Qt::AlignCenter);
    };
    leyenda(QStringLiteral("SUBIENDO ARCHIVO"), 24, 120, 700);
    leyenda(QStringLiteral("Aguarde por favor"), 18, 900, 560);
    leyenda(QStringLiteral("Al enviar mensaje, el sistema pedirá que tenga abierto WhatsApp Web"), 12, 1560, 420);

    // The array of boxes, each with its field name.
    const QList<QPair<int, QPair<QWidget*, QString>>> cajas = {
        {0, {de, QStringLiteral("De")}},         {1, {para, QStringLiteral("Para")}},
        {2, {asunto, QStringLiteral("Asunto")}}, {3, {mensaje, QStringLiteral("Mensaje")}},
        {74, {rutaImagen, QStringLiteral("RutaImagen")}}};
    for (const auto& c : cajas) {
        LibControles::AsignarCampo(c.second.first, c.second.second, c.first);
        txtfields.insert(c.first, c.second.first);
    }
    LibControles::AsignarCampo(txtAttach, QStringLiteral("Adjunto"), 0);

    connect(cmdSend, &QPushButton::clicked, this, [this] { cmdSend_Click(); });
    connect(CmdConsultar, &QPushButton::clicked, this, [this] { CmdConsultar_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    connect(cmdConsultarContacto, &QPushButton::clicked, this, [this] { cmdConsultarContacto_Click(); });
    connect(cmdSalir, &QPushButton::clicked, this, [this] { cmdSalir_Click(); });
    connect(cmdEnviarWhatsapp, &QPushButton::clicked, this, [this] { cmdEnviarWhatsapp_Click(); });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(CmdAbrir, &QPushButton::clicked, this, [this] { CmdAbrir_Click(); });
    connect(cmdPegar, &QPushButton::clicked, this, [this] { cmdPegar_Click(); });
    connect(CmdBuscar, &QPushButton::clicked, this, [this] { CmdBuscar_Click(); });
    connect(cmdAbrirImg, &QPushButton::clicked, this, [this] { cmdAbrirImg_Click(); });

    // The window sees every key before its controls (and lets them have it too).
    installEventFilter(this);
    filtrados_.insert(this);
    for (QWidget* w : findChildren<QWidget*>()) {
        w->installEventFilter(this);
        filtrados_.insert(w);
    }
}

// The controls as designed: what a new load starts from.
void FrmEnviar::RestablecerControles() {
    setWindowTitle(QStringLiteral("Formulario Envio de eMail"));
    optMetodoEnvio[0]->setChecked(true);
    LblMailWSapp->setText(QStringLiteral("..."));
    for (QWidget* w : txtfields) {
        if (auto* l = qobject_cast<QLineEdit*>(w)) l->clear();
        if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->clear();
    }
    txtfields.value(74)->setVisible(false);
    txtAttach->clear();
    txtParaWhatsapp->clear();
    txtMensajeWhatsapp->clear();
    lblProgress->setText(QStringLiteral("%"));
    lstStatus->clear();
    cmdSend->setEnabled(true);
    frameEmail->setVisible(true);
    frameMensaje->setVisible(true);
    frameWhatsapp->setVisible(false);
    frmEspera->setVisible(false);
    imglogo->setVisible(false);
    imglogo->clear();
    PicLogo->clear();
    WebBrowser1->setVisible(true);
    Colocar(WebBrowser1, 0, 3000, 11655, 3480);
    Colocar(txtfields.value(3), 120, 1300, 11535, kAltoMensajeConPagina);
    WebBrowser1->setUrl(QUrl(QStringLiteral("about:blank")));
}

// ---- Boxes of the array ------------------------------------------------------------------

QWidget* FrmEnviar::CajaControl(const QString& campo) {
    Cargar();
    const int i = gLibControles().IndiceControl(campo, txtfields.values());
    return txtfields.value(i);
}

namespace {
// A multi-line box holds its line breaks as CR LF, as the message text expects.
QString TextoDe(QWidget* w) {
    if (auto* l = qobject_cast<QLineEdit*>(w)) return l->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return p->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return QString();
}
void EscribirEn(QWidget* w, const QString& t) {
    if (auto* l = qobject_cast<QLineEdit*>(w)) l->setText(t);
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setPlainText(t);
}
}  // namespace

QString FrmEnviar::Caja(const QString& campo) { return TextoDe(CajaControl(campo)); }
void FrmEnviar::FijarCaja(const QString& campo, const QString& texto) { EscribirEn(CajaControl(campo), texto); }
QString FrmEnviar::CajaIndice(int indice) {
    Cargar();
    return TextoDe(txtfields.value(indice));
}
void FrmEnviar::FijarCajaIndice(int indice, const QString& texto) {
    Cargar();
    EscribirEn(txtfields.value(indice), texto);
}

// ---- Load and unload ---------------------------------------------------------------------

void FrmEnviar::Cargar() {
    if (cargado_ || cargando_) return;
    cargando_ = true;
    cargado_ = true;
    Form_Load();
    cargando_ = false;
}

void FrmEnviar::showEvent(QShowEvent* e) {
    Cargar();
    QWidget::showEvent(e);
}

void FrmEnviar::Form_Load() {
    // 1. A report layout to attach becomes a temporary PDF.
    if (archAdjunto.contains(QStringLiteral(".RPT"), Qt::CaseInsensitive)) {
        QString archivo;
        Paso([&] {
            QString extension = QStringLiteral("PDF");
            archivo = ArchivoTemporal(QString(), extension);
        });
        Paso([&] { ExportarReporte(archAdjunto, archivo, 31); });
        archAdjunto = archivo;
        txtAttach->setText(archivo);
    }
    // 2. The default message.
    Paso([&] { CargaMensaje(); });
    // 3. The WhatsApp frame and the wait panel in their places.
    frameWhatsapp->move(Tw(120), Tw(960));
    frmEspera->move(Tw(120), Tw(1920));
    // 4. The sending account, the preview and the message box.
    Paso([&] { CargarCuentaCorreo(); });
    // 5. The account's From address into an empty "De".
    Paso([&] {
        if (vb::Trim(CajaIndice(0)).isEmpty()) FijarCaja(QStringLiteral("De"), cuenta_.Remitente);
    });
    // 6.
    txtfields.value(3)->setVisible(true);
}

void FrmEnviar::Form_Unload() {
    pSalir = true;
    Paso([&] { Rtf_Html_EliminarTemp(ArchivoWeb); });
    EnvioManual = false;
}

void FrmEnviar::Descargar() {
    if (!cargado_ || descargando_) return;
    descargando_ = true;
    Form_Unload();
    hide();
    RestablecerControles();
    cargado_ = false;
    descargando_ = false;
}

void FrmEnviar::closeEvent(QCloseEvent* e) {
    if (!descargando_) Descargar();
    e->accept();
}

void FrmEnviar::Rtf_Html_EliminarTemp(const QString&) {}

// ---- Default message ---------------------------------------------------------------------

void FrmEnviar::CargaMensaje() {
    QWidget* caja = CajaControl(QStringLiteral("Mensaje"));
    if (vb::Trim(TextoDe(caja)).isEmpty()) {
        QString ultimo;
        Cfg(QStringLiteral("UM_") + vb::Trim(gBaseDatos->gUsuario) + vb::Trim(DB_Dll::NombrePrograma()), ultimo);
        EscribirEn(caja, ultimo);
    }
    if (vb::Trim(TextoDe(caja)).isEmpty())
        EscribirEn(caja, QStringLiteral("\r\n\r\n") + vb::Trim(Cfg(QStringLiteral("Nombre"))));
}

// ---- Sending account ---------------------------------------------------------------------

QString FrmEnviar::PuertoSegunProveedor(const QString& proveedor, const QString& puerto) {
    if (proveedor.compare(QStringLiteral("OTRO"), Qt::CaseInsensitive) == 0) return QStringLiteral("25");
    if (proveedor.compare(QStringLiteral("Gmail"), Qt::CaseInsensitive) == 0) return QStringLiteral("465");
    if (vb::Trim(proveedor).compare(QStringLiteral("Hotmail"), Qt::CaseInsensitive) == 0) return QStringLiteral("25");
    return puerto;
}

CuentaCorreo FrmEnviar::CuentaCorreoAutomatica() {
    CuentaCorreo c;
    c.Proveedor = QStringLiteral("Otro");
    c.Puerto = QStringLiteral("25");
    c.Usuario = plataforma::Entorno::Variable(QStringLiteral("KALDORINE_CORREO_USUARIO")).trimmed();
    c.Clave = plataforma::Entorno::Variable(QStringLiteral("KALDORINE_CORREO_CLAVE"));
    c.Servidor = plataforma::Entorno::Variable(QStringLiteral("KALDORINE_CORREO_SERVIDOR")).trimmed();
    if (c.Usuario.isEmpty()) {
        QString archivo = plataforma::Entorno::Variable(QStringLiteral("KALDORINE_CORREO_CONFIG")).trimmed();
        if (archivo.isEmpty()) archivo = plataforma::Entorno::CarpetaPrograma() + QStringLiteral("correo.ini");
        if (QFileInfo(archivo).isFile()) {
            QSettings s(archivo, QSettings::IniFormat);
            s.beginGroup(QStringLiteral("CuentaAutomatica"));
            c.Usuario = s.value(QStringLiteral("Usuario")).toString().trimmed();
            c.Clave = s.value(QStringLiteral("Clave")).toString();
            c.Servidor = s.value(QStringLiteral("Servidor")).toString().trimmed();
        }
    }
    return c;
}

void FrmEnviar::CargarCuentaCorreo() {
    // The account.
    cuenta_.Proveedor.clear();
    cuenta_.Usuario.clear();
    cuenta_.Clave.clear();
    cuenta_.Servidor.clear();
    cuenta_.Remitente.clear();
    ado::RecordsetPtr rs;
    if (gBaseDatos->ExisteEnTabla(QStringLiteral("ta_usuarios"), vb::Trim(gUsuarioLogeado), QStringLiteral("nombre"),
                                  &rs, 8, QString(), true)) {
        const LibFunciones& f = gLibFunciones();
        cuenta_.Proveedor = f.ValorCampoTexto(rs->Fields(QStringLiteral("eMail_Server")));
        cuenta_.Usuario = f.ValorCampoTexto(rs->Fields(QStringLiteral("email_usuario")));
        cuenta_.Clave = f.ValorCampoTexto(rs->Fields(QStringLiteral("email_Password")));
        cuenta_.Servidor = f.ValorCampoTexto(rs->Fields(QStringLiteral("email_ServerOtro")));
        cuenta_.Remitente = f.ValorCampoTexto(rs->Fields(QStringLiteral("email_De")));
        cuenta_.Puerto = PuertoSegunProveedor(cuenta_.Proveedor, cuenta_.Puerto);
    }
    gBaseDatos->CierraRecordset(rs);
    auto completar = [](QString& valor, const char* clave) {
        if (vb::Trim(valor).isEmpty()) valor = vb::Trim(Cfg(QString::fromLatin1(clave)));
    };
    completar(cuenta_.Proveedor, "email_server");
    completar(cuenta_.Usuario, "email_usuario");
    completar(cuenta_.Clave, "email_password");
    completar(cuenta_.Servidor, "eMail_OtroServer");
    completar(cuenta_.Puerto, "email_puerto");
    if (vb::Trim(cuenta_.Usuario).isEmpty()) {
        const CuentaCorreo automatica = CuentaCorreoAutomatica();
        cuenta_.Usuario = automatica.Usuario;
        cuenta_.Proveedor = automatica.Proveedor;
        cuenta_.Clave = automatica.Clave;
        cuenta_.Servidor = automatica.Servidor;
        cuenta_.Puerto = automatica.Puerto;
    }
    if (vb::Trim(cuenta_.Remitente).isEmpty()) cuenta_.Remitente = vb::Trim(Cfg(QStringLiteral("eMail_De")));

    // The window for this send.
    gLibFunciones().PrepararFormulario(this, 0);
    ListaDestinatarios = QStringList{QString()};
    WebBrowser1->setAcceptDrops(false);
    if (!ArchivoWeb.isEmpty() && MostrarAntes) {
        WebBrowser1->setVisible(true);
        WebBrowser1->setGeometry(Tw(10), WebBrowser1->y(), width() - Tw(260), WebBrowser1->height());
        WebBrowser1->setUrl(QUrl::fromLocalFile(ArchivoWeb));
    }
    if (ArchivoWeb.isEmpty() || EnvioManual) WebBrowser1->setVisible(false);
    QWidget* mensaje = txtfields.value(3);
    mensaje->setVisible(true);
    if (DB_Dll::NombrePrograma().compare(QStringLiteral("Bomvarda"), Qt::CaseInsensitive) != 0) {
        const int alto = WebBrowser1->isHidden() ? kAltoMensajeSinPagina : kAltoMensajeConPagina;
        mensaje->resize(mensaje->width(), Tw(alto));
    } else {
        WebBrowser1->setGeometry(WebBrowser1->x(), mensaje->y(), WebBrowser1->width(), Tw(kAltoMensajeSinPagina));
    }
}

// ---- The page of the account window ------------------------------------------------------

void FrmEnviar::EnviarMail_Especial(const QString& Cuenta_, const QString& Arch) {
    // A window loaded by an earlier call keeps its preview; it is shown again below.
    const bool cargadaAntes = cargado_;
    carpetaTrabajoEnvio_ = gLibFunciones().NormalizarCarpeta(gLibSistema().CarpetaPredeterminada());
    MostrarAntes = true;
    ArchivoWeb = Arch;
    QString para;
    ado::RecordsetPtr rs;
    if (gBaseDatos->ExisteEnTabla(QStringLiteral("MA_CUENTASADIC"), Cuenta_, QStringLiteral("CODIGO"), &rs, 8,
                                  QString(), true))
        para = gLibFunciones().ValorCampoTexto(rs->Fields(QStringLiteral("Mail")));
    if (gBaseDatos->ExisteEnTabla(QStringLiteral("ta_usuarios"), gBaseDatos->gUsuario, QStringLiteral("nombre"), &rs,
                                  8, QString(), true)) {
        const QString de = gLibFunciones().ValorCampoTexto(rs->Fields(QStringLiteral("email_usuario")));
        FijarCajaIndice(0, de);
    }
    gBaseDatos->CierraRecordset(rs);
    if (Arch.isEmpty()) return;

    QString texto;
    try {
        texto = texto1252::LeerLineas(Arch).join(QString());
    } catch (const ErrorVB&) {
        plataforma::MsgBox(QStringLiteral("No se encontró la página que se quiere enviar:") + QStringLiteral("\r\n") +
                               Arch,
                           plataforma::vbExclamation | plataforma::vbOKOnly, QStringLiteral("Aviso al Operador"));
        return;
    }
    try {
        GenerarEstiloCtrlDiff(carpetaTrabajoEnvio_);
    } catch (const ErrorVB& e) {
        // The page still goes; only its look in the preview is affected.
        gLibFunciones().MostrarError(e, QVariant(), QStringLiteral("GenerarEstiloCtrlDiff"));
    }
    Cargar();
    if (cargadaAntes) RefrescarVistaPrevia();
    txtAttach->setText(Arch + QStringLiteral(";"));
    FijarCaja(QStringLiteral("Mensaje"), texto);
    FijarCaja(QStringLiteral("Para"), para);
    show();
    raise();
}

void FrmEnviar::RefrescarVistaPrevia() {
    if (ArchivoWeb.isEmpty() || !MostrarAntes || EnvioManual) return;
    const QUrl pagina = QUrl::fromLocalFile(ArchivoWeb);
    WebBrowser1->setVisible(true);
    // The same file is read again: it may not have been there, or changed, at the last load.
    if (WebBrowser1->url() == pagina)
        WebBrowser1->reload();
    else
        WebBrowser1->setUrl(pagina);
}

// ---- Keys --------------------------------------------------------------------------------

bool FrmEnviar::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && !entregandoTecla_) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if ((k->key() == Qt::Key_F2 || k->key() == Qt::Key_F5 || k->key() == Qt::Key_Escape) &&
            objeto == PuntoTeclas()) {
            QPointer<FrmEnviar> yo(this);
            QPointer<QObject> control(objeto);
            Form_KeyDown(vb::CodigoTecla(k->key()));
            // Once the window is unloaded its controls have nothing to do with the key.
            if (!yo || !cargado_ || !control) return true;
            // The control still gets the key, as the window saw it first. It is handed over
            // here, and stops here: a key the control leaves would otherwise travel up its
            // parents to the window again, where the focus moved by a box or a lookup
            // opened during the key would make the window act on it a second time.
            entregandoTecla_ = true;
            QCoreApplication::sendEvent(control, evento);
            if (yo) entregandoTecla_ = false;
            evento->accept();
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

// Where the window looks at a key: the first of its controls on the way from the
// focused control up (the window itself when the focus is elsewhere). A key travels
// up from there, so it is seen once.
QObject* FrmEnviar::PuntoTeclas() const {
    QWidget* w = QApplication::focusWidget();
    while (w && !filtrados_.contains(w)) w = w->parentWidget();
    return w ? static_cast<QObject*>(w) : static_cast<QObject*>(const_cast<FrmEnviar*>(this));
}

void FrmEnviar::Form_KeyDown(int codigoTecla) {
    const bool email = optMetodoEnvio[0]->isChecked();
    switch (codigoTecla) {
        case 113:
            if (email)
                cmdSend_Click();
            else
                cmdEnviarWhatsapp_Click();
            break;
        case 116:
            if (email)
                CmdConsultar_Click();
            else
                cmdConsultarContacto_Click();
            break;
        case 27:
            if (email)
                cmdExit_Click();
            else
                cmdSalir_Click();
            break;
        default: break;
    }
}

// ---- Lookups -----------------------------------------------------------------------------

void FrmEnviar::CmdConsultar_Click() {
    gConsultas->Checks = true;
    gConsultas->CampoDevuelto = QStringLiteral("email");
    std::optional<QStringList> campos;
    QString busqueda, donde;
    gConsultas->ConsultaSearch(QStringLiteral("Select * from vt_e_mail order by razonsocial"), campos, QString(),
                               busqueda, donde, QString(), false, QString());
    QString texto;
    const std::optional<QStringList> valores = gConsultas->Valores;
    if (valores && !valores->isEmpty()) {
        ListaDestinatarios = QStringList{QString()} + *valores;
        texto = valores->size() == 1 ? valores->first() : QStringLiteral("Seleccion Multiple");
    }
    FijarCajaIndice(1, texto);
}

void FrmEnviar::cmdConsultarContacto_Click() {
    gConsultas->Checks = false;
    gConsultas->CampoDevuelto = QStringLiteral("telefono");
    std::optional<QStringList> campos;
    QString busqueda, donde;
    QString cuenta = Cuenta;
    cuenta.replace(QLatin1Char('\''), QStringLiteral("''"));
    gConsultas->ConsultaSearch(QStringLiteral("select nombre_y_apellido,telefono From ma_contactos where cuentarel='") +
                                   cuenta + QStringLiteral("' order by nombre_y_apellido "),
                               campos, QString(), busqueda, donde, QString(), false, QString());
    Cargar();
    txtParaWhatsapp->setText(gConsultas->ValorDevuelto.toString());
}

// ---- Leaving -----------------------------------------------------------------------------

void FrmEnviar::cmdExit_Click() {
    pSalir = true;
    EnvioManual = false;
    Descargar();
}

void FrmEnviar::cmdSalir_Click() {
    pSalir = true;
    EnvioManual = false;
    Descargar();
}

// ---- Handlers of the other sending modules -----------------------------------------------

void FrmEnviar::optMetodoEnvio_Click(int indice) { Ejecutar(QStringLiteral("optMetodoEnvio_Click"), indice); }
void FrmEnviar::cmdEnviarWhatsapp_Click() { Ejecutar(QStringLiteral("cmdEnviarWhatsapp_Click"), 0); }
void FrmEnviar::cmdBrowse_Click() { Ejecutar(QStringLiteral("cmdBrowse_Click"), 0); }
void FrmEnviar::CmdAbrir_Click() { Ejecutar(QStringLiteral("CmdAbrir_Click"), 0); }
void FrmEnviar::cmdPegar_Click() { Ejecutar(QStringLiteral("cmdPegar_Click"), 0); }
void FrmEnviar::CmdBuscar_Click() { Ejecutar(QStringLiteral("CmdBuscar_Click"), 0); }
void FrmEnviar::cmdAbrirImg_Click() { Ejecutar(QStringLiteral("cmdAbrirImg_Click"), 0); }
