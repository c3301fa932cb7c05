/*
 * Steps a per-thread linear congruential state and returns its bits 16 to 30; 41 comes first.
 */
#include "engine/base/Random.h"

namespace engine {

namespace {
thread_local unsigned int t_state = 1;
}

int rand15() {
    t_state = t_state * 214013u + 2531011u;
    return static_cast<int>((t_state >> 16) & 0x7FFF);
}

void srand15(unsigned int seed) { t_state = seed; }

}  // namespace engine
