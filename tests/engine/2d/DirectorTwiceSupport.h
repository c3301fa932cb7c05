#pragma once
// Directors made and ended inside one test: the shared window fixture set up and torn down by
// hand, and a director that lands where the ended one was (as a new director may).
#include <cstddef>
#include <vector>

#include "tests/engine/2d/RenderGroupPixelSupport.h"

namespace engine::testing {

// The shared fixture, set up and torn down by hand inside one test.
class OneWindow : public RenderGroupPixels {
public:
    void TestBody() override {}
    using RenderGroupPixels::SetUp;
    using RenderGroupPixels::TearDown;
    using RenderGroupPixels::drawFrames;

    // The window's pixels at three places after a full-window layer of the colour drew.
    std::vector<Pixel> drawLayerOf(Pixel colour) {
        scene_->addChild(layer(colour, 0, 0, kWidth, kHeight));
        drawFrames();
        return {readPixel(0, 0), readPixel(kWidth / 2, kHeight / 2), readPixel(kWidth - 1, kHeight - 1)};
    }
};

// A director whose every instance lives in one storage, so that each one made lands where the
// ended one was (as a new director may). Made as the engine makes its own.
class DirectorInOneStorage : public Director {
public:
    static Director* make() {
        auto* director = new DirectorInOneStorage();
        directorInstanceSlot() = director;
        director->init();
        return director;
    }
    static void* operator new(std::size_t) { return storage_; }
    static void operator delete(void*) noexcept {}

private:
    alignas(Director) static inline unsigned char storage_[sizeof(Director)];
};
static_assert(sizeof(DirectorInOneStorage) == sizeof(Director));

// Runs the body in two directors in turn, each with its window, the second made where the first
// was (a cache that registers with the director it meets must register with both).
template <class Body>
void inTwoDirectorsInOneStorage(Body body) {
    const Director* first = nullptr;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        // The window must get ours: one an earlier windowless test left goes first.
        if (Director::hasInstance()) Director::destroyInstance();
        ASSERT_FALSE(Director::hasInstance());
        const Director* made = DirectorInOneStorage::make();
        if (!first) first = made;
        ASSERT_EQ(made, first);
        OneWindow window;
        window.SetUp();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        body(window);
        window.TearDown();
    }
}

}  // namespace engine::testing
