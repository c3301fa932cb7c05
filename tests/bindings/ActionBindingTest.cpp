// Action types through scripts: construction and its failures, running on nodes with the
// frame's timing, sequences with call actions, clones and reverses.
#include "BindingTestHost.h"

namespace engine::testing {
namespace {

using ActionBinding = BindingTest;

TEST_F(ActionBinding, AOneSecondMoveArrivesWhenOneSecondHasPassed) {
    run("n = CNode(); a = CMoveBy(1.0, 10, 20)");
    enter("n");
    EXPECT_EQ(evalLong("n.RunAction(a) is a"), 1);
    frame(0.25f);  // the first step starts the clock
    for (int i = 0; i < 3; ++i) frame(0.25f);
    // Four frames ran, but the first counted as zero, so 3 x 0.25 = 0.75 of the move is done: 0.75
    // x 10 = 7.5 and 0.75 x 20 = 15.
    EXPECT_EQ(evalText("n.GetPos()"), "(7.5, 15.0)");
    EXPECT_EQ(evalLong("a.IsDone()"), 0);
    frame(0.25f);
    EXPECT_EQ(evalText("n.GetPos3D()"), "(10.0, 20.0, 0.0)");
    // The step that completes the move also takes the action off the node, within the same frame.
    EXPECT_EQ(evalLong("n.GetActionsCount()"), 0);
}

TEST_F(ActionBinding, ConstructorArgumentsAndDefaults) {
    run("n = CNode()");
    run("CScaleTo(1.0, 2, 2).StartWithTarget(n)");
    // Stepped by hand, an action follows the same rule as in frames: Step(0) starts the clock,
    // then Step(1.0) covers the whole duration.
    run("s = CScaleTo(1.0, 2, 2); s.StartWithTarget(n); s.Step(0); s.Step(1.0)");
    EXPECT_EQ(evalText("n.GetScale(1)"), "(2.0, 2.0, 1.0)");
    run("m = CMoveTo(1.0, 1, 2, z=3); m.StartWithTarget(n); m.Step(0); m.Step(1)");
    EXPECT_EQ(evalText("n.GetPos3D()"), "(1.0, 2.0, 3.0)");
    run("bad = CMoveTo(duration=1.0, x=1, y=2)");  // the first three only by position
    // A failed construction does not raise. It leaves a wrapper without an action, whose queries
    // answer None, where a live unfinished action would answer 0.
    EXPECT_EQ(evalText("bad.IsDone()"), "None");
    drainLog();
    EXPECT_GE(logCount("MoveTo"), 1);
    EXPECT_EQ(evalText("CEaseIn(CMoveBy(1, 1, 1)).GetTag()"), "None");  // no rate: reported, empty
    EXPECT_EQ(takeError(), "");
}

TEST_F(ActionBinding, RefusedActionArgumentsLeaveTheWrapperEmptySilently) {
    // The refused values are an empty list, a tuple in place of a list, a None among the items, a
    // missing inner action, a callback that cannot be called, and an endless repeat of CShow.
    for (const char* code : {"CSequence([])", "CSequence((CShow(), CHide()))", "CSequence([CShow(), None, CHide()])",
                             "CRepeat(None, 2)", "CEaseSineIn(None)", "CCallFunc(5)", "CRepeatForever(CShow())"}) {
        EXPECT_EQ(evalText(std::string(code) + ".GetTag()"), "None") << code;
        EXPECT_EQ(takeError(), "") << code;
    }
    // The factory is stricter than the constructors: a None action raises here instead of giving
    // an empty wrapper.
    EXPECT_EQ(raised("CSequence.CreateWithTwoActions(CShow(), None)"), "TypeError");
    EXPECT_EQ(evalText("type(CSequence.CreateWithTwoActions(CShow(), CHide())).__name__"), "CSequence");
}

TEST_F(ActionBinding, RepeatCountsAndJumps) {
    // The count 2.9 is cut to 2, so after the starting step two one-second steps finish the
    // repeat. Rounded up to 3, it would still be running.
    run("r = CRepeat(CDelayTime(1), 2.9); n = CNode(); r.StartWithTarget(n)\n"
        "r.Step(0)\nfor i in range(2): r.Step(1)");
    EXPECT_EQ(evalLong("r.IsDone()"), 1);
    // The jump count 2.7 is cut to 2 as well. At half time 0.5 x 2 = 1 whole hop is done, so the
    // height is back to 0 while x is 0.5 x 10 = 5.
    run("j = CJumpBy(1, 10, 0, 5, 2.7); j.StartWithTarget(n); j.Step(0); j.Step(0.5)");
    EXPECT_EQ(evalText("n.GetPos()"), "(5.0, 0.0)");  // two hops: the first lands half way
}

TEST_F(ActionBinding, SequenceWithCallbacksRunsInOrderOnce) {
    run("calls = []\n"
        "class Owner:\n    def Hit(self, *args):\n        calls.append(args)\n"
        "o = Owner(); n = CNode()\n"
        "seq = CSequence([CMoveBy(0.5, 10, 0), CCallFunc(o.Hit, 1, 'two'), CMoveBy(0.5, 0, 10),"
        " CCallFunc(lambda: calls.append('end'))])\n"
        "n.RunAction(seq)");
    enter("n");
    // The first frame starts the clock and the next four fill the 2 x 0.5 seconds. The sixth would
    // show a callback that fired twice.
    for (int i = 0; i < 6; ++i) frame(0.25f);
    EXPECT_EQ(evalText("calls"), "[(1, 'two'), 'end']");
    EXPECT_EQ(evalText("n.GetPos()"), "(10.0, 10.0)");
}

TEST_F(ActionBinding, CallFuncHoldsBoundMethodsWeaklyAndPassesTenArguments) {
    // Twelve extras go in and ten arrive. Deleting o frees the only owner of the method, so the
    // second Step finds nothing to call and adds no entry.
    run("calls = []\n"
        "class Owner:\n    def Hit(self, *args):\n        calls.append(len(args))\n"
        "o = Owner(); c = CCallFunc(o.Hit, *range(12)); n = CNode()\n"
        "c.StartWithTarget(n); c.Step(0)\n"
        "del o\nc.Step(0)");
    EXPECT_EQ(evalText("calls"), "[10]");
}

TEST_F(ActionBinding, ClonesAndReversesKeepTheScriptType) {
    run("m = CMoveTo(1, 5, 5)");
    EXPECT_EQ(evalText("type(m.Clone()).__name__"), "CMoveTo");
    // A move to an absolute place has no reverse, which is answered with None and not with an
    // error.
    EXPECT_EQ(evalText("m.Reverse()"), "None");
    run("n = CNode(); b = CMoveBy(1, 4, 2).Reverse(); b.StartWithTarget(n); b.Step(0); b.Step(1)");
    EXPECT_EQ(evalText("n.GetPos()"), "(-4.0, -2.0)");
    EXPECT_EQ(evalText("type(CEaseExponentialIn(CMoveBy(1, 1, 0)).Reverse()).__name__"), "CEaseExponentialIn");
    run("e = CEaseElasticOut(CMoveBy(1, 1, 0), period=0.45)");
    EXPECT_EQ(evalLong("e.IsDone()"), 0);
}

TEST_F(ActionBinding, SpeedRunsItsInnerActionAtItsRate) {
    run("n = CNode(); s = CSpeed(CMoveBy(1.0, 10, 0), 2.0)");
    enter("n");
    EXPECT_EQ(evalText("(type(s).__name__, s.GetSpeed())"), "('CSpeed', 2.0)");
    EXPECT_EQ(evalLong("n.RunAction(s) is s"), 1);
    frame(0.25f);  // the inner action's first step starts its clock
    frame(0.25f);  // half a second of the inner action
    // The second frame gives the inner action 0.25 x 2 = 0.5 seconds, half of its move.
    EXPECT_EQ(evalText("(n.GetPos(), s.IsDone())"), "((5.0, 0.0), 0)");
    run("s.SetSpeed(4.0)");
    // The new rate applies to the rest only: 0.125 x 4 = 0.5 seconds completes the inner action.
    frame(0.125f);
    EXPECT_EQ(evalText("(n.GetPos(), s.GetSpeed(), n.GetActionsCount())"), "((10.0, 0.0), 4.0, 0)");
    // Copies and reverses are speed wrappers at the same rate.
    run("c = s.Clone(); r = s.Reverse(); m = CNode(); r.StartWithTarget(m); r.Step(0); r.Step(0.25)");
    // The copies took the current rate 4, not the 2 given at construction, so a 0.25 step runs the
    // whole reversed second.
    EXPECT_EQ(evalText("(type(c).__name__, c.GetSpeed(), type(r).__name__, m.GetPos(), r.IsDone())"),
              "('CSpeed', 4.0, 'CSpeed', (-10.0, 0.0), 1)");
    // The wrapper can be reversed only if its inner action can.
    EXPECT_EQ(evalText("CSpeed(CMoveTo(1, 5, 5), 2.0).Reverse()"), "None");
    EXPECT_EQ(evalText("type(CSpeed(CSpeed(CDelayTime(1), 2.0), 3.0).Clone().Clone()).__name__"), "CSpeed");
}

TEST_F(ActionBinding, SpeedOfNoActionIsAnEmptyWrapper) {
    run("e = CSpeed(None, 2.0); e.SetSpeed(3.0)");
    EXPECT_EQ(evalText("(e.GetSpeed(), e.GetTag(), e.IsDone(), e.Clone())"), "(None, None, None, None)");
    EXPECT_EQ(takeError(), "");
    drainLog();
    // Five calls met the empty wrapper and left three such warnings. GetSpeed answers None without
    // one.
    EXPECT_EQ(logCount("Warning: Action"), 3);
    EXPECT_EQ(logCount("Warning: Action getSpeed"), 0);
    run("bad = CSpeed(CShow())");  // no factor: reported, left empty
    EXPECT_EQ(evalText("bad.GetSpeed()"), "None");
    run("s = CSpeed(CShow(), 1.5); s.SetSpeed('fast')");
    // A speed that is not a number is refused and the old rate stays.
    EXPECT_EQ(evalText("s.GetSpeed()"), "1.5");
    drainLog();
    EXPECT_GE(logCount("Speed"), 2);
}

TEST_F(ActionBinding, StopAllActionsByTag) {
    // Tag 0 must count as a real tag and not as a missing argument, so only a is stopped and b
    // remains.
    run("n = CNode(); a = CDelayTime(5); a.SetTag(0); b = CDelayTime(5); b.SetTag(1)\n"
        "n.RunAction(a); n.RunAction(b); n.StopAllActions(tag=0)");
    EXPECT_EQ(evalLong("n.GetActionsCount()"), 1);
    run("n.StopAllActions()");
    EXPECT_EQ(evalLong("n.GetActionsCount()"), 0);
}

TEST_F(ActionBinding, ReaimedMove) {
    // The target set before the start replaces (100, 0), so the first half of the move leaves the
    // node at the origin.
    run("n = CNode(); m = CMoveTo(1, 100, 0); m.SetEndPos(0, 0); n.RunAction(m)");
    enter("n");
    frame(0);
    frame(0.5f);
    // Re-aiming in mid-run does not restart the clock: the 0.5 seconds left are enough to reach
    // the new end.
    run("m.SetEndPos(50, 50)");
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ(evalText("n.GetPos()"), "(50.0, 50.0)");
}

}  // namespace
}  // namespace engine::testing
