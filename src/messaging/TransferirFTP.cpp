#include "messaging/TransferirFTP.h"

#include "core/Errores.h"
#include "platform/escritura_segura.h"
#include "messaging/ModNotificacion.h"
#include "messaging/TextoAjeno.h"
#include "messaging/cFTP.h"
#include "messaging/frmMainFTP.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/error.h"
#include "platform/lib/ArchivosPrivados.h"
#include "platform/lib/Texto1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>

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

// A name in the job's failure text: quoted (a quote inside it escaped), so that blanks at
// its ends show and no name passes for another entry, on one line.
QString Rotulo(const QString& nombre) { return NombreEntreComillas(nombre); }

// State of one job.
struct Trabajo {
    QString download, server, usuario, password, puerto, archivo, dirWeb, dirDestino, proxy, proxyPass;
    std::unique_ptr<cFTP> ftp;
    bool conectado = false;
    QString lineaActual;
    int16_t* resultado = nullptr;
    QString error;  // a failure of the job that is no file's: no server, no listing
    bool cancelado = false;  // the operator cancelled a transfer: the job ends

    // Every file the job failed, in the job's order. `orden` is the file's place in the
    // job, so that a step run again through the error box finds its own line.
    struct Fallido {
        int orden;
        QString rotulo;
        QString motivo;
    };
    std::vector<Fallido> fallidos;
    int orden = 0;  // the place of the file being transferred

    // The current file failed (its name as Rotulo gives it, or with more).
    void FalloDe(const QString& rotulo, const QString& motivo) {
        if (YaFallo())
            fallidos.back() = {orden, rotulo, motivo};
        else
            fallidos.push_back({orden, rotulo, motivo});
    }
    // The current file failed for the client's reason.
    void Fallo(const QString& nombre) { FalloDe(Rotulo(nombre), ftp ? ftp->GetLastErrorMessage() : QString()); }
    bool YaFallo() const { return !fallidos.empty() && fallidos.back().orden == orden; }
    // The current file went up after all (on its retry, or its step run again through
    // the error box).
    void Logrado() {
        if (YaFallo()) fallidos.pop_back();
    }
    // Every file that went up but left something on the server that the client could not
    // delete (its Aviso), in the job's order: no failure, but named.
    struct Avisado {
        int orden;
        QString rotulo;
        QString aviso;
    };
    std::vector<Avisado> avisos;
    // The current file went up (`nombre`): no longer among the failed files, and among
    // the noticed ones when its upload left something (the latest run of its step counts).
    void Subido(const QString& nombre) {
        Logrado();
        if (!avisos.empty() && avisos.back().orden == orden) avisos.pop_back();
        const QString aviso = ftp ? ftp->Aviso().trimmed() : QString();
        if (!aviso.isEmpty()) avisos.push_back({orden, Rotulo(nombre), aviso});
    }
    // The failure of the job that is no file's, for the client's reason.
    void FalloDelTrabajo() {
        if (ftp) error = ftp->GetLastErrorMessage();
    }
    // A file the job does not try, having been cancelled (or left through the error box)
    // before it: `orden_` is its place.
    void NoIntentado(int orden_, const QString& rotulo) {
        orden = orden_;
        FalloDe(rotulo, cancelado ? QStringLiteral("no se intentó porque se canceló el trabajo")
                                  : QStringLiteral("no se intentó porque el trabajo se interrumpió por un error"));
    }

    // The job's failure text: its own failure, one line per failed file, then one line
    // per file that went up leaving something on the server.
    QString TextoDeFallos() const {
        QStringList lineas;
        if (!error.isEmpty()) lineas << TextoAjeno(error);
        for (const Fallido& f : fallidos)
            lineas << f.rotulo + QStringLiteral(": ") +
                          (f.motivo.isEmpty() ? QStringLiteral("no se transfirió") : TextoAjeno(f.motivo));
        for (const Avisado& a : avisos) {
            // The client's notice is a sentence of its own ("El archivo subido quedó ..."):
            // here it follows "pero".
            QString aviso = TextoAjeno(a.aviso);
            if (aviso.size() > 1 && aviso[0].isUpper() && aviso[1].isLower()) aviso[0] = aviso[0].toLower();
            lineas << a.rotulo + QStringLiteral(": subió, pero ") + aviso;
        }
        return lineas.join(QStringLiteral("\r\n"));
    }

    // (its lines name files of a folder or of the server: each kept on its line)
    void MostrarPaso(const QString& titulo, const QString& linea1, const QString& linea2) {
        VentanaNotificacion().MostrarPaso(titulo, TextoAjeno(linea1), TextoAjeno(linea2));
    }

    void Ubicar() { UbicarNotificacion(VentanaNotificacion(), 0, kOpacidad, kPaso, kAncho, kAlto); }

    void CrearCarpetaDestino() {
        // Created as an ordinary folder: nothing later writes into a read-only one.
        if (dirDestino.isEmpty() || QFileInfo(dirDestino).isDir()) return;
        if (!QDir().mkpath(dirDestino))
            throw plataforma::ErrorVB(75, QStringLiteral("No se pudo crear la carpeta ") + dirDestino);
    }

    // Connects; when neither server answers, why (the first server's failure, or the
    // operator's cancel), else "".
    QString ConectarServidor() {
        conectado = false;
        QString porque;
        if (ftp->OpenConnection(server, usuario, password, puerto)) {
            conectado = true;
        } else if (!ftp->Cancelado()) {
            // The first server's failure is the one to report when the fallback fails too.
            porque = ftp->GetLastErrorMessage();
            server = HostDocumentosLocal();
            if (ftp->OpenConnection(server, usuario, password, puerto)) conectado = true;
        }
        if (!conectado) return ftp->Cancelado() ? ftp->GetLastErrorMessage() : porque;
        if (dirWeb.trimmed().isEmpty())
            dirWeb = QStringLiteral("/");
        else if (!dirWeb.startsWith(u'/'))
            dirWeb = u'/' + dirWeb;
        ftp->FtpCreaArbolDirectorios(dirWeb);
        ftp->SetFTPDirectory(dirWeb);
        CrearCarpetaDestino();
        return QString();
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
    // (each part on its own line: a name or a cause breaks none)
    const QString texto = QStringLiteral("Error ") + TextoAjeno(e.Description) + QStringLiteral("\r\nArchivo:") +
                          TextoAjeno(t.archivo) + QStringLiteral("\r\nDest: ") + TextoAjeno(t.dirDestino) +
                          QStringLiteral("\r\nimagen: ") + TextoAjeno(t.lineaActual) + QStringLiteral("\r\nDirWeb ") +
                          TextoAjeno(t.dirWeb);
    return plataforma::MsgBox(texto, plataforma::vbAbortRetryIgnore, QStringLiteral("Atencion"));
}

// Runs the steps through the job's error box; false when the operator chose Abort.
// `alDejar` gets the error of a step the operator left unfinished (Ignore or Abort).
bool Pasos(Trabajo& t, const std::vector<std::function<void()>>& pasos,
           const std::function<void(const QString&)>& alDejar = {}) {
    bool abandonado = false;
    plataforma::EjecutarPasos(pasos, [&](const plataforma::ErrorVB& e) {
        const int r = CajaError(t, e);
        if (r != plataforma::RespuestaReintentar && r != plataforma::RespuestaContinuar) abandonado = true;
        if (r != plataforma::RespuestaReintentar && alDejar) alDejar(e.Description);
        return r;
    });
    return !abandonado;
}

// For the steps of the current file: an error left in the error box fails it, unless a
// later step of it succeeds; where the file had failed already (the error came while it
// was being retried), its own failure is the one named.
std::function<void(const QString&)> DejadoDe(Trabajo& t, const QString& nombre) {
    return [&t, nombre](const QString& e) {
        if (!t.YaFallo()) t.FalloDe(Rotulo(nombre), e);
    };
}

// For a step of the job that no file's is: an error left in the error box is the job's failure.
std::function<void(const QString&)> DejadoDelTrabajo(Trabajo& t) {
    return [&t](const QString& e) {
        if (t.error.isEmpty()) t.error = e;
    };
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
    if (!Pasos(t,
               {Paso([&] {
                   t.archivo = t.RutaLista();
                   lineas = texto1252::LeerLineas(t.archivo);
               })},
               DejadoDelTrabajo(t)))
        return false;
    const int n = static_cast<int>(lineas.size());
    // The lines after the i-th, once the job ends there.
    const auto noIntentados = [&](int i) {
        for (int j = i + 1; j <= n; ++j)
            if (!lineas[j - 1].isEmpty()) t.NoIntentado(j, Rotulo(lineas[j - 1]));
    };
    for (int i = 1; i <= n; ++i) {
        t.lineaActual = lineas[i - 1];
        const QString l = t.lineaActual;
        if (l.isEmpty()) continue;
        const QString cuenta = QStringLiteral("Subiendo %1 de %2").arg(i).arg(n);
        t.orden = i;
        const bool seguir = Pasos(t, {Paso([&] {
                                          t.MostrarPaso(QStringLiteral("||FTP Subiendo||"), cuenta,
                                                        QStringLiteral("Subiendo ") + l);
                                          t.Ubicar();
                                          DejarCorrerEventos();
                                      }),
                                      Paso([&] {
                                          if (t.ftp->FTPUploadFile(t.dirDestino + l, l)) {
                                              *t.resultado = 0;
                                              t.Subido(l);
                                          } else {
                                              t.Fallo(l);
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
                                                      t.Subido(l);
                                                      t.MostrarPaso(QStringLiteral("||FTP Subiendo||"), cuenta,
                                                                    QStringLiteral("** OK  ") + l);
                                                  } else {
                                                      t.Fallo(l);
                                                  }
                                              } else {
                                                  t.Fallo(l);
                                              }
                                          }
                                          t.Ubicar();
                                      }),
                                      Paso([] { DejarCorrerEventos(); })},
                                  DejadoDe(t, l));
        if (!seguir || t.cancelado) noIntentados(i);
        if (!seguir) return false;
        if (t.cancelado) break;
    }
    t.lineaActual.clear();
    return true;
}

bool SubirTodos(Trabajo& t) {
    const QStringList archivos = t.ArchivosLocales();
    const auto noIntentados = [&](int i) {
        for (int j = i + 1; j <= archivos.size(); ++j) t.NoIntentado(j, Rotulo(archivos[j - 1]));
    };
    for (const QString& f : archivos) {
        ++t.orden;
        const int i = t.orden;
        const bool seguir = Pasos(
            t, {Paso([&] {
                    t.MostrarPaso(QStringLiteral("||FTP Subiendo||"), QStringLiteral("Subiendo Información"),
                                  QStringLiteral("Subiendo ") + f);
                    t.Ubicar();
                    DejarCorrerEventos();
                }),
                Paso([&] {
                    if (t.ftp->FTPUploadFile(t.dirDestino + f, f)) {
                        t.Subido(f);
                        return;
                    }
                    t.Fallo(f);
                    t.MostrarPaso(QStringLiteral("||FTP Subiendo||"), QStringLiteral("Subiendo "),
                                  QStringLiteral("** FALLO  ") + f);
                    if (t.ftp->Cancelado()) {
                        t.cancelado = true;
                        return;
                    }
                    if (t.ftp->ReemplazoInseguro()) {
                        t.Ubicar();
                        return;
                    }
                    t.ConectarServidor();
                    if (t.conectado && t.ftp->FTPUploadFile(t.dirDestino + f, f))
                        t.Subido(f);
                    else
                        t.Fallo(f);
                    t.Ubicar();
                }),
                Paso([] { DejarCorrerEventos(); })},
            DejadoDe(t, f));
        if (!seguir || t.cancelado) noIntentados(i);
        if (!seguir) return false;
        if (t.cancelado) break;
    }
    // Every file went up: none is among the job's failed files.
    if (t.fallidos.empty() && !t.cancelado) *t.resultado = 0;
    return true;
}

// The identity of a local file (its device and inode); nullopt when there is none.
std::optional<std::pair<quint64, quint64>> Identidad(const QString& ruta) {
    struct stat st {};
    if (::stat(QFile::encodeName(ruta).constData(), &st) != 0) return std::nullopt;
    return std::make_pair(static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino));
}

// How a listed name is written, for a name of the same text but other bytes.
QString Codificacion(const cDirItem& e) {
    bool utf8 = true;
    if (!e.NombreServidor.isEmpty()) TextoDelServidor(e.NombreServidor, &utf8);
    return utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252");
}

bool DescargarTodos(Trabajo& t) {
    struct Remoto {
        cDirItem entrada;  // asked for by its name's bytes, as listed
        QString local;     // the local file's name: the listed one, trimmed
    };
    std::vector<Remoto> remotos;
    bool listado = false;  // a listing left in the error box is none
    if (!Pasos(t,
               {Paso([&] {
                   remotos.clear();
                   cDirList* d = t.ftp->GetDirectoryListing(QStringLiteral("*.*"));
                   if (!d && t.ftp->ListadoFallido()) {
                       t.FalloDelTrabajo();
                       return;
                   }
                   // Every listed entry, those the listing's collection keeps as one with
                   // another (Factura.txt beside factura.txt, or a name in Windows-1252
                   // beside the same in UTF-8) included: each is fetched when its local
                   // name is its own, else named among those not fetched.
                   if (d)
                       for (cDirItem& e : t.ftp->EntradasDelListado())
                           if (!e.Directory) {
                               QString local = e.Filename.trimmed();
                               remotos.push_back({std::move(e), std::move(local)});
                           }
                   listado = true;
               })},
               DejadoDelTrabajo(t)))
        return false;
    if (!listado) return true;  // Resultado stays -1
    // Local names already taken by a listed name: a later listed name that comes to the
    // same local name (" a.txt" after "a.txt", or the same name in another encoding) is
    // not written over the first one. Nor is a name the local folder does not tell
    // apart from an earlier one (a folder that ignores letter case): the files written,
    // by their identity.
    QHash<QString, const Remoto*> tomados;
    QHash<std::pair<quint64, quint64>, const Remoto*> escritos;
    const auto noIntentados = [&](int i) {
        for (int j = i + 1; j <= static_cast<int>(remotos.size()); ++j)
            t.NoIntentado(j, Rotulo(remotos[j - 1].entrada.Filename));
    };
    for (const Remoto& r : remotos) {
        const QString& nombre = r.entrada.Filename;
        t.archivo = r.local;
        const int i = ++t.orden;
        const auto fallo = [&](const QString& motivo) {
            t.FalloDe(Rotulo(nombre), motivo);
            t.MostrarPaso(QStringLiteral("||FTP Descargando||"), QStringLiteral("Descargando Información"),
                          QStringLiteral("** FALLO  ") + nombre);
        };
        const auto repetido = [&](const Remoto& primero) {
            // Names of the same text tell their encodings.
            const bool mismoTexto = primero.entrada.Filename == nombre;
            const auto rotulo = [&](const Remoto& x) {
                return Rotulo(x.entrada.Filename) +
                       (mismoTexto ? QStringLiteral(" en ") + Codificacion(x.entrada) : QString());
            };
            t.FalloDe(rotulo(r), QStringLiteral("no se bajó porque su nombre local, ") + Rotulo(r.local) +
                                     QStringLiteral(", ya era el de otro archivo del servidor, ") + rotulo(primero));
            t.MostrarPaso(QStringLiteral("||FTP Descargando||"), QStringLiteral("Descargando Información"),
                          QStringLiteral("** FALLO  ") + nombre);
        };
        const bool seguir = Pasos(t, {Paso([&] {
                       // A name of the server's listing becomes a local path only when it is a
                       // plain file name: "../x" or "/x" would be written outside DIRDESTINO.
                       if (!NombreArchivoSimple(r.local)) {
                           fallo(QStringLiteral("no se bajó porque no es un nombre de archivo válido"));
                           return;
                       }
                       // (A step run again through the error box finds its own name.)
                       if (const auto primero = tomados.constFind(r.local);
                           primero != tomados.constEnd() && *primero != &r) {
                           repetido(**primero);
                           return;
                       }
                       const QString local = t.dirDestino + r.local;
                       if (const auto id = Identidad(local)) {
                           if (const auto primero = escritos.constFind(*id);
                               primero != escritos.constEnd() && *primero != &r) {
                               repetido(**primero);
                               return;
                           }
                       }
                       tomados.insert(r.local, &r);
                       const auto escrito = [&] {
                           if (const auto id = Identidad(local)) escritos.insert(*id, &r);
                       };
                       // An empty remote file is written as an empty local file (the block
                       // download takes only files of some size).
                       if (r.entrada.FileSize == 0 && t.ftp->GetFTPFileSize(r.entrada) == 0) {
                           if (EscribirSinEnlaces(local, {})) {
                               escrito();
                               t.Logrado();
                           } else {
                               fallo(QStringLiteral("No se puede escribir el archivo local ") + local);
                           }
                           return;
                       }
                       if (t.ftp->FTPDownloadFile(local, r.entrada)) {
                           escrito();
                           t.Logrado();
                       } else {
                           fallo(t.ftp->GetLastErrorMessage());
                           t.cancelado = t.ftp->Cancelado();
                       }
                   })},
                       DejadoDe(t, nombre));
        if (!seguir || t.cancelado) noIntentados(i);
        if (!seguir) return false;
        if (t.cancelado) break;
    }
    // Every listed file came down: none is among the job's failed files.
    if (t.fallidos.empty() && !t.cancelado) *t.resultado = 0;
    return true;
}

bool ArchivoUnico(Trabajo& t) {
    t.orden = 1;
    const QString nombre = t.archivo;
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
                     } else {
                         return;  // no such mode: nothing done, nothing failed
                     }
                     if (ok) {
                         *t.resultado = 0;
                         // (only an upload leaves a notice: the others clear it)
                         t.Subido(nombre);
                     } else {
                         t.Fallo(t.archivo);
                     }
                 })},
                 DejadoDe(t, nombre));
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
                  Paso([&] { t.error = t.ConectarServidor(); }), Paso([&] {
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
    if (!t.conectado && t.ftp && t.error.isEmpty()) t.FalloDelTrabajo();  // e.g. the port was refused
    UltimoError() = t.TextoDeFallos();
    CerrarNotificacion();
    DescargarVentanaFTP();
}
