/*
 * Hashes short byte strings to 128 bits and writes the result as 16 bytes. The input is first
 * reduced to 64 bits by a branch chosen by its length, then mixed with seeds into two halves.
 * Bytes are read and written by shifts, so results do not depend on the machine's byte order.
 */
#include "network/CityHash.h"

#include <cassert>

namespace ZNet {
namespace {

// Multipliers and seeds of the algorithm; changing one digit changes the hashes.
constexpr uint64_t k0 = 0xc3a5c85c97cb3127ULL;
constexpr uint64_t k1 = 0xb492b66fbe98f273ULL;
constexpr uint64_t k2 = 0x9ae16a3b2f90404fULL;
constexpr uint64_t k3 = 0xc949d7c7509e6557ULL;

uint64_t fetch64(const uint8_t* p) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

uint64_t fetch32(const uint8_t* p) {
    return uint64_t(p[0]) | uint64_t(p[1]) << 8 | uint64_t(p[2]) << 16 | uint64_t(p[3]) << 24;
}

// The shift must be 1 to 63, because 0 would shift left by the full 64 bits, which is undefined.
// The one caller passes a length of 9 to 16.
uint64_t rotateByAtLeast1(uint64_t value, int shift) { return (value >> shift) | (value << (64 - shift)); }
uint64_t shiftMix(uint64_t value) { return value ^ (value >> 47); }

uint64_t hashLen16(uint64_t u, uint64_t v) {
    constexpr uint64_t kMul = 0x9ddfea08eb382d69ULL;
    uint64_t a = (u ^ v) * kMul;
    a ^= a >> 47;
    uint64_t b = (v ^ a) * kMul;
    b ^= b >> 47;
    return b * kMul;
}

// The reads may overlap so that each length is covered without a loop: 9 bytes are read as 0 to 7
// and 1 to 8. The length is mixed in too, which separates inputs whose reads match.
uint64_t hashLen0to16(const uint8_t* s, size_t len) {
    if (len > 8) {
        const uint64_t a = fetch64(s);
        const uint64_t b = fetch64(s + len - 8);
        return hashLen16(a, rotateByAtLeast1(b + len, static_cast<int>(len))) ^ b;
    }
    if (len >= 4) {
        const uint64_t a = fetch32(s);
        return hashLen16(len + (a << 3), fetch32(s + len - 4));
    }
    if (len > 0) {
        // For 1 to 3 bytes these are the first, middle and last; with a single byte all three are
        // the same one.
        const uint32_t y = uint32_t(s[0]) + (uint32_t(s[len >> 1]) << 8);
        const uint32_t z = static_cast<uint32_t>(len) + (uint32_t(s[len - 1]) << 2);
        return shiftMix(y * k2 ^ z * k3) * k2;
    }
    return k2;
}

}  // namespace

Hash128 CityHash128Short(const uint8_t* s, size_t len) {
    assert(len < 16);
    // CityMurmur's path for inputs of at most 16 bytes.
    uint64_t a = k0;
    uint64_t b = k1;
    a = shiftMix(a * k1) * k1;
    const uint64_t c = b * k1 + hashLen0to16(s, len);
    // Below 8 bytes fetch64 would read past the input, so c stands in. This must come before a is
    // reassigned, as it needs the seeded value.
    const uint64_t d = shiftMix(a + (len >= 8 ? fetch64(s) : c));
    a = hashLen16(a, c);
    b = hashLen16(d, b);
    return {a ^ b, hashLen16(b, a)};
}

void Hash128Bytes(const Hash128& hash, uint8_t out[16]) {
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<uint8_t>(hash.low >> (8 * i));
        out[8 + i] = static_cast<uint8_t>(hash.high >> (8 * i));
    }
}

// The word 1 becomes 01 00 00 00 and takes the 4-byte branch as hashLen16(4 + (1 << 3), 1), that
// is hashLen16(12, 1).
void CityHashWord(uint32_t word, uint8_t out[16]) {
    const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    Hash128Bytes(CityHash128Short(bytes, sizeof bytes), out);
}

}  // namespace ZNet
