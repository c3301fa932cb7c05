#pragma once
// The "PACK" layout: a 32-byte header, entry data, then an index of 16-byte entries sorted by id.
#include <cstdint>
#include <cstring>

namespace engine {

inline constexpr uint32_t kPackMagic = 0x4B434150u;  // "PACK"
inline constexpr int kPackHeaderSize = 32;
inline constexpr int kPackIndexEntrySize = 16;

inline constexpr uint32_t kPackStoredSizeMask = 0x07FFFFFFu;  // bits 0-26
inline constexpr uint32_t kPackTagMask = 0xF0000000u;         // bits 28-31
inline constexpr uint32_t kPackTypeBitsMask = 0xF8000000u;    // bits 27-31, carried by the writer
inline constexpr uint32_t kPackTagPlain = 0;
inline constexpr uint32_t kPackTagXor = 0x10000000u;
inline constexpr uint32_t kPackTagNrv2b = 0x20000000u;
inline constexpr uint32_t kPackTagXorBrotli = 0x40000000u;

struct PackHeader {
    uint32_t magic = kPackMagic;
    uint32_t count = 0;
    uint32_t indexOffset = 0;
    uint32_t dataStart = kPackHeaderSize;
    uint32_t crc = 0;
    uint32_t time = 0;
    uint8_t reserved[8] = {};
};

struct PackIndexEntry {
    uint32_t id = 0;
    uint32_t dataOffset = 0;
    uint32_t originalSize = 0;
    uint32_t sizeAndTag = 0;

    uint32_t storedSize() const { return sizeAndTag & kPackStoredSizeMask; }
    uint32_t tag() const { return sizeAndTag & kPackTagMask; }
    uint32_t typeBits() const { return sizeAndTag & kPackTypeBitsMask; }
};

inline uint32_t loadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void storeU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

inline PackHeader decodePackHeader(const uint8_t* p) {
    PackHeader h;
    h.magic = loadU32(p);
    h.count = loadU32(p + 4);
    h.indexOffset = loadU32(p + 8);
    h.dataStart = loadU32(p + 12);
    h.crc = loadU32(p + 16);
    h.time = loadU32(p + 20);
    std::memcpy(h.reserved, p + 24, 8);
    return h;
}

inline void encodePackHeader(const PackHeader& h, uint8_t* p) {
    storeU32(p, h.magic);
    storeU32(p + 4, h.count);
    storeU32(p + 8, h.indexOffset);
    storeU32(p + 12, h.dataStart);
    storeU32(p + 16, h.crc);
    storeU32(p + 20, h.time);
    std::memcpy(p + 24, h.reserved, 8);
}

inline PackIndexEntry decodePackIndexEntry(const uint8_t* p) {
    return {loadU32(p), loadU32(p + 4), loadU32(p + 8), loadU32(p + 12)};
}

inline void encodePackIndexEntry(const PackIndexEntry& e, uint8_t* p) {
    storeU32(p, e.id);
    storeU32(p + 4, e.dataOffset);
    storeU32(p + 8, e.originalSize);
    storeU32(p + 12, e.sizeAndTag);
}

}  // namespace engine
