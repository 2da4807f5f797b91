#pragma once
// What the fuzz harnesses share: a Qt application for the code that needs one, and
// a scratch file for the readers that take a path.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

inline void IniciarQt() {
    static int argc = 1;
    static char nombre[] = "fuzz";
    static char* argv[] = {nombre, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

// Writes the input to a file of its own name in a scratch folder of this process and
// returns the path.
inline QString Archivo(const uint8_t* datos, size_t n, const QString& nombre) {
    static const QString carpeta = [] {
        const QString c = QDir::tempPath() + QStringLiteral("/kal-fuzz-") + QString::number(QCoreApplication::applicationPid());
        QDir().mkpath(c);
        return c + QLatin1Char('/');
    }();
    const QString ruta = carpeta + nombre;
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(reinterpret_cast<const char*>(datos), static_cast<qint64>(n));
    return ruta;
}

}  // namespace fuzz
