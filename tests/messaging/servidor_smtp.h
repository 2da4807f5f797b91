#pragma once
// A real SMTP server on 127.0.0.1 (Debian's aiosmtpd, tests/messaging/servidor_smtp.py)
// started by a test (plain, STARTTLS or implicit TLS, with or without a login); what it
// received, one entry per message.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include "puertos_locales.h"

#include <ostream>
#include <vector>

namespace servidor_smtp {

using puertos_locales::Acepta;
using puertos_locales::PuertoLibre;

// Starts the server on `puerto` with `argumentos` (mode, files, login...); true once
// it accepts connections. The program reaches it through KALDORINE_SMTP_SERVIDOR and
// KALDORINE_SMTP_PUERTO, set here.
inline bool IniciarEn(QProcess& servidor, const QStringList& argumentos, int puerto) {
    servidor.setProgram(QStringLiteral("/usr/bin/python3"));
    servidor.setArguments(QStringList{"-W", "ignore",
                                      qEnvironmentVariable("KAL_SOURCE_DIR") + "/tests/messaging/servidor_smtp.py",
                                      "--puerto", QString::number(puerto)} +
                          argumentos);
    servidor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    servidor.start();
    if (!puertos_locales::EsperarQueAcepte(servidor, puerto)) return false;
    qputenv("KALDORINE_SMTP_PUERTO", QByteArray::number(puerto));
    qputenv("KALDORINE_SMTP_SERVIDOR", "127.0.0.1");
    return true;
}

// The same on a free port.
inline bool Iniciar(QProcess& servidor, const QStringList& argumentos, int& puerto) {
    puerto = PuertoLibre();
    return IniciarEn(servidor, argumentos, puerto);
}

// Starts the server in plain mode for the login `usuario` / `clave`, writing what it
// receives to `salida`.
inline bool Iniciar(QProcess& servidor, const QString& salida, const QString& usuario, const QString& clave,
                    int& puerto) {
    QFile::remove(salida);
    return Iniciar(servidor, {"--modo", "plano", "--salida", salida, "--usuario", usuario, "--clave", clave}, puerto);
}

inline void Detener(QProcess& servidor) {
    if (servidor.state() != QProcess::NotRunning) {
        servidor.kill();
        servidor.waitForFinished(5000);
    }
    for (const char* v : {"KALDORINE_SMTP_SERVIDOR", "KALDORINE_SMTP_PUERTO", "KALDORINE_SMTP_TLS", "KALDORINE_SMTP_CA"})
        qunsetenv(v);
}

// A mailbox of a header as the strict reader found it: display name and address.
struct Buzon {
    QString nombre, direccion;
    bool operator==(const Buzon&) const = default;
};
inline void PrintTo(const Buzon& b, std::ostream* os) {
    *os << '[' << b.nombre.toStdString() << "] <" << b.direccion.toStdString() << '>';
}

struct Recibido {
    QString sesion, de, login, datos;
    QStringList para;
    bool tls = false;
    int lineaMasLarga = 0;  // in bytes, without the line end
    std::vector<Buzon> from, replyTo, to;
    QString asunto;         // the subject, decoded
    QStringList adjuntos;   // the attachments' file names, decoded
    QStringList defectos;   // what the strict reader found wrong in the headers
};

inline std::vector<Recibido> Recibidos(const QString& salida) {
    std::vector<Recibido> r;
    QFile f(salida);
    if (!f.open(QIODevice::ReadOnly)) return r;
    for (const QByteArray& l : f.readAll().split('\n')) {
        if (l.trimmed().isEmpty()) continue;
        const QJsonObject o = QJsonDocument::fromJson(l).object();
        Recibido x;
        x.sesion = o["sesion"].toString();
        x.de = o["de"].toString();
        x.login = o["login"].toString();
        x.datos = o["datos"].toString();
        x.tls = o["tls"].toBool();
        for (const auto& p : o["para"].toArray()) x.para << p.toString();
        x.lineaMasLarga = o["lineaMasLarga"].toInt();
        const QJsonObject c = o["cabeceras"].toObject();
        auto buzones = [](const QJsonValue& v) {
            std::vector<Buzon> b;
            for (const auto& x : v.toArray()) b.push_back({x.toArray()[0].toString(), x.toArray()[1].toString()});
            return b;
        };
        x.from = buzones(c["from"]);
        x.replyTo = buzones(c["replyTo"]);
        x.to = buzones(c["to"]);
        x.asunto = c["subject"].toString();
        for (const auto& a : c["adjuntos"].toArray()) x.adjuntos << a.toString();
        for (const auto& d : c["defectos"].toArray()) x.defectos << d.toString();
        r.push_back(x);
    }
    return r;
}

}  // namespace servidor_smtp
