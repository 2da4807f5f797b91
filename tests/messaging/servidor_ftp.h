#pragma once
// A real FTP server on 127.0.0.1 (Debian's pyftpdlib) started for each test, with
// one user whose home is the test's "servidor" folder, and a "local" folder.
#include "messaging/cFTP.h"
#include "support/soporte.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "puertos_locales.h"

namespace servidor_ftp {

using puertos_locales::Acepta;
using puertos_locales::PuertoLibre;

inline QByteArray Bytes(int n) {
    QByteArray b;
    for (int i = 0; i < n; ++i) b.append(static_cast<char>((i * 7 + 3) % 256));
    return b;
}

inline const QString kUsuario = QStringLiteral("envios");
inline const QString kClave = QStringLiteral("S3creta-Ftp");

// Starts pyftpdlib (Debian's own interpreter carries the package) serving `raiz` for the
// test user on a free port of 127.0.0.1; true once it accepts connections.
inline bool IniciarServidor(QProcess& servidor, const QString& raiz, int& puerto) {
    puerto = PuertoLibre();
    servidor.setProgram(QStringLiteral("/usr/bin/python3"));
    servidor.setArguments({"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", QString::number(puerto), "-d", raiz, "-w",
                           "-u", kUsuario, "-P", kClave});
    servidor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    servidor.start();
    if (!servidor.waitForStarted(10000)) return false;
    for (int i = 0; i < 200 && servidor.state() == QProcess::Running; ++i) {
        if (Acepta(puerto)) return true;
        QThread::msleep(50);
    }
    return false;
}

class FtpReal : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        PruebaConCarpeta::SetUp();
        raiz_ = Ruta(QStringLiteral("servidor"));
        QDir().mkpath(raiz_);
        QDir().mkpath(Ruta(QStringLiteral("local")));
        ASSERT_TRUE(IniciarServidor(servidor_, raiz_, puerto_)) << "the FTP server did not start";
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
