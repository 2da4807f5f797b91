#include "platform/lib/ArchivosPrivados.h"

#include "platform/error.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/Texto1252.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archivos_privados {

namespace {

bool EsPrivada(const QString& carpeta) {
    struct stat st {};
    const QByteArray c = QFile::encodeName(carpeta);
    if (::lstat(c.constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
}

QString SinBarraFinal(QString c) {
    while (c.size() > 1 && (c.endsWith('/') || c.endsWith('\\'))) c.chop(1);
    return c;
}

}  // namespace

QString CarpetaPrivada(const QString& carpetaDada) {
    using plataforma::ErrorVB;
    const QString carpeta = SinBarraFinal(gLibFunciones().NormalizarCarpeta(carpetaDada));
    if (EsPrivada(carpeta)) return gLibFunciones().NormalizarCarpeta(carpeta);
    const QString sub = carpeta + QStringLiteral("/kaldorine-") + QString::number(::geteuid());
    const QByteArray s = QFile::encodeName(sub);
    if (::mkdir(s.constData(), 0700) != 0 && errno != EEXIST)
        throw ErrorVB(texto1252::ErrAccesoRuta, QStringLiteral("No se puede crear la carpeta ") + sub);
    if (!EsPrivada(sub)) {
        // Ours but left open: close it.
        struct stat st {};
        if (::lstat(s.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
            ::chmod(s.constData(), 0700);  // ours, and lstat said it is no link
        if (!EsPrivada(sub))
            throw ErrorVB(texto1252::ErrAccesoRuta, QStringLiteral("La carpeta de trabajo no es privada: ") + sub);
    }
    return sub + QLatin1Char('/');
}

namespace {

// A file that may be written as it is: a plain file of this user with no other name.
bool EsPropioYUnico(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
}

void Motivo(QString* motivo, const QString& ruta, const char* porque) {
    if (motivo) *motivo = QStringLiteral("No se puede escribir el archivo ") + ruta + QString::fromUtf8(porque);
}

// Hands the descriptor to the file; closes it when the file does not take it.
bool Entregar(QFile& archivo, int fd, QIODevice::OpenMode modo, QString* motivo) {
    if (archivo.open(fd, modo, QFileDevice::AutoCloseHandle)) return true;
    ::close(fd);
    Motivo(motivo, archivo.fileName(), "");
    return false;
}

// Takes whatever stands under the name out of the folder and creates the file anew,
// exclusively (a name planted again meanwhile is taken out again, a few times).
int CrearExclusivo(const QByteArray& ruta, const QString& nombre, int banderas, QString* motivo) {
    for (int intento = 0; intento < 8; ++intento) {
        struct stat st {};
        if (::lstat(ruta.constData(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) {
                Motivo(motivo, nombre, ": en su lugar hay una carpeta");
                return -1;
            }
            if (::unlink(ruta.constData()) != 0 && errno != ENOENT) {
                Motivo(motivo, nombre,
                       ": lo que está en su lugar (un enlace, un archivo de otro usuario) no se puede quitar");
                return -1;
            }
        }
        const int fd = ::open(ruta.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | banderas, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) {
            Motivo(motivo, nombre, ": no se puede crear");
            return -1;
        }
    }
    Motivo(motivo, nombre, ": otro proceso pone algo en su lugar una y otra vez");
    return -1;
}

}  // namespace

bool AbrirSinEnlaces(QFile& archivo, bool agregar, QString* motivo) {
    const QString nombre = archivo.fileName();
    const QByteArray ruta = QFile::encodeName(nombre);
    if (ruta.isEmpty()) {
        Motivo(motivo, nombre, ": falta el nombre");
        return false;
    }
    const QIODevice::OpenMode modo = agregar ? (QIODevice::WriteOnly | QIODevice::Append) : QIODevice::WriteOnly;
    const int anexar = agregar ? O_APPEND : 0;
    struct stat st {};
    if (::lstat(ruta.constData(), &st) == 0 && EsPropioYUnico(st)) {
        // Opened without following a link, and looked at again once open: what was
        // opened is what may be written.
        const int fd = ::open(ruta.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | anexar);
        if (fd < 0 && errno != ENOENT && errno != ELOOP) {
            Motivo(motivo, nombre, ": no se puede abrir para escribir");
            return false;
        }
        if (fd >= 0) {
            struct stat abierto {};
            if (::fstat(fd, &abierto) == 0 && EsPropioYUnico(abierto)) {
                if (!agregar && ::ftruncate(fd, 0) != 0) {
                    ::close(fd);
                    Motivo(motivo, nombre, ": no se puede vaciar");
                    return false;
                }
                const int banderas = ::fcntl(fd, F_GETFL);
                if (banderas >= 0) ::fcntl(fd, F_SETFL, banderas & ~O_NONBLOCK);
                return Entregar(archivo, fd, modo, motivo);
            }
            ::close(fd);  // changed under the name meanwhile: taken out below
        }
    }
    const int fd = CrearExclusivo(ruta, nombre, anexar, motivo);
    return fd >= 0 && Entregar(archivo, fd, modo, motivo);
}

bool CrearDeNuevo(QFile& archivo, QString* motivo) {
    const QString nombre = archivo.fileName();
    const QByteArray ruta = QFile::encodeName(nombre);
    if (ruta.isEmpty()) {
        Motivo(motivo, nombre, ": falta el nombre");
        return false;
    }
    const int fd = CrearExclusivo(ruta, nombre, 0, motivo);
    return fd >= 0 && Entregar(archivo, fd, QIODevice::WriteOnly, motivo);
}

}  // namespace archivos_privados
