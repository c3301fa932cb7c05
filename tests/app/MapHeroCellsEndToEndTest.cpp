// The real program walks the hero ten cells east along a free row of a loaded map, through a
// shelter cell and over a jump point: the map module hears every cell the hero enters, in order,
// with the shelter and jump calls at their cells, at the engine's frame interval and at frames of
// a quarter second, which cross two or three cells at a time.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// The map module: only the call this test listens to.
const char* const kMapModule = R"(
heard = []
def HeroUpdatePos(x, y):
    heard.append('cell (%d, %d)' % (x, y))
)";

const char* const kWalkGame = R"(
import os
import C_object as C
import C_map
import map as map_module
heard = map_module.heard
class Walker(C.CNode):
    def EnterShelter(self):
        heard.append('enter shelter')
    def LeaveShelter(self):
        heard.append('leave shelter')
    def WalkOnJump(self, x, y, value):
        heard.append('jump (%d, %d) %d' % (x, y, value))
    def MoveEnd(self, direction):
        heard.append('move end %d' % direction)
scene, hero = C.CScene(), Walker()
def Start():
    director = C.CDisplayLinkDirector.GetInstance()
    if os.environ.get('INTERVAL'):
        director.SetAnimationInterval(float(os.environ['INTERVAL']))
    director.RunWithScene(scene)
    hero.SetPos(94.5, 94.5)  # the centre of cell (4, 4)
    manager = C_map.CMapSceneManager.GetInstance()
    manager.EnterScene(scene, 'field', hero)
    manager.GetCurrentMap().AddChild(hero, 10)
    event('walks %d' % manager.GetCurrentMap().WalkTo(hero, 304.5, 94.5, 1, None, 0))  # to cell (14, 4)
def Loop(seconds):
    if not heard or not heard[-1].startswith('move end'):
        return 0
    for line in heard:
        event(line)
    return 1
)";

TEST(MapHeroCellsEndToEnd, TheMapHearsEveryCellTheHeroEntersWhateverTheFrameRate) {
    GameRoot root;
    const fs::path maps = fs::path(root.path()) / "Resources" / "map";
    fs::create_directories(maps);
    const std::string size{60, 0, 40, 0};
    std::ofstream(maps / "field.blk", std::ios::binary) << size << std::string(60 * 40, '\0');
    std::string shelters(60 * 40, '\0');
    shelters[4 * 60 + 8] = 1;  // column 8, row 4
    std::ofstream(maps / "field.shl", std::ios::binary) << size << shelters;
    std::ofstream(maps / "field.lyr") << "840 560\n";
    std::ofstream(maps / "field.jmp") << "1\n7 11 4\n";  // value 7 at column 11, row 4
    std::ofstream(maps / "field.map") << "field.lyr field.blk field.jmp - field.shl\n";
    root.writeScript("map.py", kMapModule);
    root.writeGame(kWalkGame);
    const std::vector<std::string> expected = {
        "walks 1",
        "cell (5, 4)",
        "cell (6, 4)",
        "cell (7, 4)",
        "enter shelter",
        "cell (8, 4)",
        "leave shelter",
        "cell (9, 4)",
        "cell (10, 4)",
        "cell (11, 4)",
        "jump (11, 4) 7",
        "cell (12, 4)",
        "cell (13, 4)",
        "cell (14, 4)",
        "move end 29",
    };
    for (const char* interval : {"", "0.25"}) {
        SCOPED_TRACE(interval);
        fs::remove(fs::path(root.path()) / "events.txt");
        const RunResult result = root.run({{"INTERVAL", interval}});
        EXPECT_FALSE(result.timedOut) << result.output;
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(root.events(), expected) << result.output;
    }
}

}  // namespace
}  // namespace apptest
