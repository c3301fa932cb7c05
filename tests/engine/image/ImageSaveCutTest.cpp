// Image saves over a good file, cut by a full disk or a kill partway: the good picture stays
// or the whole new one is there (these writers serve CImageObject, render textures and
// screenshots alike).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "tests/support/CutWrites.h"

namespace {

// Noise compresses badly, so each file is large enough to be cut in many places.
std::vector<uint8_t> noise(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    uint32_t state = 12345;
    for (uint8_t& byte : pixels) {
        state = state * 214013 + 2531011;
        byte = static_cast<uint8_t>(state >> 16);
    }
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return pixels;
}

TEST(ImageSaveCut, EveryFormatKeepsTheGoodFileOrWritesTheWholeNewOne) {
    const std::vector<uint8_t> pixels = noise(160, 120);
    for (const char* name : {"picture.png", "picture.jpg", "picture.webp", "picture.bmp"}) {
        zqtest::KeptFileCase c;
        c.name = name;
        c.prepare = [name](const std::string& folder) {
            const std::string path = folder + "/" + name;
            std::ofstream(path, std::ios::binary) << std::string(5000, 'G') << "the picture saved before";
            return path;
        };
        c.write = [name, &pixels](const std::string& folder) {
            engine::Image image;
            return image.initWithRawData(pixels.data(), pixels.size(), 160, 120, 32, false) &&
                   image.saveToFile(folder + "/" + name, false, 90);
        };
        zqtest::expectCutWritesKeepFiles(c);
    }
}

}  // namespace
