// A report layout file.
#include "comun.h"
#include "platform/error.h"
#include "platform/informes/disenio.h"

// Each input's bytes go whole, unchanged, to the layout reader.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
    fuzz::IniciarQt();
    // A layout the reader refuses throws ErrorVB, which is caught here, so only other exceptions
    // or crashes end the run.
    try {
        (void)informes::LeerDisenioTexto(QByteArray(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(n)),
                                         QStringLiteral("fuzz"), QDir::tempPath());
    } catch (const plataforma::ErrorVB&) {
    }
    return 0;
}
