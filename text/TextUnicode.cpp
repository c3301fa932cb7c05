/*
 * Converts text between UTF-8, UTF-16 and UTF-32 and sorts code points into spaces and CJK
 * characters. UTF-32 is the middle step on the way to UTF-16, and both encoders to UTF-8 share
 * appendUtf8. Decoding goes on past bad bytes, and the strict variant finds them afterwards by
 * encoding back.
 */
#include "text/TextUnicode.h"

namespace engine {

std::u32string utf8ToUtf32(std::string_view text) {
    std::u32string out;
    // The byte count is an upper bound, since a code point uses up at least one byte.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the length: 0xE4 >> 4 is 14, so three bytes. A stray
        // continuation byte gives 0.
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // Tested before the loop below, so a sequence cut off at the end is not read past it.
        bool ok = length > 0 && i + length <= text.size();
        for (int k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            ok = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        out.push_back(ok ? code : U'\uFFFD');
        // A bad sequence skips one byte, so a good character behind it survives: E4 41 gives
        // U+FFFD and then A.
        i += ok ? length : 1;
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    for (char32_t c : utf8ToUtf32(text)) {
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // U+1F600 leaves 0xF600: the upper ten bits 0x3D give D83D, the lower ten 0x200 give
            // DE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
    }
    return out;
}

namespace {
// Puts six bits in each continuation byte and the rest in the lead: U+4E2D becomes E4 B8 AD.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}
}  // namespace

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // The low half is consumed inside the expression, so the loop does not meet it again.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        appendUtf8(out, c);
    }
    return out;
}

std::string utf32ToUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) appendUtf8(out, c);
    return out;
}

bool utf8ToUtf16Strict(std::string_view text, std::u16string& out) {
    // Overlong forms fail as well: C1 81 decodes to A, which encodes back as one byte.
    std::u16string converted = utf8ToUtf16(text);
    // Malformed bytes became U+FFFD: the round trip no longer gives the input.
    if (utf16ToUtf8(converted) != text) return false;
    out = std::move(converted);
    return true;
}

// The range of wide spaces ends at U+200A, so the zero-width space U+200B does not count.
bool isUnicodeSpace(char32_t c) {
    return (c >= 0x0009 && c <= 0x000D) || c == 0x0020 || c == 0x0085 || c == 0x00A0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isCJKUnicode(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) ||  // unified ideographs
           (c >= 0x2E80 && c <= 0x2FDF) ||  // radicals
           (c >= 0x2FF0 && c <= 0x30FF) ||  // description characters, punctuation, kana
           (c >= 0x3100 && c <= 0x31BF) ||  // bopomofo
           (c >= 0x3200 && c <= 0x4DBF) ||  // enclosed, compatibility, extension A
           (c >= 0xAC00 && c <= 0xD7AF) ||  // hangul
           (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||  // compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF);    // half- and full-width forms
}

}  // namespace engine
