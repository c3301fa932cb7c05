// What the real program prints when a script's call goes wrong on what the game gave it: an
// animation name the advance sprite lacks (with the names it has), a sheet or particle plist
// whose XML breaks off (with where it broke), a screenshot into a folder that is not there
// (with why) each go to the error output with the script line of the call; and a dead object's
// report at its end names where the script made it, with no stack of a place no script runs.
#include <algorithm>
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
    "\t\t<key>f0</key><dict><key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key><string>{0,0}</string>"
    "<key>rotated</key><false/><key>sourceSize</key><string>{4,4}</string></dict>\n"
    "\t\t<key>f1</key><dict><key>frame</key><string>{{4,0},{4,4}}</string><key>offset</key><string>{0,0}</string>"
    "<key>rotated</key><false/><key>sourceSize</key><string>{4,4}</string></dict>\n"
    "\t</dict>\n\t<key>metadata</key>\n\t<dict>\n\t\t<key>format</key><integer>2</integer>\n"
    "\t\t<key>textureFileName</key><string>block.png</string>\n\t</dict>\n</dict>\n</plist>\n";

// Both break off in a closing tag: the parser wants its '>' at the end of the last line.
const char* const kCutSheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>frames</key>\n\t<dict>\n"
    "\t\t<key>f0</key>\n\t\t<dict>\n\t\t\t<key>frame</ke";
const char* const kCutParticles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
    "\t<key>maxParticles</key><integer>20</integer>\n\t<key>duration</key><real>2.5</re";

const char* const kGame = R"(
import C_object as C
scene = C.CScene()
keep = []
state = {'frames': 0}
def shot_done(texture):
    event('shot %r' % (texture,))
def Start():
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    hero = C.CAdvanceSprite()
    hero.InitWithPlistFile('walk', 'hero.plist')
    hero.InitWithPlistFile('run', 'hero.plist')
    hero.SetCurAnimation('walk')
    scene.AddChild(hero)
    hero.PlayAnimation('wlak', -1, None)
    state['hero'] = hero
    C.CSpriteFrameCache.GetInstance().AddSpriteFramesWithFile('cut.plist')
    keep.append(C.CParticleSystemQuad('cutfx.plist'))
    keep.append(C.CParticleSystemQuad('nofx.plist'))
    move = C.CMoveTo(0.5, 10)
    eased = C.CEaseExponentialOut(move)
    sequence = C.CSequence([eased, C.CDelayTime(0.1)])
    shot = C.CScreenShot()
    keep.append(shot)
    shot.GetTextureWithCallFunc(C.CCallFunc(shot_done), outputPath='no_such_folder/shot.png')
def Loop(seconds):
    state['frames'] += 1
    hero = state['hero']
    if state['frames'] == 10:
        event('current %s %s' % (hero.GetCurAnimation(), hero.GetTextureRect()))
        event('set %s' % hero.SetCurAnimation('wlak'))
        C.CScaleTo(0.4)
    return 1 if state['frames'] >= 10 and 'shot' in open('../events.txt').read() else 0
)";

TEST(ScriptCallErrorLinesEndToEnd, EachLineGoesToTheErrorOutputWithTheScriptLineOfTheCall) {
    GameRoot root;
    const fs::path resources = fs::path(root.path()) / "Resources";
    fs::copy_file(fs::path(ZQ_SOURCE_ROOT) / "sample" / "Resources" / "block.png", resources / "block.png");
    std::ofstream(resources / "hero.plist", std::ios::binary) << kSheet;
    std::ofstream(resources / "cut.plist", std::ios::binary) << kCutSheet;
    std::ofstream(resources / "cutfx.plist", std::ios::binary) << kCutParticles;
    const std::string script = std::string("import init\n") + kEventHelper + kGame;
    root.writeScript("init.py", "");
    root.writeScript("main.py", script);
    root.separateStreams();
    const RunResult result = runToCleanEnd(root);

    // The sprite stands on the frame it showed, under the name it was given; the screenshot's
    // callback may come before or after.
    std::vector<std::string> events = root.events();
    events.erase(std::remove(events.begin(), events.end(), "shot None"), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"current wlak (0.0, 0.0, 4.0, 4.0)", "set 0"})) << result.stderrText;
    EXPECT_EQ(root.events().size(), 3u);

    const std::string main = root.path() + "/bin/../Data/main.py";
    auto stackOf = [&](const std::string& statement, const char* function) {
        return "Recent Traceback:  File \"" + main + "\", line " + std::to_string(scriptLineOf(script, statement)) +
               ", in " + function + "\n    " + statement + "\n";
    };
    const std::string missing =
        "AdvanceSprite: setCurAnimation Animation(wlak) hasnot exist! expected an animation of the sprite (run, walk), "
        "py stack:\n: ";
    const std::string shotPath = root.path() + "/bin/no_such_folder/shot.png";
    const std::string reports[] = {
        missing + stackOf("hero.PlayAnimation('wlak', -1, None)", "Start"),
        missing + stackOf("event('set %s' % hero.SetCurAnimation('wlak'))", "Loop"),
        "ERROR_RES: [" + root.path() + "/bin/../Resources/cut.plist] [Parsing] format_wrong: xml parse ERROR: "
        "expected > at line 8, column 18\n",
        "ERROR:SpriteFrameCache_AddSpriteFramesWithFile:cut.plist failed!, py stack:\n: " +
            stackOf("C.CSpriteFrameCache.GetInstance().AddSpriteFramesWithFile('cut.plist')", "Start"),
        "ERROR_RES: [" + root.path() + "/bin/../Resources/cutfx.plist] [Parsing] format_wrong: xml parse ERROR: "
        "expected > at line 5, column 34\n",
        "<class 'Exception'>: ParticleSystemQuad\nstack:" + stackOf("keep.append(C.CParticleSystemQuad('cutfx.plist'))", "Start"),
        // A particle plist that is not there is reported the same way after its own line.
        "ERROR_RES: [nofx.plist] [Loading] file not found! engine\\2d\\CCParticleSystem "
        "engine::ParticleSystem::initWithFile\n",
        "<class 'Exception'>: ParticleSystemQuad\nstack:" + stackOf("keep.append(C.CParticleSystemQuad('nofx.plist'))", "Start"),
        "ERROR: ScreenShot: writing " + shotPath + " failed: the folder " + root.path() +
            "/bin/no_such_folder does not exist, py stack:\n: " +
            stackOf("shot.GetTextureWithCallFunc(C.CCallFunc(shot_done), outputPath='no_such_folder/shot.png')", "Start"),
    };
    for (const std::string& report : reports) {
        EXPECT_EQ(occurrencesOf(result.stderrText, report), 1u) << report << "\nin\n" << result.stderrText;
        EXPECT_EQ(occurrencesOf(result.stdoutText, report.substr(0, report.find('\n'))), 0u) << result.stdoutText;
    }

    // Each dead object names the line that made it; dropped by a script's line, the stack of
    // that line follows, and dropped where no script runs (after Start returned, at the
    // program's end), none does.
    auto madeAt = [&](const char* type, const std::string& statement, const char* function = "Start") {
        return std::string("Error: tp_dealloc() c++ instance is null <") + type + ">, made at File '" + main +
               "', line " + std::to_string(scriptLineOf(script, statement)) + " ,in '" + function + "'";
    };
    const std::string dropped = madeAt("CScaleTo", "C.CScaleTo(0.4)", "Loop") + "\nAssert stack:\n" +
                                stackOf("C.CScaleTo(0.4)", "Loop");
    EXPECT_EQ(occurrencesOf(result.stderrText, dropped), 1u) << dropped << "\nin\n" << result.stderrText;
    std::vector<std::string> deaths = linesContaining(result.stderrText, "tp_dealloc()");
    std::sort(deaths.begin(), deaths.end());
    std::vector<std::string> expected = {
        madeAt("CMoveTo", "move = C.CMoveTo(0.5, 10)"),
        madeAt("CEaseExponentialOut", "eased = C.CEaseExponentialOut(move)"),
        madeAt("CSequence", "sequence = C.CSequence([eased, C.CDelayTime(0.1)])"),
        madeAt("CParticleSystemQuad", "keep.append(C.CParticleSystemQuad('cutfx.plist'))"),
        madeAt("CParticleSystemQuad", "keep.append(C.CParticleSystemQuad('nofx.plist'))"),
        madeAt("CScaleTo", "C.CScaleTo(0.4)", "Loop"),
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(deaths, expected) << result.stderrText;
    EXPECT_EQ(occurrencesOf(result.stderrText, "Assert stack:"), 1u) << result.stderrText;
    EXPECT_EQ(occurrencesOf(result.stderrText, "traceback.py"), 0u) << result.stderrText;
    EXPECT_EQ(linesContaining(result.stdoutText, "tp_dealloc()"), std::vector<std::string>{}) << result.stdoutText;
}

}  // namespace
}  // namespace apptest
