// The real program moves 2D particle systems of each position type, or their parents, once their
// still particles are out and the emission stopped: free particles (0, and 3) stay where they
// were emitted in the window, relative ones (1) stay in the parent, grouped ones (2) go with the
// system.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/DocsExamples.h"
#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// White particles 16 points wide that neither move nor fade, 50 a second for 30 seconds.
const char* const kStillPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>duration</key><real>-1</real>
	<key>maxParticles</key><integer>50</integer>
	<key>emissionRate</key><real>50</real>
	<key>particleLifespan</key><real>30</real>
	<key>speed</key><real>0</real>
	<key>startParticleSize</key><real>16</real>
	<key>finishParticleSize</key><real>16</real>
	<key>startColorRed</key><real>1</real>
	<key>startColorGreen</key><real>1</real>
	<key>startColorBlue</key><real>1</real>
	<key>startColorAlpha</key><real>1</real>
	<key>finishColorRed</key><real>1</real>
	<key>finishColorGreen</key><real>1</real>
	<key>finishColorBlue</key><real>1</real>
	<key>finishColorAlpha</key><real>1</real>
	<key>blendFuncSource</key><integer>770</integer>
	<key>blendFuncDestination</key><integer>771</integer>
	<key>textureFileName</key><string>dot.png</string>
</dict>
</plist>
)";

// One system a row at x 200, in a layer of its own; once every row shows its particles the
// emission stops and the system moves to x 600, or its layer 400 to the right. A dot moved at
// the same time tells when a frame shows the moves.
const char* const kGame = R"(
import C_object as C
scene = C.CScene()
rows = []
marker = C.CSprite.CreateWithFile('dot.png')
def Start():
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    marker.SetPos(900, 20)
    scene.AddChild(marker)
    for index, (kind, moved) in enumerate([(t, m) for m in ('system', 'parent') for t in (0, 1, 2, 3)]):
        layer = C.CLayer()
        scene.AddChild(layer)
        system = C.CParticleSystemQuad(filePath='still.plist')
        system.SetPositionType(kind)
        system.SetPos(200, 40 + 70 * index)
        layer.AddChild(system)
        rows.append((kind, moved, layer, system, 40 + 70 * index))
step = 0
def Loop(seconds):
    global step
    colour = window_colours()
    if step == 0 and all(colour(200, y) == 'ffffff' for kind, moved, layer, system, y in rows):
        for kind, moved, layer, system, y in rows:
            system.StopSystem()
            if moved == 'system':
                system.SetPos(600, y)
            else:
                layer.SetPos(400, 0)
        marker.SetPos(900, 80)
        step = 1
    elif step == 1 and colour(900, 80) == 'ffffff':
        for kind, moved, layer, system, y in rows:
            event('type %d, %s moved: at 200 %s, at 600 %s' % (kind, moved, colour(200, y), colour(600, y)))
        return 1
    return 0
)";

TEST(ParticlePositionTypesEndToEnd, FreeParticlesStayInTheWindowRelativeOnesInTheParentGroupedOnesGoWithTheSystem) {
    GameRoot root;
    const std::string resources = root.path() + "/Resources";
    ASSERT_EQ(std::system(("convert -size 8x8 xc:white PNG32:'" + resources + "/dot.png'").c_str()), 0);
    std::ofstream(resources + "/still.plist") << kStillPlist;
    root.writeGame(std::string(kWindowColours) + kGame);
    const RunResult result = runToCleanEnd(root);
    EXPECT_EQ(root.events(), (std::vector<std::string>{
                                 "type 0, system moved: at 200 ffffff, at 600 000000",
                                 "type 1, system moved: at 200 ffffff, at 600 000000",
                                 "type 2, system moved: at 200 000000, at 600 ffffff",
                                 "type 3, system moved: at 200 ffffff, at 600 000000",
                                 "type 0, parent moved: at 200 ffffff, at 600 000000",
                                 "type 1, parent moved: at 200 000000, at 600 ffffff",
                                 "type 2, parent moved: at 200 000000, at 600 ffffff",
                                 "type 3, parent moved: at 200 ffffff, at 600 000000",
                             }))
        << result.output;
}

}  // namespace
}  // namespace apptest
