/*
 * Hands out numbered places for a group and a key, each held as a locked file in one folder that
 * lasts as long as its process keeps it. Turnos::Tomar gives the first place its process can lock,
 * and the Turno it returns keeps that lock along with a note stored in the file. On destruction
 * the Turno deletes its file only when the note is empty, so a place with a note outlives its
 * holder. Abandonados then picks up the unlocked places of a group that still carry a note.
 */
#include "platform/turnos.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plataforma {
namespace {

// Names a group or key in file names by the first 16 hex characters of the SHA-256 of its UTF-8
// text.
QString Huella(const QString& texto) {
    return QString::fromLatin1(QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

QByteArray LeerNota(int fd) {
    QByteArray nota;
    char buf[4096];
    off_t desde = 0;
    // Reads from offset 0 until end of file or until kNotaMaxima + 1 bytes are in, so an oversized
    // file reads as one byte past the maximum.
    while (nota.size() <= kNotaMaxima) {
        const size_t pedir = std::min<size_t>(sizeof buf, static_cast<size_t>(kNotaMaxima + 1 - nota.size()));
        const ssize_t n = ::pread(fd, buf, pedir, desde);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        nota.append(buf, static_cast<qsizetype>(n));
        desde += n;
    }
    return nota;
}

// Opens and locks the place's file; -1 when another process holds it, or it is missing
// and `crear` is false, or it cannot be used. A file its holder removed while this one
// waited for it is left for the one now under its name.
int AbrirYBloquear(const QString& ruta, bool crear) {
    const QByteArray r = QFile::encodeName(ruta);
    for (int intento = 0; intento < 8; ++intento) {
        // O_NOFOLLOW refuses a symbolic link in a place's name.
        const int fd = ::open(r.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (crear ? O_CREAT : 0), 0600);
        if (fd < 0) return -1;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return -1;
        }
        struct stat abierto {}, nombrado {};
        // The lock counts only if the name still leads to the locked file (same device and inode);
        // otherwise a holder unlinked it, and when creating, the next try opens the file now under
        // that name.
        if (::fstat(fd, &abierto) == 0 && ::lstat(r.constData(), &nombrado) == 0 && abierto.st_dev == nombrado.st_dev &&
            abierto.st_ino == nombrado.st_ino)
            return fd;
        ::close(fd);
        if (!crear) return -1;
    }
    return -1;
}

}  // namespace

Turno::Turno(int fd, QString ruta, int numero, QByteArray nota)
    : fd_(fd), ruta_(std::move(ruta)), numero_(numero), nota_(std::move(nota)) {}

Turno::~Turno() {
    if (fd_ < 0) return;
    // A place that holds no note has nothing for a successor.
    if (nota_.isEmpty()) ::unlink(QFile::encodeName(ruta_).constData());
    ::close(fd_);
}

bool Turno::Anotar(const QByteArray& nota) {
    if (fd_ < 0 || nota.size() > kNotaMaxima) return false;
    nota_ = nota;
    // Truncates first so a shorter note leaves no tail of the previous one.
    if (::ftruncate(fd_, 0) != 0) return false;
    qsizetype escrito = 0;
    while (escrito < nota.size()) {
        const ssize_t n = ::pwrite(fd_, nota.constData() + escrito, static_cast<size_t>(nota.size() - escrito), escrito);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        escrito += n;
    }
    return true;
}

void Turno::Cerrar() {
    if (fd_ < 0) return;
    ::unlink(QFile::encodeName(ruta_).constData());
    ::close(fd_);
    // With fd_ at -1, the destructor and a second Cerrar do nothing.
    fd_ = -1;
    nota_.clear();
}

Turnos::Turnos(QString carpeta) : carpeta_(std::move(carpeta)) {
    if (!carpeta_.endsWith(u'/')) carpeta_ += u'/';
    const QByteArray c = QFile::encodeName(carpeta_);
    // A folder that cannot be made leaves carpeta_ empty, and then Tomar and Abandonados find
    // nothing.
    if (::mkdir(c.constData(), 0700) != 0 && errno != EEXIST) carpeta_.clear();
}

std::unique_ptr<Turno> Turnos::Tomar(const QString& grupo, const QString& clave, int maximo) const {
    if (carpeta_.isEmpty()) return nullptr;
    const QString base = carpeta_ + Huella(grupo) + u'-' + Huella(clave) + u'-';
    // Example: with maximo 3 and places 1 and 2 locked elsewhere, place 3 is returned; a maximo
    // below 1 gives nullptr.
    for (int n = 1; n <= maximo; ++n) {
        const QString ruta = base + QString::number(n);
        const int fd = AbrirYBloquear(ruta, true);
        if (fd < 0) continue;
        return std::unique_ptr<Turno>(new Turno(fd, ruta, n, LeerNota(fd)));
    }
    return nullptr;
}

std::vector<std::unique_ptr<Turno>> Turnos::Abandonados(const QString& grupo) const {
    std::vector<std::unique_ptr<Turno>> r;
    if (carpeta_.isEmpty()) return r;
    const QString prefijo = Huella(grupo) + u'-';
    const QStringList nombres = QDir(carpeta_).entryList({prefijo + u'*'}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& nombre : nombres) {
        const QString ruta = carpeta_ + nombre;
        const int fd = AbrirYBloquear(ruta, false);
        if (fd < 0) continue;
        bool ok = false;
        // The number follows the last '-'; a name whose end is not a number gets 0.
        const int numero = nombre.section(u'-', -1).toInt(&ok);
        auto t = std::unique_ptr<Turno>(new Turno(fd, ruta, ok ? numero : 0, LeerNota(fd)));
        // An empty place (its holder ended before writing its note) goes as it is released.
        if (!t->Nota().isEmpty()) r.push_back(std::move(t));
    }
    return r;
}

}  // namespace plataforma
