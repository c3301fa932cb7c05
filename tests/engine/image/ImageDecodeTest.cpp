// Containers written by ImageMagick, decoded to their render formats.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ImageTestSupport.h"
#include "engine/base/Configuration.h"
#include "engine/image/Image.h"

using engine::Image;
using engine::PixelFormat;
using imagetest::convert;

namespace {

// Top row red, lime; bottom row blue, white.
const char* kQuad = "-size 1x1 xc:red xc:lime +append \\( -size 1x1 xc:blue xc:white +append \\) -append ";
// The alpha of 0.4 is stored as 102 (0.4 * 255). Multiplying the colour by it gives 200 * 102 /
// 255 = 80, then 40 and 20, so a premultiplied load reads {80, 40, 20, 102} and a straight one
// {200, 100, 50, 102}.
const char* kTranslucent = "-size 2x2 xc:\"rgba(200,100,50,0.4)\"";

// Reads a file whole and decodes it from memory. A failed decode is recorded with its path but
// does not stop the caller, because EXPECT_TRUE goes on and the Image is returned either way. The
// file bytes are freed on return, while callers go on to read the pixels.
std::unique_ptr<Image> load(const std::string& path, bool premultiply = false, int override = 0) {
    auto image = std::make_unique<Image>();
    const std::vector<uint8_t> data = imagetest::readFile(path);
    EXPECT_TRUE(image->initWithImageData(data.data(), data.size(), false, premultiply, override)) << path;
    return image;
}

// Copies the bytes of one pixel, taking rows as tightly packed with the top row first. In a 2
// pixel wide RGB888 image, (1, 1) starts at byte (1 * 2 + 1) * 3 = 9. Nothing checks the range, so
// x and y must lie inside the image, and the format must store whole bytes per pixel, which rules
// out block-compressed data.
std::vector<uint8_t> pixel(const Image& image, int x, int y) {
    const size_t size = image.getBitPerPixel() / 8;
    const uint8_t* p = image.getData() + (static_cast<size_t>(y) * image.getWidth() + x) * size;
    return std::vector<uint8_t>(p, p + size);
}

using Bytes = std::vector<uint8_t>;

}  // namespace

// Writes a 2 x 2 picture per container, loads it with default arguments and compares type, render
// format, flag and two opposite corners. The corners differ in the quad pictures, so swapped rows
// would show blue at the top left instead of red.
TEST(ImageDecode, EachContainerGivesItsRenderFormatAndPremultipliedFlag) {
    imagetest::TempDir dir;
    struct Case {
        std::string arguments, file;
        Image::Format type;
        PixelFormat format;
        bool premultiplied;
        Bytes topLeft, bottomRight;
    };
    // The output path is appended directly to the arguments, so each string must end in a format
    // prefix such as PNG24: or in a space. Palette and 16-bit PNGs are expected as plain RGB888.
    // The TIFF comes out as RGBA8888 with the flag set although it was written without alpha, and
    // the translucent WebP is premultiplied although load did not ask for it.
    const std::vector<Case> cases = {
        {std::string(kQuad) + " PNG24:",
         "rgb.png",
         Image::Format::PNG,
         PixelFormat::RGB888,
         false,
         {255, 0, 0},
         {255, 255, 255}},
        {std::string(kQuad) + " -alpha on PNG32:",
         "rgba.png",
         Image::Format::PNG,
         PixelFormat::RGBA8888,
         false,
         {255, 0, 0, 255},
         {255, 255, 255, 255}},
        {"-size 2x2 xc:gray50 -define png:color-type=0 -depth 8 PNG:",
         "grey.png",
         Image::Format::PNG,
         PixelFormat::I8,
         false,
         {127},
         {127}},
        {"-size 2x2 xc:\"graya(50%,0.5)\" -define png:color-type=4 -depth 8 PNG:",
         "greya.png",
         Image::Format::PNG,
         PixelFormat::AI88,
         false,
         {127, 128},
         {127, 128}},
        {std::string(kQuad) + " PNG8:",
         "palette.png",
         Image::Format::PNG,
         PixelFormat::RGB888,
         false,
         {255, 0, 0},
         {255, 255, 255}},
        {std::string(kQuad) + " -depth 16 PNG48:",
         "deep.png",
         Image::Format::PNG,
         PixelFormat::RGB888,
         false,
         {255, 0, 0},
         {255, 255, 255}},
        {std::string(kQuad) + " -type TrueColor BMP3:",
         "quad.bmp",
         Image::Format::BMP,
         PixelFormat::RGB888,
         false,
         {255, 0, 0},
         {255, 255, 255}},
        {std::string(kQuad) + " -alpha off -compress None ",
         "quad.tif",
         Image::Format::TIFF,
         PixelFormat::RGBA8888,
         true,
         {255, 0, 0, 255},
         {255, 255, 255, 255}},
        {std::string(kQuad) + " -orient TopLeft -compress None -alpha off ",
         "quad.tga",
         Image::Format::TGA,
         PixelFormat::RGB888,
         false,
         {255, 0, 0},
         {255, 255, 255}},
        {std::string(kQuad) + " -orient TopLeft -compress RLE -alpha on ",
         "rle.tga",
         Image::Format::TGA,
         PixelFormat::RGBA8888,
         false,
         {255, 0, 0, 255},
         {255, 255, 255, 255}},
        {std::string(kQuad) + " -define webp:lossless=true -alpha off ",
         "opaque.webp",
         Image::Format::WEBP,
         PixelFormat::RGB888,
         false,
         {255, 0, 0},
         {255, 255, 255}},
        {std::string(kTranslucent) + " -define webp:lossless=true ",
         "alpha.webp",
         Image::Format::WEBP,
         PixelFormat::RGBA8888,
         true,
         {80, 40, 20, 102},
         {80, 40, 20, 102}},
    };
    for (const Case& c : cases) {
        const std::string path = dir.path(c.file);
        convert(c.arguments + path);
        const auto image = load(path);
        EXPECT_EQ(image->getFileType(), c.type) << c.file;
        EXPECT_EQ(image->getRenderFormat(), c.format) << c.file;
        EXPECT_EQ(image->hasPremultipliedAlpha(), c.premultiplied) << c.file;
        // The size is asserted before any pixel is read, since pixel does no range check. A
        // mismatch ends the whole test, so later cases are not run.
        ASSERT_EQ(image->getWidth(), 2) << c.file;
        ASSERT_EQ(image->getHeight(), 2) << c.file;
        EXPECT_EQ(pixel(*image, 0, 0), c.topLeft) << c.file;
        EXPECT_EQ(pixel(*image, 1, 1), c.bottomRight) << c.file;
    }
}

// JPEG has no alpha, and asking for premultiplication leaves the flag unset, unlike an RGB PNG,
// which takes it. The pictures are one flat colour, and the comparisons allow a few steps because
// the compression is lossy.
TEST(ImageDecode, JpegDecodesToRgbOrGrey) {
    imagetest::TempDir dir;
    convert("-size 8x8 xc:\"rgb(250,10,10)\" -quality 95 " + dir.path("red.jpg"));
    convert("-size 8x8 xc:gray40 -colorspace Gray -quality 95 " + dir.path("grey.jpg"));
    const auto red = load(dir.path("red.jpg"), true);
    EXPECT_EQ(red->getFileType(), Image::Format::JPG);
    EXPECT_EQ(red->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_FALSE(red->hasPremultipliedAlpha());
    EXPECT_NEAR(pixel(*red, 3, 3)[0], 250, 4);
    EXPECT_NEAR(pixel(*red, 3, 3)[1], 10, 4);
    const auto grey = load(dir.path("grey.jpg"));
    EXPECT_EQ(grey->getRenderFormat(), PixelFormat::I8);
    // gray40 is 40 percent of 255, which is 102. A one-channel picture has a single byte per
    // pixel, so index 0 is the grey value itself.
    EXPECT_NEAR(pixel(*grey, 0, 0)[0], 102, 3);
}

// Walks through the pairs of premultiply request and override. With the request set, override 0
// multiplies the colours and sets the flag, while override 1 sets the flag but leaves the bytes as
// stored.
TEST(ImageDecode, PngPremultipliesAlphaOnlyWhenAskedAndNotOverridden) {
    imagetest::TempDir dir;
    const std::string path = dir.path("translucent.png");
    convert(std::string(kTranslucent) + " PNG32:" + path);
    // The temporary Image lives until the end of the statement, and pixel returns a copy, so the
    // comparison does not read freed memory.
    EXPECT_EQ(pixel(*load(path, true, 0), 0, 0), (Bytes{80, 40, 20, 102}));
    EXPECT_TRUE(load(path, true, 0)->hasPremultipliedAlpha());
    EXPECT_EQ(pixel(*load(path, true, 1), 0, 0), (Bytes{200, 100, 50, 102}));
    EXPECT_TRUE(load(path, true, 1)->hasPremultipliedAlpha());
    // Any override other than 1 reads like 0.
    EXPECT_EQ(pixel(*load(path, true, 2), 0, 0), (Bytes{80, 40, 20, 102}));
    // Without the request, an override of 2 changes nothing: the stored colours stay and the flag
    // is off.
    EXPECT_EQ(pixel(*load(path, false, 2), 0, 0), (Bytes{200, 100, 50, 102}));
    EXPECT_FALSE(load(path, false, 2)->hasPremultipliedAlpha());
    // RGB pictures only take the flag.
    convert(std::string(kQuad) + " PNG24:" + dir.path("rgb.png"));
    const auto rgb = load(dir.path("rgb.png"), true);
    EXPECT_TRUE(rgb->hasPremultipliedAlpha());
    EXPECT_EQ(pixel(*rgb, 0, 0), (Bytes{255, 0, 0}));
}

// Interlacing is reported as a warning only, so the load must still succeed and give the right
// pixels.
TEST(ImageDecode, InterlacedPngWarnsAndStillLoads) {
    imagetest::TempDir dir;
    const std::string path = dir.path("interlaced.png");
    convert(std::string(kQuad) + " -interlace PNG PNG24:" + path);
    // The capture has to exist before the load, because the warning is raised during decoding.
    engine::testing::CapturedErrors errors;
    const auto image = load(path);
    EXPECT_TRUE(errors.contains("WARNING: should not use Interlace png!")) << errors.joined();
    // The top right pixel is lime, so this also shows that the columns were not mirrored.
    EXPECT_EQ(pixel(*image, 1, 0), (Bytes{0, 255, 0}));
}

// The bmp4 header with alpha stores 32 bits per pixel, a depth the decoder refuses, whereas the
// 24-bit BMP3 in the table above loads.
TEST(ImageDecode, RefusesBmpOfOtherDepthsWithAParsingError) {
    imagetest::TempDir dir;
    const std::string path = dir.path("alpha.bmp");
    convert(std::string(kQuad) + " -alpha on -define bmp:format=bmp4 BMP:" + path);
    engine::testing::CapturedErrors errors;
    Image image;
    const auto data = imagetest::readFile(path);
    // initWithImageData is called directly because load would record the expected refusal as a
    // test failure.
    EXPECT_FALSE(image.initWithImageData(data.data(), data.size()));
    EXPECT_TRUE(errors.contains("ERROR_RES: [")) << errors.joined();
    EXPECT_TRUE(errors.contains("[Parsing] unsupport bmp bitDepth format:32")) << errors.joined();
}

// Loads the same DDS file twice. With S3TC support the blocks are kept compressed; without it they
// are decoded to RGBA8888. The premultiplied flag follows the argument of load, true in the first
// pass and false in the second.
TEST(ImageDecode, DdsKeepsS3tcForTheDeviceOrDecodesIt) {
    imagetest::TempDir dir;
    struct Case {
        const char* compression;
        PixelFormat format;
    };
    for (const Case& c : {Case{"dxt1", PixelFormat::S3TC_DXT1}, Case{"dxt5", PixelFormat::S3TC_DXT5}}) {
        const std::string path = dir.path(std::string(c.compression) + ".dds");
        convert(std::string("-size 8x8 xc:red -alpha set -define dds:mipmaps=1 -define dds:compression=") +
                c.compression + " " + path);
        {
            // The inner block destroys this device before the one without S3TC support is created
            // below.
            engine::ImageDeviceCaps caps;
            caps.supportsS3TC = true;
            imagetest::DeviceCaps device(caps);
            const auto image = load(path, true);
            EXPECT_EQ(image->getFileType(), Image::Format::S3TC);
            EXPECT_EQ(image->getRenderFormat(), c.format);
            // An 8 x 8 picture with one further level has two in total, 8 x 8 and 4 x 4.
            EXPECT_EQ(image->getNumberOfMipmaps(), 2) << c.compression;
            // S3TC stores 4 x 4 pixel blocks, so 8 x 8 pixels take four. DXT1 uses 8 bytes per
            // block, giving 32, and DXT5 uses 16, giving 64.
            EXPECT_EQ(image->getMipmaps()[0].len, c.format == PixelFormat::S3TC_DXT1 ? 32u : 64u);
            EXPECT_TRUE(image->hasPremultipliedAlpha());
        }
        imagetest::DeviceCaps none({});
        const auto decoded = load(path, false);
        EXPECT_EQ(decoded->getRenderFormat(), PixelFormat::RGBA8888);
        // Level 1 is decoded as well: 4 x 4 pixels of 4 bytes make 64.
        EXPECT_EQ(decoded->getMipmaps()[1].len, 4u * 4 * 4);
        EXPECT_EQ(pixel(*decoded, 7, 7), (Bytes{255, 0, 0, 255})) << c.compression;
        EXPECT_FALSE(decoded->hasPremultipliedAlpha());
    }
}

// Loads one file with the setting on, off and on again. A value remembered from the first load
// would fail at the second step, and one remembered from the second would fail at the third.
TEST(ImageDecode, DdsFollowsTheS3tcSettingAtEachLoad) {
    imagetest::TempDir dir;
    const std::string path = dir.path("dxt1.dds");
    convert("-size 8x8 xc:red -alpha set -define dds:mipmaps=1 -define dds:compression=dxt1 " + path);
    engine::Configuration* configuration = engine::Configuration::getInstance();
    const struct {
        int setting;
        PixelFormat format;
    } steps[] = {{1, PixelFormat::S3TC_DXT1}, {0, PixelFormat::RGBA8888}, {1, PixelFormat::S3TC_DXT1}};
    for (const auto& step : steps) {
        configuration->setConfigInfo("gl.supports_S3TC", step.setting);
        EXPECT_EQ(load(path)->getRenderFormat(), step.format) << "S3TC " << step.setting;
    }
    // The configuration is a singleton that outlives this test, so the setting is put back to 0.
    // The loop uses EXPECT only, so a failed step still reaches this line.
    configuration->setConfigInfo("gl.supports_S3TC", 0);
}

TEST(ImageDetect, RecognisesContainersByTheirFirstBytes) {
    // Builds a buffer of the given size that starts with head and is zero after it. The size must
    // be at least the length of head, because the writes are not range checked.
    auto bytes = [](std::initializer_list<int> head, size_t size) {
        Bytes data(size, 0);
        size_t i = 0;
        for (int b : head) data[i++] = static_cast<uint8_t>(b);
        return data;
    };
    // This older PVR layout has its tag at offset 44 of a 52 byte header, not at the start, so the
    // bytes before it stay zero.
    Bytes pvr2(52, 0);
    std::copy_n("PVR!", 4, pvr2.begin() + 44);
    Bytes atitc = bytes({0xAB, 'K', 'T', 'X'}, 65);
    // Some entries test the length limit as well as the signature. The PNG signature is recognised
    // in 9 bytes but not in 8, and DDS in 129 but not in 128. The two KTX fixtures share a
    // container but map to different formats, so the outcome there depends on more than the
    // container.
    const struct {
        Bytes data;
        Image::Format format;
    } cases[] = {
        {bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 9), Image::Format::PNG},
        {bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 8), Image::Format::UNKNOWN},
        {bytes({0xFF, 0xD8}, 5), Image::Format::JPG},
        {bytes({'D', 'D', 'S'}, 129), Image::Format::S3TC},
        {bytes({'D', 'D', 'S'}, 128), Image::Format::UNKNOWN},
        {pvr2, Image::Format::PVR},
        {bytes({'P', 'V', 'R', 3}, 52), Image::Format::PVR},
        {bytes({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, 13), Image::Format::WEBP},
        {bytes({'I', 'I', 0x2A, 0}, 5), Image::Format::TIFF},
        {bytes({'M', 'M', 0, 0x2A}, 5), Image::Format::TIFF},
        {atitc, Image::Format::ATITC},
        {bytes({'B', 'M'}, 2), Image::Format::BMP},
        {imagetest::fixture("etc1_7x3.pkm"), Image::Format::ETC},
        {imagetest::fixture("etc2_rgb_4x4.pkm"), Image::Format::ETC2},
        {imagetest::fixture("etc1_8x4.ktx"), Image::Format::KTX},
        {imagetest::fixture("atc_rgb_4x4.ktx"), Image::Format::ATITC},
    };
    // One Image serves every case, so a result must not depend on the buffer examined before it.
    Image image;
    for (const auto& c : cases)
        EXPECT_EQ(image.detectFormat(c.data.data(), c.data.size()), c.format) << int(c.format);
}

// These 8 bytes are the PNG signature with nothing after it, which detectFormat reports as
// UNKNOWN. Loading must fail with a parsing message.
TEST(ImageDecode, UnknownDataTriedAsTgaEndsInAFormatError) {
    const Bytes signatureOnly = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    engine::testing::CapturedErrors errors;
    Image image;
    EXPECT_FALSE(image.initWithImageData(signatureOnly.data(), signatureOnly.size()));
    EXPECT_TRUE(errors.contains("[Parsing] <key>format_wrong:</key> format type:15")) << errors.joined();
}

TEST(ImageDecode, InflatesGzipWrappedFiles) {
    imagetest::TempDir dir;
    convert(std::string(kQuad) + " PNG24:" + dir.path("quad.png"));
    // The -k option keeps quad.png and writes quad.png.gz beside it. The test needs a gzip command
    // on the path and stops here without one.
    ASSERT_EQ(std::system(("gzip -k " + dir.path("quad.png")).c_str()), 0);
    const auto image = load(dir.path("quad.png.gz"));
    // The reported type is that of the picture inside, not of the gzip wrapper.
    EXPECT_EQ(image->getFileType(), Image::Format::PNG);
    EXPECT_EQ(pixel(*image, 0, 1), (Bytes{0, 0, 255}));
}

TEST(ImageRawData, PicksTheFormatByBitsAndRefusesShortBuffers) {
    // 48 bytes are exactly what 4 x 3 pixels need at 32 bits. The smaller depths need 12, 24 and
    // 36, so those cases also show that a buffer longer than necessary is accepted.
    const Bytes data(4 * 3 * 4, 7);
    const struct {
        int bits;
        PixelFormat format;
    } cases[] = {{8, PixelFormat::I8},
                 {16, PixelFormat::AI88},
                 {24, PixelFormat::RGB888},
                 {32, PixelFormat::RGBA8888}};
    for (const auto& c : cases) {
        Image image;
        ASSERT_TRUE(image.initWithRawData(data.data(), data.size(), 4, 3, c.bits, true));
        EXPECT_EQ(image.getRenderFormat(), c.format);
        // The length counts only the bytes the picture uses, for example 4 * 3 * 24 / 8 = 36 out
        // of the 48 passed in.
        EXPECT_EQ(image.getDataLen(), 4u * 3 * c.bits / 8);
        EXPECT_TRUE(image.hasPremultipliedAlpha());
        EXPECT_EQ(image.getFileType(), Image::Format::RAW_DATA);
    }
    Image image;
    // One byte short, 47 instead of 48, is refused, and so is a width of zero.
    EXPECT_FALSE(image.initWithRawData(data.data(), data.size() - 1, 4, 3, 32));
    EXPECT_FALSE(image.initWithRawData(data.data(), data.size(), 0, 3, 32));
}

// Both files hold the same bytes, so the difference in type can only come from the path.
TEST(ImageFile, PkmnPathsMarkEtc1PicturesWithoutAnAlphaHalf) {
    imagetest::TempDir dir;
    const Bytes pkm = imagetest::fixture("etc1_7x3.pkm");
    imagetest::writeFile(dir.path("a.pkm"), pkm);
    imagetest::writeFile(dir.path("a.pkmn"), pkm);
    Image withHalf, withoutHalf;
    ASSERT_TRUE(withHalf.initWithImageFile(dir.path("a.pkm")));
    ASSERT_TRUE(withoutHalf.initWithImageFile(dir.path("a.pkmn")));
    EXPECT_EQ(withHalf.getFileType(), Image::Format::ETC);
    EXPECT_EQ(withoutHalf.getFileType(), Image::Format::ETC_NO_ALPHA);
    EXPECT_EQ(withHalf.getFilePath(), dir.path("a.pkm"));
}

TEST(ImageFile, MissingFilesFailWithTheirMessage) {
    engine::testing::CapturedErrors errors;
    Image image;
    EXPECT_FALSE(image.initWithImageFile("nonexistent/x.png"));
    EXPECT_TRUE(errors.contains("ERROR: Image::initWithImageFile: file not found:nonexistent/x.png"));
    EXPECT_FALSE(image.initWithImageFileThreadSafe("/nonexistent/x.png", false, false, 0));
    EXPECT_TRUE(errors.contains("Image::initWithImageFileThreadSafe=[/nonexistent/x.png] isNull Failed!"));
}

// The Image must come from new here because the last release deletes it, after which the pointer
// must not be used. Images on the stack or in a unique_ptr, as in the other tests, must not be
// released down to zero.
TEST(ImageReference, CountsFromOneAndDeletesAtZero) {
    auto* image = new Image();
    EXPECT_EQ(image->getReferenceCount(), 1);
    image->retain();
    EXPECT_EQ(image->getReferenceCount(), 2);
    image->release();
    EXPECT_EQ(image->getReferenceCount(), 1);
    image->release();  // deletes; AddressSanitizer reports a leak otherwise
}

TEST(ImageDecode, TgaRowsStoredBottomUpAreTurnedTopDown) {
    // 2 x 2, 24 bits, origin bottom left: the first stored row is the bottom one.
    Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
    // Each pixel is stored blue first, so the triple 0, 0, 255 is red. It opens the second stored
    // row and is expected at the top left after both the row flip and the channel swap.
    const Bytes rows = {255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0};
    tga.insert(tga.end(), rows.begin(), rows.end());
    Image image;
    // The override of 1 sets the premultiplied flag even though premultiply is false and the
    // picture has no alpha.
    ASSERT_TRUE(image.initWithImageData(tga.data(), tga.size(), false, false, 1));
    EXPECT_EQ(image.getFileType(), Image::Format::TGA);
    EXPECT_TRUE(image.hasPremultipliedAlpha());
    EXPECT_EQ(pixel(image, 0, 0), (Bytes{255, 0, 0}));
    EXPECT_EQ(pixel(image, 0, 1), (Bytes{0, 0, 255}));
}
