#pragma once
// Reading FLS archives: the directory, and each entry's data inflated and checked against its
// CRC-32. This is the API the script host's import hook uses; errors come back as text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/fls/FlsFormat.h"

namespace engine {

class FlsArchive {
public:
    // Reads the directory. Errors: "Zip path name is too long", "can't open Zip file: '%.200s'",
    // "not a Fls file: '%.200s'". A directory offset that points at no directory record gives
    // an empty archive, not an error.
    bool open(const std::string& path, std::string& error);

    const std::string& path() const { return m_path; }
    const std::vector<FlsEntry>& entries() const { return m_entries; }
    std::vector<FlsEntry>& entries() { return m_entries; }
    // By name; '/' and '\' are alike.
    const FlsEntry* find(std::string_view name) const;

    // The entry's bytes as stored (still compressed), after its local header is checked.
    bool readStored(const FlsEntry& entry, std::vector<uint8_t>& out, std::string& error) const;
    // The entry's uncompressed bytes; a CRC-32 mismatch is an error.
    bool read(const FlsEntry& entry, std::vector<uint8_t>& out, std::string& error) const;

private:
    std::string m_path;
    std::vector<FlsEntry> m_entries;
};

}  // namespace engine
