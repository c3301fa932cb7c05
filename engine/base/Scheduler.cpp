/*
 * Drives game-thread time: each update runs the per-frame callbacks by sign of priority, then the
 * timers, then sweeps entries marked for deletion and at last runs the queued functions. Timers
 * hang on one element per target and are stepped either by a plain walk over the elements or from
 * lanes, a flat set of their elapsed times in walk order that calls only timers needing their own
 * code. Adding, removing or pausing timers makes the lanes stale, and the walk takes over from
 * that very point. Callbacks may change these lists during a step, so removals that would hit the
 * running code are deferred.
 */
#include "engine/base/Scheduler.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/base/Log.h"

namespace engine {

namespace {
constexpr std::size_t kFunctionQueueReserve = 30;
// Functions that keep queueing more are cut off after this many batches at shutdown.
constexpr int kShutdownFunctionRounds = 16;
constexpr const char* kFuncNodeKey = "funcNode";
}  // namespace

Scheduler::Scheduler() : functions_(kFunctionQueueReserve) {}

Scheduler::~Scheduler() {
    // Functions still queued for the game thread release objects and fence events: run them,
    // and what they queue in turn, rather than lose them.
    for (int round = 0; round < kShutdownFunctionRounds; ++round) {
        // Each round takes what the previous one queued; after 16 rounds the remainder is dropped
        // by clear() without being run.
        FunctionQueue::Batch batch = functions_.takeAll();
        if (batch.empty()) break;
        for (auto& function : batch) function();
    }
    functions_.clear();
    // INT_MIN selects every per-frame entry, and the timers go whatever the value. The node
    // holders are released after their timers, which use the node as target.
    unscheduleAllWithMinPriority(INT_MIN);
    for (Ref* node : funcNodes_) node->release();
}

// ---- frame step ----

void Scheduler::update(float dt) {
    // A callback stepping the scheduler by hand would walk the lists and timers under the walk
    // in progress, which goes on over what the inner step removed.
    if (updateLocked_) {
        logError("Scheduler: an update inside an update is ignored");
        return;
    }
    updateLocked_ = true;
    // At a scale of exactly 1 dt passes through unchanged, so all timers get the same step. With
    // dt 0.02 and a scale of 0.5, timers that ignore the scale get 0.02 and the others 0.01.
    const bool unscaled = timeScale_ == 1.0f;
    const float scaled = unscaled ? dt : dt * timeScale_;

    for (UpdateList* list : {&negativeUpdates_, &zeroUpdates_, &positiveUpdates_}) {
        for (auto it = list->begin(); it != list->end();) {
            // The iterator moves on before the callback. The entry itself cannot vanish meanwhile,
            // since unscheduling during a step only marks it.
            UpdateEntry& entry = *it++;
            if (!entry.paused && !entry.markedForDeletion) entry.callback(scaled);
        }
    }

    updateTimers(dt, scaled, unscaled);

    // Marked entries go only now, when no walk over these lists is open. An entry scheduled again
    // in the same step has lost its mark and stays.
    for (UpdateList* list : {&negativeUpdates_, &zeroUpdates_, &positiveUpdates_}) {
        for (auto it = list->begin(); it != list->end();) {
            if (it->markedForDeletion) {
                updateHash_.erase(it->target);
                it = list->erase(it);
            } else {
                ++it;
            }
        }
    }

    // Unlocked before the queued functions run, so their unscheduling takes effect at once; with
    // currentElement_ null, an emptied element is erased directly instead of being left to a walk
    // that has ended.
    updateLocked_ = false;
    currentElement_ = nullptr;
    runFunctionQueue();
    if (endOfUpdateHook_) endOfUpdateHook_();
}

void Scheduler::updateTimers(float dt, float scaled, bool unscaled) {
    // A step below zero could bring an elapsed time back to the not-started mark, which the
    // lanes do not look for; an update from inside a trigger would rebuild the lanes under the
    // outer pass.
    ++timerFrame_;
    // Written as a negation so that a NaN step also takes the walk.
    if (!(scaled >= 0.0f) || timersRunning_) {
        if (timersRunning_) markLanesStale();
        walkTimers(elements_.begin(), false, dt, scaled);
        return;
    }
    // The lanes advance by the scaled time alone, and their limits are set for one answer to
    // whether that equals dt, so a time scale leaving or reaching 1 calls for new lanes.
    if (lanesStale_ || lanesUnscaled_ != unscaled) {
        // Building costs about two walks: after lanes that went stale within a few frames, the
        // next build waits for a frame without changes, so a game that changes its timers
        // every frame or two keeps the walk.
        if (timerFrame_ < walkUntil_ || (lanesDiedYoung_ && timerFrame_ - lastChangeAt_ < 2)) {
            // For example, lanes built at frame 10 and made stale at frame 12 died young: frame 13
            // walks (13 - 12 < 2) and frame 14 builds, unless another change has moved
            // lastChangeAt_ on.
            walkTimers(elements_.begin(), false, dt, scaled);
            return;
        }
        buildLanes(unscaled);
    }
    warmSoonTimers();
    lanes_.startStep(scaled);
    timersRunning_ = true;
    std::size_t everyStep = 0;
    for (std::size_t lane = lanes_.advance(0, scaled); lane < lanes_.size();
         lane = lanes_.advance(lane + 1, scaled)) {
        // The target's walk state is written only if the timer's trigger makes the lanes stale.
        const LaneOwner& owner = laneOwners_[lane];
        Timer* timer = owner.timer;
        currentElement_ = &*owner.element;
        currentElementSalvaged_ = false;
        runningLane_ = lane;
        timer->update(timer->isIgnoreTimeScale() ? dt : scaled);
        runningLane_ = kNoLane;
        if (lanes_.limit(lane) == -std::numeric_limits<float>::infinity()) ++everyStep;
        if (lanesStale_) {
            TimerElement& element = *owner.element;
            // Finishes what runTimer does after a trigger. The walk then continues behind this
            // timer, so timers already handled in this step are not run twice.
            if (element.currentTimerSalvaged) timer->release();
            element.currentTimer = nullptr;
            walkTimers(owner.element, true, dt, scaled);
            break;
        }
    }
    timersRunning_ = false;
    // A timer run from the lanes costs more than one the walk runs: when most of them need
    // their own code on every step (timers firing every frame), the walk takes a long spell
    // before the lanes try again. Timers that only started count as quiet.
    constexpr std::uint64_t kBusyWalkFrames = 256;
    // With 10 lanes, 6 such timers are enough (12 > 10) and 5 are not. The flag is set directly
    // because no timer changed, so the record of the last change stays as it is.
    if (everyStep * 2 > lanes_.size() && !lanesStale_) {
        lanesStale_ = true;
        walkUntil_ = timerFrame_ + kBusyWalkFrames;
    }
}

void Scheduler::warmSoonTimers() {
    constexpr std::size_t kWarmed = 64;
    std::size_t soon[kWarmed];
    const std::size_t count = lanes_.takeSoon(soon, kWarmed);
    for (std::size_t i = 0; i < count; ++i) {
        const char* timer = reinterpret_cast<const char*>(laneOwners_[soon[i]].timer);
        // The timer's header, its fields and what a subclass adds.
        for (std::size_t line = 0; line < 3; ++line) __builtin_prefetch(timer + line * 64);
    }
}

void Scheduler::markLanesStale() {
    constexpr std::uint64_t kYoungLanes = 4;
    if (!lanesStale_) lanesDiedYoung_ = timerFrame_ - lanesBuiltAt_ < kYoungLanes;
    lanesStale_ = true;
    lastChangeAt_ = timerFrame_;
    if (runningLane_ == kNoLane) return;
    const LaneOwner& owner = laneOwners_[runningLane_];
    TimerElement& element = *owner.element;
    element.timerIndex = owner.index;
    element.currentTimer = owner.timer;
    element.currentTimerSalvaged = false;
    // Cleared so that a second change in the same trigger does not overwrite the index, which a
    // removal may have lowered since.
    runningLane_ = kNoLane;
}

void Scheduler::walkTimers(ElementList::iterator it, bool inside, float dt, float scaled) {
    for (; it != elements_.end(); inside = false) {
        TimerElement& element = *it;
        // When entered from a lane, the first element is already current and its index points at
        // the timer that just ran. Its paused flag is not asked again: as in a plain walk, pausing
        // a target inside a trigger leaves its remaining timers their turn in this step.
        if (!inside) {
            currentElement_ = &element;
            currentElementSalvaged_ = false;
        }
        if (inside || !element.paused) {
            if (!inside) element.timerIndex = -1;
            // Index and size are read anew each time because triggers add and remove timers. If
            // timer 0 goes while timer 2 runs, the index drops to 1 and the next round runs the
            // new 2, formerly 3.
            while (++element.timerIndex < static_cast<int>(element.timers.size()))
                runTimer(element, element.timers[static_cast<std::size_t>(element.timerIndex)], dt, scaled);
        }
        // The successor is looked up after the triggers, which may erase other elements, and
        // before this one can be erased. An element refilled by its own trigger is kept.
        ++it;
        if (currentElementSalvaged_ && element.timers.empty()) removeElement(element.target);
    }
}

void Scheduler::runTimer(TimerElement& element, Timer* timer, float dt, float scaled) {
    // Stale lanes are built anew before they serve again: the timer takes its time back, so
    // the walk costs what it did without lanes.
    if (lanesStale_) timer->leaveLane();
    element.currentTimer = timer;
    element.currentTimerSalvaged = false;
    timer->update(timer->isIgnoreTimeScale() ? dt : scaled);
    // Drops the reference removeTimerAt took, now that the timer's update has returned.
    if (element.currentTimerSalvaged) timer->release();
    element.currentTimer = nullptr;
}

void Scheduler::buildLanes(bool unscaled) {
    std::size_t count = 0;
    for (const TimerElement& element : elements_)
        if (!element.paused) count += element.timers.size();
    // The timers move from the old lanes to the new ones, which never reallocate meanwhile.
    spareLanes_.clear();
    spareLanes_.reserve(count);
    laneOwners_.clear();
    laneOwners_.reserve(count);
    lanesUnscaled_ = unscaled;
    // Lanes follow element and timer order, so a walk can take over midway. Timers of paused
    // targets get no lane and keep their time themselves.
    for (auto it = elements_.begin(); it != elements_.end(); ++it) {
        for (std::size_t index = 0; index < it->timers.size(); ++index) {
            Timer* timer = it->timers[index];
            if (it->paused) {
                timer->leaveLane();
                continue;
            }
            const int lane = static_cast<int>(laneOwners_.size());
            timer->enterLane(spareLanes_.add(timer->getElapsed()), lane);
            spareLanes_.setLimit(static_cast<std::size_t>(lane), timer->quietLimit(unscaled));
            laneOwners_.push_back({timer, it, static_cast<int>(index)});
        }
    }
    // Swapped only after each timer has read its elapsed time, which may still lie in the old
    // lanes.
    lanes_.swap(spareLanes_);
    lanesStale_ = false;
    lanesBuiltAt_ = timerFrame_;
}

void Scheduler::performFunctionInGameThread(std::function<void()> function) { functions_.post(std::move(function)); }

void Scheduler::runFunctionQueue() {
    // Functions queued meanwhile wait for the next update.
    for (auto& function : functions_.takeAll()) function();
}

// ---- per-frame updates ----

void Scheduler::schedulePerFrame(const SchedulerFunc& callback, void* target, int priority,
                                 bool paused) {
    auto found = updateHash_.find(target);
    if (found != updateHash_.end()) {
        UpdateEntry& entry = *found->second.entry;
        // Only the paused state is refreshed and a pending removal cancelled. The entry keeps its
        // first callback, and during a step its old priority too, since moving it would erase it
        // under the walk.
        if (entry.priority == priority || updateLocked_) {
            entry.markedForDeletion = false;
            entry.paused = paused;
            return;
        }
        removeUpdateEntry(target);
    }
    UpdateList* list = &zeroUpdates_;
    auto position = zeroUpdates_.end();
    if (priority != 0) {
        list = priority < 0 ? &negativeUpdates_ : &positiveUpdates_;
        // Placed before the first greater priority, so equal priorities run in scheduling order: 3
        // added to 1, 3, 7 lands between 3 and 7.
        position = std::find_if(list->begin(), list->end(),
                                [priority](const UpdateEntry& e) { return e.priority > priority; });
    }
    auto entry = list->insert(position, UpdateEntry{callback, target, priority, paused, false});
    updateHash_[target] = UpdateLocation{list, entry};
}

void Scheduler::removeUpdateEntry(void* target) {
    auto found = updateHash_.find(target);
    if (found == updateHash_.end()) return;
    found->second.list->erase(found->second.entry);
    updateHash_.erase(found);
}

void Scheduler::unscheduleUpdate(void* target, bool pause) {
    auto found = updateHash_.find(target);
    if (found == updateHash_.end()) return;
    UpdateEntry& entry = *found->second.entry;
    if (pause) entry.paused = true;
    if (updateLocked_)
        entry.markedForDeletion = true;
    else
        removeUpdateEntry(target);
}

// ---- timers ----

Scheduler::TimerElement* Scheduler::findElement(void* target) const {
    auto found = elementHash_.find(target);
    return found == elementHash_.end() ? nullptr : &*found->second;
}

Scheduler::TimerElement& Scheduler::elementFor(void* target, bool paused) {
    // The paused argument counts only for a new element; a known target keeps its present state.
    if (TimerElement* element = findElement(target)) return *element;
    TimerElement& element = elements_.emplace_back();
    element.target = target;
    element.paused = paused;
    elementHash_[target] = std::prev(elements_.end());
    return element;
}

void Scheduler::addTimer(TimerElement& element, Timer* timer) {
    // Takes over the caller's reference; removeTimerAt gives it up.
    element.timers.push_back(timer);
    markLanesStale();
}

int Scheduler::findTimer(const TimerElement& element,
                         const std::function<bool(Timer*)>& matches) const {
    for (std::size_t i = 0; i < element.timers.size(); ++i)
        if (matches(element.timers[i])) return static_cast<int>(i);
    return -1;
}

void Scheduler::removeTimerAt(TimerElement& element, int index) {
    // Must come first: inside a lane's trigger it fills in currentTimer and timerIndex, which the
    // steps below rely on.
    markLanesStale();
    Timer* timer = element.timers[static_cast<std::size_t>(index)];
    timer->leaveLane();
    // Stops a timer removed inside its own trigger from catching up further in this step.
    *timer->elapsed_ = 0.0f;
    // A timer removed inside its own trigger is kept alive by an extra reference until its update
    // returns.
    if (timer == element.currentTimer && !element.currentTimerSalvaged) {
        timer->retain();
        element.currentTimerSalvaged = true;
    }
    element.timers.erase(element.timers.begin() + index);
    // Keeps the walk from skipping the timer that slides into the freed place.
    if (element.timerIndex >= index) --element.timerIndex;
    timer->release();
    if (!element.timers.empty()) return;
    // The walk still uses its current element, so that one is only flagged here and erased by
    // walkTimers. Any other is erased now, and the caller's reference to it is dead afterwards.
    if (&element == currentElement_)
        currentElementSalvaged_ = true;
    else
        removeElement(element.target);
}

void Scheduler::removeTimersMatching(void* target, const std::function<bool(Timer*)>& matches) {
    TimerElement* element = findElement(target);
    if (!element) return;
    const int index = findTimer(*element, matches);
    if (index >= 0) removeTimerAt(*element, index);
}

void Scheduler::removeAllTimers(TimerElement& element) {
    // The last removal may erase the element itself.
    for (std::size_t count = element.timers.size(); count > 0; --count)
        removeTimerAt(element, static_cast<int>(count - 1));
}

void Scheduler::removeElement(void* target) {
    auto found = elementHash_.find(target);
    if (found == elementHash_.end()) return;
    elements_.erase(found->second);
    elementHash_.erase(found);
}

namespace {

auto callbackWithKey(const std::string& key) {
    // The key is captured by reference, so the matcher must not outlive the string. Other timer
    // kinds fail the cast and do not match.
    return [&key](Timer* timer) {
        auto* callback = dynamic_cast<TimerTargetCallback*>(timer);
        return callback && callback->getKey() == key;
    };
}

auto selectorTimer(SEL_SCHEDULE selector) {
    return [selector](Timer* timer) {
        auto* target = dynamic_cast<TimerTargetSelector*>(timer);
        return target && target->getSelector() == selector;
    };
}

auto scriptTimerFor(void* callable, const std::string& methodName, bool activeOnly) {
    return [callable, &methodName, activeOnly](Timer* timer) {
        auto* script = dynamic_cast<ScriptTimer*>(timer);
        // Scheduling asks for active timers only, so one in another state does not stop a new one
        // from being added; removal and queries accept any state.
        return script && (!activeOnly || script->getState() == ScriptTimer::State::Active) &&
               script->resolveCallable() == callable && script->getMethodName() == methodName;
    };
}

}  // namespace

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval,
                         std::uint32_t repeat, float delay, bool paused, const std::string& key) {
    TimerElement& element = elementFor(target, paused);
    const int index = findTimer(element, callbackWithKey(key));
    if (index >= 0) {
        // A key already scheduled on this target takes just the new interval; its callback, repeat
        // count and delay stay.
        element.timers[static_cast<std::size_t>(index)]->setInterval(interval);
        return;
    }
    addTimer(element, new TimerTargetCallback(this, target, callback, key, interval, repeat, delay));
}

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(callback, target, interval, kRepeatForever, 0.0f, paused, key);
}

void Scheduler::scheduleSelector(SEL_SCHEDULE selector, Ref* target, float interval,
                                 std::uint32_t repeat, float delay, bool paused) {
    TimerElement& element = elementFor(target, paused);
    const int index = findTimer(element, selectorTimer(selector));
    if (index >= 0) {
        element.timers[static_cast<std::size_t>(index)]->setInterval(interval);
        return;
    }
    addTimer(element, new TimerTargetSelector(this, target, selector, interval, repeat, delay));
}

void Scheduler::scheduleSelector(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
    scheduleSelector(selector, target, interval, kRepeatForever, 0.0f, paused);
}

ScriptTimer* Scheduler::scheduleScriptFunc(void* callable, const std::string& methodName,
                                           Ref* target, float interval, std::uint32_t repeat,
                                           float delay, bool paused) {
    // Looks up without creating, since the factory below may fail and would leave an element with
    // no timers.
    if (TimerElement* element = findElement(target)) {
        const int index = findTimer(*element, scriptTimerFor(callable, methodName, true));
        if (index >= 0) {
            Timer* timer = element->timers[static_cast<std::size_t>(index)];
            timer->setInterval(interval);
            return static_cast<ScriptTimer*>(timer);
        }
    }
    if (!scriptTimerFactory_) {
        logError("Scheduler: script timers need a script host");
        return nullptr;
    }
    ScriptTimer* handler = scriptTimerFactory_(callable, methodName, target);
    if (!handler) return nullptr;
    handler->setupTimer(this, interval, repeat, delay);
    addTimer(elementFor(target, paused), handler);
    return handler;
}

void Scheduler::unschedule(const std::string& key, void* target) {
    removeTimersMatching(target, callbackWithKey(key));
}

void Scheduler::unscheduleSelector(SEL_SCHEDULE selector, Ref* target) {
    removeTimersMatching(target, selectorTimer(selector));
}

void Scheduler::unscheduleScriptFunc(void* callable, const std::string& methodName, Ref* target) {
    removeTimersMatching(target, scriptTimerFor(callable, methodName, false));
}

bool Scheduler::isScriptScheduled(void* callable, const std::string& methodName,
                                  Ref* target) const {
    const TimerElement* element = findElement(target);
    return element && findTimer(*element, scriptTimerFor(callable, methodName, false)) >= 0;
}

void Scheduler::unscheduleScriptHandler(Ref* target, ScriptTimer* handler) {
    removeTimersMatching(target, [handler](Timer* timer) { return timer == handler; });
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    const TimerElement* element = findElement(target);
    return element && findTimer(*element, callbackWithKey(key)) >= 0;
}

void Scheduler::unscheduleAllForTarget(void* target, bool pause) {
    if (TimerElement* element = findElement(target)) {
        if (pause) setPaused(*element, true);
        removeAllTimers(*element);
    }
    unscheduleUpdate(target, pause);
}

void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
    // Collected first because removals erase elements; each target is looked up again in case an
    // earlier removal took it along.
    std::vector<void*> targets;
    targets.reserve(elements_.size());
    for (const TimerElement& element : elements_) targets.push_back(element.target);
    for (void* target : targets)
        if (TimerElement* element = findElement(target)) removeAllTimers(*element);

    std::vector<void*> updates;
    auto collect = [&updates](const UpdateList& list, auto&& selected) {
        for (const UpdateEntry& entry : list)
            if (selected(entry.priority)) updates.push_back(entry.target);
    };
    // With -2, negative priorities from -2 up go along with all zero and positive ones; with 1,
    // only those from 1 up go.
    if (minPriority < 0) collect(negativeUpdates_, [minPriority](int p) { return p >= minPriority; });
    if (minPriority <= 0) collect(zeroUpdates_, [](int) { return true; });
    collect(positiveUpdates_, [minPriority](int p) { return p >= minPriority; });
    for (void* target : updates) unscheduleUpdate(target);
}

void Scheduler::setPaused(TimerElement& element, bool paused) {
    if (element.paused == paused) return;
    element.paused = paused;
    markLanesStale();
}

void Scheduler::pauseTarget(void* target) {
    if (TimerElement* element = findElement(target)) setPaused(*element, true);
    auto found = updateHash_.find(target);
    if (found != updateHash_.end()) found->second.entry->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    if (TimerElement* element = findElement(target)) setPaused(*element, false);
    auto found = updateHash_.find(target);
    if (found != updateHash_.end()) found->second.entry->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const {
    // The timers' element answers first; the per-frame entry is asked only without one, and an
    // unknown target counts as not paused.
    if (const TimerElement* element = findElement(target)) return element->paused;
    auto found = updateHash_.find(target);
    return found != updateHash_.end() && found->second.entry->paused;
}

// ---- funcNode holders ----

Ref* Scheduler::scheduleFuncNode(const SchedulerFunc& callback) {
    Ref* node = funcNodeFactory_ ? funcNodeFactory_() : new Ref();
    // Each node is a target of its own, so the shared key does not make callbacks collide.
    schedule(callback, node, 0.0f, kRepeatForever, 0.0f, false, kFuncNodeKey);
    funcNodes_.push_back(node);
    return node;
}

void Scheduler::removeFuncNode(Ref* node) {
    unscheduleAllForTarget(node);
    auto found = std::find(funcNodes_.begin(), funcNodes_.end(), node);
    // A node not in the list has no reference held here, so it is not released.
    if (found == funcNodes_.end()) return;
    funcNodes_.erase(found);
    node->release();
}

}  // namespace engine
