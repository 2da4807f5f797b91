#pragma once
// A fast 64-bit hash of a run of bytes, eight at a time (for the caches keyed by a
// statement's text or its beginning; not for anything stored).
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ado {

inline std::uint64_t ResumenDeBytes(const char* p, std::size_t n) {
    std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ n;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0xff51afd7ed558ccdULL;
        h ^= h >> 32;
    }
    std::uint64_t resto = 0;
    if (n > i) std::memcpy(&resto, p + i, n - i);
    h = (h ^ resto) * 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 29);
}

}  // namespace ado
