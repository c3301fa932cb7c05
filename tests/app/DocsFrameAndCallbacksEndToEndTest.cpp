// The guide's examples of actions and the frame, hidden pages and touches, an advance sprite's
// failing callbacks and the reserved listener priority, run as they stand on the page.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/DocsExamples.h"
#include "tests/app/PrivateXServer.h"

namespace apptest {
namespace {

// At two intervals: the timer's motion keeps with the action, which trails Loop by the first
// step and the current one (by the current one once stepped); a pause called in Loop withholds
// that frame's step, and the frame that ends it withholds its own.
TEST_F(DocsExamples, ActionsTrailLoopByTwoStepsAndATimersMotionKeepsWithThemAtAnyInterval) {
    for (const char* interval : {"0.2", "0.05"}) {
        const std::vector<std::string> events = runAgain(std::string(R"(
import C_object as C
import instep
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
frames = 0
pause = {}
def Start():
    director.RunWithScene(scene)
    instep.Start(scene, )") + interval + R"()
def Loop(seconds):
    global frames
    frames += 1
    lines = instep.report(seconds)
    x = instep.enemy.GetPos()[0]
    if frames >= 5 and frames < 9:
        for line in lines:
            event('%d %s' % (frames, line))
    if frames == 9:
        pause['x'], pause['step'] = x, instep.steps[-1]
        director.SetPause(True)
    if frames == 10:
        event('paused frame withheld %s' % (x == pause['x']))
    if frames == 11:
        pause['end'] = instep.steps[-1]
        director.SetPause(False)
    if frames == 16:
        first = next(step for step in instep.steps if step > 0)
        trail = seconds - x / instep.SPEED
        event('trails by the withheld steps %s' % (abs(trail - first - instep.steps[-1] - pause['step'] - pause['end']) < 1e-3))
        return 1
    return 0
)",
                                                            {});
        std::vector<std::string> expected;
        for (int frame = 5; frame < 9; ++frame)
            for (const std::string& line : pageLines(examples.at("instep.out")))
                expected.push_back(std::to_string(frame) + " " + line);
        expected.push_back("paused frame withheld True");
        expected.push_back("trails by the withheld steps True");
        EXPECT_EQ(events, expected) << "at the interval " << interval << "\n" << output;
    }
}

TEST_F(DocsExamples, HiddenPadsAreAskedAfterTheShownOnesAndAShownPageClaimsEveryTouch) {
    const std::vector<std::string> events = run(R"(
import C_object as C
import pages
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
state = {'taps': 0, 'frames': 0}
def tap():
    view = director.GetOpenGLView()
    view.SendSimulateTouchEvent(0, 1, 100, 100)
    view.SendSimulateTouchEvent(2, 1, 100, 100)
    state['taps'] += 1
def Start():
    director.RunWithScene(scene)
    pages.Start(scene)
def Loop(seconds):
    state['frames'] += 1
    if state['frames'] == 3:
        tap()
    if state['taps'] == 1 and pages.asked:
        event(repr(pages.asked))
        del pages.asked[:]
        pages.page.SetVisible(True)
        tap()
    elif state['taps'] == 2 and pages.asked:
        event(repr(pages.asked))
        return 1
    return 1 if state['frames'] > 3000 else 0
)");
    EXPECT_EQ(events, pageLines(examples.at("pages.out")));
}

TEST_F(DocsExamples, AnAdvanceSpritesFailingCallbacksComeAgainAndItStaysOnItsLastFrame) {
    const std::vector<std::string> events = run(R"(
import C_object as C
import stumble
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
held = {}
def Start():
    director.RunWithScene(scene)
    held['runner'] = stumble.Start(scene)
def Loop(seconds):
    if 'ended' not in stumble.heard and seconds < 60:
        return 0
    for line in stumble.heard:
        event(line)
    event('index %d' % held['runner'].GetCurFrameIndex())
    return 1
)");
    std::vector<std::string> expected = pageLines(examples.at("stumble.out"));
    expected.push_back("index 4");
    EXPECT_EQ(events, expected);
    EXPECT_EQ(occurrencesOf(output, "<class 'KeyError'>: 'step'"), 2u) << output;
    EXPECT_EQ(occurrencesOf(output, "<class 'ValueError'>: ended"), 1u) << output;
}

// The page's call at priority 0 logs the page's line with the script's stack; the listener at
// another priority is added.
TEST_F(DocsExamples, AFixedPriorityOfZeroIsRefusedWithTheScriptLine) {
    const std::string game = R"(
import C_object as C
director = C.CDisplayLinkDirector.GetInstance()
def key(event, pressed, code):
    pass
def Start():
    director.RunWithScene(C.CScene())
    director.AddEventListenerWithFixPriority(C.CEventListener(3, key), 0)
def Loop(seconds):
    return 1
)";
    run(game);
    const std::string line = "EventDispatcher: fixed priority 0 is reserved for scene-graph listeners, py stack:\n"
                             ": Recent Traceback:  File \"" + root.path() + "/bin/../Data/main.py\", line " +
                             std::to_string(scriptLineOf(std::string(kEventHelper) + game, "director.AddEventListenerWithFixPriority")) +
                             ", in Start\n    director.AddEventListenerWithFixPriority(C.CEventListener(3, key), 0)\n";
    EXPECT_EQ(occurrencesOf(output, line), 1u) << output;
}

// The key A typed on an X server of its own is heard after the last update and before Loop.
TEST_F(DocsExamples, AKeyIsHeardOnceAFrameJustBeforeLoop) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    const std::vector<std::string> events = run(std::string(kPrintedLines) + R"(
import subprocess
import C_object as C
import keytime
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
frames = 0
def Start():
    director.RunWithScene(scene)
    keytime.Start(scene)
def Loop(seconds):
    global frames
    frames += 1
    keytime.Loop(seconds)
    if frames == 5:
        subprocess.Popen(['xdotool', 'search', '--sync', '--name', '^zqGame$', 'windowfocus', '--sync', '%1',
                          'key', 'a'])
    return 1 if printed.lines or frames > 900 else 0
)",
                                                {{"DISPLAY", server.display()}});
    EXPECT_EQ(events, std::vector<std::string>{"A heard before this Loop"});
}

}  // namespace
}  // namespace apptest
