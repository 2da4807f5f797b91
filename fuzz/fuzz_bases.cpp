// The registered-connections file BASES.TXT.
#include "comun.h"
#include "database/ConexionesRegistradas.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
    fuzz::IniciarQt();
    try {
        LeerConexionesBases(fuzz::Archivo(datos, n, QStringLiteral("BASES.TXT")));
    } catch (const plataforma::ErrorVB&) {
    }
    return 0;
}
