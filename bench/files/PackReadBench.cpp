// Reading a 10 MiB pack entry through the file layer against the same bytes from a plain file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "BenchFixtures.h"
#include "files/FileLayer.h"
#include "files/PathHash.h"
#include "files/pack/PackManager.h"

namespace engine::bench {
namespace {

constexpr size_t kEntrySize = 10u << 20;

// Generated once and shared, so the pack entries and the plain file hold identical bytes.
const Bytes& content() {
    static const Bytes bytes = resourceLikeBytes(kEntrySize);
    return bytes;
}

// Writes the files and loads the pack on the first call only. Every benchmark here calls it before
// timing, so they can run in any order or alone.
void loadReadPack() {
    static bool built = false;
    if (built) return;
    const Bytes& plain = content();
    // Both entries decode to the same content: one is stored as it is, the other compressed with
    // brotli and then XORed.
    test::writeFile(benchFolder() + "read.pak",
                    test::packFile({{HashResPath("big/plain.bin"), plain, static_cast<uint32_t>(plain.size()), 0},
                                    test::xorBrotliItem("big/brotli.bin", plain)}));
    test::writeFile(benchFolder() + "plain.bin", plain);
    CPackManager::instance().LoadPacks({benchFolder() + "read.pak"});
    built = true;
}

void readEntry(benchmark::State& state, const char* name) {
    loadReadPack();
    for (auto _ : state) {
        ICCFile* file = CCf_OpenFile(name, "rb");
        uint8_t* buffer = file->GetBuffer(false);
        benchmark::DoNotOptimize(buffer);
        // The loop frees the buffer itself after the file is closed, so the file has to let go of
        // it first. That is why the reset comes before the close, and the free comes last.
        file->ResetMembers();
        CCf_CloseFile(file);
        std::free(buffer);
    }
    // Counts the decoded size for the compressed entry too, so the figure is content delivered and
    // not bytes read from the pack.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kEntrySize));
}

void BM_PackEntryPlain10MiB(benchmark::State& state) { readEntry(state, "big/plain.bin"); }
BENCHMARK(BM_PackEntryPlain10MiB)->Unit(benchmark::kMillisecond);

void BM_PackEntryXorBrotli10MiB(benchmark::State& state) { readEntry(state, "big/brotli.bin"); }
BENCHMARK(BM_PackEntryXorBrotli10MiB)->Unit(benchmark::kMillisecond);

void BM_PlainFile10MiB(benchmark::State& state) {
    loadReadPack();
    const std::string path = benchFolder() + "plain.bin";
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        // Allocated and freed in every pass, as the entry reads do, so that both sides pay for a
        // new 10 MiB buffer.
        auto* buffer = static_cast<uint8_t*>(std::malloc(kEntrySize + 1));
        benchmark::DoNotOptimize(std::fread(buffer, 1, kEntrySize, f));
        std::fclose(f);
        std::free(buffer);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kEntrySize));
}
BENCHMARK(BM_PlainFile10MiB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine::bench
