// The lookup column-width file CONSULTASLEN.QVX.
#include "comun.h"
#include "lookup/Columnas.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
    fuzz::IniciarQt();
    try {
        for (const EntradaAnchos& e : LeerEntradasAnchos(fuzz::Archivo(datos, n, QStringLiteral("CONSULTASLEN.QVX"))))
            (void)LineaEntradaAnchos(e);
    } catch (const plataforma::ErrorVB&) {
    }
    return 0;
}
