// Scheduler::update with 10,000 timers: spread over targets or on one target, firing every
// frame or waiting for a long interval.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/base/DeleteQueue.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"

namespace {

constexpr int kTimers = 10000;

void runUpdates(benchmark::State& state, bool oneTarget, float interval) {
    auto* scheduler = new engine::Scheduler();
    std::vector<int> targets(oneTarget ? 1 : kTimers);
    long long triggers = 0;
    for (int i = 0; i < kTimers; ++i) {
        void* target = &targets[oneTarget ? 0 : static_cast<std::size_t>(i)];
        scheduler->schedule([&triggers](float) { ++triggers; }, target, interval, false,
                            "timer" + std::to_string(i));
    }
    for (auto _ : state) scheduler->update(1.0f / 60.0f);
    benchmark::DoNotOptimize(triggers);
    state.counters["triggers/update"] =
        static_cast<double>(triggers) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kTimers);
    scheduler->release();
    engine::getDeleteQueue().purge();
}

void BM_SchedulerUpdate_10kTargets_FireEveryFrame(benchmark::State& state) {
    runUpdates(state, false, 0.0f);
}
void BM_SchedulerUpdate_10kTargets_Waiting(benchmark::State& state) {
    runUpdates(state, false, 1000.0f);
}
void BM_SchedulerUpdate_OneTarget10kTimers_FireEveryFrame(benchmark::State& state) {
    runUpdates(state, true, 0.0f);
}

}  // namespace

BENCHMARK(BM_SchedulerUpdate_10kTargets_FireEveryFrame);
BENCHMARK(BM_SchedulerUpdate_10kTargets_Waiting);
BENCHMARK(BM_SchedulerUpdate_OneTarget10kTimers_FireEveryFrame);
