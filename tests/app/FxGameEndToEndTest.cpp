// The effects showcase (sample/games/fx) run as it stands: at the default interval and at 0.25 s
// it shows its gfx effects (a red beacon, sparks, rising crates of an effect model), a 3D crate
// under a second, perspective camera with a mod extension file applied, a motion streak and a
// render-target node's tile, writes its picture once the beacon shows, and each of its five
// mistakes names its file or call, where, and the script line, and the game goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/GameRoot.h"
#include "tests/app/SampleGameText.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

const fs::path kGame = fs::path(ZQ_SOURCE_ROOT) / "sample" / "games" / "fx";

// The game's scripts, and the textures, effects and model its asset script writes.
void layOut(GameRoot& root) {
    for (const char* script : {"init.py", "main.py"}) root.writeScript(script, readText(kGame / "Data" / script));
    const std::string make = "python3 '" + (kGame / "make_assets.py").string() + "' '" + root.path() + "/Resources'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
}

class FxGame : public ::testing::TestWithParam<Interval> {};

TEST_P(FxGame, ShowsItsEffectsThroughTwoCamerasAndNamesEachMistake) {
    GameRoot root;
    layOut(root);
    root.separateStreams();
    const RunResult result = root.run({{"ALSOFT_DRIVERS", "null"}, {"FX_INTERVAL", GetParam().value}}, {}, 240);
    ASSERT_FALSE(result.timedOut) << result.stdoutText << result.stderrText;
    ASSERT_EQ(result.exitCode, 0) << result.stdoutText << result.stderrText;
    const std::string& out = result.stdoutText;
    const std::string& err = result.stderrText;

    EXPECT_EQ(linesStarting(out, "fx: loops "), std::vector<std::string>{"fx: loops beacon 1 sparks 1 crates 1"})
        << out;
    EXPECT_EQ(linesStarting(out, "fx: started "),
              std::vector<std::string>{std::string("fx: started at an interval of ") + GetParam().shown + " s"})
        << out;
    EXPECT_EQ(linesStarting(out, "fx: crate.mex "),
              (std::vector<std::string>{"fx: crate.mex True", "fx: crate.mex effects 1"}))
        << out;

    // The picture, taken once the beacon showed: the beacon's red, the tile drawn through the
    // render-target node, the crate's red face under the perspective camera, the empty window.
    EXPECT_EQ(linesStarting(out, "fx: pixel "),
              (std::vector<std::string>{"fx: pixel beacon (255, 0, 0, 255)", "fx: pixel tile (40, 170, 160, 255)",
                                        "fx: pixel crate (220, 40, 40, 255)", "fx: pixel back (0, 0, 0, 255)"}))
        << out;
    EXPECT_EQ(readText(fs::path(root.path()) / "bin" / "fx.png").substr(0, 8), "\x89PNG\r\n\x1a\n");

    const std::string main = readText(kGame / "Data" / "main.py");
    const std::string mainTrace = "File \"" + root.path() + "/bin/../Data/main.py\", line ";
    const std::string mainFile = "File '" + root.path() + "/bin/../Data/main.py', line ";
    auto line = [&](const char* mark) { return std::to_string(scriptLineOf(main, mark)); };
    // 1: a misspelt effect file: the file, then the script line that asked for it.
    EXPECT_NE(err.find("CEffect3D init failed!: sprak.gfx, py stack:"), std::string::npos) << err;
    EXPECT_NE(err.find(mainTrace + line("# mistake 1") + ", in add_effects"), std::string::npos) << err;
    // The dead effect's placing calls warn, each with the script line that made it.
    for (const char* call : {"SetPos", "SetGlobalZ"}) {
        const std::string warning = std::string("Warning: Node ") + call + " failed!( 0x";
        EXPECT_EQ(linesStarting(out, warning).size(), 1u) << out;
        const std::size_t at = out.find(warning);
        ASSERT_NE(at, std::string::npos) << out;
        const std::size_t stack = out.find(" is inexistence! ), py stack:\n: Recent Traceback:  ", at);
        EXPECT_EQ(stack, out.find('\n', at) - std::string(" is inexistence! ), py stack:").size()) << out;
        const std::string statement = call == std::string("SetPos") ? "    node.SetPos(x, y)" : "    node.SetGlobalZ(1)";
        EXPECT_NE(out.find(mainTrace + line("# mistake 1") + ", in add_effects\n    effect(\"sprak.gfx\", 100, 100)"
                                                             "                  # mistake 1: the sparks' name misspelt\n  " +
                               mainTrace + line(statement.c_str()) + ", in effect\n" + statement + "\n",
                           at),
                  std::string::npos)
            << out;
    }
    EXPECT_EQ(linesStarting(out, "fx: sprak.gfx left out"),
              std::vector<std::string>{"fx: sprak.gfx left out (AddChild: the argument is not a live node)"})
        << out;
    // 2: a bad value in a hand-written gfx file: the file, its line and key, then the script line
    // that loaded it.
    const std::string embers = root.path() + "/bin/../Resources/embers.gfx, line 8, key '8cAGM': found 'x1800' "
                                             "(read as hexadecimal 6144), expected a decimal integer, py stack:";
    EXPECT_EQ(linesContaining(err, embers).size(), 1u) << err;
    const std::size_t embersAt = err.find(embers + "\n: Recent Traceback:  ");
    ASSERT_NE(embersAt, std::string::npos) << err;
    EXPECT_NE(err.find(mainTrace + line("# mistake 2") + ", in add_effects", embersAt), std::string::npos) << err;
    // 3: a number for the file name: the error and the script line.
    EXPECT_NE(err.find("TypeError: argument 1 must be str, not int\n<class 'Exception'>: Effect3D\nstack:Recent "
                       "Traceback:"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find(mainTrace + line("# mistake 3") + ", in add_effects"), std::string::npos) << err;
    // 4: a misspelt mod extension file: the file, the script line, and False to the script.
    EXPECT_EQ(linesContaining(err, "ERROR_RES: [crat.mex] [Loading] file not exists").size(), 1u) << err;
    const std::size_t modFailure = err.find("CModEx init failed!: crat.mex, py stack:\n: Recent Traceback:  ");
    ASSERT_NE(modFailure, std::string::npos) << err;
    EXPECT_NE(err.find(mainTrace + line("# mistake 4") + ", in add_crate", modFailure), std::string::npos) << err;
    EXPECT_EQ(linesStarting(out, "fx: crat.mex "), std::vector<std::string>{"fx: crat.mex False"}) << out;
    // 5: a streak without its tip: what was missing, and the script line of the dead streak.
    EXPECT_EQ(linesContaining(err, "ERROR:motion streak node1, node2 or texture is none!, py stack:").size(), 1u)
        << err;
    EXPECT_NE(err.find(mainTrace + line("# mistake 5") + ", in add_streak",
                       err.find("ERROR:motion streak node1, node2 or texture is none!, py stack:")),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("<CMotionStreak3D>, made at " + mainFile + line("# mistake 5") + " ,in 'add_streak'"),
              std::string::npos)
        << err;
}

INSTANTIATE_TEST_SUITE_P(Intervals, FxGame, gameIntervals(), intervalName);

}  // namespace
}  // namespace apptest
