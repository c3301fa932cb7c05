// The guide's shelter grid and re-entered map, run as the page shows them: the engine draws
// nothing for a shelter, the page's ShelteredSprite fades itself there, a node added on a shelter
// cell is set to opacity 128, and travel with a map point to the map shown walks from that point.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/DocsExamples.h"
#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// A black map of 60 x 40 free cells whose shelter grid marks column 8 of rows 4 and 6 and column
// 3 of row 8. The page's sprite and a plain CSprite subclass each walk from column 4 onto column
// 8 (block.png, its yellow middle fadc3c); a third is added standing on the shelter cell.
const char* const kShelters = R"(
import C_object as C
import C_map
from shelter import ShelteredSprite
manager = C_map.CMapSceneManager.GetInstance()
scene, hero = C.CScene(), C.CNode()
ended = []
class Page(ShelteredSprite):
    def MoveEnd(self, direction):
        ended.append(self)
class Plain(C.CSprite):
    def MoveEnd(self, direction):
        ended.append(self)
def centre(column, row):
    return (column + 0.5) * 21, (row + 0.5) * 21
walkers = [(Page(), 4), (Plain(), 6)]
def Start():
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    hero.SetPos(*centre(1, 1))  # the view at the map's lower left corner: map points are window points
    manager.EnterScene(scene, 'shade', hero)
    shade = manager.GetCurrentMap()
    for walker, row in walkers:
        walker.InitWithFile('block.png')
        walker.SetPos(*centre(4, row))
        shade.AddChild(walker, 10)
        shade.WalkTo(walker, *centre(8, row), 1, None, 0)
    global added
    added = C.CSprite.CreateWithFile('block.png')
    added.SetPos(*centre(3, 8))
    shade.AddChild(added, 10)
    event('added on a shelter: opacity %d' % added.GetOpacity())
    event('shelter at (8, 4): %d, at (5, 4): %d' % (shade.GetShelter(8, 4), shade.GetShelter(5, 4)))
def Loop(seconds):
    if len(ended) < 2:
        return 0
    colour = window_colours()
    for walker, row in walkers:
        x, y = centre(8, row)
        event('%s on the shelter: opacity %d, drawn %s' % (type(walker).__name__, walker.GetOpacity(),
                                                          colour(int(x), int(y))))
    return 1
)";

TEST_F(DocsExamples, TheShelterGridDrawsNothingAndThePagesSpriteFadesItselfThere) {
    const fs::path maps = fs::path(root.path()) / "Resources" / "map";
    const std::string size{60, 0, 40, 0};
    std::string shelters(60 * 40, '\0');
    shelters[4 * 60 + 8] = shelters[6 * 60 + 8] = shelters[8 * 60 + 3] = 1;
    std::ofstream(maps / "shade.blk", std::ios::binary) << size << std::string(60 * 40, '\0');
    std::ofstream(maps / "shade.shl", std::ios::binary) << size << shelters;
    std::ofstream(maps / "shade.lyr") << "840 560\n";
    std::ofstream(maps / "shade.jmp") << "0\n";
    std::ofstream(maps / "shade.map") << "shade.lyr shade.blk shade.jmp - shade.shl\n";
    EXPECT_EQ(run(std::string(kWindowColours) + kShelters),
              (std::vector<std::string>{"added on a shelter: opacity 128", "shelter at (8, 4): 1, at (5, 4): 0",
                                        "Page on the shelter: opacity 128, drawn 7d6e1e",
                                        "Plain on the shelter: opacity 255, drawn fadc3c"}))
        << output;
}

// The town entered with travel, the hero walked, then travel to the town again with a map point:
// the next walk starts from that point's cell.
const char* const kReentry = R"(
import C_object as C
import C_map
import travel
exec(open('../make_town_grid.py').read())
scene = C.CScene()
hero = C.CNode()
def centre(column, row):
    return (column + 0.5) * 21, (row + 0.5) * 21
def Start():
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    hero.SetPos(*centre(2, 2))
    town = travel.travel(scene, 'town', hero)
    event('walked %d' % town.WalkTo(hero, *centre(6, 2), 1, None, 0))
    again = travel.travel(scene, 'town', hero, at=centre(5, 15))
    event('the same map %d' % (again == town))
    event('route %s' % again.WalkToTrack(hero, *centre(6, 15), 1, None, 0))
def Loop(seconds):
    return 1
)";

TEST_F(DocsExamples, TravelToTheMapShownWithAPointWalksFromThatPoint) {
    EXPECT_EQ(run(kReentry),
              (std::vector<std::string>{"walked 1", "the same map 1", "route [(5, 15), (6, 15)]"}))
        << output;
}

}  // namespace
}  // namespace apptest
