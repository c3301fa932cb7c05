#pragma once
// Milliseconds of the monotonic clock for the network's time-outs and idle rules; tests put
// in a clock of their own.
#include <cstdint>
#include <functional>

namespace engine::net {

uint64_t netNowMs();
// Null restores the monotonic clock.
void setNetClock(std::function<uint64_t()> clock);

}  // namespace engine::net
