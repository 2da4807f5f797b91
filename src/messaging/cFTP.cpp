#include "messaging/cFTP.h"

#include "messaging/ModNotificacion.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <curl/curl.h>

#include <limits>
#include <stdexcept>

int16_t gModoLote = 0;

namespace {

constexpr int kBloque = 255;  // bytes moved per block of a transfer

void DejarCorrerEventos() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

size_t AlRecibirRespuesta(char* datos, size_t tam, size_t n, void* usuario);

}  // namespace

// One exchange with the server: its handle and the server's answer lines.
struct cFTP::Sesion {
    CURL* h = nullptr;
    curl_slist* ordenes = nullptr;
    std::vector<QString> respuestas;
    char error[CURL_ERROR_SIZE] = {};
    ~Sesion() {
        if (ordenes) curl_slist_free_all(ordenes);
        if (h) curl_easy_cleanup(h);
    }
    void Orden(const QString& o) { ordenes = curl_slist_append(ordenes, o.toUtf8().constData()); }
    // The last answer of the server that reports a failure (4xx or 5xx), or "".
    QString UltimoRechazo() const {
        for (auto it = respuestas.rbegin(); it != respuestas.rend(); ++it)
            if (!it->isEmpty() && (it->at(0) == u'4' || it->at(0) == u'5')) return *it;
        return {};
    }
};

namespace {
size_t AlRecibirRespuesta(char* datos, size_t tam, size_t n, void* usuario) {
    auto* s = static_cast<cFTP::Sesion*>(usuario);
    s->respuestas.push_back(QString::fromUtf8(datos, static_cast<qsizetype>(tam * n)).trimmed());
    return tam * n;
}

QString Encerrar(const QString& ruta) {
    // Path segments percent-encoded, "/" kept; "%2F" makes the path absolute.
    QStringList partes = ruta.split(u'/', Qt::SkipEmptyParts);
    for (QString& p : partes) p = QString::fromLatin1(QUrl::toPercentEncoding(p));
    return QStringLiteral("/%2F") + partes.join(u'/');
}

// Folder name out of a "257" answer to PWD.
QString DirectorioDeRespuesta(const QString& r) {
    int i = r.indexOf(u'"');
    if (i < 0) return {};
    QString dir;
    for (int k = i + 1; k < r.size(); ++k) {
        if (r[k] == u'"') {
            if (k + 1 < r.size() && r[k + 1] == u'"') { dir += u'"'; ++k; continue; }
            break;
        }
        dir += r[k];
    }
    return dir;
}

bool CoincideFiltro(const QString& nombre, const QString& filtro) {
    QString f = filtro.trimmed();
    if (f.isEmpty() || f == u"*" || f == u"*.*") return true;
    int barra = f.lastIndexOf(u'/');
    if (barra >= 0) f = f.mid(barra + 1);
    if (f.isEmpty()) return true;
    QRegularExpression re(QRegularExpression::wildcardToRegularExpression(f),
                          QRegularExpression::CaseInsensitiveOption);
    return re.match(nombre).hasMatch();
}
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
                   const QDateTime& dtLastWriteTime, int32_t lFileSize, const QString& sFilename) {
    if (Contiene(sFilename)) throw std::invalid_argument("cDirList: nombre repetido");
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
    items_.push_back(e);
}

bool cDirList::Contiene(const QString& nombre) const {
    for (const auto& e : items_)
        if (e.Filename.compare(nombre, Qt::CaseInsensitive) == 0) return true;
    return false;
}

const cDirItem& cDirList::Item(int indice) const {
    if (indice < 1 || indice > Count()) throw std::out_of_range("cDirList: posición inexistente");
    return items_[static_cast<size_t>(indice - 1)];
}

const cDirItem& cDirList::Item(const QString& nombre) const {
    for (const auto& e : items_)
        if (e.Filename.compare(nombre, Qt::CaseInsensitive) == 0) return e;
    throw std::out_of_range("cDirList: nombre inexistente");
}

QDateTime FileTimeAFecha(int64_t ft) {
    // 116444736000000000 ticks from 1601-01-01 to 1970-01-01.
    const int64_t ms = (ft - 116444736000000000LL) / 10000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime();
}

// ---- cFTP ----------------------------------------------------------------------

cFTP::cFTP() {
    static CurlGlobal iniciar;
    (void)iniciar;
}

cFTP::~cFTP() = default;

cDirList& cFTP::Directory() {
    if (!directorio_) directorio_ = std::make_unique<cDirList>();
    return *directorio_;
}

void cFTP::RegistrarErrorFTP(int codigo, const QString& contexto, const Sesion* s) {
    const QString rechazo = s ? s->UltimoRechazo() : QString();
    if (!rechazo.isEmpty()) {
        // The server answered with an error: its answer is the message.
        ultimoError_ = rechazo;
        if (!gModoLote) {
            VentanaFrmMsg().Label1->setText(ultimoError_);
            VentanaFrmMsg().repaint();
        }
        return;
    }
    QString texto = QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(codigo)));
    if (s && s->error[0]) texto = QString::fromUtf8(s->error);
    ultimoError_ = contexto + QStringLiteral(" error code: ") + QString::number(codigo) +
                   QStringLiteral(" Message: ") + texto;
}

QString cFTP::RutaAbsoluta(const QString& remoto) const {
    QString r = remoto.trimmed();
    if (r.startsWith(u'/')) return r;
    QString base = dirActual_;
    if (!base.endsWith(u'/')) base += u'/';
    return base + r;
}

QString cFTP::UrlArchivo(const QString& remoto) const {
    return QStringLiteral("ftp://%1:%2").arg(servidor_).arg(puerto_) + Encerrar(RutaAbsoluta(remoto));
}

namespace {
size_t Descartar(char*, size_t tam, size_t n, void*) { return tam * n; }

// A handle with the connection's settings; the caller adds the operation.
bool Preparar(cFTP::Sesion& s, const QString& url, const QString& usuario, const QString& clave,
              bool pasivo, const QVariant& proxy, const QVariant& sinProxy) {
    s.h = curl_easy_init();
    if (!s.h) return false;
    curl_easy_setopt(s.h, CURLOPT_URL, url.toUtf8().constData());
    curl_easy_setopt(s.h, CURLOPT_USERNAME, usuario.toUtf8().constData());
    curl_easy_setopt(s.h, CURLOPT_PASSWORD, clave.toUtf8().constData());
    curl_easy_setopt(s.h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(s.h, CURLOPT_CONNECTTIMEOUT, 30L);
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
}  // namespace

#define KAL_PREPARAR(s, url) \
    Preparar(s, url, usuario_, clave_, pasivoConexion_, pProxyName, pProxyPass)

bool cFTP::OpenConnection(const QString& sServer, const QString& sUser, const QString& sPassword,
                          const QVariant& sPort) {
    CloseConnection();
    bool ok = false;
    const qlonglong p = sPort.toLongLong(&ok);
    // Every TCP port is accepted, 32768 to 65535 included; anything else is refused.
    if (!ok || p < 1 || p > 65535) throw std::out_of_range("OpenConnection: puerto fuera de rango");
    servidor_ = sServer.trimmed();
    usuario_ = sUser;
    clave_ = sPassword;
    puerto_ = static_cast<int>(p);
    pasivoConexion_ = pasivo_;
    Sesion s;
    if (!KAL_PREPARAR(s, QStringLiteral("ftp://%1:%2/").arg(servidor_).arg(puerto_))) return false;
    curl_easy_setopt(s.h, CURLOPT_NOBODY, 1L);
    const CURLcode r = curl_easy_perform(s.h);
    if (r != CURLE_OK) {
        RegistrarErrorFTP(r, QStringLiteral("InternetConnect"), &s);
        return false;
    }
    dirActual_ = QStringLiteral("/");
    for (const QString& l : s.respuestas)
        if (l.startsWith(u"257")) {
            const QString d = DirectorioDeRespuesta(l);
            if (!d.isEmpty()) dirActual_ = d;
        }
    conectado_ = true;
    return true;
}

void cFTP::CloseConnection() { conectado_ = false; }

// Runs the given command in the current remote folder.
bool cFTP::Comando(const QString& orden, const QString& contexto) {
    Sesion s;
    if (!conectado_) {
        ultimoError_ = contexto + QStringLiteral(" error code: ") +
                       QString::number(static_cast<int>(CURLE_COULDNT_CONNECT)) +
                       QStringLiteral(" Message: not connected");
        return false;
    }
    if (!KAL_PREPARAR(s, QStringLiteral("ftp://%1:%2/").arg(servidor_).arg(puerto_))) return false;
    curl_easy_setopt(s.h, CURLOPT_NOBODY, 1L);
    s.Orden(QStringLiteral("CWD ") + dirActual_);
    s.Orden(orden);
    curl_easy_setopt(s.h, CURLOPT_QUOTE, s.ordenes);
    const CURLcode r = curl_easy_perform(s.h);
    if (r != CURLE_OK) {
        RegistrarErrorFTP(r, contexto, &s);
        return false;
    }
    return true;
}

bool cFTP::RenameFTPFile(const QString& sExisting, const QString& sNewName) {
    if (!conectado_) return Comando({}, QStringLiteral("RenameFTPFile"));
    Sesion s;
    if (!KAL_PREPARAR(s, QStringLiteral("ftp://%1:%2/").arg(servidor_).arg(puerto_))) return false;
    curl_easy_setopt(s.h, CURLOPT_NOBODY, 1L);
    s.Orden(QStringLiteral("CWD ") + dirActual_);
    s.Orden(QStringLiteral("RNFR ") + sExisting);
    s.Orden(QStringLiteral("RNTO ") + sNewName);
    curl_easy_setopt(s.h, CURLOPT_QUOTE, s.ordenes);
    const CURLcode r = curl_easy_perform(s.h);
    if (r != CURLE_OK) {
        RegistrarErrorFTP(r, QStringLiteral("RenameFTPFile"), &s);
        return false;
    }
    return true;
}

bool cFTP::CreateFTPDirectory(const QString& sDirectory) {
    return Comando(QStringLiteral("MKD ") + sDirectory, QStringLiteral("CreateFTPDirectory"));
}

bool cFTP::RemoveFTPDirectory(const QString& sDirectory) {
    return Comando(QStringLiteral("RMD ") + sDirectory, QStringLiteral("RemoveFTPDirectory"));
}

bool cFTP::DeleteFTPFile(const QString& sRemote) {
    return Comando(QStringLiteral("DELE ") + sRemote, QStringLiteral("DeleteFTPFile"));
}

bool cFTP::CambiarDirectorio(const QString& sDir, bool registrar) {
    const QString contexto = QStringLiteral("FtpSetCurrentDirectory");
    if (!conectado_) {
        if (registrar) Comando({}, contexto);
        return false;
    }
    Sesion s;
    if (!KAL_PREPARAR(s, QStringLiteral("ftp://%1:%2/").arg(servidor_).arg(puerto_))) return false;
    curl_easy_setopt(s.h, CURLOPT_NOBODY, 1L);
    s.Orden(QStringLiteral("CWD ") + dirActual_);
    s.Orden(QStringLiteral("CWD ") + sDir);
    s.Orden(QStringLiteral("PWD"));
    curl_easy_setopt(s.h, CURLOPT_QUOTE, s.ordenes);
    const CURLcode r = curl_easy_perform(s.h);
    if (r != CURLE_OK) {
        if (registrar) RegistrarErrorFTP(r, contexto, &s);
        return false;
    }
    for (auto it = s.respuestas.rbegin(); it != s.respuestas.rend(); ++it)
        if (it->startsWith(u"257")) {
            const QString d = DirectorioDeRespuesta(*it);
            if (!d.isEmpty()) dirActual_ = d;
            break;
        }
    return true;
}

bool cFTP::SetFTPDirectory(const QString& sDir) { return CambiarDirectorio(sDir, true); }

QString cFTP::GetFTPDirectory() {
    if (!conectado_) {
        Comando({}, QStringLiteral("FtpGetCurrentDirectory"));
        return {};
    }
    return dirActual_;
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

int32_t cFTP::GetFTPFileSize(const QString& sFile) {
    const QString contexto = QStringLiteral("FtpFindFirstFile");
    if (!conectado_) {
        Comando({}, contexto);
        return -2;
    }
    Sesion s;
    if (!KAL_PREPARAR(s, UrlArchivo(sFile))) return -2;
    curl_easy_setopt(s.h, CURLOPT_NOBODY, 1L);
    const CURLcode r = curl_easy_perform(s.h);
    if (r == CURLE_REMOTE_FILE_NOT_FOUND) return -1;
    if (r != CURLE_OK) {
        RegistrarErrorFTP(r, contexto, &s);
        return -2;
    }
    curl_off_t tam = -1;
    curl_easy_getinfo(s.h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &tam);
    if (tam < 0) return -1;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(tam) & 0xFFFFFFFFu));
}

namespace {

// Upload source: hands the file to the server 255 bytes at a time.
struct Subida {
    QFile* archivo = nullptr;
    int32_t total = 0;
    int32_t enviados = 0;
    bool porBloques = false;
    QProgressBar* barra = nullptr;
    std::function<void(int32_t&, int32_t&)>* avisar = nullptr;
};

size_t LeerSubida(char* buf, size_t tam, size_t n, void* usuario) {
    auto* u = static_cast<Subida*>(usuario);
    const size_t max = tam * n;
    if (!u->porBloques) {
        const qint64 leidos = u->archivo->read(buf, static_cast<qint64>(max));
        return leidos < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(leidos);
    }
    const size_t pedir = std::min<size_t>(max, kBloque);
    const qint64 leidos = u->archivo->read(buf, static_cast<qint64>(pedir));
    if (leidos < 0) return CURL_READFUNC_ABORT;
    if (leidos == kBloque) {
        DejarCorrerEventos();
        u->enviados += kBloque;
        if (u->barra) u->barra->setValue(u->enviados);
        if (u->avisar && *u->avisar) {
            int32_t a = u->enviados, b = u->total;
            (*u->avisar)(a, b);
        }
    }
    return static_cast<size_t>(leidos);
}

// Download target: writes what arrives and reports every full block of 255 bytes.
struct Bajada {
    QFile* archivo = nullptr;
    int32_t total = 0;
    int64_t recibidos = 0;
    int64_t avisados = 0;
    bool porBloques = false;
    QProgressBar* barra = nullptr;
    std::function<void(int32_t&, int32_t&)>* avisar = nullptr;
};

size_t EscribirBajada(char* datos, size_t tam, size_t n, void* usuario) {
    auto* b = static_cast<Bajada*>(usuario);
    const size_t largo = tam * n;
    if (b->archivo->write(datos, static_cast<qint64>(largo)) != static_cast<qint64>(largo)) return 0;
    b->recibidos += static_cast<int64_t>(largo);
    if (b->porBloques) {
        const int64_t completos = (b->total / kBloque) * kBloque;
        while (b->avisados + kBloque <= std::min<int64_t>(b->recibidos, completos)) {
            b->avisados += kBloque;
            DejarCorrerEventos();
            if (b->avisar && *b->avisar) {
                int32_t x = static_cast<int32_t>(b->avisados), y = b->total;
                (*b->avisar)(x, y);
            }
            if (b->barra) b->barra->setValue(static_cast<int>(b->avisados));
        }
    }
    return largo;
}

}  // namespace

bool cFTP::FTPUploadFile(const QString& sLocal, const QString& sRemote) {
    const QString local = sLocal.trimmed(), remoto = sRemote.trimmed();
    if (local.isEmpty() || remoto.isEmpty()) return false;
    const QString contexto = QStringLiteral("FtpOpenFile:PutFile");
    if (!conectado_) return Comando({}, contexto);
    QFile archivo(local);
    if (!archivo.open(QIODevice::ReadOnly)) {
        ultimoError_ = contexto + QStringLiteral(" error code: 0 Message: cannot read the local file ") + local;
        return false;
    }
    Subida u;
    u.archivo = &archivo;
    u.total = static_cast<int32_t>(archivo.size());
    u.porBloques = true;
    u.avisar = &FileTransferProgress;
    u.barra = BarraDeProgreso();
    if (u.barra) {
        u.barra->setMaximum(u.total);
        u.barra->setMinimum(0);
        u.barra->setValue(0);
    }
    Sesion s;
    if (!KAL_PREPARAR(s, UrlArchivo(remoto))) return false;
    curl_easy_setopt(s.h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(s.h, CURLOPT_READFUNCTION, &LeerSubida);
    curl_easy_setopt(s.h, CURLOPT_READDATA, &u);
    curl_easy_setopt(s.h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(archivo.size()));
    curl_easy_setopt(s.h, CURLOPT_TRANSFERTEXT, tipoTransferencia_ == 1 ? 1L : 0L);
    const CURLcode r = curl_easy_perform(s.h);
    if (r != CURLE_OK) {
        RegistrarErrorFTP(r, u.enviados > 0 ? QStringLiteral("InternetWriteFile") : contexto, &s);
        return false;
    }
    u.enviados = u.total;
    if (FileTransferProgress) {
        int32_t a = u.enviados, b = u.enviados;
        FileTransferProgress(a, b);
    }
    return true;
}

bool cFTP::FTPDownloadFile(const QString& sLocal, const QString& sRemote) {
    const QString local = sLocal.trimmed(), remoto = sRemote.trimmed();
    if (local.isEmpty() || remoto.isEmpty()) return false;
    const int32_t tam = GetFTPFileSize(remoto);
    if (tam <= 0) return false;
    const QString contexto = QStringLiteral("FtpOpenFile:GetFile");
    // The local file is written whole: an older, longer file does not keep its tail.
    QFile archivo(local);
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ultimoError_ = contexto + QStringLiteral(" error code: 0 Message: cannot write the local file ") + local;
        return false;
    }
    Bajada b;
    b.archivo = &archivo;
    b.total = tam;
    b.porBloques = true;
    b.avisar = &FileTransferProgress;
    b.barra = BarraDeProgreso();
    if (b.barra) {
        b.barra->setMaximum(b.total);
        b.barra->setMinimum(0);
        b.barra->setValue(0);
    }
    Sesion s;
    if (!KAL_PREPARAR(s, UrlArchivo(remoto))) return false;
    curl_easy_setopt(s.h, CURLOPT_WRITEFUNCTION, &EscribirBajada);
    curl_easy_setopt(s.h, CURLOPT_WRITEDATA, &b);
    curl_easy_setopt(s.h, CURLOPT_TRANSFERTEXT, tipoTransferencia_ == 1 ? 1L : 0L);
    const CURLcode r = curl_easy_perform(s.h);
    archivo.close();
    if (r != CURLE_OK) {
        RegistrarErrorFTP(r, b.recibidos > 0 ? QStringLiteral("InternetReadFile") : contexto, &s);
        return false;
    }
    if (FileTransferProgress) {
        int32_t x = static_cast<int32_t>(b.recibidos), y = x;
        FileTransferProgress(x, y);
    }
    return true;
}

bool cFTP::SimpleFTPPutFile(const QString& sLocal, const QString& sRemote) {
    const QString contexto = QStringLiteral("SimpleFtpPutFile");
    if (!conectado_) return Comando({}, contexto);
    QFile archivo(sLocal);
    if (!archivo.open(QIODevice::ReadOnly)) {
        ultimoError_ = contexto + QStringLiteral(" error code: 0 Message: cannot read the local file ") + sLocal;
        return false;
    }
    Subida u;
    u.archivo = &archivo;
    Sesion s;
    if (!KAL_PREPARAR(s, UrlArchivo(sRemote))) return false;
    curl_easy_setopt(s.h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(s.h, CURLOPT_READFUNCTION, &LeerSubida);
    curl_easy_setopt(s.h, CURLOPT_READDATA, &u);
    curl_easy_setopt(s.h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(archivo.size()));
    curl_easy_setopt(s.h, CURLOPT_TRANSFERTEXT, tipoTransferencia_ == 1 ? 1L : 0L);
    const CURLcode r = curl_easy_perform(s.h);
    if (r != CURLE_OK) {
        RegistrarErrorFTP(r, contexto, &s);
        return false;
    }
    return true;
}

bool cFTP::SimpleFTPGetFile(const QString& sLocal, const QString& sRemote) {
    const QString contexto = QStringLiteral("SimpleFtpGetFile");
    if (!conectado_) return Comando({}, contexto);
    // Received into a side file first, so a failed transfer leaves the local file as it was.
    const QString temporal = sLocal + QStringLiteral(".part");
    QFile archivo(temporal);
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ultimoError_ = contexto + QStringLiteral(" error code: 0 Message: cannot write the local file ") + sLocal;
        return false;
    }
    Bajada b;
    b.archivo = &archivo;
    Sesion s;
    if (!KAL_PREPARAR(s, UrlArchivo(sRemote))) return false;
    curl_easy_setopt(s.h, CURLOPT_WRITEFUNCTION, &EscribirBajada);
    curl_easy_setopt(s.h, CURLOPT_WRITEDATA, &b);
    curl_easy_setopt(s.h, CURLOPT_TRANSFERTEXT, tipoTransferencia_ == 1 ? 1L : 0L);
    const CURLcode r = curl_easy_perform(s.h);
    archivo.close();
    if (r != CURLE_OK) {
        QFile::remove(temporal);
        RegistrarErrorFTP(r, contexto, &s);
        return false;
    }
    QFile::remove(sLocal);
    return QFile::rename(temporal, sLocal);
}

namespace {
size_t AcumularTexto(char* datos, size_t tam, size_t n, void* usuario) {
    static_cast<QByteArray*>(usuario)->append(datos, static_cast<qsizetype>(tam * n));
    return tam * n;
}
}  // namespace

cDirList* cFTP::GetDirectoryListing(const QString& sFilter) {
    directorio_.reset();
    const QString contexto = QStringLiteral("FtpFindFirstFile");
    if (!conectado_) {
        Comando({}, contexto);
        return nullptr;
    }
    Sesion s;
    if (!KAL_PREPARAR(s, QStringLiteral("ftp://%1:%2/").arg(servidor_).arg(puerto_))) return nullptr;
    QByteArray texto;
    s.Orden(QStringLiteral("CWD ") + dirActual_);
    curl_easy_setopt(s.h, CURLOPT_QUOTE, s.ordenes);
    curl_easy_setopt(s.h, CURLOPT_CUSTOMREQUEST, "MLSD");
    curl_easy_setopt(s.h, CURLOPT_WRITEFUNCTION, &AcumularTexto);
    curl_easy_setopt(s.h, CURLOPT_WRITEDATA, &texto);
    const CURLcode r = curl_easy_perform(s.h);
    if (r != CURLE_OK) {
        RegistrarErrorFTP(r, contexto, &s);
        return nullptr;
    }
    auto lista = std::make_unique<cDirList>();
    for (const QByteArray& crudo : texto.split('\n')) {
        const QString linea = QString::fromUtf8(crudo).remove(u'\r');
        const int sep = linea.indexOf(u' ');
        if (sep < 0) continue;
        const QString nombre = linea.mid(sep + 1);
        QString tipo;
        qint64 tam = 0;
        QDateTime fecha;
        for (const QString& dato : linea.left(sep).split(u';', Qt::SkipEmptyParts)) {
            const int igual = dato.indexOf(u'=');
            if (igual < 0) continue;
            const QString clave = dato.left(igual).toLower(), valor = dato.mid(igual + 1);
            if (clave == u"type") tipo = valor.toLower();
            else if (clave == u"size") tam = valor.toLongLong();
            else if (clave == u"modify") {
                QDateTime t = QDateTime::fromString(valor.left(14), QStringLiteral("yyyyMMddHHmmss"));
                t.setTimeSpec(Qt::UTC);
                fecha = t.toLocalTime();
            }
        }
        if (tipo == u"cdir" || tipo == u"pdir" || nombre.isEmpty()) continue;
        if (!CoincideFiltro(nombre, sFilter)) continue;
        // Names that differ only in letter case share one key: the first one is kept.
        if (lista->Contiene(nombre)) continue;
        const int32_t atributos = tipo == u"dir" ? 0x10 : 0x80;
        lista->Add(atributos, fecha, fecha, fecha,
                   static_cast<int32_t>(static_cast<uint32_t>(static_cast<quint64>(tam) & 0xFFFFFFFFu)), nombre);
    }
    if (lista->Count() == 0) return nullptr;
    directorio_ = std::move(lista);
    return directorio_.get();
}
