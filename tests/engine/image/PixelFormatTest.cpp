/*
 * Checks the table of upload parameters, the conversions between uncompressed pixel formats, and
 * the format chosen for a device. Conversions go through engine::convertDataToFormat, which either
 * fills a new buffer or hands back the input pointer when it has nothing to convert, and the tests
 * check both outcomes. Answers that depend on the device are set through imagetest::DeviceCaps,
 * whose override is shared by the whole program and cleared when the object goes out of scope.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "ImageTestSupport.h"
#include "engine/image/Image.h"
#include "engine/image/PixelFormat.h"

using engine::PixelFormat;

namespace {

// The format that was really produced, which can differ from the one asked for, and a copy of the
// bytes.
struct Converted {
    PixelFormat format;
    std::vector<uint8_t> bytes;
};

// Runs one conversion and copies its result, so that callers need not care who owns the output.
Converted convertPixels(const std::vector<uint8_t>& in, PixelFormat from, PixelFormat to) {
    uint8_t* out = nullptr;
    size_t outLen = 0;
    const PixelFormat format = engine::convertDataToFormat(in.data(), in.size(), from, to, &out, &outLen);
    Converted result{format, std::vector<uint8_t>(out, out + outLen)};
    // A new buffer belongs to the caller and is released with free, after the copy above. When
    // nothing was converted, out points into the caller's vector and must not be freed.
    if (out != in.data()) std::free(out);
    return result;
}

}  // namespace

TEST(PixelFormatTable, HoldsTheUploadParametersOfEveryUploadableFormat) {
    const auto& table = engine::getPixelFormatInfoMap();
    EXPECT_EQ(table.size(), 26u);
    // Formats without an entry give a null pointer, so callers must check before reading the
    // fields.
    for (PixelFormat absent : {PixelFormat::AUTO, PixelFormat::NONE, PixelFormat::PVRTC4,
                               PixelFormat::ATC_RGB, PixelFormat::ASTC_4x4})
        EXPECT_EQ(engine::findPixelFormatInfo(absent), nullptr);
    const auto* rgba4444 = engine::findPixelFormatInfo(PixelFormat::RGBA4444);
    ASSERT_NE(rgba4444, nullptr);
    EXPECT_EQ(rgba4444->type, 0x8033u);
    EXPECT_EQ(rgba4444->bpp, 16);
    const auto* dxt5 = engine::findPixelFormatInfo(PixelFormat::S3TC_DXT5);
    EXPECT_TRUE(dxt5->compressed);
    EXPECT_FALSE(dxt5->alpha);
    EXPECT_EQ(dxt5->format, 0xFFFFFFFFu);
    const auto* a1 = engine::findPixelFormatInfo(PixelFormat::ETC2_RGB_A1);
    EXPECT_EQ(a1->internalFormat, 0x9276u);
    EXPECT_EQ(a1->bpp, 25);
    EXPECT_TRUE(a1->alpha);
    EXPECT_EQ(engine::findPixelFormatInfo(PixelFormat::RGBA16F)->internalFormat, 0x881Au);
}

TEST(PixelFormatConversion, FollowsTheFormulasOfEachSourceAndTarget) {
    struct Case {
        std::vector<uint8_t> in;
        PixelFormat from, to;
        std::vector<uint8_t> out;
    };
    const std::vector<Case> cases = {
        {{0x80}, PixelFormat::I8, PixelFormat::RGB565, {0x10, 0x84}},
        {{0x80}, PixelFormat::I8, PixelFormat::RGBA4444, {0x8F, 0x88}},
        {{0x80}, PixelFormat::I8, PixelFormat::RGB5A1, {0x21, 0x84}},
        {{0x80}, PixelFormat::I8, PixelFormat::RGBA8888, {0x80, 0x80, 0x80, 255}},
        {{0x80}, PixelFormat::I8, PixelFormat::AI88, {0x80, 255}},
        {{0x40, 0x90}, PixelFormat::AI88, PixelFormat::RGBA8888, {0x40, 0x40, 0x40, 0x90}},
        {{0x40, 0x90}, PixelFormat::AI88, PixelFormat::A8, {0x90}},
        {{0x40, 0x90}, PixelFormat::AI88, PixelFormat::RGBA4444, {0x49, 0x44}},
        {{0x40, 0x90}, PixelFormat::AI88, PixelFormat::RGB5A1, {0x11, 0x42}},
        {{255, 0, 0}, PixelFormat::RGB888, PixelFormat::I8, {76}},
        {{255, 0, 0}, PixelFormat::RGB888, PixelFormat::RGBA4444, {0x0F, 0xF0}},
        {{255, 0, 0}, PixelFormat::RGB888, PixelFormat::AI88, {76, 255}},
        {{255, 0, 0}, PixelFormat::RGB888, PixelFormat::RGB565, {0x00, 0xF8}},
        {{0x12, 0x34, 0x56, 0x78}, PixelFormat::RGBA8888, PixelFormat::RGBA4444, {0x57, 0x13}},
        {{0x12, 0x34, 0x56, 0x78}, PixelFormat::RGBA8888, PixelFormat::RGB5A1, {0x94, 0x11}},
        {{0x12, 0x34, 0x56, 0x78}, PixelFormat::RGBA8888, PixelFormat::RGB888, {0x12, 0x34, 0x56}},
        {{0x12, 0x34, 0x56, 0x78}, PixelFormat::RGBA8888, PixelFormat::A8, {0x78}},
        {{0x12, 0x34, 0x56, 0x78}, PixelFormat::RGBA8888, PixelFormat::AI88, {0x2E, 0x78}},
    };
    for (const Case& c : cases) {
        const Converted result = convertPixels(c.in, c.from, c.to);
        EXPECT_EQ(result.format, c.to) << static_cast<int>(c.from) << "->" << static_cast<int>(c.to);
        EXPECT_EQ(result.bytes, c.out) << static_cast<int>(c.from) << "->" << static_cast<int>(c.to);
    }
}

// Without a conversion for the pair, the call returns the source format and points out at the
// input itself. Callers must therefore go by the returned format, not by the one they asked for,
// and must not free out here.
TEST(PixelFormatConversion, LeavesUnlistedTargetsInTheSourceFormat) {
    const std::vector<uint8_t> rgba = {1, 2, 3, 4};
    uint8_t* out = nullptr;
    size_t outLen = 0;
    for (PixelFormat to :
         {PixelFormat::BGRA8888, PixelFormat::ETC, PixelFormat::RGBA8888, PixelFormat::AUTO}) {
        EXPECT_EQ(
            engine::convertDataToFormat(rgba.data(), rgba.size(), PixelFormat::RGBA8888, to, &out, &outLen),
            PixelFormat::RGBA8888);
        EXPECT_EQ(out, rgba.data());
        EXPECT_EQ(outLen, 4u);
    }
    const std::vector<uint8_t> rgb = {1, 2, 3};
    // RGB888 has no alpha to extract, so a request for A8 leaves the data as it is.
    EXPECT_EQ(engine::convertDataToFormat(rgb.data(), 3, PixelFormat::RGB888, PixelFormat::A8, &out, &outLen),
              PixelFormat::RGB888);
    EXPECT_EQ(out, rgb.data());
}

// Without device support, asking for BGRA8888 gives RGBA8888 with the first and third bytes of
// each pixel exchanged: 1 2 3 4 becomes 3 2 1 4. AUTO asks for no particular format and leaves
// BGRA data alone even then.
TEST(PixelFormatConversion, SwapsBgraOnlyWhenTheDeviceLacksIt) {
    const std::vector<uint8_t> bgra = {1, 2, 3, 4, 5, 6, 7, 8};
    {
        // The inner block ends this override before the next one is set. The destructor clears
        // whatever override is in place, so one that outlived a later object would lose its
        // effect.
        imagetest::DeviceCaps caps({});
        const Converted result = convertPixels(bgra, PixelFormat::BGRA8888, PixelFormat::BGRA8888);
        EXPECT_EQ(result.format, PixelFormat::RGBA8888);
        EXPECT_EQ(result.bytes, (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));
        EXPECT_EQ(convertPixels(bgra, PixelFormat::BGRA8888, PixelFormat::AUTO).format,
                  PixelFormat::BGRA8888);
    }
    engine::ImageDeviceCaps withBgra;
    withBgra.supportsBGRA8888 = true;
    imagetest::DeviceCaps caps(withBgra);
    EXPECT_EQ(convertPixels(bgra, PixelFormat::BGRA8888, PixelFormat::BGRA8888).bytes, bgra);
}

// Seven bytes hold three whole AI88 pixels. The odd last byte, 70, is dropped and is not read as
// half a pixel.
TEST(PixelFormatConversion, CountsWholeSourcePixelsOnly) {
    const std::vector<uint8_t> ai88 = {10, 20, 30, 40, 50, 60, 70};
    const Converted result = convertPixels(ai88, PixelFormat::AI88, PixelFormat::I8);
    EXPECT_EQ(result.bytes, (std::vector<uint8_t>{10, 30, 50}));
}

// PVRTC falls back to a format with alpha, ETC to one without. The S3TC format is returned
// unchanged although the device claims no support, so this call alone does not show that a format
// can be uploaded.
TEST(DevicePixelFormat, FallsBackForPvrtcAndEtcWithoutSupport) {
    imagetest::DeviceCaps none({});
    EXPECT_EQ(engine::Image::getDevicePixelFormat(PixelFormat::PVRTC2A), PixelFormat::RGBA8888);
    EXPECT_EQ(engine::Image::getDevicePixelFormat(PixelFormat::ETC), PixelFormat::RGB888);
    EXPECT_EQ(engine::Image::getDevicePixelFormat(PixelFormat::S3TC_DXT1), PixelFormat::S3TC_DXT1);
    engine::ImageDeviceCaps all;
    all.supportsETC = all.supportsPVRTC = true;
    // Replaces the override above while that object still lives. Both are destroyed at the end of
    // the test, and each clears the override.
    imagetest::DeviceCaps caps(all);
    EXPECT_EQ(engine::Image::getDevicePixelFormat(PixelFormat::PVRTC4), PixelFormat::PVRTC4);
    EXPECT_EQ(engine::Image::getDevicePixelFormat(PixelFormat::ETC), PixelFormat::ETC);
}
