// The real program in a game root: the numbered launch, the script contract, the error start
// after a graphics failure, C_ext and the script restart.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// Each test writes Python scripts into a game root of its own, runs the real program until it
// ends, and judges it by exit code, console output, engine log and the lines the scripts recorded
// with event. The scripts decide when to stop: a Loop that returns 1 ends the program, so a run
// that hangs shows up as timedOut, which is checked before anything else. This function puts the
// import of init and the event helper in front of a body, so bodies can call event without
// defining it.
std::string mainScript(const std::string& body) { return std::string("import init\n") + kEventHelper + body; }

// A game whose init is empty and whose main is the body after the event helper.
void writeGame(GameRoot& root, const std::string& mainBody) {
    // The file must exist even though it is empty, since the generated main imports it and would
    // not load without it.
    root.writeScript("init.py", "");
    root.writeScript("main.py", mainScript(mainBody));
}

// Loop ends the run at its fourth call, which leaves one start event and four loop events, with
// the time printed to six decimals.
TEST(Launch, StartupLinesRunInOrderStartOnceAndLoopGetsTheAccumulatedTime) {
    GameRoot root;
    writeGame(root, R"(
frames = 0
def Start():
    event('start')
def Loop(time):
    global frames
    frames += 1
    event('loop %.6f' % time)
    return 1 if frames == 4 else 0
)");
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;

    // The comparison is exact, so a launch step that is added, dropped or moved has to be changed
    // here too.
    const std::vector<std::string> expected = {
        "init:0-0",   "init:1-1-1", "init:1-2",   "init:1-3",   "init:1-4",   "init:1-5",   "init:1-6",
        "init:1-7",   "init:2-0",   "init:2-1",   "init:2-2-2", "init:2-2-3", "init:2-2-4", "init:2-2-5",
        "init:2-2-6", "init:2-2-7", "init:2-2-8", "init:2-2-9", "init:2-3",   "init:2-4"};
    std::vector<std::string> seen = linesContaining(result.engineLog, "init:");
    // Cuts off whatever the log puts before the step's name.
    for (std::string& line : seen) line = line.substr(line.find("init:"));
    EXPECT_EQ(seen, expected) << result.engineLog;

    const std::vector<std::string> events = root.events();
    // The indexes below, up to times[3], rely on this count.
    ASSERT_EQ(events.size(), 5u) << result.output;
    EXPECT_EQ(events[0], "start");
    std::vector<double> times;
    // Skips the five characters of "loop ", so "loop 0.016667" yields 0.016667.
    for (std::size_t i = 1; i < events.size(); ++i) times.push_back(std::atof(events[i].c_str() + 5));
    EXPECT_EQ(times[0], 0.0);  // the first frame's delta is 0
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GT(times[i], times[i - 1]);
    // Three frames at 60 per second have passed by the fourth call.
    EXPECT_GT(times[3], 0.03);
}

// Each call takes the next answer from the list: None, the string and 0 must let the program go
// on, and the final 1 ends it.
TEST(Launch, LoopResultsOfNoneZeroOrANonIntegerKeepTheProgramRunning) {
    GameRoot root;
    writeGame(root, R"(
answers = [None, 'not a number', 0, 1]
def Start():
    pass
def Loop(time):
    answer = answers.pop(0)
    event('loop')
    return answer
)");
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    // Fewer than four events would mean that one of the first three answers ended the run.
    EXPECT_EQ(root.events().size(), 4u);
    // The string answer is reported in the log as a TypeError, although the game goes on.
    EXPECT_NE(result.engineLog.find("TypeError"), std::string::npos) << result.engineLog;
}

TEST(Launch, WithoutInitNeitherStartNorErrStartRuns) {
    GameRoot root;
    root.writeScript("main.py", mainScript(R"(
def Start():
    event('start')
def ErrStart(level, text):
    event('errstart')
    return True
def Loop(time):
    event('loop')
    return 1
)"));
    // main (which imports init) does not load, and nothing of it can run: the program ends.
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_TRUE(root.events().empty());
    // The last startup step is still logged, so the launch goes through its numbered steps before
    // it gives up.
    EXPECT_NE(result.engineLog.find("init:2-4"), std::string::npos);
}

// A launch that fails (init or main does not import, main has no Start) says why in one line and
// ends the program with status 1, however long the scripts would have looped.
TEST(Launch, ALaunchThatFailsSaysWhyAndEnds) {
    struct Case {
        const char* what;
        // An empty string differs from nullptr: it writes an init.py that loads and does nothing.
        const char* init;  // nullptr: no init.py
        const char* main;
        std::vector<std::string> lines;  // the launch's error lines, in order
    };
    // Appended to mains without a Start, so that a program which wrongly entered its loop would
    // run on and record events instead of ending by itself.
    const std::string loopForEver = "def Loop(time):\n    event('loop')\n    return 0\n";
    const std::string starts = "def Start():\n    event('start')\n" + loopForEver;
    // The closing line names the first failure: when main fails only because it imports a broken
    // init, both are listed but init is given as the cause. In the third case main is empty and
    // loads, so only init is reported, with no complaint about the absent Start.
    const std::vector<Case> cases = {
        {"no init.py", nullptr, "import init\n",
         {"ERROR: Can't load init", "ERROR: Can't load main",
          "ERROR: the launch failed: Can't load init (ModuleNotFoundError: No module named 'init'); the program ends"}},
        {"init.py raises", "raise ValueError('no settings')\n", "import init\n",
         {"ERROR: Can't load init", "ERROR: Can't load main",
          "ERROR: the launch failed: Can't load init (ValueError: no settings); the program ends"}},
        {"init.py does not compile", "x = (\n", "",
         {"ERROR: Can't load init",
          "ERROR: the launch failed: Can't load init (SyntaxError: '(' was never closed (init.py, line 1)); the "
          "program ends"}},
        {"main.py does not compile", "", "def Start()\n    pass\n",
         {"ERROR: Can't load main",
          "ERROR: the launch failed: Can't load main (SyntaxError: expected ':' (main.py, line 4)); the program "
          "ends"}},
        {"main.py raises", "", "missing_name + 1\n",
         {"ERROR: Can't load main",
          "ERROR: the launch failed: Can't load main (NameError: name 'missing_name' is not defined); the program "
          "ends"}},
        {"no Start", "", "",
         {"ERROR: Can't get main.Start", "ERROR: the launch failed: Can't get main.Start; the program ends"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameRoot root;
        if (c.init) root.writeScript("init.py", c.init);
        // Only the case with the malformed def Start() matches; it needs no loop because its main
        // never compiles.
        const bool hasStart = std::string(c.main).find("Start") != std::string::npos;
        root.writeScript("main.py", std::string(kEventHelper) + c.main + (hasStart ? "" : loopForEver));
        const RunResult result = root.run();
        ASSERT_FALSE(result.timedOut) << result.output;
        EXPECT_EQ(result.exitCode, 1) << result.output;
        // Console and engine log must carry the same error lines in the same order, with no others
        // beside them.
        EXPECT_EQ(linesContaining(result.output, "ERROR: "), c.lines) << result.output;
        EXPECT_EQ(linesContaining(result.engineLog, "ERROR: "), c.lines) << result.engineLog;
        // Neither main.Start nor main.Loop ran.
        EXPECT_TRUE(root.events().empty()) << result.output;
    }
}

// A restart whose scripts no longer start ends the program as a first launch does.
TEST(Launch, ARestartWhoseMainHasNoStartEnds) {
    GameRoot root;
    // Start overwrites its own main.py with one that has a Loop but no Start, then asks for a
    // restart, so the second load finds the new file. That Loop returns 0 and would never end the
    // program itself.
    writeGame(root, R"(
import C_sys
def Start():
    event('start')
    with open('../Data/main.py', 'w') as f:
        f.write('def Loop(time):\n    return 0\n')
    C_sys.RestartGame()
def Loop(time):
    return 0
)");
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 1) << result.output;
    // A single start shows that the first main ran and that its Start was not called again after
    // the restart.
    EXPECT_EQ(root.events(), std::vector<std::string>{"start"});
    EXPECT_EQ(linesContaining(result.output, "ERROR: "),
              (std::vector<std::string>{"ERROR: Can't get main.Start",
                                        "ERROR: the launch failed: Can't get main.Start; the program ends"}))
        << result.output;
}

// A Start that raises is no failed launch: the game goes on and ends as its Loop says.
TEST(Launch, AStartThatRaisesKeepsTheGameGoing) {
    GameRoot root;
    writeGame(root, R"(
answers = [0, 0, 1]
def Start():
    event('start')
    raise RuntimeError('half started')
def Loop(time):
    event('loop')
    return answers.pop(0)
)");
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The answers 0, 0 and 1 give three loops after the failed Start, and the exit code stays 0
    // although an error was logged.
    EXPECT_EQ(root.events(), (std::vector<std::string>{"start", "loop", "loop", "loop"}));
    EXPECT_EQ(linesContaining(result.output, "ERROR: "), std::vector<std::string>{"ERROR: error in main.Start!"})
        << result.output;
}

TEST(Launch, AnOldGLVersionCallsErrStartAndThenErrLoop) {
    GameRoot root;
    // The message is cut at " (" so that the test does not depend on the details in parentheses.
    // ErrLoop ends the run at its third call, as Loop would by returning 1.
    writeGame(root, R"(
calls = 0
def Start():
    event('start')
def ErrStart(level, text):
    event('errstart %d %s' % (level, text.split(' (')[0]))
    return True
def ErrLoop(time):
    global calls
    calls += 1
    event('errloop')
    return 1 if calls == 3 else 0
)");
    // This variable makes Mesa report OpenGL 1.4, below the 1.5 the program asks for, so the
    // graphics failure happens on any machine that draws with Mesa.
    const RunResult result = root.run({{"MESA_GL_VERSION_OVERRIDE", "1.4"}});
    ASSERT_FALSE(result.timedOut);
    const std::vector<std::string> events = root.events();
    // One errstart and three errloop events; a call of the ordinary Start would make it five.
    ASSERT_EQ(events.size(), 4u) << result.output;
    EXPECT_EQ(events[0], "errstart 2 OpenGL 1.5 or higher is required");
    EXPECT_EQ(events[3], "errloop");
    // The end after a fatal graphics error is a failure of the process.
    EXPECT_NE(result.exitCode, 0);
}

// ErrStart returns True here as well, but with no ErrLoop to go on with, the program prints the
// message and ends with a failure.
TEST(Launch, AnOldGLVersionWithoutErrLoopPrintsTheMessageAndFails) {
    GameRoot root;
    writeGame(root, R"(
def Start():
    event('start')
def ErrStart(level, text):
    return True
)");
    const RunResult result = root.run({{"MESA_GL_VERSION_OVERRIDE", "1.4"}});
    ASSERT_FALSE(result.timedOut);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.output.find("OpenGL version too old"), std::string::npos) << result.output;
    // ErrStart records nothing in this script, so an event could only come from Start.
    EXPECT_TRUE(root.events().empty());
}

TEST(Launch, ExtModuleAnswersAppCmdRunOnceAndGetBitmap) {
    GameRoot root;
    // RunOnce is called inside Start and runs one Loop before it returns, so loops is already 1
    // there and the frame read at loops == 3 comes two calls later. The layer's colour (200, 100,
    // 50) reads back as 50, 100, 200, 255, and 8 by 4 pixels of four bytes make 128.
    writeGame(root, R"(
import C_ext
import C_object as C
loops = 0
keep = []
def Start():
    scene = C.CScene()
    layer = C.CLayerColor(200, 100, 50, 255)
    keep.extend([scene, layer])
    scene.AddChild(layer)
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    event('cmd ' + str('--sample-arg' in C_ext.AppCmd()))
    C_ext.RunOnce()
    event('loops after RunOnce %d' % loops)
    event('empty ' + repr(C_ext.GetBitmap(0, 5)))
    try:
        C_ext.GetBitmap(1000000, 10)
    except ValueError:
        event('huge refused')
    C_ext.ResizeGLView(320, 200)
def Loop(time):
    global loops
    loops += 1
    if loops == 3:
        # The presented frame (presenting is on): blue, green, red and 255, top row first.
        pixels = C_ext.GetBitmap(8, 4)
        event('bitmap %d %s %s' % (len(pixels), list(pixels[:4]), list(pixels[-4:])))
        return 1
    return 0
)");
    // The first argument holds environment variables, the second the command line that AppCmd is
    // asked about.
    const RunResult result = root.run({}, {"--sample-arg"});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(root.events(), (std::vector<std::string>{"cmd True", "loops after RunOnce 1", "empty b''",
                                                       "huge refused", "bitmap 128 [50, 100, 200, 255] [50, 100, 200, 255]"}))
        << result.engineLog;
}

TEST(Launch, ExtModuleMouseInputReachesMouseListenersAndTouches) {
    GameRoot root;
    // The injecting flag is raised just before the four injected calls, which keeps earlier
    // pointer events out of the record. They are dispatched within one Loop call, so their events
    // are recorded before it returns 1.
    writeGame(root, R"(
import C_ext
import C_object as C
keep = []
frames = 0
injecting = False
class Button(C.CNode):
    def OnTouchBegan(self, touch, e):
        event('touch began')
        return 1
    def OnTouchEnded(self, touch, e):
        event('touch ended')
def Start():
    director = C.CDisplayLinkDirector.GetInstance()
    scene = C.CScene()
    button = Button()
    scene.AddChild(button)
    button.SetTouchEnabled(1)
    # The server's own pointer may move over the window first: only the injected input counts.
    listener = C.CEventListener(4, lambda e, kind, values: injecting and event('mouse %d %d' % (kind, values[0])))
    director.AddEventListenerWithFixPriority(listener, 1)
    keep.extend([scene, button, listener])
    director.RunWithScene(scene)
def Loop(time):
    global frames, injecting
    frames += 1
    if frames == 3:
        injecting = True
        C_ext.DispatchMouseMoveEvent(120, 90)
        C_ext.DispatchMouseButtonEvent(0, 1)
        C_ext.DispatchMouseButtonEvent(0, 0, 0)
        C_ext.DispatchMouseButtonEvent(3, 1)
        return 1
    return 0
)");
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // Move (no button held), press, release of the left button; button 3 is a mouse event only.
    EXPECT_EQ(root.events(), (std::vector<std::string>{"mouse 3 -1", "touch began", "mouse 1 0", "touch ended",
                                                       "mouse 2 0", "mouse 1 3"}))
        << result.engineLog;
}

// Script globals begin again after a restart, so the first run leaves a file named restarted in
// the game root as its mark. At frame 2 the first run finds no file, creates it and asks for the
// restart; the second finds it and returns 1, which keeps the test from restarting for ever.
TEST(Launch, ARestartRequestedByTheScriptsStartsThemAgain) {
    GameRoot root;
    writeGame(root, R"(
import os
frames = 0
def Start():
    event('start')
def Loop(time):
    global frames
    frames += 1
    if frames == 2:
        try:
            import C_sys
        except ImportError:
            event('no C_sys')
            return 1
        if not os.path.exists('../restarted'):
            open('../restarted', 'w').close()
            C_sys.RestartGame()
            return 0
        return 1
    return 0
)");
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    const std::vector<std::string> events = root.events();
    // The script records this line when the import fails and then ends normally. The check must
    // come before the comparison, which would otherwise report a failure for a build without the
    // module.
    if (events.size() == 2 && events[1] == "no C_sys") GTEST_SKIP() << "C_sys is not built into the program";
    EXPECT_EQ(events, (std::vector<std::string>{"start", "start"})) << result.engineLog;
}

}  // namespace
}  // namespace apptest
