// The lines of a LIST answer (Unix and DOS forms), as any server can send them (any
// bytes, UTF-8 or not): every line is read, what is read holds no value out of its
// range, and a name's bytes are the server's own (the name is asked for with them).
#include "comun.h"
#include "messaging/ListadoFtp.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
    fuzz::IniciarQt();
    static const QDateTime ahora(QDate(2024, 3, 20), QTime(12, 0), Qt::UTC);
    const QByteArray texto(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(n));
    for (const QByteArray& linea : texto.split('\n')) {
        const std::optional<cDirItem> e = EntradaDeListado(QByteArrayView(linea), ahora);
        if (!e) continue;
        // A size is known (0 or more) or unknown (-1); the name is never empty nor "."
        // or "..".
        if (e->FileSize < -1) std::abort();
        if (e->Filename.isEmpty() || e->Filename == u"." || e->Filename == u"..") std::abort();
        if (e->Directory == e->Normal) std::abort();
        // The name is a piece of the line, byte for byte.
        if (e->NombreServidor.isEmpty() || !linea.contains(e->NombreServidor)) std::abort();
        (void)NombreArchivoSimple(e->Filename);
    }
    return 0;
}
