// A director with its window and context is made, draws and is ended twice in one process: the
// second draws its own colour as the first did (the tests of one program share a process, and
// the engine's restart makes its director again).
#include <functional>

#include "RenderGroupPixelSupport.h"
#include "engine/base/Ref.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/ShaderCodeContainer.h"

namespace engine::testing {
namespace {

// Sets its flag when destroyed, and may hand on more work as it goes.
class Held : public Ref {
public:
    explicit Held(bool& destroyed) : destroyed_(destroyed) {}
    ~Held() override {
        destroyed_ = true;
        if (onDestroy) onDestroy();
    }
    std::function<void()> onDestroy;

private:
    bool& destroyed_;
};

// A render task holds the object until its completion releases it on the game thread.
void releaseAfterRenderTask(Ref* object) {
    ThreadTaskManager::getInstance()->postRenderTask(
        [] {}, [](void* argument) { static_cast<Ref*>(argument)->release(); }, object);
}

// The shared fixture, set up and torn down by hand inside one test.
class OneWindow : public RenderGroupPixels {
public:
    void TestBody() override {}
    using RenderGroupPixels::SetUp;
    using RenderGroupPixels::TearDown;

    // The window's pixels at three places after a full-window layer of the colour drew.
    std::vector<Pixel> drawLayerOf(Pixel colour) {
        scene_->addChild(layer(colour, 0, 0, kWidth, kHeight));
        drawFrames();
        return {readPixel(0, 0), readPixel(kWidth / 2, kHeight / 2), readPixel(kWidth - 1, kHeight - 1)};
    }
};

TEST(DirectorTwice, EachDirectorWithItsWindowDrawsItsOwnColour) {
    const Pixel colours[] = {kRed, kGreen};
    for (const Pixel& colour : colours) {
        SCOPED_TRACE(::testing::Message() << "colour " << int(colour.r) << "," << int(colour.g));
        OneWindow window;
        window.SetUp();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        EXPECT_EQ(window.drawLayerOf(colour), std::vector<Pixel>(3, colour));
        window.TearDown();
        EXPECT_FALSE(Director::hasInstance());
    }
}

// What the render thread's last tasks hand back to the game thread during the end is released
// by the end, also when that release hands on another round.
TEST(DirectorTwice, TheEndReleasesWhatTheRenderThreadsLastTasksHandBack) {
    bool firstGone = false;
    bool secondGone = false;
    OneWindow window;
    window.SetUp();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto* second = new Held(secondGone);
    auto* first = new Held(firstGone);
    first->onDestroy = [second] { releaseAfterRenderTask(second); };
    releaseAfterRenderTask(first);
    window.TearDown();
    EXPECT_TRUE(firstGone);
    EXPECT_TRUE(secondGone);
}

// The cached shader codes (and their twins) go with the director that used them, also in a
// program without the script modules.
TEST(DirectorTwice, TheEndEmptiesTheShaderCodeCache) {
    OneWindow window;
    window.SetUp();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ShaderCodeContainer::addShaderCodesToCache("ended", "", "", "", "outColor.rgb *= 0.5;\n", nullptr);
    ASSERT_NE(ShaderCodeContainer::getShaderCodeFromCache("ended"), nullptr);
    window.TearDown();
    EXPECT_EQ(ShaderCodeContainer::getShaderCodeFromCache("ended"), nullptr);
}

}  // namespace
}  // namespace engine::testing
