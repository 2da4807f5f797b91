#pragma once
// Whether a text holds an ASCII character, and where. The C library's byte search finds it: on
// a long text (a statement looked through for a mark on every row of a list) it runs
// several times faster than a search character by character.
#include <QStringView>
#include <QSysInfo>
#include <cstring>

namespace vb {

// Where the ASCII character `c` first stands in `texto` from `desde` on (-1: nowhere).
inline qsizetype PosicionAscii(QStringView texto, char c, qsizetype desde = 0) {
    if (desde >= texto.size()) return -1;
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
        return texto.indexOf(QLatin1Char(c), desde);
    } else {
        const char* const base = reinterpret_cast<const char*>(texto.utf16());
        const char* const fin = base + texto.size() * 2;
        for (const char* p = base + desde * 2; p < fin;) {
            const char* hallado = static_cast<const char*>(std::memchr(p, c, static_cast<size_t>(fin - p)));
            if (!hallado) return -1;
            // the character itself: a character's low byte, its high byte zero
            if (((hallado - base) & 1) == 0 && hallado[1] == 0) return (hallado - base) / 2;
            p = hallado + 1;
        }
        return -1;
    }
}

inline bool TieneAscii(QStringView texto, char c) { return PosicionAscii(texto, c) >= 0; }

}  // namespace vb
