#pragma once
// A clock on a thread of its own: once started it adds 1 / rate to its total every
// 1000 / rate milliseconds (truncated), independent of the frame rate. The clock is one
// process-wide record made on first use; Release stops its thread (joined) and frees it, so
// the next use starts again from 0 at 60 ticks a second.
#include "engine/base/Ref.h"

namespace engine {

class WatchDelegate : public Ref {
public:
    static WatchDelegate* getInstance();
    static bool hasInstance();
    // Stops and frees the clock and forgets the instance (a wrapper may still hold it).
    static void destroyInstance();

    // Starts the clock thread unless it runs already.
    void setupThread();
    // A rate of 0 or less is refused with one log line; the rate is kept.
    void setRate(int ticksPerSecond);
    float getTotalFrames();
};

}  // namespace engine
