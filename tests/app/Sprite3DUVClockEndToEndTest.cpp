// The real program scrolls a mod's texture on a 3D model at the mod's speed, whichever sprite of
// the model's tree draws the mesh; the pictures are read back from the frames.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/TexturedModelText.h"
#include "tests/effects/GfxFixtures.h"
#include "tests/modfiles/ModFixtures.h"
#include "tests/modfiles/PeeKeys.h"

namespace apptest {
namespace {

// A model of unit quads facing the camera, u running 0 to 1 from left to right: "body" on
// [-0.5, 0.5] and, with a lid, "lid" to its right on [0.6, 0.9]. With the lid each quad is a node
// of its own (an owned child sprite); without, the model is one sprite. Both share material "m",
// green.png clamped.
std::string quadModel(bool lid) {
    std::string vertices = "-0.5, -0.5, 0, 0, 0, 1, 0, 1,  0.5, -0.5, 0, 0, 0, 1, 1, 1,"
                           "0.5, 0.5, 0, 0, 0, 1, 1, 0,  -0.5, 0.5, 0, 0, 0, 1, 0, 0";
    std::string parts = R"({"id": "a", "indices": [0, 1, 2, 0, 2, 3], "aabb": [-0.5, -0.5, 0, 0.5, 0.5, 0]})";
    std::string nodes = R"({"id": "body", "parts": [{"meshpartid": "a", "materialid": "m"}]})";
    if (lid) {
        vertices += ",0.6, -0.5, 0, 0, 0, 1, 0, 1,  0.9, -0.5, 0, 0, 0, 1, 1, 1,"
                    "0.9, 0.5, 0, 0, 0, 1, 1, 0,  0.6, 0.5, 0, 0, 0, 1, 0, 0";
        parts += R"(, {"id": "b", "indices": [4, 5, 6, 4, 6, 7], "aabb": [0.6, -0.5, 0, 0.9, 0.5, 0]})";
        nodes += R"(, {"id": "lid", "parts": [{"meshpartid": "b", "materialid": "m"}]})";
    }
    return texturedModelText(
        vertices, parts,
        R"({"id": "m", "textures": [)"
        R"({"id": "skin", "filename": "green.png", "type": "DIFFUSE", "wrapModeU": "CLAMP", "wrapModeV": "CLAMP"}]})",
        nodes);
}

// A mod whose material gives mesh "body" halves.png (repeating) scrolling in u at speed 400
// (2 units a second: the halves swap every quarter second) with the loop limit; with a model
// named, the mod dresses that model (as the effect system's model units use it).
std::string scrollMod(int loop, const std::string& model = "") {
    using engine::mod_fixtures::k;
    namespace pee = engine::pee_keys;
    const std::string limit = std::to_string(loop);
    const std::string pees = k(engine::mod_keys::kPee) + "8 1 body 4" + k(pee::kTexture) + "halves.png" +
                             k(pee::kWrap) + "0" + k(pee::kSpeed) + "400 0" + k(pee::kLoop) + limit + " " + limit;
    return model.empty() ? "7 1" + pees : "7 2" + k(engine::mod_keys::kModel) + model + pees;
}

// Resources/fx/one.gfx and two.gfx: effects of one model unit of one.mod and two.mod.
void writeUnitEffects(const GameRoot& root) {
    using namespace Eff3D::gfx_fixtures;
    namespace gfx = Eff3D::gfx_keys;
    for (const char* name : {"one", "two"}) {
        EmitterRecord units;
        units.type = 4;
        units.texture = std::string(name) + ".mod";
        // One unit at the effect's place, 160 times the model's size, for a minute.
        units.emitterKeys = {entry(gfx::kEuMax, "1 1"), entry(gfx::kEmitLimit, "1 1"), entry(gfx::kLife, "60000 60000"),
                             entry(gfx::kStartScale, "16000 16000 16000 16000 16000 16000")};
        std::ofstream(root.path() + "/Resources/fx/" + name + ".gfx")
            << gfxText(7, "2 " + entry(gfx::kDrawLayer, "1") + " " + entry(gfx::kBox, "1 1 1 0 0 0"), {units});
    }
}

// Resources/fx, the 3D effect folder: the models one.c3t and two.c3t (textured green.png), the
// texture halves.png (red on its left half, blue on its right), the mods scroll.mod (loop limit -1)
// and still.mod (0), one.mod and two.mod scrolling their models, and the effects of their units.
void writeFiles(const GameRoot& root) {
    const std::string fx = root.path() + "/Resources/fx/";
    std::filesystem::create_directories(fx);
    ASSERT_EQ(std::system(("convert -size 8x8 'xc:rgb(0,255,0)' PNG32:'" + fx + "green.png' && convert -size "
                           "128x4 xc:red -size 128x4 xc:blue +append PNG32:'" + fx + "halves.png'")
                              .c_str()),
              0);
    std::ofstream(fx + "one.c3t") << quadModel(false);
    std::ofstream(fx + "two.c3t") << quadModel(true);
    std::ofstream(fx + "scroll.mod") << scrollMod(-1);
    std::ofstream(fx + "still.mod") << scrollMod(0);
    std::ofstream(fx + "one.mod") << scrollMod(-1, "one.c3t");
    std::ofstream(fx + "two.mod") << scrollMod(-1, "two.c3t");
    writeUnitEffects(root);
}

// The game's part: xs lists the centres of the 160-pixel bodies along the row y = 300, show puts
// a node on the scene at one of them, and the game's Loop calls sample(time) each frame. From its tenth frame on, every tenth of a second,
// sample writes the time of the frame read back and each body's picture along its middle row (a
// letter per second column: R red, B blue, ? other); it answers 1 after five such frames.
const char* const kSampling = R"(
import C_object as C
import C_ext
import C_extend
C_extend.SetEffect3DResPath('fx')
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
director.RunWithScene(scene)
width, height = (int(v) for v in director.GetWinSize())
def picture(pixels, x):
    row = (height - 1 - 300) * width * 4
    letters = ''
    for column in range(x - 80, x + 80, 2):
        b, g, r = pixels[row + column * 4: row + column * 4 + 3]
        letters += 'R' if r > 160 and b < 96 else 'B' if b > 160 and r < 96 else '?'
    return letters
frames = samples = 0
last = None
shown_nodes = []
def show(node, x):
    node.SetPos(x, 300)
    scene.AddChild(node, 1)
    shown_nodes.append(node)
    return node
def Start():
    pass
def sample(time):
    global samples, last
    # The frame read back is the one before this, whose updates had time less this frame's step.
    shown = time - director.GetFrameDeltaTime()
    if frames >= 10 and (last is None or shown >= last + 0.1):
        last = shown
        samples += 1
        pixels = C_ext.GetBitmap(width, height)
        event('%.5f %s' % (shown, ' '.join(picture(pixels, x) for x in xs)))
    return 1 if samples >= 5 else 0
)";

// The game root with the files above and a game of the sampling part followed by the given one.
void layOutGame(GameRoot& root, const std::string& game) {
    writeFiles(root);
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string(kEventHelper) + kSampling + game);
}

struct Frame {
    double time;  // of the frame read back, on the clock the sprites' updates run on
    std::vector<std::string> pictures;
};

constexpr int kColumns = 80;
constexpr double kSpeed = 2.0;  // the mods' speed in units of u a second

// The u shift that puts the picture's halves where they are: red where frac(u + shift) < 0.5.
// Fails when the picture is not two halves of that form.
double shiftOf(const std::string& picture) {
    EXPECT_EQ(picture.size(), std::size_t(kColumns)) << picture;
    constexpr int kSteps = 800;
    int bestMiss = kColumns + 1, best = 0;
    for (int step = 0; step < kSteps; ++step) {
        int miss = 0;
        for (int i = 0; i < int(picture.size()); ++i) {
            const double u = (i + 0.5) / kColumns + double(step) / kSteps;
            const char expected = u - std::floor(u) < 0.5 ? 'R' : 'B';
            miss += picture[i] != '?' && picture[i] != expected;
        }
        if (miss < bestMiss) bestMiss = miss, best = step;
    }
    EXPECT_EQ(bestMiss, 0) << "not two halves: " << picture;
    EXPECT_LE(std::count(picture.begin(), picture.end(), '?'), 4) << picture;
    return double(best) / kSteps;
}

double circularDistance(double a, double b) {
    const double d = std::fabs(a - b) - std::floor(std::fabs(a - b));
    return std::min(d, 1 - d);
}

// Runs the game and checks the five frames it wrote: a scrolling body moves by the mods' speed
// times the play speed times the time between two frames, a still one keeps red on its left half
// and blue on its right.
void expectPictures(GameRoot& root, const std::vector<std::string>& names, const std::vector<bool>& scrolls,
                    double playSpeed = 1.0) {
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_EQ(result.exitCode, 0) << result.output << result.engineLog;
    std::vector<Frame> frames;
    for (const std::string& line : root.events()) {
        std::istringstream in(line);
        Frame frame;
        in >> frame.time;
        for (std::string picture; in >> picture;) frame.pictures.push_back(picture);
        ASSERT_EQ(frame.pictures.size(), names.size()) << line;
        frames.push_back(frame);
    }
    ASSERT_EQ(frames.size(), 5u);
    const std::string halves = std::string(kColumns / 2, 'R') + std::string(kColumns / 2, 'B');
    for (std::size_t n = 0; n < names.size(); ++n) {
        SCOPED_TRACE(names[n]);
        for (std::size_t f = 0; f < frames.size(); ++f) {
            const std::string& now = frames[f].pictures[n];
            if (!scrolls[n]) {
                EXPECT_EQ(now, halves) << "frame " << f;
                continue;
            }
            if (f == 0) continue;
            const std::string& before = frames[f - 1].pictures[n];
            const double elapsed = frames[f].time - frames[f - 1].time;
            // Model units take their time in the effect's steps of a sixtieth of a second.
            EXPECT_LE(circularDistance(shiftOf(now), shiftOf(before) + kSpeed * playSpeed * elapsed), 0.06)
                << before << " then, " << elapsed << " s later, " << now;
        }
    }
}

TEST(Sprite3DUVClockEndToEnd, AModsUVAnimationScrollsTheMeshOfAnyNodeOfTheModel) {
    GameRoot root;
    layOutGame(root, R"(
cases = [('one.c3t', 'scroll.mod'), ('two.c3t', 'scroll.mod'), ('two.c3t', 'still.mod')]
xs = [150 + 300 * n for n in range(len(cases))]
sprites = [show(C.CSprite3D('fx/' + model), x) for x, (model, mod) in zip(xs, cases)]
for s in sprites:
    s.SetScale(160)
    s.SetIsNoDepthTest(1)
def Loop(time):
    global frames
    frames += 1
    if frames == 3:
        for s, (model, mod) in zip(sprites, cases):
            s.ApplyMod('fx/' + mod)
    return sample(time)
)");
    expectPictures(root, {"one node, loop -1", "two nodes, loop -1", "two nodes, loop 0"}, {true, true, false});
}

// An effect's model units are models of the effect's mod, on the effect's clock: played at half
// speed, a unit of a model of two nodes scrolls as one of one node does, at half the mod's speed.
TEST(Sprite3DUVClockEndToEnd, AModelUnitsUVAnimationScrollsTheMeshOfAnyNodeOfItsModel) {
    GameRoot root;
    layOutGame(root, R"(
xs = [150, 450]
for x, name in zip(xs, ('one', 'two')):
    show(C.CEffect3D(filename='fx/' + name + '.gfx', reversed=0), x).SetPlaySpeed(0.5)
def Loop(time):
    global frames
    frames += 1
    return sample(time)
)");
    expectPictures(root, {"one node", "two nodes"}, {true, true}, 0.5);
}

// A mod's material dresses only the meshes it names, on the model it dresses: the lid, whose
// material "m" it shares with the body in the file, stays green.png beside a body that scrolls,
// whether the mod dresses an effect's model unit or a sprite made from the file once the unit is
// drawn, and a plain sprite of the file made then shows the file's green on both quads.
TEST(Sprite3DUVClockEndToEnd, AModsMaterialChangesOnlyTheMeshesItNamesOnTheModelItDresses) {
    GameRoot root;
    layOutGame(root, R"(
# Each quad's picture instead of the body's picture: the body's middle row from a fifth to four
# fifths of its width, then the lid's from a tenth to nine tenths, each a letter per fourth column
# (G green, R red, B blue, ? other).
def letter(pixels, row, column):
    b, g, r = pixels[row + column * 4: row + column * 4 + 3]
    return 'G' if g > 160 and r < 96 and b < 96 else 'R' if r > 160 and b < 96 else 'B' if b > 160 and r < 96 else '?'
def picture(pixels, x):
    row = (height - 1 - 300) * width * 4
    body = ''.join(letter(pixels, row, column) for column in range(x - 48, x + 48, 4))
    lid = ''.join(letter(pixels, row, column) for column in range(x + 100, x + 141, 4))
    return body + ' ' + lid
def model(x):
    sprite = show(C.CSprite3D('fx/two.c3t'), x)
    sprite.SetScale(160)
    sprite.SetIsNoDepthTest(1)
    return sprite
xs = [150, 450, 750]
show(C.CEffect3D(filename='fx/two.gfx', reversed=0), xs[0])
made = 0
def Loop(time):
    global frames, made
    frames += 1
    # The sprites come once the unit's lid is drawn, so after the unit's model was built.
    if not made and picture(C_ext.GetBitmap(width, height), xs[0]).split()[1] != '?' * 11:
        model(xs[1]).ApplyMod('fx/scroll.mod')
        model(xs[2])
        made = frames
    return sample(time) if made and frames > made else 0
)");
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_EQ(result.exitCode, 0) << result.output << result.engineLog;
    const std::vector<std::string> lines = root.events();
    ASSERT_EQ(lines.size(), 5u);
    const std::string green = std::string(24, 'G'), greenLid = std::string(11, 'G');
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        std::istringstream in(line);
        double time;
        std::string unitBody, unitLid, dressedBody, dressedLid, plainBody, plainLid;
        in >> time >> unitBody >> unitLid >> dressedBody >> dressedLid >> plainBody >> plainLid;
        for (const std::string& body : {unitBody, dressedBody}) {
            EXPECT_NE(body.find_first_of("RB"), std::string::npos) << "the body wears the mod";
            EXPECT_EQ(body.find('G'), std::string::npos) << "the body wears the mod";
        }
        EXPECT_EQ(unitLid, greenLid);
        EXPECT_EQ(dressedLid, greenLid);
        EXPECT_EQ(plainBody, green);
        EXPECT_EQ(plainLid, greenLid);
    }
}

}  // namespace
}  // namespace apptest
