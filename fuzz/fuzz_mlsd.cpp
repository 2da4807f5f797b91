// The lines of an MLSD answer, as any server can send them: every line is read, and
// what is read holds no value out of its range.
#include "comun.h"
#include "messaging/ListadoFtp.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
    fuzz::IniciarQt();
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(n));
    for (const QString& linea : texto.split(u'\n')) {
        const std::optional<cDirItem> e = EntradaDeMlsd(linea);
        if (!e) continue;
        if (e->FileSize < -1) std::abort();
        if (e->Filename.isEmpty() || e->Filename == u"." || e->Filename == u"..") std::abort();
        // A date is read only from the 14 digits of the standard's form.
        if (e->LastWriteTime.isValid() && (e->LastWriteTime.toUTC().date().year() > 9999)) std::abort();
    }
    return 0;
}
