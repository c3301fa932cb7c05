#pragma once
// Splits UTF-8 text into displayed characters. With joining (separateCodePoints false) a zero
// width joiner and the character after it, variation selectors U+FE0E/U+FE0F and the skin-tone
// modifiers U+1F3FB..U+1F3FF join the previous character (they are dropped at the very start).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The byte length of the UTF-8 character at the start of text, or 0 when it is malformed
// (a continuation byte first, a bad continuation byte, or cut off). Any lead of 0xF0 or more
// starts a four-byte character.
size_t utf8CharLength(std::string_view text);

// Empties list and fills it; a malformed sequence ends the split there. Answers true.
bool SplitUTF8Characters(std::string_view text, std::vector<std::string>& list, bool separateCodePoints);

}  // namespace engine
