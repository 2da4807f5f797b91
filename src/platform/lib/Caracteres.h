#pragma once
// Whether a text holds an ASCII character. The C library's byte search finds it: on
// a long text (a statement looked through for a mark on every row of a list) it runs
// several times faster than a search character by character.
#include <QStringView>
#include <QSysInfo>
#include <cstring>

namespace vb {

inline bool TieneAscii(QStringView texto, char c) {
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
        return texto.contains(QLatin1Char(c));
    } else {
        const char* const base = reinterpret_cast<const char*>(texto.utf16());
        const char* const fin = base + texto.size() * 2;
        for (const char* p = base; p < fin;) {
            const char* hallado = static_cast<const char*>(std::memchr(p, c, static_cast<size_t>(fin - p)));
            if (!hallado) return false;
            // the character itself: a character's low byte, its high byte zero
            if (((hallado - base) & 1) == 0 && hallado[1] == 0) return true;
            p = hallado + 1;
        }
        return false;
    }
}

}  // namespace vb
