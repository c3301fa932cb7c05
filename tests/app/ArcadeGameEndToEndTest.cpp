// The arcade shooter (sample/games/arcade) run as it stands: at the default interval and at
// 0.25 s it lays its 2,000 stars out through the region quadtree, hits the saucer six times
// (waves on each hit, a shake and a life lost on every second), shows its bitmap-font score, its
// atlas lives, its radar clipped to a disc and its canvas's hills, writes its score, and each of its
// five mistakes names its file, where, and the script line, and the game goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/GameRoot.h"
#include "tests/app/SampleGameText.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

const fs::path kGame = fs::path(ZQ_SOURCE_ROOT) / "sample" / "games" / "arcade";

// The game's scripts, and the images, font and character maps its asset script makes.
void layOut(GameRoot& root) {
    for (const char* script : {"init.py", "main.py"}) root.writeScript(script, readText(kGame / "Data" / script));
    const std::string make = "python3 '" + (kGame / "make_assets.py").string() + "' '" + root.path() + "/Resources'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
}

class ArcadeGame : public ::testing::TestWithParam<Interval> {};

TEST_P(ArcadeGame, HitsTheSaucerShowsItsLabelsAndRadarAndNamesEachMistake) {
    GameRoot root;
    layOut(root);
    root.separateStreams();
    // The game ends by itself once its picture is read and its score written; the bound is a hang's.
    const RunResult result = root.run({{"ALSOFT_DRIVERS", "null"}, {"ARCADE_INTERVAL", GetParam().value}}, {}, 360);
    ASSERT_FALSE(result.timedOut) << result.stdoutText << result.stderrText;
    ASSERT_EQ(result.exitCode, 0) << result.stdoutText << result.stderrText;
    const std::string& out = result.stdoutText;
    const std::string& err = result.stderrText;

    EXPECT_EQ(linesStarting(out, "arcade: started "),
              std::vector<std::string>{std::string("arcade: started at an interval of ") + GetParam().shown + " s"})
        << out;
    EXPECT_EQ(linesStarting(out, "arcade: 2000 regions"),
              std::vector<std::string>{"arcade: 2000 regions of 2000, first at 1009 1009, last at 497 577, all apart True"})
        << out;
    EXPECT_EQ(linesStarting(out, "arcade: hit "),
              (std::vector<std::string>{"arcade: hit 1, score 100", "arcade: hit 2, score 200", "arcade: hit 3, score 300",
                                        "arcade: hit 4, score 400", "arcade: hit 5, score 500", "arcade: hit 6, score 600"}))
        << out;
    EXPECT_EQ(linesStarting(out, "arcade: ship shaken"),
              (std::vector<std::string>{"arcade: ship shaken, lives 2", "arcade: ship shaken, lives 1",
                                        "arcade: ship shaken, lives 0"}))
        << out;
    // The picture: the score's yellow digit, the lives' cyan one, the radar's screen inside its
    // disc and the hills where its square's corner is cut away, the sky above the hills.
    EXPECT_EQ(linesStarting(out, "arcade: pixel "),
              (std::vector<std::string>{"arcade: pixel score (255, 220, 0, 255)", "arcade: pixel lives (0, 220, 255, 255)",
                                        "arcade: pixel radar middle (0, 90, 40, 255)",
                                        "arcade: pixel radar corner (90, 40, 140, 255)",
                                        "arcade: pixel hills (90, 40, 140, 255)", "arcade: pixel sky (10, 10, 30, 255)"}))
        << out;
    EXPECT_EQ(readText(fs::path(root.path()) / "bin" / "arcade-score.txt"), "score 600 hits 6 lives 0\n");
    EXPECT_EQ(readText(fs::path(root.path()) / "bin" / "arcade.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(linesStarting(out, "arcade: done"), std::vector<std::string>{"arcade: done"}) << out;

    // The five mistakes, each with the file or call, where, and the script line.
    const std::string main = readText(kGame / "Data" / "main.py");
    const std::string mainTrace = "File \"" + root.path() + "/bin/../Data/main.py\", line ";
    const std::string resources = root.path() + "/bin/../Resources/";
    auto line = [&](const char* mark) { return std::to_string(scriptLineOf(main, mark)); };
    // 1: a misspelt font file.
    EXPECT_EQ(linesContaining(err, "ERROR_RES: [scroe.fnt] [Loading] bitmap font file not found!").size(), 1u) << err;
    EXPECT_NE(err.find("ERROR:LabelBMFont:scroe.fnt failed!, py stack:\n: Recent Traceback:  " + mainTrace +
                       line("    labels()") + ", in Start\n    labels()\n  " + mainTrace + line("# mistake 1") + ", in labels"),
              std::string::npos)
        << err;
    EXPECT_EQ(linesStarting(out, "arcade: misspelt font gives "), std::vector<std::string>{"arcade: misspelt font gives None"});
    // 2: a width typed with a letter O, and the script line that loaded the font; the label still shows.
    EXPECT_EQ(linesContaining(err, resources + "tiny.fnt, line 6: found '1O' for 'width', expected a number, py stack:").size(),
              1u)
        << err;
    EXPECT_NE(err.find(resources + "tiny.fnt, line 6: found '1O' for 'width', expected a number, py stack:\n: Recent "
                       "Traceback:  " + mainTrace + line("    labels()") + ", in Start\n    labels()\n  " + mainTrace +
                       line("# mistake 2") + ", in labels"),
              std::string::npos)
        << err;
    EXPECT_EQ(linesStarting(out, "arcade: tiny.fnt gives "), std::vector<std::string>{"arcade: tiny.fnt gives 10"});
    // 3: a character map without its item height.
    EXPECT_EQ(linesContaining(err, resources + "bad.plist, key 'itemHeight': found no such key, expected "
                                               "textureFilename, itemWidth and itemHeight")
                  .size(),
              1u)
        << err;
    EXPECT_NE(err.find("ERROR:LabelAtlas:bad.plist failed!, py stack:\n: Recent Traceback:  " + mainTrace +
                       line("    labels()") + ", in Start\n    labels()\n  " + mainTrace + line("# mistake 3") + ", in labels"),
              std::string::npos)
        << err;
    // 4: a shake's range given as a string.
    EXPECT_NE(err.find("TypeError: argument 4 ('4'): 'str' object cannot be interpreted as an integer\n"
                       "<class 'Exception'>: Shaky3D\nstack:Recent Traceback:  "),
              std::string::npos)
        << err;
    EXPECT_NE(err.find(mainTrace + line("# mistake 4") + ", in hit"), std::string::npos) << err;
    EXPECT_EQ(linesStarting(out, "arcade: the wrong shake"), std::vector<std::string>{"arcade: the wrong shake is dead"});
    // 5: a region larger than the quadtree's area.
    EXPECT_EQ(linesContaining(err, "ERROR_BUDDY: [allocBuddyFrame] [Creating] alloc error! length:4096 > 1024").size(), 1u)
        << err;
    EXPECT_NE(err.find("ERROR:RegionQuadtree_GetRegion: found no free region of 2048 x 2048 for id 5000, py stack:\n"
                       ": Recent Traceback:  " + mainTrace + line("    star_field()") + ", in Start\n    star_field()\n  " + mainTrace +
                       line("# mistake 5") + ", in star_field"),
              std::string::npos)
        << err;
}

INSTANTIATE_TEST_SUITE_P(Intervals, ArcadeGame, gameIntervals(), intervalName);

}  // namespace
}  // namespace apptest
