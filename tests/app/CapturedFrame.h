#pragma once
// A frame a game wrote with the sample's capture (C_ext.GetBitmap's BGRA rows, top first, after
// a 4-byte width and height), read back for its pixels.
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace apptest {

struct CapturedFrame {
    using Rgb = std::array<int, 3>;
    int width = 0, height = 0;  // 0 when the file is not a whole frame
    std::vector<std::uint8_t> bytes;
    explicit CapturedFrame(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (bytes.size() < 8) return;
        auto word = [&](std::size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24; };
        if (bytes.size() != 8 + static_cast<std::size_t>(word(0)) * word(4) * 4) return;
        width = word(0);
        height = word(4);
    }
    // The pixel at x, y with y growing upwards, as r, g, b.
    Rgb at(int x, int y) const {
        const std::size_t i = 8 + (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
        return {bytes[i + 2], bytes[i + 1], bytes[i]};
    }
};

}  // namespace apptest
