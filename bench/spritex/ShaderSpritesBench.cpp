// 10,000 shader sprites sharing one grey material against 10,000 plain sprites (the anchor), in
// the same scene and window: the game thread's visit and record writing per frame, unchanged
// and all moving, with the record bytes and records per frame; and the render thread's
// execution of each frame with its draw calls. Needs a display (xvfb-run -a).
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/HiddenDirector.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteRecords.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "spritex/MaterialObj2D.h"
#include "spritex/MaterialRecords.h"
#include "spritex/ShaderSprite.h"

namespace engine {
namespace {

constexpr int kSprites = 10000;

// One window and one scene with two layers of sprites; a benchmark shows only its own layer.
struct World {
    Director* director = nullptr;
    Scene* scene = nullptr;
    Node* plainLayer = nullptr;
    Node* shaderLayer = nullptr;
    std::vector<Sprite*> plain, shaded;

    World() {
        director = bench::startHiddenDirector("shader-sprites-bench", 640, 480);
        if (!director) return;
        Texture2D* texture = bench::greyTexture();
        scene = Scene::create();
        scene->retain();
        plainLayer = Node::create();
        shaderLayer = Node::create();
        scene->addChild(plainLayer);
        scene->addChild(shaderLayer);
        MaterialObj2D* grey = MaterialObj2D::create();
        grey->setGrey(true);
        for (int i = 0; i < kSprites; ++i) {
            const float x = static_cast<float>(i % 100) * 6, y = static_cast<float>(i / 100) * 4.5f;
            Sprite* sprite = Sprite::createWithTexture(texture);
            sprite->setPosition(x, y);
            plainLayer->addChild(sprite);
            plain.push_back(sprite);
            ShaderSprite* shader = ShaderSprite::createWithTexture(texture);
            shader->setMaterialObj(grey);
            shader->setPosition(x, y);
            shaderLayer->addChild(shader);
            shaded.push_back(shader);
        }
        director->runWithScene(scene->asDirectorScene(), true);
        // Twins set up, texture uploaded, quads and materials sent.
        for (int i = 0; i < 3; ++i) frame();
    }
    void frame() { bench::runFrame(director); }
    void show(bool shaders) {
        plainLayer->setVisible(!shaders);
        shaderLayer->setVisible(shaders);
    }
    std::vector<Sprite*>& sprites(bool shaders) { return shaders ? shaded : plain; }
    void record() { scene->render(); }
    // The bytes of a camera pass with both layers hidden: what a pass writes besides the sprites.
    std::uint32_t passBytes() {
        plainLayer->setVisible(false);
        shaderLayer->setVisible(false);
        ZQCommandBuffer* buffer = director->getCommandBuffer();
        buffer->reset();
        record();
        const std::uint32_t bytes = buffer->getUsedSize();
        buffer->reset();
        return bytes;
    }
};

World& world() {
    static World instance;
    return instance;
}

void timeVisit(benchmark::State& state, bool shaders, bool moving) {
    World& w = world();
    if (!w.scene) return state.SkipWithError("no GL window");
    const std::uint32_t passBytes = w.passBytes();
    w.show(shaders);
    w.frame();
    ZQCommandBuffer* buffer = w.director->getCommandBuffer();
    buffer->reset();
    const std::uint32_t drawRecordSize = shaders ? ShaderSpriteDrawRecord::kSize : SpriteDrawRecord::kSize;
    float dx = 0.5f;
    for (auto _ : state) {
        if (moving) {
            state.PauseTiming();
            for (Sprite* sprite : w.sprites(shaders))
                sprite->setPosition(sprite->getPosition().x + dx, sprite->getPosition().y);
            dx = -dx;
            state.ResumeTiming();
        }
        w.record();
        state.PauseTiming();
        state.counters["record_bytes"] = buffer->getUsedSize();
        state.counters["records"] = (buffer->getUsedSize() - passBytes) / drawRecordSize;
        buffer->reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_PlainSpritesUnchanged(benchmark::State& state) { timeVisit(state, false, false); }
void BM_ShaderSpritesUnchanged(benchmark::State& state) { timeVisit(state, true, false); }
void BM_PlainSpritesMoving(benchmark::State& state) { timeVisit(state, false, true); }
void BM_ShaderSpritesMoving(benchmark::State& state) { timeVisit(state, true, true); }
BENCHMARK(BM_PlainSpritesUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShaderSpritesUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSpritesMoving)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShaderSpritesMoving)->Unit(benchmark::kMicrosecond);

// The render thread's execution of one recorded frame up to glFinish, with its draw calls.
void timeExecute(benchmark::State& state, bool shaders) {
    World& w = world();
    if (!w.scene) return state.SkipWithError("no GL window");
    w.show(shaders);
    w.frame();
    bench::timeRenderThreadFrames(state, [&] { w.record(); });
}

void BM_PlainSpritesExecute(benchmark::State& state) { timeExecute(state, false); }
void BM_ShaderSpritesExecute(benchmark::State& state) { timeExecute(state, true); }
BENCHMARK(BM_PlainSpritesExecute)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShaderSpritesExecute)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
