#include "platform/escritura_segura.h"

#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

EscrituraSegura::EscrituraSegura(const QString& destino) : destino_(destino) {}

EscrituraSegura::~EscrituraSegura() {
    if (!confirmado_) Descartar();
}

bool EscrituraSegura::Abrir() {
    if (destino_.isEmpty() || archivo_.isOpen()) return false;
    const QFileInfo info(destino_);
    const QString carpeta = info.path();
    for (int intento = 0; intento < 16; ++intento) {
        const QString nombre = QStringLiteral(".%1.%2.part")
                                   .arg(info.fileName())
                                   .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        const QString ruta = carpeta + u'/' + nombre;
        const QByteArray nativa = QFile::encodeName(ruta);
        // O_EXCL with O_CREAT never opens an existing name, a link included.
        const int fd = ::open(nativa.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        if (!archivo_.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            ::unlink(nativa.constData());
            return false;
        }
        temporal_ = ruta;
        return true;
    }
    return false;
}

bool EscrituraSegura::Confirmar() {
    if (!archivo_.isOpen() || temporal_.isEmpty()) return false;
    bool ok = archivo_.flush() && archivo_.error() == QFileDevice::NoError;
    if (ok) {
        // The file it replaces keeps its permissions.
        struct stat st {};
        if (::lstat(QFile::encodeName(destino_).constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::fchmod(archivo_.handle(), st.st_mode & 07777);
        ok = ::fsync(archivo_.handle()) == 0;
    }
    archivo_.close();
    ok = ok && archivo_.error() == QFileDevice::NoError;
    if (ok)
        ok = ::rename(QFile::encodeName(temporal_).constData(), QFile::encodeName(destino_).constData()) == 0;
    if (!ok) {
        Descartar();
        return false;
    }
    confirmado_ = true;
    temporal_.clear();
    return true;
}

void EscrituraSegura::Descartar() {
    if (archivo_.isOpen()) archivo_.close();
    if (!temporal_.isEmpty()) ::unlink(QFile::encodeName(temporal_).constData());
    temporal_.clear();
}

bool CopiarSinEnlaces(const QString& origen, const QString& destino) {
    QFile fuente(origen);
    if (!fuente.open(QIODevice::ReadOnly)) return false;
    EscrituraSegura e(destino);
    if (!e.Abrir()) return false;
    char buf[64 * 1024];
    for (;;) {
        const qint64 n = fuente.read(buf, sizeof buf);
        if (n < 0) return false;
        if (n == 0) break;
        if (e.Archivo().write(buf, n) != n) return false;
    }
    return e.Confirmar();
}

bool GuardarImagenSinEnlaces(const QImage& imagen, const QString& destino, const char* formato, int calidad) {
    if (imagen.isNull()) return false;
    EscrituraSegura e(destino);
    if (!e.Abrir()) return false;
    if (!imagen.save(&e.Archivo(), formato, calidad)) return false;
    return e.Confirmar();
}

bool EscribirSinEnlaces(const QString& destino, const QByteArray& datos) {
    EscrituraSegura e(destino);
    if (!e.Abrir()) return false;
    if (e.Archivo().write(datos) != datos.size()) return false;
    return e.Confirmar();
}
