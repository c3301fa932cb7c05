// The guide's still gfx sprite: v5lSxF 100 100 on a camera-facing sprite covers a square 60
// points wide round the effect's position, black just outside it on every side.
#include <string>
#include <vector>

#include "tests/app/DocsExamples.h"

namespace apptest {
namespace {

// Once the middle shows, the colours 28 points in from each edge of 30 and 32 points out.
const std::string kEdges = std::string(kWindowColours) + R"(
import C_object as C
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
still = C.CEffect3D(filename="still.gfx", reversed=0)
def Start():
    still.SetPos(480, 320)
    still.SetGlobalZ(1)
    scene.AddChild(still)
    director.RunWithScene(scene)
def lit(colour):
    return 'lit' if colour != '000000' else 'black'
def Loop(seconds):
    colour = window_colours()
    if colour(480, 320) == '000000' and seconds < 30:
        return 0
    for name, (dx, dy) in (('left', (-1, 0)), ('right', (1, 0)), ('bottom', (0, -1)), ('top', (0, 1))):
        event('%s: %s at 28, %s at 32' % (name, lit(colour(480 + 28 * dx, 320 + 28 * dy)),
                                         lit(colour(480 + 32 * dx, 320 + 32 * dy))))
    return 1
)";

TEST_F(DocsExamples, ACameraFacingGfxSpriteShowsSixTenthsOfItsSize) {
    EXPECT_EQ(run(kEdges), (std::vector<std::string>{"left: lit at 28, black at 32", "right: lit at 28, black at 32",
                                                     "bottom: lit at 28, black at 32", "top: lit at 28, black at 32"}));
}

}  // namespace
}  // namespace apptest
