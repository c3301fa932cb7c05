#pragma once
// The stretchable sprites' fixtures: images of colour cells, 10 x 10 points each, saved as PNGs.
#include <array>
#include <string>
#include <vector>

#include "tests/engine/2d/RenderGroupPixelSupport.h"

namespace engine::testing {

// Cells in image order (top row first): TL, T, TR / L, C, R / BL, B, BR.
constexpr std::array<Pixel, 9> kCells{{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                                       {255, 255, 0, 255}, {255, 0, 255, 255}, {0, 255, 255, 255},
                                       {255, 255, 255, 255}, {128, 0, 0, 255}, {0, 128, 0, 255}}};

// columns x rows cells of 10 x 10, cell (column, row) coloured cells[row * columns + column].
inline void writeCellImage(const std::string& path, int columns, int rows, const std::vector<Pixel>& cells) {
    const int w = columns * 10, h = rows * 10;
    std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Pixel p = cells[static_cast<std::size_t>(y / 10 * columns + x / 10)];
            std::uint8_t* out = &pixels[(std::size_t(y) * w + x) * 4];
            out[0] = p.r, out[1] = p.g, out[2] = p.b, out[3] = p.a;
        }
    savePng(path, pixels, w, h);
}

// The nine cells, 30 x 30.
inline void writeNineCells(const std::string& path) {
    writeCellImage(path, 3, 3, std::vector<Pixel>(kCells.begin(), kCells.end()));
}

}  // namespace engine::testing
