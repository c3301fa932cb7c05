/*
 * Turns bytes into hexadecimal text and back, two digits per byte with the high half first.
 */
#include "utils/HexText.h"

namespace engine {
namespace {

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string BytesToHexUpper(const uint8_t* bytes, size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.resize(count * 2);
    for (size_t i = 0; i < count; ++i) {
        hex[2 * i] = kDigits[bytes[i] >> 4];
        hex[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
    return hex;
}

bool HexToBytes(std::string_view hex, std::string& out) {
    if (hex.size() % 2 != 0) return false;
    // Decoding goes into a local string, so a bad digit near the end cannot leave a half-written
    // result in out.
    std::string bytes(hex.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int high = hexDigitValue(hex[2 * i]);
        const int low = hexDigitValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        // "4F" becomes 4 << 4 | 15 = 79; the check above keeps -1 out of the shift.
        bytes[i] = static_cast<char>(high << 4 | low);
    }
    out = std::move(bytes);
    return true;
}

}  // namespace engine
