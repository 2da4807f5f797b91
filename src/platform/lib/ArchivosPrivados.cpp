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

bool AbrirSinEnlaces(QFile& archivo, bool agregar) {
    const QByteArray ruta = QFile::encodeName(archivo.fileName());
    if (ruta.isEmpty()) return false;
    const int fd = ::open(ruta.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (agregar ? O_APPEND : 0),
                          0666);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (!agregar && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return false;
    }
    const int banderas = ::fcntl(fd, F_GETFL);
    if (banderas >= 0) ::fcntl(fd, F_SETFL, banderas & ~O_NONBLOCK);
    const QIODevice::OpenMode modo = agregar ? (QIODevice::WriteOnly | QIODevice::Append) : QIODevice::WriteOnly;
    if (!archivo.open(fd, modo, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool CrearDeNuevo(QFile& archivo) {
    const QByteArray ruta = QFile::encodeName(archivo.fileName());
    if (ruta.isEmpty()) return false;
    struct stat st {};
    if (::lstat(ruta.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode) || ::unlink(ruta.constData()) != 0) return false;
    }
    const int fd = ::open(ruta.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    if (!archivo.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

}  // namespace archivos_privados
