// Scheduler::update with 10,000 timers: spread over targets or on one target, firing every
// frame or waiting for a long interval; and 10,000 waiting timers of spread intervals, a few
// due each frame, against a hand-written heap of due frames making the same callbacks (the
// scheduler also held to SSE2 and to AVX vectors).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/DeleteQueue.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "engine/base/TimerLanes.h"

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

// A frame of 1/64 s and intervals of whole frames keep every timer's float sums exact, so the
// frame a timer fires on follows from counting frames, as the heap does.
constexpr float kFrame = 1.0f / 64.0f;

// Timer i waits 10 to 57 seconds; about five are due in a frame.
std::int64_t intervalFrames(int i) { return 640 + (i * 37) % 3000; }

struct Call {
    int timer;
    float dt;
    bool operator==(const Call&) const = default;
};

// Each timer's callback notes its index and argument.
std::vector<engine::SchedulerFunc> callbacks(std::vector<Call>& calls) {
    std::vector<engine::SchedulerFunc> result;
    for (int i = 0; i < kTimers; ++i) result.emplace_back([&calls, i](float dt) { calls.push_back({i, dt}); });
    return result;
}

class EngineTimers {
public:
    explicit EngineTimers(const std::vector<engine::SchedulerFunc>& callbacks) : targets_(kTimers) {
        for (int i = 0; i < kTimers; ++i)
            scheduler_->schedule(callbacks[static_cast<std::size_t>(i)], &targets_[static_cast<std::size_t>(i)],
                                 static_cast<float>(intervalFrames(i)) * kFrame, false, "timer" + std::to_string(i));
    }
    ~EngineTimers() {
        scheduler_->release();
        engine::getDeleteQueue().purge();
    }
    void update() { scheduler_->update(kFrame); }

private:
    engine::Scheduler* scheduler_ = new engine::Scheduler();
    std::vector<int> targets_;
};

// Due frame, then timer index: timers due in one frame fire in the order they were scheduled,
// as the scheduler walks its targets.
class HeapTimers {
public:
    explicit HeapTimers(const std::vector<engine::SchedulerFunc>& callbacks) : callbacks_(callbacks) {
        std::vector<Entry> entries;
        for (int i = 0; i < kTimers; ++i) entries.push_back({intervalFrames(i), i});
        due_ = Heap(std::greater<>(), std::move(entries));
    }
    // The scheduler's first update starts the timers' clocks; frames count from it.
    void update() {
        while (due_.top().first <= frame_) {
            auto [frame, timer] = due_.top();
            due_.pop();
            const std::int64_t interval = intervalFrames(timer);
            callbacks_[static_cast<std::size_t>(timer)](static_cast<float>(interval) * kFrame);
            due_.push({frame + interval, timer});
        }
        ++frame_;
    }

private:
    using Entry = std::pair<std::int64_t, int>;
    using Heap = std::priority_queue<Entry, std::vector<Entry>, std::greater<>>;
    const std::vector<engine::SchedulerFunc>& callbacks_;
    Heap due_;
    std::int64_t frame_ = 0;
};

// The calls of the first 8,000 frames (each timer fires two to twelve times).
template <class Timers>
std::vector<Call> callsOver8000Frames() {
    std::vector<Call> calls;
    const auto functions = callbacks(calls);
    Timers timers(functions);
    for (int frame = 0; frame < 8000; ++frame) timers.update();
    return calls;
}

template <class Timers>
void waitingTimers(benchmark::State& state) {
    const std::vector<Call> engineCalls = callsOver8000Frames<EngineTimers>();
    if (engineCalls.size() < 10000 || engineCalls != callsOver8000Frames<HeapTimers>())
        return state.SkipWithError("the heap's callbacks differ from the scheduler's");
    std::vector<Call> calls;
    calls.reserve(1 << 20);
    const auto functions = callbacks(calls);
    Timers timers(functions);
    for (auto _ : state) {
        timers.update();
        if (calls.size() > (1 << 19)) calls.clear();
    }
    state.SetItemsProcessed(state.iterations() * kTimers);
}

void BM_SchedulerUpdate_10kWaitingTimers_Scheduler(benchmark::State& state) { waitingTimers<EngineTimers>(state); }
void BM_SchedulerUpdate_10kWaitingTimers_HandWrittenHeap(benchmark::State& state) { waitingTimers<HeapTimers>(state); }

// The scheduler's pass over its timers held to narrower vectors than the processor has.
void waitingTimersWith(benchmark::State& state, engine::TimerLanes::Vectors vectors) {
    if (!engine::TimerLanes::supports(vectors)) return state.SkipWithError("the processor lacks these vectors");
    engine::TimerLanes::use(vectors);
    waitingTimers<EngineTimers>(state);
    engine::TimerLanes::use(engine::TimerLanes::widest());
}
void BM_SchedulerUpdate_10kWaitingTimers_Scheduler_Sse2(benchmark::State& state) {
    waitingTimersWith(state, engine::TimerLanes::Vectors::Sse2);
}
void BM_SchedulerUpdate_10kWaitingTimers_Scheduler_Avx(benchmark::State& state) {
    waitingTimersWith(state, engine::TimerLanes::Vectors::Avx);
}

}  // namespace

BENCHMARK(BM_SchedulerUpdate_10kWaitingTimers_Scheduler);
BENCHMARK(BM_SchedulerUpdate_10kWaitingTimers_HandWrittenHeap);
BENCHMARK(BM_SchedulerUpdate_10kWaitingTimers_Scheduler_Sse2);
BENCHMARK(BM_SchedulerUpdate_10kWaitingTimers_Scheduler_Avx);
BENCHMARK(BM_SchedulerUpdate_10kTargets_FireEveryFrame);
BENCHMARK(BM_SchedulerUpdate_10kTargets_Waiting);
BENCHMARK(BM_SchedulerUpdate_OneTarget10kTimers_FireEveryFrame);
