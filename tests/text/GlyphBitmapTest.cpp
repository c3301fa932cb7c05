// FreeType bitmaps to tight coverage: padded and negative pitches, 1-bit strikes expanded.
#include <gtest/gtest.h>

#include "text/GlyphBitmap.h"

namespace engine {
namespace {

TEST(GlyphBitmap, RowsByPitchAndMonoExpanded) {
    // Three 2-pixel grey rows stored with a pitch of 4.
    unsigned char grey[12] = {10, 20, 99, 99, 30, 40, 99, 99, 50, 60, 99, 99};
    FT_Bitmap bitmap{};
    bitmap.width = 2, bitmap.rows = 3, bitmap.pitch = 4, bitmap.buffer = grey;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY, bitmap.num_grays = 256;
    EXPECT_EQ(glyphCoverage(bitmap), (std::vector<std::uint8_t>{10, 20, 30, 40, 50, 60}));

    // The same rows bottom first (negative pitch).
    unsigned char flipped[12] = {50, 60, 99, 99, 30, 40, 99, 99, 10, 20, 99, 99};
    bitmap.buffer = flipped, bitmap.pitch = -4;
    EXPECT_EQ(glyphCoverage(bitmap), (std::vector<std::uint8_t>{10, 20, 30, 40, 50, 60}));

    // A 10-pixel 1-bit row: 1011000001 (two bytes, pitch 2), then an empty row.
    unsigned char mono[4] = {0xB0, 0x40, 0x00, 0x00};
    bitmap.width = 10, bitmap.rows = 2, bitmap.pitch = 2, bitmap.buffer = mono;
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO, bitmap.num_grays = 2;
    const std::vector<std::uint8_t> expanded = glyphCoverage(bitmap);
    ASSERT_EQ(expanded.size(), 20u);
    EXPECT_EQ(std::vector<std::uint8_t>(expanded.begin(), expanded.begin() + 10),
              (std::vector<std::uint8_t>{255, 0, 255, 255, 0, 0, 0, 0, 0, 255}));
    EXPECT_EQ(std::vector<std::uint8_t>(expanded.begin() + 10, expanded.end()), std::vector<std::uint8_t>(10, 0));
}

}  // namespace
}  // namespace engine
