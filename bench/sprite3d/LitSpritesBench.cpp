// 500 3D sprites under one directional and three point lights (the shaders' light maxima raised
// to take them) against the same 500 sprites unlit (their light mask meets no light), in one
// scene and window: the game thread's visit with the draw records of each frame, and the render
// thread's execution of that frame with its draw calls. Needs a display (xvfb-run -a).
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/HiddenDirector.h"
#include "engine/2d/Scene.h"
#include "engine/3d/Light3D.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"
#include "sprite3d/Sprite3D.h"

namespace engine {
namespace {

constexpr int kSprites = 500;
// The configuration keys of the shaders' light maxima (hashed by the configuration).
constexpr const char* kMaxDirectionalLightsKey = "L8J$3";
constexpr const char* kMaxPointLightsKey = "cUnfIv";

// One lit quad facing the camera, as scripts build meshes from arrays.
Sprite3D* quadSprite() {
    Sprite3D* sprite = Sprite3D::create();
    sprite->initWithMeshData({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},
                             {0, 0, 1, 0, 1, 1, 0, 1}, {0, 1, 2, 0, 2, 3}, nullptr, "quad");
    return sprite;
}

struct World {
    Director* director = nullptr;
    Scene* scene = nullptr;
    std::vector<Sprite3D*> sprites;

    World() {
        Configuration* config = Configuration::getInstance();
        config->setConfigInfo(kMaxDirectionalLightsKey, 1);
        config->setConfigInfo(kMaxPointLightsKey, 3);
        director = bench::startHiddenDirector("lit-sprites-bench", 640, 480);
        if (!director) return;
        scene = Scene::create();
        scene->retain();
        DirectionLight* sun = DirectionLight::create({0, -1, -1}, Color3B(255, 255, 255));
        scene->addChild(sun);
        for (int i = 0; i < 3; ++i) {
            PointLight* point = PointLight::create({float(i * 200 - 200), 100, 50}, Color3B(255, 200, 100), 500);
            scene->addChild(point);
        }
        for (int i = 0; i < kSprites; ++i) {
            Sprite3D* sprite = quadSprite();
            sprite->setPosition3D({float(i % 25) * 24 + 20, float(i / 25) * 22 + 20, 0});
            sprite->setScale(8);
            scene->addChild(sprite);
            sprites.push_back(sprite);
        }
        director->runWithScene(scene->asDirectorScene(), true);
    }
    void frame() {
        director->mainLoop();
        ThreadTaskManager::getInstance()->flushRenderThread();
    }
    // Programs built for the new lighting before anything is timed.
    void light(bool on) {
        for (Sprite3D* sprite : sprites) sprite->setLightMask(on ? 1 : 0);
        for (int i = 0; i < 3; ++i) frame();
    }
    void record() { scene->render(); }
};

World& world() {
    static World instance;
    return instance;
}

void timeVisit(benchmark::State& state, bool lit) {
    World& w = world();
    if (!w.scene) return state.SkipWithError("no GL window");
    w.light(lit);
    ZQCommandBuffer* buffer = w.director->getCommandBuffer();
    buffer->reset();
    for (auto _ : state) {
        w.record();
        state.PauseTiming();
        state.counters["record_bytes"] = buffer->getUsedSize();
        buffer->reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_UnlitSpritesVisit(benchmark::State& state) { timeVisit(state, false); }
void BM_LitSpritesVisit(benchmark::State& state) { timeVisit(state, true); }
BENCHMARK(BM_UnlitSpritesVisit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LitSpritesVisit)->Unit(benchmark::kMicrosecond);

void timeExecute(benchmark::State& state, bool lit) {
    World& w = world();
    if (!w.scene) return state.SkipWithError("no GL window");
    w.light(lit);
    bench::timeRenderThreadFrames(state, [&] { w.record(); });
}

void BM_UnlitSpritesExecute(benchmark::State& state) { timeExecute(state, false); }
void BM_LitSpritesExecute(benchmark::State& state) { timeExecute(state, true); }
BENCHMARK(BM_UnlitSpritesExecute)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LitSpritesExecute)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
