#pragma once
// The environment of a program that loads the layer's SQLite extension (the sqlite3
// shell, Python): built with AddressSanitizer, the extension needs its run-time library
// loaded first, since those programs are not built with it.
#include <QByteArray>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

namespace soporte {

inline QProcessEnvironment EntornoDeLaExtension() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
#if defined(__SANITIZE_ADDRESS__)
    QFile mapas(QStringLiteral("/proc/self/maps"));
    if (mapas.open(QIODevice::ReadOnly))
        for (const QByteArray& linea : mapas.readAll().split('\n'))
            if (const qsizetype i = linea.indexOf('/'); i >= 0 && linea.contains("/libasan.so")) {
                env.insert(QStringLiteral("LD_PRELOAD"), QString::fromLocal8Bit(linea.mid(i)));
                break;
            }
#endif
    return env;
}

}  // namespace soporte
