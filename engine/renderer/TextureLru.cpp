/*
 * Estimates a texture's memory for the LRU from its base size and format; mip levels are not
 * added.
 */
#include "engine/renderer/TextureLru.h"

#include <limits>

namespace engine {

std::uint32_t Texture2DLruTraits::byteSize(const Texture2D& texture) {
    const PixelFormat format = texture.getPixelFormat();
    if (!isLoaded(texture) || format == PixelFormat::AUTO || format == PixelFormat::NONE) return 0;
    // Multiplied in 64 bits, then capped: 32768 x 32768 at 32 bits is 4294967296 bytes, one more
    // than the result can hold.
    const std::uint64_t bytes = static_cast<std::uint64_t>(std::max(texture.getPixelsWide(), 0)) *
                                static_cast<std::uint64_t>(std::max(texture.getPixelsHigh(), 0)) *
                                static_cast<std::uint64_t>(Texture2D::getBitsPerPixelForFormat(format)) / 8;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace engine
