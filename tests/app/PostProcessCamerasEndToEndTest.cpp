// The real program runs the full-screen effects over scenes of several cameras: an effect that
// covers a camera works on that camera's picture, at its size and in its place (a frame buffer's
// minimap, a corner of the window, the halves of a split screen), and leaves what the other
// cameras drew where it was. Colours are read at sample pixels of the frames the window shows.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/TexturedModelText.h"

namespace apptest {
namespace {

// pixel(x, y) reads a frame pixel (y up) as (r, g, b). The marker, a 10-point layer of the
// default camera in the window's lower left corner, changes colour in the frame whose Loop
// switches the effect on: once the window shows it so, the frame shows the effect too (a frame
// runs the render tasks posted before its records). report() writes the samples of that frame.
const char* const kHelpers = R"(
import C_object as C
import C_ext
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
marker = C.CLayerColor(1, 2, 3, 255, 10, 10)
scene.AddChild(marker)
keep = []
def pixel(x, y):
    width, height = (int(v) for v in director.GetWinSize())
    pixels = C_ext.GetBitmap(width, height)
    at = ((height - 1 - y) * width + x) * 4
    return (pixels[at + 2], pixels[at + 1], pixels[at])
frames, stage = 0, 0
def Start():
    pass
def Loop(time):
    global frames, stage
    frames += 1
    if stage == 0 and pixel(5, 5) == (1, 2, 3):
        switch_on()
        marker.SetColor(9, 9, 9)
        stage = 1
    elif stage == 1 and (pixel(5, 5) != (1, 2, 3) or frames > 900):
        event(' '.join('%d,%d,%d' % pixel(x, y) for x, y in SAMPLES))
        return 1
    return 1 if frames > 1200 else 0
)";

// A square (skin (200, 100, 50), 200 points wide at z 100) seen by a perspective camera of flag
// 1 in the window and by an orthographic camera of flag 2 looking down from z 500, 400 points
// wide, so the square fills the middle half of its picture. WHERE puts that picture into a
// 200 x 200 frame buffer (grey) shown by a minimap sprite over window points 750..950 x
// 430..630, or into the window's corner 750..950 x 420..620 through a CViewportCamera.
const char* const kSquareScene = R"(
crate = C.CSprite3D('square.c3t')
crate.SetScale(200)
crate.SetPos(480, 320, 0)
crate.SetCameraMask(6, bitwise=True)
scene.AddChild(crate)
eye = C.CCamera.CreatePerspective(60, 960 / 640, 10, 3000)
eye.SetCameraFlag(1)
eye.SetPos(480, 320, 800)
eye.LookAt(480, 320, 0, 0, 1, 0)
scene.AddChild(eye)
if WHERE == 'frame buffer':
    above = C.CCamera.CreateOrthographic(400, 400, -1000, 1000, left=-200, bottom=-200)
    picture = C.CFrameBuffer(200, 200)
    picture.SetClearColor(40, 40, 40, 255)
    above.SetFrameBuffer(picture)
    minimap = C.CSprite.CreateWithTexture(picture.GetTexture())
    minimap.SetFlippedY(True)
    minimap.SetPos(850, 530)
    scene.AddChild(minimap)
    keep.append(picture)
else:
    above = C.CViewportCamera()
    above.InitOrthographic(400, 400, -1000, 1000, left=-200, bottom=-200)
    above.SetViewport(750, 420, 200, 200)
above.SetCameraFlag(2)
above.SetPos(480, 320, 500)
scene.AddChild(above)
director.RunWithScene(scene)
effects = C.CGlobalEffectManager.GetInstance()
effects.SetFogParams(255, 255, 255, 0, 0, 2048)
)";

void writeSolid(const GameRoot& root, const std::string& name, const std::string& colour) {
    ASSERT_EQ(std::system(("convert -size 8x8 'xc:" + colour + "' PNG32:'" + root.path() + "/Resources/" + name + "'")
                              .c_str()),
              0);
}

// Runs a game and answers the colours of its samples, "r,g,b" each.
std::vector<std::string> samples(const std::string& game) {
    GameRoot root;
    std::ofstream(root.path() + "/Resources/square.c3t", std::ios::binary) << texturedSquareText();
    writeSolid(root, "skin.png", "rgb(200,100,50)");
    writeSolid(root, "glow.png", "rgb(255,255,255)");
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string(kEventHelper) + kHelpers + game);
    const RunResult result = root.run();
    EXPECT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output << result.engineLog;
    const std::vector<std::string> events = root.events();
    EXPECT_EQ(events.size(), 1u) << result.output << result.engineLog;
    std::vector<std::string> colours;
    if (events.empty()) return colours;
    std::istringstream in(events[0]);
    for (std::string colour; in >> colour;) colours.push_back(colour);
    return colours;
}

// Each channel of the colour "r,g,b" within tolerance of the expected one.
::testing::AssertionResult near(const std::string& colour, const std::vector<int>& expected, int tolerance) {
    std::vector<int> got;
    std::istringstream in(colour);
    for (std::string part; std::getline(in, part, ',');) got.push_back(std::atoi(part.c_str()));
    bool ok = got.size() == expected.size();
    for (std::size_t i = 0; ok && i < got.size(); ++i) ok = std::abs(got[i] - expected[i]) <= tolerance;
    if (ok) return ::testing::AssertionSuccess();
    std::string wanted;
    for (int value : expected) wanted += (wanted.empty() ? "" : ",") + std::to_string(value);
    return ::testing::AssertionFailure() << colour << " is not " << wanted << " (+-" << tolerance << ")";
}

const std::vector<int> kSkin = {200, 100, 50}, kGrey = {40, 40, 40}, kBlack = {0, 0, 0};

struct SquareCase {
    const char* name;
    const char* where;
    const char* switchOn;  // the body of switch_on()
    // At the window's middle (the perspective view), at the minimap's middle (the orthographic
    // view's square) and in its lower left corner (outside the square, where a picture shrunk to
    // the corner would show it).
    std::vector<int> windowMiddle, pictureMiddle, pictureCorner;
    int tolerance;
};

// The fog: white, linear from 0 to 2048 points: the perspective view's square 700 points away
// keeps 0.658 of its colour, the orthographic one's 400 away 0.805. Bloom adds the square's own
// glow, half the white of its glow map in the middle of the square. Depth of field (far blur from 500 points)
// leaves a flat square's middle as it is.
const SquareCase kSquareCases[] = {
    {"no effect", "frame buffer", "pass", kSkin, kSkin, kGrey, 0},
    {"bloom", "frame buffer", "crate.EnableBloom(True, '', 'glow.png')\n    effects.EnableBloomEffect()", {255, 228, 178},
     {255, 228, 178}, kGrey, 12},
    {"fog of both cameras", "frame buffer", "effects.EnableFogEffect(cameraMask=6)", {219, 153, 120},
     {211, 130, 90}, kGrey, 3},
    {"depth of field of both cameras", "frame buffer", "effects.EnableDofEffect(cameraMask=6)", kSkin, kSkin, kGrey,
     2},
    {"fog of the default camera", "frame buffer", "effects.EnableFogEffect()", kSkin, {228, 178, 153},
     {148, 148, 148}, 3},
};

std::string squareGame(const SquareCase& c, const std::string& samplesLine) {
    return std::string("WHERE = '") + c.where + "'\n" + samplesLine + "def switch_on():\n    " + c.switchOn + "\n" +
           kSquareScene;
}

TEST(PostProcessCamerasEndToEnd, AnEffectOverAFrameBuffersCameraKeepsItsPictureWholeAndTheOtherCamerasViews) {
    for (const SquareCase& c : kSquareCases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> colours =
            samples(squareGame(c, "SAMPLES = [(480, 320), (850, 530), (770, 450)]\n"));
        ASSERT_EQ(colours.size(), 3u);
        EXPECT_TRUE(near(colours[0], c.windowMiddle, c.tolerance)) << "window middle";
        EXPECT_TRUE(near(colours[1], c.pictureMiddle, c.tolerance)) << "minimap middle";
        EXPECT_TRUE(near(colours[2], c.pictureCorner, c.tolerance)) << "minimap corner";
    }
}

// In the window's corner the picture stays where its viewport is and nothing else of it shows: at
// (927, 582), where the whole window's picture squeezed into the corner would put the square,
// the window is as dark as the rest around the views.
TEST(PostProcessCamerasEndToEnd, BloomOverAViewportCameraKeepsItsPictureInItsCornerOnly) {
    const SquareCase c = {"bloom", "viewport", "crate.EnableBloom(True, '', 'glow.png')\n    effects.EnableBloomEffect()",
                          {255, 228, 178}, {255, 228, 178}, kBlack, 12};
    const std::vector<std::string> colours = samples(squareGame(c, "SAMPLES = [(480, 320), (850, 520), (927, 582)]\n"));
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_TRUE(near(colours[0], c.windowMiddle, c.tolerance)) << "window middle";
    EXPECT_TRUE(near(colours[1], c.pictureMiddle, c.tolerance)) << "corner view's middle";
    EXPECT_TRUE(near(colours[2], c.pictureCorner, 0)) << "where a squeezed copy would be";
}

// Two viewport cameras split the window before the default camera draws (order -1): the top
// half (flag 1) and the bottom half (flag 2) each show a 200 x 200 layer squeezed to 200 x 100, red from row 430 to 529 and green from 110
// to 209. A shader that only copies, over either or both of them and the default camera, leaves
// both views where and as large as they are, and the window dark around them.
TEST(PostProcessCamerasEndToEnd, ACopyingEffectOverSplitScreenCamerasLeavesEachViewInItsHalf) {
    const char* const game = R"(
VERT = '''
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_uv;
void main() { gl_Position = a_position; v_uv = a_texCoord; }
'''
FRAG = '''
varying vec2 v_uv;
void main() { gl_FragColor = texture2D(CC_Texture0, v_uv); }
'''
SAMPLES = [(480, 432), (480, 527), (480, 425), (480, 535), (480, 112), (480, 207), (480, 104), (480, 215)]
def switch_on():
    effects = C.CGlobalEffectManager.GetInstance()
    state = C.CShaderState.CreateFromSource(VERT, FRAG)
    keep.append(state)
    effects.EnableCustomEffect('copy', state, MASK)
for flag, colour, viewport in ((1, (255, 0, 0), (0, 320, 960, 320)), (2, (0, 255, 0), (0, 0, 960, 320))):
    layer = C.CLayerColor(colour[0], colour[1], colour[2], 255, 200, 200)
    layer.SetPos(380, 220)
    layer.SetCameraMask(flag)
    scene.AddChild(layer)
    camera = C.CViewportCamera()
    camera.SetCameraFlag(flag)
    camera.SetViewport(*viewport)
    camera.SetOrder(-1)
    scene.AddChild(camera)
    keep.extend((layer, camera))
director.RunWithScene(scene)
)";
    const std::string red = "255,0,0", green = "0,255,0", black = "0,0,0";
    const std::vector<std::string> expected = {red, red, black, black, green, green, black, black};
    for (const char* mask : {"0", "6", "1", "7"}) {
        SCOPED_TRACE(std::string("cameraMask ") + mask);
        EXPECT_EQ(samples(std::string("MASK = ") + mask + "\n" + game), expected);
    }
}

}  // namespace
}  // namespace apptest
