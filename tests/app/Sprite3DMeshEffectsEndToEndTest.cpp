// The real program draws CSprite3D squares whose mesh textures and effects a game script sets,
// and reads the colours back from its frames.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// One square facing the camera, mesh "crate", textured with skin.png (repeating).
const char* const kSquareModel =
    R"({"version": "1.10", "meshes": [{"attributes": [)"
    R"({"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"},)"
    R"({"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_NORMAL"},)"
    R"({"size": 2, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_TEX_COORD"}],)"
    R"("vertices": [-0.5, -0.5, 0.5, 0, 0, 1, 0, 1,  0.5, -0.5, 0.5, 0, 0, 1, 1, 1,)"
    R"(0.5, 0.5, 0.5, 0, 0, 1, 1, 0,  -0.5, 0.5, 0.5, 0, 0, 1, 0, 0],)"
    R"("parts": [{"id": "box", "indices": [0, 1, 2, 0, 2, 3], "aabb": [-0.5, -0.5, -0.5, 0.5, 0.5, 0.5]}]}],)"
    R"("materials": [{"id": "crate", "textures": [{"id": "skin", "filename": "skin.png", "type": "DIFFUSE",)"
    R"("wrapModeU": "REPEAT", "wrapModeV": "REPEAT"}]}],)"
    R"("nodes": [{"id": "crate", "parts": [{"meshpartid": "box", "materialid": "crate"}]}]})";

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

}  // namespace
}  // namespace apptest
