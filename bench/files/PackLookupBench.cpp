// A lookup over 32 loaded packs of 100,000 entries each: a hash plus one binary search per pack.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "BenchFixtures.h"
#include "files/PathHash.h"
#include "files/pack/PackManager.h"

namespace engine::bench {
namespace {

constexpr int kPacks = 32;
constexpr int kEntries = 100000;

// Used for both building and looking up, so the names agree: entryName(31, 97) gives
// "pack31/res/file97.png".
std::string entryName(int pack, int i) { return "pack" + std::to_string(pack) + "/res/file" + std::to_string(i) + ".png"; }

void loadBigPackSet() {
    // The benchmark library may call a benchmark function several times, and two benchmarks share
    // this set, so the costly build is guarded to happen once.
    static bool built = false;
    if (!built) {
        std::vector<std::string> paths;
        for (int p = 0; p < kPacks; ++p) {
            std::vector<test::PackItem> entries;
            entries.reserve(kEntries);
            // Names that collide by hash would be one entry; the packs keep unique ids.
            for (int i = 0; i < kEntries; ++i) entries.push_back({HashResPath(entryName(p, i)), {1}, 1, 0});
            // Sorting by id puts equal ids next to each other, which std::unique needs because it
            // drops adjacent duplicates only.
            std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
            entries.erase(std::unique(entries.begin(), entries.end(),
                                      [](const auto& a, const auto& b) { return a.id == b.id; }),
                          entries.end());
            paths.push_back(benchFolder() + "lookup" + std::to_string(p) + ".pak");
            test::writeFile(paths.back(), test::packFile(std::move(entries)));
        }
        // The packs go in by ascending number, so pack 31 is the last of the list.
        CPackManager::instance().LoadPacks(paths);
        built = true;
    }
}

// Looks the 1024 names up one after another, round and round.
void lookUpInTurn(benchmark::State& state, const std::vector<std::string>& names) {
    size_t n = 0;
    for (auto _ : state) {
        PackEntryInfo info;
        // The mask wraps the index, 1023 being followed by 0. It needs a list of exactly 1024
        // names, a power of two.
        benchmark::DoNotOptimize(CPackManager::instance().FindEntry(names[n++ & 1023], info));
    }
}

void BM_LookupHitInLastPack(benchmark::State& state) {
    loadBigPackSet();
    std::vector<std::string> names;
    // The step of 97 spreads the names over the pack. The highest index is 1023 * 97 = 99,231,
    // below 100,000, so every name was packed.
    for (int i = 0; i < 1024; ++i) names.push_back(entryName(kPacks - 1, i * 97));
    lookUpInTurn(state, names);
}
BENCHMARK(BM_LookupHitInLastPack);

void BM_LookupMissInAllPacks(benchmark::State& state) {
    loadBigPackSet();
    std::vector<std::string> names;
    // No packed name starts with "absent", so these lookups are meant to find nothing in any of
    // the packs.
    for (int i = 0; i < 1024; ++i) names.push_back("absent/res/file" + std::to_string(i) + ".png");
    lookUpInTurn(state, names);
}
BENCHMARK(BM_LookupMissInAllPacks);

void BM_HashResPathOnly(benchmark::State& state) {
    // Built outside the loop, so that only the hash is timed. This is the share of a lookup that
    // does not depend on the number of packs.
    const std::string name = entryName(31, 12345);
    for (auto _ : state) benchmark::DoNotOptimize(HashResPath(name));
}
BENCHMARK(BM_HashResPathOnly);

}  // namespace
}  // namespace engine::bench
