/*
 * Converts between UTF-8 and UTF-16 one code point at a time, splitting values above 0xFFFF into
 * surrogate pairs and joining them on the way back. Bad input is replaced, not reported, so the
 * conversions have no failure result.
 */
#include "utils/WideText.h"

#include "utils/EncodingUtf8.h"

namespace engine::GlobalFunc {

std::u16string AnsiToWide(const char* bytes, size_t length)
{
    std::u16string wide;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    size_t at = 0;
    while (at < length) {
        const unsigned char lead = in[at];
        const int count = lead < 0x80 ? 1 : lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        uint32_t codePoint = 0xFFFD;
        if (count > 0 && at + static_cast<size_t>(count) <= length &&
            DecodeUTF8Char(in + at, count, &codePoint) == count && codePoint <= 0x10FFFF &&
            (codePoint < 0xD800 || codePoint > 0xDFFF)) {
            at += static_cast<size_t>(count);
        } else {
            codePoint = 0xFFFD;
            // Only one byte is skipped, so what follows a broken character is still read: E4 41
            // gives U+FFFD and 'A'.
            ++at;
        }
        if (codePoint >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits give 0xD83D and lower ten 0xDE00.
            codePoint -= 0x10000;
            wide += static_cast<char16_t>(0xD800 + (codePoint >> 10));
            wide += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
        } else {
            wide += static_cast<char16_t>(codePoint);
        }
    }
    if (!wide.empty() && wide.front() == u'\uFEFF')
        wide.erase(0, 1);
    return wide;
}

std::string WideToUtf8(std::u16string_view wide)
{
    std::string out;
    for (size_t at = 0; at < wide.size(); ++at) {
        uint32_t codePoint = wide[at];
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF && at + 1 < wide.size() && wide[at + 1] >= 0xDC00 &&
            wide[at + 1] <= 0xDFFF) {
            // The increment also steps over the low half, so the loop does not meet it again as a
            // lone surrogate.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (wide[++at] - 0xDC00);
        } else if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            codePoint = 0xFFFD;  // a lone surrogate
        }
        unsigned char encoded[6];
        const int count = EncodeUTF8Char(static_cast<int32_t>(codePoint), encoded);
        out.append(reinterpret_cast<const char*>(encoded), static_cast<size_t>(count));
    }
    return out;
}

// Runs the full conversion just to count, so "é" gives 2 + 1 = 3.
int Utf8Length(std::u16string_view wide) { return static_cast<int>(WideToUtf8(wide).size()) + 1; }

}  // namespace engine::GlobalFunc
