// The guide's particle script emitters, a scaled particle system and a light's colour, run as the
// page tells of them and read off the window.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/DocsExamples.h"
#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// The page's flare at x 200, again scaled by 3 at x 760, and its Line twin (end 200 0 0) at 480.
// Once the row has spread 150 points wide, each system's lit columns between y 195 and 265.
const char* const kEmitters = R"(
import C_object as C
scene = C.CScene()
keep = []
def Start():
    for name, x, scale in (('flare.pu', 200, 1), ('row.pu', 480, 1), ('flare.pu', 760, 3)):
        system = C.CParticleSystem3D(name, 'flare.material')
        system.SetPos(x, 200)
        system.SetScale(scale)
        system.SetGlobalZ(1)
        scene.AddChild(system, 1)
        system.StartSystem()
        keep.append(system)
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
frames = 0
def Loop(seconds):
    global frames
    frames += 1
    colour = window_colours()
    def lit(low, high):
        return sorted({x for x in range(low, high) for y in range(195, 266, 5) if colour(x, y) != '000000'})
    row = lit(400, 700)
    if row and row[-1] - row[0] >= 150 or frames > 3000:
        point, scaled = lit(100, 400), lit(700, 960)
        event('point from %d to %d' % (point[0], point[-1]))
        event('scaled from %d to %d' % (scaled[0], scaled[-1]))
        event('line within 474 to 685: %s' % (474 <= row[0] and row[-1] <= 685))
        return 1
    return 0
)";

// A Point emitter's sparks rise in single file, the particles' 12 points wide, however the
// system is scaled; a Line emitter spreads them along its line.
TEST_F(DocsExamples, APointEmitterRisesInSingleFileALineEmitterGivesWidthAndScaleChangesNothing) {
    std::string row = examples.at("Resources/flare.pu");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"emitter Point core", "emitter Line core"},
                                   {"            direction 0 1 0\n", "            direction 0 1 0\n            end 200 0 0\n"}}) {
        const std::size_t at = row.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        row.replace(at, from.size(), to);
    }
    std::ofstream(root.path() + "/Resources/row.pu", std::ios::binary) << row;
    EXPECT_EQ(run(std::string(kWindowColours) + kEmitters),
              (std::vector<std::string>{"point from 194 to 205", "scaled from 754 to 765", "line within 474 to 685: True"}));
}

// The page's lights, and the point light made green once the left panel shows its white light.
TEST_F(DocsExamples, SetColorGivesALightAnotherColour) {
    EXPECT_EQ(run(std::string(kWindowColours) + R"(
import C_object as C
import lights
step = 0
def Start():
    lights.Start()
def Loop(seconds):
    global step
    left = window_colours()(160, 380)
    if step == 0 and left == 'ff4a4a':
        event('white ' + left)
        lights.keep[1].SetColor(0, 255, 0)
        step = 1
    elif step == 1 and left != 'ff4a4a':
        event('green ' + left)
        return 1
    return 0
)"),
              (std::vector<std::string>{"white ff4a4a", "green dc4a28"}));
}

}  // namespace
}  // namespace apptest
