#include "engine/image/PixelSwizzle.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

// Pixel i holds (4i, 4i+1, 4i+2, 4i+3); the swapped copy holds (4i+2, 4i+1, 4i, 4i+3).
std::vector<std::uint8_t> numbered(std::size_t bytes) {
    std::vector<std::uint8_t> out(bytes);
    for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(i);
    return out;
}

std::vector<std::uint8_t> expectedSwap(std::size_t bytes) {
    std::vector<std::uint8_t> out = numbered(bytes);
    for (std::size_t i = 0; i + 4 <= bytes; i += 4) std::swap(out[i], out[i + 2]);
    return out;
}

// Lengths around the four-pixel step: none, a part pixel, whole pixels short of a step, steps
// with whole and part pixels after them.
const std::size_t kLengths[] = {0, 3, 4, 12, 15, 16, 19, 20, 63, 64, 70};

TEST(PixelSwizzle, CopyExchangesRedAndBlueOfWholePixelsAndKeepsAPartPixel) {
    for (std::size_t bytes : kLengths) {
        SCOPED_TRACE(bytes);
        const std::vector<std::uint8_t> from = numbered(bytes);
        std::vector<std::uint8_t> to(bytes + 1, 0xEE);
        copySwappingRedBlue(to.data(), from.data(), bytes);
        EXPECT_EQ(std::vector<std::uint8_t>(to.begin(), to.begin() + bytes), expectedSwap(bytes));
        EXPECT_EQ(to[bytes], 0xEE);  // nothing written past the end
    }
}

TEST(PixelSwizzle, InPlaceSwapMatchesTheCopy) {
    for (std::size_t bytes : kLengths) {
        SCOPED_TRACE(bytes);
        std::vector<std::uint8_t> pixels = numbered(bytes);
        copySwappingRedBlue(pixels.data(), pixels.data(), bytes);
        EXPECT_EQ(pixels, expectedSwap(bytes));
    }
}

}  // namespace
}  // namespace engine
