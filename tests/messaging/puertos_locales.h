#pragma once
// Ports of 127.0.0.1 for the servers the tests start: a free one, and whether a
// server already accepts connections on one.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QProcess>

#include <cstdint>

namespace puertos_locales {

inline int PuertoLibre() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t l = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &l);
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
