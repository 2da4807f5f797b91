// A connection kept past the end of main, as a tool or a harness may keep one in a
// static: the program still ends cleanly when the connection is closed by the static
// destructors, after those of the data-access layer itself have run.
#include "platform/ado/ado.h"
#include "support/soporte.h"

#include <cstdlib>
#include <unistd.h>

using namespace ado;

namespace {

// Built before main: destroyed after every static built while the program runs (the
// layer's own among them).
ConnectionPtr gRetenida;

class CierreAlSalir : public soporte::PruebaConCarpeta {};

}  // namespace

TEST_F(CierreAlSalir, UnaConexionRetenidaEnUnEstaticoSeCierraAlSalirSinFallas) {
    // The layer has opened and closed connections before (its statics exist), as in a
    // program that worked before it ends. (The death test's child runs this again in the
    // same folder: a file of each process's own.)
    {
        auto antes = soporte::AbrirEmbebida(Ruta(QStringLiteral("antes-%1.sqlite").arg(::getpid())));
        antes->Execute("CREATE TABLE T (N INTEGER)");
        antes->Close();
    }
    const QString archivo = Ruta("retenida.sqlite");
    EXPECT_EXIT(
        {
            gRetenida = soporte::AbrirEmbebida(archivo);
            gRetenida->Execute("CREATE TABLE T (N INTEGER)");
            gRetenida->Execute("INSERT INTO T VALUES (1)");
            // The end of the program: the static destructors run, the connection's last.
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // What the connection wrote is in the file, whole.
    auto cn = soporte::AbrirEmbebida(archivo);
    auto rs = cn->Execute("SELECT COUNT(*) FROM T");
    EXPECT_EQ(rs->Fields(0).Value().toInt(), 1);
    cn->Close();
}
