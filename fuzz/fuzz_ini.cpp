// The settings file ORVIMEN.INI: a few sections and keys looked up in it.
#include "comun.h"
#include "platform/error.h"
#include "platform/lib/LibIni.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
    fuzz::IniciarQt();
    const QString ruta = fuzz::Archivo(datos, n, QStringLiteral("ORVIMEN.INI"));
    try {
        for (const char* seccion : {"Conexion", "Config|Usuario_1", ""})
            for (const char* clave : {"Servidor", "Base", ""})
                (void)gLibIni().LeerIni(ruta, QString::fromLatin1(seccion), QString::fromLatin1(clave), QStringLiteral("x"));
    } catch (const plataforma::ErrorVB&) {
    }
    return 0;
}
