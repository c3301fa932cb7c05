// Appending 100,000 vertices to a 3D draw node: 50,000 lines, each shipped as its own data block
// in the game thread's command buffer with its append task, then the frame handed to the render
// thread, whose tasks verify each block and append it to the line buffer; the frame hand-off
// alone is measured beside it. The anchor is a memcpy of the same 1.6 MB with one frame hand-off;
// items are lines. Needs a display (xvfb-run -a).
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/HiddenDirector.h"
#include "engine/3d/DrawNode3D.h"
#include "engine/3d/DrawNode3DProxy.h"

namespace engine {
namespace {

constexpr int kVertices = 100000;

struct AppendWorld {
    Director* director = nullptr;
    DrawNode3D* node = nullptr;

    AppendWorld() {
        director = bench::startHiddenDirector("drawnode3d-bench", 64, 64);
        if (!director) return;
        Scene* scene = Scene::create();
        director->runWithScene(scene->asDirectorScene(), true);
        node = DrawNode3D::create();
        scene->addChild(node);
        frame();
    }
    void frame() {
        director->mainLoop();
        ThreadTaskManager::getInstance()->flushRenderThread();
    }
};

AppendWorld& world() {
    static AppendWorld instance;
    return instance;
}

void BM_DrawNode3DAppend(benchmark::State& state) {
    AppendWorld& w = world();
    if (!w.node) return state.SkipWithError("no GL window");
    const Color4F colour{1, 0.5f, 0.25f, 1};
    int appended = 0;
    for (auto _ : state) {
        for (int i = 0; i < kVertices / 2; ++i) {
            const float x = static_cast<float>(i);
            w.node->drawLine({x, 0, 0}, {x, 1, 2}, colour);
        }
        w.frame();
        state.PauseTiming();
        ThreadTaskManager::getInstance()->postRenderFlushTask(
            [&] { appended = w.node->getProxy()->buffer(DrawNode3DProxy::kLines).count; });
        ThreadTaskManager::getInstance()->flushRenderThread();
        if (appended != kVertices) state.SkipWithError("not every vertex was appended");
        w.node->clear();
        w.frame();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kVertices * sizeof(DrawNode3DVertex));
    state.SetItemsProcessed(state.iterations() * kVertices / 2);
}
BENCHMARK(BM_DrawNode3DAppend)->Unit(benchmark::kMillisecond);

// What a frame hand-off costs alone, included once in every append iteration above.
void BM_FrameHandOff(benchmark::State& state) {
    AppendWorld& w = world();
    if (!w.node) return state.SkipWithError("no GL window");
    for (auto _ : state) w.frame();
}
BENCHMARK(BM_FrameHandOff)->Unit(benchmark::kMillisecond);

// The anchor: the same bytes copied once and the frame handed off.
void BM_AnchorMemcpyAndHandOff(benchmark::State& state) {
    AppendWorld& w = world();
    if (!w.node) return state.SkipWithError("no GL window");
    std::vector<DrawNode3DVertex> from(kVertices), to(kVertices);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kVertices * sizeof(DrawNode3DVertex));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        w.frame();
    }
    state.SetBytesProcessed(state.iterations() * kVertices * sizeof(DrawNode3DVertex));
    state.SetItemsProcessed(state.iterations() * kVertices / 2);
}
BENCHMARK(BM_AnchorMemcpyAndHandOff)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
