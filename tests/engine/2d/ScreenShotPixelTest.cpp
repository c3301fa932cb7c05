// Screenshots on the real render thread: the window or one camera captured into a texture after
// the frame, rows top-down, scaled by the scale rules, saved for an outside decoder, and every
// request calling its own callback with its own texture.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "RenderGroupPixelSupport.h"
#include "engine/2d/Camera.h"
#include "engine/2d/ScreenShot.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/Texture2D.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/StepUntil.h"
#include "tests/support/FreshProcess.h"

namespace engine::testing {
namespace {

Pixel texel(Texture2D* texture, int x, int y) {
    const TexelColor c = texture->getPixel(x, y);
    return {c.r, c.g, c.b, c.a};
}

class ScreenShotPixels : public RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        shot_ = new ScreenShot();
        // A red band at window rows 10..19 (from the bottom), columns 10..29.
        scene_->addChild(layer(kRed, 10, 10, 20, 10));
        drawFrames();
    }
    void TearDown() override {
        shot_->release();
        RenderGroupPixels::TearDown();
    }
    // Runs frames until the textures' requests have called back (file writes of worker 0 can take
    // a while under load).
    void finish(std::initializer_list<Texture2D*> textures) {
        const bool done = stepUntil([this] { runFrameAndWait(); }, [&] {
            for (Texture2D* t : textures)
                if (!done_.count(t)) return false;
            return true;
        });
        if (!done) ADD_FAILURE() << "screenshot never completed";
    }
    // A full-window request whose completion is noted for finish.
    Texture2D* capture(float scale, const std::string& path, int quality = 75) {
        Texture2D* texture = shot_->getTexture(scale, path, quality, [this](Texture2D* t) { done_.insert(t); });
        if (texture) texture->retain();
        done_.erase(texture);  // a new texture may sit where a finished one was
        return texture;
    }
    std::set<Texture2D*> done_;
    ScreenShot* shot_ = nullptr;
};

TEST_F(ScreenShotPixels, TheWindowComesBackTopDownAndScaledByTheRules) {
    struct Case {
        float scale;
        int width, height;
    };
    const Case cases[] = {{1.0f, 64, 48}, {0.0f, 64, 48}, {-1.0f, 64, 48}, {1.5f, 64, 48}, {0.5f, 32, 24}, {0.495f, 32, 24},
                          {0.25f, 16, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Texture2D* texture = capture(c.scale, "");
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getResState(), Texture2D::kResLoading);  // filled after the frame
        finish({texture});
        EXPECT_EQ(texture->getResState(), Texture2D::kResLoaded);
        EXPECT_EQ(texture->getPixelsWide(), c.width);
        EXPECT_EQ(texture->getPixelsHigh(), c.height);
        // Window row 15 from the bottom is row 32 from the top.
        const float k = static_cast<float>(c.width) / 64;
        EXPECT_EQ(texel(texture, static_cast<int>(15 * k), static_cast<int>(32 * k)), kRed);
        EXPECT_EQ(texel(texture, static_cast<int>(15 * k), static_cast<int>(4 * k)), kBlack);
        EXPECT_EQ(texel(texture, static_cast<int>(40 * k), static_cast<int>(32 * k)), kBlack);
        texture->release();
    }
}

TEST_F(ScreenShotPixels, TwoRequestsInAFrameCallTheirOwnCallbacksWithTheirOwnTextures) {
    std::vector<std::pair<std::string, Texture2D*>> calls;
    Texture2D* a = shot_->getTexture(1, "", 75, [&](Texture2D* t) { calls.emplace_back("a", t); });
    Texture2D* b = shot_->getTexture(0.5f, "", 75, [&](Texture2D* t) { calls.emplace_back("b", t); });
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->retain();
    b->retain();
    for (int i = 0; i < 3000 && calls.size() < 2; ++i) runFrameAndWait();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(std::string("a"), a));
    EXPECT_EQ(calls[1], std::make_pair(std::string("b"), b));
    EXPECT_EQ(b->getPixelsWide(), 32);
    a->release();
    b->release();
}

TEST_F(ScreenShotPixels, ACameraWithAFrameBufferIsCapturedAtTheFrameBuffersSize) {
    FrameBuffer* fb = FrameBuffer::create(0, 32, 16);
    fb->attachRenderTarget(RenderTarget::create(32, 16, PixelFormat::RGBA8888));
    Camera* camera = Camera::createOrthographic(0, 64, 0, 48, -1024, 1024);
    camera->setCameraFlag(4);
    camera->setFrameBufferObject(fb);
    scene_->addChild(camera);
    drawFrames();
    Texture2D* texture = shot_->getCameraTexture(4, 1, "", 75, [this](Texture2D* t) { done_.insert(t); });
    ASSERT_NE(texture, nullptr);
    texture->retain();
    done_.erase(texture);
    finish({texture});
    EXPECT_EQ(texture->getPixelsWide(), 32);
    EXPECT_EQ(texture->getPixelsHigh(), 16);
    texture->release();

    CapturedErrors errors;
    EXPECT_EQ(shot_->getCameraTexture(8, 1, "", 75), nullptr);  // no camera with that flag
    EXPECT_EQ(errors.count("can not find camera with flag:8 in scene!"), 1);
    camera->setVisible(false);
    EXPECT_EQ(shot_->getCameraTexture(4, 1, "", 75), nullptr);  // the first with the flag is invisible
    EXPECT_EQ(errors.count("can not find camera with flag:4 in scene!"), 1);
}

// The start folder is the one the process first resolves a relative path in.
TEST_F(ScreenShotPixels, SavedShotsDecodeTopDownAndRelativePathsGoUnderTheStartFolder) {
    inFreshProcess([&] {
        char pattern[] = "/tmp/zq_shot_XXXXXX";
        const std::string folder = ::mkdtemp(pattern);
        const std::string saved = folder + "/shot.png";
        Texture2D* texture = capture(1, saved, 90);
        finish({texture});
        const std::string raw = folder + "/shot.rgba";
        ASSERT_EQ(std::system(("convert '" + saved + "' -depth 8 rgba:'" + raw + "'").c_str()), 0);
        std::ifstream in(raw, std::ios::binary);
        const std::vector<unsigned char> pixels((std::istreambuf_iterator<char>(in)), {});
        ASSERT_EQ(pixels.size(), 64u * 48 * 4);
        auto at = [&](int x, int y) {
            const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * 64 + x) * 4];
            return Pixel{p[0], p[1], p[2], p[3]};
        };
        EXPECT_EQ(at(15, 32), kRed);
        EXPECT_EQ(at(15, 4), kBlack);
        texture->release();

        // 259 characters are written, 260 are not (the texture is still filled).
        std::string longPath = folder + "/";
        longPath += std::string(259 - longPath.size() - 4, 'q') + ".png";
        const std::string tooLong = longPath.substr(0, longPath.size() - 4) + "r.png";
        Texture2D* kept = capture(1, longPath);
        Texture2D* dropped = capture(1, tooLong);
        CapturedErrors errors;
        finish({kept, dropped});
        EXPECT_TRUE(std::filesystem::exists(longPath));
        EXPECT_FALSE(std::filesystem::exists(tooLong));
        EXPECT_TRUE(errors.contains("is longer than 255"));
        EXPECT_EQ(dropped->getResState(), Texture2D::kResLoaded);
        kept->release();
        dropped->release();

        // A relative path goes under the folder the program runs in (its start folder), not the
        // writable path.
        const std::string cwd = std::filesystem::current_path().string();
        std::filesystem::current_path(folder);
        Texture2D* relative = capture(1, "relative.jpg");
        finish({relative});
        std::filesystem::current_path(cwd);
        relative->release();
        EXPECT_TRUE(std::filesystem::exists(folder + "/relative.jpg"));
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
}

}  // namespace
}  // namespace engine::testing
