// The guide's window sizes, run as the page tells them: what a window of another size makes of
// the layout as a game starts, after ResizeGLView and with policy 2, and the page's buttons found
// under clicks at two window sizes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/DocsExamples.h"
#include "tests/app/GameRoot.h"
#include "tests/app/PrivateXServer.h"

namespace apptest {
namespace {

// Each case: what the game does first, then the window's new size; the layout, scale and viewport
// once the view has taken the new size in.
const char* const kCases = R"(
import C_object as C
import C_ext
director = C.CDisplayLinkDirector.GetInstance()
view = director.GetOpenGLView()
CASES = [('as it starts', None, (800, 600)),
         ('then', None, (1100, 700)),
         ('after ResizeGLView(800, 600)', lambda: C_ext.ResizeGLView(800, 600), (1100, 700)),
         ('with policy 2', lambda: view.SetDesignResolutionSize(960, 640, 2), (800, 600))]
def Start():
    director.RunWithScene(C.CScene())
case, before = -1, None
def Loop(seconds):
    global case, before
    if case >= 0:
        size = CASES[case][2]
        if view.GetFrameSize() != (float(size[0]), float(size[1])) or view.GetViewPortRect() == before:
            return 0
        scale, port = view.GetScale(), view.GetViewPortRect()
        event('%s, window %s: layout %s, scale (%.3f, %.3f), viewport (%.1f, %.1f, %.1f, %.1f)' % (
            CASES[case][0], size, director.GetWinSize(), scale[0], scale[1], *port))
    case += 1
    if case == len(CASES):
        return 1
    name, setup, size = CASES[case]
    if setup:
        setup()
    before = view.GetViewPortRect()
    view.SetFrameSize(*size)
    return 0
)";

TEST_F(DocsExamples, AWindowOfAnotherSizeMakesOfTheLayoutWhatThePolicySays) {
    EXPECT_EQ(run(kCases),
              (std::vector<std::string>{
                  "as it starts, window (800, 600): layout (854.0, 640.0), scale (0.938, 0.938), viewport (-0.3, 0.0, "
                  "800.6, 600.0)",
                  "then, window (1100, 700): layout (1006.0, 640.0), scale (1.094, 1.094), viewport (-0.2, 0.0, "
                  "1100.3, 700.0)",
                  "after ResizeGLView(800, 600), window (1100, 700): layout (800.0, 600.0), scale (1.375, 1.167), "
                  "viewport (0.0, 0.0, 1100.0, 700.0)",
                  "with policy 2, window (800, 600): layout (960.0, 640.0), scale (0.833, 0.833), viewport (0.0, 33.3, "
                  "800.0, 533.3)",
              }))
        << output;
}

// The page's buttons on an X server of its own: a click on play in the window of 960 x 640, then,
// the window made 800 x 600, a click on the bar under the picture and one on quit, from the
// window's top left as xdotool counts.
const char* const kClicks = R"(
import subprocess
import C_object as C
import screen
view = C.CDisplayLinkDirector.GetInstance().GetOpenGLView()
def Start():
    screen.Start()
def click(*points):
    command = ['xdotool', 'search', '--sync', '--name', '^zqGame$']
    for x, y in points:
        command += ['mousemove', '--window', '%1', str(x), str(y), 'click', '1']
    subprocess.Popen(command)
frames, step, before = 0, 0, None
def Loop(seconds):
    global frames, step, before
    frames += 1
    if frames > 1800:
        return 1
    if step == 0 and frames == 10:
        click((180, 540))
        step = 1
    elif step == 1 and printed.lines:
        before = view.GetViewPortRect()
        view.SetFrameSize(800, 600)
        step = 2
    elif step == 2 and view.GetFrameSize() == (800.0, 600.0) and view.GetViewPortRect() != before:
        click((400, 590), (650, 117))
        step = 3
    return 1 if len(printed.lines) == 2 else 0
)";

TEST_F(DocsExamples, ThePagesButtonsAreUnderTheClicksAtTwoWindowSizes) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    EXPECT_EQ(run(std::string(kPrintedLines) + kClicks, {{"DISPLAY", server.display()}}),
              (std::vector<std::string>{"play at 180 100", "quit at 780 540"}))
        << output;
}

}  // namespace
}  // namespace apptest
