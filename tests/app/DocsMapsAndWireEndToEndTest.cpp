// The guide's changing of maps, walkers' z and the classic wire's edges, run as the page shows them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/DocsExamples.h"
#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// The lines a map load writes to the engine log, in order.
std::vector<std::string> mapLoadLines(const std::string& log) {
    std::vector<std::string> lines;
    for (const std::string& line : linesContaining(log, ""))
        if (line.rfind("enterScene=", 0) == 0 || line == "leaveScene" || line.rfind("CCSwMap::loadConfig", 0) == 0 ||
            line.rfind("loadConfig ", 0) == 0)
            lines.push_back(line);
    return lines;
}

// The town with the hero and a walker on it, then the field, entered the page's way
// (travel.travel) or by EnterScene and AddChild alone. The town's hill (its background at
// (192, 576)) marks its frames: the field has none. The hero is block.png at half size, its
// yellow middle at (52, 52).
const char* const kTravels = R"(
import os
import C_object as C
import C_map
import travel
exec(open('../make_town_grid.py').read())
manager = C_map.CMapSceneManager.GetInstance()
scene = C.CScene()
hero = C.CSprite.CreateWithFile('block.png')
hero.SetScale(0.5)
ended = []
class Walker(C.CNode):
    def MoveEnd(self, direction):
        ended.append('%s, z %d' % (self.GetPos(), self.GetZ()))
walker = Walker()
way = os.environ['WAY']
def Start():
    event('block display at start %d' % manager.GetIsBlkDisplay())
    manager.SetIsBlkDisplay(True)
    hero.SetPos(52, 52)
    walker.SetPos(31, 31)
    town = travel.travel(scene, 'town', hero, [walker])
    event('z %d %d' % (hero.GetZ(), walker.GetZ()))
    event('walk %d' % town.WalkTo(walker, 31, 158, 1, None, 0))
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
step = 0
def Loop(seconds):
    global step
    colour = window_colours()
    hill = colour(192, 576) == 'fadc3c'
    if step == 0 and hill and ended:
        event('walker ended at ' + ended[0])
        event('town: hero %s, wall %s' % (colour(52, 52), colour(262, 52)))
        if way == 'page':
            field = travel.travel(scene, 'field', hero)
        else:
            event('entered %d' % manager.EnterScene(scene, way, hero))
            field = manager.GetCurrentMap()
            field.AddChild(hero, 10)
        event('hero on the new map %d' % (hero.GetParent() == field))
        step = 1
    elif step == 1 and not hill:
        event('field: hero %s, tile %s' % (colour(52, 52), colour(192, 192)))
        return 1
    return 0
)";

// The page's way gives the field its hero; EnterScene and AddChild alone leave the hero on the
// town, undrawn, with the line the page quotes. Either way a walk sets the walker's z from its
// y, the block display draws nothing over the wall, and each load writes the page's three lines.
TEST_F(DocsExamples, ChangingMapsTheGuidesWayShowsTheHeroAndWalkersTakeTheirZFromTheirY) {
    const std::string game = std::string(kWindowColours) + kTravels;
    const std::vector<std::string> town = {
        "block display at start 1", "z 10 5", "walk 1", "walker ended at (32.0, 158.0), z 226",
        "town: hero fadc3c, wall 000000"};
    std::vector<std::string> expected = town;
    expected.insert(expected.end(), {"hero on the new map 1", "field: hero fadc3c, tile fadc3c"});
    EXPECT_EQ(run(game, {{"WAY", "page"}}), expected);
    EXPECT_EQ(linesContaining(output, "child already added"), std::vector<std::string>{}) << output;
    const std::vector<std::string> loads = {"enterScene=town", "leaveScene", "CCSwMap::loadConfig",
                                            "enterScene=field", "leaveScene", "CCSwMap::loadConfig", "leaveScene"};
    EXPECT_EQ(mapLoadLines(engineLog), loads);

    expected = town;
    expected.insert(expected.end(), {"entered 1", "hero on the new map 0", "field: hero 000000, tile fadc3c"});
    EXPECT_EQ(runAgain(game, {{"WAY", "field"}}), expected);
    EXPECT_EQ(linesContaining(output, "child already added"),
              std::vector<std::string>{"ERROR:child already added. It can't be added again,py stack:"})
        << output;
}

// A description whose grid is not there: the reader's line, then the part's line with the
// picture layer's name, and EnterScene answers 0.
TEST_F(DocsExamples, AMapWhoseGridDoesNotLoadLogsThePartWithTheLayersName) {
    std::ofstream(root.path() + "/Resources/map/nogrid.map") << "town.lyr nothere.blk town.jmp - town.blk\n";
    expectedMistakes = {"map/nogrid.map, word 2: found no file map/nothere.blk, expected the block grid's file, py stack:"};
    EXPECT_EQ(run(R"(
import C_object as C
import C_map
scene, hero = C.CScene(), C.CNode()
def Start():
    event('entered %d' % C_map.CMapSceneManager.GetInstance().EnterScene(scene, 'nogrid', hero))
def Loop(seconds):
    return 1
)"),
              std::vector<std::string>{"entered 0"});
    EXPECT_EQ(mapLoadLines(engineLog), (std::vector<std::string>{"enterScene=nogrid", "leaveScene",
                                                                 "CCSwMap::loadConfig", "loadConfig town block",
                                                                 "leaveScene"}));
}

// The server that speaks first: its commands come before the connect callback, the reads past
// their ends answer 0 and '', and the length byte of 0 drops the link with its reason.
TEST_F(DocsExamples, CommandsComeBeforeTheConnectCallbackAndALengthByteOfZeroDropsTheLink) {
    expectPrintsAsThePageShows("eager", "error:", "eager.out");
    const std::vector<std::string> refused = linesContaining(output, "classic frame from 127.0.0.1:");
    ASSERT_EQ(refused.size(), 1u) << output;
    EXPECT_NE(refused[0].find(" refused: frame length 0 (length 0)"), std::string::npos) << refused[0];
}

}  // namespace
}  // namespace apptest
