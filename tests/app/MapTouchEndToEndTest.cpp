// The real program on an X server of its own: a map scene entered as an empty (width, height)
// grid, and a mouse press on the game window that reaches "MapTouchBegan" of the game's `map`
// module, which records the arguments it was given.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/PrivateXServer.h"

namespace apptest {
namespace {

const char* const kMapModule = R"(
done = False

def OnMapLoading(map_, zero, progress):
    pass

def MapTouchBegan(touch, event_):
    x, y = touch.GetLocationInView()
    event('began %s %s %d %d %d %d' % (type(touch).__name__, type(event_).__name__, touch.Index(),
                                      touch.GetMode(), round(x), round(y)))
    return True

def MapTouchEnded(touch, event_):
    global done
    event('ended %d' % touch.Index())
    done = True
)";

const char* const kMapGame = R"(
import C_object as C
import C_map
import map as mapmodule

done = False
keep = []

def Start():
    global done
    scene = C.CScene()
    hero = C.CNode()
    hero.SetPos(64, 48)
    entered = C_map.CMapSceneManager.GetInstance().EnterScene(scene, (40, 30), hero)
    event('entered %d' % entered)
    if not entered:
        done = True
        return
    keep.extend([scene, hero])
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)

Loop = clicking_loop(120, 90, lambda: done or mapmodule.done)
)";

TEST(MapTouchEndToEnd, AMousePressOnTheWindowReachesMapTouchBeganWithItsTouchAndEvent) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    GameRoot root;
    root.writeScript("map.py", std::string(kEventHelper) + kMapModule);
    const RunResult result = runOnDisplay(server, root, std::string(kEventHelper) + kClickHelper + kMapGame);
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(root.events(), (std::vector<std::string>{"entered 1", "began CTouch CEventTouch 0 0 120 90", "ended 0"}))
        << result.engineLog;
}

}  // namespace
}  // namespace apptest
