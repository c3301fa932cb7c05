#pragma once
// Writes an FLS archive into a working file beside the target, renamed over it by finish().
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/fls/FlsFormat.h"
#include "platform/ReplaceFile.h"

namespace engine {

class FlsWriter {
public:
    // Creates the working file and writes the header.
    bool begin(const std::string& path);
    // Appends a local header and the stored bytes; the entry's offset is set here.
    bool add(FlsEntry entry, const std::vector<uint8_t>& stored);
    // Writes the directory and end record, then replaces the target.
    bool finish();

private:
    std::unique_ptr<platform::ReplacementFile> m_file;
    std::vector<FlsEntry> m_entries;
    uint64_t m_offset = 0;
};

}  // namespace engine
