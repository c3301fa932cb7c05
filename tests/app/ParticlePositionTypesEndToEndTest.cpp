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

// Runs the game with the still particles' plist and their white dot, and window_colours().
RunResult runWithStillParticles(GameRoot& root, const char* game) {
    const std::string resources = root.path() + "/Resources";
    EXPECT_EQ(std::system(("convert -size 8x8 xc:white PNG32:'" + resources + "/dot.png'").c_str()), 0);
    std::ofstream(resources + "/still.plist") << kStillPlist;
    root.writeGame(std::string(kWindowColours) + game);
    return runToCleanEnd(root);
}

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
    const RunResult result = runWithStillParticles(root, kGame);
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

// Under a perspective camera 554 points in front of the window's plane, one system at a time at
// (480, 320, z), turned about y: the pixels its particles cover on the window's middle row.
const char* const kInThreeD = R"(
import C_object as C
scene = C.CScene()
eye = C.CCamera.CreatePerspective(60, 960 / 640, 1, 5000)
eye.SetCameraFlag(1)
eye.SetPos(480, 320, 554)
eye.LookAt(480, 320, 0, 0, 1, 0)
scene.AddChild(eye)
CASES = [(0, 0, 0), (0, 0, -200), (0, 60, 0), (2, 60, 0), (2, 60, -200), (0, 60, -200)]
shown = None
def Start():
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
def Loop(seconds):
    global shown
    if shown is None:
        kind, turn, z = CASES[0]
        shown = C.CParticleSystemQuad(filePath='still.plist')
        shown.SetPositionType(kind)
        shown.SetPos(480, 320, z)
        shown.SetRotation3D(0, turn, 0)
        shown.SetCameraMask(1)
        scene.AddChild(shown)
        return 0
    colour = window_colours()
    lit = [x for x in range(960) if colour(x, 320) != '000000']
    if not lit:
        return 0
    event('type %d turned %d at z %d: x %d to %d' % (CASES[0] + (lit[0], lit[-1])))
    scene.RemoveChild(shown, True)
    shown = None
    CASES.pop(0)
    return 0 if CASES else 1
)";

TEST(ParticlePositionTypesEndToEnd, InA3DViewParticlesLieInTheSystemsPlaneAndFreeOnesOfATurnedSystemOffZeroStrayFromIt) {
    GameRoot root;
    const RunResult result = runWithStillParticles(root, kInThreeD);
    EXPECT_EQ(root.events(), (std::vector<std::string>{
                                 "type 0 turned 0 at z 0: x 472 to 487",
                                 "type 0 turned 0 at z -200: x 474 to 485",
                                 "type 0 turned 60 at z 0: x 476 to 483",
                                 "type 2 turned 60 at z 0: x 476 to 483",
                                 "type 2 turned 60 at z -200: x 477 to 482",
                                 "type 0 turned 60 at z -200: x 396 to 404",
                             }))
        << result.output;
}

}  // namespace
}  // namespace apptest
