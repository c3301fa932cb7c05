// The real program lights CSprite3D squares with the scene's lights and reads the colours back
// from its frames: what a light switched off, removed or dimmed leaves, and the line that says a
// point or spot light lights nothing until its limit is raised; a skinned figure in 3D batches
// takes the lights as the sprite does.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/TexturedModelText.h"

namespace apptest {
namespace {

// lit_square(x, bit) puts a 100-point square facing the window at (x, 300), lit by the lights of
// flag index bit; facing_light(bit) and ambient_light(bit) add lights of that flag, a white one
// shining straight at the squares and a grey (60, 60, 60) one; at(x) reads the last frame's
// colour at (x, 300) as "r g b".
const char* const kLitSquares = R"(
import C_object as C
import C_ext
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
director.RunWithScene(scene)
def lit_square(x, bit):
    s = C.CSprite3D('square.c3t')
    s.SetScale(90)
    s.SetPos(x, 300)
    s.SetIsNoDepthTest(1)
    s.SetLightMask(1 << bit)
    scene.AddChild(s, 1)
    return s
def with_flag(light, bit):
    light.SetLightFlag(bit)
    scene.AddChild(light)
    return light
def facing_light(bit):
    return with_flag(C.CDirectionLight((0.0, 0.0, -1.0), (255, 255, 255)), bit)
def ambient_light(bit):
    return with_flag(C.CAmbientLight((60, 60, 60)), bit)
def at(x):
    pixels = C_ext.GetBitmap(960, 640)
    offset = ((639 - 300) * 960 + x) * 4
    return '%d %d %d' % (pixels[offset + 2], pixels[offset + 1], pixels[offset])
frames = 0
def Start():
    pass
)";

GameRoot& squareGame(GameRoot& root, const std::string& game) {
    std::ofstream(root.path() + "/Resources/square.c3t", std::ios::binary) << texturedSquareText();
    EXPECT_EQ(std::system(("convert -size 8x8 'xc:rgb(200,100,50)' PNG32:'" + root.path() + "/Resources/skin.png'").c_str()),
              0);
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string(kEventHelper) + kLitSquares + game);
    return root;
}

// A unit square facing +z (normals +z), skinned to the bone "pole", with a clip that holds the
// bone at the pose (a translation and a rotation quaternion, JSON lists); its texture is skin.png.
std::string skinnedSquareText(const std::string& translation, const std::string& rotation) {
    const std::string key = R"(, "translation": )" + translation + R"(, "rotation": )" + rotation +
                            R"(, "scale": [1, 1, 1]})";
    return R"({"version": "1.10", "meshes": [{"attributes": [)"
           R"({"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"},)"
           R"({"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_NORMAL"},)"
           R"({"size": 2, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_TEX_COORD"},)"
           R"({"size": 4, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_BLEND_WEIGHT"},)"
           R"({"size": 4, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_BLEND_INDEX"}],)"
           R"("vertices": [-0.5, -0.5, 0.5, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0,)"
           R"( 0.5, -0.5, 0.5, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0,)"
           R"( 0.5, 0.5, 0.5, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0,)"
           R"( -0.5, 0.5, 0.5, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0],)"
           R"("parts": [{"id": "body", "indices": [0, 1, 2, 0, 2, 3], "aabb": [-0.5, -0.5, 0.5, 0.5, 0.5, 0.5]}]}],)"
           R"("materials": [{"id": "skin", "textures": [{"id": "skin", "filename": "skin.png", "type": "DIFFUSE",)"
           R"("wrapModeU": "CLAMP", "wrapModeV": "CLAMP"}]}],)"
           R"("nodes": [{"id": "figure", "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1],)"
           R"("parts": [{"meshpartid": "body", "materialid": "skin", "bones": [{"node": "pole",)"
           R"("transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}]}]},)"
           R"({"id": "pole", "skeleton": true, "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}],)"
           R"("animations": [{"id": "pose", "maxFrame": 30, "bones": [{"boneId": "pole", "keyframes": [)"
           R"({"keyframe": 0)" + key + R"(, {"keyframe": 30)" + key + "]}]}]}";
}

std::vector<std::string> runGame(GameRoot& root, RunResult* kept = nullptr) {
    const RunResult result = root.run();
    EXPECT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output << result.engineLog;
    if (kept) *kept = result;
    return root.events();
}

// Eight squares, each lit by lights of its own flag: a white directional light straight at it,
// with a grey ambient light beside it on the first four. Three frames apart, lights go in each
// way: switched off, removed, moved to another flag (the fifth square keeps its ambient light
// alone, the next two have their directional light alone, switched off and removed, and the
// last one's is switched off beside a point light, which the default limit of 0 leaves out). From the
// next frame on a light that went lights nothing: its square shows what the ambient light alone
// gives, the texture flat, as the fifth one does, and so it stays while nothing else changes (a
// light that changes makes every mesh gather its lights again, hence the frames apart and the
// reads before the next change). At frame 76 the fourth light is dimmed to intensity 0: it still
// counts and darkens its square to the ambient part. From frame 80 on, three frames apart again,
// each light comes back the way it went and lights its square as before.
TEST(LightsEndToEnd, ALightSwitchedOffRemovedOrMovedLightsNothingFromTheNextFrameOn) {
    GameRoot root;
    squareGame(root, R"(
xs = (60, 175, 290, 405, 520, 635, 750, 865)
squares = [lit_square(x, bit) for bit, x in enumerate(xs)]
lights = [facing_light(bit) if bit != 4 else None for bit in range(8)]
ambients = [ambient_light(bit) for bit in range(5)]
unlit = C.CPointLight((255, 255, 255), 1000.0)
with_flag(unlit, 7)
def Loop(time):
    global frames
    frames += 1
    if frames == 5:
        lights[0].SetEnabled(False)
        lights[5].SetEnabled(False)
        lights[7].SetEnabled(False)
    if frames == 8:
        scene.RemoveChild(lights[1], True)
        scene.RemoveChild(lights[6], True)
    if frames == 11:
        lights[2].SetLightFlag(9)
    if frames == 76:
        lights[3].SetIntensity(0)
    if frames == 80:
        lights[0].SetEnabled(True)
        lights[5].SetEnabled(True)
        lights[7].SetEnabled(True)
    if frames == 83:
        scene.AddChild(lights[1])
        scene.AddChild(lights[6])
    if frames == 86:
        lights[2].SetLightFlag(2)
    if frames == 89:
        lights[3].SetIntensity(1)
    if frames in (4, 5, 6, 9, 12, 75, 76, 77, 80, 81, 84, 87, 90):
        event('frame %d: %s' % (frames, ' | '.join(at(x) for x in xs)))
    return 1 if frames >= 90 else 0
)");
    // The texture (200, 100, 50) under the grey ambient part and the full light; under the
    // white ambient part and the full light (clamped); flat; under the ambient part alone.
    const std::string lit = "247 124 62", bright = "255 200 100", flat = "200 100 50", dark = "47 24 12";
    auto frame = [](int n, const std::vector<std::string>& colours) {
        std::string line = "frame " + std::to_string(n) + ": ";
        for (std::size_t i = 0; i < colours.size(); ++i) line += (i ? " | " : "") + colours[i];
        return line;
    };
    const std::vector<std::string> before = {lit, lit, lit, lit, flat, bright, bright, bright};
    const std::vector<std::string> off = {flat, lit, lit, lit, flat, flat, bright, flat};
    const std::vector<std::string> removed = {flat, flat, lit, lit, flat, flat, flat, flat};
    const std::vector<std::string> gone = {flat, flat, flat, lit, flat, flat, flat, flat};
    const std::vector<std::string> dimmed = {flat, flat, flat, dark, flat, flat, flat, flat};
    const std::vector<std::string> on = {lit, flat, flat, dark, flat, bright, flat, bright};
    const std::vector<std::string> back = {lit, lit, flat, dark, flat, bright, bright, bright};
    const std::vector<std::string> moved = {lit, lit, lit, dark, flat, bright, bright, bright};
    EXPECT_EQ(runGame(root), (std::vector<std::string>{frame(4, before), frame(5, before), frame(6, off),
                                                       frame(9, removed), frame(12, gone), frame(75, gone),
                                                       frame(76, gone), frame(77, dimmed), frame(80, dimmed),
                                                       frame(81, on), frame(84, back), frame(87, moved),
                                                       frame(90, before)}));
}

// With the default limits (0 point and 0 spot lights in the shaders) a point and a spot light
// light nothing: their squares show the texture flat beside the one a directional light
// brightens. The first of each kind to join the running scene says so in one line, naming the
// call that raises its limit; a second light of the kind and one switched off and on again say
// nothing more. Raised in the running game, the limits light both squares from the next frame
// on, (1 + 0.99) times their texture, clamped (the lights stand 100 points in front of them, a
// tenth of their range); lowered to 0 again, the point light lights nothing again.
TEST(LightsEndToEnd, APointOrSpotLightUnderALimitOfZeroSaysSoOncePerKindAndLightsOnceItIsRaised) {
    GameRoot root;
    squareGame(root, R"(
squares = [lit_square(x, bit) for bit, x in enumerate((200, 480, 760))]
def placed(light, x, bit):
    light.SetPos(x, 300, 150)
    return with_flag(light, bit)
def point(x, bit):
    return placed(C.CPointLight((255, 255, 255), 1000.0), x, bit)
def spot(x, bit):
    return placed(C.CSpotLight((0.0, 0.0, -1.0), (255, 255, 255), 0.5, 1.0, 1000.0), x, bit)
lights = [facing_light(2)]
def Loop(time):
    global frames
    frames += 1
    if frames == 3:
        lights.extend([point(200, 0), point(200, 0), spot(480, 1)])
        lights[1].SetEnabled(False)
        lights[1].SetEnabled(True)
    if frames == 9:
        director.SetConfigInfo('3d.max_point_light', 1)
        director.SetConfigInfo('3d.max_spot_light', 1)
    if frames == 12:
        director.SetConfigInfo('3d.max_point_light', 0)
    if frames in (8, 10, 13):
        event('frame %d: %s | %s | %s' % (frames, at(200), at(480), at(760)))
    return 1 if frames >= 13 else 0
)");
    RunResult result;
    EXPECT_EQ(runGame(root, &result),
              (std::vector<std::string>{"frame 8: 200 100 50 | 200 100 50 | 255 200 100",
                                        "frame 10: 255 199 99 | 255 199 99 | 255 200 100",
                                        "frame 13: 200 100 50 | 255 199 99 | 255 200 100"}));
    EXPECT_EQ(linesContaining(result.engineLog, "lights nothing"),
              (std::vector<std::string>{
                  "WARNING: a CPointLight lights nothing while the point light limit is 0: "
                  "director.SetConfigInfo(\"3d.max_point_light\", count) raises it",
                  "WARNING: a CSpotLight lights nothing while the spot light limit is 0: "
                  "director.SetConfigInfo(\"3d.max_spot_light\", count) raises it"}))
        << result.engineLog;
}

// The figure, 90 points wide, at (120, 300) as a sprite, at (300, 300) as a batch instance, at
// (480, 300) as an instance of another batch whose clip holds it one unit aside, which draws it at
// (570, 300), and at (760, 300) in a third batch whose clip turns it 60 degrees about the vertical,
// its middle at (799, 300); every one with light mask 1; a white light shining straight at them
// dimmed to `intensity` and a grey (ambient, ambient, ambient) ambient light, both of flag 0. At
// night (a light dimmed to 0.2 beside a dark ambient light) and in full light, the played figures
// show what the sprite and the first batch show, moved by their clips: their texture
// (200, 100, 50) lit, not the texture flat; the turned one takes half the light, its normal turned
// with it.
TEST(LightsEndToEnd, ABatchOfAnimatedFiguresTakesTheLightsAsASpriteAndAStaticBatchDo) {
    struct Case {
        float intensity;
        int ambient;
        std::string lit, turned;
    };
    for (const Case& c : {Case{0.2f, 20, "56 28 14", "36 18 9"}, Case{1.0f, 60, "247 124 62", "147 74 37"}}) {
        SCOPED_TRACE(c.lit);
        GameRoot root;
        std::ofstream(root.path() + "/Resources/figure.c3t", std::ios::binary)
            << skinnedSquareText("[0, 0, 0]", "[0, 0, 0, 1]");
        std::ofstream(root.path() + "/Resources/aside.c3t", std::ios::binary)
            << skinnedSquareText("[1, 0, 0]", "[0, 0, 0, 1]");
        std::ofstream(root.path() + "/Resources/turned.c3t", std::ios::binary)
            << skinnedSquareText("[0, 0, 0]", "[0, 0.5, 0, 0.8660254]");
        const std::string grey = std::to_string(c.ambient);
        squareGame(root, R"(
def placed(node, x):
    node.SetPos(x, 300)
    node.SetIsNoDepthTest(1)
    node.SetLightMask(1)
    scene.AddChild(node, 1)
sprite = C.CSprite3D('figure.c3t')
sprite.SetScale(90)
placed(sprite, 120)
batches = []
for x, model in ((300, None), (480, 'aside.c3t'), (760, 'turned.c3t')):
    batch = C.CSprite3DBatchNode()
    batch.InitWithFile(model or 'figure.c3t')
    figure = C.CSprite3D()
    figure.SetScale(90)
    if model:
        batch.AddChildAndAnimation(figure, model, loop=1)
    else:
        batch.AddBatchChild(figure)
    placed(batch, x)
    batches.append((batch, figure))
light = facing_light(0)
light.SetIntensity()" + std::to_string(c.intensity) + R"()
ambient = with_flag(C.CAmbientLight(()" + grey + ", " + grey + ", " + grey + R"()), 0)
def Loop(time):
    global frames
    frames += 1
    if frames < 6:
        return 0
    event(' | '.join(at(x) for x in (120, 300, 570, 480, 799)))
    return 1
)");
        RunResult kept;
        EXPECT_EQ(runGame(root, &kept), (std::vector<std::string>{c.lit + " | " + c.lit + " | " + c.lit + " | 0 0 0 | " +
                                                                  c.turned}))
            << kept.engineLog;
    }
}

// What the light entries and SetConfigInfo's say each call answers, through the program.
TEST(LightsEndToEnd, TheLightCallsAnswerWhatTheirEntriesSay) {
    GameRoot root;
    squareGame(root, R"(
def Loop(time):
    light = C.CDirectionLight((0.0, 0.0, -2.0), (255, 255, 255))
    spot = C.CSpotLight((1.0, 0.0, 0.0), (255, 255, 255), 0.5, 1.0, 300.0)
    flags = []
    for index in (3, 15, 20, 33):
        light.SetLightFlag(index)
        flags.append(light.GetLightFlag())
    claims = [
        ('new light', (C.CPointLight((1, 2, 3), 10.0).GetLightFlag(), light.IsEnabled(), light.GetIntensity())),
        ('no shadow', light.IsShadowEnabled()),
        ('flags of 3, 15, 20, 33', flags),
        ('direction', tuple(round(v, 3) + 0.0 for v in light.GetDirection())),
        ('spot direction', tuple(round(v, 3) + 0.0 for v in spot.GetDirectionInWorld())),
        ('spot range', spot.GetRange()),
        ('limits before', [director.GetConfigInfo(k) for k in ('3d.max_dir_light', '3d.max_point_light')]),
    ]
    director.SetConfigInfo('3d.max_dir_light', 1)
    director.SetConfigInfo('3d.max_point_light', 2)
    claims.append(('limits after', [director.GetConfigInfo(k) for k in ('3d.max_dir_light', '3d.max_point_light')]))
    for name, value in claims:
        event('%s: %s' % (name, value))
    return 1
)");
    EXPECT_EQ(runGame(root), (std::vector<std::string>{
                                 "new light: (0, 1, 1.0)",
                                 "no shadow: 0",
                                 "flags of 3, 15, 20, 33: [3, 15, 16, 1]",
                                 "direction: (0.0, 0.0, -1.0)",
                                 "spot direction: (1.0, 0.0, 0.0)",
                                 "spot range: 300.0",
                                 "limits before: [None, None]",
                                 "limits after: [None, 2]",
                             }));
}

}  // namespace
}  // namespace apptest
