#pragma once
// UTF-8 and UTF-16 conversions of the text layer. Malformed bytes become U+FFFD; code points
// past the BMP become surrogate pairs.
#include <string>
#include <string_view>

namespace engine {

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);
std::string utf32ToUtf8(std::u32string_view text);
// Code points (a surrogate pair is one code point).
std::u32string utf8ToUtf32(std::string_view text);
// False (out untouched) for bytes that are not well-formed UTF-8.
bool utf8ToUtf16Strict(std::string_view text, std::u16string& out);
// The code point that starts at index and its units: a surrogate pair is one code point of two
// units; a surrogate without its other half is U+FFFD of one.
struct CodePoint {
    char32_t code;
    int units;
};
inline CodePoint codePointAt(std::u16string_view text, std::size_t index) {
    const char16_t unit = text[index];
    if (unit < 0xD800 || unit > 0xDFFF) return {unit, 1};
    if (unit <= 0xDBFF && index + 1 < text.size() && text[index + 1] >= 0xDC00 && text[index + 1] <= 0xDFFF)
        return {0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[index + 1]) - 0xDC00), 2};
    return {0xFFFD, 1};
}
// White space of Unicode (tab to carriage return, space, no-break and the wide spaces).
bool isUnicodeSpace(char32_t code);
// Characters of the CJK scripts, which may break a line anywhere.
bool isCJKUnicode(char32_t code);

}  // namespace engine
