#pragma once
// The entries of a zip archive with their stored (still compressed) bytes, read with minizip.
#include <cstdint>
#include <string>
#include <vector>

#include "files/fls/FlsFormat.h"

namespace engine {

class CZipDirectory {
public:
    // Prints the converter's progress lines; refuses archives with a comment ("not a Zip file").
    bool Read(const std::string& zipPath);
    const std::vector<FlsEntry>& entries() const { return m_entries; }
    const std::vector<std::vector<uint8_t>>& storedData() const { return m_stored; }

private:
    std::string m_path;
    std::vector<FlsEntry> m_entries;
    std::vector<std::vector<uint8_t>> m_stored;
};

}  // namespace engine
