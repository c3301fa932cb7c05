// CTexture2D and CImageObject with the real render thread: uploads read back through
// scripts, images of each format through textures, dumps of regions and their reuse.
#include "ResourceGLHost.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

using TextureBindingGL = ResourceBindingGLTest;

// 2 x 2, first row red and green, second row blue and half-transparent white.
constexpr const char* kRgba = "bytes([255,0,0,255, 0,255,0,255, 0,0,255,255, 255,255,255,128])";

TEST_F(TextureBindingGL, RawUploadReadsBack) {
    upload(std::string("t = CTexture2D(); ok = t.InitWithData(") + kRgba + ", 2, 2, 2)");
    EXPECT_EQ(evalLong("ok"), 1);
    EXPECT_EQ(evalText("(t.GetPixelFormat(), t.GetContentSize(), t.GetContentSizeInPixels())"),
              "(2, (2.0, 2.0), (2.0, 2.0))");
    EXPECT_EQ(evalText("(t.GetPixel(0, 0), t.GetPixel(1, 0), t.GetPixel(0, 1), t.GetPixel(1, 1))"),
              "((255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 128))");
    EXPECT_EQ(evalText("t.GetPixel(2, 0)"), "(0, 0, 0, 255)");
    EXPECT_EQ(evalText("t.GetPixel(0, 4294967295)"), "(0, 0, 0, 255)");
    run("data, bpp = t.DumpPixelData()");
    EXPECT_EQ(evalLong(std::string("type(data) is bytes and bpp == 4 and data == ") + kRgba), 1);
    // B, G, R, A bytes for format 1.
    upload("b = CTexture2D(); ok = b.InitWithData(bytes([10,20,30,40]), 1, 1, 1)");
    EXPECT_EQ(evalText("(ok, b.GetPixelFormat(), b.GetPixel(0, 0))"), "(1, 1, (30, 20, 10, 255))");
}

TEST_F(TextureBindingGL, DumpsAreKeptPerRegion) {
    upload("t = CTexture2D(); t.InitWithData(bytes(range(32)), 4, 2, 2)");
    EXPECT_EQ(evalText("t.DumpPixelData()[0] == bytes(range(32))"), "True");
    // A new region reads that region, not the kept whole.
    EXPECT_EQ(evalText("t.DumpPixelData(offsetX=1, width=2, height=1)"), "(b'\\x14\\x15\\x16\\x17\\x18\\x19\\x1a\\x1b', 4)");
    // Changed pixels are seen only after a reload or a clear.
    upload("before = t.DumpPixelData(); t.InitWithData(bytes([9]) * 32, 4, 2, 2)");
    EXPECT_EQ(evalLong("t.DumpPixelData() == before"), 1);
    EXPECT_EQ(evalLong("t.DumpPixelData(reload=True)[0] == bytes([9]) * 32"), 1);
    upload("t.InitWithData(bytes([7]) * 32, 4, 2, 2); t.ClearDumpData()");
    EXPECT_EQ(evalLong("t.DumpPixelData()[0] == bytes([7]) * 32"), 1);
    EXPECT_EQ(evalText("t.DumpPixelData(offsetX=3, width=2)"), "(None, 4)");  // beyond the texture
}

TEST_F(TextureBindingGL, ImagesOfEachFormatUploadAndComeBack) {
    // 16 x 16: the top half red, the bottom half blue (lossy codecs keep colour over whole blocks).
    run("half = bytes([255,0,0,255]) * 128\n"
        "raw = CImageObject(); assert raw.InitWithRawData(half + bytes([0,0,255,255]) * 128, 16, 16, 32, preMulti=False)\n"
        "near = lambda p, q: all(abs(a - b) <= 24 for a, b in zip(p, q))");
    for (const char* extension : {"png", "webp", "bmp", "jpg"}) {
        const std::string file = std::string("os.path.join(folder, 'i.") + extension + "')";
        upload("assert raw.SaveToFile(" + file + ", isToRGB=False, quality=100)\n"
               "img = CImageObject.CreateWithFile(" + file + ", needPremAlpha=False)\n"
               "t = CTexture2D(); ok = t.InitWithImage(img)");
        EXPECT_EQ(evalText("(ok, t.GetContentSizeInPixels())"), "(1, (16.0, 16.0))") << extension;
        EXPECT_EQ(evalLong("near(t.GetPixel(3, 2), (255, 0, 0, 255)) and near(t.GetPixel(12, 13), (0, 0, 255, 255))"), 1)
            << extension << evalText("(t.GetPixel(3, 2), t.GetPixel(12, 13))");
    }
    // Formats only read here, made by ImageMagick from the PNG (its TGA rows run bottom-up,
    // so only the TIFF's pixels are compared).
    for (const char* extension : {"tif", "tga"}) {
        const std::string file = std::string("os.path.join(folder, 'm.") + extension + "')";
        upload("import subprocess\n"
               "subprocess.run(['convert', os.path.join(folder, 'i.png'), " + file + "], check=True)\n"
               "img = CImageObject(); loaded = img.InitWithImageFile(" + file + ", needPremAlpha=False)\n"
               "t = CTexture2D(); ok = t.InitWithImage(img)");
        EXPECT_EQ(evalText("(loaded, ok, t.GetContentSizeInPixels())"), "(1, 1, (16.0, 16.0))") << extension;
        if (std::string(extension) == "tga") continue;
        EXPECT_EQ(evalLong("near(t.GetPixel(3, 2), (255, 0, 0, 255)) and near(t.GetPixel(12, 13), (0, 0, 255, 255))"), 1)
            << extension;
    }
    // Asynchronous: the call answers at once and the decode ends on the game thread.
    run("lazy = CImageObject(); lazy.EnableAsync(1); started = lazy.InitWithImageFile(os.path.join(folder, 'i.png'))");
    testing::stepUntil([&] { frames(1); }, [&] { return evalText("lazy.DetectFormat()") == "png"; });
    frames(2);
    upload("t = CTexture2D(); ok = t.InitWithImage(lazy)");
    EXPECT_EQ(evalText("(started, ok, t.GetContentSizeInPixels())"), "(1, 1, (16.0, 16.0))");
    // A texture's pixels become an image again, which saves and loads.
    upload(std::string("src = CTexture2D(); src.InitWithData(") + kRgba + ", 2, 2, 2)");
    run("copy = CImageObject(); ok = copy.InitWithTexture(src, preMulti=False)\n"
        "saved = copy.SaveToFile(os.path.join(folder, 'copy.png'), isToRGB=False)");
    upload("back = CTexture2D(); back.InitWithImage(CImageObject.CreateWithFile(os.path.join(folder, 'copy.png'), needPremAlpha=False), 2)");
    EXPECT_EQ(evalText("(ok, saved, back.GetPixel(1, 1), back.GetPixel(0, 0))"),
              "(1, 1, (255, 255, 255, 128), (255, 0, 0, 255))");
    EXPECT_EQ(evalLong("CImageObject().InitWithTexture(CTexture2D())"), 0);  // no pixels to read
}

TEST_F(TextureBindingGL, RefusalsParametersAndDeadWrappers) {
    EXPECT_EQ(evalLong("CTexture2D().InitWithData(bytes(15), 2, 2, 2)"), 0);  // shorter than 2 x 2 x 4
    run("e = CTexture2D()");
    EXPECT_EQ(evalText("(e.GetContentSize(), e.GetPixelFormat(), e.GetPixel(0, 0), e.DumpPixelData())"),
              "((0.0, 0.0), -1, (0, 0, 0, 255), (None, 0))");
    EXPECT_EQ(evalLong("e.InitWithImage(CImageObject())"), 0);
    EXPECT_EQ(raised("e.InitWithImage(e)"), "TypeError");
    EXPECT_EQ(raised("e.InitWithData(b'', 1, 1)"), "TypeError");
    upload(std::string("t = CTexture2D(); t.InitWithData(") + kRgba + ", 2, 2, 2)\n"
           "t.SetTexParams(0x2600, 0x2600, 0x812F, 0x812F); t.SetTexParamsAntiAlias(0); t.GenerateMipmap()");
    EXPECT_EQ(evalText("(t.HasPremultipliedAlpha(), t.GetPixel(1, 1))"), "(0, (255, 255, 255, 128))");
    run("d = CTexture2D.__new__(CTexture2D)");
    EXPECT_EQ(evalText("(d.GetPixel(0, 0), d.DumpPixelData(), d.GetContentSize())"), "(None, None, None)");
    for (const char* label : {"getPixel", "DumpPixelData", "getContentSize"}) {
        EXPECT_EQ(logCount(std::string("Warning: Texture2D ") + label + " failed!("), 1) << label;
    }
}

}  // namespace
}  // namespace engine::testing
