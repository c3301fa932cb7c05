// The frame hand-off: a round trip through two FenceEvents against a bare mutex and condition
// variable ping-pong, and the cost of an empty frame (inline, and on the real render thread
// with a hidden window; the latter needs a display).
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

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
    director->startAnimation();
    for (auto _ : state) director->mainLoop();
}
BENCHMARK(BM_EmptyFrameInline);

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
    for (auto _ : state) director->mainLoop();
    ThreadTaskManager::getInstance()->flushRenderThread();
}
BENCHMARK(BM_EmptyFrameOnTheRenderThread)->UseRealTime();

}  // namespace
}  // namespace engine
