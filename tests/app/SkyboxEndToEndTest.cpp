// The real program draws a CProceduralSkybox made as its entry says, on a 3D camera's flag beside
// a crate, and reads the colours back from its frames: the sky stays behind what the camera draws
// whichever was added first.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/TexturedModelText.h"

namespace apptest {
namespace {

// A perspective camera of flag 1 looks at a 200-point crate face of brown (160, 102, 46) in the
// middle of the window; a procedural sky of flag 1 is added before or after the crate, as `order`
// says, then given the global Z `globalZ` (None keeps the sky's own). A few frames on the game
// tells the colours at the window's middle and near its top left corner, and the sky's global Z.
std::vector<std::string> skyAndCrate(const std::string& order, const std::string& globalZ) {
    GameRoot root;
    std::ofstream(root.path() + "/Resources/square.c3t", std::ios::binary) << texturedSquareText();
    EXPECT_EQ(std::system(("convert -size 8x8 'xc:rgb(160,102,46)' PNG32:'" + root.path() + "/Resources/skin.png'").c_str()),
              0);
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string(kEventHelper) + R"(
import C_object as C
import C_ext
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
eye = C.CCamera.CreatePerspective(60, 960 / 640, 10, 3000)
eye.SetCameraFlag(1)
eye.SetPos(480, 320, 800)
eye.LookAt(480, 320, 0, 0, 1, 0)
scene.AddChild(eye)
crate = C.CSprite3D('square.c3t')
crate.SetScale(200)
crate.SetPos(480, 320, 0)
crate.SetCameraMask(1)
sky = C.CProceduralSkybox()
sky.SetSkyTopColor(40, 90, 200, 255)
sky.SetSkyHorizonColor(170, 200, 230, 255)
sky.SetGroundBottomColor(60, 50, 40, 255)
sky.SetGroundHorizonColor(120, 110, 100, 255)
sky.SetSunParams(35, 0, 1, 100)
sky.InitSky()
sky.SetCameraMask(1)
for node in ()" + order + R"():
    scene.AddChild(node)
z = )" + globalZ + R"(
if z is not None:
    sky.SetGlobalZ(z)
director.RunWithScene(scene)
def at(x, y):
    pixels = C_ext.GetBitmap(960, 640)
    offset = ((639 - y) * 960 + x) * 4
    return '%d %d %d' % (pixels[offset + 2], pixels[offset + 1], pixels[offset])
frames = 0
def Start():
    pass
def Loop(time):
    global frames
    frames += 1
    if frames < 8:
        return 0
    event('crate %s, sky %s, z %s' % (at(480, 320), at(60, 600), sky.GetGlobalZ()))
    return 1
)");
    const RunResult result = root.run();
    EXPECT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output << result.engineLog;
    return root.events();
}

// Added before the crate or after it, the sky leaves the crate's brown in front; moved behind by
// hand, it stays there. Around the crate the sky is drawn, the same each time.
TEST(SkyboxEndToEnd, AProceduralSkyStaysBehindWhatItsCameraDrawsWhicheverIsAddedFirst) {
    struct Case {
        std::string order, globalZ, z;
    };
    std::string skyColour;
    for (const Case& c : {Case{"sky, crate", "None", "-10000.0"}, Case{"crate, sky", "None", "-10000.0"},
                          Case{"crate, sky", "-100", "-100.0"}}) {
        SCOPED_TRACE(c.order + " " + c.globalZ);
        const std::vector<std::string> events = skyAndCrate(c.order, c.globalZ);
        ASSERT_EQ(events.size(), 1u);
        const std::string prefix = "crate 160 102 46, sky ";
        ASSERT_EQ(events[0].substr(0, prefix.size()), prefix) << events[0];
        const std::string sky = events[0].substr(prefix.size(), events[0].find(',', prefix.size()) - prefix.size());
        EXPECT_NE(sky, "0 0 0");
        if (skyColour.empty()) skyColour = sky;
        EXPECT_EQ(events[0], prefix + skyColour + ", z " + c.z);
    }
}

}  // namespace
}  // namespace apptest
