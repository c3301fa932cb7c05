/*
 * Checks the image writers by saving small pictures made in memory and then either loading them
 * back or reading the raw bytes of the file. It also checks halving to a low-resolution picture,
 * which replaces the image's own pixels and size. The round trips go through the loader, so they
 * prove that writer and reader agree, while the BMP test compares bytes at fixed offsets and so
 * pins the layout on its own. Tests that save a file make their own temporary folder, and tests of
 * error lines start capturing just before the call that logs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ImageTestSupport.h"
#include "engine/image/Image.h"

using engine::Image;
using engine::PixelFormat;
using Bytes = std::vector<uint8_t>;

namespace {

// Neighbouring pixels differ by 12 across and 16 down, a smooth ramp that lossy formats keep
// closely. The casts hold for small sizes only: at 6 x 4 the largest values are 60 + 5 * 12 = 120
// and 80 + 3 * 16 = 128. With 3 channels the alpha byte is left off.
Bytes gradient(int width, int height, int channels) {
    Bytes pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t rgba[4] = {static_cast<uint8_t>(60 + x * 12), static_cast<uint8_t>(80 + y * 16),
                                     128, 255};
            pixels.insert(pixels.end(), rgba, rgba + channels);
        }
    return pixels;
}

Bytes pixels(const Image& image) { return Bytes(image.getData(), image.getData() + image.getDataLen()); }

}  // namespace

// The tolerance is 0 for PNG and BMP, which lose nothing, and 28 a channel for JPEG and WebP at
// quality 95. Only the PNG saved with isToRGB false is expected to come back with alpha.
TEST(ImageSave, PngJpegWebpAndBmpRoundTrip) {
    imagetest::TempDir dir;
    const Bytes rgba = gradient(6, 4, 4);
    Image image;
    ASSERT_TRUE(image.initWithRawData(rgba.data(), rgba.size(), 6, 4, 32, false));
    struct Case {
        const char* file;
        bool isToRGB;
        PixelFormat format;
        int tolerance;
    };
    for (const Case& c :
         {Case{"a.png", false, PixelFormat::RGBA8888, 0}, Case{"b.png", true, PixelFormat::RGB888, 0},
          Case{"c.jpg", true, PixelFormat::RGB888, 28}, Case{"d.webp", true, PixelFormat::RGB888, 28},
          Case{"e.bmp", true, PixelFormat::RGB888, 0}}) {
        ASSERT_TRUE(image.saveToFile(dir.path(c.file), c.isToRGB, 95)) << c.file;
        Image back;
        ASSERT_TRUE(back.initWithImageFile(dir.path(c.file))) << c.file;
        EXPECT_EQ(back.getRenderFormat(), c.format) << c.file;
        ASSERT_EQ(back.getWidth(), 6);
        ASSERT_EQ(back.getHeight(), 4);
        const int channels = c.format == PixelFormat::RGBA8888 ? 4 : 3;
        // The two buffers have different strides: the source keeps 4 bytes a pixel, the loaded
        // picture has 3 once alpha is dropped. Pixel 2 therefore starts at byte 8 in one and at
        // byte 6 in the other.
        for (size_t i = 0; i < 24; ++i)
            for (int k = 0; k < channels; ++k)
                ASSERT_NEAR(back.getData()[i * channels + k], rgba[i * 4 + k], c.tolerance)
                    << c.file << " pixel " << i << " channel " << k;
    }
}

TEST(ImageSave, PngUnpremultipliesACopyAndKeepsTheImage) {
    imagetest::TempDir dir;
    // Colours here are already multiplied by alpha, so the file must hold c * 255 / alpha: 80 *
    // 255 / 102 = 200. The second pixel has alpha 0 and must come out as zeros, not divide by it.
    // At alpha 252 the step is too small to show, as 10 becomes 10.1 and is stored as 10.
    const Bytes premultiplied = {80, 40, 20, 102, 9, 9, 9, 0, 10, 20, 30, 252, 255, 255, 255, 255};
    Image image;
    ASSERT_TRUE(image.initWithRawData(premultiplied.data(), premultiplied.size(), 2, 2, 32, true));
    ASSERT_TRUE(image.saveToFile(dir.path("p.png"), false));
    // Saving must not change the image in memory, which still holds the premultiplied bytes
    // afterwards.
    EXPECT_EQ(pixels(image), premultiplied);
    Image back;
    ASSERT_TRUE(back.initWithImageFile(dir.path("p.png")));
    EXPECT_EQ(pixels(back), (Bytes{200, 100, 50, 102, 0, 0, 0, 0, 10, 20, 30, 252, 255, 255, 255, 255}));
}

TEST(ImageSave, ChoosesTheWriterByTheLowerCasedExtension) {
    imagetest::TempDir dir;
    const Bytes rgb = gradient(2, 2, 3);
    Image image;
    ASSERT_TRUE(image.initWithRawData(rgb.data(), rgb.size(), 2, 2, 24));
    ASSERT_TRUE(image.saveToFile(dir.path("upper.JPG")));
    // A JPEG file starts with the byte 0xFF, so this shows which writer ran and not merely that a
    // file was made.
    EXPECT_EQ(imagetest::readFile(dir.path("upper.JPG")).at(0), 0xFF);
    // Only the exact extensions count: jpeg is refused although jpg is accepted. A missing folder
    // makes the save fail; it is not created.
    EXPECT_FALSE(image.saveToFile(dir.path("x.jpeg")));
    EXPECT_FALSE(image.saveToFile(dir.path("x.gif")));
    EXPECT_FALSE(image.saveToFile(dir.path("no-folder/x.png")));
    Image grey;
    // Only the first 4 of the 12 bytes are used, one for each pixel of a 2 x 2 picture at 8 bits.
    ASSERT_TRUE(grey.initWithRawData(rgb.data(), 4, 2, 2, 8));
    EXPECT_FALSE(grey.saveToFile(dir.path("grey.png")));
    engine::testing::CapturedErrors errors;
    EXPECT_FALSE(grey.saveImageToWebp(dir.path("grey.webp"), 75));
    EXPECT_TRUE(errors.contains("WebP:Error! Only support RGB888 or RGBA8888"));
}

TEST(ImageSave, BmpRowsArePaddedAndStoredBottomUp) {
    imagetest::TempDir dir;
    const Bytes rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    Image image;
    ASSERT_TRUE(image.initWithRawData(rgb.data(), rgb.size(), 3, 2, 24));
    ASSERT_TRUE(image.saveImageToBmp(dir.path("a.bmp")));
    const Bytes file = imagetest::readFile(dir.path("a.bmp"));
    // A row of 3 pixels takes 9 bytes and is padded to 12, so two rows take 24 and the file is 54
    // + 24 = 78 bytes. The header fields are little-endian and these values fit in one byte, so
    // the checks below read just the low byte.
    ASSERT_EQ(file.size(), 78u);
    EXPECT_EQ(file[2], 78);
    EXPECT_EQ(file[10], 54);
    EXPECT_EQ(file[34], 24);  // two rows of 12 bytes
    EXPECT_EQ(file[38], 72);
    // Bottom row first, B, G, R, then 3 bytes of padding.
    EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 66),
              (Bytes{12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0}));
    Image empty;
    engine::testing::CapturedErrors errors;
    EXPECT_FALSE(empty.saveImageToBmp(dir.path("b.bmp")));
    EXPECT_TRUE(errors.contains("Error: saveImageToBmp: Image has not data yet!"));
}

TEST(ImageLowRes, HalvesByAveragingNeighboursOfEvenRows) {
    // 5 x 3 RGBA: output pixel 0 is source pixel 0, pixel 1 averages source pixels 1 and 2.
    Bytes rgba(5 * 3 * 4);
    // The cast wraps from byte 37 on, but the checked pixels lie in the first 12 bytes, whose
    // largest value is 77. Output pixel 1 starts with (28 + 56) >> 1 = 42.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7);
    Image image;
    ASSERT_TRUE(image.initWithRawData(rgba.data(), rgba.size(), 5, 3, 32));
    ASSERT_TRUE(image.convertToLowResImage());
    EXPECT_EQ(image.getWidth(), 2);
    EXPECT_EQ(image.getHeight(), 1);
    EXPECT_EQ(image.getNumberOfMipmaps(), 1);
    EXPECT_EQ(image.getMipmaps()[0].len, 8u);
    Bytes expected(rgba.begin(), rgba.begin() + 4);
    for (int k = 0; k < 4; ++k) expected.push_back(static_cast<uint8_t>((rgba[4 + k] + rgba[8 + k]) >> 1));
    EXPECT_EQ(pixels(image), expected);
}

// Averaging the packed words as plain numbers would let bits run from one field into the next. For
// RGB565, red 31 with 0 and blue 0 with 31 give 15 each, which packs to 0x780F; halving the sum of
// the words would give 0x7C0F. For RGBA4444 every field averages 15 and 0 to 7.
TEST(ImageLowRes, AveragesSixteenBitFormatsFieldByField) {
    struct Case {
        unsigned pvrType;
        PixelFormat format;
        unsigned left, right, average;
    };
    for (const Case& c : {Case{0x13, PixelFormat::RGB565, 0xF800, 0x001F, 0x780F},
                          Case{0x10, PixelFormat::RGBA4444, 0xF0F0, 0x0F0F, 0x7777}}) {
        // A 4 x 2 PVR picture whose first row starts with the pair.
        Bytes pvr(52 + 16, 0);
        // The header is 52 bytes long and holds the height at 4 before the width at 8. The data
        // length at 20 is 4 * 2 pixels of 2 bytes, 16 in all.
        imagetest::putU32le(pvr, 0, 52);
        imagetest::putU32le(pvr, 4, 2);
        imagetest::putU32le(pvr, 8, 4);
        imagetest::putU32le(pvr, 16, c.pvrType);
        imagetest::putU32le(pvr, 20, 16);
        std::copy_n("PVR!", 4, pvr.begin() + 44);
        imagetest::putU16le(pvr, 52, c.left);
        imagetest::putU16le(pvr, 54, c.right);
        imagetest::putU16le(pvr, 56, c.right);
        Image image;
        ASSERT_TRUE(image.initWithImageData(pvr.data(), pvr.size()));
        ASSERT_EQ(image.getRenderFormat(), c.format);
        ASSERT_TRUE(image.convertToLowResImage());
        ASSERT_EQ(image.getDataLen(), 4u);
        EXPECT_EQ(image.getData()[0] | image.getData()[1] << 8, static_cast<int>(c.left));
        // Output pixel 1 averages source pixels 1 and 2 (both the right value here).
        EXPECT_EQ(image.getData()[2] | image.getData()[3] << 8, static_cast<int>(c.right));
        // Source pixel 2 now differs from pixel 1, so output pixel 1 is a true average. The bytes
        // are loaded into a new image because the first one has already been halved.
        imagetest::putU16le(pvr, 56, c.left);
        Image mixed;
        ASSERT_TRUE(mixed.initWithImageData(pvr.data(), pvr.size()));
        ASSERT_TRUE(mixed.convertToLowResImage());
        EXPECT_EQ(mixed.getData()[2] | mixed.getData()[3] << 8, static_cast<int>(c.average));
    }
}

// Halving 1 x 5 would give 0 x 2, the size named in the error line. A refused image keeps its
// width and its 15 bytes, and an image without data is refused too.
TEST(ImageLowRes, RefusesOnePixelSidesAndUnsupportedFormats) {
    const Bytes rgb(3 * 5, 9);
    Image column;
    ASSERT_TRUE(column.initWithRawData(rgb.data(), rgb.size(), 1, 5, 24));
    engine::testing::CapturedErrors errors;
    EXPECT_FALSE(column.convertToLowResImage());
    EXPECT_TRUE(errors.contains("ERROR:Can not generate low res data with this size:0, 2"));
    EXPECT_EQ(column.getWidth(), 1);
    EXPECT_EQ(column.getDataLen(), 15u);
    Image empty;
    EXPECT_FALSE(empty.convertToLowResImage());
}
