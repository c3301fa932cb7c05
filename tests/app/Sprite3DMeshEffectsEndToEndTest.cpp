// The real program draws CSprite3D squares whose mesh textures and effects a game script sets,
// and reads the colours back from its frames.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/TexturedModelText.h"
#include "tests/modfiles/ModFixtures.h"
#include "tests/modfiles/PeeKeys.h"

namespace apptest {
namespace {

// One square facing the camera, mesh "crate", textured with skin.png (repeating).
const std::string kSquareModel = texturedSquareText();

// square(x) puts a 160-pixel square centred at (x, 300); colour(x, y) reads a frame pixel as "r g b";
// the games count their frames in frames.
const char* const kSquareHelpers = R"(
import C_object as C
import C_ext
def square(x, model='square.c3t'):
    s = C.CSprite3D(model)
    s.SetScale(160)
    s.SetPos(x, 300)
    s.SetIsNoDepthTest(1)
    scene.AddChild(s, 1)
    return s
def colour(x, y=300):
    width, height = (int(v) for v in C.CDisplayLinkDirector.GetInstance().GetWinSize())
    pixels = C_ext.GetBitmap(width, height)
    at = ((height - 1 - y) * width + x) * 4
    return '%d %d %d' % (pixels[at + 2], pixels[at + 1], pixels[at])
scene = C.CScene()
C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
frames = 0
def Start():
    pass
)";

void writeResource(const GameRoot& root, const std::string& name, const std::string& text) {
    std::ofstream(root.path() + "/Resources/" + name, std::ios::binary) << text;
}

void writeSolid(const GameRoot& root, const std::string& name, const std::string& colour) {
    ASSERT_EQ(std::system(("convert -size 8x8 'xc:" + colour + "' PNG32:'" + root.path() + "/Resources/" + name + "'")
                              .c_str()),
              0);
}

GameRoot& squareGame(GameRoot& root, const std::string& game) {
    writeResource(root, "square.c3t", kSquareModel);
    writeSolid(root, "skin.png", "rgb(200,100,50)");
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string(kEventHelper) + kSquareHelpers + game);
    return root;
}

std::vector<std::string> runGame(GameRoot& root) {
    const RunResult result = root.run();
    EXPECT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output << result.engineLog;
    return root.events();
}

// A texture set in the render queue lands with the frame's records, after the tasks of a plain
// SetMeshTexture of the same frame, whichever call came first; it stays on later frames.
TEST(Sprite3DMeshEffectsEndToEnd, AMeshTextureInTheRenderQueueLandsAfterAPlainOneOfTheSameFrame) {
    GameRoot root;
    writeSolid(root, "green.png", "rgb(0,255,0)");
    writeSolid(root, "red.png", "rgb(255,0,0)");
    squareGame(root, R"(
first, second = square(200), square(600)
def Loop(time):
    global frames
    frames += 1
    if frames == 5:
        cache = C.CTextureCache.GetInstance()
        green, red = cache.AddImage('green.png'), cache.AddImage('red.png')
        first.SetMeshTexture('crate', red)
        first.SetMeshTexture('crate', green, inRenderQueue=True)
        second.SetMeshTexture('crate', green, inRenderQueue=True)
        second.SetMeshTexture('crate', red, transparent=0)
    if frames in (4, 7, 12):
        event('frame %d: %s | %s' % (frames, colour(200), colour(600)))
    return 1 if frames >= 12 else 0
)");
    EXPECT_EQ(runGame(root), (std::vector<std::string>{"frame 4: 200 100 50 | 200 100 50",
                                                       "frame 7: 0 255 0 | 0 255 0",
                                                       "frame 12: 0 255 0 | 0 255 0"}));
}

// Parses "r g b" lines after the prefix "name: ".
std::vector<int> channels(const std::string& line) {
    std::vector<int> values;
    std::istringstream in(line.substr(line.find(':') + 1));
    for (int v; in >> v;) values.push_back(v);
    return values;
}

// The default colour code keeps the mesh's colour and adds what the records give to it:
// t = M x colour + colour (+ the record's last three numbers under the mask), M the 3x3 of the
// record of the mask's channel (no mask: red). The expected colours are that formula's with
// the skin (200, 100, 50).
TEST(Sprite3DMeshEffectsEndToEnd, TheDefaultColourCodeKeepsTheColourAndAddsTheRecordsOfTheMasksChannel) {
    GameRoot root;
    writeSolid(root, "mask.png", "rgb(0,255,0)");
    writeResource(root, "pal.xml",
                  R"(<tcolor><colors><red><color name="1" value="-256,0,0"/></red>)"
                  R"(<green><color name="1" value="0,-256,256,0,0,0,0,0,0,64,0,0"/></green>)"
                  R"(<blue><color name="1" value="0,0,0"/></blue></colors>)"
                  R"(<sprites><sprite name="masked/crate" texture="mask.png"/></sprites></tcolor>)");
    squareGame(root, R"(
manager = C.CTColorManager.GetInstance()
rest = (0,) * 24
manager.AddPalProject('zero/crate', '1,0,0', (0,) * 36)
manager.AddPalProject('tint/crate', '1,0,0', (-102, 0, 0, 0, -255, 255, 0, 0, 0, 0, 0, 51) + rest)
manager.AddPalProject('twice/crate', '1,0,0', (255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0) + rest)
loaded = manager.LoadPalProject('pal.xml')
squares = {'zero': square(150), 'tint': square(400), 'twice': square(650), 'masked': square(900)}
def Loop(time):
    global frames
    frames += 1
    if frames == 3:
        event('loaded %d' % loaded)
        for name, s in squares.items():
            masked = int(name == 'masked')
            s.SetColorEffectEx(name + '/crate', body1=1, body2=masked, body3=masked)
    if frames == 8:
        for name, x in (('zero', 150), ('tint', 400), ('twice', 650), ('masked', 900)):
            event('%s: %s' % (name, colour(x)))
    return 1 if frames >= 8 else 0
)");
    const std::vector<std::string> events = runGame(root);
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0], "loaded 1");
    struct Expected {
        const char* name;
        int r, g, b;
    };
    // zero: nothing added; tint: (200 - 0.4 x 200, 100 - 100 + 50, 50 + 51); twice: the identity
    // adds the colour again, red clamped; masked: the green record, (200 - 100 + 50 + 64, 100, 50).
    const Expected expected[] = {{"zero", 200, 100, 50}, {"tint", 120, 50, 101}, {"twice", 255, 200, 100},
                                 {"masked", 214, 100, 50}};
    for (int i = 0; i < 4; ++i) {
        const std::vector<int> got = channels(events[1 + i]);
        ASSERT_EQ(got.size(), 3u) << events[1 + i];
        EXPECT_EQ(events[1 + i].substr(0, events[1 + i].find(':')), expected[i].name);
        EXPECT_NEAR(got[0], expected[i].r, 2) << events[1 + i];
        EXPECT_NEAR(got[1], expected[i].g, 2) << events[1 + i];
        EXPECT_NEAR(got[2], expected[i].b, 2) << events[1 + i];
    }
}

// Distance between two reds of a repeating 256-level ramp.
int rampDistance(int a, int b) {
    const int d = ((a - b) % 256 + 256) % 256;
    return std::min(d, 256 - d);
}

// A mod's UV animation scrolls a shadow caster as it scrolls any mesh: the caster's shadow-map
// draw comes first in the frame and takes the frame time the sprite hands its meshes. Two squares
// seen by a 3D camera, their texture's red rising with u, the right one casting (the left one
// receives, so that shadows are on); each square's red is read at its centre column (u = 0.5).
TEST(Sprite3DMeshEffectsEndToEnd, AShadowCastersUVAnimationScrollsAtItsSpeedLikeAnyOther) {
    GameRoot root;
    ASSERT_EQ(std::system(("convert -size 8x256 'gradient:rgb(0,0,255)-rgb(255,0,255)' -rotate -90 PNG32:'" +
                           root.path() + "/Resources/ramp.png'")
                              .c_str()),
              0);
    using engine::mod_fixtures::k;
    // Speed 40 is 0.2 units a second in u.
    writeResource(root, "uv.mod", "7 1" + k(engine::mod_keys::kPee) + "8 1 crate 1" + k(engine::pee_keys::kSpeed) + "40 0");
    std::string model = kSquareModel;
    model.replace(model.find("skin.png"), 8, "ramp.png");
    writeResource(root, "square.c3t", model);
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string(kEventHelper) + kSquareHelpers + R"(
manager = C.CGlobalEffectManager.GetInstance()
manager.SetShadowTargetCameraFlag(1)
width, height = (int(v) for v in C.CDisplayLinkDirector.GetInstance().GetWinSize())
camera = C.CCamera.CreatePerspective(60, width / height, 1, 1000)
camera.SetCameraFlag(1)
camera.SetPos(0, 100, 200)
camera.LookAt(0, 0, 0, 0, 1, 0)
scene.AddChild(camera)
def ground_square(x):
    s = C.CSprite3D('square.c3t')
    s.SetScale(80)
    s.SetPos(x, 0, 0)
    s.SetCameraMask(1)
    scene.AddChild(s, 1)
    return s
receiver, caster = ground_square(-90), ground_square(90)
light = C.CDirectionLight((0.0, -1.0, -1.0), (255, 255, 255))
light.EnableShadow(True)
scene.AddChild(light)
manager.SetShadowType(0)
# The squares' red at the middle of each blue run of the row through the origin.
def reds():
    pixels = C_ext.GetBitmap(width, height)
    row = (height // 2) * width * 4
    runs, start = [], None
    for x in range(width + 1):
        blue = x < width and pixels[row + x * 4] > 128
        if blue and start is None:
            start = x
        elif not blue and start is not None:
            runs.append((start + x - 1) // 2)
            start = None
    return ' '.join(str(pixels[row + x * 4 + 2]) for x in runs)
began = 0.0
def Loop(time):
    global frames, began
    frames += 1
    if frames == 3:
        event('still: ' + reds())
        # Sharp sampling: smoothly sampled, the ramp's wrap blends 255 into 0 over one column,
        # and a centre column landing there reads neither square's true red.
        GL_NEAREST, GL_REPEAT = 0x2600, 0x2901
        C.CTextureCache.GetInstance().AddImage('ramp.png').SetTexParams(GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT)
        for s in (receiver, caster):
            s.ApplyMod('uv.mod')
        caster.SetCastShadow(True)
        receiver.SetReceiveShadow(True, '', light.GetLightFlag())
        began = time
    if frames in (20, 100):
        event('%.3f %s' % (time - began, reds()))
    return 1 if frames >= 100 else 0
)");
    const std::vector<std::string> events = runGame(root);
    ASSERT_EQ(events.size(), 3u);
    const std::vector<int> still = channels(events[0]);
    ASSERT_EQ(still.size(), 2u) << events[0];
    EXPECT_NEAR(still[0], 128, 4) << "u = 0.5 before the animation";
    EXPECT_NEAR(still[1], 128, 4);
    struct Sample {
        double time;
        std::vector<int> reds;
    };
    std::vector<Sample> samples;
    for (std::size_t i = 1; i < events.size(); ++i) {
        std::istringstream in(events[i]);
        Sample sample;
        in >> sample.time;
        for (int red; in >> red;) sample.reds.push_back(red);
        ASSERT_EQ(sample.reds.size(), 2u) << events[i];
        // The caster scrolls with the receiver, frame for frame.
        EXPECT_LE(rampDistance(sample.reds[1], sample.reds[0]), 3) << events[i];
        samples.push_back(sample);
    }
    // Between the two samples u moved by 0.2 a second: 256 levels of red per unit. The texture
    // repeats, so on a slow machine the red passes 255 and starts again from 0.
    const double rise = 0.2 * 256 * (samples[1].time - samples[0].time);
    EXPECT_GT(rise, 30);
    for (int square = 0; square < 2; ++square)
        EXPECT_LE(rampDistance(samples[1].reds[square], samples[0].reds[square] + static_cast<int>(std::lround(rise))),
                  10)
            << "square " << square << ": " << samples[0].reds[square] << " then " << samples[1].reds[square]
            << ", rise " << rise;
}

}  // namespace
}  // namespace apptest
