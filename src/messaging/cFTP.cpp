#include "messaging/cFTP.h"

#include "platform/escritura_segura.h"
#include "messaging/ModNotificacion.h"
#include "messaging/TextoAjeno.h"
#include "platform/entorno.h"
#include "platform/red.h"
#include "platform/turnos.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>

#include <curl/curl.h>

#include <cerrno>
#include <climits>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

int16_t gModoLote = 0;

namespace {

constexpr int kBloque = 255;  // bytes moved per block of a transfer

size_t AlRecibirRespuesta(char* datos, size_t tam, size_t n, void* usuario);

}  // namespace

// One exchange with the server on the connection's handle: its commands and the
// server's answer lines.
struct cFTP::Sesion {
    CURL* h = nullptr;
    curl_slist* ordenes = nullptr;
    curl_slist* despues = nullptr;  // commands after the transfer (its checks)
    std::vector<QString> respuestas;
    std::vector<QByteArray> crudas;  // the same answers, as the server's bytes
    // The commands the library sent, each with the number of answer lines come before it.
    std::vector<std::pair<QByteArray, size_t>> enviadas;
    char error[CURL_ERROR_SIZE] = {};
    ~Sesion() {
        // The handle outlives the exchange: nothing of it may point here any more (the
        // reset keeps the connection).
        if (h) curl_easy_reset(h);
        if (ordenes) curl_slist_free_all(ordenes);
        if (despues) curl_slist_free_all(despues);
    }
    // A command as the server's bytes (a name of its listing goes back as it came).
    void Orden(const QByteArray& o) { ordenes = curl_slist_append(ordenes, o.constData()); }
    // A command sent once the transfer ended well.
    void Despues(const QByteArray& o) { despues = curl_slist_append(despues, o.constData()); }
    // An answer line of the server, kept as text and as its bytes.
    void Anotar(const QByteArray& linea) {
        const QByteArray cruda = linea.trimmed();
        respuestas.push_back(TextoDelServidor(cruda));
        crudas.push_back(cruda);
    }
    // A command the library sent (its verb and argument; a password is not kept).
    void Enviada(const QByteArray& linea) {
        QByteArray o = linea.trimmed();
        if (o.startsWith("PASS ")) o = "PASS";
        enviadas.emplace_back(o, respuestas.size());
    }

    // The server's answer to one command: its last line ("" when none came), as text and
    // as its bytes, and whether a preliminary answer (1xx) opened a transfer before it.
    struct Respuesta {
        QByteArray orden;
        QString texto;
        QByteArray cruda;
        bool abierta = false;
        bool Rechazo() const { return texto.startsWith(u'4') || texto.startsWith(u'5'); }
    };
    // The one rule for which answer is a command's. The server answers the commands in
    // the order they were sent: each answer (the last line of a reply, "ddd text") goes
    // to the first command sent before it that has none yet. A line that command cannot
    // get as its answer (a "200" before RNFR's "350") came unasked: it is no command's
    // answer, and the exchange is out of step (the library took it for one: an answer
    // still waits on the connection). The lines before the first command are the
    // greeting's. `noPedida`: whether a line came unasked; `sinRespuesta`: whether a
    // command was left without an answer.
    std::vector<Respuesta> Respuestas(bool* noPedida = nullptr, bool* sinRespuesta = nullptr) const {
        std::vector<Respuesta> r;
        r.reserve(enviadas.size() + 1);
        r.push_back({});  // the greeting
        for (const auto& e : enviadas) r.push_back({e.first, {}, {}, false});
        bool fuera = false;
        size_t espera = 1;  // the first command without its answer
        for (size_t i = 0; i < respuestas.size(); ++i) {
            const QString& l = respuestas[i];
            if (!(l.size() >= 3 && l.at(0).isDigit() && l.at(1).isDigit() && l.at(2).isDigit() &&
                  (l.size() == 3 || l.at(3) == u' ')))
                continue;  // a line inside a reply of several
            if (enviadas.empty() || i < enviadas.front().second) {
                r.front().texto = l;
                r.front().cruda = crudas[i];
                continue;
            }
            if (espera >= r.size() || enviadas[espera - 1].second > i) {
                fuera = true;  // no command sent before it waits for an answer
                continue;
            }
            Respuesta& c = r[espera];
            const int codigo = l.left(3).toInt();
            if (!Admite(c.orden, codigo)) {
                fuera = true;
                continue;
            }
            if (codigo < 200) {
                c.abierta = true;
                continue;
            }
            c.texto = l;
            c.cruda = crudas[i];
            ++espera;
        }
        if (noPedida) *noPedida = fuera;
        if (sinRespuesta) *sinRespuesta = espera < r.size();
        return r;
    }
    // The answer to the last command sent that begins with `orden` ("421 ..." included),
    // or an empty one when it sent none or got no answer.
    Respuesta RespuestaA(QByteArrayView orden) const {
        const std::vector<Respuesta> r = Respuestas();
        for (auto it = r.rbegin(); it != std::prev(r.rend()); ++it)
            if (it->orden.startsWith(orden)) return *it;
        return {};
    }
    // The answer that ended the exchange: that of the last command sent (the greeting's
    // when none was). A refusal the library got past (a 500 to EPSV, then PASV) is not it.
    Respuesta Final() const { return Respuestas().back(); }
    // Whether the server opened a transfer (it may have made the file).
    bool TransferenciaAbierta() const {
        const std::vector<Respuesta> r = Respuestas();
        return std::any_of(r.begin(), r.end(), [](const Respuesta& c) { return c.abierta; });
    }
    // Whether the exchange is out of step: a line came unasked, or a command got no answer.
    bool Desfasada() const {
        bool noPedida = false, sin = false;
        Respuestas(&noPedida, &sin);
        return noPedida || sin;
    }
    bool NoPedida() const {
        bool noPedida = false;
        Respuestas(&noPedida);
        return noPedida;
    }
    bool SinRespuesta() const {
        bool sin = false;
        Respuestas(nullptr, &sin);
        return sin;
    }

private:
    // Whether `orden` may get the answer `codigo`: every refusal, and the answers the
    // protocol gives that command (any, for a command not listed).
    static bool Admite(const QByteArray& orden, int codigo) {
        if (codigo >= 400) return true;
        const qsizetype blanco = orden.indexOf(' ');
        const QByteArray verbo = (blanco < 0 ? orden : orden.left(blanco)).toUpper();
        if (verbo == "RNFR" || verbo == "REST") return codigo == 350;
        if (verbo == "RNTO") return codigo == 250;
        if (verbo == "SIZE" || verbo == "MDTM") return codigo == 213;
        if (verbo == "PWD" || verbo == "MKD") return codigo == 257;
        if (verbo == "EPSV") return codigo == 229;
        if (verbo == "PASV") return codigo == 227;
        if (verbo == "STOR" || verbo == "APPE" || verbo == "STOU" || verbo == "RETR" || verbo == "LIST" ||
            verbo == "NLST" || verbo == "MLSD")
            return codigo == 110 || codigo == 125 || codigo == 150 || codigo == 226 || codigo == 250;
        if (verbo == "USER") return codigo == 230 || codigo == 331 || codigo == 332;
        if (verbo == "PASS") return codigo == 202 || codigo == 230 || codigo == 332;
        return codigo >= 200;
    }
};

namespace {
size_t AlRecibirRespuesta(char* datos, size_t tam, size_t n, void* usuario) {
    static_cast<cFTP::Sesion*>(usuario)->Anotar(QByteArray(datos, static_cast<qsizetype>(tam * n)));
    return tam * n;
}

// A path of the server's bytes in a URL: its segments percent-encoded, "/" kept; "%2F"
// makes the path absolute. The library asks for the path's bytes as they were.
QString Encerrar(const QByteArray& ruta) {
    QByteArrayList partes = ruta.split('/');
    partes.removeAll(QByteArray());
    for (QByteArray& p : partes) p = p.toPercentEncoding();
    return QStringLiteral("/%2F") + QString::fromLatin1(partes.join('/'));
}

// Folder out of a "257" answer to PWD, as the server's bytes.
QByteArray DirectorioDeRespuesta(const QByteArray& r) {
    const qsizetype i = r.indexOf('"');
    if (i < 0) return {};
    QByteArray dir;
    for (qsizetype k = i + 1; k < r.size(); ++k) {
        if (r[k] == '"') {
            if (k + 1 < r.size() && r[k + 1] == '"') { dir += '"'; ++k; continue; }
            break;
        }
        dir += r[k];
    }
    return dir;
}

// A listing's name pattern ("*.*" or blank: every name), letter case ignored.
class Filtro {
public:
    explicit Filtro(const QString& filtro) {
        QString f = filtro.trimmed();
        const int barra = f.lastIndexOf(u'/');
        if (barra >= 0) f = f.mid(barra + 1);
        todos_ = f.isEmpty() || f == u"*" || f == u"*.*";
        if (!todos_)
            re_ = QRegularExpression(QRegularExpression::wildcardToRegularExpression(f),
                                     QRegularExpression::CaseInsensitiveOption);
    }
    bool Coincide(const QString& nombre) const { return todos_ || re_.match(nombre).hasMatch(); }

private:
    bool todos_ = true;
    QRegularExpression re_;
};
}  // namespace

// ---- FrmMsg ---------------------------------------------------------------------

FrmMsg::FrmMsg() {
    // 6585 x 1605 twips at 15 twips a pixel; fixed dialog border, not in the taskbar.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    setFixedSize(439, 107);
    setWindowTitle(QStringLiteral("FTP"));
    lbllinea1 = new QLabel(QStringLiteral("..."), this);
    lbllinea1->setAlignment(Qt::AlignCenter);
    lbllinea1->setGeometry(8, 8, 425, 17);
    Label1 = new QLabel(QStringLiteral("..."), this);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(8, 32, 425, 17);
    pb = new QProgressBar(this);
    pb->setGeometry(8, 56, 425, 41);
}

FrmMsg& VentanaFrmMsg() {
    static FrmMsg* ventana = new FrmMsg();
    return *ventana;
}

namespace {
// Progress bar of a transfer: the notification window's in batch runs, else the client's window's.
QProgressBar* BarraDeProgreso() { return gModoLote ? VentanaNotificacion().pb : VentanaFrmMsg().pb; }
}  // namespace

// ---- cDirList ------------------------------------------------------------------

void cDirList::Add(int32_t lAttrib, const QDateTime& dtCreationTime, const QDateTime& dtLastAccessTime,
                   const QDateTime& dtLastWriteTime, int64_t lFileSize, const QString& sFilename) {
    cDirItem e;
    e.ReadOnly = lAttrib & 0x1;
    e.Hidden = lAttrib & 0x2;
    e.System = lAttrib & 0x4;
    e.Directory = lAttrib & 0x10;
    e.Archive = lAttrib & 0x20;
    e.Normal = lAttrib & 0x80;
    e.Temporary = lAttrib & 0x100;
    e.Compressed = lAttrib & 0x800;
    e.Offline = lAttrib & 0x1000;
    e.CreationTime = dtCreationTime;
    e.LastAccessTime = dtLastAccessTime;
    e.LastWriteTime = dtLastWriteTime;
    e.FileSize = lFileSize;
    e.Filename = sFilename;
    Agregar(std::move(e));
}

void cDirList::Agregar(cDirItem e) {
    const QString clave = e.Filename.toCaseFolded();
    if (indice_.contains(clave)) throw std::invalid_argument("cDirList: nombre repetido");
    indice_.insert(clave, static_cast<int>(items_.size()));
    items_.push_back(std::move(e));
}

bool cDirList::Contiene(const QString& nombre) const { return indice_.contains(nombre.toCaseFolded()); }

const cDirItem& cDirList::Item(int indice) const {
    if (indice < 1 || indice > Count()) throw std::out_of_range("cDirList: posición inexistente");
    return items_[static_cast<size_t>(indice - 1)];
}

const cDirItem& cDirList::Item(const QString& nombre) const {
    const auto it = indice_.constFind(nombre.toCaseFolded());
    if (it == indice_.constEnd()) throw std::out_of_range("cDirList: nombre inexistente");
    return items_[static_cast<size_t>(*it)];
}

QDateTime FileTimeAFecha(int64_t ft) {
    // 116444736000000000 ticks from 1601-01-01 to 1970-01-01.
    const int64_t ms = (ft - 116444736000000000LL) / 10000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime();
}

// ---- error texts ---------------------------------------------------------------

QString TextoErrorFTP(int codigo) {
    switch (codigo) {
    case CURLE_OK: return QStringLiteral("Sin error");
    case CURLE_UNSUPPORTED_PROTOCOL: return QStringLiteral("Protocolo no admitido");
    case CURLE_URL_MALFORMAT: return QStringLiteral("La dirección del servidor o del archivo no es válida");
    case CURLE_COULDNT_RESOLVE_PROXY: return QStringLiteral("No se encontró el servidor proxy");
    case CURLE_COULDNT_RESOLVE_HOST: return QStringLiteral("No se encontró el servidor");
    case CURLE_COULDNT_CONNECT: return QStringLiteral("No se pudo conectar con el servidor");
    case CURLE_WEIRD_SERVER_REPLY: return QStringLiteral("El servidor respondió de un modo no válido");
    case CURLE_REMOTE_ACCESS_DENIED: return QStringLiteral("El servidor negó el acceso");
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_PORT_FAILED:
        return QStringLiteral("El servidor no abrió la conexión de datos (pruebe la conexión pasiva)");
    case CURLE_FTP_WEIRD_PASS_REPLY: return QStringLiteral("Respuesta no válida del servidor a la contraseña");
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
        return QStringLiteral("No se pudo abrir la conexión de datos con el servidor");
    case CURLE_FTP_COULDNT_SET_TYPE: return QStringLiteral("El servidor no aceptó el modo de transferencia");
    case CURLE_PARTIAL_FILE: return QStringLiteral("La transferencia quedó incompleta");
    case CURLE_FTP_COULDNT_RETR_FILE: return QStringLiteral("El servidor no entregó el archivo");
    case CURLE_QUOTE_ERROR: return QStringLiteral("El servidor rechazó la orden");
    case CURLE_WRITE_ERROR: return QStringLiteral("No se pudo escribir el archivo local (¿disco lleno?)");
    case CURLE_UPLOAD_FAILED: return QStringLiteral("El servidor no aceptó el archivo");
    case CURLE_READ_ERROR: return QStringLiteral("No se pudo leer el archivo local");
    case CURLE_OUT_OF_MEMORY: return QStringLiteral("Memoria insuficiente");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("El servidor no respondió ni avanzó durante %1 segundos").arg(plataforma::LimiteSinProgreso());
    case CURLE_FTP_COULDNT_USE_REST: return QStringLiteral("El servidor no permite retomar la transferencia");
    case CURLE_RANGE_ERROR:
    case CURLE_BAD_DOWNLOAD_RESUME:
        return QStringLiteral("No se pudo retomar la transferencia");
    case CURLE_SSL_CONNECT_ERROR: return QStringLiteral("No se pudo establecer la conexión segura");
    case CURLE_ABORTED_BY_CALLBACK: return QStringLiteral("Operación cancelada por el operador");
    case CURLE_GOT_NOTHING: return QStringLiteral("El servidor cerró la conexión sin responder");
    case CURLE_SEND_ERROR: return QStringLiteral("Error al enviar datos al servidor");
    case CURLE_RECV_ERROR: return QStringLiteral("Error al recibir datos del servidor");
    case CURLE_FILESIZE_EXCEEDED: return QStringLiteral("El archivo supera el tamaño permitido");
    case CURLE_LOGIN_DENIED: return QStringLiteral("Usuario o contraseña incorrectos");
    case CURLE_REMOTE_DISK_FULL: return QStringLiteral("El disco del servidor está lleno");
    case CURLE_REMOTE_FILE_EXISTS: return QStringLiteral("El archivo ya existe en el servidor");
    case CURLE_REMOTE_FILE_NOT_FOUND: return QStringLiteral("El archivo no existe en el servidor");
    case CURLE_AGAIN: return QStringLiteral("El servidor no está listo; intente nuevamente");
    default: return QStringLiteral("Error de comunicación con el servidor");
    }
}

// ---- cFTP ----------------------------------------------------------------------

cFTP::cFTP() = default;

// The connection's goodbye is said by the network layer's goodbye thread.
cFTP::~cFTP() { CloseConnection(); }

cDirList& cFTP::Directory() {
    if (!directorio_) directorio_ = std::make_unique<cDirList>();
    return *directorio_;
}

namespace {
// Failures that are the library's own (time, cancel, local file, network): an earlier
// refusal the library got past (EPSV before PASV) is not their cause. The library gives
// a server's "421" (it closes the connection: too many connections, idleness, shutdown)
// as its own time limit: that failure is the server's, in its own words (`fin`: the
// answer that ended the exchange); the time limit is told only after a real wait.
bool FallaPropia(int codigo, const QString& fin = QString()) {
    switch (codigo) {
    case CURLE_OPERATION_TIMEDOUT:
        return !fin.startsWith(u"421");
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_OUT_OF_MEMORY:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return true;
    default:
        return false;
    }
}

QString Marco(const QString& contexto, int codigo, const QString& texto) {
    return contexto + QStringLiteral(" error code: ") + QString::number(codigo) + QStringLiteral(" Message: ") + texto;
}

// Whether a text given for a server command would break the command's line.
bool CortaLaOrden(QByteArrayView t) { return t.contains('\r') || t.contains('\n') || t.contains('\0'); }
}  // namespace

namespace {
// Failures of a transfer's data that may follow the server's refusal of it.
bool FallaDeDatos(int codigo) {
    return codigo == CURLE_SEND_ERROR || codigo == CURLE_RECV_ERROR || codigo == CURLE_PARTIAL_FILE ||
           codigo == CURLE_GOT_NOTHING;
}
}  // namespace

void cFTP::RegistrarErrorFTP(int codigo, const QString& contexto, const Sesion* s, bool transferencia) {
    cancelado_ = codigo == CURLE_ABORTED_BY_CALLBACK;
    // The library could not run the exchange at all: its own words say why.
    if (const QString propia = s && s->h ? plataforma::FallaEjecucionCurl(s->h) : QString(); !propia.isEmpty()) {
        ultimoError_ = Marco(contexto, codigo, propia);
        return;
    }
    QString rechazo;
    if (s) {
        const Sesion::Respuesta fin = s->Final();
        if (fin.Rechazo() && (!FallaPropia(codigo, fin.texto) || (transferencia && FallaDeDatos(codigo) && fin.abierta)))
            rechazo = fin.texto;
    }
    if (!rechazo.isEmpty()) {
        // The server answered with an error: its answer is the message.
        ultimoError_ = rechazo;
        if (!gModoLote) {
            VentanaFrmMsg().Label1->setText(TextoAjeno(ultimoError_));
            VentanaFrmMsg().repaint();
        }
        return;
    }
    ultimoError_ = Marco(contexto, codigo, TextoErrorFTP(codigo));
}

// Messages name files and quote the server: each is shown on one line.
QString cFTP::GetLastErrorMessage() const { return TextoAjeno(ultimoError_); }
QString cFTP::Aviso() const { return TextoAjeno(aviso_); }

void cFTP::RegistrarErrorLocal(const QString& contexto, const QString& texto) {
    cancelado_ = false;
    ultimoError_ = Marco(contexto, 0, texto);
}

int cFTP::Ejecutar(Sesion& s, const QString& texto) {
    plataforma::EsperaRed espera;
    espera.texto = TextoAjeno(texto);
    // An answer the library left unread when the exchange failed (a "451" sent before
    // the server cut the data connection) is kept with the others.
    espera.alRespuestaPendiente = [&s](const QByteArray& linea) { s.Anotar(linea); };
    // So is the answer still to come of an exchange out of step (the library took a line
    // the server sent unasked for an answer): what came of the command is then known.
    espera.faltaRespuesta = [&s] { return s.NoPedida() && s.SinRespuesta(); };
    espera.alDepurar = [&s](curl_infotype tipo, const char* datos, size_t tam) {
        if (tipo == CURLINFO_HEADER_OUT) s.Enviada(QByteArray(datos, static_cast<qsizetype>(tam)));
    };
    // A connection the server closed while it rested (its "421" on idleness) is opened
    // anew now, not taken for a live one whose goodbye would be read as an answer.
    plataforma::SoltarConexionCerradaCurl(s.h);
    const int r = plataforma::EjecutarCurl(s.h, espera);
    // A cancel seen while the library waited for the answer that ends a transfer leaves
    // it the connection, with that answer still to come: the next operation connects anew.
    // An exchange out of step (a line the server sent unasked was taken for an answer)
    // leaves an answer waiting on the connection, which the next command would take
    // for its own: the next operation connects anew.
    if (r == CURLE_ABORTED_BY_CALLBACK || r == CURLE_OPERATION_TIMEDOUT || s.Desfasada())
        plataforma::SoltarConexionCurl(s.h);
    return r;
}

QByteArray cFTP::BytesRemotos(const QString& nombre, bool recortar) const {
    if (directorio_ && dirListado_ == dirActual_ && directorio_->Contiene(nombre)) {
        const cDirItem& e = directorio_->Item(nombre);
        if (e.Filename == nombre && !e.NombreServidor.isEmpty()) return e.NombreServidor;
    }
    return (recortar ? nombre.trimmed() : nombre).toUtf8();
}

QByteArray cFTP::RutaAbsoluta(const QString& remoto) const {
    const QByteArray r = BytesRemotos(remoto, true);
    if (r.startsWith('/')) return r;
    QByteArray base = dirActual_;
    if (!base.endsWith('/')) base += '/';
    return base + r;
}

bool cFTP::NombreLocalAdmitido(const QString& local, const QString& contexto) {
    const QFileInfo info(local);
    const QByteArray nombre = QFile::encodeName(info.fileName());
    // The limit of the folder's file system, in bytes; NAME_MAX when the folder does
    // not tell (it may not exist yet: writing there fails later, with its own reason).
    long limite = ::pathconf(QFile::encodeName(info.absolutePath()).constData(), _PC_NAME_MAX);
    if (limite <= 0) limite = NAME_MAX;
    if (nombre.size() <= limite) return true;
    RegistrarErrorLocal(contexto, QStringLiteral("El nombre del archivo local es demasiado largo (%1 bytes; la carpeta "
                                                 "admite hasta %2): ")
                                          .arg(nombre.size())
                                          .arg(limite) +
                                      local);
    return false;
}

QString cFTP::UrlArchivo(const QString& remoto) const { return UrlRuta(RutaAbsoluta(remoto)); }

QString cFTP::UrlRuta(const QByteArray& ruta) const {
    return QStringLiteral("ftp://%1:%2").arg(servidor_).arg(puerto_) + Encerrar(ruta);
}

namespace {
// Eight hexadecimal digits that stand for `texto` (the same on every workstation).
QByteArray Huella(const QByteArray& texto) {
    return QCryptographicHash::hash(texto, QCryptographicHash::Sha256).toHex().left(8);
}

// This workstation (its computer and user, as its station key).
QByteArray Estacion() {
    return (plataforma::Entorno::NombreComputadora().toUpper() + QStringLiteral("|") +
            plataforma::Entorno::UsuarioEstacion())
        .toUtf8();
}

// The folder of an absolute remote path, and its last part.
QByteArray CarpetaDe(const QByteArray& ruta) {
    const qsizetype barra = ruta.lastIndexOf('/');
    return barra > 0 ? ruta.left(barra) : QByteArrayLiteral("/");
}
QByteArray NombreDe(const QByteArray& ruta) { return ruta.mid(ruta.lastIndexOf('/') + 1); }

// The temporary name an upload is stored under, in the remote file's folder: a part from
// the final name, one from this workstation, and 16 random hexadecimal digits of this
// upload alone. Short: it fits wherever the final name does not hold many characters more.
QByteArray TemporalDeSubida(const QByteArray& final, bool punto) {
    const quint64 azar = QRandomGenerator::system()->generate64();
    return final.left(final.lastIndexOf('/') + 1) + (punto ? "." : "") + "kal-" + Huella(NombreDe(final)) + '-' +
           Huella(Estacion()) + '-' + QByteArray::number(azar, 16).rightJustified(16, '0') + ".part";
}

// Whether `temporal` is a temporary name this workstation gives an upload of `final` (of
// any file of that folder, without `soloDeFinal`).
bool EsTemporalDe(const QByteArray& temporal, const QByteArray& final, bool soloDeFinal = true) {
    const QByteArray carpeta = final.left(final.lastIndexOf('/') + 1);
    if (!temporal.startsWith(carpeta)) return false;
    static const QRegularExpression forma(QStringLiteral("^\\.?kal-([0-9a-f]{8})-([0-9a-f]{8})-[0-9a-f]{16}\\.part$"));
    const QRegularExpressionMatch m = forma.match(QString::fromLatin1(temporal.mid(carpeta.size())));
    return m.hasMatch() && (!soloDeFinal || m.captured(1).toLatin1() == Huella(NombreDe(final))) &&
           m.captured(2).toLatin1() == Huella(Estacion());
}

// The places of this user's uploads: one for each upload under way, with its note.
plataforma::Turnos TurnosDeSubida() {
    return plataforma::Turnos(plataforma::Entorno::CarpetaPredeterminada() + QStringLiteral("subidas-ftp"));
}
constexpr int kTurnos = 8;  // uploads of one file from this workstation at once, each with its note

// An upload's note: what it writes on the server, for the next upload should this one end
// midway. A temporary file ("T", deleted by the next upload) or the final name of a direct
// upload ("D", never deleted: the next upload of the file tells it may be incomplete).
// Its fourth line is empty ("N" in notes of earlier versions, read alike).
struct Nota {
    bool directa = false;
    QByteArray final, temporal;
    QByteArray Texto() const {
        return QByteArray(directa ? "D" : "T") + '\n' + final + '\n' + temporal + '\n' + '\n';
    }
    // The note read back, only as this program writes it: an absolute final name, and a
    // temporary name of this workstation's own pattern for that name in its folder.
    static std::optional<Nota> Leer(const QByteArray& texto) {
        if (texto.size() > plataforma::kNotaMaxima) return std::nullopt;
        const QList<QByteArray> l = texto.split('\n');
        if (l.size() != 5 || !l[4].isEmpty() || (l[3] != "" && l[3] != "N") || (l[0] != "T" && l[0] != "D"))
            return std::nullopt;
        Nota n;
        n.directa = l[0] == "D";
        n.final = l[1];
        n.temporal = l[2];
        if (!n.final.startsWith('/') || n.final.endsWith('/') || n.final.contains('\r') || n.final.contains('\0'))
            return std::nullopt;
        if (n.directa ? !n.temporal.isEmpty() : !EsTemporalDe(n.temporal, n.final)) return std::nullopt;
        return n;
    }
};

// What a note that is not this program's held, as it can be shown (control characters
// as '?', cut short).
QString Visible(const QByteArray& nota) {
    return TextoAjeno(QString::fromUtf8(nota.left(60))) + (nota.size() > 60 ? QStringLiteral("…") : QString());
}

// Whether every note an upload of `final` may write fits a place (the longest: a
// temporary name with a dot).
bool NotaCabe(const QByteArray& final) {
    return Nota{false, final, TemporalDeSubida(final, true)}.Texto().size() <= plataforma::kNotaMaxima;
}

// Whether a STOR's answer refused the name before the transfer opened (a name with a dot,
// a name the server filters, or no right to write there: the next way may still go).
bool NombreRechazado(int r, const QString& respuesta, bool abierta) {
    return r == CURLE_UPLOAD_FAILED && !abierta && (respuesta.startsWith(u"550") || respuesta.startsWith(u"553"));
}
}  // namespace

namespace {
size_t Descartar(char*, size_t tam, size_t n, void*) { return tam * n; }

// The connection's handle set anew for one exchange (its connection to the server is
// kept, logged in: every exchange of a connection reuses it); the caller adds the
// operation. The time limits are set when it runs (plataforma::EjecutarCurl).
bool Preparar(cFTP::Sesion& s, CURL* h, const QString& url, const QString& usuario, const QString& clave,
              bool pasivo, const QVariant& proxy, const QVariant& sinProxy) {
    if (!h) return false;
    curl_easy_reset(h);
    s.h = h;
    curl_easy_setopt(s.h, CURLOPT_URL, url.toUtf8().constData());
    curl_easy_setopt(s.h, CURLOPT_USERNAME, usuario.toUtf8().constData());
    curl_easy_setopt(s.h, CURLOPT_PASSWORD, clave.toUtf8().constData());
    curl_easy_setopt(s.h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(s.h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(s.h, CURLOPT_WRITEFUNCTION, &Descartar);  // nothing goes to standard output
    curl_easy_setopt(s.h, CURLOPT_HEADERFUNCTION, &AlRecibirRespuesta);
    curl_easy_setopt(s.h, CURLOPT_HEADERDATA, &s);
    curl_easy_setopt(s.h, CURLOPT_ERRORBUFFER, s.error);
    if (!pasivo) curl_easy_setopt(s.h, CURLOPT_FTPPORT, "-");
    if (!proxy.toString().trimmed().isEmpty()) {
        curl_easy_setopt(s.h, CURLOPT_PROXY, proxy.toString().toUtf8().constData());
        if (!sinProxy.toString().trimmed().isEmpty())
            curl_easy_setopt(s.h, CURLOPT_NOPROXY, sinProxy.toString().toUtf8().constData());
    }
    return true;
}

// Progress of a transfer raised on the calling thread. The worker thread's callbacks
// leave their counts here; a timer of the calling thread hands them on while the
// transfer runs (the network wait keeps handling events), and what is left when it
// ends. Counts the calling thread has not handed on yet are merged: it gets the latest
// one only, so a fast transfer never piles up work for the window (one count per
// block of 255 bytes would keep it busy long after the transfer ended).
class Avance {
public:
    using Aviso = std::function<void(int64_t, int64_t)>;
    explicit Avance(Aviso aviso) : aviso_(std::move(aviso)), hilo_(QThread::currentThread()) {
        if (QCoreApplication::instance() && QCoreApplication::instance()->thread() == hilo_) {
            reloj_ = std::make_unique<QTimer>();
            reloj_->setInterval(20);
            QObject::connect(reloj_.get(), &QTimer::timeout, [this] { Vaciar(); });
            reloj_->start();
        }
    }
    ~Avance() { Terminar(); }
    // From any thread.
    void Avisar(int64_t actual, int64_t total) {
        if (QThread::currentThread() == hilo_) {
            Vaciar();
            aviso_(actual, total);
            return;
        }
        std::lock_guard<std::mutex> l(m_);
        pendiente_ = std::make_pair(actual, total);
    }
    // On the calling thread: the latest count not handed on yet, if any.
    void Vaciar() {
        std::optional<std::pair<int64_t, int64_t>> p;
        {
            std::lock_guard<std::mutex> l(m_);
            p.swap(pendiente_);
        }
        if (p) aviso_(p->first, p->second);
    }
    void Terminar() {
        if (reloj_) reloj_->stop();
        reloj_.reset();
        Vaciar();
    }

private:
    Aviso aviso_;
    QThread* hilo_;
    std::unique_ptr<QTimer> reloj_;
    std::mutex m_;
    std::optional<std::pair<int64_t, int64_t>> pendiente_;
};

}  // namespace

#define KAL_PREPARAR(s, url) \
    Preparar(s, conexion_.get(), url, usuario_, clave_, pasivoConexion_, pProxyName, pProxyPass)

bool cFTP::OpenConnection(const QString& sServer, const QString& sUser, const QString& sPassword,
                          const QVariant& sPort) {
    CloseConnection();
    Limpiar();
    bool ok = false;
    const qlonglong p = sPort.toLongLong(&ok);
    // Every TCP port is accepted, 32768 to 65535 included; anything else is refused.
    if (!ok || p < 1 || p > 65535) throw std::out_of_range("OpenConnection: puerto fuera de rango");
    servidor_ = sServer.trimmed();
    usuario_ = sUser;
    clave_ = sPassword;
    puerto_ = static_cast<int>(p);
    pasivoConexion_ = pasivo_;
    sinMlsd_ = false;
    carpetas_.clear();
    conexion_ = plataforma::ManijaCurl();
    Sesion s;
    if (!KAL_PREPARAR(s, QStringLiteral("ftp://%1:%2/").arg(servidor_).arg(puerto_))) return false;
    curl_easy_setopt(s.h, CURLOPT_NOBODY, 1L);
    const int r = Ejecutar(s, QStringLiteral("Conectando con ") + servidor_ + QStringLiteral("…"));
    if (r != CURLE_OK) {
        RegistrarErrorFTP(r, QStringLiteral("InternetConnect"), &s);
        return false;
    }
    dirActual_ = QByteArrayLiteral("/");
    if (const QByteArray pwd = s.RespuestaA("PWD").cruda; pwd.startsWith("257")) {
        const QByteArray d = DirectorioDeRespuesta(pwd);
        if (!d.isEmpty()) dirActual_ = d;
    }
    conectado_ = true;
    return true;
}

void cFTP::CloseConnection() {
    conectado_ = false;
    conexion_.Despedir();
}

void cFTP::Limpiar() {
    ultimoError_.clear();
    cancelado_ = false;
    reemplazoInseguro_ = false;
    aviso_.clear();
}

// Runs the given commands (the server's bytes) in the current remote folder.
bool cFTP::Comando(const QByteArrayList& ordenes, const QString& contexto) {
    Limpiar();
    if (!conectado_) {
        cancelado_ = false;
        ultimoError_ = Marco(contexto, CURLE_COULDNT_CONNECT, QStringLiteral("No hay conexión con el servidor"));
        return false;
    }
    for (const QByteArray& o : ordenes + QByteArrayList{dirActual_})
        if (CortaLaOrden(QByteArrayView(o))) {
            RegistrarErrorLocal(contexto, QStringLiteral("El nombre tiene caracteres de control"));
            return false;
        }
    Sesion s;
    if (!KAL_PREPARAR(s, QStringLiteral("ftp://%1:%2/").arg(servidor_).arg(puerto_))) return false;
    curl_easy_setopt(s.h, CURLOPT_NOBODY, 1L);
    s.Orden("CWD " + dirActual_);
    for (const QByteArray& o : ordenes) s.Orden(o);
    curl_easy_setopt(s.h, CURLOPT_QUOTE, s.ordenes);
    const int r = Ejecutar(s, QStringLiteral("Esperando la respuesta del servidor…"));
    if (r != CURLE_OK) {
        RegistrarErrorFTP(r, contexto, &s);
        return false;
    }
    return true;
}

// Names of the current folder's listing go back as the server's bytes; new names
// (RNTO, MKD) in UTF-8.
bool cFTP::RenameFTPFile(const QString& sExisting, const QString& sNewName) {
    return Comando({"RNFR " + BytesRemotos(sExisting, false), "RNTO " + sNewName.toUtf8()},
                   QStringLiteral("RenameFTPFile"));
}

bool cFTP::CreateFTPDirectory(const QString& sDirectory) {
    return Comando({"MKD " + sDirectory.toUtf8()}, QStringLiteral("CreateFTPDirectory"));
}

bool cFTP::RemoveFTPDirectory(const QString& sDirectory) {
    return Comando({"RMD " + BytesRemotos(sDirectory, false)}, QStringLiteral("RemoveFTPDirectory"));
}

bool cFTP::DeleteFTPFile(const QString& sRemote) {
    return Comando({"DELE " + BytesRemotos(sRemote, false)}, QStringLiteral("DeleteFTPFile"));
}

bool cFTP::CambiarDirectorio(const QString& sDir, bool registrar) {
    const QString contexto = QStringLiteral("FtpSetCurrentDirectory");
    Limpiar();
    if (!conectado_) {
        if (registrar) Comando({}, contexto);
        return false;
    }
    // A folder of the listing is entered by the server's bytes of its name.
    const QByteArray dir = BytesRemotos(sDir, false);
    if (CortaLaOrden(QByteArrayView(dir))) {
        if (registrar) RegistrarErrorLocal(contexto, QStringLiteral("El nombre tiene caracteres de control"));
        return false;
    }
    Sesion s;
    if (!KAL_PREPARAR(s, QStringLiteral("ftp://%1:%2/").arg(servidor_).arg(puerto_))) return false;
    curl_easy_setopt(s.h, CURLOPT_NOBODY, 1L);
    s.Orden("CWD " + dirActual_);
    s.Orden("CWD " + dir);
    s.Orden("PWD");
    curl_easy_setopt(s.h, CURLOPT_QUOTE, s.ordenes);
    const int r = Ejecutar(s, QStringLiteral("Esperando la respuesta del servidor…"));
    if (r != CURLE_OK) {
        if (registrar) RegistrarErrorFTP(r, contexto, &s);
        return false;
    }
    if (const QByteArray pwd = s.RespuestaA("PWD").cruda; pwd.startsWith("257")) {
        const QByteArray d = DirectorioDeRespuesta(pwd);
        if (!d.isEmpty()) dirActual_ = d;
    }
    return true;
}

bool cFTP::SetFTPDirectory(const QString& sDir) { return CambiarDirectorio(sDir, true); }

QString cFTP::GetFTPDirectory() {
    Limpiar();
    if (!conectado_) {
        Comando({}, QStringLiteral("FtpGetCurrentDirectory"));
        return {};
    }
    return TextoDelServidor(dirActual_);
}

void cFTP::FtpCreaArbolDirectorios(const QString& sDir) {
    const bool ok = CambiarDirectorio(sDir, false);
    QString p;
    for (const QString& parte : sDir.split(u'/')) {
        if (parte.trimmed().isEmpty()) continue;
        p += u'/' + parte.trimmed();
        SetFTPDirectory(p);
        if (!ok) {
            CreateFTPDirectory(p);
            SetFTPDirectory(p);
        }
    }
}

int64_t cFTP::Tamanio(const QString& sFile) { return Tamanio(RutaAbsoluta(sFile), sFile.trimmed()); }

int64_t cFTP::Tamanio(const QByteArray& ruta, const QString& sFile) {
    const QString contexto = QStringLiteral("FtpFindFirstFile");
    if (!conectado_) {
        Comando({}, contexto);
        return -2;
    }
    if (CortaLaOrden(QByteArrayView(ruta))) {
        RegistrarErrorLocal(contexto, QStringLiteral("El nombre tiene caracteres de control"));
        return -2;
    }
    Sesion s;
    if (!KAL_PREPARAR(s, UrlRuta(ruta))) return -2;
    curl_easy_setopt(s.h, CURLOPT_NOBODY, 1L);
    const int r = Ejecutar(s, QStringLiteral("Esperando la respuesta del servidor…"));
    curl_off_t tam = -1;
    if (r == CURLE_OK) curl_easy_getinfo(s.h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &tam);
    if (r == CURLE_REMOTE_FILE_NOT_FOUND || (r == CURLE_OK && tam < 0)) {
        // Not found, or no size given (a 550 to SIZE): the file cannot be taken. The
        // reason is kept for the caller, and no window shows it.
        const Sesion::Respuesta size = s.RespuestaA("SIZE ");
        const QString rechazo = size.Rechazo() ? size.texto : QString();
        ultimoError_ = Marco(contexto, CURLE_REMOTE_FILE_NOT_FOUND,
                             QStringLiteral("El archivo ") + sFile.trimmed() +
                                 QStringLiteral(" no existe en el servidor o el servidor no informó su tamaño") +
                                 (rechazo.isEmpty() ? QString() : QStringLiteral(" (") + rechazo + QStringLiteral(")")));
        return -1;
    }
    if (r != CURLE_OK) {
        RegistrarErrorFTP(r, contexto, &s);
        return -2;
    }
    return static_cast<int64_t>(tam);
}

namespace {
// A file of 2 GiB or more does not fit the 32-bit result: it reports the largest value,
// never a negative one.
int32_t Tamanio32(int64_t tam) {
    return tam > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(tam);
}
}  // namespace

int32_t cFTP::GetFTPFileSize(const QString& sFile) {
    Limpiar();
    return Tamanio32(Tamanio(sFile));
}

int32_t cFTP::GetFTPFileSize(const cDirItem& entrada) {
    Limpiar();
    return Tamanio32(Tamanio(RutaDeEntrada(entrada), entrada.Filename));
}

std::vector<cDirItem> cFTP::EntradasDelListado() const {
    std::vector<cDirItem> todas;
    if (!directorio_) return todas;
    todas.reserve(static_cast<size_t>(directorio_->Count()) + apartadas_.size());
    auto apartada = apartadas_.begin();
    int i = 0;
    for (const cDirItem& e : *directorio_) {
        for (; apartada != apartadas_.end() && apartada->first == i; ++apartada) todas.push_back(apartada->second);
        todas.push_back(e);
        ++i;
    }
    for (; apartada != apartadas_.end(); ++apartada) todas.push_back(apartada->second);
    return todas;
}

QByteArray cFTP::RutaDeEntrada(const cDirItem& entrada) const {
    QByteArray ruta = dirListado_;
    if (!ruta.endsWith('/')) ruta += '/';
    return ruta + (entrada.NombreServidor.isEmpty() ? entrada.Filename.toUtf8() : entrada.NombreServidor);
}

namespace {

// Upload source (on the worker thread): hands the file to the server 255 bytes at a time.
struct Subida {
    QFile* archivo = nullptr;
    int64_t total = 0;
    int64_t enviados = 0;
    bool porBloques = false;
    Avance* avance = nullptr;
};

size_t LeerSubida(char* buf, size_t tam, size_t n, void* usuario) {
    auto* u = static_cast<Subida*>(usuario);
    const size_t max = tam * n;
    if (!u->porBloques) {
        const qint64 leidos = u->archivo->read(buf, static_cast<qint64>(max));
        return leidos < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(leidos);
    }
    // As many whole blocks as the library takes at once (one block per call would
    // make it send 255 bytes at a time); each whole block is reported.
    const size_t pedir = max >= kBloque ? max / kBloque * kBloque : max;
    const qint64 leidos = u->archivo->read(buf, static_cast<qint64>(pedir));
    if (leidos < 0) return CURL_READFUNC_ABORT;
    for (qint64 b = kBloque; b <= leidos; b += kBloque) {
        u->enviados += kBloque;
        if (u->avance) u->avance->Avisar(u->enviados, u->total);
    }
    return static_cast<size_t>(leidos);
}

// Download target (on the worker thread): reports every full block of 255 bytes as it
// arrives, then writes it.
struct Bajada {
    QFile* archivo = nullptr;
    int64_t total = 0;
    int64_t recibidos = 0;
    int64_t avisados = 0;
    bool porBloques = false;
    Avance* avance = nullptr;
};

size_t EscribirBajada(char* datos, size_t tam, size_t n, void* usuario) {
    auto* b = static_cast<Bajada*>(usuario);
    const size_t largo = tam * n;
    const int64_t recibidos = b->recibidos + static_cast<int64_t>(largo);
    if (b->porBloques) {
        const int64_t completos = (b->total / kBloque) * kBloque;
        while (b->avisados + kBloque <= std::min<int64_t>(recibidos, completos)) {
            b->avisados += kBloque;
            if (b->avance) b->avance->Avisar(b->avisados, b->total);
        }
    }
    if (b->archivo->write(datos, static_cast<qint64>(largo)) != static_cast<qint64>(largo)) return 0;
    b->recibidos = recibidos;
    return largo;
}

// Why a whole download could not take the local file's place (the old file is kept).
QString NoSeGuardo(const QString& local, const EscrituraSegura& destino) {
    return QStringLiteral("No se pudo escribir el archivo local ") + local + QStringLiteral(" (") + destino.Motivo() +
           QStringLiteral(")");
}

// Progress counts for the 32-bit progress bar and FileTransferProgress: a transfer of
// 2 GiB or more reports both counts divided by the same factor, never a negative one.
struct Escala {
    explicit Escala(int64_t total)
        : divisor(total > std::numeric_limits<int32_t>::max() ? total / std::numeric_limits<int32_t>::max() + 1 : 1) {}
    int32_t operator()(int64_t v) const {
        return static_cast<int32_t>(std::clamp<int64_t>(v / divisor, 0, std::numeric_limits<int32_t>::max()));
    }
    int64_t divisor;
};

}  // namespace

bool cFTP::FTPUploadFile(const QString& sLocal, const QString& sRemote, Reemplazo reemplazo) {
    // A name of the folder's listing is kept as listed (UrlArchivo); any other is trimmed.
    return Subir(sLocal.trimmed(), sRemote, QStringLiteral("FtpOpenFile:PutFile"), true, reemplazo);
}

bool cFTP::SimpleFTPPutFile(const QString& sLocal, const QString& sRemote, Reemplazo reemplazo) {
    return Subir(sLocal, sRemote, QStringLiteral("SimpleFtpPutFile"), false, reemplazo);
}

namespace {
// The uploads of one server and account: their places, and so their leftovers, go together.
QString GrupoDeSubidas(const QString& servidor, int puerto, const QString& usuario) {
    return servidor.toLower() + u':' + QString::number(puerto) + u':' + usuario;
}

// What this workstation learned of the renames in a remote folder of a server and account,
// kept in the user's private data folder across connections and program runs: a file for
// each (named by a digest of them) that holds them and what was learned; its date is when.
// What was learned more than a day ago (or at a date still to come) is asked again.
constexpr qint64 kVigenciaMemoria = 24 * 60 * 60;  // seconds

QString ArchivoDeMemoria(const QString& grupo, const QByteArray& carpeta) {
    const QByteArray clave = grupo.toUtf8() + '\n' + carpeta;
    return plataforma::Entorno::CarpetaPredeterminada() + QStringLiteral("carpetas-ftp/") +
           QString::fromLatin1(QCryptographicHash::hash(clave, QCryptographicHash::Sha256).toHex().left(32));
}

QByteArray TextoDeMemoria(const QString& grupo, const QByteArray& carpeta, int renombra, bool sinPunto,
                          const QByteArray& resto, const QString& motivo) {
    return "kal-carpeta-ftp 1\n" + grupo.toUtf8() + '\n' + carpeta + '\n' + QByteArray::number(renombra) + '\n' +
           (sinPunto ? "1" : "0") + '\n' + resto + '\n' + TextoAjeno(motivo).toUtf8() + '\n';
}

// What the workstation remembers of the folder (renombra -1: nothing, or nothing it
// still trusts; the empty file the server kept there is remembered however old).
struct Memoria {
    int renombra = -1;
    bool sinPunto = false;
    QByteArray resto;
    QString motivo;
};
Memoria LeerMemoria(const QString& grupo, const QByteArray& carpeta) {
    Memoria m;
    QFile f(ArchivoDeMemoria(grupo, carpeta));
    if (!f.open(QIODevice::ReadOnly)) return m;
    const QByteArray texto = f.read(plataforma::kNotaMaxima + 1);
    const QList<QByteArray> l = texto.split('\n');
    if (texto.size() > plataforma::kNotaMaxima || grupo.contains(u'\n') || l.size() != 8 || l[0] != "kal-carpeta-ftp 1" ||
        l[1] != grupo.toUtf8() || l[2] != carpeta || (l[3] != "0" && l[3] != "1") || (l[4] != "0" && l[4] != "1") ||
        !l[7].isEmpty())
        return m;
    // (only a name of this workstation's own pattern in that folder is ever renamed or deleted)
    if (!l[5].isEmpty() && (CarpetaDe(l[5]) != carpeta || !EsTemporalDe(l[5], l[5], false))) return m;
    m.resto = l[5];
    m.sinPunto = l[4] == "1";
    const qint64 edad = QFileInfo(f).lastModified().secsTo(QDateTime::currentDateTime());
    if (edad < 0 || edad > kVigenciaMemoria) return m;
    m.renombra = l[3] == "1" ? 1 : 0;
    m.motivo = QString::fromUtf8(l[6]);
    return m;
}

void GuardarMemoria(const QString& grupo, const QByteArray& carpeta, int renombra, bool sinPunto,
                    const QByteArray& resto, const QString& motivo) {
    if (grupo.contains(u'\n')) return;  // (it could not be read back)
    const QString ruta = ArchivoDeMemoria(grupo, carpeta);
    const QByteArray dir = QFile::encodeName(QFileInfo(ruta).absolutePath());
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST) return;
    // Written whole or not at all (another run may read it meanwhile); not kept, it is only asked again.
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(TextoDeMemoria(grupo, carpeta, renombra, sinPunto, resto, motivo));
    f.commit();
}
}  // namespace

// One upload under way: the local file, where it goes, its progress (block by block, to
// the progress bar and `aviso`, with `porBloques`), and what it learned on the way.
struct cFTP::Envio {
    Envio(const QString& local, const QString& remoto, const QString& contexto, bool porBloques, Reemplazo reemplazo,
          QFile& archivo, const QByteArray& final, const QString& grupo,
          const std::function<void(int32_t&, int32_t&)>& aviso)
        : local(local), remoto(remoto), contexto(contexto), porBloques(porBloques), reemplazo(reemplazo),
          archivo(archivo), final(final), carpeta(CarpetaDe(final)), grupo(grupo), escala(archivo.size()),
          barra(porBloques ? BarraDeProgreso() : nullptr), aviso(aviso) {
        if (barra) {
            barra->setMaximum(escala(archivo.size()));
            barra->setMinimum(0);
            barra->setValue(0);
        }
        avance = std::make_unique<Avance>([this](int64_t a, int64_t t) {
            if (barra) barra->setValue(escala(a));
            if (this->aviso) {
                int32_t x = escala(a), y = escala(t);
                this->aviso(x, y);
            }
        });
        u.archivo = &archivo;
        u.total = archivo.size();
        u.porBloques = porBloques;
        u.avance = porBloques ? avance.get() : nullptr;
    }
    const QString local, remoto, contexto;
    const bool porBloques;
    const Reemplazo reemplazo;
    QFile& archivo;
    const QByteArray final, carpeta;
    const QString grupo;
    const Escala escala;
    QPointer<QProgressBar> barra;
    const std::function<void(int32_t&, int32_t&)>& aviso;
    std::unique_ptr<Avance> avance;
    Subida u;
    int existe = -1;      // whether the server holds the final name (1), not (0)
    QString rechazoStor;  // the server's answer to a temporary name's STOR it refused
    // The place whose note tells what this upload writes now, and the notes of direct
    // uploads of this file that ended midway (closed once the file is whole).
    std::unique_ptr<plataforma::Turno> lugar;
    std::vector<std::unique_ptr<plataforma::Turno>> directasPrevias;

    // A place of this file with no note (one that holds a note is another upload's), its
    // note written; none (false) when every place is held or the note cannot be written.
    bool Anotar(const Nota& nota) {
        std::vector<std::unique_ptr<plataforma::Turno>> ocupados;
        const plataforma::Turnos turnos = TurnosDeSubida();
        lugar.reset();
        for (int i = 0; i < kTurnos && !lugar; ++i) {
            auto t = turnos.Tomar(grupo, QString::fromLatin1(final), kTurnos);
            if (!t) break;
            if (t->Nota().isEmpty())
                lugar = std::move(t);
            else
                ocupados.push_back(std::move(t));
        }
        if (lugar && !lugar->Anotar(nota.Texto())) Cerrar();
        return lugar != nullptr;
    }
    // The note of the place held, now `nota` (a place taken when none is held).
    bool Reanotar(const Nota& nota) {
        if (!lugar) return Anotar(nota);
        if (lugar->Anotar(nota.Texto())) return true;
        Cerrar();
        return false;
    }
    // What the note said is undone.
    void Cerrar() {
        if (lugar) lugar->Cerrar();
        lugar.reset();
    }
};

bool cFTP::Subir(const QString& local, const QString& remoto, const QString& contexto, bool porBloques,
                 Reemplazo reemplazo) {
    Limpiar();
    restos_.clear();
    posibleIncompleto_ = false;
    if (porBloques && (local.isEmpty() || remoto.trimmed().isEmpty())) return false;
    if (!conectado_) return Comando({}, contexto);
    QFile archivo(local);
    if (!archivo.open(QIODevice::ReadOnly)) {
        RegistrarErrorLocal(contexto, QStringLiteral("No se puede leer el archivo local ") + local);
        return false;
    }
    const QByteArray final = RutaAbsoluta(remoto);
    if (CortaLaOrden(QByteArrayView(final))) {
        RegistrarErrorLocal(contexto, QStringLiteral("El nombre tiene caracteres de control"));
        return false;
    }
    // Every upload is noted on this workstation, and a note has a limit: a path whose note
    // would not fit is refused before the server is asked anything.
    if (!NotaCabe(final)) {
        RegistrarErrorLocal(contexto, QStringLiteral("La ruta del archivo en el servidor es demasiado larga (%1 bytes) "
                                                     "para anotar la subida en esta estación: no se subió nada.")
                                          .arg(final.size()));
        return false;
    }
    Envio e(local, remoto, contexto, porBloques, reemplazo, archivo, final, GrupoDeSubidas(servidor_, puerto_, usuario_),
            FileTransferProgress);
    // What this workstation's killed uploads left goes first.
    BorrarRestos(e);
    if (cancelado_) {
        ultimoError_ = Marco(contexto, CURLE_ABORTED_BY_CALLBACK, TextoErrorFTP(CURLE_ABORTED_BY_CALLBACK));
        return TerminarSubida(false);
    }
    e.existe = ExisteRemoto(final, contexto);
    if (e.existe < 0) return TerminarSubida(false);
    // Through a temporary name with a dot, then without one, where the server renames in
    // that folder; else (or where it took neither name) directly.
    Paso paso = ProbarRenombre(e);
    if (paso == Paso::Hecha) {
        paso = Paso::NombreRechazado;
        if (!carpetas_[e.carpeta].sinPunto) paso = SubirProvisional(e, true);
        if (paso == Paso::NombreRechazado) paso = SubirProvisional(e, false);
    }
    bool ok = paso == Paso::Hecha;
    if (paso == Paso::NombreRechazado || paso == Paso::SinRenombre) ok = SubirDirecta(e);
    if (ok) {
        // The file is whole: what an earlier direct upload of it left is gone.
        for (auto& t : e.directasPrevias) t->Cerrar();
        e.avance->Terminar();
        if (porBloques && FileTransferProgress) {
            int32_t a = e.escala(e.u.total), b = a;
            FileTransferProgress(a, b);
        }
    }
    return TerminarSubida(ok);
}

int cFTP::Enviar(Envio& e, Sesion& s, const QByteArray& ruta) {
    e.archivo.seek(0);
    e.u.enviados = 0;
    if (!KAL_PREPARAR(s, UrlRuta(ruta))) return static_cast<int>(CURLE_FAILED_INIT);
    curl_easy_setopt(s.h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(s.h, CURLOPT_READFUNCTION, &LeerSubida);
    curl_easy_setopt(s.h, CURLOPT_READDATA, &e.u);
    curl_easy_setopt(s.h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(e.archivo.size()));
    curl_easy_setopt(s.h, CURLOPT_TRANSFERTEXT, tipoTransferencia_ == 1 ? 1L : 0L);
    // The server is asked at once what it holds (an ASCII transfer may change the line
    // ends, and so the size, on the way: it is not asked).
    if (tipoTransferencia_ != 1) {
        s.Despues("*SIZE " + ruta);
        curl_easy_setopt(s.h, CURLOPT_POSTQUOTE, s.despues);
    }
    const int r = Ejecutar(s, QStringLiteral("Subiendo ") + e.remoto + QStringLiteral("…"));
    e.avance->Vaciar();
    return r;
}

namespace {
bool OrdenDesconocida(const QString& rechazo);

// A count of bytes as the operator reads it ("2.900.000").
QString Cifra(int64_t n) {
    QString t = QString::number(n < 0 ? -n : n);
    for (qsizetype i = t.size() - 3; i > 0; i -= 3) t.insert(i, u'.');
    return n < 0 ? u'-' + t : t;
}
}  // namespace

std::vector<int64_t> cFTP::Tamanios(const QByteArrayList& rutas, const Sesion* hecha) {
    std::vector<int64_t> tam(static_cast<size_t>(rutas.size()), kSinTamanio);
    if (tipoTransferencia_ == 1 || rutas.isEmpty()) return tam;
    Sesion preguntas;
    if (!hecha) {
        QByteArrayList ordenes;
        for (const QByteArray& r : rutas) ordenes << "*SIZE " + r;
        Ordenar(preguntas, ordenes, QStringLiteral("Comprobando lo subido…"));
        hecha = &preguntas;
    }
    const std::vector<Sesion::Respuesta> respuestas = hecha->Respuestas();
    bool listar = false;
    for (qsizetype i = 0; i < rutas.size(); ++i) {
        // (the answer to SIZE of this very path)
        const auto size = std::find_if(respuestas.rbegin(), respuestas.rend(),
                                       [&](const Sesion::Respuesta& c) { return c.orden == "SIZE " + rutas[i]; });
        const QString t = size != respuestas.rend() ? size->texto : QString();
        bool ok = false;
        const qlonglong n = t.startsWith(u"213 ") ? t.mid(4).trimmed().toLongLong(&ok) : -1;
        if (ok && n >= 0)
            tam[i] = n;
        else if (t.startsWith(u"550"))
            tam[i] = kNoEsta;
        else
            listar = true;
    }
    if (!listar) return tam;
    // No size given: the folder's listing may give it (a name it does not show, one
    // that begins with a dot among them, stays unknown).
    const QByteArray carpeta = CarpetaDe(rutas.front());
    QByteArray texto;
    bool mlsd = !sinMlsd_;
    int r = CURLE_OK;
    if (mlsd) {
        Sesion s;
        r = Listar(s, "MLSD", texto, &carpeta);
        if (r != CURLE_OK && !FallaPropia(r) && OrdenDesconocida(s.RespuestaA("MLSD").texto)) {
            sinMlsd_ = true;
            mlsd = false;
        }
    }
    if (!mlsd) {
        Sesion s;
        texto.clear();
        r = Listar(s, "LIST", texto, &carpeta);
    }
    if (r != CURLE_OK) return tam;
    const QDateTime ahora = QDateTime::currentDateTimeUtc();
    for (QByteArray l : texto.split('\n')) {
        if (l.endsWith('\r')) l.chop(1);
        const std::optional<cDirItem> e = mlsd ? EntradaDeMlsd(QByteArrayView(l)) : EntradaDeListado(QByteArrayView(l), ahora);
        if (!e || e->Directory || e->FileSize < 0) continue;
        for (qsizetype i = 0; i < rutas.size(); ++i)
            if (tam[i] == kSinTamanio && e->NombreServidor == NombreDe(rutas[i])) tam[i] = e->FileSize;
    }
    return tam;
}

cFTP::Paso cFTP::SubirProvisional(Envio& e, bool punto) {
    const QByteArray ruta = TemporalDeSubida(e.final, punto);
    e.Anotar(Nota{false, e.final, ruta});
    Sesion s;
    const int r = Enviar(e, s, ruta);
    const QString contexto = e.porBloques && e.u.enviados > 0 ? QStringLiteral("InternetWriteFile") : e.contexto;
    int64_t recibido = kSinTamanio;
    if (r != CURLE_OK) {
        const QString stor = s.RespuestaA("STOR ").texto;
        if (NombreRechazado(r, stor, s.TransferenciaAbierta())) {
            // A name the server does not take: the next form, or straight to the name.
            if (punto) {
                carpetas_[e.carpeta].sinPunto = true;
                Recordar(e);
            }
            e.rechazoStor = stor;
            e.Cerrar();
            return Paso::NombreRechazado;
        }
        // A line the server sent unasked, taken by the library for the transfer's answer,
        // fails a transfer that may have gone well: what the server holds tells.
        if (r != CURLE_ABORTED_BY_CALLBACK && r != CURLE_OPERATION_TIMEDOUT && s.NoPedida() && s.TransferenciaAbierta())
            recibido = Tamanios({ruta}).front();
        if (recibido != e.u.total) {
            RegistrarErrorFTP(r, contexto, &s, true);
            if (s.TransferenciaAbierta())
                QuitarProvisional(e, ruta, QStringLiteral("Lo ya subido"));
            else
                e.Cerrar();
            return Paso::Fallo;
        }
    } else {
        recibido = Tamanios({ruta}, &s).front();
    }
    // The server's "226" is not taken for the whole file: what it holds must be.
    if (recibido >= 0 && recibido != e.u.total) {
        RegistrarSubidaCorta(e, contexto, recibido, e.existe ? QStringLiteral(" El archivo del servidor no se cambió.")
                                                             : QString());
        QuitarProvisional(e, ruta, QStringLiteral("Lo ya subido"));
        return Paso::Fallo;
    }
    // Whole: it takes the remote file's place.
    QString rechazo;
    const int rn = Renombrar(ruta, e.final, rechazo, recibido >= 0 ? e.u.total : -1);
    if (rn > 0) {
        e.Cerrar();
        return Paso::Hecha;
    }
    QuitarProvisional(e, ruta, QStringLiteral("El archivo subido"));
    if (rn < 0) return Paso::Fallo;
    // The server lets no upload be renamed there (it renamed the empty test file, not this
    // one): the file goes straight to its name (sent again), over an existing one only as
    // the caller said.
    carpetas_[e.carpeta].renombra = 0;
    carpetas_[e.carpeta].motivo = QStringLiteral("no deja poner la subida en su lugar: ") + rechazo;
    Recordar(e);
    return Paso::SinRenombre;
}

void cFTP::RegistrarSubidaCorta(const Envio& e, const QString& contexto, int64_t recibido, const QString& despues) {
    cancelado_ = false;
    ultimoError_ = Marco(contexto, CURLE_PARTIAL_FILE,
                         QStringLiteral("La subida quedó incompleta: el servidor recibió %1 de %2 bytes de %3.")
                                 .arg(Cifra(recibido), Cifra(e.u.total), e.remoto.trimmed()) +
                             despues);
}

void cFTP::Recordar(const Envio& e) {
    const CarpetaSubidas& c = carpetas_[e.carpeta];
    GuardarMemoria(e.grupo, e.carpeta, c.renombra, c.sinPunto, c.resto, c.motivo);
}

namespace {
size_t LeerNada(char*, size_t, size_t, void*) { return 0; }
}  // namespace

int cFTP::EnviarVacio(Sesion& s, const QByteArray& ruta) {
    if (!KAL_PREPARAR(s, UrlRuta(ruta))) return static_cast<int>(CURLE_FAILED_INIT);
    curl_easy_setopt(s.h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(s.h, CURLOPT_READFUNCTION, &LeerNada);
    curl_easy_setopt(s.h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(0));
    return Ejecutar(s, QStringLiteral("Probando si el servidor deja renombrar en ") + TextoDelServidor(CarpetaDe(ruta)) +
                           QStringLiteral("…"));
}

cFTP::Paso cFTP::ProbarRenombre(Envio& e) {
    {
        CarpetaSubidas& c = carpetas_[e.carpeta];
        if (c.renombra < 0) {
            const Memoria m = LeerMemoria(e.grupo, e.carpeta);
            c.renombra = m.renombra;
            c.sinPunto = c.sinPunto || m.sinPunto;
            c.motivo = m.motivo;
            c.resto = m.resto;
        }
        if (c.renombra >= 0) return c.renombra ? Paso::Hecha : Paso::SinRenombre;
    }
    // Asked with an empty file of the upload's own pattern, renamed to another such name:
    // the one the server kept of an earlier test, else a new one (stored with a dot, then
    // without one). On an account that may neither rename nor delete the folder keeps that
    // one empty file, and never a copy of a file's contents.
    QByteArray ruta = carpetas_[e.carpeta].resto;
    bool punto = !carpetas_[e.carpeta].sinPunto;
    if (!ruta.isEmpty() && ExisteRemoto(ruta, QString()) != 1) ruta.clear();
    // (that one is not noted: it is no temporary name of this file, and stays where it is)
    if (!ruta.isEmpty()) punto = NombreDe(ruta).startsWith('.');
    for (const bool conPunto : {true, false}) {
        if (!ruta.isEmpty() || (conPunto && !punto)) continue;
        const QByteArray nueva = TemporalDeSubida(e.final, conPunto);
        e.Anotar(Nota{false, e.final, nueva});
        Sesion s;
        const int r = EnviarVacio(s, nueva);
        if (r == CURLE_OK) {
            ruta = nueva;
            punto = conPunto;
            break;
        }
        const QString stor = s.RespuestaA("STOR ").texto;
        if (NombreRechazado(r, stor, s.TransferenciaAbierta())) {
            if (conPunto) carpetas_[e.carpeta].sinPunto = true;
            e.rechazoStor = stor;
            e.Cerrar();
            continue;
        }
        RegistrarErrorFTP(r, e.contexto, &s, true);
        if (s.TransferenciaAbierta())
            QuitarProvisional(e, nueva, QStringLiteral("El archivo vacío con que se probó si el servidor renombra"));
        else
            e.Cerrar();
        return Paso::Fallo;
    }
    if (ruta.isEmpty()) return Paso::NombreRechazado;
    const QByteArray otra = TemporalDeSubida(e.final, punto);
    QString rechazo;
    const int rn = Renombrar(ruta, otra, rechazo);
    if (rn < 0) {
        // (what it is left for the next upload, by its note)
        e.lugar.reset();
        return Paso::Fallo;
    }
    CarpetaSubidas& c = carpetas_[e.carpeta];
    c.renombra = rn;
    c.motivo = rn ? QString() : QStringLiteral("no deja poner la subida en su lugar: ") + rechazo;
    if (rn) {
        ruta = otra;
        e.Reanotar(Nota{false, e.final, ruta});
    }
    // Deleted; where the server does not let it, it stays (named once) for the next test.
    QString porque;
    const int b = BorrarArchivo(ruta, porque);
    if (b > 0 || (b == 0 && ExisteRemoto(ruta, QString()) == 0)) {
        carpetas_[e.carpeta].resto.clear();
        e.Cerrar();
    } else if (b == 0) {
        if (carpetas_[e.carpeta].resto != ruta)
            Nombrar(QStringLiteral("El archivo vacío con que se probó si el servidor renombra"), ruta, porque);
        carpetas_[e.carpeta].resto = ruta;
        e.Cerrar();
    } else {
        // The connection failed: its note stays for the next upload.
        e.lugar.reset();
    }
    Recordar(e);
    return rn ? Paso::Hecha : Paso::SinRenombre;
}

bool cFTP::SubirDirecta(Envio& e) {
    const CarpetaSubidas& c = carpetas_[e.carpeta];
    const QString nombre = e.remoto.trimmed();
    // Written straight under its name: a server that gives no size of a file it holds
    // (to an account that may not list) answers as for a missing one, so the folder's
    // names must show the name is new; when they cannot be read, it is taken as held.
    QString motivo = c.motivo;
    if (!e.existe && e.reemplazo != Reemplazo::Directo) {
        const int listado = EnLaCarpeta(e.carpeta, NombreDe(e.final));
        if (listado != 0) e.existe = 1;
        if (listado < 0) motivo = QStringLiteral("no deja ver si ya existe en su carpeta");
    }
    if (e.existe && e.reemplazo != Reemplazo::Directo) {
        if (c.renombra != 0) {
            // Neither temporary name was taken: the server's own answer is the refusal
            // (writing straight over the file would not help).
            ultimoError_ = e.rechazoStor;
            if (!gModoLote) {
                VentanaFrmMsg().Label1->setText(TextoAjeno(ultimoError_));
                VentanaFrmMsg().repaint();
            }
            return false;
        }
        reemplazoInseguro_ = true;
        RegistrarErrorLocal(e.contexto, QStringLiteral("El servidor no permite reemplazar ") + nombre +
                                            QStringLiteral(" sin riesgo (") + motivo +
                                            QStringLiteral("): si la subida fallara a medias, se perdería el archivo "
                                                           "del servidor. El archivo del servidor no se cambió."));
        return false;
    }
    // Always noted, so that the next upload of the file learns that one ended midway: by the
    // note a killed one of it left (kept until the file is whole), else by a place of its own.
    if (e.directasPrevias.empty() && !e.Anotar(Nota{true, e.final, {}})) {
        RegistrarErrorLocal(e.contexto, QStringLiteral("No se pudo anotar la subida en esta estación (su carpeta de "
                                                       "datos no se puede usar, o hay demasiadas subidas de ") +
                                            nombre + QStringLiteral(" a la vez): el archivo del servidor no se cambió."));
        return false;
    }
    Sesion s;
    const int r = Enviar(e, s, e.final);
    const QString contexto = e.porBloques && e.u.enviados > 0 ? QStringLiteral("InternetWriteFile") : e.contexto;
    // Whole only when the server holds the whole file (or gives no size); a line it sent
    // unasked, taken by the library for the transfer's answer, is judged so too.
    const bool fueraDePaso = r != CURLE_OK && r != CURLE_ABORTED_BY_CALLBACK && r != CURLE_OPERATION_TIMEDOUT &&
                             s.NoPedida() && s.TransferenciaAbierta();
    const int64_t recibido = r == CURLE_OK ? Tamanios({e.final}, &s).front()
                             : fueraDePaso ? Tamanios({e.final}).front()
                                           : kSinTamanio;
    if ((r == CURLE_OK && (recibido < 0 || recibido == e.u.total)) || (fueraDePaso && recibido == e.u.total)) {
        e.Cerrar();
        return true;
    }
    if (r == CURLE_OK || (fueraDePaso && recibido >= 0))
        RegistrarSubidaCorta(e, contexto, recibido,
                             e.existe ? QStringLiteral(" El archivo del servidor quedó incompleto.") : QString());
    else
        RegistrarErrorFTP(r, contexto, &s, true);
    if (!s.TransferenciaAbierta()) {
        e.Cerrar();
        return false;
    }
    posibleIncompleto_ = true;
    if (e.existe) {
        // The note stays: the next upload of the file tells it may be incomplete.
        Nombrar(QStringLiteral("Lo ya subido"), e.final, QStringLiteral("el archivo anterior se perdió"));
        e.lugar.reset();
        return false;
    }
    // A new name holds only what came of this upload: deleted, or named and noted.
    QString porque;
    const int b = BorrarArchivo(e.final, porque);
    if (b > 0 || (b == 0 && ExisteRemoto(e.final, QString()) == 0)) {
        posibleIncompleto_ = false;
        for (auto& t : e.directasPrevias) t->Cerrar();
        e.Cerrar();
        return false;
    }
    Nombrar(QStringLiteral("Lo ya subido"), e.final, porque);
    e.lugar.reset();
    return false;
}

bool cFTP::FTPDownloadFile(const QString& sLocal, const QString& sRemote) {
    Limpiar();
    // A name of the folder's listing is asked for as listed, blanks and all (RutaAbsoluta);
    // any other is trimmed.
    const QString local = sLocal.trimmed(), remoto = sRemote;
    if (local.isEmpty() || remoto.trimmed().isEmpty()) return false;
    return Bajar(local, remoto, RutaAbsoluta(remoto));
}

bool cFTP::FTPDownloadFile(const QString& sLocal, const cDirItem& entrada) {
    Limpiar();
    const QString local = sLocal.trimmed();
    if (local.isEmpty() || entrada.Filename.trimmed().isEmpty()) return false;
    return Bajar(local, entrada.Filename, RutaDeEntrada(entrada));
}

bool cFTP::Bajar(const QString& local, const QString& remoto, const QByteArray& ruta) {
    const QString contexto = QStringLiteral("FtpOpenFile:GetFile");
    // A local name the folder cannot hold is refused before the server is asked anything.
    if (!NombreLocalAdmitido(local, contexto)) return false;
    // Missing, refused or failed: the reason is in the last error text.
    const int64_t tam = Tamanio(ruta, remoto.trimmed());
    if (tam < 0) return false;
    if (tam == 0) {
        // An empty remote file is not taken by the block download: nothing is written.
        RegistrarErrorLocal(contexto, QStringLiteral("El archivo ") + remoto +
                                          QStringLiteral(" del servidor está vacío (0 bytes): no se bajó"));
        return false;
    }
    // Received into a new file beside the local one, which takes its place only once
    // the transfer is whole: a failure leaves the old file as it was and no fragment.
    EscrituraSegura destino(local);
    if (!destino.Abrir()) {
        RegistrarErrorLocal(contexto, QStringLiteral("No se puede escribir el archivo local ") + local);
        return false;
    }
    const Escala escala(tam);
    QPointer<QProgressBar> barra = BarraDeProgreso();
    if (barra) {
        barra->setMaximum(escala(tam));
        barra->setMinimum(0);
        barra->setValue(0);
    }
    Avance avance([&](int64_t a, int64_t t) {
        if (FileTransferProgress) {
            int32_t x = escala(a), y = escala(t);
            FileTransferProgress(x, y);
        }
        if (barra) barra->setValue(escala(a));
    });
    Bajada b;
    b.archivo = &destino.Archivo();
    b.total = tam;
    b.porBloques = true;
    b.avance = &avance;
    Sesion s;
    if (!KAL_PREPARAR(s, UrlRuta(ruta))) return false;
    curl_easy_setopt(s.h, CURLOPT_WRITEFUNCTION, &EscribirBajada);
    curl_easy_setopt(s.h, CURLOPT_WRITEDATA, &b);
    curl_easy_setopt(s.h, CURLOPT_TRANSFERTEXT, tipoTransferencia_ == 1 ? 1L : 0L);
    // The data is read until the server ends the data connection, whatever size it
    // announced: what arrived is then compared with the size.
    curl_easy_setopt(s.h, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    const int r = Ejecutar(s, QStringLiteral("Bajando ") + remoto + QStringLiteral("…"));
    avance.Terminar();
    if (r != CURLE_OK) {
        destino.Descartar();
        RegistrarErrorFTP(r, b.recibidos > 0 ? QStringLiteral("InternetReadFile") : contexto, &s, true);
        return false;
    }
    // An ASCII transfer may change line ends on the way; a binary one must bring what
    // the server said it would.
    if (tipoTransferencia_ != 1 && b.recibidos != tam) {
        destino.Descartar();
        RegistrarErrorLocal(QStringLiteral("InternetReadFile"),
                            QStringLiteral("El servidor informó %1 bytes para %2 y envió %3: el archivo local no se cambió")
                                .arg(tam)
                                .arg(remoto)
                                .arg(b.recibidos));
        return false;
    }
    // Made safe on disk beside the window: a large file takes a while.
    bool confirmado = false;
    plataforma::EjecutarAparte([&] { confirmado = destino.Confirmar(); },
                               QStringLiteral("Guardando ") + local + QStringLiteral("…"));
    if (!confirmado) {
        RegistrarErrorLocal(QStringLiteral("InternetReadFile"), NoSeGuardo(local, destino));
        return false;
    }
    if (FileTransferProgress) {
        int32_t x = escala(b.recibidos), y = x;
        FileTransferProgress(x, y);
    }
    return true;
}

int cFTP::Ordenar(Sesion& s, const QByteArrayList& ordenes, const QString& texto) {
    if (!KAL_PREPARAR(s, QStringLiteral("ftp://%1:%2/").arg(servidor_).arg(puerto_))) return CURLE_FAILED_INIT;
    curl_easy_setopt(s.h, CURLOPT_NOBODY, 1L);
    for (const QByteArray& o : ordenes) s.Orden(o);
    curl_easy_setopt(s.h, CURLOPT_QUOTE, s.ordenes);
    return Ejecutar(s, texto);
}

int cFTP::ExisteRemoto(const QByteArray& ruta, const QString& contexto) {
    Sesion s;
    if (!KAL_PREPARAR(s, UrlRuta(ruta))) return -1;
    curl_easy_setopt(s.h, CURLOPT_NOBODY, 1L);
    const int r = Ejecutar(s, QStringLiteral("Esperando la respuesta del servidor…"));
    // A server that gives no size is taken to hold the file: nothing is written over it unasked.
    if (r == CURLE_OK) return 1;
    if (r == CURLE_REMOTE_FILE_NOT_FOUND) return 0;
    if (!contexto.isEmpty()) RegistrarErrorFTP(r, contexto, &s);
    return -1;
}

int cFTP::Renombrar(const QByteArray& de, const QByteArray& a, QString& rechazo, int64_t tam) {
    Sesion s;
    // Each command's refusal leaves the connection (the library would drop it): its own
    // answer tells, whatever the library sends after it. The final name's size is asked
    // in the same exchange.
    QByteArrayList ordenes{"*RNFR " + de, "*RNTO " + a};
    if (tam >= 0) ordenes << "*SIZE " + a;
    const int r = Ordenar(s, ordenes, QStringLiteral("Reemplazando ") + TextoDelServidor(NombreDe(a)) + QStringLiteral("…"));
    const QString rnfr = s.RespuestaA("RNFR ").texto, rnto = s.RespuestaA("RNTO ").texto;
    // A server that ends the connection ("421") has refused nothing.
    const bool cerrada = rnfr.startsWith(u"421") || rnto.startsWith(u"421");
    if (cerrada) plataforma::SoltarConexionCurl(conexion_.get());
    const bool enPaso = r == CURLE_OK && !cerrada && !s.Desfasada();
    if (enPaso) {
        // The server's refusal of either command: nothing moved.
        if (!rnfr.isEmpty() && !rnfr.startsWith(u"350")) {
            rechazo = rnfr;
            return 0;
        }
        if (rnfr.startsWith(u"350") && (rnto.startsWith(u'4') || rnto.startsWith(u'5'))) {
            rechazo = rnto;
            return 0;
        }
    }
    const bool dicha = enPaso && rnfr.startsWith(u"350") && rnto.startsWith(u'2');
    if (tam < 0 && dicha) return 1;
    // What the server holds tells what came of it: the answer it gave (a "250" to a rename
    // it did not do), or the one it did not give (none, "421", one out of step), is not
    // taken for it.
    // (not after the operator's cancel, nor after a server that stalled)
    std::vector<int64_t> hay{kSinTamanio, kSinTamanio};
    if (tam >= 0 && r != CURLE_ABORTED_BY_CALLBACK && (r != CURLE_OPERATION_TIMEDOUT || cerrada)) {
        hay[0] = dicha ? Tamanios({a}, &s).front() : kSinTamanio;
        if (!dicha || (hay[0] != kSinTamanio && hay[0] != tam)) hay = Tamanios({a, de});
    }
    const int64_t enFinal = hay[0], enTemporal = hay[1];
    if (dicha && (enFinal == kSinTamanio || enFinal == tam)) return 1;
    if (enFinal == tam && enTemporal != tam) return 1;
    const int codigo = r != CURLE_OK ? r : static_cast<int>(CURLE_RECV_ERROR);
    cancelado_ = codigo == CURLE_ABORTED_BY_CALLBACK;
    const QString nombre = TextoDelServidor(NombreDe(a));
    QString porque = cerrada ? (rnto.startsWith(u"421") ? rnto : rnfr) : TextoErrorFTP(codigo);
    if (dicha) {
        porque = QStringLiteral("el servidor respondió \"") + rnto + QStringLiteral("\" sin hacerlo");
        if (enTemporal != tam) {
            // Not where it was, and not in its place: the server's file is not what was sent.
            ultimoError_ = Marco(QStringLiteral("RenameFTPFile"), CURLE_RECV_ERROR,
                                 QStringLiteral("El servidor respondió \"") + rnto + QStringLiteral("\" al poner la subida en el lugar de ") +
                                     nombre +
                                     (enFinal >= 0 ? QStringLiteral(", pero tiene %1 bytes en él y se subieron %2.")
                                                         .arg(Cifra(enFinal), Cifra(tam))
                                                   : QStringLiteral(", pero no lo tiene.")));
            return -1;
        }
    }
    ultimoError_ = Marco(QStringLiteral("RenameFTPFile"), codigo,
                         QStringLiteral("No se pudo poner el archivo subido en el lugar de ") + nombre +
                             QStringLiteral(" (") + porque + QStringLiteral(")") +
                             (enTemporal == tam ? QStringLiteral(". El archivo del servidor no se cambió.") : QString()));
    return -1;
}

void cFTP::QuitarProvisional(Envio& e, const QByteArray& ruta, const QString& que) {
    QString porque;
    const int b = BorrarArchivo(ruta, porque);
    // A refusal of a file the server did not keep (or no longer holds) leaves nothing.
    if (b > 0 || (b == 0 && ExisteRemoto(ruta, QString()) == 0)) {
        e.Cerrar();
        return;
    }
    Nombrar(que, ruta, porque);
    // The connection failed: its note stays, for the next upload to delete it.
    if (b < 0) {
        e.lugar.reset();
        return;
    }
    // Refused: named once, and its note goes (no place is held for a file the server keeps).
    e.Cerrar();
}

int cFTP::BorrarArchivo(const QByteArray& ruta, QString& porque, int* codigo) {
    const QString error = ultimoError_;
    const bool cancelado = cancelado_;
    Sesion s;
    // A refusal keeps the connection (the library would drop it): DELE's own answer tells.
    int r = Ordenar(s, {"*DELE " + ruta}, QStringLiteral("Borrando lo subido…"));
    const QString respuesta = s.RespuestaA("DELE ").texto;
    if (r == CURLE_OK && (respuesta.isEmpty() || respuesta.startsWith(u"421"))) r = CURLE_RECV_ERROR;
    ultimoError_ = error;
    // (the operator's cancel stands: what comes after does not run)
    cancelado_ = cancelado || r == CURLE_ABORTED_BY_CALLBACK;
    if (codigo) *codigo = r;
    if (r == CURLE_OK && respuesta.startsWith(u'2')) return 1;
    if (r == CURLE_OK) {
        porque = respuesta;
        return 0;
    }
    porque = respuesta.startsWith(u"421") ? respuesta : TextoErrorFTP(r);
    return -1;
}

void cFTP::Nombrar(const QString& que, const QByteArray& ruta, const QString& porque) {
    restos_ << que + QStringLiteral(" quedó en el servidor como ") + TextoDelServidor(ruta) + QStringLiteral(" (") +
                   porque + u')';
}

void cFTP::BorrarRestos(Envio& e) {
    auto abandonados = TurnosDeSubida().Abandonados(e.grupo);
    for (auto& t : abandonados) {
        const std::optional<Nota> nota = Nota::Leer(t->Nota());
        if (!nota) {
            // Not a note this program writes: nothing is asked of the server for it.
            restos_ << QStringLiteral("Se descartó una nota de subida que no es de este programa (\"") +
                           Visible(t->Nota()) + QStringLiteral("\")");
            t->Cerrar();
            continue;
        }
        const bool propia = nota->final == e.final;
        if (nota->directa) {
            // A direct upload of this file that ended midway: the server's file may be
            // incomplete until this upload replaces it. Another file's is left for its own.
            if (propia) {
                posibleIncompleto_ = true;
                e.directasPrevias.push_back(std::move(t));
            }
            continue;
        }
        QString porque;
        const int b = BorrarArchivo(nota->temporal, porque);
        // The connection failed (or the operator cancelled): this note and the rest stay
        // for the next upload.
        if (b < 0) return;
        if (b > 0 || ExisteRemoto(nota->temporal, QString()) == 0) {
            t->Cerrar();
            continue;
        }
        // Refused: named once, and its note goes (no place is held for a file the server keeps).
        Nombrar(QStringLiteral("Lo que dejó una subida anterior"), nota->temporal, porque);
        t->Cerrar();
    }
}

bool cFTP::TerminarSubida(bool ok) {
    QString texto = restos_.join(QStringLiteral(". "));
    restos_.clear();
    if (!texto.isEmpty()) texto += u'.';
    // (told with the outcome: in the error text of a failed upload too)
    aviso_ = texto;
    if (posibleIncompleto_ && !ok)
        texto.prepend(QStringLiteral("El archivo del servidor puede ser una subida incompleta de esta estación. "));
    texto = texto.trimmed();
    if (!texto.isEmpty() && !ok) {
            ultimoError_ += (ultimoError_.isEmpty() ? QString()
                             : ultimoError_.endsWith(u'.') ? QStringLiteral(" ")
                                                           : QStringLiteral(". ")) +
                            texto;
    }
    if (ok) posibleIncompleto_ = false;
    return ok;
}

bool cFTP::SimpleFTPGetFile(const QString& sLocal, const QString& sRemote) {
    Limpiar();
    const QString contexto = QStringLiteral("SimpleFtpGetFile");
    if (!conectado_) return Comando({}, contexto);
    if (!NombreLocalAdmitido(sLocal, contexto)) return false;
    // Received into a new file beside the local one: a failed transfer leaves the local file as it was.
    EscrituraSegura destino(sLocal);
    if (!destino.Abrir()) {
        RegistrarErrorLocal(contexto, QStringLiteral("No se puede escribir el archivo local ") + sLocal);
        return false;
    }
    Bajada b;
    b.archivo = &destino.Archivo();
    Sesion s;
    if (!KAL_PREPARAR(s, UrlArchivo(sRemote))) return false;
    curl_easy_setopt(s.h, CURLOPT_WRITEFUNCTION, &EscribirBajada);
    curl_easy_setopt(s.h, CURLOPT_WRITEDATA, &b);
    curl_easy_setopt(s.h, CURLOPT_TRANSFERTEXT, tipoTransferencia_ == 1 ? 1L : 0L);
    const int r = Ejecutar(s, QStringLiteral("Bajando ") + sRemote + QStringLiteral("…"));
    if (r != CURLE_OK) {
        destino.Descartar();
        RegistrarErrorFTP(r, contexto, &s, true);
        return false;
    }
    bool confirmado = false;
    plataforma::EjecutarAparte([&] { confirmado = destino.Confirmar(); },
                               QStringLiteral("Guardando ") + sLocal + QStringLiteral("…"));
    if (!confirmado) {
        RegistrarErrorLocal(contexto, NoSeGuardo(sLocal, destino));
        return false;
    }
    return true;
}

namespace {
size_t AcumularTexto(char* datos, size_t tam, size_t n, void* usuario) {
    static_cast<QByteArray*>(usuario)->append(datos, static_cast<qsizetype>(tam * n));
    return tam * n;
}

// A refusal that means the server does not know the command.
bool OrdenDesconocida(const QString& rechazo) {
    return rechazo.startsWith(u"500") || rechazo.startsWith(u"501") || rechazo.startsWith(u"502") ||
           rechazo.startsWith(u"504");
}
}  // namespace

int cFTP::Listar(Sesion& s, const char* orden, QByteArray& texto, const QByteArray* carpeta) {
    const QByteArray& dir = carpeta ? *carpeta : dirActual_;
    if (!KAL_PREPARAR(s, QStringLiteral("ftp://%1:%2/").arg(servidor_).arg(puerto_))) return CURLE_FAILED_INIT;
    s.Orden("CWD " + dir);
    curl_easy_setopt(s.h, CURLOPT_QUOTE, s.ordenes);
    curl_easy_setopt(s.h, CURLOPT_CUSTOMREQUEST, orden);
    curl_easy_setopt(s.h, CURLOPT_WRITEFUNCTION, &AcumularTexto);
    curl_easy_setopt(s.h, CURLOPT_WRITEDATA, &texto);
    return Ejecutar(s, QStringLiteral("Leyendo la carpeta ") + TextoDelServidor(dir) + QStringLiteral("…"));
}

int cFTP::EnLaCarpeta(const QByteArray& carpeta, const QByteArray& nombre) {
    Sesion s;
    QByteArray texto;
    if (Listar(s, "NLST", texto, &carpeta) != CURLE_OK) return -1;
    for (QByteArray l : texto.split('\n')) {
        if (l.endsWith('\r')) l.chop(1);
        // (some servers give each name with its folder)
        if (l.mid(l.lastIndexOf('/') + 1) == nombre) return 1;
    }
    return 0;
}

cDirList* cFTP::GetDirectoryListing(const QString& sFilter) {
    Limpiar();
    directorio_.reset();
    apartadas_.clear();
    listadoFallido_ = false;
    const QString contexto = QStringLiteral("FtpFindFirstFile");
    if (!conectado_) {
        Comando({}, contexto);
        listadoFallido_ = true;
        return nullptr;
    }
    if (CortaLaOrden(QByteArrayView(dirActual_))) {
        RegistrarErrorLocal(contexto, QStringLiteral("El nombre tiene caracteres de control"));
        listadoFallido_ = true;
        return nullptr;
    }
    QByteArray texto;
    bool mlsd = !sinMlsd_;
    if (mlsd) {
        Sesion s;
        const int r = Listar(s, "MLSD", texto);
        if (r != CURLE_OK) {
            if (!FallaPropia(r) && OrdenDesconocida(s.RespuestaA("MLSD").texto)) {
                // A server without MLSD (vsftpd among them): its LIST answer is read instead.
                sinMlsd_ = true;
                mlsd = false;
                texto.clear();
            } else {
                RegistrarErrorFTP(r, contexto, &s);
                listadoFallido_ = true;
                return nullptr;
            }
        }
    }
    if (!mlsd) {
        Sesion s;
        const int r = Listar(s, "LIST", texto);
        if (r != CURLE_OK) {
            RegistrarErrorFTP(r, contexto, &s);
            listadoFallido_ = true;
            return nullptr;
        }
    }
    auto lista = std::make_unique<cDirList>();
    std::vector<std::pair<int, cDirItem>> apartadas;
    // Read beside the window: a listing of many entries takes a while.
    plataforma::EjecutarAparte(
        [&] {
            lista->Reservar(static_cast<int>(texto.count('\n')));
            const Filtro filtro(sFilter);
            const QDateTime ahora = QDateTime::currentDateTimeUtc();
            qsizetype desde = 0;
            while (desde < texto.size()) {
                qsizetype hasta = texto.indexOf('\n', desde);
                if (hasta < 0) hasta = texto.size();
                qsizetype fin = hasta;
                if (fin > desde && texto.at(fin - 1) == '\r') --fin;
                // Each line as the server's bytes: every entry keeps its name's own.
                const QByteArrayView linea(texto.constData() + desde, fin - desde);
                desde = hasta + 1;
                std::optional<cDirItem> e = mlsd ? EntradaDeMlsd(linea) : EntradaDeListado(linea, ahora);
                if (!e || !filtro.Coincide(e->Filename)) continue;
                // Names the list keeps as one (they differ only in letter case, or are the
                // same text in two encodings) share one key: the first one is the list's,
                // the others are set aside with their place in the listing.
                if (lista->Contiene(e->Filename)) {
                    apartadas.emplace_back(lista->Count(), std::move(*e));
                    continue;
                }
                lista->Agregar(std::move(*e));
            }
        },
        QStringLiteral("Leyendo la carpeta ") + TextoDelServidor(dirActual_) + QStringLiteral("…"));
    if (lista->Count() == 0) return nullptr;
    directorio_ = std::move(lista);
    apartadas_ = std::move(apartadas);
    dirListado_ = dirActual_;
    return directorio_.get();
}
