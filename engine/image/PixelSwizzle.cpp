#include "engine/image/PixelSwizzle.h"

#include <cstring>

namespace engine {

namespace {

// Four pixels at a time in the compiler's vector registers; little-endian words hold red in
// the low byte.
using Pixels4 = std::uint32_t __attribute__((vector_size(16)));

template <class Word>
Word swapped(Word p) {
    return (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
}

}  // namespace

void copySwappingRedBlue(std::uint8_t* to, const std::uint8_t* from, std::size_t bytes) {
    std::size_t at = 0;
    for (; at + sizeof(Pixels4) <= bytes; at += sizeof(Pixels4)) {
        Pixels4 p;
        std::memcpy(&p, from + at, sizeof p);
        p = swapped(p);
        std::memcpy(to + at, &p, sizeof p);
    }
    for (; at + 4 <= bytes; at += 4) {
        std::uint32_t p;
        std::memcpy(&p, from + at, sizeof p);
        p = swapped(p);
        std::memcpy(to + at, &p, sizeof p);
    }
    if (at < bytes && to != from) std::memcpy(to + at, from + at, bytes - at);
}

}  // namespace engine
