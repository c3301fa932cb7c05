#pragma once
// Benchmarks of running scenes: the director drawing into a hidden window through its render
// thread, as the program runs. Run under Xvfb.
#include <algorithm>
#include <chrono>
#include <cstdint>

#include <benchmark/benchmark.h>

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/window/GLViewImpl.h"

namespace bench {

// The running director, or null when no window can be made.
inline engine::Director* startHiddenDirector(const char* title, float width, float height) {
    using namespace engine;
    addSceneGraphCommandHandlers();
    Renderer::getInstance();
    installRenderQueues();
    Director* director = Director::getInstance();
    Renderer::install();
    GLViewImpl::setCreateHidden(true);
    GLViewImpl* view = GLViewImpl::createWithRect(title, {0, 0, width, height});
    if (!view) return nullptr;
    view->retain();
    director->setOpenGLView(view);
    director->setNotSwapBuffer(true);
    director->startAnimation();
    return director;
}

// A 16 x 16 texture of one grey, for scenes of many sprites; never released.
inline engine::Texture2D* greyTexture() {
    using namespace engine;
    auto* texture = new Texture2D();
    static std::uint8_t pixels[16 * 16 * 4];
    std::fill(std::begin(pixels), std::end(pixels), 200);
    texture->initWithData(pixels, sizeof pixels, PixelFormat::RGBA8888, 16, 16, {16, 16});
    return texture;
}

// One frame of the running director, its render thread's work done.
inline void runFrame(engine::Director* director) {
    director->mainLoop();
    engine::ThreadTaskManager::getInstance()->flushRenderThread();
}

// Times the render thread's execution of each frame `record` writes, up to glFinish, with the
// wake-up of the render thread; counts the frame's draw calls.
template <class Record>
void timeRenderThreadFrames(benchmark::State& state, Record record) {
    using namespace engine;
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    Renderer* renderer = Renderer::getInstance();
    std::uint32_t batches = 0, previous = 0;
    for (auto _ : state) {
        record();
        manager->postRenderFlushTask([&] {
            glFinish();
            batches = renderer->getDrawnBatches();
        });
        const auto start = std::chrono::steady_clock::now();
        manager->flushRenderThread();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.counters["draw_calls"] = batches - previous;
        previous = batches;
    }
}

// Times `work` run on the render thread once per iteration, without the game thread's wait
// for the flush.
template <class Work>
void timeOnRenderThread(benchmark::State& state, Work work) {
    engine::ThreadTaskManager* manager = engine::ThreadTaskManager::getInstance();
    for (auto _ : state) {
        double seconds = 0;
        manager->postRenderFlushTask([&] {
            const auto start = std::chrono::steady_clock::now();
            work();
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
        manager->flushRenderThread();
        state.SetIterationTime(seconds);
    }
}

}  // namespace bench
