// The real program draws a 3D model whose texture record gives no wrap mode, or one it does not
// know, clamped, and the textures loaded after it still draw: the frames are read back.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/TexturedModelText.h"

namespace apptest {
namespace {

// A unit quad facing the camera with u running 0 to 2 from left to right, so that its right half
// shows how the texture wraps, drawn with the texture record's file and the given wrap members
// (the text between the record's other members and its closing brace).
std::string quadModel(const std::string& texture, const std::string& wrapMembers) {
    return texturedModelText(
        "-0.5, -0.5, 0, 0, 0, 1, 0, 1,  0.5, -0.5, 0, 0, 0, 1, 2, 1,  0.5, 0.5, 0, 0, 0, 1, 2, 0,"
        "-0.5, 0.5, 0, 0, 0, 1, 0, 0",
        R"({"id": "a", "indices": [0, 1, 2, 0, 2, 3], "aabb": [-0.5, -0.5, 0, 0.5, 0.5, 0]})",
        R"({"id": "m", "textures": [{"id": "skin", "filename": ")" + texture + R"(", "type": "DIFFUSE")" +
            wrapMembers + "}]}",
        R"({"id": "body", "parts": [{"meshpartid": "a", "materialid": "m"}]})");
}

// Each model comes between 2D sprites of textures of their own, all made in one frame. The game
// writes, from its tenth frame, the colour at each sprite's centre and, for each model, at
// u = 0.25 (the texture's left half) and u = 1.25 (its right edge when clamped, its left half
// again when repeated).
TEST(Sprite3DTextureWrapEndToEnd, AModelWithoutAKnownWrapModeDrawsClampedAndLaterTexturesStillDraw) {
    GameRoot root;
    const std::string res = root.path() + "/Resources/";
    std::filesystem::create_directories(res);
    std::string images = "cd '" + res + "'";
    for (const char* colour : {"white", "red", "yellow"})
        images += std::string(" && convert -size 8x8 xc:") + colour + " PNG32:" + colour + ".png";
    images += " && convert -size 8x8 xc:lime xc:blue +append PNG32:lime-blue.png"
              " && convert -size 8x8 xc:blue xc:lime +append PNG32:blue-lime.png";
    ASSERT_EQ(std::system(images.c_str()), 0);
    // A record without the wrap members, and one with names the reader does not know.
    std::ofstream(res + "bare.c3t") << quadModel("lime-blue.png", "");
    std::ofstream(res + "odd.c3t") << quadModel("blue-lime.png", R"(, "wrapModeU": "MIRROR", "wrapModeV": "WRAP")");
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + R"(
import C_object as C
import C_ext
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
director.RunWithScene(scene)
width, height = (int(v) for v in director.GetWinSize())
shown = []
points = []
def model(name, x):
    sprite = C.CSprite3D(name)
    sprite.SetScale(160)
    sprite.SetIsNoDepthTest(1)
    points.extend([x - 60, x + 20])
    return sprite
def flat(name, x):
    sprite = C.CSprite.CreateWithFile(name)
    sprite.SetScale(10)
    points.append(x)
    return sprite
def Start():
    made = [(flat, 'white.png'), (model, 'bare.c3t'), (flat, 'red.png'), (model, 'odd.c3t'), (flat, 'yellow.png')]
    for n, (make, name) in enumerate(made):
        x = width * (1 + 2 * n) // 10
        node = make(name, x)
        node.SetPos(x, 300)
        scene.AddChild(node, 1)
        shown.append(node)
frames = 0
def Loop(time):
    global frames
    frames += 1
    if frames < 10:
        return 0
    pixels = C_ext.GetBitmap(width, height)
    row = (height - 1 - 300) * width * 4
    event(' '.join('%d,%d,%d' % tuple(reversed(pixels[row + x * 4: row + x * 4 + 3])) for x in points))
    return 1
)");
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_EQ(result.exitCode, 0) << result.output << result.engineLog;
    const std::vector<std::string> lines = root.events();
    ASSERT_EQ(lines.size(), 1u) << result.output << result.engineLog;
    EXPECT_EQ(lines[0], "255,255,255 0,255,0 0,0,255 255,0,0 0,0,255 0,255,0 255,255,0") << result.engineLog;
    EXPECT_EQ(result.engineLog.find("ERROR_GL"), std::string::npos) << result.engineLog;
}

}  // namespace
}  // namespace apptest
