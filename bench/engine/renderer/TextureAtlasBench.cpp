// Record 19 of a 10,000-quad atlas (the whole array written into the command buffer) beside
// the anchor: memcpy of the same bytes into a buffer of that size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/base/CommandBuffer.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureAtlasRecords.h"

namespace {

using namespace engine;

constexpr int kQuads = 10000;

void BM_AtlasRecord19(benchmark::State& state) {
    auto* atlas = new TextureAtlas();
    atlas->initWithTexture(nullptr, kQuads, false);
    for (int i = 0; i < kQuads; ++i) atlas->getQuads()[i].tl.x = float(i);
    ZQCommandBuffer buffer("GameThread");
    for (auto _ : state) {
        // One quad changes per pass, so the array is never the same twice.
        atlas->getQuads()[0].tl.y += 1;
        atlas->postQuads(buffer);
        benchmark::DoNotOptimize(buffer.getUsedSize());
        // Each pass writes its record into an emptied buffer; without the reset the records would
        // pile up over the iterations.
        buffer.reset();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kQuads * int64_t(sizeof(V3F_C4B_T2F_Quad)));
}
BENCHMARK(BM_AtlasRecord19);

void BM_AnchorMemcpyOfTheQuads(benchmark::State& state) {
    std::vector<V3F_C4B_T2F_Quad> quads(kQuads);
    // Sized for the whole record, since the copy below starts at the record's quad offset and not
    // at byte 0.
    std::vector<unsigned char> out(TextureAtlasQuadsRecord::sizeFor(kQuads));
    for (auto _ : state) {
        quads[0].tl.y += 1;
        std::memcpy(out.data() + TextureAtlasQuadsRecord::kQuads, quads.data(), quads.size() * sizeof quads[0]);
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the copied bytes as read, so the memcpy cannot be dropped.
        benchmark::ClobberMemory();
    }
    // Counts the quad bytes alone, exactly as the atlas benchmark does, so the two throughputs
    // compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * kQuads * int64_t(sizeof(V3F_C4B_T2F_Quad)));
}
BENCHMARK(BM_AnchorMemcpyOfTheQuads);

}  // namespace

BENCHMARK_MAIN();
