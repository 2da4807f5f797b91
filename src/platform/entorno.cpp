#include "platform/entorno.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <mutex>
#include <optional>

namespace plataforma {
namespace {

struct Fijados {
    std::function<QDateTime()> reloj;
    std::optional<QString> computadora;
    std::optional<QString> usuario;
    std::optional<QString> carpeta;
    std::optional<QString> programa;
};

Fijados& fijados() {
    static Fijados f;
    return f;
}

QString ConBarra(QString c) {
    c = QDir::fromNativeSeparators(c);
    if (!c.endsWith('/')) c += '/';
    return c;
}

}  // namespace

QDateTime Entorno::Ahora() {
    if (fijados().reloj) return fijados().reloj();
    return QDateTime::currentDateTime();
}

QString Entorno::NombreComputadora() {
    if (fijados().computadora) return *fijados().computadora;
    return QSysInfo::machineHostName();
}

QString Entorno::UsuarioEstacion() {
    if (fijados().usuario) return *fijados().usuario;
    QString u = qEnvironmentVariable("USER");
    if (u.isEmpty()) u = qEnvironmentVariable("LOGNAME");
    return u;
}

QString Entorno::CarpetaPredeterminada() {
    QString c;
    if (fijados().carpeta) {
        c = *fijados().carpeta;
    } else {
        c = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        if (c.isEmpty()) c = QDir::homePath() + "/.kaldorine";
    }
    QDir().mkpath(c);
    QFile::setPermissions(c, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return ConBarra(c);
}

QString Entorno::CarpetaPrograma() {
    if (fijados().programa) return ConBarra(*fijados().programa);
    QString c = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return ConBarra(c);
}

QString Entorno::CarpetaDatos() {
    QString c = qEnvironmentVariable("KALDORINE_DATA");
    if (c.trimmed().isEmpty()) {
        c = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (c.isEmpty()) c = QDir::homePath() + "/.kaldorine";
    }
    QDir().mkpath(c);
    return ConBarra(c);
}

QString Entorno::Variable(const QString& nombre) { return qEnvironmentVariable(nombre.toLocal8Bit().constData()); }

void Entorno::FijarReloj(std::function<QDateTime()> reloj) { fijados().reloj = std::move(reloj); }
void Entorno::FijarNombreComputadora(const QString& nombre) { fijados().computadora = nombre; }
void Entorno::FijarUsuarioEstacion(const QString& usuario) { fijados().usuario = usuario; }
void Entorno::FijarCarpetaPredeterminada(const QString& carpeta) { fijados().carpeta = carpeta; }
void Entorno::FijarCarpetaPrograma(const QString& carpeta) { fijados().programa = carpeta; }
void Entorno::Restablecer() { fijados() = Fijados{}; }

}  // namespace plataforma
