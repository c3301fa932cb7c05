#pragma once
// The shared GL test fixture: one hidden window whose context the real render thread owns,
// the director and renderer installed, and pixel read-back that runs on the render thread.
// Each test makes and ends its own window, context and director, so the tests of one program
// run in one process in any order.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
class Director;
class GLViewImpl;
}  // namespace engine

namespace engine::testing {

// Keeps one connection to the display open for the rest of the program (tests that make
// windows of their own call it too).
void holdDisplayConnection();

struct Pixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel&) const = default;
};

class GLTestFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override;
    void TearDown() override;

    // One pass of the director's main loop (one frame recorded and handed off).
    void runFrame();
    // Runs frames until the render thread has executed the last one recorded.
    void runFrameAndWait();
    // glReadPixels of the back buffer on the render thread (bottom-left origin, RGBA rows).
    std::vector<std::uint8_t> readPixels(int x, int y, int width, int height);
    Pixel readPixel(int x, int y);

    Director* director() const { return director_; }
    GLViewImpl* view() const { return view_; }

private:
    Director* director_ = nullptr;
    GLViewImpl* view_ = nullptr;
};

}  // namespace engine::testing
