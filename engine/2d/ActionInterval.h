#pragma once
// The kit's timed and instant actions, as this engine steps them:
//  - an interval action's first step after startWithTarget only zeroes its elapsed time;
//    every later step adds the frame time; update(t) gets elapsed / duration clamped to
//    [0, 1] (a duration below FLT_EPSILON counts as FLT_EPSILON, see actionProgress for
//    durations that overflowed); it is done once elapsed has
//    reached the duration. So a one-second action reaches its end on the step where one
//    second has passed since its first step.
//  - an instant action has duration 0; its step runs update(1) and it is done at once.
//  - clone() gives a fresh copy that has not started; reverse() a new action undoing this
//    one, or null where the kit has none. Both are autoreleased.
#include <cfloat>
#include <utility>

#include "engine/2d/Action.h"

namespace engine {

// Creates an action and hands it to the autorelease pool.
template <class T, class... Args>
T* autoreleased(Args&&... args) {
    T* action = new T(std::forward<Args>(args)...);
    action->autorelease();
    return action;
}

// Actions that can copy themselves (every stock action).
class ClonableAction : public FiniteTimeAction {
public:
    virtual ClonableAction* clone() const = 0;
    ClonableAction* reverse() const override { return nullptr; }
};

// A duration as an interval action keeps it: 0 would divide by zero in step and NaN would never
// end, so both become FLT_EPSILON.
float intervalDuration(float duration);

// part / whole as an action's progress: a number in [0, 1] however far the durations overflowed.
// Infinity over infinity of one sign counts as all of it, any other quotient that is not a
// number as none of it.
float actionProgress(float part, float whole);

class ActionInterval : public ClonableAction {
public:
    explicit ActionInterval(float duration);

    bool isDone() const override { return elapsed_ >= duration_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    float getElapsed() const { return elapsed_; }
    bool isFirstTick() const { return firstTick_; }

protected:
    float elapsed_ = 0;
    bool firstTick_ = true;
};

class ActionInstant : public ClonableAction {
public:
    bool isDone() const override { return true; }
    void step(float dt) override { update(1.0f); }
};

// Waits; nothing changes on the target.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration) { return autoreleased<DelayTime>(duration); }
    using ActionInterval::ActionInterval;
    DelayTime* clone() const override { return create(duration_); }
    DelayTime* reverse() const override { return create(duration_); }
};

}  // namespace engine
