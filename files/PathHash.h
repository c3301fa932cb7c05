#pragma once
// The 32-bit resource path hash that names pack entries and hashed loose files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

inline constexpr uint32_t kEmptyPathHash = 0x12345678u;

// Case and separator insensitive: "A/B", "a\\b", "./a//b" hash alike.
uint32_t HashResPath(std::string_view path);
// The same hash step over raw bytes, without any normalisation.
uint32_t HashResBytes(const void* bytes, std::size_t count);

// "305/419896.zqe" for the hash 305419896; "42/.zqe" for 42.
std::string hashedLooseFileName(uint32_t hash);

}  // namespace engine
