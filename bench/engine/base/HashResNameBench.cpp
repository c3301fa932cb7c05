/*
 * Measures the throughput of HashResName on 64 prepared names per iteration, for three name
 * lengths.
 */
#include "engine/base/HashResName.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_HashResName(benchmark::State& state) {
    const size_t length = size_t(state.range(0));
    std::vector<std::string> names;
    // The appended index keeps names distinct once the letters repeat after 26; at length 8 they
    // take 9 or 10 bytes, 630 in all.
    for (int i = 0; i < 64; ++i) names.push_back(std::string(length, char('a' + i % 26)) + std::to_string(i));
    size_t bytes = 0;
    for (const auto& n : names) bytes += n.size();
    for (auto _ : state)
        for (const auto& n : names) benchmark::DoNotOptimize(engine::HashResName(n.c_str()));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_HashResName)->Arg(8)->Arg(32)->Arg(256);

}  // namespace
