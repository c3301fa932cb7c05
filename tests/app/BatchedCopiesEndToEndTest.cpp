// Batched 3D copies through the real program: a copy taken out with the batch's RemoveChild,
// hidden, destroyed or cleared with RemoveAllChildrenWithCleanup is no longer drawn and no longer counted by
// C_extend's scene counts, and the frame statistics count an instanced draw's vertices once a
// copy, as they do for the same copies drawn one sprite each.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/StatsLines.h"
#include "tests/app/TexturedModelText.h"

namespace apptest {
namespace {

// house.c3t: a unit square of red skin.png facing the camera.
void writeHouse(GameRoot& root) {
    std::ofstream(root.path() + "/Resources/house.c3t", std::ios::binary) << texturedSquareText();
    ASSERT_EQ(std::system(("convert -size 4x4 xc:red PNG32:'" + root.path() + "/Resources/skin.png'").c_str()), 0);
    root.writeScript("init.py", "");
}

// Five houses, 80 points wide, along y 320. Each step changes the batch, then waits (at most
// 300 frames, a bound for a hang) until the window shows what it should, and writes what the
// window shows at each house's place with the scene counts.
TEST(BatchedCopiesEndToEnd, ACopyTakenOutHiddenOrDestroyedIsNeitherDrawnNorCounted) {
    GameRoot root;
    writeHouse(root);
    root.writeScript("main.py", std::string(kEventHelper) + R"(
import C_object as C
import C_ext
import C_extend
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
XS = (100, 280, 460, 640, 820)
def at(x):
    pixels = C_ext.GetBitmap(960, 640)
    o = ((639 - 320) * 960 + x) * 4
    r, g, b = pixels[o + 2], pixels[o + 1], pixels[o]
    return 'red' if (r, g, b) == (255, 0, 0) else 'none' if (r, g, b) == (0, 0, 0) else '%d %d %d' % (r, g, b)
batch = C.CSprite3DBatchNode()
batch.InitWithFile('house.c3t')
batch.SetPos(0, 320)
batch.SetIsNoDepthTest(1)
houses = []
def house(x):
    h = C.CSprite3D()
    h.SetScale(80)
    h.SetPos(x, 0)
    batch.AddBatchChild(h)
    return h
def take_away():
    batch.RemoveChild(houses[1], True)
    houses[2].SetVisible(False)
    houses[3].Destroy()
def put_back():
    houses[2].SetVisible(True)
    batch.RemoveChild(houses[1], True)  # taken out already: nothing happens
    houses[1] = house(280)              # a new house on the cell
def clear():
    batch.RemoveAllChildrenWithCleanup(True)
STEPS = [(None, 'red red red red red'), (take_away, 'red none none none red'),
         (put_back, 'red red red none red'), (clear, 'none none none none none')]
step = [0, 0]
def Start():
    for x in XS:
        houses.append(house(x))
    scene.AddChild(batch, 1)
    director.RunWithScene(scene)
def Loop(seconds):
    change, expected = STEPS[step[0]]
    if step[1] == 0 and change:
        change()
    step[1] += 1
    shown = ' '.join(at(x) for x in XS)
    if shown != expected and step[1] < 300:
        return 0
    event('%s | %d copies, %s' % (shown, C_extend.GetSprite3DNum(False, 1), C_extend.Get3DTrianglesAndBonesNum(1)))
    step[0], step[1] = step[0] + 1, 0
    return 1 if step[0] == len(STEPS) else 0
)");
    const RunResult result = runToCleanEnd(root);
    EXPECT_EQ(root.events(), (std::vector<std::string>{"red red red red red | 5 copies, (10, 0)",
                                                      "red none none none red | 2 copies, (4, 0)",
                                                      "red red red none red | 4 copies, (8, 0)",
                                                      "none none none none none | 0 copies, (0, 0)"}))
        << result.output;
}

// 100 and then 300 batched houses, then the 300 as sprites of their own, each in a scene of
// its own: the statistics' GL calls and GL verts (six a square).
TEST(BatchedCopiesEndToEnd, TheStatisticsCountEachBatchedCopysVertices) {
    GameRoot root;
    writeHouse(root);
    root.writeScript("main.py", std::string(kEventHelper) + "import C_object as C\n" + kStatsLines + R"(
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
shown, keep = [], []
def houses(count, batched):
    s = C.CScene()
    batch = C.CSprite3DBatchNode()
    batch.InitWithFile('house.c3t')
    for i in range(count):
        h = C.CSprite3D() if batched else C.CSprite3D('house.c3t')
        h.SetScale(10)
        h.SetPos(30 + 30 * (i % 30), 30 + 30 * (i // 30))
        if batched:
            batch.AddBatchChild(h)
        else:
            h.SetIsNoDepthTest(1)
            s.AddChild(h, 1)
        keep.append(h)
    if batched:
        batch.SetIsNoDepthTest(1)
        s.AddChild(batch, 1)
    keep.append(batch)
    return s
SCENES = [(100, True), (300, True), (300, False)]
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
    state['frames'] += 1
    if state['last'] is not None and verts == state['last'] and state['frames'] < 200:
        return 0
    if state['last'] is not None:
        count, batched = SCENES.pop(0)
        event('%d %s: calls %s, verts %s' % (count, 'batched' if batched else 'apart', stats_line(1, 9, 6), verts))
        if not SCENES:
            return 1
    state['last'], state['frames'] = verts, 0
    del keep[:]
    director.ReplaceScene(houses(*SCENES[0]))
    return 0
)");
    const RunResult result = runToCleanEnd(root);
    EXPECT_EQ(root.events(), (std::vector<std::string>{"100 batched: calls 1, verts 600",
                                                      "300 batched: calls 1, verts 1800",
                                                      "300 apart: calls 300, verts 1800"}))
        << result.output;
}

}  // namespace
}  // namespace apptest
