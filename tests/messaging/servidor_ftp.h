#pragma once
// Real FTP servers on 127.0.0.1 started for each test: Debian's pyftpdlib with one user
// whose home is the test's "servidor" folder (and a "local" folder beside it); Debian's
// vsftpd, run as the test's user on a free port with anonymous writable access to a
// folder; and servidor_ftp_guion.py, a server that stalls, drops or lists what it is
// told to.
#include "support/caja_espera_red.h"
#include "messaging/cFTP.h"
#include "platform/red.h"
#include "support/soporte.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QProgressDialog>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <functional>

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

// Waits (bounded) until the started server accepts connections on `puerto`.
inline bool EsperarServidor(QProcess& servidor, int puerto) { return puertos_locales::EsperarQueAcepte(servidor, puerto); }

// Starts pyftpdlib (Debian's own interpreter carries the package) serving `raiz` for the
// test user on a free port of 127.0.0.1; true once it accepts connections.
inline bool IniciarServidor(QProcess& servidor, const QString& raiz, int& puerto) {
    puerto = PuertoLibre();
    servidor.setProgram(QStringLiteral("/usr/bin/python3"));
    servidor.setArguments({"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", QString::number(puerto), "-d", raiz, "-w",
                           "-u", kUsuario, "-P", kClave});
    servidor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    servidor.start();
    return EsperarServidor(servidor, puerto);
}

// Starts pyftpdlib as IniciarServidor does, its data connections moving at most
// `bytesPorSegundo` each way (its throttled data handler).
inline bool IniciarServidorLento(QProcess& servidor, const QString& raiz, int bytesPorSegundo, int& puerto) {
    puerto = PuertoLibre();
    const QString guion = QStringLiteral(
        "import sys\n"
        "from pyftpdlib.authorizers import DummyAuthorizer\n"
        "from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler\n"
        "from pyftpdlib.servers import FTPServer\n"
        "raiz, puerto, usuario, clave, tasa = sys.argv[1:6]\n"
        "a = DummyAuthorizer()\n"
        "a.add_user(usuario, clave, raiz, perm='elradfmwMT')\n"
        "ThrottledDTPHandler.read_limit = ThrottledDTPHandler.write_limit = int(tasa)\n"
        "FTPHandler.authorizer = a\n"
        "FTPHandler.dtp_handler = ThrottledDTPHandler\n"
        "FTPServer(('127.0.0.1', int(puerto)), FTPHandler).serve_forever()\n");
    servidor.setProgram(QStringLiteral("/usr/bin/python3"));
    servidor.setArguments({"-c", guion, raiz, QString::number(puerto), kUsuario, kClave, QString::number(bytesPorSegundo)});
    servidor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    servidor.start();
    return EsperarServidor(servidor, puerto);
}

// Starts pyftpdlib as IniciarServidor does, the test user with the permissions `permisos`
// (pyftpdlib's letters: "elrw" may list, read and store, and neither rename nor delete);
// with `rechazaPunto`, a STOR of a name that begins with a dot is refused ("553"). With
// `inactividad` (seconds), a connection idle that long is closed with pyftpdlib's "421
// Control connection timed out.", and the server writes "CERRADA" on its standard output.
inline bool IniciarServidorConPermisos(QProcess& servidor, const QString& raiz, const QString& permisos,
                                       bool rechazaPunto, int& puerto, double inactividad = 0) {
    puerto = PuertoLibre();
    const QString guion = QStringLiteral(
        "import os, sys\n"
        "from pyftpdlib.authorizers import DummyAuthorizer\n"
        "from pyftpdlib.handlers import FTPHandler\n"
        "from pyftpdlib.servers import FTPServer\n"
        "raiz, puerto, usuario, clave, permisos, punto, inactividad = sys.argv[1:8]\n"
        "a = DummyAuthorizer()\n"
        "a.add_user(usuario, clave, raiz, perm=permisos)\n"
        "class Manejador(FTPHandler):\n"
        "    def ftp_STOR(self, file, mode='w'):\n"
        "        if punto == '1' and os.path.basename(file).startswith('.'):\n"
        "            self.respond('553 Nombre no admitido.')\n"
        "            return\n"
        "        return FTPHandler.ftp_STOR(self, file, mode)\n"
        "    def handle_timeout(self):\n"
        "        FTPHandler.handle_timeout(self)\n"
        "        print('CERRADA', flush=True)\n"
        "if float(inactividad) > 0:\n"
        "    Manejador.timeout = float(inactividad)\n"
        "Manejador.authorizer = a\n"
        "# (its timers run only when the loop is given a poll timeout)\n"
        "FTPServer(('127.0.0.1', int(puerto)), Manejador).serve_forever(timeout=0.2 if float(inactividad) > 0 else None)\n");
    servidor.setProgram(QStringLiteral("/usr/bin/python3"));
    servidor.setArguments({"-c", guion, raiz, QString::number(puerto), kUsuario, kClave, permisos,
                           rechazaPunto ? "1" : "0", QString::number(inactividad)});
    servidor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    servidor.start();
    return EsperarServidor(servidor, puerto);
}

// Starts pyftpdlib as IniciarServidor does, its data connections stopping an upload once
// it has received the byte counts `pausas` (the first upload that reaches the first count
// stops there, the next one at the next count, and so on): it writes what came to its
// file, writes "PAUSA" on its standard output and waits for a line on its standard input
// (the whole server waits). The test user has the permissions `permisos`; with
// `soloDirectas`, uploads to a temporary name of the client (".kal-", "kal-") never stop;
// with `rechazaPunto`, a STOR of a name that begins with a dot is refused ("553"). A
// command line of any length is taken (pyftpdlib's own limit is 2048 bytes).
inline bool IniciarServidorConPausas(QProcess& servidor, const QString& raiz, const QList<qint64>& pausas, int& puerto,
                                     const QString& permisos = QStringLiteral("elradfmw"), bool soloDirectas = false,
                                     bool rechazaPunto = false) {
    puerto = PuertoLibre();
    const QString guion = QStringLiteral(
        "import os, sys\n"
        "from pyftpdlib.authorizers import DummyAuthorizer\n"
        "from pyftpdlib.handlers import FTPHandler, DTPHandler\n"
        "from pyftpdlib.servers import FTPServer\n"
        "raiz, puerto, usuario, clave, permisos, directas, punto = sys.argv[1:8]\n"
        "pausas = [int(p) for p in sys.argv[8:]]\n"
        "a = DummyAuthorizer()\n"
        "a.add_user(usuario, clave, raiz, perm=permisos)\n"
        "def provisional(d):\n"
        "    n = os.path.basename(getattr(d.file_obj, 'name', ''))\n"
        "    return n.startswith('.kal-') or n.startswith('kal-')\n"
        "class Datos(DTPHandler):\n"
        "    def handle_read(self):\n"
        "        DTPHandler.handle_read(self)\n"
        "        if pausas and self.receive and not getattr(self, 'pausado', False) and \\\n"
        "                not (directas == '1' and provisional(self)) and \\\n"
        "                self.tot_bytes_received >= pausas[0]:\n"
        "            self.pausado = True\n"
        "            pausas.pop(0)\n"
        "            self.file_obj.flush()\n"
        "            print('PAUSA', flush=True)\n"
        "            sys.stdin.readline()\n"
        "    handle_read_event = handle_read\n"
        "class Manejador(FTPHandler):\n"
        "    def collect_incoming_data(self, data):\n"
        "        self._in_buffer.append(data)\n"
        "        self._in_buffer_len += len(data)\n"
        "    def ftp_STOR(self, file, mode='w'):\n"
        "        if punto == '1' and os.path.basename(file).startswith('.'):\n"
        "            self.respond('553 Nombre no admitido.')\n"
        "            return\n"
        "        return FTPHandler.ftp_STOR(self, file, mode)\n"
        "Manejador.authorizer = a\n"
        "Manejador.dtp_handler = Datos\n"
        "FTPServer(('127.0.0.1', int(puerto)), Manejador).serve_forever()\n");
    QStringList argumentos{"-c", guion, raiz, QString::number(puerto), kUsuario, kClave, permisos,
                           soloDirectas ? "1" : "0", rechazaPunto ? "1" : "0"};
    for (const qint64 p : pausas) argumentos << QString::number(p);
    servidor.setProgram(QStringLiteral("/usr/bin/python3"));
    servidor.setArguments(argumentos);
    servidor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    servidor.start();
    return EsperarServidor(servidor, puerto);
}

// Starts pyftpdlib as IniciarServidor does, keeping of each of its first `cortas` uploads
// that are not empty only the first 29/30 of what came (its file cut before its "226
// Transfer complete.").
inline bool IniciarServidorQueCorta(QProcess& servidor, const QString& raiz, int cortas, int& puerto) {
    puerto = PuertoLibre();
    const QString guion = QStringLiteral(
        "import sys\n"
        "from pyftpdlib.authorizers import DummyAuthorizer\n"
        "from pyftpdlib.handlers import FTPHandler, DTPHandler\n"
        "from pyftpdlib.servers import FTPServer\n"
        "raiz, puerto, usuario, clave, cortas = sys.argv[1:6]\n"
        "cortas = [int(cortas)]\n"
        "a = DummyAuthorizer()\n"
        "a.add_user(usuario, clave, raiz, perm='elradfmw')\n"
        "class Datos(DTPHandler):\n"
        "    def close(self):\n"
        "        f = self.file_obj\n"
        "        if self.receive and cortas[0] > 0 and f is not None and not f.closed and f.tell() > 0:\n"
        "            cortas[0] -= 1\n"
        "            f.flush()\n"
        "            f.truncate(f.tell() * 29 // 30)\n"
        "        DTPHandler.close(self)\n"
        "FTPHandler.authorizer = a\n"
        "FTPHandler.dtp_handler = Datos\n"
        "FTPServer(('127.0.0.1', int(puerto)), FTPHandler).serve_forever()\n");
    servidor.setProgram(QStringLiteral("/usr/bin/python3"));
    servidor.setArguments({"-c", guion, raiz, QString::number(puerto), kUsuario, kClave, QString::number(cortas)});
    servidor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    servidor.start();
    return EsperarServidor(servidor, puerto);
}

// Starts servidor_ftp_guion.py on a free port with `argumentos` (see the script).
inline bool IniciarServidorGuion(QProcess& servidor, const QStringList& argumentos, int& puerto) {
    puerto = PuertoLibre();
    servidor.setProgram(QStringLiteral("/usr/bin/python3"));
    servidor.setArguments(QStringList{qEnvironmentVariable("KAL_SOURCE_DIR") + "/tests/messaging/servidor_ftp_guion.py",
                                      QString::number(puerto)} +
                          argumentos);
    servidor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    servidor.start();
    return EsperarServidor(servidor, puerto);
}

// Starts vsftpd serving `raiz` to anonymous users (any password), writable, as the
// user running the test (root or not), on a free port; its configuration and its
// empty secure folder go into `trabajo`. Run so, it does not change its root: a login
// starts in `raiz` (PWD answers its path) and absolute paths are the machine's. The
// lines of `ajustes` come last and so win ("anon_other_write_enable=NO": anonymous users
// may store new files but neither rename, delete nor write over one).
inline bool IniciarVsftpd(QProcess& servidor, const QString& raiz, const QString& trabajo, int& puerto,
                          const QString& ajustes = QString()) {
    puerto = PuertoLibre();
    QDir().mkpath(trabajo + "/vacia");
    const int pasivo = PuertoLibre();
    const QString conf = QStringLiteral(
                             "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=%1\nbackground=NO\n"
                             "run_as_launching_user=YES\nanonymous_enable=YES\nlocal_enable=NO\nno_anon_password=YES\n"
                             "anon_root=%2\nwrite_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
                             "anon_other_write_enable=YES\nanon_world_readable_only=NO\nanon_umask=022\n"
                             "pasv_enable=YES\npasv_min_port=%3\npasv_max_port=%4\nsecure_chroot_dir=%5\n"
                             "seccomp_sandbox=NO\ncheck_shell=NO\nxferlog_enable=NO\nvsftpd_log_file=/dev/null\n")
                             .arg(puerto)
                             .arg(raiz)
                             .arg(pasivo)
                             .arg(std::min(pasivo + 20, 65535))
                             .arg(trabajo + "/vacia") +
                         ajustes;
    QFile f(trabajo + "/vsftpd.conf");
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(conf.toUtf8());
    f.close();
    servidor.setProgram(QStringLiteral("/usr/sbin/vsftpd"));
    servidor.setArguments({trabajo + "/vsftpd.conf"});
    servidor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    servidor.start();
    return EsperarServidor(servidor, puerto);
}

// Calls `f` on the window's thread each time servidor_ftp_guion.py says it went
// silent on purpose ("MUDO" on its standard output); the connection ends with the
// returned object.
class AlCallarse {
public:
    AlCallarse(QProcess& servidor, std::function<void()> f) {
        c_ = QObject::connect(&servidor, &QProcess::readyReadStandardOutput, [&servidor, f = std::move(f)] {
            if (servidor.readAllStandardOutput().contains("MUDO")) f();
        });
    }
    ~AlCallarse() { QObject::disconnect(c_); }
    AlCallarse(const AlCallarse&) = delete;
    AlCallarse& operator=(const AlCallarse&) = delete;

private:
    QMetaObject::Connection c_;
};

using soporte::AlMostrarseLaCaja;

// Clicks "Cancelar" in the box, as a posted event.
inline void Cancelar(QProgressDialog* caja) {
    QMetaObject::invokeMethod(
        caja,
        [caja] {
            for (QAbstractButton* b : caja->findChildren<QAbstractButton*>())
                if (b->text() == QStringLiteral("Cancelar")) b->click();
        },
        Qt::QueuedConnection);
}

// Clicks "Cancelar" in the wait's box once the box shows and the transfer has moved
// (the test calls Avanzo on a progress sign), whichever comes first; counts the boxes.
class CancelarAlAvanzar {
public:
    CancelarAlAvanzar()
        : caja_([this](QProgressDialog* c) {
              ++cajas;
              actual_ = c;
              Intentar();
          }) {}
    void Avanzo() {
        avanzo_ = true;
        Intentar();
    }
    int cajas = 0;

private:
    void Intentar() {
        if (!avanzo_ || !actual_) return;
        Cancelar(actual_);
        actual_ = nullptr;
    }
    bool avanzo_ = false;
    QPointer<QProgressDialog> actual_;
    AlMostrarseLaCaja caja_;
};

inline void Detener(QProcess& servidor) {
    if (servidor.state() == QProcess::NotRunning) return;
    servidor.kill();
    servidor.waitForFinished(5000);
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
