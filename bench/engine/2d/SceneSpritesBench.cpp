// 10,000 sprites sharing one texture in a running scene: the game thread's visit and record
// writing per frame (unchanged and all moving), and the render thread's execution of the same
// frame with its draw calls. Needs a display (xvfb-run -a).
#include <chrono>

#include <benchmark/benchmark.h>

#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/window/GLViewImpl.h"

namespace engine {
namespace {

constexpr int kSprites = 10000;

// One window, one scene of sprites for the whole program.
struct SpriteWorld {
    Director* director = nullptr;
    Scene* scene = nullptr;
    std::vector<Sprite*> sprites;

    SpriteWorld() {
        addSceneGraphCommandHandlers();
        Renderer::getInstance();
        installRenderQueues();
        director = Director::getInstance();
        Renderer::install();
        GLViewImpl::setCreateHidden(true);
        GLViewImpl* view = GLViewImpl::createWithRect("sprites-bench", {0, 0, 640, 480});
        if (!view) return;
        view->retain();
        director->setOpenGLView(view);
        director->setNotSwapBuffer(true);
        director->startAnimation();
        auto* texture = new Texture2D();
        static std::uint8_t pixels[16 * 16 * 4];
        std::fill(std::begin(pixels), std::end(pixels), 200);
        texture->initWithData(pixels, sizeof pixels, PixelFormat::RGBA8888, 16, 16, {16, 16});
        scene = Scene::create();
        scene->retain();
        for (int i = 0; i < kSprites; ++i) {
            Sprite* sprite = Sprite::createWithTexture(texture);
            sprite->setPosition(static_cast<float>(i % 100) * 6, static_cast<float>(i / 100) * 4.5f);
            scene->addChild(sprite);
            sprites.push_back(sprite);
        }
        director->runWithScene(scene->asDirectorScene(), true);
        // Twins set up, texture uploaded, quads sent.
        for (int i = 0; i < 3; ++i) frame();
    }
    void frame() {
        director->mainLoop();
        ThreadTaskManager::getInstance()->flushRenderThread();
    }
    void moveAll(float dx) {
        for (Sprite* sprite : sprites) sprite->setPosition(sprite->getPosition().x + dx, sprite->getPosition().y);
    }
    // Game thread: one camera pass of the scene into the game-thread buffer.
    void record() { scene->render(); }
};

SpriteWorld& world() {
    static SpriteWorld instance;
    return instance;
}

void BM_VisitAndRecordUnchanged(benchmark::State& state) {
    SpriteWorld& w = world();
    if (!w.scene) return state.SkipWithError("no GL window");
    ZQCommandBuffer* buffer = w.director->getCommandBuffer();
    for (auto _ : state) {
        w.record();
        state.PauseTiming();
        state.counters["record_bytes"] = buffer->getUsedSize();
        buffer->reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_VisitAndRecordUnchanged)->Unit(benchmark::kMicrosecond);

void BM_VisitAndRecordAllMoving(benchmark::State& state) {
    SpriteWorld& w = world();
    if (!w.scene) return state.SkipWithError("no GL window");
    ZQCommandBuffer* buffer = w.director->getCommandBuffer();
    float dx = 0.5f;
    for (auto _ : state) {
        state.PauseTiming();
        w.moveAll(dx);
        dx = -dx;
        state.ResumeTiming();
        w.record();
        state.PauseTiming();
        buffer->reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_VisitAndRecordAllMoving)->Unit(benchmark::kMicrosecond);

// The render thread's execution of one recorded frame (handlers, queue sort, batching, GL
// draws) up to glFinish: a flush has the render thread swap and execute what was recorded,
// then run the flush task. The wake-up of the render thread is included.
void BM_RenderThreadExecute(benchmark::State& state) {
    SpriteWorld& w = world();
    if (!w.scene) return state.SkipWithError("no GL window");
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    Renderer* renderer = Renderer::getInstance();
    std::uint32_t batches = 0, previous = 0;
    for (auto _ : state) {
        w.record();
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
BENCHMARK(BM_RenderThreadExecute)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
