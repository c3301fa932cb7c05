#pragma once
// Six solid-colour PNG faces of a cube texture, written into a folder (face order +X, -X, +Y,
// -Y, +Z, -Z). Header-only, for the tests of every layer that makes cube textures.
#include <array>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "tests/support/GLTestFixture.h"

namespace engine::testing {

inline std::array<std::string, 6> writeCubeFaces(const std::string& folder, const Pixel (&colours)[6], int size = 4) {
    std::array<std::string, 6> paths;
    for (int i = 0; i < 6; ++i) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
        for (std::size_t p = 0; p < pixels.size(); p += 4)
            pixels[p] = colours[i].r, pixels[p + 1] = colours[i].g, pixels[p + 2] = colours[i].b, pixels[p + 3] = 255;
        Image image;
        image.initWithRawData(pixels.data(), pixels.size(), size, size, 32);
        paths[i] = folder + "/face" + std::to_string(i) + ".png";
        image.saveToFile(paths[i], false);
    }
    return paths;
}

}  // namespace engine::testing
