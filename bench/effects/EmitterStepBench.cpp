// One 16 ms step of a quad emitter holding 10,000 live units under six unit actions (colour,
// scale, velocity, spin, UV scrolling, texture grid), against the anchor: a hand-written
// structure-of-arrays loop doing the same track math (two-key ranges picked by each unit's
// random numbers) on the same number of units.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "effects/Effect.h"
#include "effects/EffectActions.h"
#include "effects/EmitterKinds.h"
#include "effects/EmitterResKinds.h"

namespace {

using namespace Eff3D;
using engine::Vec3;

constexpr std::uint32_t kUnits = 10000;

struct Fixture {
    Fixture() {
        res.m_UseShape = false;
        res.m_UseColor = res.m_UseRotation = res.m_UseVelocity = res.m_UseUVOffset = res.m_UseTexGrid = true;
        res.m_LifeMin = res.m_LifeMax = 60000;
        res.m_BurstMin = res.m_BurstMax = int(kUnits);
        res.m_Loop = 1;
        res.m_UnitActions = {
            new CEffectUnitColorAction({{0, {255, 0, 0, 255}, {255, 64, 0, 255}}, {60000, {0, 0, 255, 0}, {0, 64, 255, 0}}}),
            new CEffectUnitScaleAction({{0, {1, 1, 1}, {2, 2, 2}}, {60000, {3, 3, 3}, {4, 5, 6}}},
                                       CValueTrack({{0, 1}, {60000, 0}})),
            new CEffectUnitVelocityAction({{0, -0.01f, 0.01f}, {60000, 0, 0}}, {{0, 0.02f, 0.03f}, {60000, 0, 0}},
                                          {{0, 0, 0}}),
            new CEffectUnitRotation1Action({{0, 0.001f, 0.002f}, {60000, 0, 0.001f}}),
            new CEffectUnitUVIncAction({{0, 0.01f, 0}, {60000, 0.02f, 0.01f}}),
            [] {
                auto* grid = new CEffectUnitTexGridAction();
                grid->m_FrameCount = 16, grid->m_FrameTime = 50;
                return grid;
            }(),
        };
        emitter = new CQuadEmitter(&effect, &res, kUnits, kUnits);
        emitter->m_Loop = 1;
        emitter->Tick(CEmitter::kStep, true);  // every slot filled by the first burst
    }
    ~Fixture() {
        emitter->Destroy();
        for (CEffectUnitAction* a : res.m_UnitActions) delete a;
        res.m_UnitActions.clear();
    }
    CEffect effect{nullptr};
    CQuadEmitterRes res{nullptr, 1};
    CQuadEmitter* emitter = nullptr;
};

void BM_EmitterStep10kQuads(benchmark::State& state) {
    Fixture f;
    if (f.emitter->LiveCount() != kUnits) state.SkipWithError("the store did not fill");
    for (auto _ : state) {
        f.emitter->Tick(CEmitter::kStep, true);
        benchmark::DoNotOptimize(f.emitter->Store().m_Position[0]);
    }
    state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(BM_EmitterStep10kQuads);

// The anchor: the same per-unit work with the keys and arrays laid out by hand.
struct Soa {
    std::vector<std::uint16_t> age, life;
    std::vector<float> r4, r5x, r5y, r5z, r1x, r1y, r2, angle, px, py, pz, vx, vy, sx, sy, sz, u, v;
    std::vector<std::uint8_t> cr, cg, cb, ca, frame;
    std::vector<std::uint16_t> elapsed;
    explicit Soa(std::size_t n) {
        for (auto* a : {&age, &life, &elapsed}) a->assign(n, 0);
        for (auto* a : {&r4, &r5x, &r5y, &r5z, &r1x, &r1y, &r2, &angle, &px, &py, &pz, &vx, &vy, &sx, &sy, &sz, &u, &v})
            a->assign(n, 0.5f);
        for (auto* a : {&cr, &cg, &cb, &ca, &frame}) a->assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) age[i] = std::uint16_t(i % 1000), life[i] = 60000;
    }
};

inline float lerp(float a, float b, float x) { return a + (b - a) * x; }
inline std::uint8_t byte(float c) { return std::uint8_t(int(c > 255 ? 255 : c) & 0xFF); }

void BM_HandWrittenSoaStep10k(benchmark::State& state) {
    Soa s(kUnits);
    const float step = 16;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kUnits; ++i) {
            const float w = float(s.age[i]) / 60000.0f;
            s.age[i] = std::uint16_t(std::min<int>(s.age[i] + 16, 65535));
            // colour
            const float r = lerp(lerp(255, 0, w), lerp(255, 0, w), s.r4[i]);
            const float g = lerp(lerp(0, 0, w), lerp(64, 64, w), s.r4[i]);
            const float b = lerp(lerp(0, 255, w), lerp(0, 255, w), s.r4[i]);
            const float a = lerp(lerp(255, 0, w), lerp(255, 0, w), s.r4[i]);
            s.cr[i] = byte(r), s.cg[i] = byte(g), s.cb[i] = byte(b), s.ca[i] = byte(a);
            // scale, uniform weight
            const float uw = lerp(1, 0, w);
            const float qx = s.r5x[i], qy = s.r5y[i] * (1 - uw) + qx * uw, qz = s.r5z[i] * (1 - uw) + qx * uw;
            s.sx[i] = lerp(lerp(1, 3, w), lerp(2, 4, w), qx);
            s.sy[i] = lerp(lerp(1, 3, w), lerp(2, 5, w), qy);
            s.sz[i] = lerp(lerp(1, 3, w), lerp(2, 6, w), qz);
            // velocity, 8 ms early
            const float wv = float(std::max(int(s.age[i]) - 8, 0)) / 60000.0f;
            s.vx[i] = lerp(lerp(-0.01f, 0, wv), lerp(0.01f, 0, wv), s.r1x[i]);
            s.vy[i] = lerp(lerp(0.02f, 0, wv), lerp(0.03f, 0, wv), s.r1y[i]);
            // spin
            s.angle[i] += step * lerp(lerp(0.001f, 0, w), lerp(0.002f, 0.001f, w), s.r2[i]);
            // UV
            float whole;
            s.u[i] = std::modf(s.u[i] + lerp(0.01f, 0.02f, w), &whole);
            s.v[i] = std::modf(s.v[i] + lerp(0, 0.01f, w), &whole);
            // texture grid
            std::uint32_t e = s.elapsed[i];
            if (e >= 500) {
                const std::uint32_t n = e / 500;
                s.frame[i] = std::uint8_t((s.frame[i] + n) % 16);
                e -= n * 500;
            }
            s.elapsed[i] = std::uint16_t(e + 160);
            // motion
            s.px[i] += s.vx[i] * step;
            s.py[i] += s.vy[i] * step;
        }
        benchmark::DoNotOptimize(s.px.data());
    }
    state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(BM_HandWrittenSoaStep10k);

}  // namespace
