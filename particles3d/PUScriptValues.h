#pragma once
// Reading property values the way every translator reads them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "particles3d/PUScriptNode.h"

namespace engine {

// "on", "true" or "yes" / "off", "false" or "no".
std::optional<bool> parseScriptBool(const std::string& word);
// The whole word as a number.
std::optional<float> parseScriptFloat(const std::string& word);
std::optional<std::uint32_t> parseScriptUnsigned(const std::string& word);

// 1 to maxCount numbers (at most 4); the missing ones are 0.
std::optional<std::array<float, 4>> scriptNumbers(const PUScriptNode& node, std::size_t maxCount);

// The single value of a property node, or nothing when it has another count.
const std::string* singleValue(const PUScriptNode& node);

}  // namespace engine
