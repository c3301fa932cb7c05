#pragma once
// CCZ and gzip wrappers around image files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Inflates a CCZ or gzip buffer into out; leaves out empty for other data.
// False (with an "ERROR_RES" line naming resource) for a wrapper that is corrupt.
bool inflateImageContainer(const uint8_t* data, size_t dataLen, std::vector<uint8_t>& out,
                           const std::string& resource);

}  // namespace engine
