// The exponential-in curve over a frame's worth of progress values, against the anchor: the
// same power written by hand, without the ends the curve keeps exact.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/2d/ActionEase.h"

namespace {

const std::vector<float>& progress() {
    static const std::vector<float> values = [] {
        std::vector<float> v;
        for (int i = 0; i <= 1000; ++i) v.push_back(static_cast<float>(i) / 1000.0f);
        return v;
    }();
    return values;
}

void ExponentialIn(benchmark::State& state) {
    for (auto _ : state)
        for (float t : progress()) benchmark::DoNotOptimize(engine::ease::exponentialIn(t));
}
BENCHMARK(ExponentialIn);

void HandWrittenPower(benchmark::State& state) {
    for (auto _ : state)
        for (float t : progress()) benchmark::DoNotOptimize(std::pow(2.0f, 10 * (t - 1)) - 0.001f);
}
BENCHMARK(HandWrittenPower);

}  // namespace
