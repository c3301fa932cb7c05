// The scheduler's timers against a plain model of them: every timer stepped one by one in walk
// order, as a per-timer loop does. Random timers (intervals, delays, repeats, scales, paused
// targets, compensated or not) under varied frame times, with triggers that unschedule,
// schedule, pause, resume, change intervals and scales of themselves and others, step timers
// by hand and read other timers' elapsed times; the calls, the values read and every timer's
// elapsed time and trigger count after each frame (or after a random few, so that waiting
// timers go many frames unread) must be the same bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/DeleteQueue.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"

using namespace engine;

namespace {

constexpr int kTargets = 24;
constexpr std::uint32_t kForever = Timer::kRepeatForever;

std::uint64_t mix(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    std::uint64_t x = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull) * 0xBF58476D1CE4E5B9ull ^
                      (c + 0x85EBCA77C2B2AE63ull) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    x *= 0xD6E8FEB86659FD93ull;
    return x ^ (x >> 32);
}

template <class T, std::size_t N>
T pick(const T (&values)[N], std::uint64_t h) {
    return values[h % N];
}

struct Spec {
    float interval;
    std::uint32_t repeat;
    float delay;
    float scale;
    bool ignore;
    bool compensate;
    int target;
    bool pausedIfNew;
};

Spec randomSpec(std::uint64_t h) {
    static const float intervals[] = {0.0f, 0.005f, 0.009f, 0.0095f, 1.0f / 60.0f, 0.05f, 0.1f,
                                      0.25f, 1.0f / 3.0f, 0.5f, 0.7f, 1.0f, 2.5f, 4.0f};
    static const float delays[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.2f, 1.0f / 60.0f, 1.5f, 0.05f};
    static const std::uint32_t repeats[] = {kForever, kForever, kForever, kForever, 0, 1, 3, 10};
    static const float scales[] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 2.0f, 0.0f};
    return {pick(intervals, h), pick(repeats, h >> 8), pick(delays, h >> 16), pick(scales, h >> 24),
            (h >> 32) % 8 == 0, (h >> 36) % 6 != 0, static_cast<int>((h >> 40) % kTargets),
            (h >> 48) % 10 == 0};
}

struct Entry {
    int kind;  // 0 trigger, 1 value read in a trigger, 2 state after a frame
    int id;
    std::uint32_t value;
    std::uint32_t times;
    bool operator==(const Entry&) const = default;
};

std::string describe(const Entry& e) {
    static const char* kinds[] = {"trigger", "read", "state"};
    return std::string(kinds[e.kind]) + " of timer " + std::to_string(e.id) + ": " +
           std::to_string(std::bit_cast<float>(e.value)) + " / " + std::to_string(e.times);
}

// One way of running the timers: the scheduler, or the model.
class Side {
public:
    virtual ~Side() = default;
    virtual void schedule(int id, const Spec& spec) = 0;
    virtual void unschedule(int id) = 0;
    virtual void unscheduleAll(int target) = 0;
    virtual void pause(int target) = 0;
    virtual void resume(int target) = 0;
    virtual bool scheduled(int id) const = 0;
    virtual float elapsed(int id) const = 0;
    virtual std::uint32_t times(int id) const = 0;
    virtual void setInterval(int id, float interval) = 0;
    virtual void setScale(int id, float scale) = 0;
    virtual void setIgnore(int id, bool ignore) = 0;
    virtual void setCompensate(int id, bool compensate) = 0;
    virtual void setSchedulerScale(float scale) = 0;
    virtual void stepByHand(int id, float dt) = 0;
    virtual void update(float dt) = 0;

    // Whether this update's states go into the log: every one, or one in `seldom` at random.
    bool logsStates() {
        const std::uint64_t update = updates++;
        return seldom <= 1 || mix(seldom, update, 11) % seldom == 0;
    }

    std::vector<Entry> log;
    std::map<int, std::uint64_t> triggerCounts;
    int nextId = 0;
    std::uint64_t seldom = 1;
    std::uint64_t updates = 0;
};

// What triggers and the frames between updates do, drawn from a hash so that both sides
// draw the same while they agree.
class Script {
public:
    // A quiet script's triggers only note their calls; a calm one's seldom do more.
    explicit Script(std::uint64_t seed, bool quiet = false, bool calm = false)
        : seed_(seed), quiet_(quiet), calm_(calm) {}

    void onTrigger(Side& side, int id, float dt) {
        side.log.push_back({0, id, std::bit_cast<std::uint32_t>(dt), 0});
        const std::uint64_t h = mix(seed_, static_cast<std::uint64_t>(id), side.triggerCounts[id]++);
        // Half the triggers (or most, when calm) do nothing more.
        if (quiet_ || h % (calm_ ? 16 : 2) != 1) return;
        act(side, h >> 4, id);
    }

    // One change from outside a trigger (self -1) or inside one.
    void act(Side& side, std::uint64_t h, int self) {
        const int other = side.nextId > 0 ? static_cast<int>((h >> 8) % static_cast<std::uint64_t>(side.nextId)) : -1;
        const int target = static_cast<int>((h >> 20) % kTargets);
        static const float intervals[] = {0.0f, 0.008f, 0.03f, 0.1f, 0.4f, 1.0f};
        static const float scales[] = {1.0f, 0.5f, 2.0f, 1.0f, 0.0f};
        const float value = pick(intervals, h >> 28);
        switch (h % 16) {
            case 0:
            case 1:
            case 2:
                if (other >= 0 && side.scheduled(other))
                    side.log.push_back({1, other, std::bit_cast<std::uint32_t>(side.elapsed(other)), side.times(other)});
                break;
            case 3:
                if (self >= 0 && side.scheduled(self)) side.unschedule(self);
                break;
            case 4:
                if (other >= 0 && side.scheduled(other)) side.unschedule(other);
                break;
            case 5:
                side.schedule(side.nextId++, randomSpec(mix(seed_, h, 7)));
                break;
            case 6:
                side.pause(target);
                break;
            case 7:
                side.resume(target);
                break;
            case 8: {
                const int whom = self >= 0 && (h >> 40) % 2 ? self : other;
                if (whom >= 0 && side.scheduled(whom)) side.setInterval(whom, value);
                break;
            }
            case 9:
                if (other >= 0 && side.scheduled(other)) side.setScale(other, pick(scales, h >> 32));
                break;
            case 10:
                if (other >= 0 && side.scheduled(other)) side.setIgnore(other, (h >> 36) % 2);
                break;
            case 11:
                if (other >= 0 && side.scheduled(other)) side.setCompensate(other, (h >> 36) % 3 != 0);
                break;
            case 12:
                side.setSchedulerScale(pick(scales, h >> 32));
                break;
            case 13:
                if ((h >> 44) % 4 == 0) side.unscheduleAll(target);
                break;
            case 14:
                // Stepping by hand from a trigger nests triggers; a few levels are enough.
                if (other >= 0 && other != self && side.scheduled(other) && depth_ < 3) {
                    ++depth_;
                    side.stepByHand(other, value);
                    --depth_;
                }
                break;
            default:
                break;
        }
    }

private:
    std::uint64_t seed_;
    bool quiet_;
    bool calm_;
    int depth_ = 0;
};

// ---- the scheduler ----

class ProbeTimer : public ScriptTimer {
public:
    ProbeTimer(Ref* target, int id, Script& script, Side& side, std::map<int, ProbeTimer*>& live)
        : ScriptTimer(target, ""), id_(id), script_(script), side_(side), live_(live) {
        live_[id_] = this;
    }
    ~ProbeTimer() override { live_.erase(id_); }
    void trigger(float dt) override { script_.onTrigger(side_, id_, dt); }
    void cancel() override { scheduler_->unscheduleScriptHandler(target_, this); }
    void* resolveCallable() const override { return callableOf(id_); }

    static void* callableOf(int id) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id + 1) * 16); }

private:
    int id_;
    Script& script_;
    Side& side_;
    std::map<int, ProbeTimer*>& live_;
};

class SchedulerSide : public Side {
public:
    explicit SchedulerSide(Script& script) : targets_(kTargets) {
        scheduler_->setScriptTimerFactory([this, &script](void* callable, const std::string&, Ref* target) -> ScriptTimer* {
            const int id = static_cast<int>(reinterpret_cast<std::uintptr_t>(callable) / 16) - 1;
            return new ProbeTimer(target, id, script, *this, live_);
        });
    }
    ~SchedulerSide() override {
        scheduler_->release();
        getDeleteQueue().purge();
    }

    void schedule(int id, const Spec& spec) override {
        ScriptTimer* timer = scheduler_->scheduleScriptFunc(ProbeTimer::callableOf(id), "", &targets_[spec.target],
                                                            spec.interval, spec.repeat, spec.delay, spec.pausedIfNew);
        timer->setTimeScale(spec.scale);
        timer->setIgnoreTimeScale(spec.ignore);
        timer->setCompensateLostTriggers(spec.compensate);
    }
    void unschedule(int id) override {
        ProbeTimer* timer = live_.at(id);
        scheduler_->unscheduleScriptHandler(timer->getTarget(), timer);
    }
    void unscheduleAll(int target) override { scheduler_->unscheduleAllForTarget(&targets_[target]); }
    void pause(int target) override { scheduler_->pauseTarget(&targets_[target]); }
    void resume(int target) override { scheduler_->resumeTarget(&targets_[target]); }
    bool scheduled(int id) const override {
        auto found = live_.find(id);
        return found != live_.end() &&
               scheduler_->isScriptScheduled(ProbeTimer::callableOf(id), "", found->second->getTarget());
    }
    float elapsed(int id) const override { return live_.at(id)->getElapsed(); }
    std::uint32_t times(int id) const override { return live_.at(id)->getTimesExecuted(); }
    void setInterval(int id, float interval) override { live_.at(id)->setInterval(interval); }
    void setScale(int id, float scale) override { live_.at(id)->setTimeScale(scale); }
    void setIgnore(int id, bool ignore) override { live_.at(id)->setIgnoreTimeScale(ignore); }
    void setCompensate(int id, bool compensate) override { live_.at(id)->setCompensateLostTriggers(compensate); }
    void setSchedulerScale(float scale) override { scheduler_->setTimeScale(scale); }
    void stepByHand(int id, float dt) override {
        ProbeTimer* timer = live_.at(id);
        timer->retain();
        timer->update(dt);
        timer->release();
    }
    void update(float dt) override {
        scheduler_->update(dt);
        if (!logsStates()) return;
        for (const auto& [id, timer] : live_)
            log.push_back({2, id, std::bit_cast<std::uint32_t>(timer->getElapsed()), timer->getTimesExecuted()});
    }

private:
    Scheduler* scheduler_ = new Scheduler();
    std::vector<Ref> targets_;
    std::map<int, ProbeTimer*> live_;
};

// ---- the model: the same timers as plain records, stepped one after another ----

class ModelSide : public Side {
public:
    explicit ModelSide(Script& script) : script_(script) {}

    void schedule(int id, const Spec& spec) override {
        auto timer = std::make_shared<Record>();
        timer->id = id;
        timer->interval = spec.interval;
        timer->delay = spec.delay;
        timer->useDelay = spec.delay > 0.0f;
        timer->repeat = spec.repeat;
        timer->forever = spec.repeat == kForever;
        timer->scale = spec.scale;
        timer->ignore = spec.ignore;
        timer->compensate = spec.compensate;
        Target* target = find(spec.target);
        if (!target) {
            targets_.push_back({spec.target, spec.pausedIfNew, {}, 0});
            target = &targets_.back();
        }
        target->timers.push_back(timer);
        timers_[id] = timer;
    }
    void unschedule(int id) override {
        for (Target& target : targets_)
            for (std::size_t i = 0; i < target.timers.size(); ++i)
                if (target.timers[i]->id == id) return removeAt(target, static_cast<int>(i));
    }
    void unscheduleAll(int target) override {
        if (Target* found = find(target))
            for (std::size_t count = found->timers.size(); count > 0; --count)
                removeAt(*found, static_cast<int>(count - 1));
    }
    void pause(int target) override {
        if (Target* found = find(target)) found->paused = true;
    }
    void resume(int target) override {
        if (Target* found = find(target)) found->paused = false;
    }
    bool scheduled(int id) const override {
        auto found = timers_.find(id);
        return found != timers_.end() && found->second->scheduled;
    }
    float elapsed(int id) const override { return timers_.at(id)->elapsed; }
    std::uint32_t times(int id) const override { return timers_.at(id)->times; }
    void setInterval(int id, float interval) override { timers_.at(id)->interval = interval; }
    void setScale(int id, float scale) override { timers_.at(id)->scale = scale; }
    void setIgnore(int id, bool ignore) override { timers_.at(id)->ignore = ignore; }
    void setCompensate(int id, bool compensate) override { timers_.at(id)->compensate = compensate; }
    void setSchedulerScale(float scale) override { scale_ = scale; }
    void stepByHand(int id, float dt) override {
        std::shared_ptr<Record> held = timers_.at(id);
        step(*held, dt);
    }
    void update(float dt) override {
        const float scaled = scale_ != 1.0f ? dt * scale_ : dt;
        for (auto it = targets_.begin(); it != targets_.end();) {
            Target& target = *it;
            current_ = &target;
            currentEmptied_ = false;
            if (!target.paused) {
                for (target.index = 0; target.index < static_cast<int>(target.timers.size()); ++target.index) {
                    std::shared_ptr<Record> held = target.timers[static_cast<std::size_t>(target.index)];
                    step(*held, held->ignore ? dt : scaled);
                }
            }
            ++it;
            if (currentEmptied_ && target.timers.empty()) erase(target.key);
        }
        current_ = nullptr;
        for (auto it = timers_.begin(); it != timers_.end();)
            it = it->second->scheduled ? std::next(it) : timers_.erase(it);
        if (!logsStates()) return;
        for (const auto& [id, timer] : timers_) log.push_back({2, id, std::bit_cast<std::uint32_t>(timer->elapsed), timer->times});
    }

private:
    struct Record {
        int id;
        float interval, delay, scale;
        std::uint32_t repeat;
        bool forever, useDelay, ignore, compensate;
        float elapsed = -1.0f;
        std::uint32_t times = 0;
        // In its target's list: a removed timer is never scheduled again (ids are not reused).
        bool scheduled = true;
    };
    struct Target {
        int key;
        bool paused;
        std::vector<std::shared_ptr<Record>> timers;
        int index;
    };

    Target* find(int key) {
        for (Target& target : targets_)
            if (target.key == key) return &target;
        return nullptr;
    }
    void erase(int key) {
        for (auto it = targets_.begin(); it != targets_.end(); ++it)
            if (it->key == key) return void(targets_.erase(it));
    }
    void removeAt(Target& target, int index) {
        target.timers[static_cast<std::size_t>(index)]->elapsed = 0.0f;
        target.timers[static_cast<std::size_t>(index)]->scheduled = false;
        target.timers.erase(target.timers.begin() + index);
        if (target.index >= index) --target.index;
        if (!target.timers.empty()) return;
        if (&target == current_)
            currentEmptied_ = true;
        else
            erase(target.key);
    }
    bool limitReached(const Record& t) const { return !t.forever && t.times > t.repeat; }
    void trigger(Record& t, float dt) { script_.onTrigger(*this, t.id, dt); }
    void step(Record& t, float dt) {
        const float d = t.scale != 1.0f ? dt * t.scale : dt;
        if (t.elapsed == -1.0f) {
            t.elapsed = 0.0f;
            t.times = 0;
            return;
        }
        t.elapsed += d;
        if (t.useDelay) {
            if (t.delay > t.elapsed) return;
            trigger(t, t.delay);
            t.elapsed -= t.delay;
            ++t.times;
            t.useDelay = false;
            if (limitReached(t)) return unschedule(t.id);
        }
        if (t.elapsed < 0.0f) return;
        const bool compensated = t.compensate && t.interval > engine::Timer::kMinCompensatedInterval;
        const bool everyStep = t.compensate && !compensated;
        if (!everyStep && t.elapsed < t.interval) return;
        const float fired = compensated ? t.interval : t.elapsed;
        for (;;) {
            trigger(t, fired);
            ++t.times;
            t.elapsed -= fired;
            if (limitReached(t)) return unschedule(t.id);
            if (t.elapsed <= 0.0f || t.elapsed < fired) return;
        }
    }

    Script& script_;
    std::list<Target> targets_;
    std::map<int, std::shared_ptr<Record>> timers_;
    Target* current_ = nullptr;
    bool currentEmptied_ = false;
    float scale_ = 1.0f;
};

// The first difference of two logs, or "".
std::string firstDifference(const std::vector<Entry>& got, const std::vector<Entry>& want) {
    for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
        if (i < got.size() && i < want.size() && got[i] == want[i]) continue;
        return "entry " + std::to_string(i) + ": scheduler " + (i < got.size() ? describe(got[i]) : "nothing") +
               ", model " + (i < want.size() ? describe(want[i]) : "nothing");
    }
    return "";
}

// The first difference of the two sides' logs since the last call, or "", with the model's
// triggers among them added to `triggers`. The entries are dropped once compared: the logs stay
// one frame long instead of growing all run and being compared again after every frame.
std::string takeLogs(Side& engine, Side& model, std::size_t& triggers) {
    std::string difference = firstDifference(engine.log, model.log);
    for (const Entry& e : model.log) triggers += e.kind == 0;
    engine.log.clear();
    model.log.clear();
    return difference;
}

}  // namespace

namespace {

void randomSchedules(std::uint64_t seldom) {
    static const float frames[] = {1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 64.0f, 1.0f / 30.0f,
                                   0.0f,         0.1f,         0.0333f,      0.5f,         1.0f / 60.0f + 1e-7f,
                                   0.016f,       1.0f / 144.0f, -1.0f / 60.0f};
    std::size_t triggers = 0;
    for (std::uint64_t seed = 1; seed <= 120; ++seed) {
        // Every third schedule is calm: its timers keep the same lanes for many frames.
        const bool calm = seed % 3 == 0;
        Script script(seed, false, calm);
        SchedulerSide engine(script);
        ModelSide model(script);
        engine.seldom = model.seldom = seldom;
        const std::uint64_t h = mix(seed, 0, 0);
        const int initial = 40 + static_cast<int>(h % 260);
        for (Side* side : {static_cast<Side*>(&engine), static_cast<Side*>(&model)})
            for (int i = 0; i < initial; ++i) side->schedule(side->nextId++, randomSpec(mix(seed, 1, static_cast<std::uint64_t>(i))));
        for (int frame = 0; frame < 240; ++frame) {
            const std::uint64_t f = mix(seed, 2, static_cast<std::uint64_t>(frame));
            const float dt = frame < 4 ? 1.0f / 60.0f : pick(frames, f);
            for (Side* side : {static_cast<Side*>(&engine), static_cast<Side*>(&model)}) {
                // Most frames change nothing from outside.
                if ((f >> 8) % (calm ? 40 : 4) == 0) script.act(*side, mix(seed, 3, static_cast<std::uint64_t>(frame)), -1);
                side->update(dt);
            }
            ASSERT_EQ(takeLogs(engine, model, triggers), "") << "seed " << seed << ", frame " << frame << ", dt " << dt;
        }
    }
    // The schedules are busy enough to mean something.
    EXPECT_GT(triggers, 100000u);
}

// Runs the check once with each vector width the processor has.
template <class Check>
void withEachVectorWidth(Check check) {
    using Vectors = TimerLanes::Vectors;
    for (Vectors vectors : {Vectors::Sse2, Vectors::Avx, Vectors::Avx512}) {
        if (!TimerLanes::supports(vectors)) continue;
        TimerLanes::use(vectors);
        SCOPED_TRACE("vectors " + std::to_string(static_cast<int>(vectors)));
        check();
    }
    TimerLanes::use(TimerLanes::widest());
}

}  // namespace

TEST(SchedulerLanes, TimersStepAsAPerTimerLoopDoesUnderRandomSchedulesAndTriggers) {
    withEachVectorWidth([] { randomSchedules(1); });
}


// Negative frame times can bring an elapsed time back to exactly -1, which the timer then takes
// for not started: its next step only starts it again and forgets its trigger count.
TEST(SchedulerLanes, AnElapsedTimeSteppedBackToMinusOneRestartsTheTimer) {
    withEachVectorWidth([] {
        struct Case {
            const char* name;
            std::vector<float> frames;
            // The first timer's elapsed time and trigger count at the end.
            float elapsed;
            std::uint32_t times;
        };
        const Case cases[] = {
            {"back from a quarter", {0.0f, 1.25f, -0.625f, -0.625f, 0.5f, 0.5f}, 0.5f, 0},
            {"back past -1, then up to it", {0.0f, 1.25f, -0.875f, -0.875f, 0.5f, 0.5f, 0.5f, 1.0f}, 0.5f, 1},
        };
        const Spec specs[] = {
            {1.0f, kForever, 0.0f, 1.0f, false, true, 0, false},   {1.0f, kForever, 0.0f, 1.0f, false, false, 1, false},
            {1.0f, kForever, 0.0f, 1.0f, true, true, 2, false},    {2.0f, kForever, 1.25f, 1.0f, false, true, 3, false},
            {0.5f, kForever, 0.0f, 1.0f, false, true, 4, false},
        };
        for (const Case& c : cases) {
            Script script(1, true);
            SchedulerSide engine(script);
            ModelSide model(script);
            for (Side* side : {static_cast<Side*>(&engine), static_cast<Side*>(&model)})
                for (const Spec& spec : specs) side->schedule(side->nextId++, spec);
            for (float dt : c.frames) {
                engine.update(dt);
                model.update(dt);
            }
            EXPECT_EQ(firstDifference(engine.log, model.log), "") << c.name;
            const Entry first = engine.log[engine.log.size() - std::size(specs)];
            EXPECT_EQ(first, (Entry{2, 0, std::bit_cast<std::uint32_t>(c.elapsed), c.times})) << c.name;
        }
    });
}

namespace {

// Blocks of timers that wait long only add their step until their sums near a limit: the sums
// must still reach their limits on the very step a per-timer loop's do, exactly on the limit
// (whole frames), after sums that drift from the exact times, with limits far above the sums,
// an infinite interval, and varied frames.
void longWaits(std::uint64_t seldom) {
    struct Case {
        const char* name;
        std::vector<float> intervals;
        std::vector<float> frames;
        // Fewest triggers over the frames.
        std::size_t triggers = 300;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"whole frames", {0.25f, 0.5f, 1.0f, 1.5f, 3.0f, 7.75f, 10.0f}, {1.0f / 64.0f}},
        {"drifting sums", {0.1f, 1.0f / 3.0f, 1.0f, 2.5f, 4.0f, 10.0f}, {1.0f / 60.0f}},
        {"far limits", {5.0f, 300.0f, 4096.0f, 1.0e6f, infinity}, {0.1f, 0.5f, 1.0f / 60.0f}},
        {"varied frames", {0.05f, 0.7f, 2.0f, 6.0f}, {1.0f / 60.0f, 0.0f, 0.0333f, 1.0f / 144.0f, 0.1f, 0.016f}},
        // Blocks that go many frames untouched: under one step the sums climb through binades,
        // where some additions of the step are ties (0.1 in [1/8, 1/4), the second step from
        // 256 on); under varied steps they owe steps of many frames.
        {"far limits, one step", {300.0f, 1000.0f, 2000.0f, 4096.0f}, {0.1f}, 20},
        {"far limits, halfway steps", {700.0f, 1000.0f, 2000.0f, 4096.0f}, {0.75f + 0x1p-16f}, 120},
        {"far limits, varied frames", {300.0f, 1000.0f, 2000.0f, 4096.0f}, {0.1f, 0.5f, 1.0f / 60.0f}, 80},
    };
    for (const Case& c : cases) {
        Script script(7, true);
        SchedulerSide engine(script);
        ModelSide model(script);
        engine.seldom = model.seldom = seldom;
        // Enough timers for several blocks; every seventh with a delay, every ninth uncompensated.
        for (Side* side : {static_cast<Side*>(&engine), static_cast<Side*>(&model)})
            for (int i = 0; i < 150; ++i)
                side->schedule(side->nextId++,
                               {c.intervals[static_cast<std::size_t>(i) % c.intervals.size()], kForever,
                                i % 7 == 0 ? 0.5f + static_cast<float>(i) * 0.01f : 0.0f, 1.0f, false, i % 9 != 0,
                                i % kTargets, false});
        std::size_t triggers = 0;
        std::string difference;
        for (int frame = 0; frame < 3000 && difference.empty(); ++frame) {
            const float dt = c.frames[mix(3, 5, static_cast<std::uint64_t>(frame)) % c.frames.size()];
            engine.update(dt);
            model.update(dt);
            difference = takeLogs(engine, model, triggers);
            if (!difference.empty()) difference += ", frame " + std::to_string(frame);
        }
        EXPECT_EQ(difference, "") << c.name;
        EXPECT_GT(triggers, c.triggers) << c.name;
    }
}

}  // namespace

TEST(SchedulerLanes, LongWaitsStopOnTheStepAPerTimerLoopDoes) {
    withEachVectorWidth([] { longWaits(1); });
}

// Waiting timers owe the frames' steps until their elapsed times are read (by triggers, between
// frames, or when a timer is stepped by hand) or their blocks near a limit.
TEST(SchedulerLanes, TimersStepAsAPerTimerLoopDoesWhenTheirTimesAreReadSeldom) {
    withEachVectorWidth([] { randomSchedules(50); });
    withEachVectorWidth([] { longWaits(100); });
    withEachVectorWidth([] { longWaits(1000); });
}
