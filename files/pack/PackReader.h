#pragma once
// One open "PACK" pack: its index in memory and positioned reads of its entries.
#include <cstdint>
#include <string>
#include <vector>

#include "files/pack/PackFormat.h"

namespace engine {

// What a lookup returns and a pack file object keeps.
struct PackEntryInfo {
    uint32_t id = 0;  // 0 means none
    int16_t packIndex = -1;
    int32_t indexPosition = 0;
    int64_t readPosition = 0;
    uint32_t originalSize = 0;
};

// Why a file did not open as a pack, with the numbers that show it.
struct PackRefusal {
    enum class Kind { None, Missing, Unreadable, Short, Magic, NoEntries, IndexOutside, DataOutside };
    Kind kind = Kind::None;
    uint64_t fileSize = 0;
    PackHeader header;
};

class CXPackReader {
public:
    CXPackReader() = default;
    ~CXPackReader();
    CXPackReader(const CXPackReader&) = delete;
    CXPackReader& operator=(const CXPackReader&) = delete;

    bool Open(const std::string& path, int packIndex);
    void Close();
    int FindIndex(uint32_t id) const;
    bool FindEntry(uint32_t id, PackEntryInfo& info) const;
    // The whole decoded entry in a malloc'd buffer (one zero byte more with addNul), or null.
    uint8_t* ReadEntry(const PackEntryInfo& info, bool addNul) const;
    // Copies from the entry at the info's read position and advances it.
    int64_t ReadPart(PackEntryInfo& info, void* destination, int64_t n) const;
    bool ReadEntryData(uint8_t* output, uint32_t originalSize, uint32_t tag, uint32_t dataOffset,
                       uint32_t storedSize) const;

    uint32_t count() const { return static_cast<uint32_t>(m_index.size()); }
    const PackIndexEntry& entryAt(uint32_t position) const { return m_index[position]; }
    const std::string& path() const { return m_path; }
    // Why the last Open failed (Kind::None after one that succeeded).
    const PackRefusal& refusal() const { return m_refusal; }

private:
    PackRefusal openFile(const std::string& path);
    bool validEntry(const PackEntryInfo& info) const;
    bool inFile(uint64_t offset, uint32_t length) const;
    bool readRange(uint64_t offset, uint32_t length, uint8_t* out) const;

    int m_fd = -1;  // positioned reads (pread) keep concurrent readers from sharing a seek
    uint64_t m_fileSize = 0;
    int m_packIndex = -1;
    std::vector<PackIndexEntry> m_index;
    // The ids alone, densely packed: lookups touch a quarter of the memory of the full index.
    std::vector<uint32_t> m_ids;
    std::string m_path;
    PackRefusal m_refusal;
};

// The decode mode for an entry's type tag.
int packDecodeModeForTag(uint32_t tag);

// Process-wide mode for entries with tags other than plain, XOR and XOR+Brotli.
void CCf_SetPakDecompressMode(int n);
int CCf_GetPakDecompressMode();

}  // namespace engine
