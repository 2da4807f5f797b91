// The lookup mask file consultas.qvx: every record read to the end.
#include "comun.h"
#include "core/MascarasConsultas.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
    fuzz::IniciarQt();
    try {
        RegMascaraConsulta r;
        BuscarMascaraConsulta(fuzz::Archivo(datos, n, QStringLiteral("consultas.qvx")),
                              [](const RegMascaraConsulta& m) { return LimpiarCampoMascara(m.TablaConsulta) == QStringLiteral("~"); },
                              r);
    } catch (const plataforma::ErrorVB&) {
    }
    return 0;
}
