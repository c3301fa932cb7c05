#include "engine/2d/ActionInterval.h"

#include <algorithm>
#include <cmath>

namespace engine {

float intervalDuration(float duration) { return duration == 0 || std::isnan(duration) ? FLT_EPSILON : duration; }

float actionProgress(float part, float whole) {
    float t = part / whole;
    if (std::isnan(t)) t = std::isinf(part) && std::isinf(whole) && (part > 0) == (whole > 0) ? 1.0f : 0.0f;
    return std::clamp(t, 0.0f, 1.0f);
}

ActionInterval::ActionInterval(float duration) { duration_ = intervalDuration(duration); }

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
    update(actionProgress(elapsed_, std::max(duration_, FLT_EPSILON)));
}

}  // namespace engine
