#pragma once
// Resource binding tests with the real render thread: the shared GL fixture's window run
// inside a script test.
#include "ResourceBindingHost.h"
#include "tests/support/GLTestFixture.h"

namespace engine::testing {

class ResourceBindingGLTest : public ResourceBindingTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the statements, then lets the render thread run what they posted.
    void upload(const std::string& code);
    // Frames with the game thread's queued functions run between them.
    void frames(int count);
    // The window's pixel (bottom-left origin) after the last frame.
    Pixel pixel(int x, int y) { return gl_.readPixel(x, y); }
    static constexpr Pixel kRedPixel{255, 0, 0, 255}, kBluePixel{0, 0, 255, 255}, kBlackPixel{0, 0, 0, 255};

private:
    class Host : public GLTestFixture {
    public:
        using GLTestFixture::readPixel;
        using GLTestFixture::runFrameAndWait;
        using GLTestFixture::SetUp;
        using GLTestFixture::TearDown;
        void TestBody() override {}
    };
    Host gl_;
};

}  // namespace engine::testing
