/*
 * Converts script words to typed values, refusing a word as a whole rather than taking a readable
 * part of it.
 */
#include "particles3d/PUScriptValues.h"

#include <cerrno>
#include <cstdlib>

namespace engine {

std::optional<bool> parseScriptBool(const std::string& word) {
    if (word == "on" || word == "true" || word == "yes") return true;
    if (word == "off" || word == "false" || word == "no") return false;
    return std::nullopt;
}

std::optional<float> parseScriptFloat(const std::string& word) {
    // Without this test an empty word would pass as 0, because strtof stops at once on the
    // terminator.
    if (word.empty()) return std::nullopt;
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success.
    errno = 0;
    const float value = std::strtof(word.c_str(), &end);
    if (*end != '\0' || errno == ERANGE) return std::nullopt;
    return value;
}

std::optional<std::uint32_t> parseScriptUnsigned(const std::string& word) {
    // strtoul accepts a sign and wraps "-1" to a huge number, so the word must start with a digit.
    if (word.empty() || word[0] < '0' || word[0] > '9') return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(word.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || value > 0xFFFFFFFFul) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::optional<std::array<float, 4>> scriptNumbers(const PUScriptNode& node, std::size_t maxCount) {
    // The limit of 4 protects parts whatever maxCount is. "1 2" gives {1, 2, 0, 0}, and one bad
    // word refuses them all.
    if (node.values.empty() || node.values.size() > maxCount || node.values.size() > 4) return std::nullopt;
    std::array<float, 4> parts{0, 0, 0, 0};
    for (std::size_t i = 0; i < node.values.size(); ++i) {
        std::optional<float> value = parseScriptFloat(node.values[i]);
        if (!value) return std::nullopt;
        parts[i] = *value;
    }
    return parts;
}

const std::string* singleValue(const PUScriptNode& node) {
    return node.values.size() == 1 ? &node.values.front() : nullptr;
}

}  // namespace engine
