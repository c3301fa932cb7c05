// CImageObject through scripts without GL: loads by format, raw pixels, saving by extension,
// refused input and dead wrappers. Pixels read back through textures are in the GL tests.
#include "ResourceBindingHost.h"

namespace engine::testing {
namespace {

class ImageObjectBinding : public ResourceBindingTest {
protected:
    void SetUp() override {
        // The base runs first because the script below needs its run() and folder_. The picture
        // takes 2 * 2 pixels of 3 bytes, the 12 bytes given, and stays in the script as "raw" for
        // the tests to save.
        ResourceBindingTest::SetUp();
        // A 2 x 2 RGB picture, saved in each format the image saves.
        run("import os\nfolder = r'" + folder_.string() + "'\n"
            "raw = CImageObject(); assert raw.InitWithRawData(bytes([255,0,0, 0,255,0, 0,0,255, 255,255,255]), 2, 2, 24)");
    }
};

TEST_F(ImageObjectBinding, SavesEachFormatAndLoadsItBack) {
    // Pairs the extension saved under with the name DetectFormat gives after loading. They differ
    // for bmp, which saves and loads like the others but is reported as "unknown".
    struct Case {
        const char* extension;
        const char* format;
    } cases[] = {{"png", "png"}, {"jpg", "jpg"}, {"webp", "webp"}, {"bmp", "unknown"}};
    for (const Case& c : cases) {
        // This is a Python expression, not a path: it is pasted into each snippet below and joined
        // with the folder by the script itself.
        const std::string file = "os.path.join(folder, 'a." + std::string(c.extension) + "')";
        EXPECT_EQ(evalLong("raw.SaveToFile(" + file + ", quality=90)"), 1) << c.extension;
        EXPECT_EQ(evalLong("os.path.getsize(" + file + ") > 0"), 1) << c.extension;
        run("img = CImageObject.CreateWithFile(" + file + ")");
        // CreateWithFile answers None when it cannot load, so the type name is what proves an
        // image came back.
        EXPECT_EQ(evalText("type(img).__name__"), "CImageObject") << c.extension;
        EXPECT_EQ(evalText("img.DetectFormat()"), c.format) << c.extension;
        run("again = CImageObject(); ok = again.InitWithImageData(open(" + file + ", 'rb').read())");
        EXPECT_EQ(evalLong("ok"), 1) << c.extension;
        run("third = CImageObject(); ok = third.InitWithImageFile(" + file + ", needPremAlpha=False)");
        EXPECT_EQ(evalLong("ok"), 1) << c.extension;
    }
    EXPECT_EQ(evalLong("raw.SaveToFile(os.path.join(folder, 'a.gif'))"), 0);
    EXPECT_EQ(evalText("raw.DetectFormat()"), "raw_data");
    EXPECT_EQ(evalText("CImageObject().DetectFormat()"), "unknown");
    // A supported extension is not enough: an image that was never filled has nothing to save and
    // answers False.
    EXPECT_EQ(evalLong("CImageObject().SaveToFile(os.path.join(folder, 'b.png'))"), 0);
}

TEST_F(ImageObjectBinding, RefusedInput) {
    EXPECT_EQ(evalText("CImageObject.CreateWithFile(os.path.join(folder, 'missing.png'))"), "None");
    struct Case {
        const char* call;
    } refused[] = {
        {"InitWithRawData(b'\\0' * 11, 2, 2, 24)"},  // one byte short
        {"InitWithRawData(b'\\0' * 16, 0, 2, 32)"},
        {"InitWithRawData(b'\\0' * 16, 2, 2, 12)"},  // no such depth
        {"InitWithRawData(b'\\0' * 16, 2, -2, 32)"},
        {"InitWithImageData(b'not an image')"},
        {"InitWithImageData(b'')"},
        {"InitWithImageFile(os.path.join(folder, 'missing.png'))"},
    };
    // Each call gets a fresh image and must answer False rather than raise. In the zero-width and
    // negative-height rows the 16 bytes would fill a 2 x 2 picture of 32 bits, so the dimension
    // alone is at fault.
    for (const Case& c : refused) EXPECT_EQ(evalLong(std::string("CImageObject().") + c.call), 0) << c.call;
    // Asynchronously too, an absolute path to nothing answers False with its line.
    run("lazy = CImageObject(); lazy.EnableAsync(True)");
    EXPECT_EQ(evalLong("lazy.InitWithImageFile(os.path.join(folder, 'missing.png'))"), 0);
    EXPECT_EQ(evalLong("lazy.GetResState()"), 3);
    drainLog();
    EXPECT_EQ(logCount("ImageObject: Image::initWithImageFile: file not found:" + (folder_ / "missing.png").string()), 1);
    // Every depth the image stores, from any bytes-like object.
    for (int bits : {8, 16, 24, 32}) {
        // A 2 x 2 picture needs 4 * bits / 8 bytes, which is bits / 2: 4 bytes at depth 8, 12 at
        // 24 and 16 at 32.
        EXPECT_EQ(evalLong("CImageObject().InitWithRawData(bytearray(" + std::to_string(bits / 2) + "), 2, 2, " +
                           std::to_string(bits) + ", preMulti=False)"),
                  1)
            << bits;
    }
    // Arguments of the wrong type or number raise, unlike the bad values above, which only answer
    // False. Here raw is an image where a texture is wanted.
    EXPECT_EQ(raised("CImageObject().InitWithTexture(raw)"), "TypeError");
    EXPECT_EQ(raised("CImageObject().InitWithRawData(b'', 1.5, 2, 24)"), "TypeError");
    EXPECT_EQ(raised("CImageObject().SaveToFile()"), "TypeError");
    EXPECT_EQ(raised("CImageObject.CreateWithFile(5)"), "TypeError");
}

TEST_F(ImageObjectBinding, DeadWrappers) {
    // Calling __new__ alone skips __init__, which leaves a wrapper that its methods treat as dead.
    run("d = CImageObject.__new__(CImageObject)");
    // A dead wrapper answers None, which sets it apart from the False of a live image refusing its
    // input, and each call logs its own warning once.
    EXPECT_EQ(evalText("(d.DetectFormat(), d.SaveToFile('x.png'), d.InitWithRawData(b'', 1, 1, 8))"),
              "(None, None, None)");
    for (const char* label : {"detectFormat", "saveToFile", "initWithRawData"}) {
        EXPECT_EQ(logCount(std::string("Warning: ImageObject ") + label + " failed!("), 1) << label;
    }
}

}  // namespace
}  // namespace engine::testing
