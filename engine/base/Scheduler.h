#pragma once
// The game thread's scheduler: per-frame updates by priority, timers, script timers and the
// queue of functions other threads hand to the game thread.
#include <climits>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/FunctionQueue.h"
#include "engine/base/Ref.h"
#include "engine/base/Timer.h"
#include "engine/base/TimerLanes.h"

#define ZQ_SCHEDULE_SELECTOR(selector) static_cast<engine::SEL_SCHEDULE>(&selector)

namespace engine {

// Creates the script host's timer for a callable (or an object with a method name).
using ScriptTimerFactory =
    std::function<ScriptTimer*(void* callable, const std::string& methodName, Ref* target)>;

class Scheduler : public Ref {
public:
    static constexpr int kPrioritySystem = INT_MIN + 4;
    static constexpr int kPriorityNonSystemMin = kPrioritySystem + 1;
    static constexpr std::uint32_t kRepeatForever = Timer::kRepeatForever;

    Scheduler();
    ~Scheduler() override;

    float getTimeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale; }

    void update(float dt);

    // Any thread: runs on the game thread at the next update.
    void performFunctionInGameThread(std::function<void()> function);
    // Game thread: runs the functions posted so far without an update (the director's end).
    void runFunctionQueue();

    // A repeated call with the same priority (or any call during an update) only revives the
    // entry; another priority moves it.
    void schedulePerFrame(const SchedulerFunc& callback, void* target, int priority, bool paused);
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }

    void schedule(const SchedulerFunc& callback, void* target, float interval, std::uint32_t repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(const SchedulerFunc& callback, void* target, float interval, bool paused,
                  const std::string& key);
    void scheduleSelector(SEL_SCHEDULE selector, Ref* target, float interval, std::uint32_t repeat,
                          float delay, bool paused);
    void scheduleSelector(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);
    // An active timer of the target calling the same object with the same method name only
    // gets the new interval. Null when no script host has installed its factory.
    ScriptTimer* scheduleScriptFunc(void* callable, const std::string& methodName, Ref* target,
                                    float interval, std::uint32_t repeat, float delay, bool paused);

    void unschedule(const std::string& key, void* target);
    void unscheduleSelector(SEL_SCHEDULE selector, Ref* target);
    void unscheduleScriptFunc(void* callable, const std::string& methodName, Ref* target);
    bool isScriptScheduled(void* callable, const std::string& methodName, Ref* target) const;
    // Takes out a handler whose callable is gone.
    void unscheduleScriptHandler(Ref* target, ScriptTimer* handler);
    void unscheduleUpdate(void* target, bool pause = false);
    void unscheduleAllForTarget(void* target, bool pause = false);
    void unscheduleAllWithMinPriority(int minPriority);
    // Leaves per-frame entries below the system priority in place.
    void unscheduleAll() { unscheduleAllWithMinPriority(kPrioritySystem); }

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;
    bool isScheduled(const std::string& key, void* target) const;

    // A holder object calling the function on every update ("funcNode"), and its removal.
    Ref* scheduleFuncNode(const SchedulerFunc& callback);
    void removeFuncNode(Ref* node);

    // Installed by higher layers at start-up.
    void setScriptTimerFactory(ScriptTimerFactory factory) { scriptTimerFactory_ = std::move(factory); }
    // Makes the funcNode holders (a bare scene node); a bare Ref until one is installed.
    void setFuncNodeFactory(std::function<Ref*()> factory) { funcNodeFactory_ = std::move(factory); }
    // Runs last in every update (the file utilities' main-thread functions).
    void setEndOfUpdateHook(std::function<void()> hook) { endOfUpdateHook_ = std::move(hook); }

private:
    friend class Timer;

    struct UpdateEntry {
        SchedulerFunc callback;
        void* target;
        int priority;
        bool paused;
        bool markedForDeletion;
    };
    using UpdateList = std::list<UpdateEntry>;
    struct UpdateLocation {
        UpdateList* list;
        UpdateList::iterator entry;
    };
    struct TimerElement {
        void* target;
        std::vector<Timer*> timers;
        int timerIndex = 0;
        Timer* currentTimer = nullptr;
        bool currentTimerSalvaged = false;
        bool paused = false;
    };
    using ElementList = std::list<TimerElement>;
    // Where a lane's timer sits in the walk.
    struct LaneOwner {
        Timer* timer;
        ElementList::iterator element;
        int index;
    };

    TimerElement* findElement(void* target) const;
    TimerElement& elementFor(void* target, bool paused);
    void addTimer(TimerElement& element, Timer* timer);
    // Index of the target's first timer matching the predicate, or -1.
    int findTimer(const TimerElement& element, const std::function<bool(Timer*)>& matches) const;
    void removeTimerAt(TimerElement& element, int index);
    void removeTimersMatching(void* target, const std::function<bool(Timer*)>& matches);
    void removeAllTimers(TimerElement& element);
    void removeElement(void* target);
    void removeUpdateEntry(void* target);
    void setPaused(TimerElement& element, bool paused);

    void updateTimers(float dt, float scaled, bool unscaled);
    // The timers' walk from `element` on; `inside` resumes that element after its current timer.
    void walkTimers(ElementList::iterator element, bool inside, float dt, float scaled);
    void runTimer(TimerElement& element, Timer* timer, float dt, float scaled);
    // The lanes of the unpaused targets' timers, in walk order.
    void buildLanes(bool unscaled);
    // Fetches the timers the frame's pass will likely run into the cache while the pass runs:
    // their objects are scattered, the lanes are not.
    void warmSoonTimers();
    // Also writes the walk state of a timer the lanes are running, for the walk to go on from.
    void markLanesStale();
    void settleLane(int lane) { lanes_.settle(static_cast<std::size_t>(lane)); }
    void refreshLane(int lane, const Timer& timer) {
        lanes_.setLimit(static_cast<std::size_t>(lane), timer.quietLimit(lanesUnscaled_));
    }

    float timeScale_ = 1.0f;
    UpdateList negativeUpdates_;
    UpdateList zeroUpdates_;
    UpdateList positiveUpdates_;
    std::unordered_map<void*, UpdateLocation> updateHash_;
    ElementList elements_;
    std::unordered_map<void*, ElementList::iterator> elementHash_;
    TimerElement* currentElement_ = nullptr;
    bool currentElementSalvaged_ = false;
    bool updateLocked_ = false;
    // The timers step through flat lanes until a change of which timers run, or in what order,
    // makes the lanes stale: the rest of that frame walks the targets and the next builds anew.
    TimerLanes lanes_;
    TimerLanes spareLanes_;
    std::vector<LaneOwner> laneOwners_;
    bool lanesStale_ = true;
    // Whether timers that ignore the scheduler's scale step with the lanes.
    bool lanesUnscaled_ = true;
    bool timersRunning_ = false;
    // Timer phases so far; when the lanes were built, and when something last made them stale.
    std::uint64_t timerFrame_ = 0;
    std::uint64_t lanesBuiltAt_ = 0;
    std::uint64_t lastChangeAt_ = 0;
    bool lanesDiedYoung_ = false;
    // The walk serves until this timer phase after a pass where most lanes ran their timers.
    std::uint64_t walkUntil_ = 0;
    static constexpr std::size_t kNoLane = ~std::size_t{0};
    std::size_t runningLane_ = kNoLane;
    FunctionQueue functions_;
    std::vector<Ref*> funcNodes_;
    ScriptTimerFactory scriptTimerFactory_;
    std::function<Ref*()> funcNodeFactory_;
    std::function<void()> endOfUpdateHook_;
};

}  // namespace engine
