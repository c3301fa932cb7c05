#pragma once
// A speech engine's every-frame callback on the game scheduler. The engines outlive a director
// and its scheduler ends with it, taking the callbacks on it along: start() schedules again when
// the game scheduler is another one than the callback's. Game thread only.
#include <functional>
#include <string>

namespace engine {

class Scheduler;
class WeakRef;

class GameSchedulerTimer {
public:
    GameSchedulerTimer(void* target, std::string key, std::function<void(float)> callback);
    ~GameSchedulerTimer();  // stops
    GameSchedulerTimer(const GameSchedulerTimer&) = delete;
    GameSchedulerTimer& operator=(const GameSchedulerTimer&) = delete;

    // On the current game scheduler from now on; nothing when it already is.
    void start();
    void stop();

private:
    void* target_;
    std::string key_;
    std::function<void(float)> callback_;
    WeakRef* scheduler_ = nullptr;  // the scheduler the callback is on
};

}  // namespace engine
