#pragma once
// CityHash128 (release 1.1) for the short inputs the ZNet cipher hashes: keys and IVs come
// from 4-byte words.
#include <cstddef>
#include <cstdint>

namespace ZNet {

struct Hash128 {
    uint64_t low;
    uint64_t high;
    bool operator==(const Hash128&) const = default;
};

// Inputs shorter than 16 bytes, seeded with CityHash's k0 and k1 (what CityHash128 does).
Hash128 CityHash128Short(const uint8_t* data, size_t length);

// The 16 key or IV bytes: the low half then the high half, each little-endian.
void Hash128Bytes(const Hash128& hash, uint8_t out[16]);

// CityHash128 of the word's 4 little-endian bytes, laid out as above.
void CityHashWord(uint32_t word, uint8_t out[16]);

}  // namespace ZNet
