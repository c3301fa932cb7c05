#include "audio/VoiceClock.h"

#include <chrono>

namespace engine {

namespace {
std::function<std::uint32_t()>& clockOverride() {
    static std::function<std::uint32_t()> clock;
    return clock;
}
}  // namespace

std::uint32_t voiceTickCount() {
    if (clockOverride()) return clockOverride()();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void setVoiceClock(std::function<std::uint32_t()> clock) { clockOverride() = std::move(clock); }

}  // namespace engine
