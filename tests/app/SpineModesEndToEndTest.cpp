// The real program draws one skeleton made each way a script makes one: the static creates, a
// CSpineAnimation() (the extended mode) loaded at once or in the background, and a script
// subclass, with no sprite frames of the regions loaded: each shows the region of its atlas page.
// A missing animation and an attachment whose region the atlas lacks are each one error line
// naming the files, what was found and expected, and the script line.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/DocsExamples.h"
#include "tests/app/GameRoot.h"
#include "tests/spinenode/SpineFileTexts.h"

namespace apptest {
namespace {

// Each skeleton's region, 32 x 32 centred on its bone at (16, 16), is the red corner of a blue
// page; a node at (x, 100) covers (x + 8, 116) whatever its mode's root offset (the plain mode
// draws 16 points further left).
const char* const kDrawGame = R"(
import C_object as C
scene = C.CScene()
class Hero(C.CSpineAnimation):
    pass
def made(way):
    if way == 'CreateWithFile':
        return C.CSpineAnimation.CreateWithFile('red.json', 'red.atlas')
    if way == 'manager':
        return C.CSpineAnimationManager.GetInstance().CreateWithFile('red.json', 'red.atlas')
    node = {'plain': lambda: C.CSpineAnimation(1), 'subclass': Hero}.get(way, C.CSpineAnimation)()
    if way == 'async':
        node.InitWithFileAsync('red.json', 'red.atlas')
    else:
        node.InitWithFile('red.json', 'red.atlas')
    return node
WAYS = ['CreateWithFile', 'manager', 'plain', 'extended', 'subclass', 'async']
nodes = []
def Start():
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    for index, way in enumerate(WAYS):
        node = made(way)
        node.SetPos(20 + 150 * index, 100)
        scene.AddChild(node)
        nodes.append(node)
def Loop(seconds):
    if any(node.GetResState() != 2 for node in nodes):
        return 0
    colour = window_colours()
    for index, way in enumerate(WAYS):
        x = 20 + 150 * index
        event("%s %s, beside %s" % (way, colour(x + 8, 116), colour(x + 8, 160)))
    return 1
)";

void writeSkeleton(GameRoot& root, const std::string& skin = "", const spinetest::SkeletonShape& shape = {}) {
    const std::string resources = root.path() + "/Resources";
    std::string json = spinetest::spineJson(shape);
    if (!skin.empty()) {
        const std::string plain = R"("red":{"width":32,"height":32})";
        json.replace(json.find(plain), plain.size(), skin);
    }
    spinetest::writeText(resources + "/red.json", json);
    spinetest::writeText(resources + "/red.atlas", spinetest::spineAtlasText());
    ASSERT_EQ(std::system(("convert -size 64x64 xc:blue -fill red -draw 'rectangle 0,0 31,31' PNG32:'" + resources +
                           "/page.png'")
                              .c_str()),
              0);
}

TEST(SpineModesEndToEnd, EveryWayOfMakingASkeletonDrawsItsRegion) {
    GameRoot root;
    writeSkeleton(root);
    root.writeGame(std::string(kWindowColours) + kDrawGame);
    const RunResult result = runToCleanEnd(root);
    std::vector<std::string> expected;
    for (const char* way : {"CreateWithFile", "manager", "plain", "extended", "subclass", "async"})
        expected.push_back(std::string(way) + " ff0000, beside 000000");
    EXPECT_EQ(root.events(), expected) << result.output;
}

const char* const kMistakesGame = R"(
import C_object as C
def Start():
    hero = C.CSpineAnimation.CreateWithFile('red.json', 'red.atlas')
    event('state %d' % hero.GetResState())
    if hero.GetResState() == 2:
        event('entry %s' % hero.SetAnimation(0, 'wlak'))
        event('queued %s' % hero.AddAnimation(0, 'wlak'))
def Loop(seconds):
    return 1
)";

// The error line and the line after it, the script line of the call that logged it.
std::vector<std::string> lineAndNext(const std::string& errors, const std::string& line) {
    const std::vector<std::string> lines = linesContaining(errors, "");
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == line) return {lines[i], lines[i + 1]};
    return {};
}

std::string scriptLine(const GameRoot& root, const std::string& call) {
    const std::string script = std::string("import init\n") + kEventHelper + kOutcomeHelper + kMistakesGame;
    return ": Recent Traceback:  File \"" + root.path() + "/bin/../Data/main.py\", line " +
           std::to_string(scriptLineOf(script, call)) + ", in Start";
}

TEST(SpineModesEndToEnd, AMissingAnimationIsOneErrorLineWithTheAnimationsTheSkeletonHas) {
    GameRoot root;
    writeSkeleton(root);
    root.separateStreams();
    root.writeGame(kMistakesGame);
    const RunResult result = runToCleanEnd(root);
    EXPECT_EQ(root.events(), (std::vector<std::string>{"state 2", "entry None", "queued None"})) << result.output;
    for (const char* call : {"SetAnimation", "AddAnimation"}) {
        const std::string line = std::string("red.json, ") + call +
                                 ": found an unknown animation 'wlak', expected an animation of the skeleton (idle), py stack:";
        EXPECT_EQ(lineAndNext(result.stderrText, line),
                  (std::vector<std::string>{line, scriptLine(root, std::string("hero.") + call)}))
            << result.stderrText;
    }
    EXPECT_EQ(linesContaining(result.stdoutText, "wlak"), std::vector<std::string>{}) << result.stdoutText;
    EXPECT_EQ(linesContaining(result.stderrText, "unknown animation").size(), 2u) << result.stderrText;
}

TEST(SpineModesEndToEnd, ARegionTheAtlasLacksNamesTheSkeletonTheAtlasTheSkinAndTheSlot) {
    GameRoot root;
    writeSkeleton(root, R"("red":{"path":"torzo","width":32,"height":32})");
    root.separateStreams();
    root.writeGame(kMistakesGame);
    const RunResult result = runToCleanEnd(root);
    EXPECT_EQ(root.events(), (std::vector<std::string>{"state 3"})) << result.output;
    const std::string resources = root.path() + "/bin/../Resources/";
    const std::string line = resources +
                             "red.json, skin 'default', slot 's0', attachment 'red': found an unknown region 'torzo', "
                             "expected a region of the atlas " +
                             resources + "red.atlas (red), py stack:";
    EXPECT_EQ(lineAndNext(result.stderrText, line),
              (std::vector<std::string>{line, scriptLine(root, "CSpineAnimation.CreateWithFile")}))
        << result.stderrText;
    EXPECT_EQ(linesContaining(result.stderrText, "torzo").size(), 1u) << result.stderrText;
    EXPECT_EQ(linesContaining(result.output, "SpineAnimation.cpp"), std::vector<std::string>{}) << result.output;
}

// An event and a complete listener that raise at every event and loop end of a looping animation:
// each raise is printed and the listener is called again at the next.
const char* const kListenerGame = R"(
import C_object as C
scene = C.CScene()
calls = []
def heard(track, name, number, real, text):
    calls.append(name)
    raise ValueError('listener failed at event %d' % len(calls))
loops = []
def done(track, count):
    loops.append(count)
    raise ValueError('listener failed at loop %d' % len(loops))
def Start():
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    global hero
    hero = C.CSpineAnimation.CreateWithFile('red.json', 'red.atlas')
    scene.AddChild(hero)
    hero.SetEventListener(heard)
    hero.SetCompleteListener(done)
    hero.SetAnimation(0, 'attack', True)
def Loop(seconds):
    if len(calls) < 3 or len(loops) < 3:
        return 0
    event('calls %s, loops %s' % (calls[:3], loops[:3]))
    return 1
)";

TEST(SpineModesEndToEnd, AListenerThatRaisesIsPrintedAtEachEventAndCalledAgain) {
    GameRoot root;
    spinetest::SkeletonShape shape;
    shape.events = R"("hit":{"int":1})";
    shape.animations = R"("attack":{"bones":{"arm":{"rotate":[{"time":0,"angle":0},{"time":0.3,"angle":90}]}},)"
                       R"("events":[{"time":0.1,"name":"hit"}]})";
    writeSkeleton(root, "", shape);
    root.separateStreams();
    root.writeGame(kListenerGame);
    const RunResult result = runToCleanEnd(root);
    EXPECT_EQ(root.events(), std::vector<std::string>{"calls ['hit', 'hit', 'hit'], loops [1, 2, 3]"}) << result.output;
    for (const char* raised : {"listener failed at event 1", "listener failed at event 2", "listener failed at event 3",
                               "listener failed at loop 1", "listener failed at loop 2", "listener failed at loop 3"})
        EXPECT_EQ(linesContaining(result.stderrText, raised).size(), 1u) << raised << "\n" << result.stderrText;
}

}  // namespace
}  // namespace apptest
