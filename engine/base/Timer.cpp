#include "engine/base/Timer.h"

#include <limits>
#include <utility>

#include "engine/base/Scheduler.h"

namespace engine {

void Timer::setupTimer(Scheduler* scheduler, float interval, std::uint32_t repeat, float delay) {
    settle();
    scheduler_ = scheduler;
    *elapsed_ = -1.0f;
    interval_ = interval;
    delay_ = delay;
    useDelay_ = delay > 0.0f;
    repeat_ = repeat;
    runForever_ = repeat == kRepeatForever;
    timesExecuted_ = 0;
    refreshLane();
}

void Timer::setInterval(float interval) {
    interval_ = interval;
    refreshLane();
}

void Timer::setIgnoreTimeScale(bool ignore) {
    ignoreTimeScale_ = ignore;
    refreshLane();
}

void Timer::setTimeScale(float scale) {
    timeScale_ = scale;
    refreshLane();
}

void Timer::setCompensateLostTriggers(bool compensate) {
    compensateLostTriggers_ = compensate;
    refreshLane();
}

float Timer::getElapsed() const {
    settle();
    return *elapsed_;
}

void Timer::update(float dt) {
    settle();
    step(dt);
    refreshLane();
}

// Elapsed is read through its pointer after every trigger: a trigger may take the timer out of
// the scheduler's lanes.
void Timer::step(float dt) {
    const float d = timeScale_ != 1.0f ? dt * timeScale_ : dt;
    if (*elapsed_ == -1.0f) {
        *elapsed_ = 0.0f;
        timesExecuted_ = 0;
        return;
    }
    *elapsed_ += d;

    if (useDelay_) {
        if (delay_ > *elapsed_) return;
        trigger(delay_);
        *elapsed_ -= delay_;
        ++timesExecuted_;
        useDelay_ = false;
        if (reachedRepeatLimit()) {
            cancel();
            return;
        }
    }

    // Negative only when the delay trigger unscheduled the timer (elapsed was reset to 0).
    if (*elapsed_ < 0.0f) return;

    // A compensated timer with a tiny interval fires on every step with the time accumulated
    // since its last trigger. Without compensation a timer still waits for its interval, and a
    // long frame gives one trigger with the whole elapsed time.
    const bool compensated = compensateLostTriggers_ && interval_ > kMinCompensatedInterval;
    const bool everyStep = compensateLostTriggers_ && !compensated;
    if (!everyStep && *elapsed_ < interval_) return;
    fire(compensated ? interval_ : *elapsed_);
}

void Timer::fire(float step) {
    for (;;) {
        trigger(step);
        ++timesExecuted_;
        // An unschedule inside the trigger set elapsed to 0, which ends the catch-up here.
        *elapsed_ -= step;
        if (reachedRepeatLimit()) {
            cancel();
            return;
        }
        if (*elapsed_ <= 0.0f || *elapsed_ < step) return;
    }
}

// Mirrors step(): with elapsed at zero or more and a step of zero or more, the sum stays at zero
// or more, so only the delay or the interval test can call for the timer's own code. The steps
// a lane owes are such steps: they leave the test of elapsed as it is.
float Timer::quietLimit(bool unscaledFrames) const {
    constexpr float kEveryStep = -std::numeric_limits<float>::infinity();
    // Not started (-1), below zero after negative steps, or NaN.
    if (!(*elapsed_ >= 0.0f)) return kEveryStep;
    // Lanes add the scheduler's scaled time as it is.
    if (timeScale_ != 1.0f || (ignoreTimeScale_ && !unscaledFrames)) return kEveryStep;
    if (useDelay_) return delay_;
    const bool compensated = compensateLostTriggers_ && interval_ > kMinCompensatedInterval;
    if (compensateLostTriggers_ && !compensated) return kEveryStep;
    return interval_;
}

void Timer::enterLane(float* elapsed, int lane) {
    elapsed_ = elapsed;
    lane_ = lane;
}

void Timer::leaveLane() {
    if (lane_ < 0) return;
    settle();
    ownElapsed_ = *elapsed_;
    elapsed_ = &ownElapsed_;
    lane_ = -1;
}

void Timer::settleLane() const { scheduler_->settleLane(lane_); }

void Timer::refreshInLane() { scheduler_->refreshLane(lane_, *this); }

TimerTargetSelector::TimerTargetSelector(Scheduler* scheduler, Ref* target, SEL_SCHEDULE selector,
                                         float interval, std::uint32_t repeat, float delay)
    : target_(target), selector_(selector) {
    setupTimer(scheduler, interval, repeat, delay);
}

void TimerTargetSelector::trigger(float dt) {
    if (target_ && selector_) (target_->*selector_)(dt);
}

void TimerTargetSelector::cancel() { scheduler_->unscheduleSelector(selector_, target_); }

TimerTargetCallback::TimerTargetCallback(Scheduler* scheduler, void* target, SchedulerFunc callback,
                                         std::string key, float interval, std::uint32_t repeat,
                                         float delay)
    : target_(target), callback_(std::move(callback)), key_(std::move(key)) {
    setupTimer(scheduler, interval, repeat, delay);
}

void TimerTargetCallback::trigger(float dt) {
    if (callback_) callback_(dt);
}

void TimerTargetCallback::cancel() { scheduler_->unschedule(key_, target_); }

void ScriptTimer::release() {
    if (dropReference() == 0) delete this;
}

}  // namespace engine
