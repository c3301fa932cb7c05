/*
 * Checks the ETC1 and ETC2 software decoders and the PKM header tests against blocks and headers
 * built by hand. The ETC1 blocks are byte arrays shared between tests; the special ETC2 modes are
 * assembled as 64-bit words and written out high byte first, the order the format uses. Expected
 * colours follow from base colours and modifiers small enough to work out on paper. Refusals are
 * covered too: short data, unsupported pixel sizes and formats, and headers with too much padding,
 * whose logged reasons are compared as text.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ImageTestSupport.h"
#include "engine/image/codecs/EtcDecoder.h"
#include "engine/image/codecs/EtcHeaders.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

// Individual mode, red | green halves, tables 0 and 7, every index 0 (+a).
const std::vector<uint8_t> kBlockA = {0xF0, 0x0F, 0x00, 0x1C, 0x00, 0x00, 0x00, 0x00};
// Differential mode, flipped, tables 1 and 2; pixel (0, 0) at index 3 (-b).
const std::vector<uint8_t> kBlockB = {0x87, 0x00, 0xFC, 0x2B, 0x00, 0x01, 0x00, 0x01};

// Assumes tightly packed rows of three bytes per pixel, so the width must be that of the decoded
// picture.
Rgb pixelAt(const std::vector<uint8_t>& rgb, int width, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

// Builds the whole 16 byte PKM header: the magic, two version characters and five numbers stored
// high byte first. The encoded size comes before the real one, and no blocks follow.
std::vector<uint8_t> header(const char* version, unsigned format, unsigned encW, unsigned encH, unsigned w,
                            unsigned h) {
    std::vector<uint8_t> data = {
        'P', 'K', 'M', ' ', static_cast<uint8_t>(version[0]), static_cast<uint8_t>(version[1])};
    for (unsigned v : {format, encW, encH, w, h}) {
        data.push_back(static_cast<uint8_t>(v >> 8));
        data.push_back(static_cast<uint8_t>(v));
    }
    return data;
}

}  // namespace

TEST(Etc1Decoder, DecodesIndividualAndDifferentialBlocksToTheirColours) {
    struct Case {
        const std::vector<uint8_t>* block;
        int x, y;
        Rgb colour;
    };
    // In kBlockA the left half is (255, 0, 0) and table 0 adds 2, giving (255, 2, 2) after
    // clamping; the right half is (0, 255, 0) plus 47. In kBlockB the red base 16 expands to 132
    // and its delta of -1 gives 15, or 123, for the lower half. Pixel (0, 0) is therefore 132 - 17
    // = 115 in red, and the lower half 123 + 9 = 132.
    const Case cases[] = {
        {&kBlockA, 0, 0, {255, 2, 2}},   {&kBlockA, 1, 3, {255, 2, 2}},   {&kBlockA, 2, 0, {47, 255, 47}},
        {&kBlockA, 3, 3, {47, 255, 47}}, {&kBlockB, 0, 0, {115, 0, 238}}, {&kBlockB, 3, 1, {137, 5, 255}},
        {&kBlockB, 0, 2, {132, 9, 231}}, {&kBlockB, 3, 3, {132, 9, 231}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> rgb(4 * 4 * 3);
        ASSERT_EQ(engine::etc1_decode_image(c.block->data(), c.block->size(), rgb.data(), 4, 4, 3, 12), 0);
        EXPECT_EQ(pixelAt(rgb, 4, c.x, c.y), c.colour) << c.x << "," << c.y;
    }
}

TEST(Etc1Decoder, WritesExactlyThePictureAtTheStrideAndAsRgb565) {
    // A 6 x 5 picture takes 2 x 2 blocks and fills exactly 6 x 5 x 3 bytes.
    std::vector<uint8_t> blocks;
    for (int i = 0; i < 4; ++i) blocks.insert(blocks.end(), kBlockA.begin(), kBlockA.end());
    // The 16 bytes behind the picture are guards. Blocks cover 8 x 8 pixels, so a decoder that
    // wrote whole blocks without cropping would overwrite them.
    std::vector<uint8_t> rgb(6 * 5 * 3 + 16, 0xEE);
    ASSERT_EQ(engine::etc1_decode_image(blocks.data(), blocks.size(), rgb.data(), 6, 5, 3, 18), 0);
    // Column 4 of row 4 is the first pixel of the fourth block, so this also shows that the blocks
    // are placed in row order.
    EXPECT_EQ(pixelAt(rgb, 6, 4, 4), (Rgb{255, 2, 2}));
    EXPECT_EQ(pixelAt(rgb, 6, 5, 4), (Rgb{255, 2, 2}));
    for (size_t i = 6 * 5 * 3; i < rgb.size(); ++i) ASSERT_EQ(rgb[i], 0xEE) << i;

    std::vector<uint8_t> rgb565(4 * 4 * 2);
    ASSERT_EQ(engine::etc1_decode_image(kBlockA.data(), 8, rgb565.data(), 4, 4, 2, 8), 0);
    // (255, 2, 2) -> 0xF800; (47, 255, 47) -> 0x2FE5.
    EXPECT_EQ(rgb565[0] | rgb565[1] << 8, 0xF800);
    // Bytes 4 and 5 hold pixel 2, the first one of the green half, at two bytes per pixel.
    EXPECT_EQ(rgb565[4] | rgb565[5] << 8, (47 >> 3) << 11 | (255 >> 2) << 5 | (47 >> 3));
}

TEST(Etc1Decoder, RefusesOtherPixelSizesAndShortBlocks) {
    std::vector<uint8_t> out(4 * 4 * 4);
    EXPECT_EQ(engine::etc1_decode_image(kBlockA.data(), 8, out.data(), 4, 4, 4, 16), -1);
    // An 8 x 4 picture takes two blocks, 16 bytes, and only 8 are given. Its output would need 96
    // bytes against the 64 in the buffer, so the refusal must come before anything is written.
    EXPECT_EQ(engine::etc1_decode_image(kBlockA.data(), 8, out.data(), 8, 4, 3, 24), -1);
}

TEST(Etc2Decoder, DecodesPlanarPunchThroughAndEacAlpha) {
    // Planar: red ramps along x (RO 0, RH 63), forced by a blue overflow.
    const uint64_t planar = uint64_t{0x1F} << 34 | uint64_t{1} << 33 | uint64_t{1} << 32 | uint64_t{1} << 42;
    std::vector<uint8_t> block(8);
    for (int i = 0; i < 8; ++i) block[i] = static_cast<uint8_t>(planar >> (56 - 8 * i));
    std::vector<uint8_t> rgb(48);
    ASSERT_TRUE(engine::etc2DecodeImage(block.data(), 8, 0x9274, 4, 4, rgb.data()));
    // Red at column x is (x * 255 + 2) / 4, which gives 0, 64, 128 and 191; only the last differs
    // from x * 64. Nothing changes down the rows.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixelAt(rgb, 4, x, 2), (Rgb{uint8_t(x == 3 ? 191 : x * 64), 0, 0}));

    // Punch-through with the opaque bit clear: index 2 is transparent, index 0
    // is the base colour without modifier.
    const std::vector<uint8_t> punch = {0x80, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
    std::vector<uint8_t> rgba(64);
    ASSERT_TRUE(engine::etc2DecodeImage(punch.data(), 8, 0x9276, 4, 4, rgba.data()));
    EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Pixels are numbered down the columns, so byte 16, the start of the second row, is pixel 1 of
    // the block.
    EXPECT_EQ(std::vector<uint8_t>(rgba.begin() + 16, rgba.begin() + 20),
              (std::vector<uint8_t>{132, 0, 0, 255}));

    // EAC alpha: base 100, multiplier 2, table 0: index 0 gives 94, index 4 gives 104.
    std::vector<uint8_t> eac = {100, 0x20};
    uint64_t indices = 0;
    // Each pixel has a three-bit index and pixel 0 sits in the top bits, 45 to 47. The loop starts
    // at 1, leaving pixel 0 at index 0 and setting the others to 4. Their modifiers are -3 and 2,
    // so the alphas are 100 - 3 * 2 = 94 and 100 + 2 * 2 = 104.
    for (int i = 1; i < 16; ++i) indices |= uint64_t{4} << (45 - 3 * i);
    for (int i = 5; i >= 0; --i) eac.push_back(static_cast<uint8_t>(indices >> (8 * i)));
    // The alpha half comes first and the colour block second, 16 bytes together; with one byte
    // less the call below must fail.
    eac.insert(eac.end(), kBlockA.begin(), kBlockA.end());
    ASSERT_TRUE(engine::etc2DecodeImage(eac.data(), 16, 0x9278, 4, 4, rgba.data()));
    EXPECT_EQ(rgba[3], 94);
    EXPECT_EQ(rgba[4 * 4 + 3], 104);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_FALSE(engine::etc2DecodeImage(eac.data(), 15, 0x9278, 4, 4, rgba.data()));
    EXPECT_FALSE(engine::etc2DecodeImage(eac.data(), 16, 0x9270, 4, 4, rgba.data()));
}

TEST(PkmHeaders, CheckVersionFormatAndPadding) {
    struct Case {
        std::vector<uint8_t> data;
        bool etc1, etc2;
    };
    // The encoded size may exceed the real one only by a little. A surplus of 4 (34 for 30) passes
    // for version 20 but not for version 10, and a surplus of 5 is refused by both.
    const Case cases[] = {
        {header("10", 0, 32, 32, 30, 30), true, false},  {header("10", 0, 34, 32, 30, 30), false, false},
        {header("10", 1, 32, 32, 30, 30), false, false}, {header("20", 1, 34, 32, 30, 30), false, true},
        {header("20", 1, 35, 32, 30, 30), false, false}, {header("20", 1, 32, 35, 30, 30), false, false},
        {header("20", 2, 32, 32, 30, 30), false, false}, {header("11", 0, 32, 32, 30, 30), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::etc1PkmIsValid(c.data.data(), c.data.size()), c.etc1);
        EXPECT_EQ(engine::etc2PkmIsValid(c.data.data(), c.data.size()), c.etc2);
        // One byte less than the header is refused whatever the fields say.
        EXPECT_FALSE(engine::etc1PkmIsValid(c.data.data(), 15));
    }
}

TEST(PkmHeaders, LogWhyAnEtc2HeaderIsRefused) {
    engine::testing::CapturedErrors errors;
    const auto badFormat = header("20", 2, 32, 32, 30, 30);
    engine::etc2PkmIsValid(badFormat.data(), badFormat.size());
    const auto badWidth = header("20", 1, 35, 32, 30, 30);
    engine::etc2PkmIsValid(badWidth.data(), badWidth.size());
    // The messages are matched letter by letter, the spelling "widht" included, so a change to the
    // logged text has to be made here as well.
    EXPECT_TRUE(errors.contains("ETC2 header failed when format check,format: 2")) << errors.joined();
    EXPECT_TRUE(errors.contains("width check. encodedWidth: 35,widht:30")) << errors.joined();
}

TEST(Etc2Decoder, DecodesTAndHModePaintColours) {
    // Numbers bits from the lowest one. A pixel's index has its low bit in bits 0 to 15 and its
    // high bit 16 places above; pixels 0, 4, 8 and 12 form the first row.
    auto bit = [](int n) { return uint64_t{1} << n; };
    // Row 0 takes pixel indices 0, 1, 2, 3.
    const uint64_t indices = bit(4) | bit(24) | bit(28) | bit(12);
    // T: red overflows; colour 1 (221, 0, 0), colour 2 (0, 136, 0), distance 6.
    const uint64_t tMode =
        bit(63) | bit(62) | bit(61) | bit(60) | bit(59) | bit(56) | bit(43) | bit(33) | bit(32) | indices;
    // H: green overflows; colours (0, 17, 170) and (255, 0, 0), distance 23.
    const uint64_t hMode = bit(55) | bit(54) | bit(53) | bit(52) | bit(51) | bit(48) | bit(46) | bit(45) |
                           bit(44) | bit(43) | bit(34) | bit(33) | indices;
    // T mode paints with colour 1, colour 2 plus the distance, colour 2, and colour 2 minus it:
    // (0, 136, 0) turns into (6, 142, 6) and (0, 130, 0). H mode shifts both colours up and down,
    // so (0, 17, 170) gives (23, 40, 193) and (0, 0, 147).
    const struct {
        uint64_t word;
        Rgb row[4];
    } cases[] = {
        {tMode, {{221, 0, 0}, {6, 142, 6}, {0, 136, 0}, {0, 130, 0}}},
        {hMode, {{23, 40, 193}, {0, 0, 147}, {255, 23, 23}, {232, 0, 0}}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> block(8);
        for (int i = 0; i < 8; ++i) block[i] = static_cast<uint8_t>(c.word >> (56 - 8 * i));
        std::vector<uint8_t> rgb(48);
        ASSERT_TRUE(engine::etc2DecodeImage(block.data(), 8, 0x9274, 4, 4, rgb.data()));
        for (int x = 0; x < 4; ++x) EXPECT_EQ(pixelAt(rgb, 4, x, 0), c.row[x]) << x;
    }
}
