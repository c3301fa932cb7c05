// A TrueType label's opacity in the real program, read from the presented frame: SetOpacity
// before the scene runs and from Loop, and a fade, dim the letters, the shadow and the outline
// alike, in a label of its own and in one under a CLabelBatchNode. Each label's box over a blue ground is counted by colour; its two or three most common
// colours are named against the blends the opacity gives.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// Colours are worked out by the same blend the drawing should give: at opacity 60, a is about
// 0.235, so white over blue is (60, 60, 255), and black over blue is (0, 0, 195). A match allows 3
// per channel for rounding. Loop sets frames back to 3 while the fade still runs, so frame 5,
// which reads the opacities and asks for the screenshot, comes only after it. The shot samples
// every second pixel, 30 past the box below and to the right to take in the shadow offset of (20,
// -20), and drops colours seen 40 times or fewer, such as blended edges.
const char* const kOpacityGame = R"(
import C_object as C
frames = 0
keep = {}
seen = []
font = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'
blue = (0, 0, 255)

def over(colour, alpha, ground):
    a = alpha / 255.0
    return tuple(int(round(c * a + g * (1 - a))) for c, g in zip(colour, ground))

# What each box may show at opacity 60: the letters, their shadow and outline faded alike.
names = {'ground': blue}
names['text'] = over((255, 255, 255), 60, blue)
names['shadow'] = over((0, 0, 0), 60, blue)
names['text on shadow'] = over((255, 255, 255), 60, names['shadow'])
names['outline'] = over((255, 0, 0), 60, blue)
names['text on outline'] = over((255, 255, 255), 60, names['outline'])

def name(colour):
    for key, want in names.items():
        if all(abs(c - w) <= 3 for c, w in zip(colour, want)):
            return key
    return repr(colour)

def label(x, y):
    l = C.CLabel.CreateWithTTF('\u2588', font, 60.0)  # one full block: no letter overlaps another
    l.SetAnchorPoint(0, 0)
    l.SetPos(x, y)
    keep['scene'].AddChild(l)
    return l

def shot(texture):
    h = int(texture.GetContentSizeInPixels()[1])
    for key in ('set', 'faded', 'loop', 'batched'):
        x0, y0 = keep[key].GetPos()
        w, hh = keep[key].GetContentSize()
        counts = {}
        for y in range(int(y0) - 30, int(y0 + hh) + 1, 2):
            for x in range(int(x0), int(x0 + w) + 30, 2):
                c = texture.GetPixel(x, h - 1 - y)[:3]
                counts[c] = counts.get(c, 0) + 1
        common = sorted(counts, key=lambda c: -counts[c])
        seen.append('%s %s' % (key, sorted(name(c) for c in common if counts[c] > 40)))

def Start():
    keep['scene'] = C.CScene()
    keep['ground'] = C.CLayerColor(0, 0, 255, 255, 960, 640)
    keep['scene'].AddChild(keep['ground'])
    keep['set'] = label(40, 300)
    keep['set'].SetOpacity(60)
    keep['faded'] = label(340, 300)
    keep['faded'].EnableShadow(0, 0, 0, 255, 20, -20)
    keep['faded'].RunAction(C.CFadeTo(0.2, 60))
    keep['loop'] = label(640, 300)
    keep['loop'].EnableOutline(255, 0, 0, 255, 4)
    # A label in a batch node: its quads are the node's, faded the same.
    keep['batch'] = C.CLabelBatchNode()
    keep['scene'].AddChild(keep['batch'])
    keep['batched'] = C.CLabel.CreateWithTTF('\u2588', font, 60.0)
    keep['batched'].SetAnchorPoint(0, 0)
    keep['batched'].SetPos(340, 60)
    keep['batched'].EnableShadow(0, 0, 0, 255, 20, -20)
    keep['batch'].AddChild(keep['batched'])
    keep['batched'].SetOpacity(60)
    keep['shot'] = C.CScreenShot()
    C.CDisplayLinkDirector.GetInstance().RunWithScene(keep['scene'])

def Loop(time):
    global frames
    frames += 1
    if frames == 3:
        keep['loop'].SetOpacity(60)
    if frames == 4 and keep['faded'].GetActionsCount():
        frames = 3
    if frames == 5:
        event('opacities %d %d %d %d' % tuple(keep[k].GetOpacity() for k in ('set', 'faded', 'loop', 'batched')))
        keep['shot'].GetTextureWithCallFunc(C.CCallFunc(shot))
    if seen:
        for line in seen:
            event(line)
    return 1 if seen or frames > 600 else 0
)";

// The script does all the pixel work and reports colour names, so a part drawn at the wrong
// opacity shows up as a raw colour tuple in its label's line. A shadow left at full strength, for
// example, would give (0, 0, 0) where 'shadow' is expected.
TEST(LabelOpacityEndToEnd, OpacitySetOrFadedDimsTheLettersTheirShadowAndTheirOutlineAlike) {
    GameRoot root;
    // main.py imports init on its first line, so the module has to exist even though it is empty.
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kOpacityGame);
    const RunResult result = root.run();
    // Fatal, because a run cut off by the timeout may have written only part of its events; the
    // exit code below is not, so the events are still compared.
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The order is fixed: Loop writes the opacities at frame 5, then the lines of seen in the
    // order shot walks its keys, with the names in each line sorted. The 'set' label has neither
    // shadow nor outline, so it shows just two colours.
    EXPECT_EQ(root.events(), (std::vector<std::string>{
                                 "opacities 60 60 60 60",
                                 "set ['ground', 'text']",
                                 "faded ['ground', 'shadow', 'text', 'text on shadow']",
                                 "loop ['ground', 'outline', 'text on outline']",
                                 "batched ['ground', 'shadow', 'text', 'text on shadow']",
                             }))
        << result.output;
}

}  // namespace
}  // namespace apptest
