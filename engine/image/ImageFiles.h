#pragma once
// Where image files come from: the file utilities' lookup and reads.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// The full path of a loose file, the name itself for a pack entry, "" when missing.
std::string fullPathForImage(const std::string& name);
// The whole file; empty when it cannot be read. Safe on any thread.
std::vector<uint8_t> readImageFile(const std::string& fullPath);

}  // namespace engine
