#pragma once
// Red and blue exchanged in 4-byte pixels, for reads and uploads whose driver order differs
// from the one asked for.
#include <cstddef>
#include <cstdint>

namespace engine {

// Copies `bytes` from `from` to `to` (which may be the same buffer) with bytes 0 and 2 of
// every whole pixel exchanged; a trailing part pixel is copied as it is.
void copySwappingRedBlue(std::uint8_t* to, const std::uint8_t* from, std::size_t bytes);

}  // namespace engine
