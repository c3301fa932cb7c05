#pragma once
// JSON string literals written by hand: bytes pass through as they are, so text that is not
// UTF-8 survives a round trip through a non-validating reader.
#include <string>
#include <string_view>

namespace engine {

// Appends text as a quoted JSON string: quote, backslash and control characters escaped.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace engine
