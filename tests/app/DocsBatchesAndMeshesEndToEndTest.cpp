// The guide's 3D claims on batches, meshes of one's own, opacity and winding, as its examples
// stand: the street's panels taken away, hidden and destroyed and the counts of what is left, the
// statistics of five batched panels, the ground that one mesh takes and the one it does not, a
// see-through model over white and black, and the faces that show and those culled.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/DocsExamples.h"
#include "tests/app/GameRoot.h"
#include "tests/app/StatsLines.h"

namespace apptest {
namespace {

// Each step changes the street, then waits (at most 300 frames, a bound for a hang) until the
// window shows what it should, and writes what the panels' middles show with the scene counts.
TEST_F(DocsExamples, TheStreetsPanelsTakenOutHiddenOrDestroyedAreNeitherDrawnNorCounted) {
    const std::vector<std::string> events = run(std::string(kWindowColours) + R"(
import C_object as C
import C_extend
import street
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
XS = (100, 280, 460, 640, 820)
def shown():
    colour = window_colours()
    return ' '.join('panel' if colour(x, 320) == PANEL else colour(x, 320) for x in XS)
def take_away():
    street.pull_down(town, panels, 280)
    panels[460].SetVisible(False)
    panels[640].Destroy()
def show_again():
    panels[460].SetVisible(True)
def drop():
    panels.pop(820)  # the last reference to a copy not entrusted
def clear():
    town.RemoveAllChildrenWithCleanup(True)
STEPS = [(None, 'panel panel panel panel panel'), (take_away, 'panel 000000 000000 000000 panel'),
         (show_again, 'panel 000000 panel 000000 panel'), (drop, 'panel 000000 panel 000000 000000'),
         (clear, '000000 000000 000000 000000 000000')]
step = [0, 0]
PANEL = 'fadc3c'
def Start():
    global town, panels
    town, panels = street.build(scene, XS)
    director.RunWithScene(scene)
def Loop(seconds):
    change, expected = STEPS[step[0]]
    if step[1] == 0 and change:
        change()
    step[1] += 1
    if shown() != expected and step[1] < 300:
        return 0
    event('%s | %d, %s' % (shown(), C_extend.GetSprite3DNum(False, 1), C_extend.Get3DTrianglesAndBonesNum(1)))
    step[0], step[1] = step[0] + 1, 0
    return 1 if step[0] == len(STEPS) else 0
)");
    EXPECT_EQ(events, (std::vector<std::string>{"panel panel panel panel panel | 5, (10, 0)",
                                                "panel 000000 000000 000000 panel | 2, (4, 0)",
                                                "panel 000000 panel 000000 panel | 3, (6, 0)",
                                                "panel 000000 panel 000000 000000 | 2, (4, 0)",
                                                "000000 000000 000000 000000 000000 | 0, (0, 0)"}))
        << output;
}

// The five panels in a scene of their own, read off the statistics.
TEST_F(DocsExamples, TheStatisticsCountTheFivePanelsVerticesOnceAPanel) {
    const std::vector<std::string> events = run(std::string("import C_object as C\n") + kStatsLines + R"(
import street
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
shown, keep = [], []
state = {'last': None, 'frames': 0}
def Start():
    director.SetDisplayStats(True)
    director.RunWithScene(scene)
def Loop(seconds):
    if not shown:
        if C.CTextureCache.GetInstance().GetTextureForKey('/cc_fps_images'):
            shown.extend(show_glyphs(scene))
        return 0
    if not glyphs:
        learn_glyphs()
        return 0
    verts = stats_line(2, 9, 7)
    if state['last'] is None:
        state['last'] = verts
        street_scene = C.CScene()
        keep.append((street_scene, street.build(street_scene, (100, 280, 460, 640, 820))))
        director.ReplaceScene(street_scene)
        return 0
    state['frames'] += 1
    if verts == state['last'] and state['frames'] < 200:
        return 0
    event('calls %s, verts %s' % (stats_line(1, 9, 6), verts))
    return 1
)");
    EXPECT_EQ(events, (std::vector<std::string>{"calls 1, verts 30"})) << output;
}

// The page's ground of 104 squares a side builds; of 105 it does not, with the line.
TEST_F(DocsExamples, OneMeshTakesTheGroundOf104SquaresASideAndNotThatOf105) {
    root.separateStreams();
    const std::string line = "CSprite3D.InitWithMeshData: found 66150 indices, expected at most 65535 (one mesh's index "
                             "buffer), py stack:";
    expectedMistakes = {line};
    const std::vector<std::string> events = run(R"(
import ground
import C_object as C
def Start():
    C.CDisplayLinkDirector.GetInstance().RunWithScene(C.CScene())
    event('104: %s' % (ground.ground(104, 4, None) is not None))
    event('105: %s' % (ground.ground(105, 4, None) is not None))
def Loop(seconds):
    return 1
)");
    EXPECT_EQ(events, (std::vector<std::string>{"104: True", "105: False"}));
    const std::string errors = root.errorsSoFar();
    EXPECT_EQ(linesContaining(errors, "InitWithMeshData"),
              (std::vector<std::string>{line, "    return sprite if sprite.InitWithMeshData(corners, indices, texture) else "
                                        "None"}))
        << errors;
}

// A red square of its own over a white band (y 400 up) and over black, at the page's opacities.
TEST_F(DocsExamples, ASeeThroughModelLaysItsShareOfColourOverWhatIsBehindIt) {
    const std::string resources = root.path() + "/Resources/";
    ASSERT_EQ(std::system(("convert -size 4x4 xc:red PNG32:'" + resources + "red.png'").c_str()), 0);
    std::ofstream(resources + "red.mtl") << "newmtl red\nmap_Kd red.png\n";
    std::ofstream(resources + "red.obj") << "mtllib red.mtl\nv -0.5 -0.5 0\nv 0.5 -0.5 0\nv 0.5 0.5 0\nv -0.5 0.5 0\n"
                                            "vt 0.5 0.5\nusemtl red\nf 1/1 2/1 3/1\nf 1/1 3/1 4/1\n";
    const std::vector<std::string> events = run(std::string(kWindowColours) + R"(
import C_object as C
scene = C.CScene()
keep = []
CASES = [(255, 500), (128, 500), (0, 500), (128, 200)]  # opacity, y
def Start():
    white = C.CLayerColor(255, 255, 255, 255, 960, 240)
    white.SetPos(0, 400)
    scene.AddChild(white)
    keep.append(white)
    for at, (opacity, y) in enumerate(CASES):
        square = C.CSprite3D('red.obj')
        square.SetScale(100)
        square.SetPos(120 + 200 * at, y)
        square.SetGlobalZ(1)
        square.SetOpacity(opacity)
        scene.AddChild(square, 1)
        keep.append(square)
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
frames = [0]
def Loop(seconds):
    colour = window_colours()
    frames[0] += 1
    if colour(120, 500) != 'ff0000' and frames[0] < 300:
        return 0
    event(' '.join('%d: %s' % (o, colour(120 + 200 * at, y)) for at, (o, y) in enumerate(CASES)))
    return 1
)");
    EXPECT_EQ(events, (std::vector<std::string>{"255: ff0000 128: ff7f7f 0: ffffff 128: 800000"}));
}

// wound.obj's left square shows and its right one does not; the page's figure with its indices
// turned round shows nothing where its body stood.
TEST_F(DocsExamples, OnlyTheSideFromWhichTheCornersRunCounterClockwiseIsDrawn) {
    std::string figure = examples.at("Resources/figure.c3t");
    const std::string indices = "[0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7]";
    ASSERT_NE(figure.find(indices), std::string::npos);
    figure.replace(figure.find(indices), indices.size(), "[0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6]");
    std::ofstream(root.path() + "/Resources/backwards.c3t") << figure;
    const std::vector<std::string> events = run(std::string(kWindowColours) + R"(
exec(open('../make_skin.py').read())
import C_object as C
scene = C.CScene()
keep = []
def add(model, x, y):
    sprite = C.CSprite3D(model)
    sprite.SetScale(100)
    sprite.SetPos(x, y)
    sprite.SetGlobalZ(1)
    scene.AddChild(sprite, 1)
    keep.append(sprite)
def Start():
    add('wound.obj', 480, 480)
    add('figure.c3t', 300, 100)
    add('backwards.c3t', 660, 100)
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
frames = [0]
def Loop(seconds):
    colour = window_colours()
    frames[0] += 1
    if colour(380, 480) == '000000' and frames[0] < 300:
        return 0
    event('wound.obj: left %s, right %s; figure %s, backwards %s' % (colour(380, 480), colour(580, 480),
                                                                     colour(300, 150), colour(660, 150)))
    return 1
)");
    EXPECT_EQ(events, (std::vector<std::string>{"wound.obj: left fadc3c, right 000000; figure 0000ff, backwards 000000"}));
}

}  // namespace
}  // namespace apptest
