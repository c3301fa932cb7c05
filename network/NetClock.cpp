/*
 * Answers with steady time or an installed clock's value; the mutex stays held while that clock
 * runs, so it must not call netNowMs or setNetClock itself.
 */
#include "network/NetClock.h"

#include <chrono>
#include <mutex>

namespace engine::net {
namespace {
std::mutex g_mutex;
std::function<uint64_t()> g_clock;
}  // namespace

uint64_t netNowMs() {
    {
        std::lock_guard lock(g_mutex);
        if (g_clock) return g_clock();
    }
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void setNetClock(std::function<uint64_t()> clock) {
    std::lock_guard lock(g_mutex);
    g_clock = std::move(clock);
}

}  // namespace engine::net
