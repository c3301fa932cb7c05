// Callbacks that step by hand what is calling them: a timer's callable stepping the scheduler
// that runs it, a call action's callable stepping the action it is part of. The inner step is
// refused, the outer one goes on, and nothing runs twice or over what the inner step freed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

TEST(ReentrantCallbacksEndToEnd, ATimerSteppingTheSchedulerByHandIsIgnoredThere) {
    GameRoot root;
    // counted is the probe: counting adds one whenever the scheduler really steps, so the
    // difference around a hand-made Update tells whether it was carried out. The stepping timer is
    // added on frame 3 and releases itself in its first call. Although it returns True, as
    // counting does to keep running, it must not be called again; a second call would add another
    // "stepping" event.
    root.writeGame(R"(
import C_object as C
director = C.CDisplayLinkDirector.GetInstance()
scheduler = director.GetScheduler()
scene = C.CScene()
keep = {}
counted = [0]
def counting(node, seconds):
    counted[0] += 1
    return True
def stepping(node, seconds):
    event('stepping')
    before = counted[0]
    scheduler.Update(0.1)
    event('others ran %d' % (counted[0] - before))
    # Released inside the step: the walk must not reach it again once it has gone.
    keep.pop('timer').Release()
    return True
def Start():
    director.RunWithScene(scene)
    for name in ('a', 'b'):
        node = C.CNode()
        scene.AddChild(node)
        keep[name] = node
    keep['a'].CreatePyCommand(counting, 0.0)
frames = 0
def Loop(time):
    global frames
    frames += 1
    if frames == 3:
        keep['timer'] = keep['b'].CreatePyCommand(stepping, 0.0)
    if frames == 10:
        # The scheduler steps by hand outside its own step.
        before = counted[0]
        scheduler.Update(0.1)
        event('by hand ran %d' % (counted[0] - before))
        return 1
    return 0
)");
    const RunResult result = runToCleanEnd(root);
    // The refused inner step runs no other timer, hence 0. The one on frame 10 is made from Loop
    // and runs counting once, which also shows that the refusal did not leave the scheduler
    // locked.
    EXPECT_EQ(root.events(), (std::vector<std::string>{"stepping", "others ran 0", "by hand ran 1"}))
        << result.output;
    // Exactly one line: the Update inside the timer is reported, the one from Loop is not.
    EXPECT_EQ(linesContaining(result.engineLog, "Scheduler: an update inside an update is ignored").size(), 1u)
        << result.engineLog;
}

TEST(ReentrantCallbacksEndToEnd, ACallActionSteppingItsOwnActionGetsAnErrorAndTheActionGoesOn) {
    GameRoot root;
    // One round of the sequence lasts 0.01 + 0.02 = 0.03 seconds, so the 0.05 that stepOwn asks
    // for would run past the end of the round it is called from if it were accepted. outcome turns
    // the exception into text for the event, so the callable itself returns normally. The second
    // sprite covers the permitted case, an action started and stepped by hand with no outer step
    // around it.
    root.writeGame(R"(
import C_object as C
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
keep = {}
def stepOwn():
    event(outcome(lambda: keep['repeat'].Step(0.05)))
def Start():
    director.RunWithScene(scene)
    for name, x in (('walker', 100), ('stepped', 0)):
        node = C.CSprite()
        node.SetPos(x, 100)
        scene.AddChild(node)
        keep[name] = node
    keep['repeat'] = C.CRepeat(C.CSequence([C.CDelayTime(0.01), C.CCallFunc(stepOwn), C.CMoveBy(0.02, 1, 1)]), 3)
    keep['walker'].RunAction(keep['repeat'])
    # An action stepped by hand from the game's own code moves its target.
    keep['move'] = C.CMoveBy(1.0, 10, 0)
    keep['move'].StartWithTarget(keep['stepped'])
    keep['move'].Step(0)
    keep['move'].Step(0.5)
    event('stepped %r' % (keep['stepped'].GetPos(),))
frames = 0
def Loop(time):
    global frames
    frames += 1
    if frames == 40:
        event('walker %r done %r' % (keep['walker'].GetPos(), keep['repeat'].IsDone()))
        return 1
    return 0
)");
    const RunResult result = runToCleanEnd(root);
    const std::string refused = "RuntimeError: Step: the action is in its own step";
    // Half of a one-second move by 10 gives x = 5. The three rounds give three refusals, and each
    // still makes its move by (1, 1), taking the walker from (100, 100) to (103, 103); a skipped
    // or doubled round would change that sum.
    EXPECT_EQ(root.events(),
              (std::vector<std::string>{"stepped (5.0, 100.0)", refused, refused, refused, "walker (103.0, 103.0) done 1"}))
        << result.output;
}

}  // namespace
}  // namespace apptest
