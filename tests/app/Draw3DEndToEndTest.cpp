// The real program serves CDrawNode3D, CMotionStreak3D and CBillBoard from C_object at start-up:
// a game script makes each, draws them for a few frames and reads the frame back; a streak
// without texture leaves its line in the engine log.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// The script builds one scene with all three types, lets it draw, and reports in three events what
// it made, which colour reached the screen and how the streak without a texture answers.
TEST(Draw3DEndToEnd, ScriptsMakeAndDrawTheThreeTypes) {
    GameRoot root;
    root.writeScript("init.py", "");
    // The pixel is read in the 20th frame, after the scene has been drawn. Point (150, 150) lies
    // inside the triangle, whose slanted edge is x + y = 400. Bitmap rows count from the top and
    // scene y from the bottom, hence height - 1 - 150; each pixel takes four bytes with blue
    // first, so red is at + 2. The cube has all its corners at the origin and covers nothing.
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + R"(
import C_object as C
import C_ext
frames = 0
def Start():
    global scene, shapes, arm, streak, board, dead, carried
    director = C.CDisplayLinkDirector.GetInstance()
    scene = C.CScene()
    shapes = C.CDrawNode3D()
    shapes.DrawTriangle(100, 100, 0, 300, 100, 0, 100, 300, 0, 250, 40, 40, 255)
    shapes.DrawCube(*([0.0] * 24 + [255, 255, 255, 255]))
    scene.AddChild(shapes)
    arm = C.CNode()
    hilt, tip = C.CNode(), C.CNode()
    tip.SetPos(0, 40)
    arm.AddChild(hilt)
    arm.AddChild(tip)
    arm.SetPos(600, 300)
    scene.AddChild(arm)
    arm.RunAction(C.CRepeatForever(C.CMoveBy(0.1, 20, 0)))
    streak = C.CMotionStreak3D(hilt, tip, 2.0, -1, C.CTexture2D())
    streak.Start()
    scene.AddChild(streak)
    board = C.CBillBoard(mode=2)
    carried = C.CNode()
    board.AddChild(carried)
    scene.AddChild(board)
    dead = C.CMotionStreak3D(hilt, tip, 1.0, -1)
    director.RunWithScene(scene)
    event('made:%s %s %d %d' % (shapes.GetBlendFunc(), streak.GetBlendFunc(), board.GetMode(),
                                len(board.GetChildren())))
def Loop(time):
    global frames
    frames += 1
    if frames < 20:
        return 0
    width, height = (int(v) for v in C.CDisplayLinkDirector.GetInstance().GetWinSize())
    pixels = C_ext.GetBitmap(width, height)
    row = height - 1 - 150
    at = (row * width + 150) * 4
    event('triangle:%d %d %d' % (pixels[at + 2], pixels[at + 1], pixels[at]))
    event('dead:%s' % dead.GetBlendFunc())
    return 1
)");
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::string> events = root.events();
    ASSERT_EQ(events.size(), 3u) << result.output << result.engineLog;
    // The last two numbers are the billboard's mode as passed in and its one child.
    EXPECT_EQ(events[0], "made:(770, 771) (770, 771) 2 1");
    // With alpha 255 the triangle's colour must arrive unblended.
    EXPECT_EQ(events[1], "triangle:250 40 40");
    // Without a texture the constructor still returns an object, but its blend function is None.
    EXPECT_EQ(events[2], "dead:None");
    EXPECT_NE((result.output + result.engineLog).find("ERROR:motion streak node1, node2 or texture is none!"),
              std::string::npos)
        << result.output << result.engineLog;
}

}  // namespace
}  // namespace apptest
