// The per-frame quad fill of 10,000 live units at the narrowest (28-byte billboard) and widest
// (48-byte matrix quad with colour, grid frame, alpha culling and rotation) layouts, followed by
// the vertex-buffer update record (47) that ships them to the render thread through a command
// buffer; against the anchor, a plain memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "effects/BatchProxies.h"
#include "effects/Effect.h"
#include "effects/EmitterKinds.h"
#include "effects/EmitterResKinds.h"
#include "effects/QuadBatches.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/base/CommandBuffer.h"
#include "engine/renderer/GLHeaders.h"

namespace {

using namespace Eff3D;

constexpr std::uint32_t kUnits = 10000;

struct Fixture {
    explicit Fixture(bool wide) {
        res.m_UseShape = false;
        res.m_LifeMin = res.m_LifeMax = 60000;
        res.m_BurstMin = res.m_BurstMax = int(kUnits);
        res.m_OrientMode = wide ? 0 : 1;
        res.m_UseRotation = true;
        if (wide) {
            res.m_UseColor = res.m_UseTexGrid = res.m_UseAlphaCull = true;
            res.m_FillSwitch = 1;
        }
        emitter = std::make_unique<CQuadEmitter>(&effect, &res, kUnits, kUnits);
        emitter->Tick(CEmitter::kStep, true);
        CEffectUnitStore& s = emitter->Store();
        for (std::uint16_t i : s.Live()) {
            if (s.m_WorldMatrix) s.m_WorldMatrix[i] = engine::Mat4::translation(float(i), 1, 2);
            if (s.m_WorldPos) s.m_WorldPos[i] = {float(i), 1, 2}, s.m_WorldScale[i] = {2, 1, 3};
            s.m_Angle[i] = 0.001f * float(i);
        }
        batch.emitters = {emitter.get()};
        batch.res = &res;
        batch.createProxy();
    }

    CEffect effect{nullptr};
    CQuadEmitterRes res{nullptr, 1};
    std::unique_ptr<CQuadEmitter> emitter;
    QuadEmitterBatch batch;
    engine::ZQCommandBuffer commands{"bench"};
};

void BM_QuadFill10k(benchmark::State& state) {
    Fixture f(state.range(0) == 48);
    if (f.batch.layout.stride != state.range(0)) state.SkipWithError("unexpected stride");
    engine::VertexBuffer* vertexBuffer = static_cast<LineEmitterBatchProxy*>(f.batch.proxy)->vertexBuffer;
    const engine::Mat4 view;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::uint32_t quads = f.batch.updateVertices(view);
        bytes = std::size_t(quads) * 4 * std::size_t(f.batch.layout.stride);
        std::uint8_t* payload =
            engine::writeVertexBufferUpdate(f.commands, vertexBuffer, int(4 * quads), 0, GL_DYNAMIC_DRAW, 0);
        std::memcpy(payload, f.batch.vertex(0), bytes);
        benchmark::DoNotOptimize(payload);
        benchmark::ClobberMemory();
        f.commands.reset();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}
BENCHMARK(BM_QuadFill10k)->Arg(28)->Arg(48)->Unit(benchmark::kMicrosecond);

void BM_MemcpyQuadBytes10k(benchmark::State& state) {
    const std::size_t bytes = std::size_t(kUnits) * 4 * std::size_t(state.range(0));
    std::vector<std::uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_MemcpyQuadBytes10k)->Arg(28)->Arg(48)->Unit(benchmark::kMicrosecond);

}  // namespace
