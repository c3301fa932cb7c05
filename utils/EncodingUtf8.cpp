/*
 * Translates single characters between code points, UTF-8 bytes and packed numbers, without any
 * shared state. The width conversion builds on the decoder and the packing function; callers find
 * the character boundaries themselves.
 */
#include "utils/EncodingUtf8.h"

namespace engine {

int EncodeUTF8Char(int32_t codePoint, unsigned char* out) {
    if (codePoint < 0) return 0;
    const uint32_t cp = static_cast<uint32_t>(codePoint);
    if (cp < 0x80) {
        out[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    int count;
    if (cp < 0x800) count = 2;
    else if (cp <= 0xFFFF) count = 3;
    else if (cp <= 0x1FFFFF) count = 4;
    else if (cp <= 0x3FFFFFF) count = 5;
    else count = 6;
    static constexpr unsigned char kLeadMarks[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    uint32_t rest = cp;
    // Six bits at a time go in from the last byte backwards, leaving the top bits for the lead
    // byte: U+20AC gives 0xAC, 0x82, then 0xE0 | 2 = 0xE2.
    for (int i = count - 1; i > 0; --i) {
        out[i] = static_cast<unsigned char>(0x80 | (rest & 0x3F));
        rest >>= 6;
    }
    out[0] = static_cast<unsigned char>(kLeadMarks[count] | rest);
    return count;
}

int DecodeUTF8Char(const unsigned char* bytes, int count, uint32_t* out) {
    *out = 0;
    if (count < 1 || count > 6) return 0;
    // The mask keeps the payload bits of the lead byte: 0x7F >> 3 is 0x0F for three bytes, 0x1F
    // for two.
    uint32_t cp = count == 1 ? bytes[0] : (bytes[0] & (0x7Fu >> count));
    for (int i = 1; i < count; ++i) {
        if (bytes[i] < 0x80 || bytes[i] > 0xBF) return 0;
        cp = (cp << 6) | (bytes[i] & 0x3F);
    }
    *out = cp;
    return count;
}

uint32_t packUtf8Char(std::string_view bytes) {
    uint32_t packed = 0;
    for (size_t i = 0; i < bytes.size() && i < 4; ++i)
        packed |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return packed;
}

std::string unpackUtf8Char(uint32_t packed) {
    std::string bytes;
    for (; packed != 0; packed >>= 8) bytes.push_back(static_cast<char>(packed & 0xFF));
    return bytes;
}

uint32_t FullWidthToHalfWidth(const unsigned char* threeBytes) {
    const uint32_t unchanged = packUtf8Char(std::string_view(reinterpret_cast<const char*>(threeBytes), 3));
    uint32_t cp;
    if (DecodeUTF8Char(threeBytes, 3, &cp) == 0) return unchanged;
    if (cp == 0x3000) return ' ';
    const bool halfWidthForm = (cp >= 0xFF01 && cp <= 0xFF06) || (cp >= 0xFF0A && cp <= 0xFF5E);
    // U+FF21 minus 0xFEE0 is 0x41, 'A'. The result is ASCII, so the number is also its packed
    // form.
    return halfWidthForm ? cp - 0xFEE0 : unchanged;
}

}  // namespace engine
