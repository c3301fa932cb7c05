// Script timers: the callback contract, catching up in long frames, time scales, release and
// weakly held owners.
#include "BindingTestHost.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Scheduler.h"

namespace engine::testing {
namespace {

using TimerBinding = BindingTest;

// A timer with interval 0 is called each frame after the one that starts it. Returning True keeps
// it; the None that once returns by falling off its end finishes it.
TEST_F(TimerBinding, TrueKeepsTheTimerAndAnythingElseEndsIt) {
    run("calls = []\n"
        "def again(node, dt):\n    calls.append('again'); return True\n"
        "def once(node, dt):\n    calls.append('once')\n"
        "n = CNode(); t1 = n.CreatePyCommand(again, 0); t2 = n.CreatePyCommand(once, 0)");
    enter("n");
    for (int i = 0; i < 4; ++i) frame(0.1f);
    // Four frames give three calls, because the first frame only starts the timer.
    EXPECT_EQ(evalLong("calls.count('again')"), 3);
    EXPECT_EQ(evalLong("calls.count('once')"), 1);
    EXPECT_EQ(evalText("t2.GetInterval()"), "None");  // ended: dead
    EXPECT_EQ(evalText("type(t1).__name__"), "CTimerScriptHandler");
}

TEST_F(TimerBinding, ALongFrameCatchesUpWithTheInterval) {
    run("dts = []\n"
        "def tick(node, dt):\n    dts.append(round(dt, 3)); return True\n"
        "n = CNode(); t = n.CreatePyCommand(tick, 0.5)");
    enter("n");
    // This empty frame uses up the starting step, so the whole 1.6 that follows counts: three
    // intervals of 0.5, with 0.1 left over.
    frame(0);
    frame(1.6f);
    EXPECT_EQ(evalText("dts"), "[0.5, 0.5, 0.5]");
    // An interval of 0.005 is shorter than the frame, and no catching up in steps of 0.005 takes
    // place. The 0.1 left over plus 0.02 arrives as one dt of 0.12.
    run("t.SetInterval(0.005)");
    frame(0.02f);
    EXPECT_EQ(evalText("dts[-1]"), "0.12");  // every frame with the time since the last call
}

TEST_F(TimerBinding, SameCallableGivesTheSameTimerWithTheNewInterval) {
    // Python builds a new bound method object at each o.Tick, so the two requests cannot be
    // matched by the identity of what is passed.
    run("class Owner:\n    def Tick(self, node, dt):\n        return True\n"
        "o = Owner(); n = CNode(); a = n.CreatePyCommand(o.Tick, 1); b = n.CreatePyCommand(o.Tick, 2)");
    EXPECT_EQ(evalLong("a is b"), 1);
    EXPECT_EQ(evalText("a.GetInterval()"), "2.0");
    // Something that cannot be called yields no timer, just a log line.
    EXPECT_EQ(evalText("n.CreatePyCommand(5, 1)"), "None");
    drainLog();
    EXPECT_EQ(logCount("Can't call CreatePyCommand!!"), 1);
}

TEST_F(TimerBinding, ReleaseInsideTheCallbackEndsAfterIt) {
    // The callback finds t as a global when it runs, after the assignment below it. Its True does
    // not bring the released timer back.
    run("calls = []\n"
        "def tick(node, dt):\n    calls.append(1); t.Release(); return True\n"
        "n = CNode(); t = n.CreatePyCommand(tick, 0)");
    enter("n");
    for (int i = 0; i < 3; ++i) frame(0.1f);
    EXPECT_EQ(evalLong("len(calls)"), 1);
}

TEST_F(TimerBinding, AGoneOwnerEndsTheTimerWithoutACall) {
    // A bound method normally keeps its object alive. Here del o must free the owner, so the timer
    // may hold it only weakly.
    run("calls = []\n"
        "class Owner:\n    def Tick(self, node, dt):\n        calls.append(1); return True\n"
        "o = Owner(); n = CNode(); t = n.CreatePyCommand(o.Tick, 0); del o");
    enter("n");
    frame(0.1f);
    // The second frame is the one that would have called Tick; the timer finds its owner gone and
    // ends instead.
    frame(0.1f);
    EXPECT_EQ(evalLong("len(calls)"), 0);
    EXPECT_EQ(evalText("t.GetInterval()"), "None");
}

TEST_F(TimerBinding, SchedulerTimeScaleAndTimersThatIgnoreIt) {
    run("calls = []\n"
        "def scaled(node, dt):\n    calls.append('s'); return True\n"
        "def plain(node, dt):\n    calls.append('p'); return True\n"
        "n = CNode(); n.CreatePyCommand(scaled, 1); p = n.CreatePyCommand(plain, 1); p.SetNotTimeScale(1)");
    enter("n");
    frame(0);
    run("import C_object");
    // At scale 2 the two frames of 0.5 count as 1.0 each for scaled, giving two calls. The other
    // timer sees 0.5 + 0.5 and is called once.
    sceneScheduler()->setTimeScale(2);
    frame(0.5f);
    frame(0.5f);
    // The scale goes back to 1 before the checks, so a failing check cannot leave it changed on
    // the scheduler.
    sceneScheduler()->setTimeScale(1);
    EXPECT_EQ(evalLong("calls.count('s')"), 2);
    EXPECT_EQ(evalLong("calls.count('p')"), 1);
}

TEST_F(TimerBinding, ErrorsInTheCallbackArePrintedAndEndTheTimer) {
    // Raising never reaches a return of True, so the timer ends after one call. The error is
    // printed to the log and must not stay pending in the interpreter.
    run("calls = []\n"
        "def bad(node, dt):\n    calls.append(1); raise ValueError('boom')\n"
        "n = CNode(); t = n.CreatePyCommand(bad, 0)");
    enter("n");
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(evalLong("len(calls)"), 1);
    EXPECT_EQ(takeError(), "");
    drainLog();
    EXPECT_GE(logCount("boom"), 1);
}

TEST_F(TimerBinding, BareTimerIsSteppedOnlyByItsOwnUpdate) {
    // This timer has no callable and belongs to no node. Its interval is still readable after
    // Update, where an ended timer would answer None.
    run("t = CTimerScriptHandler(); t.SetInterval(0.5); t.Update(1)");
    EXPECT_EQ(evalText("t.GetInterval()"), "0.5");
}

// A timer taken off its scheduler stays with its wrapper; a callable that reaches back to the
// timer's owner is freed with it.
TEST_F(TimerBinding, AnUnscheduledTimerInACycleWithItsCallableIsCollected) {
    // The owner holds the timer's wrapper, the timer holds the lambda, and the lambda's closure
    // holds the owner. Reference counts alone cannot free such a ring, so the collector has to see
    // each link of it.
    run("import gc, weakref\n"
        "class Owner: pass\n"
        "def owned():\n"
        "    o = Owner(); o.node = CNode()\n"
        "    o.timer = o.node.CreatePyCommand(lambda node, dt: o is not None, 1)\n"
        "    return o\n"
        "probe = weakref.ref(owned())");
    // Every timer goes; the action manager's system entry stays for the tests after this one.
    sceneScheduler()->unscheduleAllWithMinPriority(Scheduler::kPriorityNonSystemMin);
    // The pool may still hold references to released objects, and one of those would keep the ring
    // alive through the collection below.
    PoolManager::getInstance()->getCurrentPool()->clear();
    run("gc.collect()");
    EXPECT_EQ(evalText("probe() is None"), "True");
}

}  // namespace
}  // namespace engine::testing
