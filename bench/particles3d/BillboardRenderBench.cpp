// The billboard renderer drawing 5,000 particles as the program does each frame: the quads
// built from the camera's axes and written, with the draw, into the command buffer (records 86,
// 88 and 84), against a hand-written loop writing the same vertices and indices and copying
// them as the records would.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/base/CommandBuffer.h"
#include "engine/base/Director.h"
#include "particles3d/PUParticle3DQuadRender.h"
#include "particles3d/ParticleSystem3D.h"

namespace engine {
namespace {

constexpr int kParticles = 5000;

class BenchSystem : public ParticleSystem3D {
public:
    BenchSystem() {
        setParticleQuota(kParticles);
        getParticlePool().setQuota(kParticles);
        for (int i = 0; i < kParticles; ++i) {
            PUParticle3D* p = getParticlePool().take();
            p->position = {float(i % 100), float(i / 100), float(i % 7)};
            p->width = 2 + float(i % 5), p->height = 3;
            p->color = {1, 0.5f, 0.25f, 1};
        }
    }
    int getAliveParticleCount() const override { return kParticles; }
};

void BillboardRenderWithRecords(benchmark::State& state) {
    auto* system = new BenchSystem();
    PUParticle3DQuadRender* render = PUParticle3DQuadRender::create();
    system->setRender(render);
    ZQCommandBuffer& buffer = *Director::getInstance()->getCommandBuffer();
    const Mat4 transform;
    for (auto _ : state) {
        buffer.reset();
        render->render(transform, system);
        benchmark::DoNotOptimize(buffer.getUsedSize());
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
    buffer.reset();
    system->release();
}
BENCHMARK(BillboardRenderWithRecords);

// The point billboards of a camera without rotation, written by hand, then the copies the
// records make.
void HandWrittenQuadsAndCopies(benchmark::State& state) {
    BenchSystem system;
    const std::vector<PUParticle3D*>& particles = system.getParticlePool().active();
    std::vector<Particle3DVertex> vertices(4 * kParticles);
    std::vector<std::uint16_t> indices(6 * kParticles);
    std::vector<std::uint8_t> records(24 + vertices.size() * 36 + 24 + indices.size() * 2 + 116);
    const Vec3 right{1, 0, 0}, up{0, 1, 0};
    for (auto _ : state) {
        std::uint32_t v = 0;
        std::size_t i = 0;
        for (const PUParticle3D* p : particles) {
            const Vec3 hw = right * (0.5f * p->width), hh = up * (0.5f * p->height);
            vertices[v] = {p->position - hw - hh, p->lbUV, p->color};
            vertices[v + 1] = {p->position + hw - hh, {p->rtUV.x, p->lbUV.y}, p->color};
            vertices[v + 2] = {p->position - hw + hh, {p->lbUV.x, p->rtUV.y}, p->color};
            vertices[v + 3] = {p->position + hw + hh, p->rtUV, p->color};
            const std::uint16_t q[6] = {std::uint16_t(v), std::uint16_t(v + 1), std::uint16_t(v + 3),
                                        std::uint16_t(v), std::uint16_t(v + 3), std::uint16_t(v + 2)};
            std::memcpy(&indices[i], q, sizeof q);
            v += 4, i += 6;
        }
        std::memcpy(records.data() + 24, vertices.data(), vertices.size() * 36);
        std::memcpy(records.data() + 48 + vertices.size() * 36, indices.data(), indices.size() * 2);
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(HandWrittenQuadsAndCopies);

}  // namespace
}  // namespace engine

