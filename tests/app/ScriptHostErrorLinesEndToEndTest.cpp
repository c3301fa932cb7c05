// What the real program prints for mistakes met while the script host runs a game's calls: an
// animation file naming a frame its sheet lacks (its line and the frame) or cut off half way,
// a timer whose callable raised, a listener at the reserved priority 0 and a wrong argument of
// WalkTo, each with the script line of the call; the quoted script lines as the file holds
// them; the engine log one line a line; and eased moves that end where their moves end.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

const char* const kSheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>frames</key>\n\t<dict>\n"
    "\t\t<key>spark_0.png</key><dict><key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key>"
    "<string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{4,4}</string></dict>\n"
    "\t</dict>\n\t<key>metadata</key>\n\t<dict>\n\t\t<key>format</key><integer>2</integer>\n"
    "\t\t<key>textureFileName</key><string>block.png</string>\n\t</dict>\n</dict>\n</plist>\n";

// The fifth line names a frame the sheet does not have.
const char* const kSparkXml =
    "<Animations>\n<Plist path=\"spark.plist\"/>\n<Anim name=\"burst\" framesPerSecond=\"10\">\n"
    "<frame id=\"spark_0.png\"/>\n<frame id=\"spark_4.png\"/>\n</Anim>\n</Animations>\n";
const char* const kCutXml = "<Animations>\n<Plist path=\"spark.plist\"/>\n<Anim name=\"walk\">\n<frame id=\"spa";

const char* const kGame = R"PY(
import C_object as C
import C_map
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
state = {'frames': 0}
class Typewriter(object):
    def tick(self, node, dt):
        raise ValueError('a bad line')
writer = Typewriter()
def tick(node, dt):
    raise KeyError('spark')
def keys(event, pressed, code):
    pass
def Start():
    director.RunWithScene(scene)
    spark = C.CAdvanceSprite()
    event('spark %s' % spark.InitWithAnimConfig('spark.xml'))
    cut = C.CAdvanceSprite()
    event('cut %s' % cut.InitWithAnimConfig('hero_cut.xml'))
    scene.CreatePyCommand(tick, 0.0)
    scene.CreatePyCommand(writer.tick, 0.0)
    director.AddEventListenerWithFixPriority(C.CEventListener(3, keys), 0)
    C.CScaleTo(0.4, "tab\there")
    C.CSprite.CreateWithFile("saves\\no_such.png")
    hero = C.CNode()
    C_map.CMapSceneManager.GetInstance().EnterScene(scene, (40, 30), hero)
    event('walk %s' % C_map.CMapSceneManager.GetInstance().GetCurrentMap().WalkTo(hero, "400", 300, 1.0, None, 0.0))
def Loop(seconds):
    state['frames'] += 1
    return 1 if state['frames'] >= 5 else 0
)PY";

TEST(ScriptHostErrorLinesEndToEnd, EachMistakeNamesWhatAndWhereWithTheScriptLineAsWritten) {
    GameRoot root;
    const fs::path resources = fs::path(root.path()) / "Resources";
    fs::copy_file(fs::path(ZQ_SOURCE_ROOT) / "sample" / "Resources" / "block.png", resources / "block.png");
    std::ofstream(resources / "spark.plist", std::ios::binary) << kSheet;
    std::ofstream(resources / "spark.xml", std::ios::binary) << kSparkXml;
    std::ofstream(resources / "hero_cut.xml", std::ios::binary) << kCutXml;
    const std::string script = std::string("import init\n") + kEventHelper + kGame;
    root.writeScript("init.py", "");
    root.writeScript("main.py", script);
    root.separateStreams();
    const RunResult result = runToCleanEnd(root);
    // What the calls answer stays.
    EXPECT_EQ(root.events(), (std::vector<std::string>{"spark 1", "cut 0", "walk 0"})) << result.stderrText;

    const std::string main = root.path() + "/bin/../Data/main.py";
    auto stackOf = [&](const std::string& statement) {
        return "Recent Traceback:  File \"" + main + "\", line " + std::to_string(scriptLineOf(script, statement)) +
               ", in Start\n    " + statement + "\n";
    };
    const std::string reports[] = {
        // The Part's line stays; the file, its line, the frame and the script line follow it.
        "ERROR_RES: [spark.xml] [Other] spriteFrame has been released:spark_4.png!",
        "spark.xml, line 5: found frame 'spark_4.png', expected a frame of its sheet spark.plist, which has no frame "
        "of that name, py stack:\n: " +
            stackOf("event('spark %s' % spark.InitWithAnimConfig('spark.xml'))"),
        "ERROR:advanceSprite:Load Failed\n",
        "ERROR: AdvanceSprite: the animation file hero_cut.xml did not load (the lines before say why), py stack:\n: " +
            stackOf("event('cut %s' % cut.InitWithAnimConfig('hero_cut.xml'))"),
        "ERROR: CreatePyCommand: the timer of tick is stopped: its callable raised, and a timer whose callable raises "
        "is not called again\n",
        "ERROR: CreatePyCommand: the timer of Typewriter.tick is stopped: its callable raised, and a timer whose "
        "callable raises is not called again\n",
        "EventDispatcher: fixed priority 0 is reserved for scene-graph listeners, py stack:\n: " +
            stackOf("director.AddEventListenerWithFixPriority(C.CEventListener(3, keys), 0)"),
        // The quoted lines are the file's, backslashes and all.
        "<class 'Exception'>: ScaleTo\nstack:" + stackOf("C.CScaleTo(0.4, \"tab\\there\")"),
        "ERROR:Sprite_CreateWithFile:saves\\no_such.png failed!, py stack:\n: " +
            stackOf("C.CSprite.CreateWithFile(\"saves\\\\no_such.png\")"),
    };
    for (const std::string& report : reports)
        EXPECT_EQ(occurrencesOf(result.stderrText, report), 1u) << report << "\nin\n" << result.stderrText;
    EXPECT_EQ(linesContaining(result.stdoutText, "[asic error]0 hero_cut.xml"),
              std::vector<std::string>{"[asic error]0 hero_cut.xml"})
        << result.stdoutText;
    // Each timer is stopped once: its callable is not called again.
    EXPECT_EQ(occurrencesOf(result.stderrText, "KeyError"), 1u) << result.stderrText;
    EXPECT_EQ(occurrencesOf(result.stderrText, "a bad line"), 1u) << result.stderrText;

    // The wrong argument is named by its place and what was given.
    const std::string walk = "event('walk %s' % C_map.CMapSceneManager.GetInstance().GetCurrentMap().WalkTo(hero, "
                             "\"400\", 300, 1.0, None, 0.0))";
    EXPECT_EQ(linesContaining(result.stderrText, "must be real number"),
              (std::vector<std::string>{"TypeError: argument 2 ('tab\\there'): must be real number, not str",
                                        "WalkTo, called at File '" + main + "', line " +
                                            std::to_string(scriptLineOf(script, walk)) +
                                            " ,in 'Start': <class 'TypeError'>: argument 2 ('400'): must be real "
                                            "number, not str"}))
        << result.stderrText;

    // The engine log holds one line a line, with no empty line after each.
    EXPECT_NE(result.engineLog.find("init:0-0\ninit:1-1-1\n"), std::string::npos) << result.engineLog;
    EXPECT_EQ(occurrencesOf(result.engineLog, "\n\n"), 0u) << result.engineLog;
}

// Every ease ends where its inner move ends: the node stands at y 1000 once the action is done.
TEST(ScriptHostErrorLinesEndToEnd, EveryEasedMoveEndsWhereItsMoveEnds) {
    GameRoot root;
    root.writeGame(R"PY(
import C_object as C
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
EASES = [('CEaseIn', (2.0,)), ('CEaseOut', (2.0,)), ('CEaseInOut', (2.0,)), ('CEaseExponentialIn', ()),
         ('CEaseExponentialOut', ()), ('CEaseExponentialInOut', ()), ('CEaseSineIn', ()), ('CEaseSineOut', ()),
         ('CEaseSineInOut', ()), ('CEaseElasticIn', ()), ('CEaseElasticOut', ()), ('CEaseElasticInOut', ())]
runs = []
def Start():
    director.RunWithScene(scene)
    for name, extra in EASES:
        node = C.CNode()
        scene.AddChild(node)
        action = getattr(C, name)(C.CMoveTo(0.3, 0, 1000), *extra)
        node.RunAction(action)
        runs.append((name, node, action))
def Loop(seconds):
    if all(action.IsDone() for name, node, action in runs):
        for name, node, action in runs:
            event('%s %.3f' % (name, node.GetPos()[1]))
        return 1
    return 0
)PY");
    const RunResult result = runToCleanEnd(root);
    EXPECT_EQ(root.events(), (std::vector<std::string>{
                                 "CEaseIn 1000.000", "CEaseOut 1000.000", "CEaseInOut 1000.000",
                                 "CEaseExponentialIn 1000.000", "CEaseExponentialOut 1000.000",
                                 "CEaseExponentialInOut 1000.000", "CEaseSineIn 1000.000", "CEaseSineOut 1000.000",
                                 "CEaseSineInOut 1000.000", "CEaseElasticIn 1000.000", "CEaseElasticOut 1000.000",
                                 "CEaseElasticInOut 1000.000"}))
        << result.output;
}

}  // namespace
}  // namespace apptest
