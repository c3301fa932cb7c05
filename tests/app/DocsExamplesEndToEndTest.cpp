// The examples of docs/README.md as a game uses them: each block marked "example: <path>" is
// written to that path of a game root, and the program loads it.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/PrivateXServer.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// The marked blocks of the guide: path -> text.
std::map<std::string, std::string> guideExamples() {
    std::ifstream in(std::string(ZQ_SOURCE_ROOT) + "/docs/README.md");
    std::map<std::string, std::string> examples;
    std::string line, path;
    bool inBlock = false;
    const std::string marker = "<!-- example: ";
    while (std::getline(in, line)) {
        if (inBlock) {
            if (line.rfind("```", 0) == 0) {
                inBlock = false;
                path.clear();
            } else {
                examples[path] += line + "\n";
            }
        } else if (line.rfind(marker, 0) == 0) {
            path = line.substr(marker.size(), line.find(" -->") - marker.size());
        } else if (!path.empty() && line.rfind("```", 0) == 0) {
            inBlock = true;
        }
    }
    return examples;
}

// The lines where a reader of a hand-written file says what it found and what it expected.
std::vector<std::string> fileMistakes(const std::string& log) {
    std::vector<std::string> mistakes;
    for (const std::string& line : linesContaining(log, ": found "))
        if (line.find(", expected ") != std::string::npos) mistakes.push_back(line);
    return mistakes;
}

// A game root holding the guide's examples (main.py as game.py) and the sample's block.png.
class DocsExamples : public ::testing::Test {
protected:
    void SetUp() override {
        examples = guideExamples();
        ASSERT_EQ(examples.size(), 17u);
        for (const auto& [path, text] : examples) {
            const fs::path target = fs::path(root.path()) / (path == "Data/main.py" ? "Data/game.py" : path);
            fs::create_directories(target.parent_path());
            std::ofstream(target, std::ios::binary) << text;
        }
        const fs::path block = fs::path(ZQ_SOURCE_ROOT) / "sample" / "Resources" / "block.png";
        fs::copy_file(block, fs::path(root.path()) / "Resources" / "block.png");
        fs::create_directories(fs::path(root.path()) / "Resources" / "map" / "imgs");
        for (const char* tile : {"town0000.png", "town0001.png", "hill0000.png"})
            fs::copy_file(block, fs::path(root.path()) / "Resources" / "map" / "imgs" / tile);
        root.writeScript("init.py", "");
    }

public:
    std::vector<std::string> run(const std::string& main, const std::map<std::string, std::string>& environment = {}) {
        root.writeScript("main.py", std::string(kEventHelper) + main);
        const RunResult result = root.run(environment, {}, 60);
        EXPECT_FALSE(result.timedOut) << result.output;
        EXPECT_EQ(result.exitCode, 0) << result.output;
        // The files on the page are written right: no reader says where one is wrong.
        EXPECT_EQ(fileMistakes(result.engineLog), std::vector<std::string>{}) << result.engineLog;
        return root.events();
    }

    GameRoot root;
    std::map<std::string, std::string> examples;
};

// The smallest game's check: the running scene and its children other than its camera.
const char* const kSmallestGameCheck = R"(
import C_object as C
import game
frames = 0
def Start():
    game.Start()
def Loop(seconds):
    global frames
    frames += 1
    if frames < 3:
        return 0
    scene = C.CDisplayLinkDirector.GetInstance().GetRunningScene()
    event('same scene %d' % (scene == game.scene))
    for child in scene.GetChildren():
        if child.GetContentSize() != (0.0, 0.0):  # the scene's camera aside
            event('%s %s' % (child.GetPos(), child.GetContentSize()))
    return 1
)";

TEST_F(DocsExamples, TheSmallestGameShowsItsSpriteInTheMiddleOfItsScene) {
    EXPECT_EQ(run(kSmallestGameCheck), (std::vector<std::string>{"same scene 1", "(480.0, 320.0) (64.0, 64.0)"}));
}

// The ownership rule as the guide states it: without Entrust the sprite held only by a local
// variable of Start is gone with it.
TEST_F(DocsExamples, WithoutEntrustTheSmallestGamesSpriteVanishesWhenStartReturns) {
    std::string game = examples.at("Data/main.py");
    const std::size_t entrust = game.find("    sprite.Entrust()");
    ASSERT_NE(entrust, std::string::npos);
    game.erase(entrust, game.find('\n', entrust) + 1 - entrust);
    root.writeScript("game.py", game);
    EXPECT_EQ(run(kSmallestGameCheck), (std::vector<std::string>{"same scene 1"}));
}

// window_colours(): the last frame's colour ('rrggbb') at a window point, y up.
const char* const kWindowColours = R"(
import C_ext
def window_colours():
    pixels = C_ext.GetBitmap(960, 640)  # BGRA rows from the top
    def colour(x, y):
        at = ((639 - y) * 960 + x) * 4
        return '%02x%02x%02x' % (pixels[at + 2], pixels[at + 1], pixels[at])
    return colour
)";

TEST_F(DocsExamples, TheTownMapLoadsWithItsWallAndJumpAndTheHeroWalksRoundTheWall) {
    const std::vector<std::string> events = run(std::string(kWindowColours) + R"(
import C_object as C
import C_map
exec(open('../make_town_grid.py').read())
keep = []
def Start():
    scene, hero = C.CScene(), C.CNode()
    keep.extend([scene, hero])
    hero.SetPos(2 * 21 + 10, 2 * 21 + 10)
    manager = C_map.CMapSceneManager.GetInstance()
    event('entered %d' % manager.EnterScene(scene, 'town', hero))
    town = manager.GetCurrentMap()
    event('blocks %d %d %d %d' % (town.GetBlock(12, 0), town.GetBlock(12, 8), town.GetBlock(12, 9), town.GetBlock(11, 3)))
    event('jump %d %d' % (town.GetJump(22, 10), town.GetJump(21, 10)))
    event('background %s' % (town.GetBgMapSize(),))
    width, height = town.GetMapSize()
    corner = manager.ClientPos2ServerPos(int(width) - 1, int(height) - 1)
    event('size %d %d, corner cell %s %d' % (width, height, corner, town.GetBlock(*corner)))
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
frames = 0
def Loop(seconds):
    global frames
    frames += 1
    if frames < 5:
        return 0
    town = C_map.CMapSceneManager.GetInstance().GetCurrentMap()
    hero = keep[1]
    colour = window_colours()
    event('town tiles %s %s, hill %s, beside the hill %s' % (colour(192, 192), colour(576, 192), colour(192, 576),
                                                              colour(576, 576)))
    event('walk %d' % town.WalkTo(hero, 20 * 21 + 10, 2 * 21 + 10, 200, None, 0))
    route = town.GetHeroRoute()
    event('route from %s to %s' % (route[0], route[-1]))
    event('crosses the wall %d' % any(column == 12 and row < 9 for column, row in route))
    event('over the top %d' % any(row >= 9 for column, row in route))
    return 1
)");
    // The grid covers the whole picture layer, shown at the map scale. The background layer,
    // the description's seventh word, is shown at the map scale too, behind the picture layer:
    // block.png's yellow middle marks each tile's centre.
    EXPECT_EQ(events, (std::vector<std::string>{"entered 1", "blocks 1 1 0 0", "jump 7 -1", "background (384, 768)",
                                                "size 768 384, corner cell (36, 18) 0",
                                                "town tiles fadc3c fadc3c, hill fadc3c, beside the hill 000000",
                                                "walk 1", "route from (2, 2) to (20, 2)", "crosses the wall 0",
                                                "over the top 1"}));
}

// Loop's argument is the running time, the sum of the frames' steps; the example turns the
// wheel by the one and moves it by the other.
TEST_F(DocsExamples, LoopGetsTheRunningTimeAndTheDirectorEachFramesStep) {
    const std::vector<std::string> events = run(R"(
import C_object as C
import spin
director = C.CDisplayLinkDirector.GetInstance()
frames = 0
steps = 0.0
def Start():
    spin.Start()
def Loop(seconds):
    global frames, steps
    frames += 1
    step = director.GetFrameDeltaTime()
    steps += step
    spin.Loop(seconds)
    if frames == 1:
        event('first %r %r' % (seconds, step))
    if abs(seconds - steps) > 1e-9:
        event('frame %d: seconds %r, steps so far %r' % (frames, seconds, steps))
    if frames < 40:
        return 0
    x, y = spin.wheel.GetPos()
    event('running time, not a step %d' % (seconds > 10 * step))
    event('turned %d' % (abs(spin.wheel.GetRotation() - seconds * 90) < 1e-3))
    event('moved %d %g' % (abs(x - (100 + 60 * seconds)) < 1e-2, y))
    return 1
)");
    EXPECT_EQ(events, (std::vector<std::string>{"first 0.0 0.0", "running time, not a step 1", "turned 1",
                                                "moved 1 320"}));
}

// The mouse example's listener on an X server of its own: xdotool moves, drags with the left
// button, clicks the right and the middle one and turns the wheel a notch each way on the window.
TEST_F(DocsExamples, TheMouseListenerHearsEachKindWithItsButtonAndPositionYUp) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    const std::vector<std::string> events = run(R"(
import subprocess
import C_object as C
import mouse
scene = C.CScene()
frames = 0
def Start():
    mouse.listen()
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
def Loop(seconds):
    global frames
    frames += 1
    if frames == 10:
        subprocess.Popen(['xdotool', 'search', '--sync', '--name', '^zqGame$', 'mousemove', '--window', '%1', '100',
                          '200', 'mousedown', '1', 'mousemove', '--window', '%1', '150', '200', 'mouseup', '1',
                          'click', '3', 'click', '2', 'click', '4', 'click', '5'])
    if len(mouse.heard) < 11 and frames < 900:
        return 0
    for line in mouse.heard:
        event(line)
    return 1
)",
                                                {{"DISPLAY", server.display()}});
    // First the move of the window opening under the pointer, at the middle of the 1024 x 768
    // screen; window y counts up from the bottom of its 640 points.
    EXPECT_EQ(events, (std::vector<std::string>{"move -1 at 512 256", "move -1 at 100 440", "press 0 at 100 440",
                                                "move 0 at 150 440", "release 0 at 150 440", "press 1 at 150 440",
                                                "release 1 at 150 440", "press 2 at 150 440",
                                                "release 2 at 150 440", "wheel -1 at 150 440, turned 0 -1",
                                                "wheel -1 at 150 440, turned 0 1"}));
}

// The walk as the page tells it, on its map of 100 x 60 cells blocked from column 60 to 99 and
// row 10 to 59: MoveEnd's direction numbers, and a blocked goal moved to a free cell the window
// shows, or by the route search to one past it that only a walker other than the hero reaches.
TEST_F(DocsExamples, WalksEndWithTheirDirectionAndBlockedGoalsMoveAsThePageTells) {
    const std::vector<std::string> events = run(R"(
import struct
import C_object as C
import C_map
with open('../Resources/map/field.blk', 'wb') as out:
    out.write(struct.pack('<HH', 100, 60) +
              bytes(1 if column >= 60 and row >= 10 else 0 for row in range(60) for column in range(100)))
for name, text in (('field.lyr', '1400 840\n'), ('field.jmp', '0\n'),
                   ('field.map', 'field.lyr field.blk field.jmp - field.blk\n')):
    with open('../Resources/map/' + name, 'w') as out:
        out.write(text)
class Walker(C.CNode):
    def MoveEnd(self, direction):
        self.ends.append(direction)
scene, hero, walker = C.CScene(), Walker(), Walker()
manager = C_map.CMapSceneManager.GetInstance()
def centre(column, row):
    return (column + 0.5) * 21, (row + 0.5) * 21
def cell(node):
    return manager.ClientPos2ServerPos(*map(int, node.GetPos()))
def walked(node, track):  # waits for the walk's end; the cell it ended in
    node.ends = []
    while not node.ends:
        yield
    return str(track[-1]) if track else 'nowhere'
def steps():
    town = manager.GetCurrentMap()
    directions = []
    for columns, rows in ((5, 0), (5, 5), (0, 5), (-5, 5), (-5, 0), (-5, -5), (0, -5), (5, -5), (-5, 2)):
        column, row = cell(hero)
        yield from walked(hero, town.WalkToTrack(hero, *centre(column + columns, row + rows), 20, None, 0, True))
        directions += hero.ends
    event('directions %s' % directions)
    yield from walked(hero, town.WalkToGlobalTrack(hero, *centre(59, 35), 20, None, 0, True))
    event('first ask walks to %s' % (yield from walked(hero, town.WalkToTrack(hero, *centre(80, 12), 20, None, 0, True))),)
    event('asked again walks to %s' % (yield from walked(hero, town.WalkToTrack(hero, *centre(80, 12), 5, None, 0,
                                                                                 True))),)
    yield from walked(hero, town.WalkToGlobalTrack(hero, *centre(14, 35), 20, None, 0, True))
    walker.SetPos(*centre(50, 5))
    town.AddChild(walker, 10)
    event('the walker walks to %s' % (yield from walked(walker, town.WalkToTrack(walker, *centre(80, 12), 5, None, 0,
                                                                                   True))),)
    event('the hero answers %d, in its own cell %d' % (town.WalkTo(hero, *centre(80, 12), 20, None, 0, True),
                                                       town.WalkTo(hero, *hero.GetPos(), 20, None, 0, True)))
script = steps()
def Start():
    hero.SetPos(*centre(30, 30))
    manager.EnterScene(scene, 'field', hero)
    manager.GetCurrentMap().AddChild(hero, 10)
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
def Loop(seconds):
    try:
        next(script)
    except StopIteration:
        return 1
    return 0
)");
    EXPECT_EQ(events, (std::vector<std::string>{"directions [29, 25, 21, 16, 12, 8, 4, 0, 14]",
                                                "first ask walks to (59, 20)", "asked again walks to (80, 9)",
                                                "the walker walks to (80, 9)", "the hero answers 0, in its own cell 0"}));
}

// What a game's print() writes, one event a line, for the examples that print.
const char* const kPrintedLines = R"(
import sys
class Printed(object):
    def __init__(self):
        self.lines, self.partial = [], ''
    def write(self, text):
        self.partial += text
        *done, self.partial = self.partial.split('\n')
        for line in done:
            self.lines.append(line)
            event(line)
    def flush(self):
        pass
printed = Printed()
sys.stdout = printed
)";

// The text field example on an X server of its own: xdotool types h, space, i and Enter. The
// delegate refuses the space and lets Enter detach; the placeholder's grey (127, 127, 127) is
// not drawn while the field is attached and empty, and is once it is detached and empty.
TEST_F(DocsExamples, TheTextFieldTakesWhatItsDelegateLetsInAndHidesItsPlaceholderWhileAttached) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    const std::vector<std::string> events = run(std::string(kPrintedLines) + kWindowColours + R"(
import subprocess
import entry
frames = 0
def placeholder_pixels():  # the field's lower left corner is at (480, 320)
    colour = window_colours()
    return sum(1 for y in range(320, 350) for x in range(480, 620) if colour(x, y) == '7f7f7f')
emptied = 0
def Start():
    entry.Start()
def Loop(seconds):
    global frames, emptied
    frames += 1
    if frames == 5:
        event('attached and empty: %d placeholder pixels' % placeholder_pixels())
        subprocess.Popen(['xdotool', 'search', '--sync', '--name', '^zqGame$', 'windowfocus', '--sync', '%1',
                          'key', '--delay', '30', 'h', 'space', 'i', 'Return'])
    elif frames > 5 and not emptied and (len(printed.lines) == 2 or frames > 900):
        event('detached: %r, %d characters' % (entry.field.GetString(), entry.field.GetCharCount()))
        entry.field.SetString('')
        emptied = frames
    elif emptied and frames == emptied + 2:
        event('detached and empty: %r, placeholder shown %d' % (entry.field.GetString(), placeholder_pixels() > 100))
        return 1
    return 0
)",
                                                {{"DISPLAY", server.display()}});
    EXPECT_EQ(events, (std::vector<std::string>{"'your name' 1 '\\x08|'", "attached and empty: 0 placeholder pixels",
                                                "'hi\\x08|'", "detached: 'hi', 2 characters",
                                                "detached and empty: 'your name', placeholder shown 1"}));
}

// A Loop that starts the example module, has xdotool type the keys into the window at frame 5
// and ends once `lines` lines are printed (or 900 frames passed); the printed lines.
std::vector<std::string> typedInto(DocsExamples& test, const PrivateXServer& server, const std::string& module,
                                   const std::string& keys, int lines) {
    return test.run(std::string(kPrintedLines) + "import subprocess\nimport " + module + R"(
frames = 0
def Start():
    )" + module + R"(.Start()
def Loop(seconds):
    global frames
    frames += 1
    if frames == 5:
        subprocess.Popen(['xdotool', 'search', '--sync', '--name', '^zqGame$', 'windowfocus', '--sync', '%1',
                          'key', '--delay', '60'] + ")" + keys + R"(".split())
    return 1 if len(printed.lines) >= )" + std::to_string(lines) + R"( or frames > 900 else 0
)",
                    {{"DISPLAY", server.display()}});
}

// The password example: what is kept is what was typed, what GetString answers is the dots.
TEST_F(DocsExamples, ThePasswordFieldShowsDotsAndItsDelegateKeepsWhatWasTyped) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    EXPECT_EQ(typedInto(*this, server, "login", "s 3 c BackSpace x Return", 1),
              (std::vector<std::string>{"typed 's3x', shown '\u2022\u2022\u2022\\x08|'"}));
}

// The chat example: the keyboard listener hears the P typed into the attached field, and tells it
// from a pause by the delegate's attach and detach.
TEST_F(DocsExamples, AKeyTypedIntoAFieldReachesTheKeyboardListenerToo) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    EXPECT_EQ(typedInto(*this, server, "chat", "p Return p", 3),
              (std::vector<std::string>{"P while typing: not a pause", "said 'p\\x08|'", "P: paused"}));
}

// The list example: two notches of the wheel over the list bring room 3 to its top; the rooms
// just above and below the view are cut off.
TEST_F(DocsExamples, TheListScrollsWithTheWheelAndItsScissorNodeCutsTheRowsOff) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    const std::vector<std::string> events = run(std::string(kPrintedLines) + kWindowColours + R"(
import subprocess
import rooms
frames = 0
seen = 0
def Start():
    rooms.Start()
def Loop(seconds):
    global frames, seen
    frames += 1
    if frames == 5:
        colour = window_colours()
        event('at first: top %s, below %s' % (colour(390, 400), colour(390, 310)))
        # (200, 240) from the window's top left is (200, 400) with y up: over the list.
        subprocess.Popen(['xdotool', 'search', '--sync', '--name', '^zqGame$', 'mousemove', '--window', '%1', '200',
                          '240', 'click', '5', 'sleep', '0.2', 'click', '5'])
    if len(printed.lines) < 2 and frames < 900:
        return 0
    seen += 1
    if seen < 3:
        return 0
    colour = window_colours()
    event('top row %s, above the view %s, below it %s, bottom row %s' % (colour(390, 400), colour(390, 430),
                                                                        colour(390, 290), colour(390, 310)))
    return 1
)",
                                                {{"DISPLAY", server.display()}});
    // Room n's colour is (40 + 20 (n - 1), 80, 160); the window is cleared to black.
    EXPECT_EQ(events, (std::vector<std::string>{"at first: top 2850a0, below 6450a0", "rooms 2 to 5 of 10",
                                                "rooms 3 to 6 of 10",
                                                "top row 5050a0, above the view 000000, below it 000000, "
                                                "bottom row 8c50a0"}));
}

// Blink runs to its key frame and its end; the end starts Turn, whose spawn and repeat leave the
// dot turned and grown.
TEST_F(DocsExamples, TheAnimationSetPlaysBothStatesToTheirKeyFrameAndEnd) {
    const std::vector<std::string> events = run(R"(
import C_object as C
import C_publicEx
scene = C.CScene()
dot = C_publicEx.CAnimSet()
frames = 0
def ended(*values):
    sprite = dot.GetAnimByName('dot')
    event('end of %s %s: turned %g, scale %s, opacity %d' % (dot.GetStateName(), values, sprite.GetRotation(),
                                                            sprite.GetScale(), sprite.GetOpacity()))
    if dot.GetStateName() == 'Blink':
        dot.SetAnim('Turn')
def Start():
    event('loaded %d' % dot.InitWithFile('dot.ani'))
    event('states %s' % dot.GetAllStates())
    scene.AddChild(dot)
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    dot.SetKeyFrameCb(lambda *values: event('key frame %s' % (values,)), 'word')
    dot.SetActionEndCb(ended)
    dot.SetAnim('Blink')
def Loop(seconds):
    global frames
    frames += 1
    return 1 if frames == 90 else 0
)");
    EXPECT_EQ(events, (std::vector<std::string>{"loaded 1", "states ['Blink', 'Turn']", "key frame ('blinked', 'word')",
                                                "end of Blink (): turned 0, scale (1.0, 1.0), opacity 255",
                                                "end of Turn (): turned 180, scale (2.0, 2.0), opacity 255"}));
}

// The client and the peer on the loopback interface print what the page says they print: the
// client's command on the wire, the peer's two answers (the second past the 255-byte escape),
// and the hang-up.
TEST_F(DocsExamples, TheNetClientAndItsPythonPeerExchangeWhatThePageShows) {
    const std::vector<std::string> events = run(std::string(kPrintedLines) + R"(
import talk
frames = 0
def Start():
    pass
def Loop(seconds):
    global frames
    frames += 1
    talk.poll()
    return 1 if any(line.startswith('error:') for line in printed.lines) or frames > 1200 else 0
)");
    std::vector<std::string> shown;
    std::istringstream page(examples.at("talk.out"));
    for (std::string line; std::getline(page, line);) shown.push_back(line);
    EXPECT_EQ(events, shown);
}

TEST_F(DocsExamples, TheParticlePlistGivesItsDurationAndAdditiveBlend) {
    const std::vector<std::string> events = run(R"(
import C_object as C
def Start():
    spark = C.CParticleSystemQuad(filePath='spark.plist')
    event('%.1f %s %d' % (spark.GetDuration(), spark.GetBlendFunc(), spark.IsBlendAdditive()))
def Loop(seconds):
    return 1
)");
    EXPECT_EQ(events, (std::vector<std::string>{"2.5 (770, 1) 1"}));
}

}  // namespace
}  // namespace apptest
