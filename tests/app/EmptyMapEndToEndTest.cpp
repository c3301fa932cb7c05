// The real program enters an empty map of 60 x 40 cells and a loaded map of the same cells (a
// picture of 840 x 560 pixels, 21 points a cell at the map scale 1.5) round a hero at cell
// (20, 20): both stand in the 960 x 640 window alike, with the hero drawn in it, walk a blocked
// goal to a free neighbour and follow the hero to the map's upper-right corner.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// MAP is put in front: the map EnterScene is given.
const char* const kWalkGame = R"(
import C_object as C
import C_map
manager = C_map.CMapSceneManager.GetInstance()
director = C.CDisplayLinkDirector.GetInstance()
seen = []
class Walker(C.CNode):
    def MoveEnd(self, direction):
        self.ended = True
scene, hero = C.CScene(), Walker()
dot = C.CSprite.CreateWithFile('red.png')  # 20 x 20 round the hero's point
hero.AddChild(dot)
shooter = C.CScreenShot()
def centre(column, row):
    return (column + 0.5) * 21, (row + 0.5) * 21
def cell(node):
    return manager.ClientPos2ServerPos(*map(int, node.GetPos()))
def shot(texture):
    h = int(texture.GetContentSizeInPixels()[1])
    x, y = (round(v) for v in hero.ConvertToWorldSpace(0, 0))
    seen.append([texture.GetPixel(px, h - 1 - py) for px, py in ((x, y), (x + 30, y), (x, y - 30))])
def standing(what):  # where the map and the hero stand, and three pixels: the hero's and beside it
    del seen[:]
    shooter.GetTextureWithCallFunc(C.CCallFunc(shot))
    while not seen:
        yield
    event('%s: map at %s, hero on the window at %s, pixels %s' % (
        what, game_map.GetPos(), tuple(round(v) for v in hero.ConvertToWorldSpace(0, 0)), seen[0]))
def walked(track):
    hero.ended = False
    while not hero.ended:
        yield
    yield  # the frame the map follows the hero's last step
    return track[-1] if track else 'nowhere'
def steps():
    yield
    yield from standing('entered')
    game_map.AddBlock(24, 20)
    end = yield from walked(game_map.WalkToTrack(hero, *centre(24, 20), 20, None, 0, True))
    game_map.RemoveBlock(24, 20)
    yield from standing('blocked (24, 20) walks to %s' % (end,))
    end = yield from walked(game_map.WalkToGlobalTrack(hero, *centre(55, 36), 20, None, 0, True))
    yield from standing('(55, 36) walks to %s' % (end,))
script = steps()
def Start():
    global game_map
    director.RunWithScene(scene)
    hero.SetPos(*centre(20, 20))
    event('entered %d' % manager.EnterScene(scene, MAP, hero))
    game_map = manager.GetCurrentMap()
    game_map.AddChild(hero, 10)
def Loop(seconds):  # the steps yield None until they are done
    return 0 if next(script, 'done') is None else 1
)";

TEST(EmptyMapEndToEnd, AnEmptyMapStandsWalksAndFollowsTheHeroAsALoadedMapOfItsCells) {
    const std::string red = "(255, 0, 0, 255)", black = "(0, 0, 0, 255)";
    const std::string pixels = "pixels [" + red + ", " + black + ", " + black + "]";
    const std::vector<std::string> expected = {
        "entered 1",
        // Centred on the hero at (430.5, 430.5), held at the map's left edge.
        "entered: map at (0.0, -110.5), hero on the window at (431, 320), " + pixels,
        "blocked (24, 20) walks to (24, 21): map at (-34.0, -131.0), hero on the window at (481, 321), " + pixels,
        // Held at the map's upper-right corner: 960 - 60 x 21 and 640 - 40 x 21, plus a half
        // cut toward zero.
        "(55, 36) walks to (55, 36): map at (-299.0, -199.0), hero on the window at (867, 568), " + pixels,
    };
    for (const char* map : {"(60, 40)", "'field'"}) {
        SCOPED_TRACE(map);
        GameRoot root;
        const fs::path maps = fs::path(root.path()) / "Resources" / "map";
        fs::create_directories(maps);
        std::ofstream(maps / "field.blk", std::ios::binary)
            << std::string{60, 0, 40, 0} << std::string(60 * 40, '\0');
        std::ofstream(maps / "field.lyr") << "840 560\n";
        std::ofstream(maps / "field.jmp") << "0\n";
        std::ofstream(maps / "field.map") << "field.lyr field.blk field.jmp - field.blk\n";
        ASSERT_EQ(std::system(("convert -size 20x20 xc:red PNG32:'" + root.path() + "/Resources/red.png'").c_str()),
                  0);
        root.writeGame(std::string("MAP = ") + map + "\n" + kWalkGame);
        const RunResult result = runToCleanEnd(root);
        EXPECT_EQ(root.events(), expected) << result.output;
    }
}

// The conversions answer None for what they refuse (floats as GetPos() answers them, a string),
// with the error printed at the script's line, never a cell a game would walk to; WalkTo takes
// its index keyword as WalkToGlobal spells it and as its own old spelling, with a trailing blank.
const char* const kCallsGame = R"(
import C_object as C
import C_map
manager = C_map.CMapSceneManager.GetInstance()
scene, hero = C.CScene(), C.CNode()
def centre(column, row):
    return (column + 0.5) * 21, (row + 0.5) * 21
def Start():
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    hero.SetPos(*centre(20, 15))
    event('entered %d' % manager.EnterScene(scene, (40, 30), hero))
    m = manager.GetCurrentMap()
    m.AddChild(hero, 10)
    event(outcome(lambda: manager.ClientPos2ServerPos(*hero.GetPos())))
    event(outcome(lambda: manager.ClientPos2ServerPos('a', 2)))
    event(outcome(lambda: manager.ServerPos2ClientPos(4.5, 2)))
    event(outcome(lambda: manager.ClientPos2ServerPos(100, 50)))
    event(outcome(lambda: manager.ServerPos2ClientPos(4, 2)))
    event(outcome(lambda: m.WalkTo(hero, *centre(30, 15), 1.0, None, 0.0, blockIdx=0)))
    event(outcome(lambda: m.WalkTo(hero, *centre(10, 15), 1.0, None, 0.0, **{'blockIdx ': 0})))
    event(outcome(lambda: m.WalkTo(hero, *centre(20, 25), 1.0, None, 0.0, force=1, blockIdx=0)))
    event(outcome(lambda: m.WalkTo(hero, *centre(20, 5), 1.0, None, 0.0, blockIdy=0)))
    event(outcome(lambda: m.WalkToGlobal(hero, *centre(5, 5), 1.0, None, 0.0, blockIdx=0)))
def Loop(seconds):
    return 1
)";

TEST(EmptyMapEndToEnd, ConversionsAnswerNoneForWhatTheyRefuseAndWalkToTakesBothSpellingsOfItsIndex) {
    GameRoot root;
    root.writeGame(kCallsGame);
    root.separateStreams();
    const RunResult result = runToCleanEnd(root);
    EXPECT_EQ(root.events(), (std::vector<std::string>{"entered 1", "None", "None", "None", "(4, 2)", "(94, 52)", "1",
                                                       "1", "1", "0", "1"}))
        << result.stderrText;
    const std::string script = std::string("import init\n") + kEventHelper + kOutcomeHelper + kCallsGame;
    const std::string at = "called at File '" + root.path() + "/bin/../Data/main.py', line ";
    const auto printed = [&](const char* call, const char* text) {
        return std::string(call) + ", " + at + std::to_string(scriptLineOf(script, text)) +
               " ,in '<lambda>': <class 'TypeError'>: ";
    };
    const std::vector<std::string> expected = {
        printed("ClientPos2ServerPos", "ClientPos2ServerPos(*hero") + "'float' object cannot be interpreted as an integer",
        printed("ClientPos2ServerPos", "ClientPos2ServerPos('a'") + "'str' object cannot be interpreted as an integer",
        printed("ServerPos2ClientPos", "ServerPos2ClientPos(4.5") + "'float' object cannot be interpreted as an integer",
        printed("WalkTo", "blockIdy") + "'blockIdy' is an invalid keyword argument for this function",
    };
    EXPECT_EQ(linesContaining(result.stderrText, ", called at File"), expected) << result.stderrText;
}

}  // namespace
}  // namespace apptest
