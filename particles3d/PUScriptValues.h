#pragma once
// Reading property values the way every translator reads them.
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

// The single value of a property node, or nothing when it has another count.
const std::string* singleValue(const PUScriptNode& node);

}  // namespace engine
