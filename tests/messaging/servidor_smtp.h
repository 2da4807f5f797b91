#pragma once
// A real SMTP server on 127.0.0.1 (Debian's aiosmtpd, tests/messaging/servidor_smtp.py)
// in plain mode with one login, started by a test; what it received, one entry per
// message.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace servidor_smtp {

inline int PuertoLibre() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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

// Starts the server for the login `usuario` / `clave`, writing what it receives to
// `salida`; true once it accepts connections. The program reaches it through
// KALDORINE_SMTP_SERVIDOR and KALDORINE_SMTP_PUERTO, set here.
inline bool Iniciar(QProcess& servidor, const QString& salida, const QString& usuario, const QString& clave,
                    int& puerto) {
    puerto = PuertoLibre();
    QFile::remove(salida);
    servidor.setProgram(QStringLiteral("/usr/bin/python3"));
    servidor.setArguments({"-W", "ignore", qEnvironmentVariable("KAL_SOURCE_DIR") + "/tests/messaging/servidor_smtp.py",
                           "--puerto", QString::number(puerto), "--modo", "plano", "--salida", salida, "--usuario",
                           usuario, "--clave", clave});
    servidor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    servidor.start();
    if (!servidor.waitForStarted(10000)) return false;
    bool listo = false;
    for (int i = 0; i < 200 && !listo && servidor.state() == QProcess::Running; ++i) {
        listo = Acepta(puerto);
        if (!listo) QThread::msleep(50);
    }
    if (!listo) return false;
    qputenv("KALDORINE_SMTP_PUERTO", QByteArray::number(puerto));
    qputenv("KALDORINE_SMTP_SERVIDOR", "127.0.0.1");
    return true;
}

inline void Detener(QProcess& servidor) {
    if (servidor.state() != QProcess::NotRunning) {
        servidor.kill();
        servidor.waitForFinished(5000);
    }
    for (const char* v : {"KALDORINE_SMTP_SERVIDOR", "KALDORINE_SMTP_PUERTO", "KALDORINE_SMTP_TLS", "KALDORINE_SMTP_CA"})
        qunsetenv(v);
}

struct Recibido {
    QString de, login, datos;
    QStringList para;
};

inline std::vector<Recibido> Recibidos(const QString& salida) {
    std::vector<Recibido> r;
    QFile f(salida);
    if (!f.open(QIODevice::ReadOnly)) return r;
    for (const QByteArray& l : f.readAll().split('\n')) {
        if (l.trimmed().isEmpty()) continue;
        const QJsonObject o = QJsonDocument::fromJson(l).object();
        Recibido x;
        x.de = o["de"].toString();
        x.login = o["login"].toString();
        x.datos = o["datos"].toString();
        for (const auto& p : o["para"].toArray()) x.para << p.toString();
        r.push_back(x);
    }
    return r;
}

}  // namespace servidor_smtp
