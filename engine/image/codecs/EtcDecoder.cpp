/*
 * Turns ETC1 and ETC2 blocks into pixels in two layers. The public functions check arguments and
 * data length, then hand forEachBlock a block decoder and a pixel writer: the decoder fills 16
 * Rgba values and the writer stores those inside the picture. Each 8-byte half or whole block
 * becomes one 64-bit word that a mode decoder picks apart by bit position. ETC2 has no field for
 * its extra modes; base colours that leave their range select them. No state passes from one block
 * to the next.
 */
#include "engine/image/codecs/EtcDecoder.h"

#include <algorithm>

#include "engine/image/codecs/Blocks4x4.h"

namespace engine {

namespace {

using blocks::Block;
using blocks::forEachBlock;
using blocks::Rgba;

constexpr uint32_t kGlEtc1 = 0x8D64, kGlEtc2Rgb = 0x9274, kGlEtc2RgbA1 = 0x9276, kGlEtc2Rgba = 0x9278;

// The row is a half block's table number, the column the low bit of the pixel index. The high bit
// supplies the sign, so only magnitudes are stored.
constexpr int kModifiers[8][2] = {{2, 8},   {5, 17},  {9, 29},   {13, 42},
                                  {18, 60}, {24, 80}, {33, 106}, {47, 183}};
constexpr int kDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
constexpr int kEacModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

uint8_t clamp255(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }
// The extend functions widen a channel to 8 bits by repeating its top bits below, so zero stays 0
// and the maximum becomes 255: for 5 bits, 31 gives 248 | 7 = 255.
int extend4(unsigned v) { return static_cast<int>(v << 4 | v); }
int extend5(unsigned v) { return static_cast<int>(v << 3 | v >> 2); }
int extend6(unsigned v) { return static_cast<int>(v << 2 | v >> 4); }
int extend7(unsigned v) { return static_cast<int>(v << 1 | v >> 6); }
// Takes count bits of which bit high is the topmost, counting from 0 at the low end: bits(word,
// 63, 5) shifts by 59 and masks with 31.
unsigned bits(uint64_t word, int high, int count) {
    return static_cast<unsigned>(word >> (high - count + 1) & ((1u << count) - 1));
}
uint64_t readBlock(const uint8_t* p) {
    uint64_t word = 0;
    for (int i = 0; i < 8; ++i) word = word << 8 | p[i];
    return word;
}
// The 2-bit index of pixel (x, y): msb in the upper half of the low word.
unsigned pixelIndex(uint64_t word, int x, int y) {
    // Indices run down the columns, while Block is stored by rows: pixel (1, 2) has i = 6 and
    // takes bits 22 and 6.
    const int i = x * 4 + y;
    return (static_cast<unsigned>(word >> (i + 16)) & 1) << 1 | (static_cast<unsigned>(word >> i) & 1);
}

Rgba offsetColour(int r, int g, int b, int delta) {
    return {clamp255(r + delta), clamp255(g + delta), clamp255(b + delta), 255};
}

// Individual and differential modes. Without opaque (punch-through alpha with
// the opaque bit clear), index 2 is transparent and +-a become 0.
void decodeSubBlocks(uint64_t word, bool differential, bool punchThrough, bool opaque, Block out) {
    int base[2][3];
    if (differential) {
        for (int c = 0; c < 3; ++c) {
            const unsigned value = bits(word, 63 - c * 8, 5);
            // Moving the 3 bits to the top and shifting back extends the sign, so 7 becomes -1 and
            // 4 becomes -4.
            const int delta = static_cast<int>(bits(word, 58 - c * 8, 3) << 29) >> 29;
            base[0][c] = extend5(value);
            // The mask wraps a sum outside 0 to 31, such as 30 + 3 to 1. Only ETC1 blocks can
            // arrive with one, since decodeEtc2ColourBlock sends such words to other modes first.
            base[1][c] = extend5(static_cast<unsigned>(static_cast<int>(value) + delta) & 31);
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            base[0][c] = extend4(bits(word, 63 - c * 8, 4));
            base[1][c] = extend4(bits(word, 59 - c * 8, 4));
        }
    }
    const unsigned table[2] = {bits(word, 39, 3), bits(word, 36, 3)};
    // The four colours of each half, by pixel index.
    Rgba colours[2][4];
    for (int sub = 0; sub < 2; ++sub)
        for (unsigned index = 0; index < 4; ++index) {
            if (punchThrough && !opaque && index == 2) {
                colours[sub][index] = {0, 0, 0, 0};
                continue;
            }
            // With table 0, indices 0 to 3 give +2, +8, -2 and -8; in a non-opaque punch-through
            // block they give 0, +8, transparent and -8.
            int modifier = kModifiers[table[sub]][index & 1];
            if (punchThrough && !opaque && (index & 1) == 0) modifier = 0;
            if (index & 2) modifier = -modifier;
            colours[sub][index] = offsetColour(base[sub][0], base[sub][1], base[sub][2], modifier);
        }
    // A set bit 32 splits the block into top and bottom halves, a clear one into left and right.
    const bool flip = word >> 32 & 1;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            out[y * 4 + x] = colours[flip ? (y >= 2) : (x >= 2)][pixelIndex(word, x, y)];
}

void paintBlock(uint64_t word, const Rgba paint[4], bool punchThrough, bool opaque, Block out) {
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const unsigned index = pixelIndex(word, x, y);
            out[y * 4 + x] = (punchThrough && !opaque && index == 2) ? Rgba{0, 0, 0, 0} : paint[index];
        }
}

void decodeTMode(uint64_t word, bool punchThrough, bool opaque, Block out) {
    // Red is split around bit 58, because that bit and bits 63 to 61 are left to make the red sum
    // overflow, which is what selects this mode.
    const int r1 = extend4(bits(word, 60, 2) << 2 | bits(word, 57, 2));
    const int g1 = extend4(bits(word, 55, 4)), b1 = extend4(bits(word, 51, 4));
    const int r2 = extend4(bits(word, 47, 4)), g2 = extend4(bits(word, 43, 4));
    const int b2 = extend4(bits(word, 39, 4));
    const int d = kDistances[bits(word, 35, 2) << 1 | bits(word, 32, 1)];
    const Rgba paint[4] = {offsetColour(r1, g1, b1, 0), offsetColour(r2, g2, b2, d),
                           offsetColour(r2, g2, b2, 0), offsetColour(r2, g2, b2, -d)};
    paintBlock(word, paint, punchThrough, opaque, out);
}

void decodeHMode(uint64_t word, bool punchThrough, bool opaque, Block out) {
    const unsigned r1 = bits(word, 62, 4);
    const unsigned g1 = bits(word, 58, 3) << 1 | bits(word, 52, 1);
    const unsigned b1 = bits(word, 51, 1) << 3 | bits(word, 49, 3);
    const unsigned r2 = bits(word, 46, 4), g2 = bits(word, 42, 4), b2 = bits(word, 38, 4);
    // The order of the two colours carries the low bit of the distance index, so swapping unequal
    // colours changes the distance. With bit 34 set, bit 32 clear and the first colour not
    // smaller, the index is 5 and the distance 32.
    const unsigned order = (r1 << 8 | g1 << 4 | b1) >= (r2 << 8 | g2 << 4 | b2) ? 1 : 0;
    const int d = kDistances[bits(word, 34, 1) << 2 | bits(word, 32, 1) << 1 | order];
    const Rgba paint[4] = {offsetColour(extend4(r1), extend4(g1), extend4(b1), d),
                           offsetColour(extend4(r1), extend4(g1), extend4(b1), -d),
                           offsetColour(extend4(r2), extend4(g2), extend4(b2), d),
                           offsetColour(extend4(r2), extend4(g2), extend4(b2), -d)};
    paintBlock(word, paint, punchThrough, opaque, out);
}

void decodePlanar(uint64_t word, Block out) {
    const int ro = extend6(bits(word, 62, 6));
    const int go = extend7(bits(word, 56, 1) << 6 | bits(word, 54, 6));
    const int bo = extend6(bits(word, 48, 1) << 5 | bits(word, 44, 2) << 3 | bits(word, 41, 3));
    const int rh = extend6(bits(word, 38, 5) << 1 | bits(word, 32, 1));
    const int gh = extend7(bits(word, 31, 7)), bh = extend6(bits(word, 24, 6));
    const int rv = extend6(bits(word, 18, 6)), gv = extend7(bits(word, 12, 7));
    const int bv = extend6(bits(word, 5, 6));
    // The three colours belong to (0, 0), (4, 0) and (0, 4), the last two just outside the block.
    // With reds of 0, 255 and 0, pixel (3, 0) gets (765 + 2) >> 2 = 191. Clamping is needed
    // because the plane can pass 255 or drop below 0 towards (3, 3).
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            out[y * 4 + x] = {clamp255((x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2),
                              clamp255((x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2),
                              clamp255((x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2), 255};
}

// Tests a 5-bit base plus the signed 3-bit delta just below it, where high is the top bit of the
// channel's byte: 30 + 3 overflows, 30 + 1 does not.
bool overflows(uint64_t word, int high) {
    const int value = static_cast<int>(bits(word, high, 5));
    const int delta = static_cast<int>(bits(word, high - 5, 3) << 29) >> 29;
    return value + delta < 0 || value + delta > 31;
}

void decodeEtc1Block(const uint8_t* p, Block out) {
    const uint64_t word = readBlock(p);
    decodeSubBlocks(word, word >> 33 & 1, false, true, out);
}

void decodeEtc2ColourBlock(const uint8_t* p, bool punchThrough, Block out) {
    const uint64_t word = readBlock(p);
    const bool flag = word >> 33 & 1;  // differential, or opaque with punch-through
    // Punch-through blocks have no individual mode, because bit 33 carries opacity there.
    if (!punchThrough && !flag) return decodeSubBlocks(word, false, false, true, out);
    // The order of these tests matters: the first channel to overflow, from red to blue, decides
    // the mode, and the bits of later channels then have other meanings.
    if (overflows(word, 63)) return decodeTMode(word, punchThrough, flag, out);
    if (overflows(word, 55)) return decodeHMode(word, punchThrough, flag, out);
    if (overflows(word, 47)) return decodePlanar(word, out);
    decodeSubBlocks(word, true, punchThrough, flag, out);
}

// Fills only the alpha and leaves the colours alone. Base 128, multiplier 2 and table 0 give 128 -
// 30 = 98 for index 3 and 156 for index 7; a multiplier of 0 leaves the base everywhere.
void decodeEacAlpha(const uint8_t* p, Block out) {
    const uint64_t word = readBlock(p);
    const int base = static_cast<int>(bits(word, 63, 8));
    const int multiplier = static_cast<int>(bits(word, 55, 4));
    const int* modifiers = kEacModifiers[bits(word, 51, 4)];
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) {
            const unsigned index = bits(word, 47 - 3 * (x * 4 + y), 3);
            out[y * 4 + x].a = clamp255(base + modifiers[index] * multiplier);
        }
}

}  // namespace

int etc1_decode_image(const uint8_t* blocks, size_t blocksLen, uint8_t* out, uint32_t width, uint32_t height,
                      uint32_t pixelSize, uint32_t stride) {
    if ((pixelSize != 2 && pixelSize != 3) || !blocks || !out) return -1;
    // Checked here because forEachBlock reads without a bound. A zero width or height needs no
    // blocks and succeeds with nothing written.
    if (blocks::blocksSize(width, height, 8) > blocksLen) return -1;
    forEachBlock(blocks, 8, width, height, decodeEtc1Block, [&](uint32_t x, uint32_t y, Rgba c) {
        uint8_t* p = out + static_cast<uint64_t>(y) * stride + x * pixelSize;
        if (pixelSize == 3) {
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        } else {
            const unsigned v = (c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3);
            p[0] = static_cast<uint8_t>(v & 0xFF);
            p[1] = static_cast<uint8_t>(v >> 8);
        }
    });
    return 0;
}

bool etc2CanDecode(uint32_t glInternalFormat) {
    return glInternalFormat == kGlEtc1 || glInternalFormat == kGlEtc2Rgb ||
           glInternalFormat == kGlEtc2RgbA1 || glInternalFormat == kGlEtc2Rgba;
}

unsigned etc2DecodedPixelSize(uint32_t glInternalFormat) {
    // An unknown format also yields 4, so ask etc2CanDecode first.
    return glInternalFormat == kGlEtc1 || glInternalFormat == kGlEtc2Rgb ? 3 : 4;
}

bool etc2DecodeImage(const uint8_t* blocks, size_t blocksLen, uint32_t glInternalFormat, uint32_t width,
                     uint32_t height, uint8_t* out) {
    if (!etc2CanDecode(glInternalFormat) || !blocks || !out) return false;
    const unsigned bytesPerBlock = glInternalFormat == kGlEtc2Rgba ? 16 : 8;
    if (blocks::blocksSize(width, height, bytesPerBlock) > blocksLen) return false;
    const unsigned pixelSize = etc2DecodedPixelSize(glInternalFormat);
    auto write = [&](uint32_t x, uint32_t y, Rgba c) {
        uint8_t* p = out + (static_cast<uint64_t>(y) * width + x) * pixelSize;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        if (pixelSize == 4) p[3] = c.a;
    };
    switch (glInternalFormat) {
        case kGlEtc1: forEachBlock(blocks, 8, width, height, decodeEtc1Block, write); break;
        case kGlEtc2Rgb:
            forEachBlock(
                blocks, 8, width, height,
                [](const uint8_t* p, Block b) { decodeEtc2ColourBlock(p, false, b); }, write);
            break;
        case kGlEtc2RgbA1:
            forEachBlock(
                blocks, 8, width, height,
                [](const uint8_t* p, Block b) { decodeEtc2ColourBlock(p, true, b); }, write);
            break;
        default:
            forEachBlock(
                blocks, 16, width, height,
                [](const uint8_t* p, Block b) {
                    // Colour sits in the second 8 bytes and must be decoded first: it sets every
                    // alpha to 255, which decodeEacAlpha then replaces.
                    decodeEtc2ColourBlock(p + 8, false, b);
                    decodeEacAlpha(p, b);
                },
                write);
            break;
    }
    return true;
}

}  // namespace engine
