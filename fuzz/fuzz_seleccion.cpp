// The report selection formula.
#include "comun.h"
#include "platform/error.h"
#include "platform/informes/seleccion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
    fuzz::IniciarQt();
    try {
        (void)informes::TraducirSeleccion(QString::fromUtf8(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(n)),
                                          {QStringLiteral("MV_ASIENTOS"), QStringLiteral("MA_CUENTAS")});
    } catch (const plataforma::ErrorVB&) {
    }
    return 0;
}
