#pragma once
// UTF-8 and UTF-16 conversions of the text layer. Malformed bytes become U+FFFD; code points
// past the BMP become surrogate pairs.
#include <string>
#include <string_view>

namespace engine {

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);
// Code points (a surrogate pair is one code point).
std::u32string utf8ToUtf32(std::string_view text);
// False (out untouched) for bytes that are not well-formed UTF-8.
bool utf8ToUtf16Strict(std::string_view text, std::u16string& out);
// White space of Unicode (tab to carriage return, space, no-break and the wide spaces).
bool isUnicodeSpace(char16_t unit);
// Units of the CJK scripts, which may break a line anywhere.
bool isCJKUnicode(char16_t unit);

}  // namespace engine
