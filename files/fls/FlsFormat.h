#pragma once
// FLS archives: zip entries (stored or raw deflate) under the program's own tags, a fixed 64-byte
// header, a directory at the end with scrambled names, and an end record.
#include <cstdint>
#include <string>

namespace engine {

inline constexpr uint32_t kFlsLocalTag = 0xA0975237u;
inline constexpr uint32_t kFlsDirectoryTag = 0x87F2017Cu;
inline constexpr uint32_t kFlsEndMagic = 0xA1985237u;
inline constexpr int kFlsHeaderSize = 64;
inline constexpr int kFlsLocalHeaderSize = 18;
inline constexpr int kFlsDirectoryFixedSize = 28;
inline constexpr int kFlsEndRecordSize = 8;
inline constexpr std::size_t kFlsMaxName = 256;
// Writer, merger and reader share this one byte: every stored name byte is XORed with it.
inline constexpr uint8_t kFlsNameScramble = 0xA5;

extern const uint8_t kFlsHeader[kFlsHeaderSize];

struct FlsEntry {
    uint16_t compression = 0;  // 0 stored, anything else raw deflate
    uint16_t time = 0;         // MS-DOS format
    uint16_t date = 0;
    uint32_t crc = 0;          // CRC-32 of the uncompressed data
    uint32_t dataSize = 0;     // bytes stored
    uint32_t fileSize = 0;     // bytes uncompressed
    std::string name;          // plain, with '\' separators
    uint32_t localHeaderOffset = 0;
    bool keep = true;          // used by the merge
};

std::string scrambleFlsName(const std::string& name);

}  // namespace engine
