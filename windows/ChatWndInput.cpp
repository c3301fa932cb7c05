/*
 * Turns wheel deltas into mouse records of whole steps, with a separate remainder for each
 * direction.
 */
#include "windows/ChatWndInput.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

ChatMouseRecord ChatWheel::turn(int delta) {
    const int direction = delta >= 0 ? 0 : 1;
    int& accumulated = accumulators_[direction];
    accumulated += std::abs(delta);
    ChatMouseRecord record;
    record.type = ChatMouseRecord::kWheel;
    record.button = 2;
    record.wheelDirection = static_cast<std::uint8_t>(direction);
    record.wheelSteps = static_cast<float>(std::min(accumulated / kDeltaPerStep, kMaxSteps));
    // Turns of 100 and 100 give 0 steps, then 1 with 80 left; 1200 gives 9 and leaves 0.
    accumulated %= kDeltaPerStep;
    return record;
}

}  // namespace engine
