// S3TC, ATITC and PVRTC software decoders on hand-made blocks.
#include <gtest/gtest.h>

#include <vector>

#include "engine/image/codecs/PvrtcDecoder.h"
#include "engine/image/codecs/S3tcAtcDecoder.h"

using engine::AtcKind;
using engine::S3tcKind;
using Bytes = std::vector<uint8_t>;

namespace {

// Pixels 0 to 3 of row 0 take colour indices 0, 1, 2, 3.
const Bytes kIndices = {0xE4, 0, 0, 0};

// Both colours are stored low byte first, ahead of the indices. 0xE4 is 11 10 01 00 in binary and
// pixel 0 takes the lowest two bits, so row 0 shows every palette entry while the other rows stay
// at index 0.
Bytes colourBlock(unsigned c0, unsigned c1) {
    Bytes block = {static_cast<uint8_t>(c0), static_cast<uint8_t>(c0 >> 8), static_cast<uint8_t>(c1),
                   static_cast<uint8_t>(c1 >> 8)};
    block.insert(block.end(), kIndices.begin(), kIndices.end());
    return block;
}

// Returns one pixel, the four RGBA bytes at column x of the first row, so x has to stay below the
// picture width.
Bytes rowOf(const Bytes& rgba, int x) { return Bytes(rgba.begin() + x * 4, rgba.begin() + x * 4 + 4); }

}  // namespace

TEST(S3tcDecoder, DecodesColourAndAlphaBlocks) {
    const Bytes redBlue = colourBlock(0xF800, 0x001F), blueRed = colourBlock(0x001F, 0xF800);
    // DXT5 alpha: pixel 0 code 2, pixel 1 code 7.
    auto alpha5 = [](uint8_t a0, uint8_t a1) { return Bytes{a0, a1, 0x3A, 0, 0, 0, 0, 0}; };
    auto join = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // With colour 0 above colour 1, DXT1 interpolates in thirds: red to blue gives (170, 0, 85).
    // Otherwise index 2 is the midpoint and index 3 is transparent black. DXT3 keeps the thirds in
    // either order, hence (170, 0, 85, 0) from blueRed; its alpha nibble 8 becomes 8 * 17 = 136.
    // For DXT5 alphas 200 and 100, code 2 is (6 * 200 + 100) / 7 = 185 and code 7 is (200 + 6 *
    // 100) / 7 = 114. In the order 100, 200, code 2 is (4 * 100 + 200) / 5 = 120 and code 7 is
    // 255.
    const struct {
        Bytes block;
        S3tcKind kind;
        int x;
        Bytes pixel;
    } cases[] = {
        {redBlue, S3tcKind::DXT1, 0, {255, 0, 0, 255}},
        {redBlue, S3tcKind::DXT1, 2, {170, 0, 85, 255}},
        {redBlue, S3tcKind::DXT1, 3, {85, 0, 170, 255}},
        {blueRed, S3tcKind::DXT1, 2, {127, 0, 127, 255}},
        {blueRed, S3tcKind::DXT1, 3, {0, 0, 0, 0}},
        {join({0x8F, 0, 0, 0, 0, 0, 0, 0}, blueRed), S3tcKind::DXT3, 0, {0, 0, 255, 255}},
        {join({0x8F, 0, 0, 0, 0, 0, 0, 0}, blueRed), S3tcKind::DXT3, 1, {255, 0, 0, 136}},
        {join({0x8F, 0, 0, 0, 0, 0, 0, 0}, blueRed), S3tcKind::DXT3, 3, {170, 0, 85, 0}},
        {join(alpha5(200, 100), redBlue), S3tcKind::DXT5, 0, {255, 0, 0, 185}},
        {join(alpha5(200, 100), redBlue), S3tcKind::DXT5, 1, {0, 0, 255, 114}},
        {join(alpha5(100, 200), redBlue), S3tcKind::DXT5, 0, {255, 0, 0, 120}},
        {join(alpha5(100, 200), redBlue), S3tcKind::DXT5, 1, {0, 0, 255, 255}},
    };
    for (const auto& c : cases) {
        Bytes rgba(64);
        ASSERT_TRUE(engine::s3tcDecode(c.block.data(), c.block.size(), c.kind, 4, 4, rgba.data()));
        EXPECT_EQ(rowOf(rgba, c.x), c.pixel) << static_cast<int>(c.kind) << " pixel " << c.x;
    }
    Bytes rgba(64);
    // A DXT1 block takes 8 bytes and a DXT5 block 16, so both calls come up short and must be
    // refused.
    EXPECT_FALSE(engine::s3tcDecode(redBlue.data(), 7, S3tcKind::DXT1, 4, 4, rgba.data()));
    EXPECT_FALSE(engine::s3tcDecode(redBlue.data(), 8, S3tcKind::DXT5, 4, 4, rgba.data()));
}

TEST(AtcDecoder, InterpolatesOrUsesTheAlternateColours) {
    // In the first block index 1 mixes five eighths of red with three eighths of blue: 255 * 5 / 8
    // = 159 and 255 * 3 / 8 = 95. In the second, index 1 is 255 - 132 / 4 = 222 in red, while
    // green and blue would fall below 0 and are clamped.
    const struct {
        Bytes block;
        Bytes row[4];
    } cases[] = {
        {colourBlock(0x7C00, 0x001F),
         {{255, 0, 0, 255}, {159, 0, 95, 255}, {95, 0, 159, 255}, {0, 0, 255, 255}}},
        // The top bit of colour 0 selects black, colour 0 minus a quarter of colour 1, colour 0, colour 1.
        {colourBlock(0xFC00, 0x8410),
         {{0, 0, 0, 255}, {222, 0, 0, 255}, {255, 0, 0, 255}, {132, 130, 132, 255}}},
    };
    for (const auto& c : cases) {
        Bytes rgba(64);
        ASSERT_TRUE(engine::atcDecode(c.block.data(), c.block.size(), AtcKind::RGB, 4, 4, rgba.data()));
        for (int x = 0; x < 4; ++x) EXPECT_EQ(rowOf(rgba, x), c.row[x]) << x;
    }
}

TEST(PvrtcDecoder, ModulatesBetweenColoursAAndB) {
    // Colour A opaque red, colour B opaque blue, in every block of an 8 x 8 picture.
    auto picture = [](uint32_t modulation, uint32_t modeBit) {
        Bytes data;
        for (int i = 0; i < 4; ++i) {
            // Since the blocks all hold the same two colours, blending them with their neighbours
            // changes nothing and a pixel depends on its modulation alone. Bits 15 and 31 mark the
            // colours as opaque, and bit 0 carries the mode.
            const uint32_t colours = 0x8000 | 31 << 10 | 0x80000000u | 31 << 16 | modeBit;
            for (uint32_t word : {modulation, colours})
                for (int b = 0; b < 4; ++b) data.push_back(static_cast<uint8_t>(word >> (8 * b)));
        }
        return data;
    };
    const struct {
        uint32_t modulation, modeBit;
        Bytes pixel;
    } cases[] = {
        {0x00000000, 0, {255, 0, 0, 255}},
        {0xFFFFFFFF, 0, {0, 0, 255, 255}},
        {0x55555555, 0, {159, 0, 95, 255}},  // weight 3 of 8
        {0xAAAAAAAA, 1, {127, 0, 127, 0}},   // punch-through: half way, alpha 0
    };
    for (const auto& c : cases) {
        const Bytes data = picture(c.modulation, c.modeBit);
        Bytes rgba(8 * 8 * 4);
        ASSERT_TRUE(engine::pvrtcDecode(data.data(), data.size(), 8, 8, false, rgba.data()));
        EXPECT_EQ(rowOf(rgba, 5), c.pixel) << std::hex << c.modulation;
    }
    // Two bits per pixel: 8 x 4 blocks, one modulation bit each, or stored and
    // interpolated weights on a checkerboard with the mode bit.
    const struct {
        uint32_t modulation, modeBit;
        Bytes pixel;
    } twoBit[] = {
        {0x00000000, 0, {255, 0, 0, 255}},
        {0xFFFFFFFF, 0, {0, 0, 255, 255}},
        {0xFFFFFFFF, 1, {0, 0, 255, 255}},
        {0xFFFFFFFE, 1, {0, 0, 255, 255}},
    };
    for (const auto& c : twoBit) {
        // Four blocks of 8 bytes cover 16 x 8 pixels at two bits each, just as they cover 8 x 8 at
        // four, so the same builder serves both layouts.
        const Bytes data = picture(c.modulation, c.modeBit);
        Bytes rgba(16 * 8 * 4);
        ASSERT_TRUE(engine::pvrtcDecode(data.data(), data.size(), 16, 8, true, rgba.data()));
        EXPECT_EQ(rowOf(rgba, 5), c.pixel) << std::hex << c.modulation;
        // Pixels 5 and 6 are neighbours, so they fall on different squares of the checkerboard and
        // cover both a stored and an interpolated weight.
        EXPECT_EQ(rowOf(rgba, 6), c.pixel) << std::hex << c.modulation;
    }
    Bytes rgba(8 * 8 * 4);
    const Bytes data = picture(0, 0);
    // The first call has 31 of the 32 bytes it needs. The second asks for a width of 24, which is
    // not a power of two.
    EXPECT_FALSE(engine::pvrtcDecode(data.data(), data.size() - 1, 8, 8, false, rgba.data()));
    EXPECT_FALSE(engine::pvrtcDecode(data.data(), data.size(), 24, 8, false, rgba.data()));
}
