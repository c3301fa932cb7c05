/*
 * Decodes PVRTC, where each 8-byte block holds two low-resolution colours and the weights of its
 * pixels, into RGBA8888. pvrtcDecode checks the sizes, then PvrtcImage puts the blocks into row
 * order, and its decode unpacks the weights of the whole grid before it produces a pixel. Each
 * pixel blends colours A and B, both interpolated between four blocks, by a weight in eighths.
 * Lookups of neighbours wrap round the grid's edges, so a block cannot be decoded by itself.
 */
#include "engine/image/codecs/PvrtcDecoder.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

// Colours A and B are kept at 5 bits per colour channel and 4 bits of alpha.
struct Colour {
    int r, g, b, a;
};

struct PvrtcBlock {
    uint32_t modulation;
    uint32_t colours;
};

// Bit 15 set means opaque with 5, 5 and 4 bits of red, green and blue; clear means 3 bits of alpha
// and 4, 4 and 3 of colour. Bit 0 is the mode flag. Narrow colour channels are widened by
// repeating top bits: a 3-bit blue of 5 becomes 20 | 2 = 22.
Colour colourA(uint32_t word) {
    if (word & 0x8000)
        return {static_cast<int>(word >> 10 & 31), static_cast<int>(word >> 5 & 31),
                static_cast<int>((word >> 1 & 15) << 1 | (word >> 4 & 1)), 15};
    const int b3 = word >> 1 & 7;
    return {static_cast<int>((word >> 8 & 15) << 1 | (word >> 11 & 1)),
            static_cast<int>((word >> 4 & 15) << 1 | (word >> 7 & 1)), b3 << 2 | b3 >> 1,
            static_cast<int>((word >> 12 & 7) << 1)};
}

// Laid out like colour A in the upper half, but with one more blue bit, as no mode flag takes the
// lowest place. Three-bit alpha doubles to at most 14, so only opaque colours reach 15.
Colour colourB(uint32_t word) {
    if (word & 0x80000000u)
        return {static_cast<int>(word >> 26 & 31), static_cast<int>(word >> 21 & 31),
                static_cast<int>(word >> 16 & 31), 15};
    return {static_cast<int>((word >> 24 & 15) << 1 | (word >> 27 & 1)),
            static_cast<int>((word >> 20 & 15) << 1 | (word >> 23 & 1)),
            static_cast<int>((word >> 16 & 15) << 1 | (word >> 19 & 1)),
            static_cast<int>((word >> 28 & 7) << 1)};
}

bool isPowerOfTwo(uint32_t v) { return v && (v & (v - 1)) == 0; }

// Blocks are stored in Morton order: y bits in the even positions, x bits in
// the odd ones, the longer side's remaining bits on top.
uint64_t twiddle(uint32_t x, uint32_t y, uint32_t sizeX, uint32_t sizeY) {
    // In a grid of 8 x 2 blocks, x = 5 and y = 1 interleave one bit each to 3; the rest of x, 5 >>
    // 1 = 2, goes above as 8, giving block 11. Both sizes must be powers of two, or an index could
    // leave the grid.
    const uint32_t smaller = std::min(sizeX, sizeY);
    uint64_t result = 0;
    int shift = 0;
    for (uint32_t bit = 1; bit < smaller; bit <<= 1, ++shift) {
        if (y & bit) result |= uint64_t{1} << (2 * shift);
        if (x & bit) result |= uint64_t{2} << (2 * shift);
    }
    const uint64_t rest = (sizeX < sizeY ? y : x) >> shift;
    return result | rest << (2 * shift);
}

// Widening works on the scaled sum, so fractions from the interpolation still count. With a shift
// of 4, c = 31 gives 496, and 248 + 7 = 255.
uint8_t expand5(int sum, int scaleShift) {
    // sum = c * 2^scaleShift; gives (c << 3) | (c >> 2).
    return static_cast<uint8_t>((sum >> (scaleShift - 3)) + (sum >> (scaleShift + 2)));
}
uint8_t expand4(int sum, int scaleShift) {
    return static_cast<uint8_t>((sum >> (scaleShift - 4)) + (sum >> scaleShift));
}

// Shares of colour B in eighths. The two negative markers below lie outside 0 to 8, so they cannot
// be mistaken for a weight.
constexpr int kWeights[4] = {0, 3, 5, 8};
constexpr int kPunchThrough = -2;  // weight 4 with alpha 0
constexpr int kInterpolated = -1;

class PvrtcImage {
public:
    PvrtcImage(const uint8_t* data, uint32_t blocksX, uint32_t blocksY, bool twoBpp)
        : _blocksX(blocksX),
          _blocksY(blocksY),
          _blockW(twoBpp ? 8 : 4),
          _twoBpp(twoBpp),
          _width(blocksX * _blockW),
          _height(blocksY * 4),
          _blocks(blocksX * blocksY),
          _weights(static_cast<size_t>(_width) * _height),
          _modes(_blocks.size()) {
        for (uint32_t by = 0; by < blocksY; ++by)
            for (uint32_t bx = 0; bx < blocksX; ++bx) {
                const uint8_t* p = data + twiddle(bx, by, blocksX, blocksY) * 8;
                _blocks[by * blocksX + bx] = {
                    static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24,
                    static_cast<uint32_t>(p[4] | p[5] << 8 | p[6] << 16) | static_cast<uint32_t>(p[7]) << 24};
            }
    }

    void decode(uint8_t* out, uint32_t width, uint32_t height) {
        for (uint32_t by = 0; by < _blocksY; ++by)
            for (uint32_t bx = 0; bx < _blocksX; ++bx) unpackWeights(bx, by);
        const int scaleShift = _twoBpp ? 5 : 4;  // log2 of the block's pixel count
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                Colour a, b;
                interpolate(x, y, a, b);
                int weight = weightAt(x, y);
                const bool punch = weight == kPunchThrough;
                if (punch) weight = 4;
                uint8_t* p = out + (static_cast<uint64_t>(y) * width + x) * 4;
                const uint8_t ca[4] = {expand5(a.r, scaleShift), expand5(a.g, scaleShift),
                                       expand5(a.b, scaleShift), expand4(a.a, scaleShift)};
                const uint8_t cb[4] = {expand5(b.r, scaleShift), expand5(b.g, scaleShift),
                                       expand5(b.b, scaleShift), expand4(b.a, scaleShift)};
                for (int c = 0; c < 4; ++c)
                    p[c] = static_cast<uint8_t>((ca[c] * (8 - weight) + cb[c] * weight) / 8);
                if (punch) p[3] = 0;
            }
    }

private:
    const PvrtcBlock& blockAt(int bx, int by) const {
        // Adding the size before the remainder turns -1 into the last column, while _blocksX
        // itself becomes 0.
        const uint32_t x = static_cast<uint32_t>(bx + static_cast<int>(_blocksX)) % _blocksX;
        const uint32_t y = static_cast<uint32_t>(by + static_cast<int>(_blocksY)) % _blocksY;
        return _blocks[y * _blocksX + x];
    }

    int& weightRef(uint32_t x, uint32_t y) { return _weights[static_cast<size_t>(y) * _width + x]; }
    int storedWeight(int x, int y) const {
        const uint32_t wx = static_cast<uint32_t>(x + static_cast<int>(_width)) % _width;
        const uint32_t wy = static_cast<uint32_t>(y + static_cast<int>(_height)) % _height;
        return _weights[static_cast<size_t>(wy) * _width + wx];
    }

    void unpackWeights(uint32_t bx, uint32_t by) {
        const PvrtcBlock& block = _blocks[by * _blocksX + bx];
        uint32_t bits = block.modulation;
        const bool modeFlag = block.colours & 1;
        const uint32_t x0 = bx * _blockW, y0 = by * 4;
        int& mode = _modes[by * _blocksX + bx];
        mode = 0;
        if (!_twoBpp) {
            // Two bits per pixel, lowest first. With the mode flag, values 0 to 3 mean 0, 4,
            // punch-through and 8 instead of 0, 3, 5 and 8.
            for (uint32_t y = 0; y < 4; ++y)
                for (uint32_t x = 0; x < 4; ++x, bits >>= 2) {
                    const unsigned index = bits & 3;
                    weightRef(x0 + x, y0 + y) = modeFlag && index == 2 ? kPunchThrough
                                                : modeFlag             ? (index == 1 ? 4 : kWeights[index])
                                                                       : kWeights[index];
                }
            return;
        }
        if (!modeFlag) {
            for (uint32_t y = 0; y < 4; ++y)
                for (uint32_t x = 0; x < 8; ++x, bits >>= 1) weightRef(x0 + x, y0 + y) = bits & 1 ? 8 : 0;
            return;
        }
        // Checkerboard: stored values on even squares, the others interpolated
        // from their neighbours (all four, horizontal or vertical).
        if (bits & 1) {
            // Bit 20 picks vertical (3) or horizontal (2) averaging. Bits 0 and 20 are borrowed
            // from stored pixels, whose low bit is refilled from their high bit, so those pixels
            // can only have weight 0 or 8. The mode must be read before the refill.
            mode = bits & (1u << 20) ? 3 : 2;
            bits = bits & (1u << 21) ? bits | 1u << 20 : bits & ~(1u << 20);
        } else {
            mode = 1;
        }
        bits = bits & 2 ? bits | 1u : bits & ~1u;
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                if (((x ^ y) & 1) == 0) {
                    weightRef(x0 + x, y0 + y) = kWeights[bits & 3];
                    bits >>= 2;
                } else {
                    weightRef(x0 + x, y0 + y) = kInterpolated;
                }
            }
    }

    int weightAt(uint32_t x, uint32_t y) const {
        const int stored = _weights[static_cast<size_t>(y) * _width + x];
        if (stored != kInterpolated) return stored;
        // Neighbours of such a pixel lie on even squares, even across block edges and the wrap,
        // since block sides are even. Even squares hold real weights in both 2 bpp modes, so no
        // marker enters the averages: 8 and 3 give (8 + 3 + 1) / 2 = 6.
        const int mode = _modes[(y / 4) * _blocksX + x / _blockW];
        const int ix = static_cast<int>(x), iy = static_cast<int>(y);
        const int left = storedWeight(ix - 1, iy), right = storedWeight(ix + 1, iy);
        const int up = storedWeight(ix, iy - 1), down = storedWeight(ix, iy + 1);
        if (mode == 2) return (left + right + 1) / 2;
        if (mode == 3) return (up + down + 1) / 2;
        return (left + right + up + down + 2) / 4;
    }

    // Colours A and B at a pixel: bilinear between the four nearest block
    // centres, as sums scaled by the block's pixel count.
    void interpolate(uint32_t x, uint32_t y, Colour& a, Colour& b) const {
        const int w = static_cast<int>(_blockW), h = 4;
        const int sx = static_cast<int>(x) - w / 2, sy = static_cast<int>(y) - h / 2;
        // Division truncates towards zero, so negative values are adjusted to round down. With
        // 4-pixel blocks, x = 0 gives sx = -2, bx = -1 and fx = 2, halfway between the last block
        // and the first.
        const int bx = sx >= 0 ? sx / w : (sx - w + 1) / w;
        const int by = sy >= 0 ? sy / h : (sy - h + 1) / h;
        const int fx = sx - bx * w, fy = sy - by * h;
        const PvrtcBlock* corners[4] = {&blockAt(bx, by), &blockAt(bx + 1, by), &blockAt(bx, by + 1),
                                        &blockAt(bx + 1, by + 1)};
        // The four weights add up to w * h, 16 or 32, which is the scale expand5 and expand4
        // remove.
        const int weights[4] = {(w - fx) * (h - fy), fx * (h - fy), (w - fx) * fy, fx * fy};
        a = b = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            const Colour ca = colourA(corners[i]->colours), cb = colourB(corners[i]->colours);
            a = {a.r + ca.r * weights[i], a.g + ca.g * weights[i], a.b + ca.b * weights[i],
                 a.a + ca.a * weights[i]};
            b = {b.r + cb.r * weights[i], b.g + cb.g * weights[i], b.b + cb.b * weights[i],
                 b.a + cb.a * weights[i]};
        }
    }

    // Declaration order matters: in the constructor's initialisers _width uses _blockW, _weights
    // uses _width and _height, and _modes uses _blocks.
    uint32_t _blocksX, _blocksY, _blockW;
    bool _twoBpp;
    uint32_t _width, _height;
    std::vector<PvrtcBlock> _blocks;
    std::vector<int> _weights;
    std::vector<int> _modes;
};

}  // namespace

bool pvrtcDecode(const uint8_t* data, size_t dataLen, uint32_t width, uint32_t height, bool twoBpp,
                 uint8_t* rgbaOut) {
    if (!data || !rgbaOut || width == 0 || height == 0) return false;
    // At least 2 blocks each way are expected, so a 4 x 4 picture at 4 bpp still needs 32 bytes.
    const uint32_t blocksX = std::max<uint32_t>(2, (width + (twoBpp ? 7 : 3)) / (twoBpp ? 8 : 4));
    const uint32_t blocksY = std::max<uint32_t>(2, (height + 3) / 4);
    // Applies to blocks, not pixels: at 4 bpp a width of 30 makes 8 blocks and passes, while 20
    // makes 5 and fails.
    if (!isPowerOfTwo(blocksX) || !isPowerOfTwo(blocksY)) return false;
    if (static_cast<uint64_t>(blocksX) * blocksY * 8 > dataLen) return false;
    PvrtcImage(data, blocksX, blocksY, twoBpp).decode(rgbaOut, width, height);
    return true;
}

}  // namespace engine
