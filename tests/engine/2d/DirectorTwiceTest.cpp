// A director with its window and context is made, draws and is ended twice in one process: the
// second draws its own colour as the first did (the tests of one program share a process, and
// the engine's restart makes its director again).
#include "RenderGroupPixelSupport.h"

namespace engine::testing {
namespace {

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

}  // namespace
}  // namespace engine::testing
