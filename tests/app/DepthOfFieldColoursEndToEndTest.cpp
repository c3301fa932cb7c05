// The real program blurs far things with depth of field and keeps their colours: a far ground of
// one colour stays that colour, and the sky above it, empty or a skybox, gets no stripes of the
// ground's colour, whether the blur reaches a few pixels or past the picture's edges.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/TexturedModelText.h"

namespace apptest {
namespace {

// "r g b" texts of the samples, as the game reported them.
std::vector<std::vector<int>> colours(const std::string& text) {
    std::vector<std::vector<int>> out;
    std::size_t at = 0;
    while ((at = text.find('(', at)) != std::string::npos) {
        std::vector<int> c(3);
        std::sscanf(text.c_str() + at, "(%d, %d, %d)", &c[0], &c[1], &c[2]);
        out.push_back(c);
        ++at;
    }
    return out;
}

// A camera of flag 1 sees a magenta wall 4,000 points away filling the window's lower half; above
// it the sky is empty or a light-blue skybox. The game reports three ground and three sky samples
// before the effect, then with far blur of radius 0.3 once the pixel just above the horizon has
// taken some of the ground's colour, then with radius 4 once that pixel is as it was.
std::vector<std::string> blurredWall(bool skybox) {
    GameRoot root;
    std::ofstream(root.path() + "/Resources/square.c3t", std::ios::binary) << texturedSquareText();
    for (const char* image : {"skin.png:magenta", "sky.png:rgb(40,200,255)"}) {
        const std::string text = image, name = text.substr(0, text.find(':')), colour = text.substr(text.find(':') + 1);
        EXPECT_EQ(std::system(("convert -size 8x8 'xc:" + colour + "' PNG32:'" + root.path() + "/Resources/" + name + "'")
                                  .c_str()),
                  0);
    }
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string(kEventHelper) + R"(
import C_object as C
import C_ext
director = C.CDisplayLinkDirector.GetInstance()
effects = C.CGlobalEffectManager.GetInstance()
scene = C.CScene()
eye = C.CCamera.CreatePerspective(60, 960 / 640, 10, 5000)
wall = C.CSprite3D('square.c3t')
SKYBOX = )" + std::string(skybox ? "True" : "False") + R"(
GROUND = ((480, 100), (100, 50), (860, 200))
SKY = ((480, 500), (100, 600), (860, 450))
def Start():
    eye.SetCameraFlag(1)
    eye.SetPos(480, 320, 800)
    eye.LookAt(480, 320, 0, 0, 1, 0)
    if SKYBOX:
        eye.SetSkyboxBackground(*["sky.png"] * 6)
    scene.AddChild(eye)
    wall.SetScale(8000)                 # its face at z 0.5 of the model: 4,000 points in front of its place
    wall.SetPos(480, 320 - 4000, -7200)  # the face 4,000 points from the camera, its top edge at the horizon
    wall.SetCameraMask(1)
    scene.AddChild(wall)
    director.RunWithScene(scene)
def at(pixels, x, y):
    offset = ((639 - y) * 960 + x) * 4
    return (pixels[offset + 2], pixels[offset + 1], pixels[offset])
def samples(pixels):
    return ', '.join('%s' % (at(pixels, x, y),) for x, y in GROUND + SKY)
stage = 0
frames = 0
before = None
def Loop(time):
    global stage, frames, before
    frames += 1
    pixels = C_ext.GetBitmap(960, 640)
    edge = at(pixels, 480, 322)
    if stage == 0:
        if at(pixels, 480, 100) != (255, 0, 255):
            return 1 if frames > 600 else 0
        before = edge
        event('before ' + samples(pixels))
        effects.SetDofFarParams(200, 300, 0.3)
        effects.EnableDofEffect(cameraMask=2)
        stage, frames = 1, 0
    elif stage == 1:
        if edge == before and frames < 600:
            return 0
        event('radius 0.3 ' + samples(pixels))
        effects.SetDofFarParams(200, 300, 4)
        stage, frames = 2, 0
    elif stage == 2:
        if edge != before and frames < 600:
            return 0
        event('radius 4 ' + samples(pixels))
        return 1
    return 0
)");
    runToCleanEnd(root);
    return root.events();
}

TEST(DepthOfFieldColoursEndToEnd, AFarRegionOfOneColourKeepsItAndTheSkyGetsNoStripes) {
    for (bool skybox : {false, true}) {
        SCOPED_TRACE(skybox ? "skybox" : "empty sky");
        const std::vector<std::string> events = blurredWall(skybox);
        ASSERT_EQ(events.size(), 3u);
        const std::vector<int> sky = skybox ? std::vector<int>{40, 200, 255} : std::vector<int>{0, 0, 0};
        const char* stages[] = {"before ", "radius 0.3 ", "radius 4 "};
        for (int s = 0; s < 3; ++s) {
            SCOPED_TRACE(events[s]);
            ASSERT_EQ(events[s].rfind(stages[s], 0), 0u);
            const std::vector<std::vector<int>> c = colours(events[s]);
            ASSERT_EQ(c.size(), 6u);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(c[i][0], 255, 3) << i;
                EXPECT_NEAR(c[i][1], 0, 3) << i;
                EXPECT_NEAR(c[i][2], 255, 3) << i;
            }
            for (int i = 3; i < 6; ++i)
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[i][k], sky[k], 3) << i;
        }
    }
}

}  // namespace
}  // namespace apptest
