// The lines of an MLSD answer, as any server can send them (any bytes, UTF-8 or not):
// every line is read, what is read holds no value out of its range, and a name's
// bytes are the server's own (the name is asked for with them).
#include "comun.h"
#include "messaging/ListadoFtp.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
    fuzz::IniciarQt();
    const QByteArray texto(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(n));
    for (const QByteArray& linea : texto.split('\n')) {
        const std::optional<cDirItem> e = EntradaDeMlsd(QByteArrayView(linea));
        if (!e) continue;
        if (e->FileSize < -1) std::abort();
        if (e->Filename.isEmpty() || e->Filename == u"." || e->Filename == u"..") std::abort();
        // A date is read only from the 14 digits of the standard's form.
        if (e->LastWriteTime.isValid() && (e->LastWriteTime.toUTC().date().year() > 9999)) std::abort();
        // The name is the rest of the line, byte for byte.
        if (e->NombreServidor.isEmpty() || !linea.endsWith(e->NombreServidor)) std::abort();
    }
    return 0;
}
