#include "engine/2d/ActionInterval.h"

#include <algorithm>

namespace engine {

ActionInterval::ActionInterval(float duration) {
    // A zero duration would divide by zero in step.
    duration_ = duration == 0 ? FLT_EPSILON : duration;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
    }
    const float t = elapsed_ / std::max(duration_, FLT_EPSILON);
    update(std::clamp(t, 0.0f, 1.0f));
}

}  // namespace engine
