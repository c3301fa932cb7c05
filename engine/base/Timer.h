#pragma once
// Scheduled timers: interval, delay, repeat count, a time scale of their own, a switch to
// ignore the scheduler's time scale, and compensation of triggers lost in long frames.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class Scheduler;

using SchedulerFunc = std::function<void(float)>;
using SEL_SCHEDULE = void (Ref::*)(float);

class Timer : public Ref {
public:
    // Repeat forever (the largest unsigned 32-bit value minus 1).
    static constexpr std::uint32_t kRepeatForever = 0xFFFFFFFEu;
    // Intervals up to this fire on every step with the time accumulated since the last one.
    static constexpr float kMinCompensatedInterval = 0.009f;

    // One timer step with the frame time (already scaled by the scheduler when it applies).
    void update(float dt);
    virtual void trigger(float dt) = 0;
    virtual void cancel() = 0;

    float getInterval() const { return interval_; }
    void setInterval(float interval);
    bool isIgnoreTimeScale() const { return ignoreTimeScale_; }
    void setIgnoreTimeScale(bool ignore);
    float getTimeScale() const { return timeScale_; }
    void setTimeScale(float scale);
    bool isCompensateLostTriggers() const { return compensateLostTriggers_; }
    void setCompensateLostTriggers(bool compensate);
    float getElapsed() const;
    std::uint32_t getTimesExecuted() const { return timesExecuted_; }
    Scheduler* getScheduler() const { return scheduler_; }

protected:
    void setupTimer(Scheduler* scheduler, float interval, std::uint32_t repeat, float delay);

    Scheduler* scheduler_ = nullptr;

private:
    friend class Scheduler;
    void step(float dt);
    // Fires with the given step, again while elapsed still covers it.
    void fire(float step);
    bool reachedRepeatLimit() const { return !runForever_ && timesExecuted_ > repeat_; }

    // The elapsed value below which a step of the scheduler's scaled frame time (zero or more)
    // only adds to elapsed; -infinity when every step needs this timer's own code. Frames
    // without a scheduler scale let timers that ignore it step the same way.
    float quietLimit(bool unscaledFrames) const;
    // While the scheduler keeps the timer in its lanes, elapsed lives there.
    void enterLane(float* elapsed, int lane);
    void leaveLane();
    // Before elapsed is read or written: a lane may owe the scheduler's last steps.
    void settle() const {
        if (lane_ >= 0) settleLane();
    }
    void settleLane() const;
    // Tells the scheduler's lane what the timer's state now asks of the next steps.
    void refreshLane() {
        if (lane_ >= 0) refreshInLane();
    }
    void refreshInLane();

    float* elapsed_ = &ownElapsed_;
    float ownElapsed_ = -1.0f;
    int lane_ = -1;
    bool runForever_ = false;
    bool useDelay_ = false;
    bool ignoreTimeScale_ = false;
    bool compensateLostTriggers_ = true;
    std::uint32_t timesExecuted_ = 0;
    std::uint32_t repeat_ = 0;
    float delay_ = 0.0f;
    float interval_ = 0.0f;
    float timeScale_ = 1.0f;
};

// Calls a member function of a Ref target.
class TimerTargetSelector : public Timer {
public:
    TimerTargetSelector(Scheduler* scheduler, Ref* target, SEL_SCHEDULE selector, float interval,
                        std::uint32_t repeat, float delay);
    void trigger(float dt) override;
    void cancel() override;
    Ref* getTarget() const { return target_; }
    SEL_SCHEDULE getSelector() const { return selector_; }

private:
    Ref* target_;
    SEL_SCHEDULE selector_;
};

// Calls a function object, found again by its key.
class TimerTargetCallback : public Timer {
public:
    TimerTargetCallback(Scheduler* scheduler, void* target, SchedulerFunc callback,
                        std::string key, float interval, std::uint32_t repeat, float delay);
    void trigger(float dt) override;
    void cancel() override;
    void* getTarget() const { return target_; }
    const std::string& getKey() const { return key_; }

private:
    void* target_;
    SchedulerFunc callback_;
    std::string key_;
};

// Base of the script host's timers (TimerScriptHandler): a script callable, or a named
// method of a weakly held script object, called for a target node. The script host
// implements trigger, cancel and the callable's resolution.
class ScriptTimer : public Timer {
public:
    enum class State : std::uint8_t { Active = 0, ReleaseRequested = 1, Cancelled = 2 };

    // Destroyed at once at zero: script timers never wait on the delete queue.
    void release() override;

    // The object the timer calls: the callable itself, or the owner of the named method;
    // null once a weakly held object is gone.
    virtual void* resolveCallable() const = 0;

    State getState() const { return state_; }
    Ref* getTarget() const { return target_; }
    const std::string& getMethodName() const { return methodName_; }
    bool isInTrigger() const { return inTrigger_; }

protected:
    // The scheduler sets interval, repeat and delay when it takes the timer.
    ScriptTimer(Ref* target, std::string methodName)
        : target_(target), methodName_(std::move(methodName)) {}

    State state_ = State::Active;
    bool inTrigger_ = false;
    Ref* target_;
    std::string methodName_;

private:
    friend class Scheduler;
};

}  // namespace engine
