// The lines of a LIST answer (Unix and DOS forms), as any server can send them: every
// line is read, and what is read holds no value out of its range.
#include "comun.h"
#include "messaging/ListadoFtp.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
    fuzz::IniciarQt();
    static const QDateTime ahora(QDate(2024, 3, 20), QTime(12, 0), Qt::UTC);
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(n));
    for (const QString& linea : texto.split(u'\n')) {
        const std::optional<cDirItem> e = EntradaDeListado(linea, ahora);
        if (!e) continue;
        // A size is known (0 or more) or unknown (-1); the name is never empty nor "."
        // or "..".
        if (e->FileSize < -1) std::abort();
        if (e->Filename.isEmpty() || e->Filename == u"." || e->Filename == u"..") std::abort();
        if (e->Directory == e->Normal) std::abort();
        (void)NombreArchivoSimple(e->Filename);
    }
    return 0;
}
