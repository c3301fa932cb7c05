/*
 * Tests fill an IgsBuilder's public fields and call bytes(), which takes the layout from the tag:
 * digit bit 0 makes the line sizes two bytes wide and bit 2 drops the palette. The fields are not
 * checked against each other. A well-formed file therefore needs directions * framesPerDirection
 * frames and a coded line for each pixel row, and a test gets a malformed one by breaking that.
 */
#pragma once
// Builds IGS files in memory: header, frame headers, line sizes, palette and coded lines.
#include <cstdint>
#include <string>
#include <vector>

namespace engine::testing {

struct IgsFrame {
    int16_t x = 0, y = 0;
    uint16_t width = 1, height = 1;
};

struct IgsBuilder {
    std::string tag = "I0";
    uint16_t directions = 1, framesPerDirection = 1, valueA = 0, valueB = 0;
    int16_t keyX = 0, keyY = 0;
    std::vector<IgsFrame> frames{IgsFrame{}};
    std::vector<std::vector<uint8_t>> lines;  // coded lines, frame by frame, top down
    std::vector<uint8_t> palette;             // raw file palette; zeros of the tag's size when empty
    int64_t lineCountOverride = -1;

    bool twoByteSizes() const { return (tag[1] - '0') & 1; }
    size_t paletteBytes() const {
        if ((tag[1] - '0') & 4) return 0;
        // 256 entries, two bytes each under 'I' and three under other letters.
        return tag[0] == 'I' ? 512 : 768;
    }

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out;
        auto put16 = [&](uint32_t v) {
            out.push_back(uint8_t(v));
            out.push_back(uint8_t(v >> 8));
        };
        out.push_back(uint8_t(tag[0]));
        out.push_back(uint8_t(tag[1]));
        for (uint32_t v : {uint32_t(directions), uint32_t(framesPerDirection), uint32_t(valueA), uint32_t(valueB),
                           uint32_t(uint16_t(keyX)), uint32_t(uint16_t(keyY))})
            put16(v);
        for (const IgsFrame& f : frames) {
            // The cast keeps the bits of a negative offset: -4 goes out as FC FF, low byte first.
            put16(uint16_t(f.x));
            put16(uint16_t(f.y));
            put16(f.width);
            put16(f.height);
        }
        const uint32_t n = lineCountOverride >= 0 ? uint32_t(lineCountOverride) : uint32_t(lines.size());
        put16(n & 0xFFFF);
        put16(n >> 16);
        for (const auto& line : lines) {
            if (twoByteSizes()) put16(uint32_t(line.size()));
            else out.push_back(uint8_t(line.size()));
        }
        std::vector<uint8_t> pal = palette;
        // Pads a short palette with zeros and cuts it to nothing for digits 4 to 7.
        pal.resize(paletteBytes());
        out.insert(out.end(), pal.begin(), pal.end());
        for (const auto& line : lines) out.insert(out.end(), line.begin(), line.end());
        return out;
    }
};

}  // namespace engine::testing
