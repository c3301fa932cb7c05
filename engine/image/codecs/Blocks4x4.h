#pragma once
// Shared walk of 4 x 4 block-compressed pictures: blocks in row-major order
// over the size rounded up to 4, pixels outside the picture dropped.
#include <cstdint>

namespace engine::blocks {

struct Rgba {
    uint8_t r, g, b, a;
};
// One decoded block, pixel (x, y) at index y * 4 + x.
using Block = Rgba[16];

inline uint64_t blocksSize(uint64_t width, uint64_t height, unsigned bytesPerBlock) {
    return ((width + 3) / 4) * ((height + 3) / 4) * bytesPerBlock;
}

template <typename DecodeBlock, typename WritePixel>
void forEachBlock(const uint8_t* data, unsigned bytesPerBlock, uint32_t width, uint32_t height,
                  DecodeBlock decode, WritePixel write) {
    const uint32_t blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    Block block;
    for (uint32_t by = 0; by < blocksY; ++by)
        for (uint32_t bx = 0; bx < blocksX; ++bx) {
            decode(data + (static_cast<uint64_t>(by) * blocksX + bx) * bytesPerBlock, block);
            for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y)
                for (uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x)
                    write(bx * 4 + x, by * 4 + y, block[y * 4 + x]);
        }
}

// Writes tightly packed RGBA8888 rows.
inline auto rgbaWriter(uint8_t* out, uint32_t width) {
    return [out, width](uint32_t x, uint32_t y, const Rgba& c) {
        uint8_t* p = out + (static_cast<uint64_t>(y) * width + x) * 4;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    };
}

}  // namespace engine::blocks
