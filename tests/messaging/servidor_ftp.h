#pragma once
// A real FTP server on 127.0.0.1 (Debian's pyftpdlib) started for each test, with
// one user whose home is the test's "servidor" folder, and a "local" folder.
#include "messaging/cFTP.h"
#include "support/soporte.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace servidor_ftp {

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

inline QByteArray Bytes(int n) {
    QByteArray b;
    for (int i = 0; i < n; ++i) b.append(static_cast<char>((i * 7 + 3) % 256));
    return b;
}

inline const QString kUsuario = QStringLiteral("envios");
inline const QString kClave = QStringLiteral("S3creta-Ftp");

class FtpReal : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        PruebaConCarpeta::SetUp();
        raiz_ = Ruta(QStringLiteral("servidor"));
        QDir().mkpath(raiz_);
        QDir().mkpath(Ruta(QStringLiteral("local")));
        puerto_ = PuertoLibre();
        // Debian's own interpreter, which carries the pyftpdlib package.
        servidor_.setProgram(QStringLiteral("/usr/bin/python3"));
        servidor_.setArguments({"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", QString::number(puerto_), "-d",
                                raiz_, "-w", "-u", kUsuario, "-P", kClave});
        servidor_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        servidor_.start();
        ASSERT_TRUE(servidor_.waitForStarted(10000));
        bool listo = false;
        for (int i = 0; i < 200 && !listo && servidor_.state() == QProcess::Running; ++i) {
            listo = Acepta(puerto_);
            if (!listo) QThread::msleep(50);
        }
        ASSERT_TRUE(listo) << "the FTP server did not start";
        gModoLote = 0;
    }
    void TearDown() override {
        servidor_.kill();
        servidor_.waitForFinished(5000);
        PruebaConCarpeta::TearDown();
    }
    bool Conectar(cFTP& f) {
        f.SetTransferBinary();
        f.SetModePassive();
        return f.OpenConnection(QStringLiteral("127.0.0.1"), kUsuario, kClave, puerto_);
    }
    QString EnServidor(const QString& r) const { return raiz_ + "/" + r; }
    QString Local(const QString& r) const { return Ruta("local/" + r); }
    void Escribir(const QString& ruta, const QByteArray& datos) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
    }

    QString raiz_;
    int puerto_ = 0;
    QProcess servidor_;
};

}  // namespace servidor_ftp

using servidor_ftp::FtpReal;
