/*
 * Passes start and stop on to the wrapped action and builds copies and reverses of actions.
 * Speed's clone and reverse call the free functions below, which call back into Speed, so a
 * wrapper inside a wrapper is handled by recursion.
 */
#include "engine/2d/ActionSpeed.h"

#include "engine/2d/ActionInterval.h"

namespace engine {

Speed* Speed::create(Action* inner, float speed) { return inner ? autoreleased<Speed>(inner, speed) : nullptr; }

Speed::Speed(Action* inner, float speed) : inner_(inner), speed_(speed) { inner_->retain(); }

Speed::~Speed() { inner_->release(); }

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Speed::stop() {
    inner_->stop();
    Action::stop();
}

Speed* Speed::clone() const {
    Action* inner = cloneAction(*inner_);
    // The new wrapper gets the current factor, including a change made through setSpeed.
    return inner ? create(inner, speed_) : nullptr;
}

Speed* Speed::reverse() const {
    Action* inner = reverseAction(*inner_);
    return inner ? create(inner, speed_) : nullptr;
}

Action* cloneAction(const Action& action) {
    // Speed derives from Action directly, so the ClonableAction cast below would miss it and give
    // null.
    if (const auto* speed = dynamic_cast<const Speed*>(&action)) return speed->clone();
    const auto* clonable = dynamic_cast<const ClonableAction*>(&action);
    return clonable ? clonable->clone() : nullptr;
}

Action* reverseAction(const Action& action) {
    if (const auto* speed = dynamic_cast<const Speed*>(&action)) return speed->reverse();
    const auto* finite = dynamic_cast<const FiniteTimeAction*>(&action);
    return finite ? finite->reverse() : nullptr;
}

}  // namespace engine
