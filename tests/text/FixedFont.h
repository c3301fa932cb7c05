#pragma once
// A fixed-advance bitmap font for label tests: every printable ASCII glyph a 6 x 8 white box at
// offset (1, 2), advance 8, line height 10, size 10 ('^' sits 4 pixels higher), on a 128 x 64
// page. Writes "fixed.fnt" and "fixed.png" into the folder and answers the font's path.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/2d/RenderGroupPixelSupport.h"

namespace engine::testing {

inline std::string writeFixedFontFiles(const std::string& folder) {
    const std::string page = folder + "/fixed.png";
    std::vector<std::uint8_t> rgba(128 * 64 * 4, 0);
    std::string fnt = "info face=\"fixed\" size=10\ncommon lineHeight=10 base=8 scaleW=128 scaleH=64 pages=1\n"
                      "page id=0 file=\"fixed.png\"\nchars count=95\n";
    for (int code = 32; code < 127; ++code) {
        const int i = code - 32, x = (i % 16) * 8, y = (i / 16) * 10;
        const int w = code == ' ' ? 0 : 6, h = code == ' ' ? 0 : 8;
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col)
                for (int k = 0; k < 4; ++k) rgba[(std::size_t(row) * 128 + col) * 4 + k] = 255;
        char line[160];
        std::snprintf(line, sizeof line,
                      "char id=%d x=%d y=%d width=%d height=%d xoffset=1 yoffset=%d xadvance=8 page=0 chnl=15\n", code,
                      x, y, w, h, code == '^' ? -4 : 2);
        fnt += line;
    }
    savePng(page, rgba, 128, 64);
    const std::string path = folder + "/fixed.fnt";
    std::ofstream(path) << fnt;
    return path;
}

}  // namespace engine::testing
