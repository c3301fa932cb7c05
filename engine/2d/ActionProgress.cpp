/*
 * Sets the target's percentage linearly from from_ to to_; ProgressTo replaces from_ with the
 * target's own percentage each time it starts.
 */
#include "engine/2d/ActionProgress.h"

#include "engine/2d/Node.h"

namespace engine {

void ProgressFromTo::update(float t) {
    if (auto* progress = dynamic_cast<ProgressTarget*>(target_)) progress->setPercentage(from_ + (to_ - from_) * t);
}

void ProgressTo::startWithTarget(Node* target) {
    ProgressFromTo::startWithTarget(target);
    if (auto* progress = dynamic_cast<ProgressTarget*>(target)) from_ = progress->getPercentage();
}

}  // namespace engine
