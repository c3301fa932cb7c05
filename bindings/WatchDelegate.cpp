/*
 * Adds up clock time on a worker thread and lets callers read the sum without taking a lock. One
 * process-wide Clock holds the atomics that thread and callers share, while keepGoing is guarded
 * by the mutex and ends a wait early. setRate takes effect with the tick after the current one,
 * and destroyInstance has to stop the thread before it deletes the clock the thread uses.
 */
#include "bindings/WatchDelegate.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/base/Log.h"

namespace engine {
namespace {

constexpr int kDefaultRate = 60;

struct Clock {
    std::atomic<float> total{0.0f};
    std::atomic<int> rate{kDefaultRate};
    std::atomic<float> interval{1.0f / kDefaultRate};
    std::mutex mutex;
    std::condition_variable wake;
    bool keepGoing = true;  // under mutex
    std::thread thread;

    void run()
    {
        std::unique_lock lock(mutex);
        while (keepGoing) {
            const float step = interval.load();
            // Whole milliseconds: at 60 ticks 16.67 becomes 16, while the total still grows by
            // 1/60.
            const auto sleep = std::chrono::milliseconds(static_cast<int>(step * 1000.0f));
            if (wake.wait_for(lock, sleep, [this] { return !keepGoing; }))
                break;
            // Nothing but this thread writes total, so a load and a store are enough.
            total.store(total.load() + step);
        }
    }

    void stop()
    {
        {
            std::lock_guard lock(mutex);
            keepGoing = false;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }
};

Clock* g_clock = nullptr;
WatchDelegate* g_watch = nullptr;

Clock& clock()
{
    if (!g_clock)
        g_clock = new Clock();
    return *g_clock;
}

}  // namespace

WatchDelegate* WatchDelegate::getInstance()
{
    if (!g_watch)
        g_watch = new WatchDelegate();
    return g_watch;
}

bool WatchDelegate::hasInstance() { return g_watch != nullptr; }

void WatchDelegate::destroyInstance()
{
    if (!g_watch)
        return;
    if (g_clock) {
        g_clock->stop();
        delete g_clock;
        g_clock = nullptr;
    }
    WatchDelegate* watch = g_watch;
    // Cleared before the release, so getInstance makes a new object even while a wrapper holds
    // this one.
    g_watch = nullptr;
    watch->release();
}

void WatchDelegate::setupThread()
{
    Clock& c = clock();
    if (c.thread.joinable())
        return;
    c.thread = std::thread([&c] { c.run(); });
}

void WatchDelegate::setRate(int ticksPerSecond)
{
    Clock& c = clock();
    if (ticksPerSecond <= 0) {
        logError("WatchDelegate::setRate: %d ticks a second is refused, the rate stays %d", ticksPerSecond,
                 c.rate.load());
        return;
    }
    c.rate = ticksPerSecond;
    c.interval = 1.0f / static_cast<float>(ticksPerSecond);
}

float WatchDelegate::getTotalFrames() { return clock().total.load(); }

}  // namespace engine
