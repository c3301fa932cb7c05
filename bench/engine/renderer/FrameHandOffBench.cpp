// The frame hand-off: a round trip through two FenceEvents against a bare mutex and condition
// variable ping-pong, and the cost of an empty frame (inline, and on the real render thread
// with a hidden window) against the same frame written by hand: a render thread woken by a
// fence pair that swaps two buffers and clears its window. The windowed ones need a display.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include "engine/base/Director.h"
#include "engine/base/Fence.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/Renderer.h"
#include "engine/window/GLViewImpl.h"

namespace engine {
namespace {

void BM_FenceRoundTrip(benchmark::State& state) {
    FenceEvent ready, taken;
    std::atomic<bool> stop{false};
    std::thread partner([&] {
        for (;;) {
            ready.wait();
            if (stop) break;
            taken.signal();
        }
    });
    for (auto _ : state) {
        ready.signal();
        taken.wait();
    }
    stop = true;
    ready.signal();
    partner.join();
}
BENCHMARK(BM_FenceRoundTrip)->UseRealTime();

void BM_MutexConditionVariablePingPong(benchmark::State& state) {
    std::mutex mutex;
    std::condition_variable condition;
    int turn = 0;  // 0 game thread, 1 partner, 2 stop
    std::thread partner([&] {
        std::unique_lock lock(mutex);
        for (;;) {
            condition.wait(lock, [&] { return turn != 0; });
            if (turn == 2) break;
            turn = 0;
            condition.notify_all();
        }
    });
    for (auto _ : state) {
        std::unique_lock lock(mutex);
        turn = 1;
        condition.notify_all();
        condition.wait(lock, [&] { return turn == 0; });
    }
    {
        std::lock_guard lock(mutex);
        turn = 2;
    }
    condition.notify_all();
    partner.join();
}
BENCHMARK(BM_MutexConditionVariablePingPong)->UseRealTime();

// Both frame benchmarks share the one director of the process; the inline one runs first.
void BM_EmptyFrameInline(benchmark::State& state) {
    Director* director = Director::getInstance();
    // Interleaved repetitions can run it after the render thread started: that frame is the
    // hand-off, not the inline frame, and its iteration count was set by the inline one.
    if (director->hasRenderThread()) return state.SkipWithError("the render thread runs: run without interleaving");
    director->startAnimation();
    for (auto _ : state) director->mainLoop();
}
BENCHMARK(BM_EmptyFrameInline);

// The clear colour of both empty frames, so the check sees the frame's own pixels.
constexpr float kClear[4] = {0.2f, 0.4f, 0.6f, 1.0f};
using Pixel = std::array<std::uint8_t, 4>;

Pixel readCentre() {
    Pixel pixel{};
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

// Both empty frames must leave the same pixel; read once, before timing.
Pixel& expectedPixel() {
    static Pixel pixel{};
    return pixel;
}

void checkPixel(benchmark::State& state, const Pixel& pixel) {
    Pixel& expected = expectedPixel();
    if (expected == Pixel{}) expected = pixel;
    if (pixel != expected || pixel[0] != 51 || pixel[1] != 102 || pixel[2] != 153)
        state.SkipWithError("the frame's pixel differs from the other empty frame's");
}

void BM_EmptyFrameOnTheRenderThread(benchmark::State& state) {
    Director* director = Director::getInstance();
    if (!director->hasRenderThread()) {
        Renderer::install();
        GLViewImpl::setCreateHidden(true);
        GLViewImpl* view = GLViewImpl::createWithRect("bench", {0, 0, 64, 64});
        if (!view) {
            state.SkipWithError("no GL window (run under xvfb-run)");
            return;
        }
        view->retain();
        director->setOpenGLView(view);
        director->setNotSwapBuffer(true);
        director->startAnimation();
    }
    director->setClearColor(kClear[0], kClear[1], kClear[2], kClear[3]);
    director->mainLoop();
    Pixel pixel{};
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    manager->postRenderFlushTask([&pixel] { pixel = readCentre(); });
    manager->flushRenderThread();
    checkPixel(state, pixel);
    for (auto _ : state) director->mainLoop();
    manager->flushRenderThread();
}
BENCHMARK(BM_EmptyFrameOnTheRenderThread)->UseRealTime();

// The same frame by hand: the game thread writes the clear into its buffer and hands it over
// through a fence pair; the render thread swaps the buffers, lets the game thread go and
// clears with what it took, as the director's render thread does.
class HandWrittenFrames {
public:
    bool start() {
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window_ = glfwCreateWindow(64, 64, "bench-anchor", nullptr, nullptr);
        if (!window_) return false;
        thread_ = std::thread([this] { run(); });
        return true;
    }
    ~HandWrittenFrames() {
        if (!window_) return;
        stop_ = true;
        ready_.signal();
        thread_.join();
        glfwDestroyWindow(window_);
    }
    void frame() {
        for (int i = 0; i < 4; ++i) gameSide_->colour[i] = kClear[i];
        ready_.signal();
        taken_.wait();
    }
    // One frame, then its pixel: the render thread reads at its next wake-up, after the clear.
    Pixel readAfterFrame() {
        frame();
        readRequested_ = true;
        ready_.signal();
        taken_.wait();
        return pixel_;
    }

private:
    struct Buffer {
        float colour[4] = {0, 0, 0, 0};
    };
    void run() {
        glfwMakeContextCurrent(window_);
        for (;;) {
            ready_.wait();
            if (stop_) break;
            if (readRequested_) {
                pixel_ = readCentre();
                readRequested_ = false;
                taken_.signal();
                continue;
            }
            std::swap(gameSide_, renderSide_);
            taken_.signal();
            glClearColor(renderSide_->colour[0], renderSide_->colour[1], renderSide_->colour[2], renderSide_->colour[3]);
            glClearDepth(1.0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        glfwMakeContextCurrent(nullptr);
    }

    GLFWwindow* window_ = nullptr;
    std::thread thread_;
    FenceEvent ready_, taken_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> readRequested_{false};
    Pixel pixel_{};
    Buffer buffers_[2];
    Buffer* gameSide_ = &buffers_[0];
    Buffer* renderSide_ = &buffers_[1];
};

void BM_EmptyFrameHandWritten(benchmark::State& state) {
    if (!glfwInit()) return state.SkipWithError("no GL window (run under xvfb-run)");
    HandWrittenFrames frames;
    if (!frames.start()) return state.SkipWithError("no GL window (run under xvfb-run)");
    checkPixel(state, frames.readAfterFrame());
    for (auto _ : state) frames.frame();
}
BENCHMARK(BM_EmptyFrameHandWritten)->UseRealTime();

}  // namespace
}  // namespace engine
