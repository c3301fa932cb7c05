/*
 * Hashes byte strings with FNV-1a and uses that hash to shorten capture keys too long for their
 * record field.
 */
#include "sprite3d/FrameAnimCacheKey.h"

#include <cstdio>

namespace engine {

std::uint64_t fnv1a64(const std::string& bytes) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : bytes) {
        // Without the cast, a negative char would sign-extend and flip the hash's upper bits.
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

std::string fitFrameAnimCacheKey(const std::string& key) {
    if (key.size() <= kFrameAnimKeyMaxLength) return key;
    constexpr std::size_t kKept = kFrameAnimKeyMaxLength - 17;
    // Here 17 means 16 digits and the NUL; in kKept it means "#" and 16 digits.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(fnv1a64(key)));
    return key.substr(0, kKept) + "#" + digits;
}

}  // namespace engine
