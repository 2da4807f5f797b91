// The program's parameter line.
#include "comun.h"
#include "core/Parametros.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
    fuzz::IniciarQt();
    try {
        (void)LeerParametrosPrograma(QString::fromUtf8(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(n)));
    } catch (const plataforma::ErrorVB&) {
    }
    return 0;
}
