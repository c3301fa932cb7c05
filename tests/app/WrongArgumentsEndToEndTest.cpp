// Wrong arguments from a game's scripts get an exception or the status the call gives, never a
// crash, hang or a result with an error set: the real program calls every function, constructor
// and method of its script modules' tables with wrong arguments (tests/data/wrong_arguments.py),
// then keeps drawing frames.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// The last line of the file: the call under way when the program stopped.
std::string lastLine(const std::string& path) {
    // Used by the walk test below to say where the program stopped, so it has to cope with
    // whatever a killed process left behind.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // Without a progress file the answer is an empty string, not a failure: the caller puts it in
    // a message, and its own checks decide the result.
    if (!file) return "";
    std::string text;
    char buffer[4096];
    // Each read appends just the n bytes it got, so a short last block adds no stale bytes from
    // the buffer; a read of 0, at the end or on an error, ends the loop.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
    // The newline that closes the last line has to go first, or the search below would find it and
    // answer an empty string.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    // For "a\nb\n" the text is now "a\nb", the newline is at 1 and the answer is "b". With a
    // single line rfind gives npos, and npos + 1 wraps to 0, so the whole text is returned; empty
    // text works the same way.
    return text.substr(text.rfind('\n') + 1);
}

// A module function's argument error names the function, as a method's does; an error that
// names it already is not named twice, and good calls answer as before.
TEST(WrongArgumentsEndToEnd, ModuleFunctionsNameThemselvesInTheirArgumentErrors) {
    // Each pair is a Python expression and the text outcome() must give for it. The order matters
    // at the end: the last entry reads back the '70' that the entry before it saved. Arguments are
    // counted from 1 but list elements from 0, so the 3 in the download list is element 1. Where
    // the message speaks of "function", the name is still expected once in front.
    const std::vector<std::pair<std::string, std::string>> calls = {
        {"C_sys.SaveUserData('volume', 70)", "TypeError: SaveUserData: argument 2 must be str, not int"},
        {"C_sys.LoadUserData(5)", "TypeError: LoadUserData: argument 1 must be str, not int"},
        {"C_sys.LoadFile(5)", "TypeError: LoadFile: argument 1 must be str, not int"},
        {"C_sys.LoadFile()", "TypeError: LoadFile: function takes exactly 1 argument (0 given)"},
        {"C_sys.LoadUserData('volume', bogus=1)",
         "TypeError: LoadUserData: 'bogus' is an invalid keyword argument for this function"},
        {"C_math.Vec3ConvertToWorldSpace(None, 'x')",
         "TypeError: Vec3ConvertToWorldSpace: argument 2 must be sequence of length 3, not 1"},
        {"C_sys.DownLoadByQueue(['http://x/a', 3], None, None, None, None, '.')",
         "TypeError: DownLoadByQueue: element 1 must be str, not int"},
        {"C_sys.SaveUserData('volume', '70', coreData=True)", "None"},
        {"C_sys.LoadUserData('volume')", "'70'"},
    };
    // The table is turned into the body of Start, one line per pair, so an expression has to fit
    // on one line and may use just the two modules imported here.
    std::string script = "import C_sys, C_math\ndef Start():\n";
    std::vector<std::string> expected;
    for (const auto& [call, answer] : calls) {
        // The lambda delays the call until outcome() runs it. Called directly, the first TypeError
        // would leave Start and the remaining entries would never be tried.
        script += "    event(outcome(lambda: " + call + "))\n";
        expected.push_back(answer);
    }
    GameRoot root;
    // Loop returns 1 on its first call, so the program ends as soon as Start has made the calls.
    root.writeGame(script + "def Loop(seconds):\n    return 1\n");
    const RunResult result = runToCleanEnd(root);
    // Answers are matched by position, so a call that reported nothing would shift the ones after
    // it and show up as a mismatch.
    EXPECT_EQ(root.events(), expected) << result.output;
}

// The calls that once crashed or hung, with the answers they give now.
TEST(WrongArgumentsEndToEnd, FaultsFoundByTheWalkAnswerAsDocumented) {
    GameRoot root;
    root.writeScript("init.py", "");
    // The helpers come before the script because Start uses both event() and outcome(). A few
    // steps, such as the destroyed camera and the huge bloom radius, report no event: they pass if
    // the program lives on to draw its frames, which is why Loop waits for a second frame before
    // it ends.
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kOutcomeHelper + R"(
import math
import C_object
import C_sys
def Start():
    node, node3d = C_object.CDrawNode(), C_object.CDrawNode3D()
    # A negative segment count was taken as 4294967295 and drew for ever.
    event(outcome(lambda: node.DrawCircle(0, 0, 10, -1, 255, 255, 255, 255)))
    event(outcome(lambda: node.DrawQuadraticBezier(0, 0, 1, 1, 2, 2, -1, 255, 255, 255, 255)))
    event(outcome(lambda: node.DrawCubicBezier(0, 0, 1, 1, 2, 2, 3, 3, 2 ** 31, 255, 255, 255, 255)))
    event(outcome(lambda: node3d.DrawCircle(0, 0, 0, 10, -1, 255, 255, 255, 255)))
    event(outcome(lambda: node3d.DrawQuadraticBezier(0, 0, 0, 1, 1, 1, 2, 2, 2, -1, 255, 255, 255, 255)))
    event(outcome(lambda: node3d.DrawCubicBezier(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, -1, 255, 255, 255, 255)))
    event(outcome(lambda: node.DrawCircle(0, 0, 10, 'x', 255, 255, 255, 255)))
    event(outcome(lambda: node.DrawCircle(0, 0, 10, 16, 255, 255, 255, 255)))
    # Bad arguments answered with no exception set, or a result with one set.
    event(outcome(lambda: C_object.CShaderState.CreateFromSource()))
    event(outcome(lambda: C_object.CSpineAnimation().SetSkin(None)))
    event(outcome(lambda: C_object.CSpineAnimation().SetMix(1)))
    event(outcome(lambda: C_object.CSpineAnimation().GetAttachment('a')))
    event(outcome(lambda: C_object.CAdvanceSprite().SetZQ2DPalProject(1, 2 ** 64)))
    # Its keyword list had one name more than its format: every call failed.
    event(outcome(lambda: C_sys.StartRecordVideo('a')))
    event(outcome(lambda: C_sys.StartRecordVideo('a', audioEncoder=False)))
    # A scene whose default camera was destroyed: the projection change reached the freed camera.
    global scene
    scene = C_object.CScene()
    scene.GetDefaultCamera().Destroy()
    C_object.CDisplayLinkDirector.GetInstance().SetProjection(1)
    # A bloom radius of 2**31 made a blur of 1.3 billion taps on the render thread.
    effects = C_object.CGlobalEffectManager.GetInstance()
    effects.EnableBloomEffect(2.0 ** 31)
    # A downScale of -1 was taken as 4294967295, whose divisor (x 2 + 2) wrapped to 0.
    for downScale in (-1, 2 ** 31 - 1, 8192):
        event(outcome(lambda: effects.EnableBloomEffect(downScale=downScale)))
    event(outcome(lambda: effects.EnableBloomEffect(10.0, 3.5, 0.5, 8191)))
    event(outcome(lambda: effects.EnableBloomEffect(downScale=1.5)))
    # NaN, infinities and negatives were kept as the frame interval and stalled or unpaced the
    # frames; the interval keeps its value.
    director = C_object.CDisplayLinkDirector.GetInstance()
    for seconds in (math.nan, math.inf, -math.inf, -1.0, -0.001, 1.001, 2.0 ** 31):
        event(outcome(lambda: director.SetAnimationInterval(seconds)))
    event(outcome(lambda: round(1 / director.GetAnimationInterval())))
    # Up to the loop's 1 ms pass an interval runs a frame at every pass and is kept as the pass.
    for seconds in (0.0, -0.0, 0.0009, 0.001):
        event(outcome(lambda: director.SetAnimationInterval(seconds)))
        event(outcome(lambda: round(1 / director.GetAnimationInterval())))
    director.SetAnimationInterval(1.0 / 30)
    event(outcome(lambda: round(1 / director.GetAnimationInterval())))
    director.SetAnimationInterval(1.0 / 60)
    # A size near 2**31 overflowed the probe's count of textures; -1 probed nothing and answered
    # success.
    event(outcome(lambda: director.TryAllocDisplayMemory(-1, None)))
    event(outcome(lambda: director.TryAllocDisplayMemory(2 ** 31 - 1, None)))
    event(outcome(lambda: director.TryAllocDisplayMemory(2 ** 20 + 1, None)))
frames = 0
def Loop(time):
    global frames
    frames += 1
    if frames == 2:
        event('drew 2 frames')
    return 1 if frames >= 2 else 0
)");
    const RunResult result = root.run();
    // A run that was cut off has an incomplete event list, so the test stops here instead of
    // reporting a misleading difference below.
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The limits are tried from both sides: downScale 8191 gives None and 8192 a ValueError, and 2
    // ** 20 + 1 is one megabyte over the 1048576 allowed. The lone "60" is read after seven
    // refused intervals and shows that none of them was kept. Then 0.0, -0.0, 0.0009 and 0.001 are
    // each accepted and read back as 1 / 0.001 = 1000. The Bezier calls differ from DrawCircle: a
    // bad segment count gives None there, not an exception.
    EXPECT_EQ(root.events(), (std::vector<std::string>{
                                 "ValueError: DrawCircle: segments must be 0 to 1048576, not -1",
                                 "None",
                                 "None",
                                 "ValueError: DrawCircle: segments must be 0 to 1048576, not -1",
                                 "None",
                                 "None",
                                 "TypeError: DrawCircle: 'str' object cannot be interpreted as an integer",
                                 "None",
                                 "TypeError: CreateFromSource: ShaderState: function takes at least 2 positional "
                                 "arguments (0 given)",
                                 "TypeError: SetSkin: CSpineAnimation: argument 1 must be str, not None",
                                 "TypeError: SetMix: CSpineAnimation: argument 1 must be str, not int",
                                 "TypeError: SpineAnimation_GetAttachment: function takes exactly 2 arguments (1 given)",
                                 "OverflowError: SetZQ2DPalProject: Python int too large to convert to C long",
                                 "0",
                                 "0",
                                 "ValueError: EnableBloomEffect: downScale must be 0 to 8191, not -1",
                                 "ValueError: EnableBloomEffect: downScale must be 0 to 8191, not 2147483647",
                                 "ValueError: EnableBloomEffect: downScale must be 0 to 8191, not 8192",
                                 "None",
                                 "TypeError: EnableBloomEffect: 'float' object cannot be interpreted as an integer",
                                 "ValueError: SetAnimationInterval: seconds must be 0 to 1, not nan",
                                 "ValueError: SetAnimationInterval: seconds must be 0 to 1, not inf",
                                 "ValueError: SetAnimationInterval: seconds must be 0 to 1, not -inf",
                                 "ValueError: SetAnimationInterval: seconds must be 0 to 1, not -1",
                                 "ValueError: SetAnimationInterval: seconds must be 0 to 1, not -0.001",
                                 "ValueError: SetAnimationInterval: seconds must be 0 to 1, not 1.001",
                                 "ValueError: SetAnimationInterval: seconds must be 0 to 1, not 2.14748e+09",
                                 "60",
                                 "None", "1000", "None", "1000", "None", "1000", "None", "1000",
                                 "30",
                                 "ValueError: TryAllocDisplayMemory: megabytes must be 0 to 1048576, not -1",
                                 "ValueError: TryAllocDisplayMemory: megabytes must be 0 to 1048576, not 2147483647",
                                 "ValueError: TryAllocDisplayMemory: megabytes must be 0 to 1048576, not 1048577",
                                 "drew 2 frames",
                             }));
}

// The walk runs inside Start and returns its call count, its faults and its slow calls, which
// become events in that order. Loop adds the flag walked to its frame count, so a frame drawn
// during the walk adds 0 and three real frames are needed after it. The script defines its own
// event() with an absolute path, because the walk may change the working folder.
TEST(WrongArgumentsEndToEnd, EveryBindingSurvivesWrongArguments) {
    GameRoot root;
    root.writeScript("init.py", "");
    // Paths are fixed before the walk: a call may move the working folder.
    root.writeScript("main.py", R"(
import init
import os
import sys
sys.path.insert(0, ')" ZQ_TEST_DATA R"(')
import C_object
import wrong_arguments
EVENTS = os.path.abspath('../events.txt')
PROGRESS = os.path.abspath('../progress.txt')
def event(text):
    with open(EVENTS, 'a') as f:
        f.write(str(text) + '\n')
frames = 0
def Start():
    walk = wrong_arguments.walk(PROGRESS)
    event('calls:%d' % walk.calls)
    for line in walk.faults + walk.slow:
        event(line)
    # The walk left the frames stopped (StopAnimation takes any arguments) and their interval
    # at the second of its valid call; the game sets them again and shows a scene.
    director = C_object.CDisplayLinkDirector.GetInstance()
    director.SetAnimationInterval(1.0 / 60)
    director.StartAnimation()
    director.RunWithScene(C_object.CScene())
    global walked
    walked = True
walked = False
def Loop(time):
    # C_ext.RunOnce runs frames during the walk; they are not counted.
    global frames
    frames += walked
    if frames == 3:
        event('drew 3 frames')
    return 1 if frames >= 3 else 0
)");
    // About 120,000 calls, most of a minute on a loaded machine: the limit leaves room for a sanitizer.
    const RunResult result = root.run({{"HOME", root.path()}}, {}, 240);
    // Read before the checks because their messages use it: after a hang or a crash the last
    // progress line names the call to look at.
    const std::string progress = lastLine(root.path() + "/progress.txt");
    ASSERT_FALSE(result.timedOut) << "hung in " << progress;
    // The output is cut to 4000 characters, since a walk of this size can print far more than is
    // useful in a failure message.
    EXPECT_EQ(result.exitCode, 0) << "stopped in " << progress << "\n" << result.output.substr(0, 4000);
    const std::vector<std::string> events = root.events();
    // This has to stop the test: front() and begin() + 1 below are undefined on an empty list,
    // which is what a crash during the walk leaves.
    ASSERT_FALSE(events.empty()) << "stopped in " << progress << "\n" << result.output.substr(0, 4000);
    // The first event has the form "calls:120000"; the number is what follows the colon. The lower
    // bound catches a walk that found few or no functions and would otherwise pass without testing
    // anything.
    EXPECT_GT(std::stoi(events.front().substr(events.front().find(':') + 1)), 10000) << events.front();
    const std::vector<std::string> rest(events.begin() + 1, events.end());
    // Faults and slow calls are written between the count and the last event, so this equality
    // also says that there were none, and prints them when there were.
    EXPECT_EQ(rest, std::vector<std::string>{"drew 3 frames"});
}

}  // namespace
}  // namespace apptest
