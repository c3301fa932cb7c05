#pragma once
// The name list beside a pack ("<pack path>.txt"): entry ids, names, times and sizes.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

inline constexpr uint32_t kMaxPackEntries = 200000;

struct PackNameRecord {
    uint32_t position = 0;
    uint32_t id = 0;
    uint32_t originalSize = 0;
    uint32_t storedSizeAndType = 0;  // stored size | type value << 27
    uint32_t time = 0;               // seconds since 1970, local time of the listed date
    uint32_t extra = 0;
    std::string name;                // begins with a backslash as listed
};

class CPackNameList {
public:
    // Reads as many records as parse; false when the file or its first line is unusable.
    bool Load(const std::string& path);
    void Clear();
    bool loaded() const { return m_loaded; }
    const std::vector<PackNameRecord>& records() const { return m_records; }
    const PackNameRecord* findById(uint32_t id) const;
    // Places a record at its position: replaces one with the same id there, otherwise shifts the
    // records behind it up; does nothing when the list is full, not loaded, or out of order.
    void Insert(const PackNameRecord& record);

private:
    bool m_loaded = false;
    std::vector<PackNameRecord> m_records;
    // id -> record position, rebuilt after changes when first asked for.
    mutable std::unordered_map<uint32_t, size_t> m_byId;
    mutable bool m_byIdValid = false;
    uint32_t m_pakTimeSave = 0;
    uint32_t m_crc = 0;
};

}  // namespace engine
