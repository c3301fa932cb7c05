#pragma once
// The millisecond clock the map's loading limit reads: monotonic milliseconds, replaceable so
// tests can step time.
#include <cstdint>
#include <functional>

namespace engine {

std::uint32_t mapMilliseconds();
// Null restores the monotonic clock.
void setMapClock(std::function<std::uint32_t()> clock);

}  // namespace engine
