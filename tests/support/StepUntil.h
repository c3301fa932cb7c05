#pragma once
// Steps the game side until a condition holds. Work handed to idle-priority workers may wait
// for many frames on a loaded machine, so tests wait on the condition, not on a frame count;
// the deadline only bounds a hang, it measures nothing. Each step yields a moment so the
// workers get the processor.
#include <chrono>
#include <thread>

namespace engine::testing {

template <class Step, class Done>
bool stepUntil(Step step, Done done, std::chrono::seconds deadline = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace engine::testing
