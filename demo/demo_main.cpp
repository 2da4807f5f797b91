// kaldorine-demo <file> [--estadisticas <file>] [--volumen N] [--imagenes <program folder>]
//                [--comanderas <folder>]
// kaldorine-demo --actualizar <file> [--estadisticas <file>]
// Creates the demo company database in <file> (with --volumen, a company of real size
// instead of the sample vouchers: N purchase orders with their receipts and invoices,
// three quarters of them applied),
// and, when asked, the statistics database, the pictures of printed vouchers and the
// ticket printers of this workstation (Comanderas.cfg in <folder>). With --actualizar,
// the company database <file> (and the statistics database) made by an earlier build
// is brought up to date from the scripts, its rows kept.
#include "demo/demo.h"
#include "platform/error.h"
#include "platform/lib/LibSistema.h"
#include "printing/Comanderas.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

int Uso() {
    std::fprintf(stderr, "uso: kaldorine-demo <archivo> [--estadisticas <archivo>] [--volumen N] [--imagenes <carpeta>] "
                         "[--comanderas <carpeta>]\n"
                         "       kaldorine-demo --actualizar <archivo> [--estadisticas <archivo>]\n");
    return 2;
}

// The kitchen, bar and counter printers of this workstation, on COM1, COM2 and COM3.
std::vector<RegComandera> ComanderasDemo() {
    RegComandera base;
    base.Estacion = gLibSistema().NombreEquipo() + QStringLiteral("|") + gLibSistema().UsuarioEstacion();
    base.ImprimeLinea1 = QStringLiteral("S");
    base.ImprimeLinea2 = QStringLiteral("S");
    base.TextoLinea2 = QStringLiteral("Av. Colón 1250 - Córdoba");
    base.ImprimeComprobante = QStringLiteral("S");
    RegComandera cocina = base, barra = base, caja = base;
    cocina.NombreImpresora = QStringLiteral("COCINA");
    cocina.Puerto = QStringLiteral("COM1");
    barra.NombreImpresora = QStringLiteral("BARRA");
    barra.Puerto = QStringLiteral("COM2");
    caja.NombreImpresora = QStringLiteral("CAJA");
    caja.Puerto = QStringLiteral("COM3");
    caja.ImprimeCliente = QStringLiteral("S");
    caja.ImprimePie = QStringLiteral("S");
    caja.TextoPie = QStringLiteral("Gracias por su visita");
    return {cocina, barra, caja};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    QString archivo, estadisticas, imagenes, comanderas;
    int volumen = -1;
    bool actualizar = false;
    for (int i = 1; i < a.size(); ++i) {
        if (a[i] == QLatin1String("--actualizar")) {
            actualizar = true;
        } else if (a[i] == QLatin1String("--estadisticas")) {
            if (++i >= a.size()) return Uso();
            estadisticas = a[i];
        } else if (a[i] == QLatin1String("--imagenes")) {
            if (++i >= a.size()) return Uso();
            imagenes = a[i];
        } else if (a[i] == QLatin1String("--comanderas")) {
            if (++i >= a.size()) return Uso();
            comanderas = a[i];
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
    if (actualizar) {
        if (volumen >= 0 || !imagenes.isEmpty() || !comanderas.isEmpty()) return Uso();
        QString e = demo::ActualizarBaseDemo(archivo);
        if (e.isEmpty() && !estadisticas.isEmpty()) e = demo::ActualizarBaseEstadisticas(estadisticas);
        if (!e.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(e));
            return 1;
        }
        return 0;
    }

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
    if (!comanderas.isEmpty()) {
        try {
            EscribirComanderas(comanderas + QStringLiteral("/Comanderas.cfg"), ComanderasDemo());
        } catch (const plataforma::ErrorVB& e) {
            std::fprintf(stderr, "%s/Comanderas.cfg: %s\n", qPrintable(comanderas), qPrintable(e.Description));
            return 1;
        }
    }
    return 0;
}
