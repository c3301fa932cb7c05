/*
 * Drives a Scheduler with hand-picked frame lengths and compares the exact dt values that its
 * callbacks receive, so no result depends on a real clock. The fixture owns the scheduler and the
 * lists, targets and flags that the callbacks point to, and its destructor tears the scheduler
 * down while those are still alive. A timer spends its first update on starting, so many sequences
 * open with a 0.0 step that triggers no timer. Later tests cover per-frame entries, functions
 * queued from other threads, and script timers built by an installed factory.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/DeleteQueue.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"

using namespace engine;

namespace {

using Fired = std::vector<float>;

// Stands in for the script host's timer: the "callable" is any pointer; it records its
// triggers and reports itself destroyed.
class FakeScriptTimer : public ScriptTimer {
public:
    // The callable is kept only as an address and is not owned. A null destroyed pointer is
    // allowed and turns the report off.
    FakeScriptTimer(void* callable, const std::string& methodName, Ref* target, bool* destroyed)
        : ScriptTimer(target, methodName), callable_(callable), destroyed_(destroyed) {}
    ~FakeScriptTimer() override {
        if (destroyed_) *destroyed_ = true;
    }
    void trigger(float dt) override { fired.push_back(dt); }
    // Only the state changes here; the object stays alive until the scheduler gives it up.
    void cancel() override { state_ = State::Cancelled; }
    void* resolveCallable() const override { return callable_; }

    Fired fired;

private:
    void* callable_;
    bool* destroyed_;
};

class SchedulerTest : public ::testing::Test {
protected:
    // The factory must be installed before any script timer is scheduled. Its timers all report to
    // the same flag, so the flag tells that at least one was destroyed, not which one.
    SchedulerTest() {
        scheduler->setScriptTimerFactory(
            [this](void* callable, const std::string& methodName, Ref* target) -> ScriptTimer* {
                return new FakeScriptTimer(callable, methodName, target, &scriptTimerDestroyed);
            });
    }
    // The release gives up the creation reference and the purge carries out deletions still
    // waiting in the queue. Both happen in the destructor body because the fields, which callbacks
    // hold by reference, are destroyed only after it.
    ~SchedulerTest() override {
        scheduler->release();
        getDeleteQueue().purge();
    }

    // Schedules a callback timer on `target` that records the dt of every trigger.
    Fired& record(const std::string& key, float interval,
                  std::uint32_t repeat = Scheduler::kRepeatForever, float delay = 0.0f) {
        // A std::map keeps its elements in place when others are added, so the callback and the
        // caller can both hold this reference. Recording the same key twice yields the same list.
        Fired& fired = triggers[key];
        scheduler->schedule([&fired](float dt) { fired.push_back(dt); }, &target, interval, repeat,
                            delay, false, key);
        return fired;
    }
    FakeScriptTimer* scriptTimer(void* callable, const std::string& methodName, float interval) {
        // The downcast is valid because the fixture's factory creates nothing but FakeScriptTimer
        // objects. The scheduler owns the result, so the pointer dangles once the timer is
        // unscheduled.
        return static_cast<FakeScriptTimer*>(scheduler->scheduleScriptFunc(
            callable, methodName, &node, interval, Scheduler::kRepeatForever, 0.0f, false));
    }
    void updates(std::initializer_list<float> dts) {
        for (float dt : dts) scheduler->update(dt);
    }

    Scheduler* scheduler = new Scheduler();
    std::map<std::string, Fired> triggers;
    // Only the address matters: it identifies the target under which timers are grouped.
    int target = 0;
    Ref node;
    bool scriptTimerDestroyed = false;
};

}  // namespace

TEST_F(SchedulerTest, NewTimerStartsCountingAtItsFirstUpdateAndCatchesUpInLongFrames) {
    Fired& fired = record("t", 1.0f);
    updates({5.0f});
    EXPECT_TRUE(fired.empty());
    updates({3.5f});
    EXPECT_EQ(fired, (Fired{1.0f, 1.0f, 1.0f}));
    updates({0.5f});
    EXPECT_EQ(fired.size(), 4u);
}

// The 0.002 step is shorter than the 0.005 interval and still triggers, while 0.25, fifty
// intervals long, triggers once. Such a short interval therefore means once per update, with no
// catching up.
TEST_F(SchedulerTest, TinyOrZeroIntervalFiresEveryUpdateWithTheAccumulatedTime) {
    Fired& tiny = record("tiny", 0.005f);
    Fired& zero = record("zero", 0.0f);
    updates({0.1f, 0.002f, 0.25f});
    EXPECT_EQ(tiny, (Fired{0.002f, 0.25f}));
    EXPECT_EQ(zero, tiny);
}

// The steps 0.4 and 0.2 together pass the 0.5 delay, and about 0.1 is carried over. The next two
// steps hold almost six seconds, yet only two more triggers follow because the repeats are used
// up, and the finished timer is no longer scheduled.
TEST_F(SchedulerTest, DelayFiresFirstThenTheIntervalAndRepeatCountsExtraTriggers) {
    // repeat 2: one first trigger and two repeats.
    Fired& fired = record("t", 1.0f, 2, 0.5f);
    updates({0.0f, 0.4f, 0.2f});
    EXPECT_EQ(fired, Fired{0.5f});
    updates({0.9f, 5.0f});
    EXPECT_EQ(fired, (Fired{0.5f, 1.0f, 1.0f}));
    EXPECT_FALSE(scheduler->isScheduled("t", &target));
}

// Both calls write to one list, so a second timer, or the old interval of 1.0, would show up as
// extra entries. A single timer with interval 2.0 fires twice in 4.5 seconds and keeps 0.5.
TEST_F(SchedulerTest, SchedulingTheSameKeyAgainOnlyChangesTheInterval) {
    Fired& fired = record("t", 1.0f);
    record("t", 2.0f);
    updates({0.0f, 4.5f});
    EXPECT_EQ(fired, (Fired{2.0f, 2.0f}));
}

// With a scale of 2 the 1.5 step counts as 3.0: the per-frame entry receives 3.0 and the scaled
// timer fires three times. The timer that ignores the scale sees 1.5 and fires once.
TEST_F(SchedulerTest, TimeScaleScalesTimersAndUpdatesUnlessATimerIgnoresIt) {
    Fired perFrame;
    scheduler->schedulePerFrame([&](float dt) { perFrame.push_back(dt); }, &target, 0, false);
    Fired& scaled = record("scaled", 1.0f);
    FakeScriptTimer* unscaled = scriptTimer(&target, "", 1.0f);
    unscaled->setIgnoreTimeScale(true);
    scheduler->setTimeScale(2.0f);
    updates({0.0f, 1.5f});
    EXPECT_EQ(perFrame, (Fired{0.0f, 3.0f}));
    EXPECT_EQ(scaled, (Fired{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(unscaled->fired, Fired{1.0f});
}

// A step of 3.5 owes three triggers, but the first one removes the timer, so the catch-up loop has
// to notice the removal before it fires again.
TEST_F(SchedulerTest, UnschedulingInsideItsOwnTriggerStopsTheCatchUp) {
    Fired fired;
    scheduler->schedule(
        [&](float dt) {
            fired.push_back(dt);
            scheduler->unschedule("self", &target);
        },
        &target, 1.0f, false, "self");
    Fired& sibling = record("sibling", 0.0f);
    updates({0.0f, 3.5f, 1.0f});
    EXPECT_EQ(fired, Fired{1.0f});
    // The sibling after it in the same target still runs in that update and afterwards.
    EXPECT_EQ(sibling, (Fired{3.5f, 1.0f}));
}

// The callback empties the list it is being run from, its own timer included. "later" was
// scheduled before it on the same target, so it still gets 0.1 but not 0.2, while the other target
// keeps running.
TEST_F(SchedulerTest, UnschedulingAllOfItsTargetInsideATriggerEndsTheElementSafely) {
    Fired& later = record("later", 0.0f);
    int other = 0;
    Fired otherFired;
    scheduler->schedule([&](float dt) { otherFired.push_back(dt); }, &other, 0.0f, false, "o");
    scheduler->schedule([&](float) { scheduler->unscheduleAllForTarget(&target); }, &target, 0.0f,
                        false, "first");
    updates({0.0f, 0.1f, 0.2f});
    // The first update only starts the timers; the killer's first trigger follows "later".
    EXPECT_EQ(later, Fired{0.1f});
    EXPECT_EQ(otherFired, (Fired{0.1f, 0.2f}));
    EXPECT_FALSE(scheduler->isScheduled("first", &target));
}

// The 2.0 step passes the 0.5 delay and leaves 1.5, which a zero interval would deliver at once.
// Removal during the delay trigger must suppress that as well.
TEST_F(SchedulerTest, UnschedulingInsideTheDelayTriggerFiresNothingMore) {
    Fired fired;
    scheduler->schedule(
        [&](float dt) {
            fired.push_back(dt);
            scheduler->unschedule("delayed", &target);
        },
        &target, 0.0f, Scheduler::kRepeatForever, 0.5f, false, "delayed");
    updates({0.0f, 2.0f, 1.0f});
    EXPECT_EQ(fired, Fired{0.5f});
}

namespace {

// The timer is not registered with the scheduler, so the test calls update() itself. The caller
// owns the creation reference and must release it, and the list must outlive the timer.
Timer* makeTimer(Scheduler* scheduler, Fired& fired, float interval) {
    return new TimerTargetCallback(
        scheduler, nullptr, [&fired](float dt) { fired.push_back(dt); }, "t", interval,
        Timer::kRepeatForever, 0.0f);
}

}  // namespace

// After the starting step the time adds up to 0.5, 0.75 and 1.25, where it passes the interval and
// is handed over whole. Counting restarts from zero, so 3.5 gives one trigger instead of three.
TEST_F(SchedulerTest, WithoutCompensationATimerWaitsForItsIntervalAndFiresOnceWithTheElapsedTime) {
    Fired fired;
    Timer* timer = makeTimer(scheduler, fired, 1.0f);
    timer->setCompensateLostTriggers(false);
    for (float dt : {0.0f, 0.5f, 0.25f, 0.5f, 3.5f}) timer->update(dt);
    EXPECT_EQ(fired, (Fired{1.25f, 3.5f}));
    timer->release();
}

// Two steps of 1.0 count as 0.5 each and reach exactly 1.0, which shows that meeting the interval
// is enough to fire.
TEST_F(SchedulerTest, TimersOwnTimeScaleMultipliesItsSteps) {
    Fired fired;
    Timer* timer = makeTimer(scheduler, fired, 1.0f);
    timer->setTimeScale(0.5f);
    for (float dt : {0.0f, 1.0f, 1.0f}) timer->update(dt);
    EXPECT_EQ(fired, Fired{1.0f});
    timer->release();
}

// Lower numbers run first: -10, -3, 0, 2, 5, 5. Entries 0 and 5 share priority 5 and run in the
// order they were added. Each entry needs its own target address, because scheduling a target
// again replaces its entry.
TEST_F(SchedulerTest, PerFrameEntriesRunByPriorityAndEqualPrioritiesKeepTheirOrder) {
    std::vector<int> order;
    int targets[6];
    const int priorities[6] = {5, -3, 0, -10, 2, 5};
    for (int i = 0; i < 6; ++i)
        scheduler->schedulePerFrame([&order, i](float) { order.push_back(i); }, &targets[i],
                                    priorities[i], false);
    scheduler->update(0.0f);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2, 4, 0, 5}));
}

TEST_F(SchedulerTest, PerFrameRescheduleRevivesOrMovesAndUnscheduleInsideAnUpdateIsDeferred) {
    std::vector<std::string> order;
    int a = 0;
    int b = 0;
    scheduler->schedulePerFrame([&](float) { order.push_back("a"); }, &a, 1, false);
    scheduler->schedulePerFrame(
        [&](float) {
            // The entry removes itself while it is being run, so it appears in the first update
            // and not in the second.
            order.push_back("b");
            scheduler->unscheduleUpdate(&b);
        },
        &b, 2, false);
    scheduler->update(0.0f);
    scheduler->update(0.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "a"}));

    order.clear();
    // The new priority 3 puts this target behind b, and the new callback takes the place of the
    // old one; a leftover entry would add another "a".
    scheduler->schedulePerFrame([&](float) { order.push_back("a-moved"); }, &a, 3, false);
    scheduler->schedulePerFrame([&](float) { order.push_back("b"); }, &b, 2, false);
    scheduler->update(0.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a-moved"}));
}

// An entry exactly at kPrioritySystem is removed too; only the one below it survives. Two updates
// are needed, since the first would merely start the timer and could not prove that it is gone.
TEST_F(SchedulerTest, UnscheduleAllKeepsEntriesBelowTheSystemPriority) {
    int system = 0;
    int below = 0;
    int user = 0;
    std::vector<std::string> ran;
    scheduler->schedulePerFrame([&](float) { ran.push_back("below"); }, &below,
                                Scheduler::kPrioritySystem - 1, false);
    scheduler->schedulePerFrame([&](float) { ran.push_back("system"); }, &system,
                                Scheduler::kPrioritySystem, false);
    scheduler->schedulePerFrame([&](float) { ran.push_back("user"); }, &user, 0, false);
    Fired& timer = record("t", 0.0f);
    scheduler->unscheduleAll();
    updates({0.0f, 0.0f});
    EXPECT_EQ(ran, (std::vector<std::string>{"below", "below"}));
    EXPECT_TRUE(timer.empty());
}

TEST_F(SchedulerTest, PausedTargetSkipsItsTimersAndUpdatesUntilResumed) {
    Fired perFrame;
    scheduler->schedulePerFrame([&](float dt) { perFrame.push_back(dt); }, &target, 0, false);
    Fired& fired = record("t", 0.0f);
    // The 0.1 step that passes during the pause is dropped, neither delivered nor added to the
    // first dt after resuming.
    scheduler->pauseTarget(&target);
    EXPECT_TRUE(scheduler->isTargetPaused(&target));
    updates({0.1f});
    scheduler->resumeTarget(&target);
    updates({0.2f, 0.3f});
    EXPECT_EQ(perFrame, (Fired{0.2f, 0.3f}));
    EXPECT_EQ(fired, Fired{0.3f});  // its first unpaused update only started it
}

TEST_F(SchedulerTest, FunctionsQueuedWhileTheQueueRunsWaitForTheNextUpdate) {
    std::vector<int> ran;
    scheduler->performFunctionInGameThread([&] {
        ran.push_back(1);
        // If this ran in the same pass, a function that queues itself again would keep the update
        // from ever ending.
        scheduler->performFunctionInGameThread([&] { ran.push_back(2); });
    });
    std::thread worker([&] { scheduler->performFunctionInGameThread([&] { ran.push_back(3); }); });
    // Joining first guarantees that 3 is in the queue before the update starts.
    worker.join();
    scheduler->update(0.0f);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    scheduler->update(0.0f);
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 2}));
}

// Releases and fence events handed to the game thread are not lost when its scheduler goes.
TEST(SchedulerShutdown, FunctionsStillQueuedRunWhenTheSchedulerIsDestroyed) {
    auto* scheduler = new Scheduler();
    std::vector<int> ran;
    scheduler->performFunctionInGameThread([&] {
        ran.push_back(1);
        // Queued while the destructor is already emptying the queue, this still has to run, so the
        // emptying goes on until nothing is left.
        scheduler->performFunctionInGameThread([&] { ran.push_back(3); });
    });
    std::thread worker([&] { scheduler->performFunctionInGameThread([&] { ran.push_back(2); }); });
    worker.join();
    auto owned = std::make_shared<int>(7);
    std::weak_ptr<int> watch = owned;
    // The function does nothing but own the pointer. The expired watch later proves that the
    // queued function was destroyed as well as run.
    scheduler->performFunctionInGameThread([held = std::move(owned)] {});
    scheduler->release();
    getDeleteQueue().purge();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(watch.expired());
}

TEST_F(SchedulerTest, EndOfUpdateHookRunsAfterTheFunctionQueue) {
    std::vector<std::string> ran;
    scheduler->setEndOfUpdateHook([&] { ran.push_back("hook"); });
    scheduler->performFunctionInGameThread([&] { ran.push_back("queued"); });
    scheduler->update(0.0f);
    EXPECT_EQ(ran, (std::vector<std::string>{"queued", "hook"}));
}

// Three updates give two calls because the first only starts the node's timer. The extra retain
// keeps the node readable after removal, so a count of 1 means that only the test's own reference
// remains.
TEST_F(SchedulerTest, FuncNodeRunsEveryUpdateUntilRemoved) {
    int calls = 0;
    Ref* node = scheduler->scheduleFuncNode([&](float) { ++calls; });
    node->retain();
    updates({0.1f, 0.1f, 0.1f});
    scheduler->removeFuncNode(node);
    updates({0.1f});
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(node->getReferenceCount(), 1);  // the scheduler gave up its holder
    node->release();
}

// Object, method name and target together identify a script timer: the repeated call returns the
// first pointer with the new interval, and another method name gives a separate timer. "OnOther"
// stays scheduled, so the flag at the end can only come from the first timer.
TEST_F(SchedulerTest, ScriptTimerScheduledTwiceForOneObjectIsOneTimerWithTheLastInterval) {
    int owner = 0;
    FakeScriptTimer* first = scriptTimer(&owner, "OnTimer", 1.0f);
    FakeScriptTimer* again = scriptTimer(&owner, "OnTimer", 0.5f);
    FakeScriptTimer* otherMethod = scriptTimer(&owner, "OnOther", 1.0f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(again, first);
    EXPECT_NE(otherMethod, first);
    EXPECT_FLOAT_EQ(first->getInterval(), 0.5f);
    EXPECT_TRUE(scheduler->isScriptScheduled(&owner, "OnTimer", &node));

    scheduler->unscheduleScriptFunc(&owner, "OnTimer", &node);
    EXPECT_FALSE(scheduler->isScriptScheduled(&owner, "OnTimer", &node));
    EXPECT_TRUE(scriptTimerDestroyed);  // script timers skip the delete queue
}

// The handler is found by its pointer although a callback timer stands before it in the same
// target's list. That callback must start and fire as if nothing had happened.
TEST_F(SchedulerTest, ScriptHandlerIsTakenOutAmongOtherTimersOfItsTarget) {
    int owner = 0;
    Fired& callback = triggers["c"];
    scheduler->schedule([&](float dt) { callback.push_back(dt); }, &node, 0.0f, false, "c");
    FakeScriptTimer* handler = scriptTimer(&owner, "", 0.0f);
    scheduler->unscheduleScriptHandler(&node, handler);
    updates({0.0f, 0.1f});
    EXPECT_TRUE(scriptTimerDestroyed);
    EXPECT_EQ(callback, Fired{0.1f});
}

// No factory is installed here, so there is nothing to build a script timer with, and the refused
// call must leave no entry behind.
TEST(SchedulerWithoutScriptHost, ScriptTimersAreRefused) {
    Scheduler scheduler;
    Ref node;
    int callable = 0;
    EXPECT_EQ(scheduler.scheduleScriptFunc(&callable, "", &node, 1.0f, Scheduler::kRepeatForever,
                                           0.0f, false),
              nullptr);
    EXPECT_FALSE(scheduler.isScriptScheduled(&callable, "", &node));
}
