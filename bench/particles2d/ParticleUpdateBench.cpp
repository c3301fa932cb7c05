// One time step of 10,000 live particles: the quad twin's update (gravity motion, colours,
// sizes, rotation, then the quad corners and colours) against a plain structure-of-arrays loop
// doing the same motion and corner math, with double and with float sine and cosine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "particles2d/ParticleSystemQuadProxy.h"

namespace engine {
namespace {

// Two setups step by the same fixed kDt and report particles per second, so their rates compare
// directly. fill asks the twin for its particles once and then stops emission, while Plain starts
// from constants and plainStep advances it with a sine and cosine passed in as a callable. State
// carries over between iterations, so each step continues the motion of the one before.
constexpr int kParticles = 10000;
constexpr float kDt = 1.0f / 60;

void fill(ParticleSystemQuadProxy& twin) {
    twin.allocate(kParticles, 0, true);
    ParticleParams p;
    // Long enough that no particle expires during a run: floats near 1e9 are 64 apart, so taking
    // 1/60 away leaves the value unchanged.
    p.life = 1e9f;
    p.startSize = 8, p.endSize = 24;
    p.startColor = {1, 0.5f, 0.25f, 1}, p.endColor = {0, 0.5f, 1, 0};
    p.startSpin = 0, p.endSpin = 1e6f;
    p.angleVar = 180;
    twin.applyParams(p);
    twin.gravity = {0, -10};
    twin.speed = 30, twin.radialAccel = 2, twin.tangentialAccel = 1;
    twin.positionType = kParticleGrouped;
    // One second at this rate asks for 1e9 particles, far more than the 10,000 allocated, so one
    // untimed update can fill the pool. The rate must drop to 0 afterwards, or the timed steps
    // would include emission.
    twin.emissionRate = 1e9f;
    twin.update(1.0f, Mat4(), {0, 0}, {1, 1, 1, 1});
    twin.emissionRate = 0;
}

void TwinUpdateWithQuads(benchmark::State& state) {
    ParticleSystemQuadProxy twin(nullptr);
    fill(twin);
    for (auto _ : state) {
        twin.update(kDt, Mat4(), {0, 0}, {1, 1, 1, 1});
        benchmark::DoNotOptimize(twin.quads());
    }
    state.SetItemsProcessed(state.iterations() * twin.particleCount);
}
BENCHMARK(TwinUpdateWithQuads);

// The same quantities in plain arrays, one loop per step as the twin runs them.
struct Plain {
    std::vector<float> x, y, dx, dy, radial, tangential, r, g, b, a, dr, dg, db, da, size, dsize, rot, drot, ttl;
    std::vector<V3F_C4B_T2F_Quad> quads;
    explicit Plain(int n)
        : x(n, 1), y(n, 2), dx(n, 3), dy(n, 4), radial(n, 2), tangential(n, 1), r(n, 1), g(n, 0.5f), b(n, 0.25f),
          a(n, 1), dr(n, -1e-6f), dg(n, 0), db(n, 1e-6f), da(n, -1e-6f), size(n, 8), dsize(n, 1e-6f), rot(n, 0),
          drot(n, 0.5f), ttl(n, 1e9f), quads(n) {}
};

template <class Trig>
void plainStep(Plain& p, Trig trig) {
    const int n = int(p.x.size());
    for (int i = 0; i < n; ++i) p.ttl[i] -= kDt;
    for (int i = 0; i < n; ++i) {
        const float length = std::sqrt(p.x[i] * p.x[i] + p.y[i] * p.y[i]);
        // A particle at the origin has no direction, so below the threshold both parts are 0
        // instead of a division by zero.
        const float rx = length >= 2e-37f ? p.x[i] / length : 0, ry = length >= 2e-37f ? p.y[i] / length : 0;
        // The tangential direction is the radial one turned a quarter left, (-ry, rx). From x = 1,
        // y = 2, dx gains 0.894 - 0.894 = 0 and dy gains (1.789 + 0.447 - 10) / 60 = -0.129. The
        // position lines below use the velocity already changed here.
        p.dx[i] += (rx * p.radial[i] - ry * p.tangential[i]) * kDt;
        p.dy[i] += (ry * p.radial[i] + rx * p.tangential[i] - 10) * kDt;
        p.x[i] += p.dx[i] * kDt;
        p.y[i] += p.dy[i] * kDt;
    }
    for (auto [value, delta] : {std::pair{&p.r, &p.dr}, {&p.g, &p.dg}, {&p.b, &p.db}, {&p.a, &p.da}})
        for (int i = 0; i < n; ++i) (*value)[i] = std::clamp((*value)[i] + (*delta)[i] * kDt, 0.0f, 1.0f);
    for (int i = 0; i < n; ++i) p.size[i] = std::max(0.0f, p.size[i] + p.dsize[i] * kDt);
    for (int i = 0; i < n; ++i) p.rot[i] += p.drot[i] * kDt;
    for (int i = 0; i < n; ++i) {
        const float h = p.size[i] * 0.5f;
        float c, s;
        // The minus sign makes positive degrees turn clockwise: at 90, c = 0 and s = -1, so with h
        // = 4 the bottom-left corner moves to (-4, 4) from the centre.
        trig(-p.rot[i] * 0.017453292f, c, s);
        V3F_C4B_T2F_Quad& q = p.quads[i];
        q.bl.x = -h * c + h * s + p.x[i], q.bl.y = -h * s - h * c + p.y[i];
        q.br.x = h * c + h * s + p.x[i], q.br.y = h * s - h * c + p.y[i];
        q.tr.x = h * c - h * s + p.x[i], q.tr.y = h * s + h * c + p.y[i];
        q.tl.x = -h * c - h * s + p.x[i], q.tl.y = -h * s + h * c + p.y[i];
        // Truncates, so 0.5 gives 127; the clamp above keeps the product within 0 to 255.
        const auto byte = [](float v) { return std::uint8_t(std::int32_t(v * 255.0f)); };
        for (V3F_C4B_T2F* v : {&q.tl, &q.bl, &q.tr, &q.br})
            v->r = byte(p.r[i]), v->g = byte(p.g[i]), v->b = byte(p.b[i]), v->a = byte(p.a[i]);
    }
}

void PlainLoopDoubleTrig(benchmark::State& state) {
    Plain p(kParticles);
    for (auto _ : state) {
        plainStep(p, [](float t, float& c, float& s) { c = float(std::cos(double(t))), s = float(std::sin(double(t))); });
        benchmark::DoNotOptimize(p.quads.data());
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(PlainLoopDoubleTrig);

void PlainLoopFloatTrig(benchmark::State& state) {
    Plain p(kParticles);
    for (auto _ : state) {
        plainStep(p, [](float t, float& c, float& s) { c = std::cos(t), s = std::sin(t); });
        benchmark::DoNotOptimize(p.quads.data());
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(PlainLoopFloatTrig);

}  // namespace
}  // namespace engine
