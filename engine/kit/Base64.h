#pragma once
// Base64 text (the standard alphabet, '=' padding) into bytes. Whitespace between the
// characters is skipped, as files wrap long values.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// False for a character outside the alphabet, padding inside the text or a length that does
// not end on a whole group.
bool decodeBase64(const std::string& text, std::vector<std::uint8_t>& out);

}  // namespace engine
