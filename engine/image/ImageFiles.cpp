/*
 * Finds image files on the file system and reads them whole; a path that is missing or cannot be
 * opened gives an empty result.
 */
#include "engine/image/ImageFiles.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <filesystem>

namespace engine {

std::string fullPathForImage(const std::string& name) {
    // With an error code, a failed status query counts as missing instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(name, ec) ? name : std::string();
}

std::vector<uint8_t> readImageFile(const std::string& fullPath) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace engine
