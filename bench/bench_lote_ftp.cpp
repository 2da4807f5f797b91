// A batch of 60 small files downloaded through the FTP client (passive, binary, as the
// batch transfer does) from pyftpdlib on 127.0.0.1, against a plain client (Python's
// ftplib) that sends the very command lines the client sent, over one connection, as
// the ratio's base: once reading the files only ("proporcion"), once also keeping each
// on disk as the client does, flushed and renamed into place ("proporcion_guardando").
// The server answers EPSV and PASV at once, and 5 ms late (the range argument). All are
// timed from the connection to the last file's last answer; the goodbye (QUIT) is left
// out. The same batch uploaded ("subidas"): the client's uploads (each to a temporary
// name, checked and renamed into place) against the plain client sending the client's
// command lines without the size checks that follow a STOR or an RNTO, so that the
// ratio shows what the checks cost.
#include "messaging/cFTP.h"
#include "platform/red.h"
#include "tests/messaging/puertos_locales.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>

namespace {

constexpr int kArchivos = 60;

QString Fuente() {
    const QString f = qEnvironmentVariable("KAL_SOURCE_DIR");
    return f.isEmpty() ? QStringLiteral(KAL_CARPETA_FUENTE) : f;
}

QString Nombre(int i) { return QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0')); }

// The server's folder with the files, a local folder, the server's record of the
// commands it received, and the server; one for each delay, made once.
struct Servidor {
    QTemporaryDir carpeta;
    QProcess proceso;
    int puerto = 0;
    QString Raiz() const { return carpeta.filePath(QStringLiteral("servidor")); }
    QString Local() const { return carpeta.filePath(QStringLiteral("local")); }
    QString Registro() const { return carpeta.filePath(QStringLiteral("registro.txt")); }
    QString Ordenes() const { return carpeta.filePath(QStringLiteral("ordenes.txt")); }
    QString LocalPlano() const { return carpeta.filePath(QStringLiteral("plano")); }
};

Servidor* Iniciar(int demoraMs) {
    static std::map<int, std::unique_ptr<Servidor>> servidores;
    auto& s = servidores[demoraMs];
    if (s) return s.get();
    s = std::make_unique<Servidor>();
    QDir().mkpath(s->Raiz());
    QDir().mkpath(s->Local());
    QDir().mkpath(s->LocalPlano());
    for (int i = 0; i < kArchivos; ++i) {
        QFile f(s->Raiz() + u'/' + Nombre(i));
        if (!f.open(QIODevice::WriteOnly)) return nullptr;
        QByteArray b(1000 + 37 * i, '\0');
        for (int k = 0; k < b.size(); ++k) b[k] = static_cast<char>('a' + (k * 7 + i) % 26);
        f.write(b);
    }
    s->puerto = puertos_locales::PuertoLibre();
    s->proceso.setStandardOutputFile(QProcess::nullDevice());
    s->proceso.setStandardErrorFile(QProcess::nullDevice());
    s->proceso.start(QStringLiteral("/usr/bin/python3"),
                     {Fuente() + QStringLiteral("/bench/support/servidor_ftp_bench.py"), QString::number(s->puerto),
                      s->Raiz(), QString::number(demoraMs), s->Registro()});
    if (!puertos_locales::EsperarQueAcepte(s->proceso, s->puerto)) return nullptr;
    return s.get();
}

// A batch through the client, `archivo` moving the file of each number: seconds, or -1
// when a file failed (why in `error`).
double PorElCliente(Servidor& s, const std::function<bool(cFTP&, int)>& archivo, QString& error) {
    QElapsedTimer reloj;
    reloj.start();
    cFTP f;
    f.SetModePassive();
    f.SetTransferBinary();
    bool ok = f.OpenConnection(QStringLiteral("127.0.0.1"), QStringLiteral("u"), QStringLiteral("x"), s.puerto);
    for (int i = 0; ok && i < kArchivos; ++i) ok = archivo(f, i);
    if (!ok) {
        error = f.GetLastErrorMessage();
        return -1;
    }
    const double segundos = reloj.nsecsElapsed() / 1e9;
    f.CloseConnection();
    plataforma::EsperarDespedidas();
    return segundos;
}

// The batch downloaded through the client.
double LoteCliente(Servidor& s, QString& error) {
    return PorElCliente(
        s, [&](cFTP& f, int i) { return f.FTPDownloadFile(s.Local() + u'/' + Nombre(i), Nombre(i)); }, error);
}

// The batch uploaded through the client, the file `subir` under each name.
double SubidasCliente(Servidor& s, const QString& subir, QString& error) {
    return PorElCliente(
        s, [&](cFTP& f, int i) { return f.FTPUploadFile(subir, QStringLiteral("s") + Nombre(i)); }, error);
}

// The same commands through the plain client, keeping the files in `guardar` unless
// empty (sending `subir` for each STOR unless empty): its seconds, or -1 (why in `error`).
double LotePlano(Servidor& s, const QString& guardar, QString& error, const QString& subir = QString()) {
    QProcess p;
    QStringList args{Fuente() + QStringLiteral("/bench/support/cliente_ftp_plano.py"), QString::number(s.puerto),
                     s.Ordenes()};
    if (!guardar.isEmpty()) args << QStringLiteral("--guardar") << guardar;
    if (!subir.isEmpty()) args << QStringLiteral("--subir") << subir;
    p.start(QStringLiteral("/usr/bin/python3"), args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        error = QString::fromUtf8(p.readAllStandardError()).right(400);
        return -1;
    }
    bool ok = false;
    const double segundos = p.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? segundos : -1;
}

void BM_LoteDeArchivosChicos(benchmark::State& state) {
    const int demora = static_cast<int>(state.range(0));
    Servidor* s = Iniciar(demora);
    if (!s) {
        state.SkipWithError("the FTP server did not start");
        return;
    }
    // A first batch, whose commands (as the server received them) the plain client sends.
    // (emptied, not removed: the server holds it open)
    QFile(s->Registro()).open(QIODevice::WriteOnly | QIODevice::Truncate);
    QString error;
    if (LoteCliente(*s, error) < 0) {
        state.SkipWithError(("the client's batch failed: " + error).toStdString().c_str());
        return;
    }
    QFile::remove(s->Ordenes());
    QFile::copy(s->Registro(), s->Ordenes());
    double cliente = 0, plano = 0, guardando = 0;
    for (auto _ : state) {
        const double c = LoteCliente(*s, error), p = c < 0 ? -1 : LotePlano(*s, QString(), error),
                     g = p < 0 ? -1 : LotePlano(*s, s->LocalPlano(), error);
        if (c < 0 || p < 0 || g < 0) {
            state.SkipWithError(((c < 0 ? "the client's batch failed: " : "the plain batch failed: ") + error).toStdString().c_str());
            return;
        }
        cliente += c;
        plano += p;
        guardando += g;
        state.SetIterationTime(c);
    }
    state.counters["cliente_s"] = cliente / state.iterations();
    state.counters["plano_s"] = plano / state.iterations();
    state.counters["plano_guardando_s"] = guardando / state.iterations();
    state.counters["proporcion"] = cliente / plano;
    state.counters["proporcion_guardando"] = cliente / guardando;
    state.SetLabel(QStringLiteral("%1 archivos, EPSV/PASV %2 ms tarde").arg(kArchivos).arg(demora).toStdString());
}
BENCHMARK(BM_LoteDeArchivosChicos)->Arg(0)->Arg(5)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The recorded commands of an upload batch without the client's size checks (a SIZE of
// the name a STOR or an RNTO just wrote).
void SinComprobaciones(const QString& registro, const QString& ordenes) {
    QFile r(registro), o(ordenes);
    if (!r.open(QIODevice::ReadOnly) || !o.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    QByteArray escrito;  // the name the last STOR or RNTO wrote
    for (const QByteArray& l : r.readAll().split('\n')) {
        if (l.isEmpty()) continue;
        if (!escrito.isEmpty() && l == "SIZE " + escrito) continue;
        escrito = l.startsWith("STOR ") || l.startsWith("RNTO ") ? l.mid(5) : QByteArray();
        o.write(l + '\n');
    }
}

void BM_LoteDeSubidas(benchmark::State& state) {
    const int demora = static_cast<int>(state.range(0));
    Servidor* s = Iniciar(demora);
    if (!s) {
        state.SkipWithError("the FTP server did not start");
        return;
    }
    const QString subir = s->carpeta.filePath(QStringLiteral("sube.txt"));
    {
        QFile f(subir);
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("the file to upload could not be written");
            return;
        }
        f.write(QByteArray(2000, 'k'));
    }
    QFile(s->Registro()).open(QIODevice::WriteOnly | QIODevice::Truncate);
    QString error;
    if (SubidasCliente(*s, subir, error) < 0) {
        state.SkipWithError(("the client's batch failed: " + error).toStdString().c_str());
        return;
    }
    SinComprobaciones(s->Registro(), s->Ordenes());
    double cliente = 0, plano = 0;
    for (auto _ : state) {
        const double c = SubidasCliente(*s, subir, error), p = c < 0 ? -1 : LotePlano(*s, QString(), error, subir);
        if (c < 0 || p < 0) {
            state.SkipWithError(((c < 0 ? "the client's batch failed: " : "the plain batch failed: ") + error).toStdString().c_str());
            return;
        }
        cliente += c;
        plano += p;
        state.SetIterationTime(c);
    }
    state.counters["cliente_s"] = cliente / state.iterations();
    state.counters["plano_s"] = plano / state.iterations();
    state.counters["proporcion"] = cliente / plano;
    state.SetLabel(QStringLiteral("%1 subidas, EPSV/PASV %2 ms tarde").arg(kArchivos).arg(demora).toStdString());
}
BENCHMARK(BM_LoteDeSubidas)->Arg(0)->Arg(5)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
