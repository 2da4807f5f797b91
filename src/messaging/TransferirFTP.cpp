#include "messaging/TransferirFTP.h"

#include "core/Errores.h"
#include "platform/escritura_segura.h"
#include "messaging/ModNotificacion.h"
#include "messaging/cFTP.h"
#include "messaging/frmMainFTP.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/error.h"
#include "platform/lib/ArchivosPrivados.h"
#include "platform/lib/Texto1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLabel>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr uint8_t kOpacidad = 220;
constexpr int16_t kPaso = 5;
constexpr int16_t kAncho = 6375;
constexpr int16_t kAlto = 2190;

void DejarCorrerEventos() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

bool Igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString& UltimoError() {
    static QString e;
    return e;
}

// A name as the notification window can show it: control characters as "?".
QString Visible(QString n) {
    for (QChar& c : n)
        if (c.category() == QChar::Other_Control) c = u'?';
    return n;
}

// State of one job.
struct Trabajo {
    QString download, server, usuario, password, puerto, archivo, dirWeb, dirDestino, proxy, proxyPass;
    std::unique_ptr<cFTP> ftp;
    bool conectado = false;
    QString lineaActual;
    int16_t* resultado = nullptr;
    QString error;  // the last failure of the job
    bool cancelado = false;  // the operator cancelled a transfer: the job ends

    void Fallo() {
        if (ftp) error = ftp->GetLastErrorMessage();
    }

    void MostrarPaso(const QString& titulo, const QString& linea1, const QString& linea2) {
        VentanaNotificacion().MostrarPaso(titulo, linea1, linea2);
    }

    void Ubicar() { UbicarNotificacion(VentanaNotificacion(), 0, kOpacidad, kPaso, kAncho, kAlto); }

    void CrearCarpetaDestino() {
        // Created as an ordinary folder: nothing later writes into a read-only one.
        if (dirDestino.isEmpty() || QFileInfo(dirDestino).isDir()) return;
        if (!QDir().mkpath(dirDestino))
            throw plataforma::ErrorVB(75, QStringLiteral("No se pudo crear la carpeta ") + dirDestino);
    }

    void ConectarServidor() {
        conectado = false;
        if (ftp->OpenConnection(server, usuario, password, puerto)) {
            conectado = true;
        } else if (!ftp->Cancelado()) {
            // The first server's failure is the one to report when the fallback fails too.
            const QString primero = ftp->GetLastErrorMessage();
            server = HostDocumentosLocal();
            if (ftp->OpenConnection(server, usuario, password, puerto))
                conectado = true;
            else
                error = primero;
        }
        if (!conectado) {
            if (ftp->Cancelado()) error = ftp->GetLastErrorMessage();
            return;
        }
        if (dirWeb.trimmed().isEmpty())
            dirWeb = QStringLiteral("/");
        else if (!dirWeb.startsWith(u'/'))
            dirWeb = u'/' + dirWeb;
        ftp->FtpCreaArbolDirectorios(dirWeb);
        ftp->SetFTPDirectory(dirWeb);
        CrearCarpetaDestino();
    }

    // Every local file of the destination folder (hidden ones included), in name order.
    QStringList ArchivosLocales() const {
        return QDir(dirDestino).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // The list file: in this user's work folder (where the attachment upload writes it),
    // else in the program folder; its name is matched ignoring case.
    QString RutaLista() const {
        QStringList carpetas;
        try {
            carpetas << CarpetaTrabajoFTP();
        } catch (const plataforma::ErrorVB&) {
            // no work folder: only the program folder
        }
        carpetas << plataforma::Entorno::CarpetaPrograma();
        for (const QString& carpeta : carpetas) {
            if (QFileInfo::exists(carpeta + archivo)) return carpeta + archivo;
            for (const QString& n : QDir(carpeta).entryList(QDir::Files))
                if (Igual(n, archivo)) return carpeta + n;
        }
        return carpetas.back() + archivo;
    }
};

// The job's error box: Abort, Retry, Ignore.
int CajaError(const Trabajo& t, const plataforma::ErrorVB& e) {
    const QString texto = QStringLiteral("Error ") + e.Description + QStringLiteral("\r\nArchivo:") + t.archivo +
                          QStringLiteral("\r\nDest: ") + t.dirDestino + QStringLiteral("\r\nimagen: ") + t.lineaActual +
                          QStringLiteral("\r\nDirWeb ") + t.dirWeb;
    return plataforma::MsgBox(texto, plataforma::vbAbortRetryIgnore, QStringLiteral("Atencion"));
}

// Runs the steps through the job's error box; false when the operator chose Abort.
bool Pasos(Trabajo& t, const std::vector<std::function<void()>>& pasos) {
    bool abandonado = false;
    plataforma::EjecutarPasos(pasos, [&](const plataforma::ErrorVB& e) {
        const int r = CajaError(t, e);
        if (r != plataforma::RespuestaReintentar && r != plataforma::RespuestaContinuar) abandonado = true;
        return r;
    });
    return !abandonado;
}

// Runs one step, turning the client's exceptions into the job's errors.
std::function<void()> Paso(std::function<void()> f) {
    return [f = std::move(f)]() {
        try {
            f();
        } catch (const plataforma::ErrorVB&) {
            throw;
        } catch (const std::exception& e) {
            throw plataforma::ErrorVB(5, QString::fromUtf8(e.what()));
        }
    };
}

bool SubirLista(Trabajo& t) {
    QStringList lineas;
    if (!Pasos(t, {Paso([&] {
                   t.archivo = t.RutaLista();
                   lineas = texto1252::LeerLineas(t.archivo);
               })}))
        return false;
    const int n = static_cast<int>(lineas.size());
    for (int i = 1; i <= n; ++i) {
        t.lineaActual = lineas[i - 1];
        const QString l = t.lineaActual;
        if (l.isEmpty()) continue;
        const QString cuenta = QStringLiteral("Subiendo %1 de %2").arg(i).arg(n);
        const bool seguir = Pasos(t, {Paso([&] {
                                          t.MostrarPaso(QStringLiteral("||FTP Subiendo||"), cuenta,
                                                        QStringLiteral("Subiendo ") + l);
                                          t.Ubicar();
                                          DejarCorrerEventos();
                                      }),
                                      Paso([&] {
                                          if (t.ftp->FTPUploadFile(t.dirDestino + l, l)) {
                                              *t.resultado = 0;
                                          } else {
                                              t.Fallo();
                                              t.MostrarPaso(QStringLiteral("||FTP Subiendo||"), cuenta,
                                                            QStringLiteral("** FALLO  ") + l);
                                              // The operator's "Cancelar" is not retried.
                                              if (t.ftp->Cancelado()) {
                                                  t.cancelado = true;
                                                  return;
                                              }
                                              // Nor a file the server lets be replaced only by
                                              // writing over it (no operator here to agree).
                                              if (t.ftp->ReemplazoInseguro()) {
                                                  t.Ubicar();
                                                  return;
                                              }
                                              t.ConectarServidor();
                                              if (t.conectado) {
                                                  t.MostrarPaso(QStringLiteral("||FTP Subiendo||"), cuenta,
                                                                QStringLiteral("** REINTENTANDO  ") + l);
                                                  if (t.ftp->FTPUploadFile(t.dirDestino + l, l)) {
                                                      *t.resultado = 0;
                                                      t.error.clear();
                                                      t.MostrarPaso(QStringLiteral("||FTP Subiendo||"), cuenta,
                                                                    QStringLiteral("** OK  ") + l);
                                                  } else {
                                                      t.Fallo();
                                                  }
                                              } else {
                                                  t.Fallo();
                                              }
                                          }
                                          t.Ubicar();
                                      }),
                                      Paso([] { DejarCorrerEventos(); })});
        if (!seguir) return false;
        if (t.cancelado) break;
    }
    t.lineaActual.clear();
    return true;
}

bool SubirTodos(Trabajo& t) {
    const QStringList archivos = t.ArchivosLocales();
    bool todos = true;
    for (const QString& f : archivos) {
        const bool seguir = Pasos(
            t, {Paso([&] {
                    t.MostrarPaso(QStringLiteral("||FTP Subiendo||"), QStringLiteral("Subiendo Información"),
                                  QStringLiteral("Subiendo ") + f);
                    t.Ubicar();
                    DejarCorrerEventos();
                }),
                Paso([&] {
                    if (t.ftp->FTPUploadFile(t.dirDestino + f, f)) return;
                    t.Fallo();
                    t.MostrarPaso(QStringLiteral("||FTP Subiendo||"), QStringLiteral("Subiendo "),
                                  QStringLiteral("** FALLO  ") + f);
                    if (t.ftp->Cancelado()) {
                        todos = false;
                        t.cancelado = true;
                        return;
                    }
                    if (t.ftp->ReemplazoInseguro()) {
                        todos = false;
                        t.Ubicar();
                        return;
                    }
                    t.ConectarServidor();
                    bool ok = false;
                    if (t.conectado) ok = t.ftp->FTPUploadFile(t.dirDestino + f, f);
                    if (!ok) {
                        todos = false;
                        t.Fallo();
                    }
                    t.Ubicar();
                }),
                Paso([] { DejarCorrerEventos(); })});
        if (!seguir) return false;
        if (t.cancelado) break;
    }
    if (todos) *t.resultado = 0;
    return true;
}

bool DescargarTodos(Trabajo& t) {
    struct Remoto {
        QString nombre;  // as listed: asked for so, blanks and all
        QString local;   // the local file's name: the listed one, trimmed
        int64_t tam = 0;
    };
    std::vector<Remoto> remotos;
    bool listado = true;
    if (!Pasos(t, {Paso([&] {
                   cDirList* d = t.ftp->GetDirectoryListing(QStringLiteral("*.*"));
                   listado = d || !t.ftp->ListadoFallido();
                   if (d)
                       for (const cDirItem& e : *d)
                           if (!e.Directory) remotos.push_back({e.Filename, e.Filename.trimmed(), e.FileSize});
               })}))
        return false;
    if (!listado) {
        t.Fallo();
        return true;  // Resultado stays -1
    }
    bool todos = true;
    // Local names already taken by a listed name: a later listed name that comes to the
    // same local name (" a.txt" after "a.txt") is not written over the first one.
    QHash<QString, QString> tomados;
    QStringList repetidos;
    for (const Remoto& r : remotos) {
        t.archivo = r.local;
        const auto fallo = [&](const QString& motivo) {
            todos = false;
            t.error = motivo;
            t.MostrarPaso(QStringLiteral("||FTP Descargando||"), QStringLiteral("Descargando Información"),
                          QStringLiteral("** FALLO  ") + Visible(r.nombre));
        };
        if (!Pasos(t, {Paso([&] {
                       // A name of the server's listing becomes a local path only when it is a
                       // plain file name: "../x" or "/x" would be written outside DIRDESTINO.
                       if (!NombreArchivoSimple(r.local)) {
                           fallo(QStringLiteral("El nombre \"") + Visible(r.nombre) +
                                 QStringLiteral("\" del servidor no es un nombre de archivo válido"));
                           return;
                       }
                       const auto primero = tomados.constFind(r.local);
                       if (primero != tomados.constEnd()) {
                           todos = false;
                           repetidos << QStringLiteral("\"") + Visible(r.nombre) + QStringLiteral("\" (") +
                                            Visible(r.local) + QStringLiteral(", de \"") + Visible(*primero) +
                                            QStringLiteral("\")");
                           t.MostrarPaso(QStringLiteral("||FTP Descargando||"), QStringLiteral("Descargando Información"),
                                         QStringLiteral("** FALLO  ") + Visible(r.nombre));
                           return;
                       }
                       tomados.insert(r.local, r.nombre);
                       const QString local = t.dirDestino + r.local;
                       // An empty remote file is written as an empty local file (the block
                       // download takes only files of some size).
                       if (r.tam == 0 && t.ftp->GetFTPFileSize(r.nombre) == 0) {
                           if (!EscribirSinEnlaces(local, {}))
                               fallo(QStringLiteral("No se puede escribir el archivo local ") + local);
                           return;
                       }
                       if (!t.ftp->FTPDownloadFile(local, r.nombre)) {
                           fallo(t.ftp->GetLastErrorMessage());
                           t.cancelado = t.ftp->Cancelado();
                       }
                   })}))
            return false;
        if (t.cancelado) break;
    }
    // The names left out for a local name already taken are all told, whatever failed after them.
    if (!repetidos.isEmpty())
        t.error = QStringLiteral("No se bajaron porque su nombre local ya era el de otro archivo del servidor: ") +
                  repetidos.join(QStringLiteral(", ")) + (t.error.isEmpty() ? QString() : QStringLiteral(". ") + t.error);
    if (todos) *t.resultado = 0;
    return true;
}

bool ArchivoUnico(Trabajo& t) {
    return Pasos(t, {Paso([&] {
                     bool ok = false;
                     if (Igual(t.download, QStringLiteral("SI"))) {
                         t.MostrarPaso(QStringLiteral("||FTP Descargando||"), QStringLiteral("Descargando Información"),
                                       QStringLiteral("Descargando ") + t.archivo);
                         t.Ubicar();
                         ok = t.ftp->FTPDownloadFile(t.dirDestino + t.archivo, t.archivo);
                     } else if (Igual(t.download, QStringLiteral("NO"))) {
                         t.MostrarPaso(QStringLiteral("||FTP Subiendo||"), QStringLiteral("Subiendo Información"),
                                       QStringLiteral("Subiendo ") + t.archivo);
                         t.Ubicar();
                         ok = t.ftp->FTPUploadFile(t.dirDestino + t.archivo, t.archivo);
                     } else if (Igual(t.download, QStringLiteral("BORRAR"))) {
                         ok = t.ftp->DeleteFTPFile(t.archivo);
                     }
                     if (ok)
                         *t.resultado = 0;
                     else
                         t.Fallo();
                 })});
}

void CerrarNotificacion() {
    if (NotificacionCargada()) UbicarNotificacion(VentanaNotificacion(), 1, kOpacidad, kPaso, kAncho, kAlto);
}

}  // namespace

std::optional<QString> LeerClaveFTP(const QString& parametros, const QString& clave) {
    qsizetype inicio = 0;
    while (inicio < parametros.size()) {
        const qsizetype fin = parametros.indexOf(u';', inicio);
        const QString par = parametros.mid(inicio, fin < 0 ? -1 : fin - inicio);
        const qsizetype igual = par.indexOf(u'=');
        if (igual >= 0 && Igual(par.left(igual).trimmed(), clave)) {
            if (fin < 0)
                throw plataforma::ErrorVB(5, QStringLiteral("El par ") + par.trimmed() +
                                                 QStringLiteral(" de los parámetros FTP no termina en \";\""));
            return par.mid(igual + 1);
        }
        if (fin < 0) break;
        inicio = fin + 1;
    }
    return std::nullopt;
}

QString CarpetaTrabajoFTP() { return archivos_privados::CarpetaPrivada(CarpetaTemporal()); }

QString UltimoErrorFTP() { return UltimoError(); }

QString HostDocumentosLocal() {
    return plataforma::Entorno::Variable(QStringLiteral("KALDORINE_DOCS_HOST_LOCAL")).trimmed();
}

void TransferirFTP(QString& Parametros, int16_t& Resultado) {
    Resultado = -1;
    gModoLote = 0;
    UltimoError().clear();
    if (Parametros.trimmed().isEmpty()) {
        MostrarVentanaFTP();
        return;
    }
    gModoLote = -1;
    Trabajo t;
    t.resultado = &Resultado;
    auto leer = [&](QString& destino, const char* clave) {
        return Paso([&destino, &Parametros, clave] {
            destino = LeerClaveFTP(Parametros, QString::fromLatin1(clave)).value_or(QString());
        });
    };
    const bool seguir =
        Pasos(t, {leer(t.download, "DOWNLOAD"), leer(t.server, "SERVER"), leer(t.usuario, "USUARIO"),
                  leer(t.password, "PASSWORD"), leer(t.puerto, "PUERTO"), leer(t.archivo, "ARCHIVO"),
                  leer(t.dirWeb, "DIRWEB"), leer(t.dirDestino, "DIRDESTINO"), leer(t.proxy, "PROXY"),
                  leer(t.proxyPass, "PROXYPASS"), Paso([&] {
                      t.ftp = std::make_unique<cFTP>();
                      if (t.puerto.trimmed().isEmpty()) t.puerto = QStringLiteral("21");
                      t.ftp->pProxyName = t.proxy;
                      t.ftp->pProxyPass = t.proxyPass;
                      t.ftp->SetModePassive();
                      t.ftp->SetTransferBinary();
                  }),
                  Paso([&] { t.ConectarServidor(); }), Paso([&] {
                      if (!t.conectado) return;
                      // A mode left through Abort has already answered the operator.
                      if (Igual(t.archivo, QStringLiteral("TODOS")))
                          Igual(t.download, QStringLiteral("SI")) ? DescargarTodos(t) : SubirTodos(t);
                      else if (Igual(t.archivo, QStringLiteral("ComandosI.txt")))
                          SubirLista(t);
                      else
                          ArchivoUnico(t);
                  })});
    // Abort leaves at once, but the windows of the job never stay behind.
    (void)seguir;
    if (!t.conectado && t.ftp && t.error.isEmpty()) t.Fallo();  // e.g. the port was refused
    UltimoError() = Resultado == 0 ? QString() : t.error;
    CerrarNotificacion();
    DescargarVentanaFTP();
}
