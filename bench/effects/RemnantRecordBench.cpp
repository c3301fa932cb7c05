// One frame of after-images: 50 remnants of a 3-mesh sprite with 60-bone palettes (180 rows of
// four floats per mesh), each mesh copy writing its record 99 with a changed palette into a
// command buffer; against the anchor, a plain memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "effects/BatchRecords.h"
#include "effects/ModelRemnants.h"
#include "engine/base/CommandBuffer.h"

namespace {

using namespace Eff3D;

constexpr int kRemnants = 50;
constexpr int kMeshes = 3;
constexpr int kRows = 3 * 60;
constexpr std::size_t kFrameBytes =
    std::size_t(kRemnants) * kMeshes * RemnantDrawRecord::sizeFor(kRows, true);

struct Fixture {
    Fixture() {
        std::vector<engine::Vec4> rows(kRows);
        for (int r = 0; r < kRows; ++r) rows[std::size_t(r)] = {float(r), 1, 2, 3};
        // Kept for the whole run: no director here to delete them.
        for (int i = 0; i < kRemnants * kMeshes; ++i) {
            auto* item = new RemnantMeshCommandItem();
            item->setPalette(rows.data(), rows.size());
            items.push_back(item);
        }
    }
    std::vector<RemnantMeshCommandItem*> items;
    engine::ZQCommandBuffer commands{"bench"};
};

void BM_RemnantRecords50x3(benchmark::State& state) {
    Fixture f;
    const engine::Mat4 world = engine::Mat4::translation(1, 2, 3);
    const engine::Vec4 colour{1, 0.5f, 0.25f, 1};
    for (auto _ : state) {
        for (RemnantMeshCommandItem* item : f.items) {
            item->paletteDirty = true;  // a pose captured every frame
            item->draw(f.commands, world, true, colour);
        }
        if (f.commands.getUsedSize() != kFrameBytes) state.SkipWithError("unexpected record bytes");
        benchmark::ClobberMemory();
        f.commands.reset();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFrameBytes));
}
BENCHMARK(BM_RemnantRecords50x3)->Unit(benchmark::kMicrosecond);

void BM_MemcpyRemnantBytes50x3(benchmark::State& state) {
    std::vector<std::uint8_t> from(kFrameBytes, 1), to(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFrameBytes));
}
BENCHMARK(BM_MemcpyRemnantBytes50x3)->Unit(benchmark::kMicrosecond);

}  // namespace
