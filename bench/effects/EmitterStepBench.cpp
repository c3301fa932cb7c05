// One 16 ms step of a quad emitter holding 10,000 live units under six unit actions (colour,
// scale, velocity, spin, UV scrolling, texture grid), ages wrapping at the end of life so every
// step is the same work, against the anchor: a hand-written structure-of-arrays loop doing the
// same track math (keys read from their tracks, the key pair found per unit, two-key ranges
// picked by each unit's random numbers) on the same number of units.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/Effect.h"
#include "effects/EffectActions.h"
#include "effects/EmitterKinds.h"
#include "effects/EmitterResKinds.h"

namespace {

using namespace Eff3D;
using engine::Vec3;

// Serves as the emitter's size arguments, the burst size and the length of the hand-written
// arrays, so both benchmarks step the same number of units.
constexpr std::uint32_t kUnits = 10000;

struct Fixture {
    Fixture() {
        res.m_UseShape = false;
        res.m_UseColor = res.m_UseRotation = res.m_UseVelocity = res.m_UseUVOffset = res.m_UseTexGrid = true;
        // Equal minimum and maximum leave no spread in life or burst size: each unit lives 60000,
        // which matches the last key time of the two-key tracks, and one burst asks for all 10,000
        // units.
        res.m_LifeMin = res.m_LifeMax = 60000;
        res.m_BurstMin = res.m_BurstMax = int(kUnits);
        res.m_Loop = 1;
        res.m_LifeMode = CEmitter::kWrap;
        // The order is part of the contract with Tracks, which fetches the first five actions by
        // index and casts them without a check.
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
        emitter->m_LifeMode = CEmitter::kWrap;
        emitter->Tick(CEmitter::kStep, true);  // every slot filled by the first burst
    }
    // This body runs before the members are destroyed, so effect and res still exist while the
    // emitter is torn down. The emitter goes first because it was built on res, whose actions are
    // deleted next; clearing the list leaves no dangling pointers for the destructor of res.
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
    // After SkipWithError the timed loop runs no iteration, so a partly filled store yields an
    // error instead of a flattering time.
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
    // Index i is the same unit in every array. r4 picks within the colour range, r5x to r5z within
    // the scale ranges, r1x and r1y within the velocity ranges and r2 within the spin range.
    std::vector<std::uint16_t> age, life, delay, elapsed;
    std::vector<float> r4, r5x, r5y, r5z, r1x, r1y, r1z, r2, angle, px, py, pz, vx, vy, vz, sx, sy, sz, u, v;
    std::vector<std::uint8_t> cr, cg, cb, ca, frame;
    explicit Soa(std::size_t n) {
        for (auto* a : {&age, &life, &delay, &elapsed}) a->assign(n, 0);
        // With each pick at 0.5, a range yields its midpoint; the fill also gives positions,
        // angles and UV offsets a plain starting value.
        for (auto* a : {&r4, &r5x, &r5y, &r5z, &r1x, &r1y, &r1z, &r2, &angle, &px, &py, &pz, &vx, &vy, &vz, &sx, &sy,
                        &sz, &u, &v})
            a->assign(n, 0.5f);
        for (auto* a : {&cr, &cg, &cb, &ca, &frame}) a->assign(n, 0);
        // Ages start staggered from 0 to 999, so neighbouring units read different points of the
        // tracks. A life of 60000 still fits the 16-bit array, whose limit is 65535.
        for (std::size_t i = 0; i < n; ++i) age[i] = std::uint16_t(i % 1000), life[i] = 60000;
    }
};

inline float lerp(float a, float b, float x) { return a + (b - a) * x; }
// The fraction is cut off, not rounded: 127.9 becomes 127. The upper end alone is clamped, which
// suffices because the fixture's colour keys lie between 0 and 255.
inline std::uint8_t byte(float c) { return std::uint8_t(int(c > 255 ? 255 : c) & 0xFF); }

// A two-key track as a hand-written loop keeps it: the key times and, per key, the range.
struct TwoKeys {
    float t0 = 0, t1 = 0;
    float lo0 = 0, hi0 = 0, lo1 = 0, hi1 = 0;
    // The range at t picked by r; past the last key, the last key's range.
    float at(float t, float r) const {
        // Written as a negated less-than so that t equal to t1 also takes the last key, which
        // keeps the division below away from two equal key times when t is not before them.
        if (!(t < t1)) return lerp(lo1, hi1, r);
        // Blends both ends of the range in time, then picks between them. For the z scale, with
        // keys 1..2 and 3..6, at t = 30000 of 60000 the weight is 0.5 and the range 2..4, so r =
        // 0.5 gives 3. A t before t0 would extrapolate, but here t0 is 0 and t is not negative.
        const float w = (t - t0) / (t1 - t0);
        return lerp(lerp(lo0, lo1, w), lerp(hi0, hi1, w), r);
    }
};

// The fixture's tracks, read from the engine's actions so the compiler cannot fold them.
struct Tracks {
    TwoKeys colour[4], scale[3], uniform, velocityX, velocityY, spin, uvU, uvV;
    // Copies key values out, so nothing points back into the actions. Every track read here needs
    // at least two keys; the velocity z track has one, so it is left out and the loop writes 0
    // instead.
    explicit Tracks(const CQuadEmitterRes& res) {
        const auto& a = res.m_UnitActions;
        const auto& c = static_cast<const CEffectUnitColorAction*>(a[0])->m_Track.m_Keys;
        const float lo0[4] = {c[0].min.r, c[0].min.g, c[0].min.b, c[0].min.a};
        const float hi0[4] = {c[0].max.r, c[0].max.g, c[0].max.b, c[0].max.a};
        const float lo1[4] = {c[1].min.r, c[1].min.g, c[1].min.b, c[1].min.a};
        const float hi1[4] = {c[1].max.r, c[1].max.g, c[1].max.b, c[1].max.a};
        for (int k = 0; k < 4; ++k)
            colour[k] = {float(c[0].time), float(c[1].time), lo0[k], hi0[k], lo1[k], hi1[k]};
        const auto* sa = static_cast<const CEffectUnitScaleAction*>(a[1]);
        const auto& sk = sa->m_Track.m_Keys;
        // The three components are then indexed from x, which needs x, y and z to be adjacent
        // floats in the order of the scale array.
        const float* slo0 = &sk[0].min.x;
        const float* shi0 = &sk[0].max.x;
        const float* slo1 = &sk[1].min.x;
        const float* shi1 = &sk[1].max.x;
        for (int k = 0; k < 3; ++k)
            scale[k] = {float(sk[0].time), float(sk[1].time), slo0[k], shi0[k], slo1[k], shi1[k]};
        const auto& uk = sa->m_UniformTrack.m_Keys;
        // A single-valued key is stored as a range with equal ends, so at() returns the same value
        // whatever r is; the loop passes 0.
        uniform = {float(uk[0].time), float(uk[1].time), uk[0].value, uk[0].value, uk[1].value, uk[1].value};
        const auto* va = static_cast<const CEffectUnitVelocityAction*>(a[2]);
        const auto& vxk = va->m_TrackX.m_Keys;
        const auto& vyk = va->m_TrackY.m_Keys;
        velocityX = {float(vxk[0].time), float(vxk[1].time), vxk[0].min, vxk[0].max, vxk[1].min, vxk[1].max};
        velocityY = {float(vyk[0].time), float(vyk[1].time), vyk[0].min, vyk[0].max, vyk[1].min, vyk[1].max};
        const auto& rk = static_cast<const CEffectUnitRotation1Action*>(a[3])->m_Track.m_Keys;
        spin = {float(rk[0].time), float(rk[1].time), rk[0].min, rk[0].max, rk[1].min, rk[1].max};
        const auto& tk = static_cast<const CEffectUnitUVIncAction*>(a[4])->m_Track.m_Keys;
        uvU = {float(tk[0].time), float(tk[1].time), tk[0].u, tk[0].u, tk[1].u, tk[1].u};
        uvV = {float(tk[0].time), float(tk[1].time), tk[0].v, tk[0].v, tk[1].v, tk[1].v};
    }
};

void BM_HandWrittenSoaStep10k(benchmark::State& state) {
    Fixture f;
    const Tracks tracks(f.res);
    Soa s(kUnits);
    // kDt and kFrame are ten times the 16 ms step and the fixture's m_FrameTime of 50, so their
    // ratio is unchanged: a texture frame lasts 500 / 160, a little over three steps.
    constexpr std::uint32_t kStepMs = 16, kFrame = 500, kDt = 160;
    const float step = float(kStepMs);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kUnits; ++i) {
            // Age wraps at the end of life: 59990 + 16 = 60006 becomes 6. The sum is made in 32
            // bits before it is narrowed, and the lower bound of 1 keeps a zero life from dividing
            // by zero.
            s.age[i] = std::uint16_t((std::uint32_t(s.age[i]) + kStepMs) % std::max<std::uint32_t>(s.life[i], 1));
            const float t = float(s.age[i]);
            s.cr[i] = byte(tracks.colour[0].at(t, s.r4[i]));
            s.cg[i] = byte(tracks.colour[1].at(t, s.r4[i]));
            s.cb[i] = byte(tracks.colour[2].at(t, s.r4[i]));
            s.ca[i] = byte(tracks.colour[3].at(t, s.r4[i]));
            const float uw = tracks.uniform.at(t, 0);
            // The uniform weight pulls the y and z picks towards the x pick. At weight 1 all three
            // axes share r5x; at 0 each uses its own number. The fixture's weight falls from 1 to
            // 0 over the life, so at age 30000 the picks are mixed half and half.
            const float qx = s.r5x[i] * (1 - uw) + s.r5x[i] * uw, qy = s.r5y[i] * (1 - uw) + s.r5x[i] * uw,
                        qz = s.r5z[i] * (1 - uw) + s.r5x[i] * uw;
            s.sx[i] = tracks.scale[0].at(t, qx);
            s.sy[i] = tracks.scale[1].at(t, qy);
            s.sz[i] = tracks.scale[2].at(t, qz);
            // Velocity is read 8 ms early, never before the first key.
            const float tv = float(std::max(int(s.age[i]) - 8, 0));
            s.vx[i] = tracks.velocityX.at(tv, s.r1x[i]);
            s.vy[i] = tracks.velocityY.at(tv, s.r1y[i]);
            s.vz[i] = 0;
            s.angle[i] += step * tracks.spin.at(t, s.r2[i]);
            float whole;
            // modf keeps the fraction, so the offset stays below 1 however long the run lasts:
            // 0.995 + 0.01 leaves about 0.005. The track value is an increment per step and is not
            // multiplied by the step length.
            s.u[i] = std::modf(s.u[i] + tracks.uvU.at(t, 0), &whole);
            s.v[i] = std::modf(s.v[i] + tracks.uvV.at(t, 0), &whole);
            if (s.age[i] >= s.delay[i]) {
                s.delay[i] = 0;
                std::uint32_t e = s.elapsed[i];
                // Time gathered in earlier steps is spent before this step's share is added. The
                // stored value runs 160, 320, 480, 640; the next step then advances one frame,
                // keeps 140 and stores 300. It cannot pass 499 + 160 = 659, well inside 16 bits.
                if (e >= kFrame) {
                    const std::uint32_t n = e / kFrame;
                    s.frame[i] = std::uint8_t((s.frame[i] + n) % 16);
                    e -= n * kFrame;
                }
                s.elapsed[i] = std::uint16_t(e + kDt);
            }
            // Position moves after the velocity arrays are rewritten, so each step uses the
            // velocity of its own age.
            s.px[i] += s.vx[i] * step;
            s.py[i] += s.vy[i] * step;
            s.pz[i] += s.vz[i] * step;
        }
        // Exposing the position array and then clobbering memory obliges the compiler to carry out
        // its writes in every iteration.
        benchmark::DoNotOptimize(s.px.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(BM_HandWrittenSoaStep10k);

}  // namespace
