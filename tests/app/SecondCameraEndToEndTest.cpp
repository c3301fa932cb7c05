// The real program draws a 3D scene through a perspective camera while a second camera draws the
// same nodes (into a frame buffer no sprite shows, or into the window before it): what the first
// camera draws stays as it is alone, because fog, culling and billboards are worked out for each
// camera from its own view. The games read the presented frame's pixels.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/TexturedModelText.h"

namespace apptest {
namespace {

// second(flag, buffer, order, camera): the camera (a default, orthographic one when none is given)
// on the flag, into the buffer and with the order when they are given; looking_down() is a
// perspective camera 800 points above (480, 320, -500) looking straight down on it. MASK is the
// camera mask (bits) of what the cameras see. The game's report(width, height, pixels) of each
// frame shown (None while its nearest thing is not drawn yet) is the event once three frames in
// a row give the same.
const char* const kCameras = R"(
import C_object as C
import C_ext
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
keep = []
MASK = 2
def perspective(flag):
    camera = C.CCamera.CreatePerspective(60, 960 / 640.0, 1, 5000)
    camera.SetCameraFlag(flag)
    scene.AddChild(camera)
    keep.append(camera)
    return camera
def second(flag, buffer=None, order=None, camera=None):
    camera = C.CCamera() if camera is None else camera
    camera.SetCameraFlag(flag)
    if buffer is not None:
        camera.SetFrameBuffer(buffer)
    if order is not None:
        camera.SetOrder(order)
    scene.AddChild(camera)
    keep.extend([camera, buffer])
def looking_down():
    camera = C.CCamera.CreatePerspective(60, 960 / 640.0, 1, 5000)
    camera.SetPos(480, 1120, -500)
    camera.LookAt(480, 320, -500, 0, 0, -1)
    return camera
reports = []
def Start():
    director.RunWithScene(scene)
def Loop(time):
    width, height = (int(v) for v in director.GetWinSize())
    reports.append(report(width, height, C_ext.GetBitmap(width, height)))
    last = reports[-3:]
    if len(last) == 3 and len(set(last)) == 1 and last[0] is not None or len(reports) == 300:
        event(reports[-1])
        return 1
    return 0
)";

// One game per way of adding the second camera; the first line of setup adds it (or nothing).
struct SecondCamera {
    const char* name;
    const char* setup;
};

const SecondCamera kSecondCameras[] = {
    {"alone", ""},
    {"into a frame buffer", "second(1, C.CFrameBuffer(256, 256))"},
    {"into the window first", "second(1, order=-2)"},
    {"into a frame buffer drawn after the window", "second(1, C.CFrameBuffer(256, 256, order=128))"},
    {"of another flag, the nodes on both", "MASK = 6\nsecond(2, C.CFrameBuffer(256, 256))"},
};

std::vector<std::string> runCameraGame(const std::string& setup, const std::string& game) {
    GameRoot root;
    std::ofstream(root.path() + "/Resources/cube.obj") << cubeObjText("crate");
    std::ofstream(root.path() + "/Resources/cube.mtl") << "newmtl crate\nmap_Kd block.png\n";
    EXPECT_EQ(
        std::system(("convert -size 8x8 'xc:rgb(100,60,20)' PNG32:'" + root.path() + "/Resources/block.png'").c_str()),
        0);
    root.writeGame(std::string(kCameras) + setup + "\n" + game);
    const RunResult result = root.run();
    EXPECT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output << result.engineLog;
    return root.events();
}

// Five crates 200 to 1800 points in front of the perspective camera, each fogged by its own
// meshes towards white from 0 to 2048 points: the block's (100, 60, 20) mixed with white by
// (2048 - depth) / 2048 at the depth of each front face's middle (170, 570, ... 1770 points).
const char* const kFoggedCrates = R"(
view = perspective(1)
view.SetPos(480, 320, 0)
C.CGlobalEffectManager.GetInstance().SetFogParams(255, 255, 255, 0, 0, 2048)
middles = []
for i, d in enumerate((200, 600, 1000, 1400, 1800)):
    crate = C.CSprite3D('cube.obj')
    crate.SetScale(60)
    crate.SetPos(480 + (i - 2) * 0.26 * d, 320, -d)
    crate.SetCameraMask(MASK, False, True)
    crate.EnableFog(True)
    scene.AddChild(crate)
    keep.append(crate)
    middles.append(crate.GetPos3D()[:2] + (30 - d,))
def report(width, height, shown):
    seen = []
    for middle in middles:
        x, y = (int(v) for v in view.Project(*middle))
        at = ((height - 1 - y) * width + x) * 4
        seen.append('(%d, %d, %d)' % (shown[at + 2], shown[at + 1], shown[at]))
    return ' '.join(seen) if seen[0] != '(0, 0, 0)' else None
)";

TEST(SecondCameraEndToEnd, EachCameraFogsAndCullsTheCratesByItsOwnView) {
    for (const SecondCamera& second : kSecondCameras) {
        SCOPED_TRACE(second.name);
        EXPECT_EQ(runCameraGame(second.setup, kFoggedCrates),
                  std::vector<std::string>{
                      "(113, 76, 39) (143, 114, 85) (173, 152, 131) (204, 190, 177) (234, 228, 223)"});
    }
}

// A billboard holding a green label of full blocks, seen by the view camera from 35 degrees
// above; the second camera, when there is one, looks straight down on it, so a billboard facing
// that one would show the view camera its label squeezed to sin 35 degrees of its height.
const char* const kLabelBoard = R"(
import math
view = perspective(1)
up = math.radians(35)
view.SetPos(480, 320 + 595 * math.sin(up), -500 + 595 * math.cos(up))
view.LookAt(480, 320, -500, 0, 1, 0)
board = C.CBillBoard()
label = C.CLabel.CreateWithTTF(u'\u2588\u2588', '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 36)
label.SetColor(0, 255, 0)
label.SetAnchorPoint(0.5, 0.5)
board.AddChild(label)
board.SetPos(480, 320, -500)
board.SetCameraMask(MASK, True, True)
scene.AddChild(board)
keep.extend([board, label])
def report(width, height, shown):
    rows = [y for y in range(height) if shown[((height - 1 - y) * width + 480) * 4 + 1] > 128]
    return 'label %d pixels high' % len(rows) if rows else None
)";

TEST(SecondCameraEndToEnd, ABillboardFacesEachCameraThatDrawsIt) {
    const SecondCamera seconds[] = {
        {"alone", ""},
        {"looking down into a frame buffer", "second(1, C.CFrameBuffer(256, 256), camera=looking_down())"},
        {"of another flag looking down, drawn after the window",
         "MASK = 6\nsecond(2, C.CFrameBuffer(256, 256, order=128), camera=looking_down())"},
    };
    for (const SecondCamera& second : seconds) {
        SCOPED_TRACE(second.name);
        EXPECT_EQ(runCameraGame(second.setup, kLabelBoard),
                  std::vector<std::string>{"label 40 pixels high"});
    }
}

}  // namespace
}  // namespace apptest
