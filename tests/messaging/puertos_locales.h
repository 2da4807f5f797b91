#pragma once
// Ports of 127.0.0.1 for the servers the tests start: a free one, and whether a
// server already accepts connections on one.
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <cstdint>
#include <deque>
#include <mutex>

namespace puertos_locales {

namespace detalle {
// Whether nothing listens on 127.0.0.1:`puerto` (a bind without SO_REUSEADDR succeeds).
inline bool Libre(int puerto) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(puerto));
    const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}
}  // namespace detalle

// A port for a server a test starts. Test programs run side by side: a port asked
// of the kernel and let go may be handed to another program before this one's server
// listens there, and the test then talks to the other program's server. So each port
// is taken under a lock of its own, shared by every test program of this user, and
// held until well after its server listens (the last 64 taken stay held); once the
// server listens, the bind check keeps others off it. The ports lie below the
// kernel's range for outgoing connections, so no client's connection takes one.
inline int PuertoLibre() {
    static std::mutex m;
    static std::deque<int> tomados;  // lock descriptors held, oldest first
    std::lock_guard<std::mutex> l(m);
    const QByteArray carpeta =
        QFile::encodeName(QDir::tempPath() + QStringLiteral("/kaldorine-puertos-") + QString::number(::getuid()));
    ::mkdir(carpeta.constData(), 0700);
    for (int intento = 0; intento < 4000; ++intento) {
        const int puerto = 20000 + static_cast<int>(QRandomGenerator::global()->bounded(12000));
        const QByteArray ruta = carpeta + '/' + QByteArray::number(puerto);
        const int fd = ::open(ruta.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0) break;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !detalle::Libre(puerto)) {
            ::close(fd);
            continue;
        }
        tomados.push_back(fd);
        if (tomados.size() > 64) {
            ::close(tomados.front());
            tomados.pop_front();
        }
        return puerto;
    }
    // No lock folder: a port the kernel hands out.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t largo = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &largo);
    ::close(s);
    return ntohs(a.sin_port);
}

inline bool Acepta(int puerto) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(puerto));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// Waits until the server started in `servidor` accepts connections on `puerto` (true)
// or ends (false). The server's start is the event waited for: it is looked for again
// as soon as the process reports anything or a moment has passed, for as long as a
// loaded machine may need to start an interpreter; the limit is only a guard against a
// server that hangs before it listens.
inline bool EsperarQueAcepte(QProcess& servidor, int puerto) {
    if (!servidor.waitForStarted(-1) && servidor.state() != QProcess::Running) return false;
    const QDeadlineTimer guarda(std::chrono::minutes(3));
    while (servidor.state() == QProcess::Running && !guarda.hasExpired()) {
        if (Acepta(puerto)) return true;
        servidor.waitForFinished(50);  // returns at once when the server ends
    }
    return false;
}

}  // namespace puertos_locales
