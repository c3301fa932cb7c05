// The fighting game of sample/games/fight on an X server of its own, at the default frame interval
// and at four frames a second: xdotool plays a bout as the game's lines come (player 1 on the
// keyboard, player 2 on the keyboard controller), and the test reads the lines, the files the game
// writes and its last frame. The game's five deliberate mistakes each name their file, where in
// it and the script line, and the bout goes on after them.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/CapturedFrame.h"
#include "tests/app/GameRoot.h"
#include "tests/app/PrivateXServer.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using Rgb = std::array<int, 3>;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}


// The keys xdotool presses once the game has printed the trigger (after the previous one).
struct Step {
    std::string trigger;
    std::string keys;
};

const std::vector<Step> kBout = {
    {"fight: ready", "h d"},                       // the missing uppercut, then a step
    {"fight: P1 stepped to 390", "d"},
    {"fight: P1 stepped to 450", "f"},             // in reach: the punch lands
    {"fight: hit picture written", "k"},           // player 2 guards (controller button B)
    {"fight: P2 movement block event 0", "f"},     // into the guard: the misspelt flash
    {"fight: P2 movement block event 1", "Left"},  // the controller's right stick steps player 2
    {"fight: P2 stepped to 570", "l"},             // controller button A: player 2 punches
    {"fight: P2 movement punch event 1", "f"},
    {"fight: P1 movement punch event 1", "f"},     // the knock-out
};

// Lays the game out in the root as its author keeps it: the scripts, the hand-written ko.gfx and
// the resources its own script makes.
void layOut(GameRoot& root) {
    const fs::path game = fs::path(ZQ_SOURCE_ROOT) / "sample" / "games" / "fight";
    for (const char* script : {"init.py", "main.py"})
        fs::copy_file(game / "Data" / script, fs::path(root.path()) / "Data" / script);
    fs::copy_file(game / "Resources" / "ko.gfx", fs::path(root.path()) / "Resources" / "ko.gfx");
    ASSERT_EQ(std::system(("python3 '" + (game / "make_assets.py").string() + "' '" + root.path() + "/Resources'").c_str()), 0);
}

RunResult playBout(GameRoot& root, const PrivateXServer& server, const std::string& interval, std::size_t& taken) {
    const std::string display = "DISPLAY=" + server.display() + " ";
    std::size_t from = 0;
    taken = 0;
    auto press = [&]() {
        const std::string output = root.outputSoFar();
        while (taken < kBout.size()) {
            const std::size_t at = output.find(kBout[taken].trigger, from);
            if (at == std::string::npos) break;
            from = at + kBout[taken].trigger.size();
            const std::string command = display + "xdotool search --sync --name '^zqGame$' windowfocus --sync %1 key --delay 50 " +
                                        kBout[taken].keys;
            EXPECT_EQ(std::system(command.c_str()), 0) << kBout[taken].trigger;
            ++taken;
        }
        return false;
    };
    std::map<std::string, std::string> environment = {{"DISPLAY", server.display()},
                                                      {"ALSOFT_DRIVERS", "null"},
                                                      {"FIGHT_SECONDS", "3"},
                                                      {"FIGHT_CAPTURE", root.path() + "/last-frame.bin"}};
    if (!interval.empty()) environment["FIGHT_INTERVAL"] = interval;
    return root.run(environment, {}, 240, press);
}

// The output after the line holding the needle names the script line of main.py (in either of
// the engine's two stack forms).
void expectScriptLine(const std::string& output, const std::string& needle, int line) {
    const std::size_t at = output.find(needle);
    ASSERT_NE(at, std::string::npos) << needle << "\n" << output;
    const std::string after = output.substr(at, 600);
    const std::string number = std::to_string(line);
    EXPECT_TRUE(after.find("Data/main.py\", line " + number + ",") != std::string::npos ||
                after.find("Data/main.py', line " + number + " ,") != std::string::npos)
        << needle << " should name main.py line " << line << ":\n" << after;
}

class FightGameEndToEnd : public ::testing::TestWithParam<const char*> {};

TEST_P(FightGameEndToEnd, ABoutOfPunchesGuardsAndStepsEndsInAKnockOutAfterEveryMistakeNamesItsPlace) {
    PrivateXServer server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    GameRoot root;
    layOut(root);
    std::size_t taken = 0;
    const RunResult result = playBout(root, server, GetParam(), taken);
    const std::string& output = result.output;
    ASSERT_FALSE(result.timedOut) << output;
    EXPECT_EQ(result.exitCode, 0) << output;
    EXPECT_EQ(taken, kBout.size()) << output;

    // The bout as it went: steps, a hit, a guard, the controller's step and punch, the knock-out.
    std::vector<std::string> bout;
    for (const std::string& line : linesContaining(output, "fight: "))
        if (line.find("movement") == std::string::npos && line.find("picture") == std::string::npos &&
            line.find("gloves") == std::string::npos && line.find("face back") == std::string::npos)
            bout.push_back(line);
    EXPECT_EQ(bout, (std::vector<std::string>{
                        "fight: controller 0 connected (win32_keyboard)",
                        "fight: ready, P1 against P2",
                        "fight: P1 uppercut played False",
                        "fight: P1 stepped to 390",
                        "fight: P1 stepped to 450",
                        "fight: P1 hits P2, health 2",
                        "fight: P2 blocks P1",
                        "fight: P2 stepped to 570",
                        "fight: P2 hits P1, health 2",
                        "fight: P1 hits P2, health 1",
                        "fight: P1 hits P2, health 0",
                        "fight: P1 wins",
                        "fight: the end",
                    }))
        << output;

    // The first hit's picture: the spark, drawn additively, over player 2's red shirt.
    const std::vector<std::string> pictures = linesContaining(output, "fight: hit picture written, spark at 630 150 ");
    ASSERT_EQ(pictures.size(), 1u) << output;
    int r = 0, g = 0, b = 0;
    ASSERT_EQ(std::sscanf(pictures[0].c_str(), "fight: hit picture written, spark at 630 150 (%d, %d, %d)", &r, &g, &b), 3)
        << pictures[0];
    EXPECT_EQ(r, 255) << pictures[0];
    EXPECT_GE(g, 160) << pictures[0];  // the shirt alone is (220, 80, 40)
    EXPECT_GE(b, 90) << pictures[0];
    EXPECT_GT(fs::file_size(fs::path(root.path()) / "bin" / "fight-hit.png"), 0u);
    EXPECT_EQ(readText(fs::path(root.path()) / "bin" / "fight-result.txt"), "winner P1\nloser P2\nhealth 2 0\n");

    const CapturedFrame frame(root.path() + "/last-frame.bin");
    ASSERT_EQ(frame.width, 960);
    ASSERT_EQ(frame.height, 640);
    const Rgb blue{40, 80, 220}, red{220, 80, 40}, skin{240, 200, 160}, sky{30, 30, 46}, floor{70, 110, 60};
    const Rgb gold{240, 200, 40}, spent{120, 20, 20};
    EXPECT_EQ(frame.at(450, 110), blue);  // player 1's shirt as drawn
    EXPECT_EQ(frame.at(570, 110), red);   // player 2's, through the T-colour table
    EXPECT_EQ(frame.at(450, 240), skin);
    EXPECT_EQ(frame.at(570, 240), skin);  // the knocked-out head's face is back after the slip
    EXPECT_EQ(frame.at(10, 400), sky);
    EXPECT_EQ(frame.at(10, 50), floor);
    EXPECT_EQ(frame.at(100, 608), gold);   // player 1 at two of three
    EXPECT_EQ(frame.at(300, 608), spent);
    EXPECT_EQ(frame.at(800, 608), spent);  // player 2 at none

    // The five mistakes, each with its place and the script line that made it; the bout above
    // went on after each.
    const std::string main = readText(fs::path(root.path()) / "Data" / "main.py");
    expectScriptLine(output, "<class 'Exception'>: ShaderSprite::SetSimplePal_PyTuple_Check: found 8 of 9 integers",
                     scriptLineOf(main, "glove.SetSimplePal("));
    expectScriptLine(output,
                     "fighter.c2b, PlayAnimation: found movement 'uppercut', expected a movement of fighter (idle, punch, "
                     "block), py stack:",
                     scriptLineOf(main, "PlayAnimation(\"uppercut\")"));
    expectScriptLine(output, "CEffect3D init failed!: gaurd.gfx, py stack:", scriptLineOf(main, "filename=\"gaurd.gfx\""));
    const std::string gfxMistake =
        "/Resources/ko.gfx, line 9, key '8cAGM': found 'x900' (read as hexadecimal 2304), expected a decimal integer";
    EXPECT_EQ(occurrencesOf(output, gfxMistake), 1u) << output;
    EXPECT_LT(output.find(gfxMistake), output.find("fight: P1 wins")) << output;
    expectScriptLine(output, gfxMistake + ", py stack:", scriptLineOf(main, "filename=\"ko.gfx\""));
    expectScriptLine(output,
                     "ChangeDisplayWithIndex: found index 2, expected -1 to 1 (bone 'head' has 2 displays): the bone "
                     "shows none, py stack:",
                     scriptLineOf(main, "ChangeDisplayWithIndex(2, True)"));
}

INSTANTIATE_TEST_SUITE_P(Intervals, FightGameEndToEnd, ::testing::Values("", "0.25"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).empty() ? std::string("DefaultInterval")
                                                                    : std::string("QuarterSecond");
                         });

}  // namespace
}  // namespace apptest
