// The per-frame quad fill of 10,000 live units at the narrowest (28-byte billboard) and widest
// (48-byte matrix quad with colour, grid frame, alpha culling and rotation) layouts, followed by
// the vertex-buffer update record (47) that ships them to the render thread through a command
// buffer; against the anchor, a hand-written loop that writes the same vertices for the same
// units straight into the same record (checked byte for byte before timing).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "effects/BatchProxies.h"
#include "effects/Effect.h"
#include "effects/EmitterKinds.h"
#include "effects/EmitterResKinds.h"
#include "effects/QuadBatches.h"
#include "effects/UnitStore.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/base/CommandBuffer.h"
#include "engine/renderer/GLHeaders.h"

namespace {

using namespace Eff3D;

// Fills one emitter's store in a single tick, then overwrites the units' placement with values
// derived from their indices, so that both benchmarks read the same known data. One benchmark goes
// through the batch's recordVertices; the other walks the store itself through writeByHand. Each
// builds its own Fixture before its timed loop, and both empty the command buffer at the end of
// every iteration. The hand-written structs and loops mirror the engine's layout, vertex order and
// arithmetic, so a change to either side has to be matched on the other.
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
            // The comma keeps both assignments under the one test, so the scale is written only
            // for a store that has positions. An x equal to the index gives each unit its own
            // vertices, which lets the byte comparison notice a changed unit order.
            if (s.m_WorldPos) s.m_WorldPos[i] = {float(i), 1, 2}, s.m_WorldScale[i] = {2, 1, 3};
            s.m_Angle[i] = 0.001f * float(i);
        }
        batch.emitters = {emitter.get()};
        batch.res = &res;
        batch.createProxy();
    }

    // The emitter holds pointers to effect and res, and the batch points at both emitter and res.
    // This declaration order destroys the users before what they point to.
    CEffect effect{nullptr};
    CQuadEmitterRes res{nullptr, 1};
    std::unique_ptr<CQuadEmitter> emitter;
    QuadEmitterBatch batch;
    engine::ZQCommandBuffer commands{"bench"};
};

void BM_QuadFill10k(benchmark::State& state) {
    Fixture f(state.range(0) == 48);
    // An error set before the loop keeps its body from running, so a wrong layout reports no
    // timing.
    if (f.batch.layout.stride != state.range(0)) state.SkipWithError("unexpected stride");
    const engine::Mat4 view;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::uint32_t quads = f.batch.recordVertices(f.commands, view);
        bytes = std::size_t(quads) * 4 * std::size_t(f.batch.layout.stride);
        benchmark::DoNotOptimize(f.commands.writtenAt(0));
        benchmark::ClobberMemory();
        // Emptied each time, so every iteration records at the start of the buffer instead of
        // behind the previous record.
        f.commands.reset();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}
BENCHMARK(BM_QuadFill10k)->Arg(28)->Arg(48)->Unit(benchmark::kMicrosecond);

// The anchor's vertices, laid out by hand.
struct BillboardVertex {
    float x, y, u, v;
    engine::Vec3 position;
};
struct MatrixVertex {
    float x, y, u, v;
    engine::Vec3 position;
    engine::Color4B color;
    float frame, unused, alphaCull, angle;
};
// 16 + 12 = 28 and 16 + 12 + 4 + 16 = 48 bytes, so neither struct has padding; the casts in
// writeByHand and the memcmp depend on that.
static_assert(sizeof(BillboardVertex) == 28 && sizeof(MatrixVertex) == 48);

constexpr float kU[4] = {1, 0, 0, 1}, kV[4] = {0, 0, 1, 1};
constexpr float kX[4] = {1, -1, -1, 1}, kY[4] = {1, 1, -1, -1};

// One pass over the live units, each unit's four vertices written whole.
void writeBillboards(const CEffectUnitStore& s, BillboardVertex* out) {
    for (std::uint16_t i : s.Live()) {
        // The scale serves as half extents: {2, 1, 3} at angle 0 gives corners (2, 3), (-2, 3),
        // (-2, -3) and (2, -3).
        const float x = s.m_WorldScale[i].x, z = s.m_WorldScale[i].z;
        // Worked in double and narrowed once per coordinate; float arithmetic could differ in the
        // last bit and fail the comparison.
        const double sine = std::sin(double(s.m_Angle[i])), cosine = std::cos(double(s.m_Angle[i]));
        const float cx[4] = {x, -x, -x, x}, cz[4] = {z, z, -z, -z};
        for (int k = 0; k < 4; ++k)
            *out++ = {float(cx[k] * cosine - cz[k] * sine), float(cx[k] * sine + cz[k] * cosine), kU[k], kV[k],
                      s.m_WorldPos[i]};
    }
}

void writeMatrixQuads(const CEffectUnitStore& s, MatrixVertex* out) {
    for (std::uint16_t i : s.Live()) {
        const float* m = s.m_WorldMatrix[i].m;
        // These are the first, third and fourth columns of the matrix. For a translation by (5, 1,
        // 2) the first corner is (5, 1, 2) + (1, 0, 0) + (0, 0, 1) = (6, 1, 3). The angle is
        // passed on as an attribute, not applied here.
        const engine::Vec3 ax{m[0], m[1], m[2]}, ay{m[8], m[9], m[10]}, t{m[12], m[13], m[14]};
        const float frame = float(s.m_TexGrid[i].m_Frame);
        for (int k = 0; k < 4; ++k)
            *out++ = {0, 0, kU[k], kV[k], t + ax * kX[k] + ay * kY[k], s.m_Color[i], frame, 0, s.m_AlphaCull[i],
                      s.m_Angle[i]};
    }
}

// The caller provides LiveCount() * 4 vertices of room, and wide has to agree with the arrays the
// store carries.
void writeByHand(const CEffectUnitStore& s, bool wide, std::uint8_t* out) {
    if (wide)
        writeMatrixQuads(s, reinterpret_cast<MatrixVertex*>(out));
    else
        writeBillboards(s, reinterpret_cast<BillboardVertex*>(out));
}

void BM_HandWrittenQuadFill10k(benchmark::State& state) {
    const bool wide = state.range(0) == 48;
    Fixture f(wide);
    engine::VertexBuffer* vertexBuffer = static_cast<LineEmitterBatchProxy*>(f.batch.proxy)->vertexBuffer;
    const CEffectUnitStore& s = f.emitter->Store();
    const std::size_t bytes = s.LiveCount() * 4 * std::size_t(state.range(0));
    std::vector<std::uint8_t> check(bytes);
    writeByHand(s, wide, check.data());
    f.batch.updateVertices(engine::Mat4());
    if (std::memcmp(check.data(), f.batch.vertex(0), bytes) != 0) state.SkipWithError("not the engine's vertices");
    for (auto _ : state) {
        // The vertices go straight into the record's payload, with no staging copy. The pointer is
        // fetched anew each time because the buffer is reset below.
        std::uint8_t* payload = engine::writeVertexBufferUpdate(f.commands, vertexBuffer, int(4 * s.LiveCount()), 0,
                                                                GL_DYNAMIC_DRAW, 0);
        writeByHand(s, wide, payload);
        benchmark::DoNotOptimize(payload);
        benchmark::ClobberMemory();
        f.commands.reset();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}
BENCHMARK(BM_HandWrittenQuadFill10k)->Arg(28)->Arg(48)->Unit(benchmark::kMicrosecond);

}  // namespace
