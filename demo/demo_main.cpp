// kaldorine-demo <file> [--estadisticas <file>] [--volumen N] [--imagenes <program folder>]
// Creates the demo company database in <file> (with --volumen, a company of real size
// instead of the sample vouchers: N purchase orders with their receipts and invoices,
// three quarters of them applied),
// and, when asked, the statistics database and the pictures of printed vouchers.
#include "demo/demo.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

int Uso() {
    std::fprintf(stderr, "uso: kaldorine-demo <archivo> [--estadisticas <archivo>] [--volumen N] [--imagenes <carpeta>]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    QString archivo, estadisticas, imagenes;
    int volumen = -1;
    for (int i = 1; i < a.size(); ++i) {
        if (a[i] == QLatin1String("--estadisticas")) {
            if (++i >= a.size()) return Uso();
            estadisticas = a[i];
        } else if (a[i] == QLatin1String("--imagenes")) {
            if (++i >= a.size()) return Uso();
            imagenes = a[i];
        } else if (a[i] == QLatin1String("--volumen")) {
            bool ok = false;
            if (++i >= a.size()) return Uso();
            volumen = a[i].toInt(&ok);
            if (!ok || volumen < 0) return Uso();
        } else if (a[i].startsWith(QLatin1String("--")) || !archivo.isEmpty()) {
            return Uso();
        } else {
            archivo = a[i];
        }
    }
    if (archivo.isEmpty()) return Uso();

    const QString e = volumen >= 0 ? demo::CrearBaseVolumen(archivo, volumen) : demo::CrearBaseDemo(archivo);
    if (!e.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(e));
        return 1;
    }
    if (!estadisticas.isEmpty()) {
        const QString e2 = demo::CrearBaseEstadisticas(estadisticas);
        if (!e2.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(e2));
            return 1;
        }
    }
    if (!imagenes.isEmpty() && !demo::EscribirImagenes(imagenes)) {
        std::fprintf(stderr, "no se pudieron escribir las imágenes en %s\n", qPrintable(imagenes));
        return 1;
    }
    return 0;
}
