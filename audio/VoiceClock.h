#pragma once
// The millisecond clock of voice messages (recording times, the local playback position):
// monotonic, wrapping at 32 bits. Tests put their own clock in its place.
#include <cstdint>
#include <functional>

namespace engine {

std::uint32_t voiceTickCount();
// Null restores the steady clock.
void setVoiceClock(std::function<std::uint32_t()> clock);

}  // namespace engine
