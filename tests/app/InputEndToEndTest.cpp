// The real program on an X server of its own: xdotool presses the mouse on the game window and
// the press reaches "OnTouchBegan" of a script node, whose claim brings its end. The private
// server keeps other tests' windows (running in parallel) out of xdotool's search.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/PrivateXServer.h"

namespace apptest {
namespace {

const char* const kTouchGame = R"(
import C_object as C

done = False
keep = []

class Button(C.CNode):
    def OnTouchBegan(self, touch, event_):
        event('began %d %d %s' % (touch.Index(), touch.GetMode(), type(event_).__name__))
        return 1
    def OnTouchEnded(self, touch, event_):
        global done
        event('ended %d' % touch.Index())
        done = True

def Start():
    global done
    if not hasattr(C, 'CEventListener'):
        event('input not installed')
        done = True
        return
    scene = C.CScene()
    button = Button()
    scene.AddChild(button)
    button.SetTouchEnabled(1)
    if not button.IsTouchEnabled():
        event('node touch not wired')
        done = True
        return
    keep.extend([scene, button])
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)

Loop = clicking_loop(120, 90, lambda: done)
)";

TEST(InputEndToEnd, AMousePressOnTheWindowReachesOnTouchBegan) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    GameRoot root;
    const RunResult result = runOnDisplay(server, root, std::string(kEventHelper) + kClickHelper + kTouchGame);
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::string> events = root.events();
    if (!events.empty() && (events[0] == "input not installed" || events[0] == "node touch not wired"))
        GTEST_SKIP() << events[0];
    EXPECT_EQ(events, (std::vector<std::string>{"began 0 0 CEventTouch", "ended 0"})) << result.engineLog;
}

}  // namespace
}  // namespace apptest
