#pragma once
// Hexadecimal text of byte strings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// "%02X" per byte: digits 0-9 and capital letters A-F only.
std::string BytesToHexUpper(const uint8_t* bytes, size_t count);
inline std::string BytesToHexUpper(std::string_view bytes) {
    return BytesToHexUpper(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Two hex digits (either case) per byte. False, with out unchanged, for an odd length or a
// character that is no hex digit.
bool HexToBytes(std::string_view hex, std::string& out);

}  // namespace engine
