/*
 * Turns sound paths into case-blind keys and extensions, with no state kept between calls.
 */
#include "audio/SoundKey.h"

#include <cctype>

namespace sound {

std::uint32_t computeSoundKey(std::string_view path) {
    std::uint32_t key = 0;
    // An empty path gives 0; "a" and "A" both give 65.
    for (char c : path) key = (key * 16777619u) ^ static_cast<std::uint32_t>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

std::string lastExtension(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot in a folder name does not count: "dir.v1/file" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    std::string extension(path.substr(dot));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace sound
