// The per-frame cost of meshes. Game side: Mesh::draw of 2,000 meshes with two material passes
// each (nothing changed since the last frame: one draw record per mesh), against the anchor: the
// same draw records written by hand into the same buffer from kept per-mesh data. Render side: the draw record's work for one twin with two
// holders (commands filled and queued), GL calls left out: the commands are not executed; a fogged
// twin sets its fog in the passes of cameras taking turns on a flag, against the same twin unfogged.
// Needs a GL context for the render side's programs: run under Xvfb.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/HiddenGLContext.h"
#include "engine/3d/MaterialObj.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/MeshArrays.h"
#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshRecords.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/MaterialHolderRT.h"
#include "engine/renderer/RenderQueues.h"

namespace {

constexpr int kMeshes = 2000;

engine::MeshData triangleData() {
    engine::MeshData data;
    data.attribs = {{3, engine::kGLFloat, engine::kAttribPosition, 12}};
    data.vertex = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    data.vertexSizeInFloat = 3;
    data.subMeshIndices = {{0, 1, 2}};
    data.subMeshIds = {"part"};
    return data;
}

// 2,000 meshes of one vertex data, each with a material and a next material, sent once.
struct GameMeshes {
    engine::ZQCommandBuffer setup{"mesh bench", 1u << 20};
    engine::MeshVertexData* vertexData = nullptr;
    std::vector<engine::Mesh*> meshes;

    GameMeshes() {
        vertexData = engine::MeshVertexData::create(triangleData(), setup);
        vertexData->retain();
        for (int i = 0; i < kMeshes; ++i) {
            engine::Mesh* mesh = engine::Mesh::create("part", "part", vertexData->getMeshIndexDataByIndex(0), nullptr);
            mesh->retain();
            auto* material = new engine::MaterialObj();
            auto* next = new engine::MaterialObj();
            material->setNextMaterialObj(next);
            mesh->setMaterialObj(material);
            next->release();
            material->release();
            meshes.push_back(mesh);
        }
        drawAll();
        engine::ThreadTaskManager::getInstance()->flushRenderThread();
        buffer().reset();
        // No frame drains the pool here: drop its hold so each repetition's meshes go with it.
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    ~GameMeshes() {
        for (engine::Mesh* mesh : meshes) mesh->release();
        vertexData->release();
        engine::ThreadTaskManager::getInstance()->flushRenderThread();
    }
    static engine::ZQCommandBuffer& buffer() { return *engine::Director::getInstance()->getCommandBuffer(); }
    void drawAll() {
        const engine::Mat4 transform;
        const engine::Vec4 colour{1, 1, 1, 1};
        for (engine::Mesh* mesh : meshes) mesh->draw(0, transform, 0, false, 0, colour, 0, 0);
    }
};

void BM_MeshDrawGameSide(benchmark::State& state) {
    GameMeshes game;
    for (auto _ : state) {
        game.drawAll();
        state.PauseTiming();
        GameMeshes::buffer().reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMeshes);
}
BENCHMARK(BM_MeshDrawGameSide);

// What a hand-written frame keeps per mesh to write its draw record.
struct KeptDraw {
    engine::MeshProxy* proxy;
    float globalZ;
    std::uint32_t drawOrderKey;
    engine::Mat4 transform;
    std::uint32_t flags;
    float rgba[4];
    float frameTime;
    std::uint8_t bytes[5];
};

void writeKeptRecords(const std::vector<KeptDraw>& kept, engine::ZQCommandBuffer& buffer) {
    using R = engine::MeshDrawRecord;
    for (const KeptDraw& k : kept) {
        std::uint8_t* record = engine::beginCommandRecord(buffer, R::kSize, engine::mesh_command::kMeshDraw, 0);
        if (!record) continue;
        engine::writeCommandField(record, R::kProxy, k.proxy);
        engine::writeCommandField(record, R::kGlobalZ, k.globalZ);
        engine::writeCommandField(record, R::kDrawOrderKey, k.drawOrderKey);
        engine::writeCommandField(record, R::kTransform, k.transform.m);
        engine::writeCommandField(record, R::kFlags, k.flags);
        engine::writeCommandField(record, R::kColor, k.rgba);
        engine::writeCommandField(record, R::kFrameTime, k.frameTime);
        engine::writeCommandField(record, R::kLit, k.bytes);
    }
}

// The written bytes of one frame's records (each record's unwritten padding left out).
std::vector<std::uint8_t> frameRecordBytes(const engine::ZQCommandBuffer& buffer) {
    using R = engine::MeshDrawRecord;
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t at = 0; at + R::kSize <= buffer.getUsedSize(); at += R::kSize)
        bytes.insert(bytes.end(), buffer.writtenAt(at), buffer.writtenAt(at) + R::kRenderingToTexture + 1);
    return bytes;
}

void BM_AnchorRecordsFromKeptData(benchmark::State& state) {
    GameMeshes game;
    std::vector<KeptDraw> kept;
    for (engine::Mesh* mesh : game.meshes) kept.push_back({mesh->getProxy(), 0, 0, {}, 0, {1, 1, 1, 1}, 0, {}});
    engine::ZQCommandBuffer& buffer = GameMeshes::buffer();
    // The anchor writes the very records the engine writes.
    game.drawAll();
    const std::vector<std::uint8_t> engineFrame = frameRecordBytes(buffer);
    buffer.reset();
    writeKeptRecords(kept, buffer);
    const bool same = frameRecordBytes(buffer) == engineFrame &&
                      engineFrame.size() == std::size_t(kMeshes) * (engine::MeshDrawRecord::kRenderingToTexture + 1);
    buffer.reset();
    if (!same) return state.SkipWithError("the anchor's records differ from the engine's");
    for (auto _ : state) {
        writeKeptRecords(kept, buffer);
        benchmark::ClobberMemory();
        state.PauseTiming();
        buffer.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMeshes);
}
BENCHMARK(BM_AnchorRecordsFromKeptData);

// A floor below the anchor: the record bytes copied in one block.
void BM_FloorMemcpyOfTheRecords(benchmark::State& state) {
    const std::size_t bytes = std::size_t(kMeshes) * engine::MeshDrawRecord::kSize;
    std::vector<std::uint8_t> source(bytes, 7), target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMeshes);
}
BENCHMARK(BM_FloorMemcpyOfTheRecords);

// The render side of 256 draws of one twin with two holders, fogged or not, with the draw flags
// of the pass (4: the camera changed, as in every pass when two cameras share a flag).
void timeRenderSide(benchmark::State& state, bool fogged, std::uint32_t flags) {
    bench::ensureHiddenGLContext();
    engine::installRenderQueues();
    const engine::InterleavedVertices cube = engine::interleaveVertexArrays({0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {0, 0, 1, 0, 0, 1});
    auto* twin = new engine::MeshProxy(nullptr);
    if (!twin->initWithArrays(cube.vertices, cube.attribs, {0, 1, 2})) {
        state.SkipWithError("no twin");
        return;
    }
    twin->appendHolder(new engine::MaterialHolderRT());
    twin->getMainHolder().material->params.fog = fogged;
    const engine::dmath::Mat4 transform;
    const engine::dmath::Vec4 colour{1, 1, 1, 1};
    engine::RenderQueues* queues = engine::RenderQueues::getInstance();
    twin->draw(0, transform, 0, false, false, colour, 0, 0, false);  // the one rebuild
    queues->clean();
    constexpr int kDraws = 256;
    for (auto _ : state) {
        for (int i = 0; i < kDraws; ++i) twin->draw(0, transform, flags, false, false, colour, 0, 0, false);
        state.PauseTiming();
        queues->clean();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDraws * 2);  // per holder
    twin->release();
    engine::PoolManager::getInstance()->getRenderPool()->clearRenderPool();
}

void BM_MeshDrawRenderSidePerTwin(benchmark::State& state) { timeRenderSide(state, false, 0); }
BENCHMARK(BM_MeshDrawRenderSidePerTwin);

// The main holder fogged: passes of one camera, then passes of cameras taking turns on a flag.
void BM_MeshDrawRenderSideFoggedOneCamera(benchmark::State& state) { timeRenderSide(state, true, 0); }
BENCHMARK(BM_MeshDrawRenderSideFoggedOneCamera);

void BM_MeshDrawRenderSideFoggedCamerasTakingTurns(benchmark::State& state) { timeRenderSide(state, true, 4); }
BENCHMARK(BM_MeshDrawRenderSideFoggedCamerasTakingTurns);

}  // namespace
