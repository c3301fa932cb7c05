// PKM, KTX and PVR containers kept for the device or decoded in software.
#include <gtest/gtest.h>

#include <vector>

#include "ImageTestSupport.h"
#include "engine/base/Configuration.h"
#include "engine/image/Image.h"

using engine::Image;
using engine::PixelFormat;
using Bytes = std::vector<uint8_t>;

namespace {

// Holds copies of what a test checks, because the image is gone once load() returns. The levels
// are byte lengths, and the two pixels stay empty after a failed load or when the image is still
// compressed.
struct Loaded {
    bool ok;
    PixelFormat format;
    int width, height;
    std::vector<size_t> levels;
    Bytes firstPixel, secondPixel;
    bool premultiplied;
};

// Loads a fixture as a device with the given caps would. The caps are put in place before the
// parse, since they decide whether blocks are kept or decoded, and they stay in place until the
// results have been read.
Loaded load(const std::string& name, const engine::ImageDeviceCaps& caps, bool lowRes = false) {
    imagetest::DeviceCaps device(caps);
    const Bytes data = imagetest::fixture(name);
    Image image;
    // The members of a braced list are initialised from left to right, so the parse runs before
    // the getters are called. Moving it behind them would record the state of an empty image.
    Loaded result{image.initWithImageData(data.data(), data.size(), lowRes),
                  image.getRenderFormat(),
                  image.getWidth(),
                  image.getHeight(),
                  {},
                  {},
                  {},
                  image.hasPremultipliedAlpha()};
    for (int i = 0; i < image.getNumberOfMipmaps(); ++i) result.levels.push_back(image.getMipmaps()[i].len);
    if (result.ok && !image.isCompressed()) {
        // Reads two neighbouring pixels at the real pixel size, 3 or 4 bytes in these tests, so
        // the picture must have at least two pixels.
        const size_t size = image.getBitPerPixel() / 8;
        result.firstPixel.assign(image.getData(), image.getData() + size);
        result.secondPixel.assign(image.getData() + size, image.getData() + 2 * size);
    }
    return result;
}

engine::ImageDeviceCaps none() { return {}; }
// Takes a pointer to the flag, so a table of cases can name the one format its device supports
// while the other caps keep their defaults.
engine::ImageDeviceCaps with(bool engine::ImageDeviceCaps::*flag) {
    engine::ImageDeviceCaps caps;
    caps.*flag = true;
    return caps;
}

}  // namespace

TEST(CompressedContainers, DecodeInSoftwareWhenTheDeviceLacksTheFormat) {
    struct Case {
        const char* file;
        PixelFormat format;
        int width, height;
        std::vector<size_t> levels;
        Bytes first, second;
    };
    // The PKM files list no levels. Elsewhere the lengths are those of decoded pixels:
    // etc1_8x4.ktx has 8 * 4 * 3 = 96 bytes and then 4 * 2 * 3 = 24. The last level of
    // rgb888_4x4.pvr is expected at 12 bytes, as long as the 2 x 2 level before it.
    const std::vector<Case> cases = {
        {"etc1_7x3.pkm", PixelFormat::RGB888, 7, 3, {}, {255, 2, 2}, {255, 2, 2}},
        {"etc2_rgb_4x4.pkm", PixelFormat::RGB888, 4, 4, {}, {0, 0, 0}, {64, 0, 0}},
        {"etc2_rgba_4x4.pkm", PixelFormat::RGBA8888, 4, 4, {}, {255, 2, 2, 94}, {255, 2, 2, 104}},
        {"etc1_8x4.ktx", PixelFormat::RGB888, 8, 4, {96, 24}, {255, 2, 2}, {255, 2, 2}},
        {"etc2_rgba_4x4.ktx", PixelFormat::RGBA8888, 4, 4, {64}, {255, 2, 2, 94}, {255, 2, 2, 104}},
        {"atc_rgb_4x4.ktx", PixelFormat::RGBA8888, 4, 4, {64}, {255, 0, 0, 255}, {0, 0, 255, 255}},
        {"etc1_8x8.pvr", PixelFormat::RGB888, 8, 8, {192}, {255, 2, 2}, {255, 2, 2}},
        {"pvrtc4_8x8.pvr", PixelFormat::RGBA8888, 8, 8, {256}, {255, 0, 0, 255}, {255, 0, 0, 255}},
        {"rgba8888_4x4.pvr", PixelFormat::RGBA8888, 4, 4, {64, 16, 4}, {0, 1, 2, 3}, {4, 5, 6, 7}},
        {"rgb888_4x4.pvr", PixelFormat::RGB888, 4, 4, {48, 12, 12}, {0, 1, 2}, {3, 4, 5}},
    };
    for (const Case& c : cases) {
        const Loaded image = load(c.file, none());
        ASSERT_TRUE(image.ok) << c.file;
        EXPECT_EQ(image.format, c.format) << c.file;
        EXPECT_EQ(image.width, c.width) << c.file;
        EXPECT_EQ(image.height, c.height) << c.file;
        EXPECT_EQ(image.levels, c.levels) << c.file;
        EXPECT_EQ(image.firstPixel, c.first) << c.file;
        EXPECT_EQ(image.secondPixel, c.second) << c.file;
    }
}

TEST(CompressedContainers, KeepTheBlocksForADeviceThatSamplesThem) {
    using Caps = engine::ImageDeviceCaps;
    struct Case {
        const char* file;
        bool Caps::*flag;
        PixelFormat format;
        std::vector<size_t> levels;
    };
    // The lengths count whole 4 x 4 blocks here. An 8 x 4 ETC1 picture has two blocks of 8 bytes,
    // and its 4 x 2 second level still fills one, which gives {16, 8}.
    const std::vector<Case> cases = {
        {"etc1_7x3.pkm", &Caps::supportsETC, PixelFormat::ETC, {}},
        {"etc2_rgb_4x4.pkm", &Caps::supportsETC2, PixelFormat::ETC2_RGB, {}},
        {"eac_r11_4x4.pkm", &Caps::supportsETC2, PixelFormat::EAC_R11, {}},
        {"etc1_8x4.ktx", &Caps::supportsETC, PixelFormat::ETC, {16, 8}},
        {"eac_r11_4x4.ktx", &Caps::supportsETC2, PixelFormat::EAC_R11, {8}},
        {"atc_rgb_4x4.ktx", &Caps::supportsATITC, PixelFormat::ATC_RGB, {8}},
        {"etc1_8x8.pvr", &Caps::supportsETC, PixelFormat::ETC, {32}},
    };
    for (const Case& c : cases) {
        const Loaded image = load(c.file, with(c.flag));
        ASSERT_TRUE(image.ok) << c.file;
        EXPECT_EQ(image.format, c.format) << c.file;
        EXPECT_EQ(image.levels, c.levels) << c.file;
    }
}

TEST(CompressedContainers, RefuseWhatNeitherTheDeviceNorSoftwareCanShow) {
    // The same two files load in the test above when ETC2 is supported, so what fails here is the
    // missing software path and not the files.
    for (const char* file : {"eac_r11_4x4.pkm", "eac_r11_4x4.ktx"})
        EXPECT_FALSE(load(file, none()).ok) << file;
    // PVRTC is not an upload format: with device support the file cannot be used.
    EXPECT_FALSE(load("pvrtc4_8x8.pvr", with(&engine::ImageDeviceCaps::supportsPVRTC)).ok);
}

TEST(CompressedContainers, LowResolutionForcesTheSoftwareDecode) {
    // The device could sample these blocks, yet the last argument makes the loader decode and
    // halve the picture. Sides are rounded down: 7 x 3 becomes 3 x 1.
    const Loaded etc1 = load("etc1_7x3.pkm", with(&engine::ImageDeviceCaps::supportsETC), true);
    ASSERT_TRUE(etc1.ok);
    EXPECT_EQ(etc1.format, PixelFormat::RGB888);
    EXPECT_EQ(etc1.width, 3);
    EXPECT_EQ(etc1.height, 1);
    const Loaded pvr = load("etc1_8x8.pvr", with(&engine::ImageDeviceCaps::supportsETC), true);
    EXPECT_EQ(pvr.format, PixelFormat::RGB888);
    EXPECT_EQ(pvr.width, 4);
}

TEST(CompressedContainers, TakeThePremultipliedFlagOfEachRule) {
    // Returns the flag after loading with an override. In the calls below 0 leaves the choice to
    // the rule of the format, 1 turns the flag on, and 2 or 3 turns it off, except where the
    // header decides.
    auto flag = [](const char* file, int override) {
        imagetest::DeviceCaps device({});
        const Bytes data = imagetest::fixture(file);
        Image image;
        EXPECT_TRUE(image.initWithImageData(data.data(), data.size(), false, false, override)) << file;
        return image.hasPremultipliedAlpha();
    };
    engine::Configuration* configuration = engine::Configuration::getInstance();
    // Compared with the configuration instead of a constant, so the check holds for either
    // setting.
    EXPECT_EQ(flag("etc1_7x3.pkm", 0), configuration->isETC1PremultipliedAlpha());
    EXPECT_TRUE(flag("etc1_7x3.pkm", 1));
    EXPECT_FALSE(flag("etc1_7x3.pkm", 2));
    EXPECT_TRUE(flag("etc2_rgb_4x4.pkm", 0));
    EXPECT_FALSE(flag("etc2_rgb_4x4.pkm", 2));
    EXPECT_TRUE(flag("etc1_8x4.ktx", 1));
    EXPECT_FALSE(flag("etc1_8x4.ktx", 3));
    // Must come before the two loads below: without an override a version 2 file follows this
    // setting, and override 1 wins over it.
    configuration->setPvrV2AlphaPremultiplied(false);
    EXPECT_FALSE(flag("rgba8888_4x4.pvr", 0));
    EXPECT_TRUE(flag("rgba8888_4x4.pvr", 1));
    // Version 3 takes its flag from the header.
    EXPECT_TRUE(flag("rgb888_4x4.pvr", 2));
}

TEST(CompressedContainers, PvrNeedsPowerOfTwoSidesWithoutNpotSupport) {
    engine::ImageDeviceCaps caps;
    caps.supportsNPOT = false;
    imagetest::DeviceCaps device(caps);
    Bytes data = imagetest::fixture("rgba8888_4x4.pvr");
    // Three columns need less data than the four the file holds, so the refusal comes from the
    // width and not from missing bytes.
    imagetest::putU32le(data, 8, 3);  // width 3
    Image image;
    EXPECT_FALSE(image.initWithImageData(data.data(), data.size()));
    imagetest::putU32le(data, 8, 4);
    // The same object is loaded again after its failure, which must leave nothing behind that
    // blocks a good file.
    EXPECT_TRUE(image.initWithImageData(data.data(), data.size()));
}
