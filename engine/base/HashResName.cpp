/*
 * Runs the text through two 32-bit lanes, a and b, in four-byte words, then through two fixed
 * closing words, and answers the lanes combined by xor. The rotating r changes the multipliers
 * from word to word.
 */
#include "engine/base/HashResName.h"

#include <bit>
#include <cstring>


namespace engine {
namespace {

struct HashState {
    uint32_t a = 0x37A8470E;
    uint32_t b = 0x7758B42B;
    uint32_t r = 0xE9F51251;

    // Each lane's multiplier comes from the other lane, after both took in the word.
    void mix(uint32_t w) {
        const uint32_t k = r ^ 0x267B0B11u;
        b ^= w;
        a ^= w;
        const uint32_t m1 = ((k + b) & 0xBFEF7FDFu) | 0x02040801u;
        const uint32_t m2 = ((k + a) & 0x7D7EBBDEu) | 0x00804021u;

        const uint64_t p = uint64_t(m1) * a;
        const uint64_t ph = p >> 32, pl = p & 0xFFFFFFFFu;
        const uint64_t ps = (pl + ph + (ph != 0 ? 1 : 0)) & 0x1FFFFFFFFull;
        // A carry past 32 bits is added back as 1; in b it counts as 2.
        a = uint32_t(ps + (ps >> 32));

        const uint64_t q = uint64_t(m2) * b;
        const uint64_t qh = q >> 32, ql = q & 0xFFFFFFFFu;
        const uint64_t qs = (((2 * qh) & 0xFFFFFFFFu) + ql + (qh >> 31)) & 0x3FFFFFFFFull;
        b = uint32_t(uint32_t(qs) + (qs >= (1ull << 32) ? 2u : 0u));

        r = (r << 1) | (r >> 31);
    }
};

}  // namespace

uint32_t HashResName(const char* text) { return HashResName(std::string_view(text ? text : "")); }

uint32_t HashResName(std::string_view text) {
    static_assert(std::endian::native == std::endian::little, "groups are the text's bytes in little-endian order");
    HashState state;
    const char* bytes = text.data();
    size_t left = text.size();
    for (; left >= 4; bytes += 4, left -= 4) {
        uint32_t word;
        std::memcpy(&word, bytes, 4);
        state.mix(word);
    }
    // A last partial group; a text that ends on a full group mixes no empty one.
    if (left > 0) {
        uint32_t word = 0;
        // Through unsigned char, a byte such as 0x80 cannot sign-extend into the higher bytes.
        for (size_t i = 0; i < left; ++i) word |= uint32_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
        state.mix(word);
    }
    state.mix(0x9BE74448u);
    state.mix(0x66F42C48u);
    return state.a ^ state.b;
}

}  // namespace engine
