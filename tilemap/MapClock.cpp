/*
 * Reads the replacement clock if one is set, otherwise steady_clock, so just differences between
 * readings mean anything.
 */
#include "tilemap/MapClock.h"

#include <chrono>

namespace engine {
namespace {
std::function<std::uint32_t()>& clockSlot() {
    static std::function<std::uint32_t()> clock;
    return clock;
}
}  // namespace

std::uint32_t mapMilliseconds() {
    if (clockSlot()) return clockSlot()();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The 32-bit count wraps after about 49.7 days; unsigned subtraction still yields the right
    // interval across one wrap.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void setMapClock(std::function<std::uint32_t()> clock) { clockSlot() = std::move(clock); }

}  // namespace engine
