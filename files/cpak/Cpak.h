#pragma once
// cpak files: a 20-byte "PACK" header and one compressed block of 264-byte file records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

inline constexpr int kCpakHeaderSize = 20;
inline constexpr int kCpakRecordSize = 264;
inline constexpr int kCpakNameSize = 256;
inline constexpr uint32_t kCpakCountMask = 0x07FFFFFFu;
inline constexpr uint32_t kCpakTagMask = 0xF0000000u;
inline constexpr uint32_t kCpakTagXor = 0x10000000u;
inline constexpr uint32_t kCpakTagNrv2b = 0x20000000u;
inline constexpr uint32_t kCpakTagXorBrotli = 0x40000000u;
// Blocks larger than this are stored XORed instead of NRV2B-compressed.
inline constexpr std::size_t kCpakNrv2bLimit = 0x700000;

struct CpakHeader {
    uint32_t magic = 0;
    uint32_t countAndTag = 0;
    uint32_t storedSize = 0;
    uint32_t originalSize = 0;
    uint32_t fileId = 0;

    uint32_t count() const { return countAndTag & kCpakCountMask; }
    // No tag bits at all counts as XORed Brotli.
    uint32_t tag() const {
        uint32_t t = countAndTag & kCpakTagMask;
        return t == 0 ? kCpakTagXorBrotli : t;
    }
};

CpakHeader decodeCpakHeader(const uint8_t* p);
void encodeCpakHeader(const CpakHeader& header, uint8_t* p);

struct CpakRecord {
    uint32_t id = 0;
    uint32_t size = 0;
    std::string name;
};

// Records of a decoded block; false when the block is shorter than its count says.
bool decodeCpakRecords(const std::vector<uint8_t>& block, uint32_t count, std::vector<CpakRecord>& records);
void appendCpakRecord(const CpakRecord& record, std::vector<uint8_t>& block);

// Compresses a block by `tag` (NRV2B may fall back to XOR and change the tag); false for tags
// that cannot be written (XOR only, none) or an empty block.
bool CCf_CompressCpak(const uint8_t* data, std::size_t size, uint32_t& tag, std::vector<uint8_t>& stored);
// Decodes a stored block into `originalSize` bytes; `data` may be changed in place.
bool CCf_DecompressCpak(uint8_t* data, std::size_t storedSize, uint32_t& originalSize, uint32_t tag,
                        std::vector<uint8_t>& block);

class ICCFile;
enum class CpakReadResult { Ok, BadHeader, ShortBlock, BadBlock };
// Reads the header and decodes the block of an opened cpak file.
CpakReadResult readCpak(ICCFile* file, CpakHeader& header, std::vector<uint8_t>& block);
// readCpak, then the records; a block shorter than its count says is a bad header.
CpakReadResult readCpakRecords(ICCFile* file, CpakHeader& header, std::vector<CpakRecord>& records);

}  // namespace engine
