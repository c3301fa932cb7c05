// A static 3D batch of 10,000 copies of a quad in a running scene: the game thread's visit with
// its draw record when nothing moved, and when one copy moved (every instance matrix gathered and
// sent again), against a hand-written loop over the same sprites reading their visibility and
// change flags and, moved, building the same matrices into a buffer of the record's size (the
// anchors). Needs a display (xvfb-run -a).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/HiddenDirector.h"
#include "engine/base/CommandBuffer.h"
#include "sprite3d/Sprite3D.h"
#include "sprite3d/Sprite3DBatchNode.h"

namespace engine {
namespace {

constexpr int kCopies = 10000;

const char* const kQuadModel = R"({"version": "1.10", "meshes": [{"attributes": [
    {"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"},
    {"size": 2, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_TEX_COORD"}],
    "vertices": [-1, -1, 0, 0, 0,  1, -1, 0, 1, 0,  1, 1, 0, 1, 1,  -1, 1, 0, 0, 1],
    "parts": [{"id": "a", "indices": [0, 1, 2, 0, 2, 3], "aabb": [-1, -1, 0, 1, 1, 0]}]}],
    "materials": [{"id": "m", "textures": []}],
    "nodes": [{"id": "quad", "parts": [{"meshpartid": "a", "materialid": "m"}]}]})";

struct World {
    Director* director = nullptr;
    Scene* scene = nullptr;
    Sprite3DBatchNode* batch = nullptr;
    std::vector<Sprite3D*> copies;

    World() {
        director = bench::startHiddenDirector("batch-visit-bench", 640, 480);
        if (!director) return;
        const std::string path = "/tmp/zq_batch_visit_bench.c3t";
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fputs(kQuadModel, file);
            std::fclose(file);
        }
        scene = Scene::create();
        scene->retain();
        batch = Sprite3DBatchNode::create();
        if (!batch->initWithFile(path)) return;
        for (int i = 0; i < kCopies; ++i) {
            Sprite3D* copy = Sprite3D::create();
            copy->setPosition3D({float(i % 100) * 6 + 20, float(i / 100) * 4 + 20, 0});
            copy->setScale(2);
            batch->addBatchChild(copy);
            copies.push_back(copy);
        }
        scene->addChild(batch);
        director->runWithScene(scene->asDirectorScene(), true);
        for (int i = 0; i < 3; ++i) bench::runFrame(director);
    }
};

World& world() {
    static World instance;
    return instance;
}

template <class Step>
void timeVisit(benchmark::State& state, Step step) {
    World& w = world();
    if (w.copies.size() != std::size_t(kCopies)) return state.SkipWithError("no GL window or no model");
    ZQCommandBuffer* buffer = w.director->getCommandBuffer();
    buffer->reset();
    int frame = 0;
    for (auto _ : state) {
        step(w, ++frame);
        w.scene->render();
        state.PauseTiming();
        state.counters["record_bytes"] = buffer->getUsedSize();
        buffer->reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCopies);
}

void BM_BatchVisitStill(benchmark::State& state) {
    timeVisit(state, [](World&, int) {});
}
BENCHMARK(BM_BatchVisitStill)->Unit(benchmark::kMicrosecond);

void BM_BatchVisitOneMoved(benchmark::State& state) {
    timeVisit(state, [](World& w, int frame) { w.copies[0]->setPositionZ(float(frame % 2)); });
}
BENCHMARK(BM_BatchVisitOneMoved)->Unit(benchmark::kMicrosecond);

// The anchors: the same sprites' flags read by hand and, with a move, their matrices built into
// the bytes a record carries.
template <bool Moved>
void timeHandLoop(benchmark::State& state) {
    World& w = world();
    if (w.copies.size() != std::size_t(kCopies)) return state.SkipWithError("no GL window or no model");
    std::vector<Mat4> matrices;
    std::vector<std::uint8_t> bytes(std::size_t(kCopies) * sizeof(Mat4));
    int frame = 0;
    for (auto _ : state) {
        if (Moved) w.copies[0]->setPositionZ(float(++frame % 2));
        bool changed = false;
        int shown = 0;
        for (Sprite3D* copy : w.copies) {
            shown += copy->isVisible() && !copy->isDestroyed();
            changed |= copy->takeDirtyFlags() != 0;
        }
        if (changed) {
            matrices.clear();
            for (Sprite3D* copy : w.copies) matrices.push_back(copy->getNodeToParentTransform());
            std::memcpy(bytes.data(), matrices.data(), bytes.size());
        }
        benchmark::DoNotOptimize(shown);
        benchmark::DoNotOptimize(bytes.back());
    }
    state.SetItemsProcessed(state.iterations() * kCopies);
}

void BM_HandWrittenStillLoop(benchmark::State& state) { timeHandLoop<false>(state); }
void BM_HandWrittenMovedLoop(benchmark::State& state) { timeHandLoop<true>(state); }
BENCHMARK(BM_HandWrittenStillLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandWrittenMovedLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
