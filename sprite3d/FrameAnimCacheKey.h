#pragma once
// Capture keys must fit the records' 255 characters. Cutting a long key would let keys that
// share their first 255 characters collide, so a key of 256 characters or more becomes its
// first 238 characters, "#" and the 16 hex digits of the FNV-1a hash of the whole key.
#include <cstdint>
#include <string>

namespace engine {

constexpr std::size_t kFrameAnimKeyMaxLength = 255;

std::uint64_t fnv1a64(const std::string& bytes);
// The key unchanged when it is short enough.
std::string fitFrameAnimCacheKey(const std::string& key);

}  // namespace engine
