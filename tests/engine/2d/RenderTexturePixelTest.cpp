// Render textures on the real render thread: baked content shown by the node's sprite, read back
// by captures, saved in every image format and decoded again by ImageMagick, and the edge cases
// of creation, saving and the quick read-back.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "RenderGroupPixelSupport.h"
#include "engine/2d/ActionInstant.h"
#include "engine/2d/RenderTexture.h"
#include "engine/base/Configuration.h"
#include "engine/renderer/Texture2D.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/ConfigurationOverride.h"

namespace engine::testing {
namespace {

constexpr Pixel kClearBlue{0, 0, 255, 255};

// What a capture's completion saw; one slot per test process.
struct CaptureSeen {
    int calls = 0, mode = -1, width = 0, height = 0;
    Image* image = nullptr;
    bool answer = true;
};
CaptureSeen g_capture;

bool onCapture(int mode, void* image, int width, int height) {
    ++g_capture.calls;
    g_capture.mode = mode, g_capture.width = width, g_capture.height = height;
    g_capture.image = static_cast<Image*>(image);
    return g_capture.answer;
}

// RGBA pixel (x, y from the top) of an image file as ImageMagick decodes it.
Pixel decodedPixel(const std::string& path, int x, int y) {
    const std::string raw = path + ".rgba";
    const std::string command = "convert '" + path + "' -depth 8 rgba:'" + raw + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(raw, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    const int w = 32;  // the baked texture's width
    const std::size_t at = (static_cast<std::size_t>(y) * w + x) * 4;
    if (bytes.size() < at + 4) return {};
    return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

bool near(Pixel a, Pixel b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class RenderTexturePixels : public RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        char pattern[] = "/tmp/zq_rt_XXXXXX";
        folder_ = ::mkdtemp(pattern);
        g_capture = {};
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        RenderGroupPixels::TearDown();
    }
    // A 32 x 16 render texture cleared blue with a red 8 x 8 square at its bottom-left corner.
    RenderTexture* bakedTexture() {
        RenderTexture* rt = RenderTexture::create(32, 16, 2);
        EXPECT_NE(rt, nullptr);
        rt->retain();
        owned_.push_back(rt);
        rt->beginWithClear(0, 0, 1, 1);
        LayerColor* square = layer(kRed, 0, 0, 8, 8);
        square->visit();
        rt->end();
        return rt;
    }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    void releaseOwned() {
        for (RenderTexture* rt : owned_) rt->release();
        owned_.clear();
    }

    std::string folder_;
    std::vector<RenderTexture*> owned_;
};

TEST_F(RenderTexturePixels, BakedContentShowsUprightThroughTheNodesSprite) {
    RenderTexture* rt = bakedTexture();
    rt->setPosition(32, 24);  // the sprite is centred: window pixels 16..48 x 16..32
    scene_->addChild(rt);
    drawFrames();
    EXPECT_EQ(readPixel(18, 18), kRed);       // the square at the content's bottom-left
    EXPECT_EQ(readPixel(26, 18), kClearBlue); // right of the square
    EXPECT_EQ(readPixel(18, 29), kClearBlue); // above it
    EXPECT_EQ(readPixel(46, 30), kClearBlue);
    EXPECT_EQ(readPixel(10, 10), kBlack);     // outside the sprite
    releaseOwned();
}

TEST_F(RenderTexturePixels, CapturesReadTheContentInModeOneAndBothQuickForms) {
    RenderTexture* rt = bakedTexture();
    rt->captureImage(1, true, &onCapture, nullptr);
    drawFrames();
    ASSERT_EQ(g_capture.calls, 1);
    EXPECT_EQ(g_capture.mode, 1);
    EXPECT_EQ(g_capture.width, 32);
    EXPECT_EQ(g_capture.height, 16);
    // A callback answering true lets the engine release the image; this one was looked at only
    // while the call ran, so the test reads a capture that is kept instead.
    g_capture = {};
    g_capture.answer = false;
    rt->captureImage(1, true, &onCapture, nullptr);
    drawFrames();
    ASSERT_NE(g_capture.image, nullptr);
    const std::uint8_t* data = g_capture.image->getData();
    auto at = [&](int x, int y) {  // flipped: rows top-down
        const std::uint8_t* p = data + (static_cast<std::size_t>(y) * 32 + x) * 4;
        return Pixel{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(2, 14), kRed);  // bottom rows hold the square
    EXPECT_EQ(at(2, 2), kClearBlue);
    EXPECT_EQ(at(20, 14), kClearBlue);
    g_capture.image->release();

    // Quick read-back: BGRA, rows bottom-up; with pixel-pack buffers a call delivers the pixels
    // of the call before (the first call maps what it has just read).
    std::vector<std::uint8_t> pixels(32 * 16 * 4, 7);
    g_capture = {};
    rt->captureImage(0, false, &onCapture, pixels.data(), pixels.size());
    drawFrames();
    EXPECT_EQ(g_capture.mode, 0);
    EXPECT_EQ(g_capture.image, nullptr);
    EXPECT_EQ(g_capture.width, 32);
    EXPECT_EQ(g_capture.height, 16);
    EXPECT_EQ((Pixel{pixels[2], pixels[1], pixels[0], pixels[3]}), kRed);  // row 0 is the bottom row
    const std::size_t topRight = (15 * 32 + 31) * 4;
    EXPECT_EQ((Pixel{pixels[topRight + 2], pixels[topRight + 1], pixels[topRight], pixels[topRight + 3]}), kClearBlue);

    // The content changes to green: the next PBO read delivers the earlier (red) pixels, the one
    // after it the green ones.
    ASSERT_TRUE(Configuration::getInstance()->supportsPBO());
    rt->beginWithClear(0, 1, 0, 1);
    rt->end();
    rt->captureImage(0, false, &onCapture, pixels.data(), pixels.size());
    drawFrames();
    EXPECT_EQ((Pixel{pixels[2], pixels[1], pixels[0], pixels[3]}), kRed);
    rt->captureImage(0, false, &onCapture, pixels.data(), pixels.size());
    drawFrames();
    EXPECT_EQ((Pixel{pixels[2], pixels[1], pixels[0], pixels[3]}), kGreen);

    // A buffer smaller than the content is refused and left untouched.
    std::vector<std::uint8_t> small(32 * 16 * 4 - 1, 9);
    CapturedErrors errors;
    rt->captureImage(0, false, &onCapture, small.data(), small.size());
    drawFrames();
    EXPECT_EQ(small[0], 9);
    EXPECT_TRUE(errors.contains("2047 bytes, 2048 needed")) << errors.joined();
    releaseOwned();
}

TEST_F(RenderTexturePixels, WithoutPixelPackBuffersTheQuickReadIsDirect) {
    ProbeAnswers answers = readDriverAnswers();
    answers.version = "2.1 Mesa";
    std::string& extensions = answers.extensions;
    for (std::size_t at; (at = extensions.find("pixel_buffer")) != std::string::npos;) extensions.replace(at, 12, "pixel_bxffer");
    probeConfigurationWith(answers);
    ASSERT_FALSE(Configuration::getInstance()->supportsPBO());
    RenderTexture* rt = bakedTexture();
    std::vector<std::uint8_t> pixels(32 * 16 * 4);
    rt->captureImage(0, false, &onCapture, pixels.data(), pixels.size());
    drawFrames();
    EXPECT_EQ((Pixel{pixels[2], pixels[1], pixels[0], pixels[3]}), kRed);
    rt->beginWithClear(0, 1, 0, 1);
    rt->end();
    rt->captureImage(0, false, &onCapture, pixels.data(), pixels.size());
    drawFrames();
    EXPECT_EQ((Pixel{pixels[2], pixels[1], pixels[0], pixels[3]}), kGreen);  // no frame behind
    probeConfigurationWith(readDriverAnswers());
    releaseOwned();
}

TEST_F(RenderTexturePixels, SavedFilesDecodeToTheDrawnPixelsInEveryFormat) {
    RenderTexture* rt = bakedTexture();
    const char* names[] = {"a.png", "b.JPG", "c.webp", "d.bmp"};
    for (const char* name : names) EXPECT_TRUE(rt->saveToFile(path(name), true, nullptr, 95, true)) << name;
    drawFrames(3);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(std::filesystem::exists(path(name)));
        // Files are top-down: the red square sits at the bottom-left.
        EXPECT_TRUE(near(decodedPixel(path(name), 2, 13), kRed, 12));
        EXPECT_TRUE(near(decodedPixel(path(name), 20, 3), kClearBlue, 12));
    }
    releaseOwned();
}

TEST_F(RenderTexturePixels, TwoSavesInAFrameKeepTheirOwnPathFormatAndCallback) {
    RenderTexture* rt = bakedTexture();
    std::vector<std::string> calls;
    auto callback = [&](const std::string& name) {
        return CallFunc::create([&calls, name, this] {
            // The file was written before the after-draw callback runs.
            calls.push_back(name + (std::filesystem::exists(path(name)) ? " written" : " missing"));
        });
    };
    EXPECT_TRUE(rt->saveToFile(path("first.png"), false, callback("first.png"), 75, true));
    EXPECT_TRUE(rt->saveToFile(path("second.bmp"), false, callback("second.bmp"), 75, true));
    // Saves run where the frame's queue reaches them: both read the content the frame ends with.
    rt->beginWithClear(0, 1, 0, 1);
    rt->end();
    drawFrames(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"first.png written", "second.bmp written"}));
    EXPECT_EQ(decodedPixel(path("first.png"), 2, 13), kGreen);
    EXPECT_EQ(decodedPixel(path("second.bmp"), 2, 13), kGreen);
    std::ifstream bmp(path("second.bmp"), std::ios::binary);
    char magic[2] = {};
    bmp.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "BM");
    releaseOwned();
}

TEST_F(RenderTexturePixels, RefusedSavePathsAnswerFalseAndStillCallBack) {
    RenderTexture* rt = bakedTexture();
    int called = 0;
    auto counting = [&] { return CallFunc::create([&called] { ++called; }); };
    CapturedErrors errors;
    // 259 characters pass, 260 are refused.
    std::string longName = folder_ + "/";
    longName += std::string(259 - longName.size() - 4, 'x') + ".png";
    ASSERT_EQ(longName.size(), 259u);
    EXPECT_TRUE(rt->saveToFile(longName, false, counting(), 75, true));
    const std::string tooLong = longName.substr(0, longName.size() - 4) + "y.png";
    EXPECT_FALSE(rt->saveToFile(tooLong, false, counting(), 75, true));
    EXPECT_TRUE(errors.contains("is longer than 255"));
    // An unknown extension is refused the same way, not written as JPG.
    EXPECT_FALSE(rt->saveToFile(path("e.tga"), false, counting(), 75, true));
    EXPECT_TRUE(errors.contains("has no image extension"));
    // JPG with RGBA through the format form logs and goes on.
    EXPECT_TRUE(rt->saveToFile(path("f.jpg"), kRTFormatJPG, true, nullptr, 75, true));
    EXPECT_TRUE(errors.contains("RGBA is not supported for JPG format"));
    drawFrames(3);
    EXPECT_EQ(called, 3);
    EXPECT_TRUE(std::filesystem::exists(longName));
    EXPECT_FALSE(std::filesystem::exists(tooLong));
    EXPECT_FALSE(std::filesystem::exists(path("e.tga")));
    EXPECT_TRUE(std::filesystem::exists(path("f.jpg")));
    releaseOwned();
}

TEST_F(RenderTexturePixels, CreationClampsSizesAndAcceptsOnlyRGBFormats) {
    CapturedErrors errors;
    RenderTexture* thin = RenderTexture::create(0, 5, 2);
    ASSERT_NE(thin, nullptr);
    EXPECT_TRUE(errors.contains("should not w/h < 1"));
    EXPECT_EQ(thin->getSprite()->getTexture()->getPixelsWide(), 1);
    EXPECT_EQ(thin->getSprite()->getTexture()->getPixelsHigh(), 5);
    RenderTexture* bgra = RenderTexture::create(4, 4, 1);
    ASSERT_NE(bgra, nullptr);
    // Kept past the frames below, which drain the autorelease pool.
    bgra->retain();
    owned_.push_back(bgra);
    EXPECT_TRUE(errors.contains("BGRA8888"));
    EXPECT_EQ(bgra->getSprite()->getTexture()->getPixelFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(RenderTexture::create(4, 4, 4), nullptr);
    drawFrames();
    EXPECT_EQ(bgra->getSprite()->getTexture()->getResState(), Texture2D::kResLoaded);
    releaseOwned();
}

TEST_F(RenderTexturePixels, BeginClearsOnlyTheFirstTimeAndSkipsDrawingItselfIntoItself) {
    RenderTexture* rt = RenderTexture::create(16, 16, 2);
    rt->retain();
    owned_.push_back(rt);
    EXPECT_EQ(rt->getClearFlags(), 0u);
    rt->begin();
    rt->end();
    EXPECT_EQ(rt->getClearFlags(), 0x4000u);
    rt->beginWithClear(1, 0, 0, 1);
    EXPECT_EQ(rt->getClearDepth(), 0.0f);  // the four-argument form clears the stored depth too
    rt->end();
    // A plain begin keeps the red; the node visited inside itself draws nothing.
    rt->begin();
    rt->visit();
    layer(kGreen, 8, 8, 8, 8)->visit();
    rt->end();
    rt->captureImage(1, false, &onCapture, nullptr);
    g_capture.answer = false;
    drawFrames();
    ASSERT_NE(g_capture.image, nullptr);
    const std::uint8_t* data = g_capture.image->getData();
    EXPECT_EQ((Pixel{data[0], data[1], data[2], data[3]}), kRed);  // bottom-left
    const std::uint8_t* last = data + (16 * 16 - 1) * 4;
    EXPECT_EQ((Pixel{last[0], last[1], last[2], last[3]}), kGreen);  // top-right
    g_capture.image->release();
    releaseOwned();
}

}  // namespace
}  // namespace engine::testing
