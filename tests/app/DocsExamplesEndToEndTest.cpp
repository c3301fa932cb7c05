// The examples of docs/README.md as a game uses them: each block marked "example: <path>" is
// written to that path of a game root, and the program loads it.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/DocsExamples.h"
#include "tests/app/GameRoot.h"
#include "tests/app/PrivateXServer.h"
#include "tests/app/StatsLines.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// The smallest game's check: the running scene and its children other than its camera.
const std::string kSmallestGameCheck = "import C_object as C\n" + checkAtFrame("game", 3, R"(
    scene = C.CDisplayLinkDirector.GetInstance().GetRunningScene()
    event('same scene %d' % (scene == game.scene))
    for child in scene.GetChildren():
        if child.GetContentSize() != (0.0, 0.0):  # the scene's camera aside
            event('%s %s' % (child.GetPos(), child.GetContentSize()))
)");

TEST_F(DocsExamples, TheSmallestGameShowsItsSpriteInTheMiddleOfItsScene) {
    EXPECT_EQ(run(kSmallestGameCheck), (std::vector<std::string>{"same scene 1", "(480.0, 320.0) (64.0, 64.0)"}));
}

// The ownership rule as the guide states it: without Entrust the sprite held only by a local
// variable of Start is gone with it.
TEST_F(DocsExamples, WithoutEntrustTheSmallestGamesSpriteVanishesWhenStartReturns) {
    root.writeScript("game.py", withoutLine(examples.at("Data/main.py"), "    sprite.Entrust()"));
    EXPECT_EQ(run(kSmallestGameCheck), (std::vector<std::string>{"same scene 1"}));
}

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
def Loop(seconds):
    town = C_map.CMapSceneManager.GetInstance().GetCurrentMap()
    # The tile images load in the background: the last frame shows them once each layer holds
    # a node for each of its tiles (the town's two, the hill's one).
    if len(town.GetFrontGroundMap().GetChildren()) < 2 or len(town.GetBackGroundMap().GetChildren()) < 1:
        return 0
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

// The chat example: Enter's release opens the line; the keyboard listener hears the P typed into
// the attached field, and tells it from a pause by the delegate's attach and detach. Attached on
// Enter's press, the field takes that Enter and detaches at once.
TEST_F(DocsExamples, AKeyTypedIntoAFieldReachesTheKeyboardListenerToo) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    EXPECT_EQ(typedInto(*this, server, "chat", "p Return p Return p", 4),
              (std::vector<std::string>{"P: paused", "P while typing: not a pause", "said 'p\\x08|'", "P: paused"}));

    std::string onThePress = examples.at("Data/chat.py");
    const std::size_t release = onThePress.find("elif opening:");
    ASSERT_NE(release, std::string::npos);
    onThePress.replace(release, 4, "if");
    root.writeScript("chat.py", onThePress);
    fs::remove(fs::path(root.path()) / "events.txt");
    // The next main.py differs from the last by one digit, within the same second: Python would
    // take the last one's bytecode.
    fs::remove_all(fs::path(root.path()) / "Data" / "__pycache__");
    EXPECT_EQ(typedInto(*this, server, "chat", "p Return p Return p", 5),
              (std::vector<std::string>{"P: paused", "said '\\x08|'", "P: paused", "said '\\x08|'", "P: paused"}));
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
    expectPrintsAsThePageShows("talk", "error:", "talk.out");
}

// The C_znet client and the stand-in server of the page, written from the framing the page gives:
// the hello, the seed and its reply, a packet each way enciphered.
TEST_F(DocsExamples, TheZNetClientAndItsPythonServerExchangeWhatThePageShows) {
    expectPrintsAsThePageShows("zclient", "command", "zclient.out");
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

// The hero plays attack once, then idle: the colours are read from the frame drawn after hit,
// with the hero held at the hit until it is read (a slow frame would otherwise carry the arm past
// its hold), and from the frame drawn after the attack's end. The second hero loads in the
// background; a copy of the skeleton whose attack names bone amr, and a missing file, never
// call back and end in state 3.
TEST_F(DocsExamples, TheSpineHeroSwingsItsArmSendsHitAndLoadsInTheBackground) {
    std::string wrong = examples.at("Resources/hero.json");
    const std::size_t arm = wrong.find(R"("arm": {"rotate")");
    ASSERT_NE(arm, std::string::npos);
    wrong.replace(arm, 5, R"("amr")");
    std::ofstream(root.path() + "/Resources/wrong.json", std::ios::binary) << wrong;
    expectedMistakes = {root.path() + "/bin/../Resources/wrong.json, animation 'attack', timeline 'rotate' of bone "
                                      "'amr': found an unknown bone, expected a bone of the skeleton (root, body, arm)"};
    const std::vector<std::string> events = run(std::string(kPrintedLines) + kWindowColours + R"(
import C_object as C
import fighter
scene = C.CScene()
keep = []
sampled = set()
page_hit = fighter.hit
def hit(*values):
    page_hit(*values)
    keep[0].SetTimeScale(0)
fighter.hit = hit
def failed(*values):
    event('a failed load called back %s' % (values,))
def Start():
    hero = fighter.make_hero(scene)
    second = fighter.make_second_hero(scene)
    wrong = C.CSpineAnimation.CreateWithFileAsync('wrong.json', 'hero.atlas', callback=failed, param=1)
    missing = C.CSpineAnimation.CreateWithFileAsync('missing.json', 'hero.atlas', callback=failed, param=2)
    keep.extend([hero, second, wrong, missing])
    event('at once %d %d %d' % (hero.GetResState(), second.GetResState(), wrong.GetResState()))
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
def Loop(seconds):
    lines = printed.lines
    for line in ('hit on track 0: hit 5 0.0 punch', 'track 0 done 1'):
        if line in lines and line not in sampled:
            sampled.add(line)
            colour = window_colours()
            event('body %s, right %s, above %s' % (colour(480, 232), colour(528, 232), colour(480, 280)))
            keep[0].SetTimeScale(1)
    if len(sampled) < 2 or any(k.GetResState() == 0 for k in keep):
        return 0
    colour = window_colours()
    event('second %s %s, states %s' % (colour(240, 232), colour(288, 232), [k.GetResState() for k in keep]))
    return 1
)");
    // The background load ends whenever its worker gets to it, and idle, after attack's end, ends
    // a loop each second until the run ends: those lines are checked apart from the hero's, whose
    // order is the page's.
    std::vector<std::string> hero, loaded, idleLoops;
    bool attackDone = false;
    for (const std::string& line : events) {
        if (line.rfind("loaded in the background", 0) == 0) {
            loaded.push_back(line);
        } else if (attackDone && line.rfind("track 0 done ", 0) == 0) {
            idleLoops.push_back(line);
        } else {
            hero.push_back(line);
            attackDone = attackDone || line == "track 0 done 1";
        }
    }
    EXPECT_EQ(hero, (std::vector<std::string>{"at once 2 0 0", "hit on track 0: hit 5 0.0 punch",
                                              "body fadc3c, right 000000, above fadc3c", "track 0 done 1",
                                              "body fadc3c, right fadc3c, above 000000",
                                              "second fadc3c fadc3c, states [2, 2, 3, 3]"}));
    EXPECT_EQ(loaded, (std::vector<std::string>{"loaded in the background: ('second', 2)"}));
    for (std::size_t i = 0; i < idleLoops.size(); ++i) EXPECT_EQ(idleLoops[i], "track 0 done " + std::to_string(i + 1));
    const std::vector<std::string> missing = linesContaining(output, "Spine: skeleton file not found!");
    ASSERT_EQ(missing.size(), 1u) << output;
    EXPECT_EQ(missing[0].rfind("ERROR_RES: [missing.json] [Loading] Spine: skeleton file not found!", 0), 0u) << missing[0];
}

// The pack the page's script writes loads through its list and gives its level and image, before
// a loose file of the same name, and a list naming a missing file and a zip logs the page's lines.
TEST_F(DocsExamples, ThePagesPackLoadsThroughItsListAndItsMistakesLogThePagesLines) {
    const std::vector<std::string> events = run(R"(
import os
import C_object as C, C_sys
import packed
exec(open('../make_pack.py').read())
os.makedirs('../Resources/levels', exist_ok=True)
with open('../Resources/levels/one.txt', 'w') as loose:
    loose.write('loose')
scene = C.CScene()
frames = 0
def Start():
    event('level %r' % packed.Start(scene))
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
def Loop(seconds):
    global frames
    frames += 1
    if frames < 3:
        return 0
    event('hero %s' % (scene.GetChildren()[-1].GetContentSize(),))
    return 1
)");
    EXPECT_EQ(events, (std::vector<std::string>{"level b'3 rows of 7\\n'", "hero (64.0, 64.0)"}));

    root.writeScript("main.py", std::string(kEventHelper) + R"(
import zipfile, C_sys
with zipfile.ZipFile('../Resources/old.zip', 'w') as archive:
    archive.writestr('a.txt', 'a')
with open('../Resources/packs.txt', 'w') as out:
    out.write('art.pak\nmusic.pak\nold.zip\n')
def Start():
    event('list %d: %r' % (C_sys.LoadPackageFiles('packs.txt'), C_sys.LoadFile('levels/one.txt')))
def Loop(seconds):
    return 1
)");
    const RunResult result = root.run();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(root.events().back(), "list 1: b'3 rows of 7\\n'");
    EXPECT_EQ(linesContaining(result.output, "packs.txt, line"), pageLines(examples.at("packs.out"), root.path()))
        << result.output;
}

// The page's script packs the scripts into Data/data.fls, and the next start imports main from
// the archive, not the loose main.py.
TEST_F(DocsExamples, ScriptsPackedIntoDataFlsRunInsteadOfTheLooseOnes) {
    const std::string packedMain = R"(
import os
def Start():
    if os.path.exists('../Data/data.fls'):
        event('main from the archive %d' % __file__.endswith('data.fls/main.py'))
    else:
        exec(open('../pack_scripts.py').read(), globals())
        event('packed %d' % pack_scripts())
def Loop(seconds):
    return 1
)";
    EXPECT_EQ(run(packedMain), std::vector<std::string>{"packed 1"});
    root.writeScript("main.py", std::string(kEventHelper) + "event('loose main')\ndef Start(): pass\ndef Loop(s): return 1\n");
    const RunResult result = root.run();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(root.events(), (std::vector<std::string>{"packed 1", "main from the archive 1"})) << result.output;
}

// The page's sheet gives the frames it tells of, its animations play as it says, and the two
// mistakes it shows log its lines. The run animation ends on its last frame (hero_3.png, offset
// (2, 3)) also when slow frames pass several of its frames in one step.
TEST_F(DocsExamples, TheSheetAndItsAnimationsLoadAndPlayAsThePageSays) {
    const char* const game = R"(
import os
import C_object as C
import hero
scene = C.CScene()
heard = []
played = {}
def Start():
    director = C.CDisplayLinkDirector.GetInstance()
    if os.environ.get('INTERVAL'):
        director.SetAnimationInterval(float(os.environ['INTERVAL']))
    director.RunWithScene(scene)
    still, walker, runner = hero.Start(scene, lambda *values: heard.append('ended %s' % (values,)),
                                       lambda text: heard.append('key frame %r' % text))
    frame = hero.frames.GetSpriteFrameByName('hero_3.png')
    event('hero_3.png %s %d %s %s, sprite %s' % (frame.GetRect(), frame.IsRotated(), frame.GetOffset(),
                                                 frame.GetOriginalSize(), still.GetContentSize()))
    event('walk %d %s, run %d %s' % (walker.GetCurAnimFrameAmount(), walker.GetFramesPerSecondDict(),
                                     runner.GetCurAnimFrameAmount(), runner.GetFramesPerSecondDict()))
    played['runner'] = runner
def Loop(seconds):
    if not any(line.startswith('ended') for line in heard):
        return 0
    runner = played['runner']
    for line in heard:
        event(line)
    event('at the end %d %s, showing %s' % (runner.GetCurFrameIndex(), runner.GetCurFrameOffset(),
                                            runner.GetTextureRect()))
    return 1
)";
    const std::vector<std::string> expected = {
        "hero_3.png (32.0, 32.0, 32.0, 24.0) 1 (2.0, 1.0) (36.0, 30.0), sprite (36.0, 30.0)",
        "walk 4 {'walk': 8}, run 5 {'run': 12, 'wave': 4}",
        "key frame 'step'",
        "ended ()",
        "at the end 4 (2.0, -3.0), showing (32.0, 32.0, 32.0, 24.0)",
    };
    EXPECT_EQ(run(game), expected);
    // Frames of 0.15 s: a step of the run passes one or two of its frames.
    EXPECT_EQ(runAgain(game, {{"INTERVAL", "0.15"}}), expected);

    // hero_0.png's frame misspelt, and a frame the sheet does not hold.
    auto spoil = [&](const std::string& path, const std::string& from, const std::string& to) {
        std::string text = examples.at(path);
        text.replace(text.find(from), from.size(), to);
        std::ofstream(root.path() + "/" + path, std::ios::binary) << text;
    };
    spoil("Resources/hero.plist", "<key>frame</key>", "<key>frme</key>");
    spoil("Resources/hero.xml", "<frame id=\"hero_0.png\"/>", "<frame id=\"hero_9.png\"/>");
    root.writeScript("main.py", std::string(kEventHelper) + game);
    const RunResult result = root.run();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(linesContaining(result.output, "frme"), pageLines(examples.at("hero-plist.out"), root.path()))
        << result.output;
    EXPECT_EQ(linesContaining(result.output, "hero_9"), pageLines(examples.at("hero-xml.out"), root.path()))
        << result.output;
}


// The picking example prints the ray under the window's middle and what three points hit, as the
// page shows; the window shows the crate under the point its mesh is hit at and the background
// in the corner of its box that the mesh leaves empty.
TEST_F(DocsExamples, ARayUnderAWindowPointHitsTheCratesBoxAndMeshAsThePageShows) {
    const std::vector<std::string> events = run(std::string(kPrintedLines) + kWindowColours + R"(
import picking
Start = picking.Start
frames = 0
def Loop(seconds):
    global frames
    frames += 1
    if frames == 4:  # the crate drawn
        picking.report()
        colour = window_colours()
        event('drawn %s %s %s' % (colour(480, 320), colour(380, 230), colour(100, 100)))
    return int(frames >= 4)
)");
    std::vector<std::string> expected = pageLines(examples.at("picking.out"));
    expected.push_back("drawn fadc3c 000000 000000");
    EXPECT_EQ(events, expected);
}

// The cameras example as the page tells it: the crate on the skybox under the HUD bar, and the
// minimap the right way up; a full-window layer on the default camera hides the 3D view, and
// the 3D camera's SetOrder(1) shows it again with its skybox over every 2D node.
TEST_F(DocsExamples, TheCamerasDrawInTheirOrderAndTheMinimapShowsTheWorldTheRightWayUp) {
    const char* const check = R"(
import os
import C_object as C
import cameras
frames = 0
def Start():
    cameras.Start()
    if os.environ.get('COVER'):
        cover = C.CLayerColor(0, 120, 0, 255)  # the whole window, under the bar
        cameras.scene.AddChild(cover, -1)
        cover.Entrust()
    if os.environ.get('ORDER'):
        cameras.eye.SetOrder(1)
def Loop(seconds):
    global frames
    frames += 1
    if frames < 5:
        return 0
    colour = window_colours()
    event('crate %s, sky %s, bar %s' % (colour(650, 320), colour(10, 630), colour(480, 30)))
    event('minimap middle %s, crate %s, post %s, below the post %s' % (colour(850, 530), colour(887, 530),
                                                                     colour(803, 560), colour(803, 500)))
    return 1
)";
    const std::string game = std::string(kWindowColours) + check;
    EXPECT_EQ(run(game), (std::vector<std::string>{"crate fadc3c, sky dc2828, bar 0000a0",
                                                   "minimap middle 282828, crate fadc3c, post fadc3c, below the post 282828"}));
    EXPECT_EQ(runAgain(game, {{"COVER", "1"}}),
              (std::vector<std::string>{"crate 007800, sky 007800, bar 0000a0",
                                        "minimap middle 282828, crate fadc3c, post fadc3c, below the post 282828"}));
    EXPECT_EQ(runAgain(game, {{"COVER", "1"}, {"ORDER", "1"}}),
              (std::vector<std::string>{"crate fadc3c, sky dc2828, bar dc2828",
                                        "minimap middle dc2828, crate dc2828, post dc2828, below the post dc2828"}));
}

// The badge is drawn from Loop: centred on its position, with the green square in its upper
// right corner and no yellow, since the node on camera 1's mask draws nothing; drawn in Start,
// before the scene's first frame, the yellow square is drawn too.
TEST_F(DocsExamples, TheRenderTextureStandsCentredAndDrawsOnlyTheDefaultCamerasNodes) {
    const char* const check = R"(
import os
import badge
drawn_at = int(os.environ.get('DRAWN_AT', '2'))  # 0: in Start
frames = 0
def Start():
    badge.Start()
    badge.draw() if drawn_at == 0 else None
def Loop(seconds):
    global frames
    frames += 1
    badge.draw() if frames == drawn_at else None
    if frames < 4:
        return 0
    colour = window_colours()
    event('picture %s %s %s %s, green %s %s, outside %s %s %s' % (
        colour(101, 101), colour(110, 110), colour(249, 149), colour(299, 101), colour(251, 151), colour(299, 199),
        colour(99, 150), colour(301, 150), colour(200, 201)))
    return 1
)";
    const std::string game = std::string(kPrintedLines) + kWindowColours + check;
    std::vector<std::string> expected = pageLines(examples.at("badge.out"));
    expected.push_back("picture ffffff ffffff ffffff ffffff, green 00ff00 00ff00, outside 000000 000000 000000");
    EXPECT_EQ(run(game), expected);
    expected[1] = "pixels (0, 255, 0, 255) (255, 255, 0, 255)";
    expected.back() = "picture ffff00 ffff00 ffffff ffffff, green 00ff00 00ff00, outside 000000 000000 000000";
    EXPECT_EQ(runAgain(game, {{"DRAWN_AT", "0"}}), expected);
}

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

// The page's gfx effect with its render style: warm sparks rise from the box round its
// position, and none fall below it.
TEST_F(DocsExamples, TheGfxEffectsSparksRiseWarmFromItsBox) {
    const std::vector<std::string> events = run(std::string(kWindowColours) + R"(
import C_object as C
keep = []
def Start():
    scene = C.CScene()
    effect = C.CEffect3D(filename='spark.gfx', reversed=0)
    effect.SetPos(480, 200)
    effect.SetGlobalZ(1)
    scene.AddChild(effect)
    keep.append(effect)
    event('loop %d' % effect.IsLoop())
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
frames = 0
def warm(colour, least=1):
    r, g, b = int(colour[0:2], 16), int(colour[2:4], 16), int(colour[4:6], 16)
    return r >= least and r >= g >= b
def Loop(seconds):
    global frames
    frames += 1
    if frames < 90:
        return 0
    colour = window_colours()
    above = [colour(x, y) for x in range(400, 561, 4) for y in range(210, 400, 4)]
    below = [colour(x, y) for x in range(400, 561, 4) for y in range(20, 150, 4)]
    event('warm above %d' % (sum(warm(c, 100) for c in above) > 40))
    event('all above warm or dark %d' % all(warm(c) or c == '000000' for c in above))
    event('below %s' % sorted(set(below)))
    return 1
)");
    EXPECT_EQ(events, (std::vector<std::string>{"loop 1", "warm above 1", "all above warm or dark 1",
                                                "below ['000000']"}));
}

// The page's particle script and material: sparks over the system's position, in a column
// above it, none below.
TEST_F(DocsExamples, TheParticleScriptsSparksRiseAboveTheSystem) {
    const std::vector<std::string> events = run(std::string(kWindowColours) + R"(
import C_object as C
keep = []
def Start():
    scene = C.CScene()
    flare = C.CParticleSystem3D('flare.pu', 'flare.material')
    flare.SetPos(480, 200)
    scene.AddChild(flare)
    flare.StartSystem()
    keep.extend([scene, flare])
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
frames = 0
def Loop(seconds):
    global frames
    frames += 1
    if frames < 90:
        return 0
    colour = window_colours()
    lit = [(x, y) for x in range(400, 561, 2) for y in range(100, 320, 2) if colour(x, y) != '000000']
    event('lit above %d' % (len([p for p in lit if 205 <= p[1] <= 260]) > 20))
    event('lit outside the column %s' % [p for p in lit if not (466 <= p[0] <= 494 and 190 <= p[1] <= 280)])
    return 1
)");
    EXPECT_EQ(events, (std::vector<std::string>{"lit above 1", "lit outside the column []"}));
}

// The page's flash shader: the block as it is, white with the flash on, as it is again with it
// off, and the sprite's own drawing back once the custom effect is removed.
TEST_F(DocsExamples, TheFlashShaderTurnsTheSpriteWhiteAndBack) {
    const std::vector<std::string> events = run(std::string(kWindowColours) + R"(
import C_object as C
import flash
keep = []
def Start():
    scene = C.CScene()
    sprite, state = flash.flashing('block.png')
    sprite.SetPos(480, 320)
    scene.AddChild(sprite)
    keep.extend([sprite, state])
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
frames = 0
def Loop(seconds):
    global frames
    frames += 1
    sprite, state = keep
    colour = window_colours()
    if frames in (5, 10, 15, 20):
        event('%s %s %s' % (colour(480, 320), colour(460, 300), colour(520, 320)))
    if frames == 5:
        state.SetUniformFloat('u_flash', 1.0)
    if frames == 10:
        state.SetUniformFloat('u_flash', 0.0)
    if frames == 15:
        state.SetUniformFloat('u_flash', 1.0)
        sprite.SetCustomEffect(False, state)
    return 1 if frames == 20 else 0
)");
    // block.png: red with a yellow middle, 64 points square.
    EXPECT_EQ(events, (std::vector<std::string>{"fadc3c dc2828 000000", "ffffff ffffff 000000",
                                                "fadc3c dc2828 000000", "fadc3c dc2828 000000"}));
}

// The fade of "What is not there": a red scene darkens to black, then the blue one it fades to
// shows from black and is the running scene, without the cover it came with.
TEST_F(DocsExamples, TheFadeDarkensTheRunningSceneAndShowsTheNextFromBlack) {
    const std::vector<std::string> events = run(std::string(kWindowColours) + R"(
import C_object as C
import fade
director = C.CDisplayLinkDirector.GetInstance()
red, blue = C.CScene(), C.CScene()
layers = [C.CLayerColor(255, 0, 0, 255), C.CLayerColor(0, 0, 255, 255)]
seen = []
frames = 0
def Start():
    red.AddChild(layers[0])
    blue.AddChild(layers[1])
    director.RunWithScene(red)
def Loop(seconds):
    global frames
    frames += 1
    if frames == 3:
        fade.fade_to(blue, 1.0)
    if frames >= 3:
        r, g, b = (int(window_colours()(480, 320)[i:i + 2], 16) for i in (0, 2, 4))
        shade = 'red' if r > 200 and b == 0 else 'dark red' if r > 0 and b == 0 else 'black' if r + g + b == 0 \
            else 'dark blue' if r == 0 and b <= 200 else 'blue' if r == 0 and b > 200 else '%02x%02x%02x' % (r, g, b)
        if not seen or seen[-1] != shade:
            seen.append(shade)
    # The end: the blue scene shows whole and its cover has gone (or the fade never ends).
    if seen and seen[-1] == 'blue' and len(blue.GetChildren()) == 2 or seconds > 30:
        event(' -> '.join(seen))
        event('running blue %d, children %d' % (director.GetRunningScene() == blue, len(blue.GetChildren())))
        return 1
    return 0
)");
    // The shades come in turn, from red to blue through the dark ones (a frame may be black only
    // between the two scenes; a slow machine, a sanitized one, may draw too few frames to see each
    // dark one); at the end the blue scene holds its layer and its camera.
    ASSERT_EQ(events.size(), 2u);
    const std::vector<std::string> order = {"red", "dark red", "black", "dark blue", "blue"};
    std::vector<std::string> seen;
    for (std::size_t at = 0;;) {
        const std::size_t end = events[0].find(" -> ", at);
        seen.push_back(events[0].substr(at, end - at));
        if (end == std::string::npos) break;
        at = end + 4;
    }
    std::size_t next = 0, dark = 0;
    for (const std::string& shade : seen) {
        while (next < order.size() && order[next] != shade) ++next;
        ASSERT_LT(next, order.size()) << events[0];
        dark += shade != "red" && shade != "blue";
    }
    EXPECT_EQ(seen.front(), "red") << events[0];
    EXPECT_EQ(seen.back(), "blue") << events[0];
    EXPECT_GE(dark, 1u) << events[0];
    EXPECT_EQ(events[1], "running blue 1, children 2");
}

// The Errors section's failures: each is printed and the game goes on as the page says.
TEST_F(DocsExamples, WhatFailsInAScriptIsPrintedAndTheGameGoesOnAsThePageSays) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    const std::vector<std::string> events = run(R"(
import subprocess, time
import C_object as C
import mishaps
early = []
typing = []
after_typing = []
called = []
def heard(name, callback):
    def wrapped(*args):
        called.append(name)
        return callback(*args)
    return wrapped
def Start():
    global bound
    # The request and the download fail on worker threads, the download's at idle priority: the
    # game waits for both callbacks (a busy machine may take seconds), bounded well above that.
    mishaps.answered = heard('answered', mishaps.answered)
    mishaps.failed = heard('failed', mishaps.failed)
    bound = time.monotonic() + 90
    mishaps.Start()
def Loop(seconds):
    if seconds < 0.1:
        early.append(seconds)
    elif not typing:
        typing.append(subprocess.Popen(['xdotool', 'search', '--sync', '--name', '^zqGame$', 'windowfocus', '--sync',
                                        '%1', 'key', '--delay', '30', 'a', 'Return', 'b']))
    elif typing[0].poll() is not None:
        after_typing.append(seconds)
    # The timer has had ten of its intervals, and the keys sent have had a few frames to arrive.
    callbacks_came = sorted(called) == ['answered', 'failed'] or time.monotonic() > bound
    if seconds > 0.5 and len(after_typing) > 5 and callbacks_came:
        event('callbacks %s' % sorted(called))
        event('ticks %d, field %r, scene runs %d' % (len(mishaps.ticks), mishaps.field.GetString(),
                                                    C.CDisplayLinkDirector.GetInstance().GetRunningScene() == mishaps.scene))
        event('found %s' % sorted(mishaps.found.items()))
        event('early frames %d' % len(early))
        return 1
    return mishaps.Loop(seconds)
)",
                                                {{"DISPLAY", server.display()}});
    ASSERT_EQ(events.size(), 4u);
    // Each worker's callback came once, and the game went on after it.
    EXPECT_EQ(events[0], "callbacks ['answered', 'failed']");
    // One tick of a 0.05 s timer in more than 0.5 s; 'a' went in, Enter detached the field (no caret) and
    // the 'b' after it did not go in; Start's scene runs.
    EXPECT_EQ(events[1], "ticks 1, field 'a', scene runs 1");
    EXPECT_EQ(events[2], "found [('font', True), ('full path', True), ('image', True), ('init', True), ('model', True), "
                         "('system font', True)]");
    const std::string output = root.outputSoFar();
    auto count = [&](const std::string& piece) {
        std::size_t n = 0;
        for (std::size_t at = output.find(piece); at != std::string::npos; at = output.find(piece, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ("early frames " + std::to_string(count("<class 'IndexError'>: too early\n")), events[3]) << output;
    EXPECT_EQ(count("<class 'ValueError'>: tick failed\n"), 1u) << output;
    EXPECT_EQ(count("<class 'KeyError'>: 'level'\n"), 1u) << output;
    EXPECT_EQ(count("<class 'LookupError'>: pack.zip.tmp\n"), 1u) << output;
    EXPECT_EQ(count("<class 'RuntimeError'>: typed 'a'\n"), 1u) << output;
    EXPECT_EQ(count("<class 'RuntimeError'>: typed '\\n'\n"), 1u) << output;
    EXPECT_EQ(count("<class 'RuntimeError'>: Start failed half way\nERROR: error in main.Start!\n"), 1u) << output;
    EXPECT_EQ(count("ERROR_RES: [no_such.png] [Loading] addImageEX texture file not exist!"), 1u) << output;
    EXPECT_EQ(count("CSprite3D init failed!: no_such.obj, py stack:\n"), 1u) << output;
    EXPECT_EQ(count("ERROR_RES: [no_such.ttf] [Loading] font file not found!"), 2u) << output;
}

// The Lights section's panels at frame 10, 60 points above their middles (the spot's also at its
// corner), then the sky and the panels under fog.
const char* const kLightsCheck = R"(
import C_object as C
import lights, fogsky
frames = 0
def Start():
    lights.Start()
    if FOG:
        fogsky.Start(lights.scene)
def Loop(seconds):
    global frames
    frames += 1
    colour = window_colours()
    if frames == 10:
        event('left %s middle %s corner %s right %s' % (colour(160, 380), colour(480, 380), colour(570, 410),
                                                      colour(800, 380)))
        if FOG:
            event('sky %s' % colour(40, 600))
            C.CGlobalEffectManager.GetInstance().DisableFogEffect()
            lights.keep[0].EnableFog(True)
    if frames == 14 and FOG:
        event('sprite fog: sky %s left %s middle %s' % (colour(40, 600), colour(160, 380), colour(480, 380)))
    return 1 if frames >= 14 else 0
)";

std::vector<std::string> limitLines(const std::string& log) { return linesContaining(log, "lights nothing"); }

TEST_F(DocsExamples, ThePointAndSpotLightsLightThePanelsOnceTheLimitsAreRaisedAndTheFlatModelTakesTheAmbient) {
    const std::string check = std::string(kWindowColours) + "FOG = False\n" + kLightsCheck;
    EXPECT_EQ(run(check), (std::vector<std::string>{"left ff4a4a middle ff4a4a corner dc2828 right 6e1414"}));
    EXPECT_EQ(limitLines(engineLog), std::vector<std::string>{}) << engineLog;

    // Without the two SetConfigInfo lines.
    std::string unraised = examples.at("Data/lights.py");
    for (const char* kind : {"point", "spot"})
        unraised = withoutLine(unraised, "director.SetConfigInfo(\"3d.max_" + std::string(kind));
    root.writeScript("lights.py", unraised);
    fs::remove(fs::path(root.path()) / "events.txt");
    EXPECT_EQ(run(check), (std::vector<std::string>{"left dc2828 middle dc2828 corner dc2828 right 6e1414"}));
    EXPECT_EQ(limitLines(engineLog),
              (std::vector<std::string>{"WARNING: a CPointLight lights nothing while the point light limit is 0: "
                                        "director.SetConfigInfo(\"3d.max_point_light\", count) raises it",
                                        "WARNING: a CSpotLight lights nothing while the spot light limit is 0: "
                                        "director.SetConfigInfo(\"3d.max_spot_light\", count) raises it"}));
}

// The sky half fogged, the panels a twentieth; with the sprite's own fog instead, the sky clear
// and only that panel fogged (a unit under the whole picture's by rounding).
TEST_F(DocsExamples, TheFogOverTheSkyboxIsThatOfTheFarPlaneAndASpritesOwnFogLeavesTheSkyClear) {
    EXPECT_EQ(run(std::string(kWindowColours) + "FOG = True\n" + kLightsCheck),
              (std::vector<std::string>{"left ff5353 middle ff5353 corner de3232 right 751f1f", "sky ee9494",
                                        "sprite fog: sky dc2828 left ff5252 middle ff4a4a"}));
}

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

// The clock of the page, in four stretches of the same game: a move, an advance sprite's two
// loops and two 0.1 s timers (one kept to the clock) as they are; the same twice as fast;
// paused; resumed.
TEST_F(DocsExamples, PausingStopsWhatTheSchedulerRunsAndATimeScaleSpeedsItUpButLoopsClockRunsOn) {
    const std::vector<std::string> events = run(R"(
import time
import C_object as C
import clock, hero
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
mover, walker_of_loop = C.CSprite.CreateWithFile('block.png'), C.CSprite.CreateWithFile('block.png')
ticks = {'scaled': 0, 'clock': 0}
def ticker(name):
    def tick(node, seconds):
        ticks[name] += 1
        return True
    return tick
stretch, began, clock_began, ended, now, before, steps, paused_steps = 'first', 0.0, 0.0, {}, 0.0, 0.0, [], []
def Start():
    global walker, timers
    walker = hero.Start(scene, lambda: None, lambda word: None)[1]
    for node in (mover, walker_of_loop):
        scene.AddChild(node)
    timers = [scene.CreatePyCommand(ticker('scaled'), 0.1), scene.CreatePyCommand(ticker('clock'), 0.1)]
    timers[1].SetNotTimeScale(True)
    director.RunWithScene(scene)
def end(name):  # between the frame before and this one: a busy machine's frames may be long
    ended[name] = (before - began, now - began)
def begin(name):  # the stretch's move and two loops of the walk, 1 s each on the clock
    global stretch, began, clock_began
    stretch, began, clock_began = name, now, time.monotonic()
    ended.clear()
    steps.clear()
    ticks.update(scaled=0, clock=0)
    mover.SetPos(100, 100)
    mover.RunAction(C.CSequence([C.CMoveBy(1.0, 100, 0), C.CCallFunc(end, 'move')]))
    walker.PlayAnimation('walk', 2, lambda: end('walk'))
took = {}
index_was = [None]
def at_first_frame():  # the walk has just come round to its first frame: each stretch starts there
    index = walker.GetCurFrameIndex()
    came_round = index == 0 and index_was[0] not in (None, 0)
    index_was[0] = index
    return came_round
def within(low, high, lows, highs):  # some ratio of the two spans lies between low and high
    return lows[0] / highs[1] < high and lows[1] / highs[0] > low
def Loop(seconds):
    global now, before, paused_at, stretch
    before, now = now, seconds
    steps.append(director.GetFrameDeltaTime())
    came_round = at_first_frame()
    if stretch == 'first' and seconds > 0.3 and came_round:
        begin('as it is')
    elif stretch == 'before twice as fast' and came_round:
        begin('twice as fast')
    elif stretch in ('as it is', 'twice as fast') and len(ended) == 2 and ticks['clock'] >= 10:
        took[stretch] = dict(ended, ticks=dict(ticks), steps=sum(steps), clock=time.monotonic() - clock_began)
        if stretch == 'as it is':
            clock.fast_forward(True)
            walker.PlayAnimation('walk', -1, None)
            stretch = 'before twice as fast'
        else:
            clock.fast_forward(False)
            mover.RunAction(C.CMoveBy(10.0, 100, 0))
            walker.PlayAnimation('walk', -1, None)
            clock.pause(True)
            paused_at = (seconds, mover.GetPos(), walker.GetCurFrameIndex(), dict(ticks))
            walker_of_loop.SetPos(100, 300)
            stretch = 'paused'
            steps.clear()
    elif stretch == 'paused':
        clock.walk(walker_of_loop, 60)
        if seconds > paused_at[0] + 1.5:
            event('paused: first step %r, then a quarter or more %d' % (steps[0], all(step >= 0.24 for step in steps[1:])))
            event('paused: moved %d, walked %d, ticked %d, stepped in Loop %d' % (
                mover.GetPos() != paused_at[1], walker.GetCurFrameIndex() != paused_at[2], ticks != paused_at[3],
                walker_of_loop.GetPos() != (100.0, 300.0)))
            event('four frames a second or fewer %d, interval %.2f' % (len(steps) <= 8, director.GetAnimationInterval()))
            clock.pause(False)
            event('resumed interval %.4f' % director.GetAnimationInterval())
            stretch = 'resumed'
            steps.clear()
    elif stretch == 'resumed' and seconds > paused_at[0] + 2.0:
        event('resumed: first step %r, moves on from where it stopped %d' % (
            steps[0], paused_at[1][0] < mover.GetPos()[0] < paused_at[1][0] + 50))
        plain, fast = took['as it is'], took['twice as fast']
        event('move as it is a second %d' % (plain['move'][0] < 1.75 and plain['move'][1] > 0.9))
        for name in ('move', 'walk'):
            event('%s twice as fast in half the time %d' % (name, within(0.3, 0.8, fast[name], plain[name])))
        event('timers as it is alike %d, twice as fast twice the clock one %d' % (
            abs(plain['ticks']['scaled'] - plain['ticks']['clock']) <= 1,
            1.6 <= fast['ticks']['scaled'] / fast['ticks']['clock'] <= 2.5))
        event('steps the clock %d' % (0.7 < fast['steps'] / fast['clock'] < 1.4))  # scaled, they would be twice it
        return 1
    return 0
)");
    EXPECT_EQ(events, (std::vector<std::string>{
                          "paused: first step 0.0, then a quarter or more 1",
                          "paused: moved 0, walked 0, ticked 0, stepped in Loop 0", "four frames a second or fewer 1, interval 0.25", "resumed interval 0.0167",
                          "resumed: first step 0.0, moves on from where it stopped 1",
                          "move as it is a second 1", "move twice as fast in half the time 1",
                          "walk twice as fast in half the time 1",
                          "timers as it is alike 1, twice as fast twice the clock one 1", "steps the clock 1"}));
}

// The crowd of the speed section, read off the statistics: its bars as children of another
// picture, in a node of their own, and cut from the enemies' sheet; and the statistics' frame
// rate beside the one the page's clock counts.
TEST_F(DocsExamples, TheCrowdsBarsCostTwoDrawCallsAnEnemyAsChildrenOfAnotherPictureAndTwoInAllApart) {
    fs::copy_file(fs::path(root.path()) / "Resources" / "block.png", fs::path(root.path()) / "Resources" / "bar.png");
    const std::vector<std::string> events = run(std::string("import C_object as C\n") + kStatsLines + R"(
import re
import clock, crowd
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
modes, shown, last, keep = ['children', 'apart', 'sheet'], [], None, []
def Start():
    director.SetDisplayStats(True)
    director.RunWithScene(scene)
def Loop(seconds):
    global last
    rate = clock.frame_rate()
    if not shown:
        if C.CTextureCache.GetInstance().GetTextureForKey('/cc_fps_images'):
            shown.extend(show_glyphs(scene))
    elif not glyphs:
        learn_glyphs()
    elif last is None or stats_line(1, 9, 6) != last:
        if last is not None:
            event('%s: calls %s, verts %s' % (modes.pop(0), stats_line(1, 9, 6), stats_line(2, 9, 7)))
        last = stats_line(1, 9, 6)
        if not modes:
            # The bottom line: the frame rate (near the one counted from the steps) and two times.
            line = re.fullmatch(r'(\d+\.\d) / (\d\.\d{3}) / (\d\.\d{3})', stats_line(0, 0, 20))
            event('frame rate line %s' % bool(line and 0.5 < float(line.group(1)) / rate < 2))
            return 1
        keep[:] = [C.CScene()]
        crowd.crowd(keep[0], modes[0])
        director.ReplaceScene(keep[0])
    return 1 if seconds > 50 else 0
)");
    EXPECT_EQ(events, (std::vector<std::string>{"children: calls 2000, verts 12000", "apart: calls 2, verts 12000",
                                                "sheet: calls 1, verts 12000", "frame rate line True"}));
}

// close_window(): asks the game window to close, as a window manager does when the player
// closes it (WM_DELETE_WINDOW).
const char* const kCloseWindow = R"(
import ctypes, subprocess
class ClientMessage(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('window', ctypes.c_ulong), ('message_type', ctypes.c_ulong),
                ('format', ctypes.c_int), ('data', ctypes.c_long * 5), ('pad', ctypes.c_long * 12)]
def close_window():
    window = int(subprocess.check_output(['xdotool', 'search', '--sync', '--name', '^zqGame$']).split()[0])
    x11 = ctypes.CDLL('libX11.so.6')
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    message = ClientMessage(type=33, send_event=1, window=window, format=32)  # 33: ClientMessage
    message.message_type = x11.XInternAtom(display, b'WM_PROTOCOLS', 0)
    message.data[0] = x11.XInternAtom(display, b'WM_DELETE_WINDOW', 0)
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(message))
    x11.XCloseDisplay(display)
)";

// The page's progress, saved at each kind of end: by Loop, where the terminate target is not
// called, by closing the window, where keyboard listeners hear 206 and the target saves (and
// Loop is not called again), and by Loop after a redirected close request; each run starts from
// the level the one before saved.
TEST_F(DocsExamples, TheProgressIsSavedInLoopAtTheGamesEndAndByTheTerminateTargetWhenTheWindowCloses) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    const std::string game = std::string(kPrintedLines) + kCloseWindow + R"(
import os
import C_object as C
import progress
director = C.CDisplayLinkDirector.GetInstance()
closing = []
def key(event, pressed, code):
    if code in (200, 206):
        print('key %d %d' % (pressed, code))
def Start():
    print('starts at level %d' % progress.level)
    progress.Start()
    director.AddEventListenerWithFixPriority(C.CEventListener(3, key), 1)
    director.SetRedirectCloseMsgToKey(os.environ.get('END') == 'redirected')
def Loop(seconds):
    if printed.lines[-1].startswith('saved'):
        print('Loop after the target')
        return 1
    if closing:  # a redirected close request: the game ends itself
        return progress.quit() if printed.lines[-1] == 'key 1 200' else 0
    if seconds > 0.3 and os.environ.get('END') == 'loop':
        progress.level = 7
        return progress.quit()
    if seconds > 0.3:
        progress.level += 1
        closing.append(seconds)
        close_window()
    return 0
)";
    EXPECT_EQ(run(game, {{"DISPLAY", server.display()}, {"END", "loop"}}),
              (std::vector<std::string>{"starts at level 1", "saved level 7: game over"}));
    EXPECT_EQ(runAgain(game, {{"DISPLAY", server.display()}, {"END", "close"}}),
              (std::vector<std::string>{"starts at level 7", "key 1 206", "saved level 8: window closed"}));
    EXPECT_EQ(runAgain(game, {{"DISPLAY", server.display()}, {"END", "redirected"}}),
              (std::vector<std::string>{"starts at level 8", "key 1 200", "saved level 9: game over"}));
    std::ifstream saved(fs::path(root.path()) / "bin" / "UserData.txt");
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_NE(text.str().find("level\t9"), std::string::npos) << text.str();
}

// The page's failing callbacks on an X server of its own: a drag with the left button and the
// key A, then the page's talk with an OnServerCmd that raises at the first command.
TEST_F(DocsExamples, FailingTouchActionListenerAndServerCallbacksArePrintedAndTheGameGoesOnAsThePageSays) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    const std::vector<std::string> events = run(R"(
import subprocess
import slips
sent = []
def Start():
    slips.Start()
def Loop(seconds):
    if not sent and 'said two' in slips.heard:
        sent.append(subprocess.Popen(['xdotool', 'search', '--sync', '--name', '^zqGame$', 'windowfocus', '--sync',
                                      '%1', 'mousemove', '--window', '%1', '100', '200', 'mousedown', '1',
                                      'mousemove', '--window', '%1', '150', '200', 'mousemove', '--window', '%1',
                                      '170', '200', 'mouseup', '1', 'key', 'a']))
    if not sent or 'key 0 124' not in slips.heard:
        return 1 if seconds > 40 else 0
    for line in slips.heard:
        if not line.startswith('mouse') and not line.endswith(' 209'):
            event(line)
    event('mouse heard %d' % sum(line.startswith('mouse') for line in slips.heard))
    return 1
)",
                                                {{"DISPLAY", server.display()}});
    std::vector<std::string> expected = pageLines(examples.at("slips.out"));
    ASSERT_FALSE(events.empty());
    expected.push_back(events.back());
    EXPECT_EQ(events, expected);
    // The mouse listener heard the move of the window opening, the press, two moves and the
    // release at least, and raised at each.
    const std::size_t mouse = std::stoul(events.back().substr(std::string("mouse heard ").size()));
    EXPECT_GE(mouse, 5u);
    auto count = [&](const std::string& piece) {
        std::size_t n = 0;
        for (std::size_t at = output.find(piece); at != std::string::npos; at = output.find(piece, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("<class 'KeyError'>: 'mouse'\n"), mouse) << output;
    EXPECT_EQ(count("<class 'ValueError'>: top pad\n"), 1u) << output;
    EXPECT_EQ(count("<class 'ValueError'>: moved\n"), 2u) << output;
    EXPECT_EQ(count("<class 'RuntimeError'>: one\n"), 1u) << output;
    EXPECT_GE(count("<class 'KeyError'>: 'key'\n"), 2u) << output;

    // The talk's first command raises: it is printed, and the second command and the hang-up
    // come as the page shows.
    root.writeScript("talk_raising.py", R"(
import talk
said = talk.Client.OnServerCmd
def OnServerCmd(self, number):
    said(self, number)
    if number == 1:
        raise ValueError('command %d' % number)
talk.Client.OnServerCmd = OnServerCmd
poll = talk.poll
)");
    fs::remove(fs::path(root.path()) / "events.txt");
    expectPrintsAsThePageShows("talk_raising", "error:", "talk.out");
    EXPECT_EQ(count("<class 'ValueError'>: command 1\n"), 1u) << output;
}

// The start-up steps as the page lists them.
TEST_F(DocsExamples, TheStartUpPrintsItsStepsAsThePageListsThem) {
    run("def Start():\n    pass\ndef Loop(seconds):\n    return 1\n");
    std::vector<std::string> steps = linesContaining(engineLog, "init:");
    for (std::string& line : steps) line = line.substr(line.find("init:"));
    EXPECT_EQ(steps, pageLines(examples.at("init.out")));
}

// The clicks example on an X server of its own: xdotool clicks each button, holds the left while
// the right goes down and up, double-clicks the left, and the game makes up a touch at the end.
TEST_F(DocsExamples, EveryMouseButtonIsATouchOfItsModeAndADoubleClickIsTheScriptsOwnClock) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    const std::vector<std::string> events = run(std::string(kPrintedLines) + R"(
import subprocess
import C_object as C
import clicks
frames = 0
clicked = []
def Start():
    clicks.Start()
def Loop(seconds):
    global frames
    frames += 1
    if frames == 10:
        clicked.append(subprocess.Popen(['xdotool', 'search', '--sync', '--name', '^zqGame$', 'mousemove', '--window',
                                         '%1', '100', '200', 'click', '1', 'click', '3', 'click', '2', 'mousedown', '1',
                                         'mousedown', '3', 'mouseup', '3', 'mouseup', '1', 'sleep', '1.5', 'click',
                                         '--repeat', '2', '--delay', '50', '1']))
    if clicked and clicked[0].poll() is not None and len(printed.lines) == 12:
        view = C.CDisplayLinkDirector.GetInstance().GetOpenGLView()
        view.SendSimulateTouchEvent(0, 1, 300, 200)
        view.SendSimulateTouchEvent(2, 1, 300, 200)
    return 1 if len(printed.lines) >= 14 or frames > 1500 else 0
)",
                                                {{"DISPLAY", server.display()}});
    EXPECT_EQ(events, pageLines(examples.at("clicks.out")));
}

// The flag example: its printed pixels, and the window's colours at the middles of the upper and
// lower halves of the render texture and the sprites; the card as it is on the page, after
// SetFlippedY and after SetTextureRect, across its columns.
TEST_F(DocsExamples, ARenderTexturesSpriteIsUpsideDownItsPixelsAreKeptAndSetTextureKeepsTheRectangle) {
    const char* const check = R"(
import os
import flag
frames = 0
def Start():
    flag.Start()
    exec(os.environ.get('THEN', ''), {'card': flag.card})
def Loop(seconds):
    global frames
    frames += 1
    if frames == 2:
        flag.redraw()
        texture = flag.flag.GetTexture()
        kept = texture.DumpPixelData(False, 40, 10, 1, 1)
        flag.draw((255, 255, 0))
        event('dump kept %d, read again %d' % (texture.DumpPixelData(False, 40, 10, 1, 1) == kept,
                                               texture.DumpPixelData(True, 40, 10, 1, 1)[0] == bytes([255, 255, 0, 255])))
        flag.draw((0, 255, 0))
    if frames < 5:
        return 0
    colour = window_colours()
    halves = lambda x: '%s over %s' % (colour(x, 350), colour(x, 290))
    event('render texture %s, as is %s, righted %s' % (halves(100), halves(250), halves(400)))
    event('card %s: %s' % (flag.card.GetContentSize(), ' '.join(colour(x, 320) for x in (505, 565, 585, 600, 635, 695))))
    return 1
)";
    const std::string game = std::string(kPrintedLines) + kWindowColours + check;
    std::vector<std::string> expected = pageLines(examples.at("flag.out"));
    expected.insert(expected.end(), {"dump kept 1, read again 1",
                                     "render texture 00ff00 over 0000ff, as is 0000ff over 00ff00, "
                                     "righted 00ff00 over 0000ff",
                                     "card (80.0, 112.0): 000000 ff0000 ff0000 0000ff 0000ff 000000"});
    EXPECT_EQ(run(game), expected);
    expected.back() = "card (80.0, 112.0): 000000 ff0000 ff0000 ff0000 ff0000 000000";
    EXPECT_EQ(runAgain(game, {{"THEN", "card.SetFlippedY(True)"}}), expected);
    expected.back() = "card (200.0, 50.0): ff0000 ff0000 0000ff 0000ff 0000ff 0000ff";
    EXPECT_EQ(runAgain(game, {{"THEN", "card.SetTextureRect(0, 0, 200, 50)"}}), expected);
}

// The split screen: no cameras in Start, the views before the default camera once the scene runs,
// and the bar over both halves; without the views' SetOrder(-1) they draw last, over the bar.
TEST_F(DocsExamples, ViewportCamerasOfTheDefaultCamerasOrderDrawAfterItUnlessOrderedBefore) {
    const char* const check = R"(
import C_object as C
import split
reported = []
def Start():
    split.Start()
def Loop(seconds):
    if C.CDisplayLinkDirector.GetInstance().GetRunningScene() != split.scene:
        return 0
    if not reported:
        split.report()
    reported.append(seconds)
    if len(reported) < 3:
        return 0
    colour = window_colours()
    event('bar %s %s, world %s %s' % (colour(240, 30), colour(720, 30), colour(240, 320), colour(720, 320)))
    return 1
)";
    const std::string game = std::string(kPrintedLines) + kWindowColours + check;
    std::vector<std::string> expected = pageLines(examples.at("split.out"));
    expected.push_back("bar 0000a0 0000a0, world 007800 007800");
    EXPECT_EQ(run(game), expected);

    root.writeScript("split.py", withoutLine(examples.at("Data/split.py"), "        view.SetOrder(-1)"));
    expected[1] = "flags in drawing order: [0, 1, 1]";
    expected[2] = "bar 007800 007800, world 007800 007800";
    EXPECT_EQ(runAgain(game, {}), expected);
}

// The screenshot's texture, read and shown: red over blue, as the window was.
TEST_F(DocsExamples, AScreenShotComesTheRightWayUp) {
    const std::vector<std::string> events = run(std::string(kPrintedLines) + kWindowColours + R"(
import snapshot
frames = 0
shown_at = []
def Start():
    snapshot.Start()
def Loop(seconds):
    global frames
    frames += 1
    if frames == 3:
        snapshot.take()
    if snapshot.shown and not shown_at:
        shown_at.append(frames)
    if not shown_at or frames < shown_at[0] + 2:
        return 1 if frames > 1500 else 0
    colour = window_colours()
    event('shot %s over %s, beside it %s %s' % (colour(800, 560), colour(800, 440), colour(800, 600), colour(800, 400)))
    return 1
)");
    EXPECT_EQ(events, (std::vector<std::string>{"shot: top (255, 0, 0, 255), bottom (0, 0, 255, 255)",
                                                "shot ff0000 over 0000ff, beside it ff0000 ff0000"}));
}

// The glow example: the marked crate glows onto the black round it and the 2D square does not;
// without the crate's EnableBloom line nothing glows.
TEST_F(DocsExamples, TheBloomPassGlowsTheMarkedMeshAndNo2DNode) {
    const std::string game = kWindowColours + checkAtFrame("glow", 5, R"(
    colour = window_colours()
    event('crate %s, beside it %s %s' % (colour(700, 320), colour(645, 320), colour(755, 320)))
    event('square %s, beside it %s %s' % (colour(200, 320), colour(145, 320), colour(255, 320)))
)");
    const std::vector<std::string> events = run(game);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], "square ffffff, beside it 000000 000000");
    // The glow's shades depend on the blur; they are lit, and the crate is brighter than its yellow.
    EXPECT_EQ(events[0].rfind("crate ", 0), 0u) << events[0];
    EXPECT_NE(events[0].substr(0, 12), "crate fadc3c") << events[0];
    EXPECT_EQ(events[0].find("000000"), std::string::npos) << events[0];

    root.writeScript("glow.py", withoutLine(examples.at("Data/glow.py"), "    crate.EnableBloom("));
    EXPECT_EQ(runAgain(game, {}), (std::vector<std::string>{"crate fadc3c, beside it 000000 000000",
                                                          "square ffffff, beside it 000000 000000"}));
}

// The page's check hears the broken shader's failure and not the flash shader's, naming the line
// that made the broken state, once the compile has run, though both states came back live.
TEST_F(DocsExamples, AShaderStateThatDoesNotCompileComesBackLiveAndTheErrorCallbackTellsIt) {
    const std::vector<std::string> events = run(R"(
import C_object as C
import flash, shadercheck
states = []
def Start():
    states.append(C.CShaderState.CreateFromSource(flash.VERTEX, flash.FRAGMENT))
    states.append(C.CShaderState.CreateFromSource(flash.VERTEX, flash.FRAGMENT.replace('c.rgb', 'nosuch')))
    event('live %s, of an empty text %s' % ([type(state).__name__ for state in states],
                                             C.CShaderState.CreateFromSource('', flash.FRAGMENT)))
def Loop(seconds):
    if not shadercheck.failed and seconds < 30:
        return 0
    event('failed %d, naming the broken one %s' % (len(shadercheck.failed),
                                                   ["'nosuch'" in line for line in shadercheck.failed]))
    return 1
)");
    EXPECT_EQ(events, (std::vector<std::string>{"live ['CShaderState', 'CShaderState'], of an empty text None",
                                                "failed 1, naming the broken one [True]"}));
}

}  // namespace
}  // namespace apptest
