// The real program enters a map, walks the hero, places it elsewhere with SetPos and enters the
// same map again: the next walk starts where the hero now stands, and the view centres on it
// with the offset SetMapPos gave. StopWalk ends a walk under way with one MoveEnd and gives a walk
// that has arrived none.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

const char* const kGame = R"(
import C_object as C
import C_map
manager = C_map.CMapSceneManager.GetInstance()
scene = C.CScene()
ends = []
class Walker(C.CNode):
    def MoveEnd(self, direction):
        ends.append(direction)
hero = Walker()
def centre(column, row):
    return (column + 0.5) * 21, (row + 0.5) * 21
def Start():
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    hero.SetPos(*centre(4, 4))
    event('entered %d' % manager.EnterScene(scene, 'field', hero))
    field = manager.GetCurrentMap()
    field.AddChild(hero, 10)
    event('walks %d' % field.WalkTo(hero, *centre(14, 4), 1, None, 0))
step = 0
def Loop(seconds):
    global step
    field = manager.GetCurrentMap()
    if step == 0 and ends:
        field.StopWalk(hero)
        event('arrived, then StopWalk: %d MoveEnd' % len(ends))
        manager.SetMapPos(200, 300)
        event('map at %s after SetMapPos' % (field.GetPos(),))
        hero.SetPos(*centre(10, 20))
        event('entered again %d' % manager.EnterScene(scene, 'field', hero))
        event('map at %s' % (field.GetPos(),))
        event('route %s' % field.WalkToTrack(hero, *centre(11, 20), 1, None, 0))
        field.StopWalk(hero)
        event('stopped under way: %d MoveEnd' % len(ends))
        event('walks %d' % field.WalkTo(hero, *centre(10, 22), 1, None, 0))
        step = 1
    elif step == 1 and len(ends) == 3:
        event('at %s, %d MoveEnd' % (hero.GetPos(), len(ends)))
        return 1
    return 0
)";

TEST(MapReentryEndToEnd, EnteringTheSameMapAgainTakesEachWalkersPlaceAndStopWalkEndsAWalkOnce) {
    GameRoot root;
    const fs::path maps = fs::path(root.path()) / "Resources" / "map";
    fs::create_directories(maps);
    const std::string size{60, 0, 40, 0};
    std::ofstream(maps / "field.blk", std::ios::binary) << size << std::string(60 * 40, '\0');
    std::ofstream(maps / "field.lyr") << "840 560\n";
    std::ofstream(maps / "field.jmp") << "0\n";
    std::ofstream(maps / "field.map") << "field.lyr field.blk field.jmp - field.blk\n";
    root.writeGame(kGame);
    const RunResult result = runToCleanEnd(root);
    EXPECT_EQ(root.events(), (std::vector<std::string>{
                                 "entered 1",
                                 "walks 1",
                                 "arrived, then StopWalk: 1 MoveEnd",
                                 "map at (0.0, 0.0) after SetMapPos",
                                 "entered again 1",
                                 "map at (200.0, 190.0)",
                                 "route [(10, 20), (11, 20)]",
                                 "stopped under way: 2 MoveEnd",
                                 "walks 1",
                                 "at (221.0, 473.0), 3 MoveEnd",
                             }))
        << result.output;
}

}  // namespace
}  // namespace apptest
