// The real program on an X server of its own: xdotool taps Caps Lock on the focused game window,
// and CWndInputManager.IsKeyDown(20) answers 1 while the lock is on and 0 as soon as a second
// tap turns it off, with no other key in between (X reports each event's modifiers as they
// were before it).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/PrivateXServer.h"

namespace apptest {
namespace {

const char* const kCapsLockGame = R"(
import subprocess
import C_object as C

frames = 0
taps = []
keep = []

def tap():
    subprocess.run(['xdotool', 'search', '--sync', '--name', '^zqGame$', 'windowfocus', '--sync', '%1',
                    'key', 'Caps_Lock'])
    taps.append(frames)

def Start():
    scene = C.CScene()
    keep.append(scene)
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)

def Loop(time):
    global frames
    frames += 1
    manager = C.CWndInputManager.GetInstance()
    if frames == 10:
        event('before %d' % manager.IsKeyDown(20))
        tap()
    elif len(taps) == 1 and frames == taps[0] + 5:
        event('tapped on %d' % manager.IsKeyDown(20))
        tap()
    elif len(taps) == 2 and frames == taps[1] + 5:
        event('tapped off %d' % manager.IsKeyDown(20))
        return 1
    return 1 if frames > 900 else 0
)";

TEST(CapsLockEndToEnd, IsKeyDownAnswersTheLockAsEachTapLeavesIt) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    GameRoot root;
    const RunResult result = runOnDisplay(server, root, std::string(kEventHelper) + kCapsLockGame);
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(root.events(), (std::vector<std::string>{"before 0", "tapped on 1", "tapped off 0"})) << result.engineLog;
}

}  // namespace
}  // namespace apptest
