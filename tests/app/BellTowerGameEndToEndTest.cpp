// The bell tower (sample/games/belltower) run as it stands, on the recording sound-engine layer
// (ZQ_SOUND_ENGINE=record) beside C_audio's music on OpenAL's null device: at the default
// interval and at 0.25 s it reads its XML tower, lays the bells out through the region quadtree,
// rings five rounds through the sound engine (what the engine was told, the end-of-event
// callbacks), turns the rung bells gold, clips its log, writes its picture, and each of its five
// mistakes names its call or file, where, and the script line, and the game goes on.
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

const fs::path kGame = fs::path(ZQ_SOURCE_ROOT) / "sample" / "games" / "belltower";

// The game's scripts and hand-written files, and the tune its asset script makes.
void layOut(GameRoot& root) {
    for (const char* script : {"init.py", "main.py", "tower.py", "panel.py"})
        root.writeScript(script, readText(kGame / "Data" / script));
    for (const char* file : {"level.xml", "annex.xml"})
        fs::copy_file(kGame / "Resources" / file, fs::path(root.path()) / "Resources" / file);
    const std::string make = "python3 '" + (kGame / "make_assets.py").string() + "' '" + root.path() + "/Resources'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
}

// How many lines of the text end with the tail.
std::size_t linesEndingWith(const std::string& text, const std::string& tail) {
    std::size_t count = 0;
    for (const std::string& line : linesContaining(text, tail))
        count += line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
    return count;
}

const std::vector<std::string> kBells = {"大钟 Great Bell", "小钟 Little Bell", "晨钟 Morning Bell", "暮鼓 Evening Drum"};
constexpr int kRounds = 5;

class BellTowerGame : public ::testing::TestWithParam<Interval> {};

TEST_P(BellTowerGame, RingsItsBellsThroughTheSoundEngineAndNamesEachMistake) {
    GameRoot root;
    layOut(root);
    root.separateStreams();
    const RunResult result = root.run({{"ZQ_SOUND_ENGINE", "record"},
                                       {"ALSOFT_DRIVERS", "null"},
                                       {"BELLTOWER_ROUNDS", std::to_string(kRounds)},
                                       {"BELLTOWER_INTERVAL", GetParam().value}},
                                      {}, 240);
    ASSERT_FALSE(result.timedOut) << result.stdoutText << result.stderrText;
    ASSERT_EQ(result.exitCode, 0) << result.stdoutText << result.stderrText;
    const std::string& out = result.stdoutText;
    const std::string& err = result.stderrText;
    const std::string& log = result.engineLog;

    // The XML tower, its names counted in characters, and the quadtree's tiles.
    EXPECT_EQ(linesStarting(out, "belltower: tile "),
              (std::vector<std::string>{"belltower: tile 大钟 Great Bell at 257 257, 13 characters, shown as 大钟",
                                        "belltower: tile 小钟 Little Bell at 129 385, 14 characters, shown as 小钟",
                                        "belltower: tile 晨钟 Morning Bell at 1 385, 15 characters, shown as 晨钟",
                                        "belltower: tile 暮鼓 Evening Drum at 1 257, 15 characters, shown as 暮鼓"}))
        << out;
    EXPECT_EQ(linesStarting(out, "belltower: started "),
              std::vector<std::string>{std::string("belltower: started at an interval of ") + GetParam().shown +
                                       " s, music playing 1, 1.00 s long"})
        << out;
    EXPECT_EQ(linesStarting(out, "belltower: Bells.bnk loaded"),
              std::vector<std::string>{"belltower: Bells.bnk loaded, id 1816070892 result 1"})
        << out;
    EXPECT_EQ(linesStarting(out, "belltower: the wall"),
              std::vector<std::string>{"belltower: the wall nearest the listener at 4.0 14.0 0.0"})
        << out;

    // What the sound engine was told: the banks, each bell at its place with its metal, the state.
    for (const char* call : {"AK: SoundEngine::LoadBank(Init.bnk,-1 -> id 3849858826) -> 1",
                             "AK: SoundEngine::LoadBankAsync(Bells.bnk,-1 -> id 1816070892) -> 1",
                             "AK: SoundEngine::SetDefaultListeners([1]) -> 1",
                             "AK: SoundEngine::RegisterGameObj(100,大钟 Great Bell) -> 1",
                             "AK: SoundEngine::SetPosition(100,0 12 4,0 0 1,0 1 0) -> 1",
                             "AK: SoundEngine::SetPosition(101,-3 9 2,0 0 1,0 1 0) -> 1",
                             "AK: SoundEngine::SetPosition(102,3 9 2,0 0 1,0 1 0) -> 1",
                             "AK: SoundEngine::SetPosition(103,0 3 -2,0 0 1,0 1 0) -> 1",
                             "AK: SoundEngine::SetSwitch(2473969246,47221013,100) -> 1",
                             "AK: SoundEngine::SetSwitch(2473969246,1859188355,101) -> 1",
                             "AK: SoundEngine::SetSwitch(2473969246,2058049674,103) -> 1",
                             "AK: SoundEngine::SetState(1737926756,1011622525) -> 1"})
        EXPECT_EQ(linesEndingWith(log, call), 1u) << call << "\n" << log;
    // Every bell rung in every round, its end called back before the next is posted.
    std::vector<std::string> rings, rungs;
    for (int round = 0; round < kRounds; ++round)
        for (std::size_t bell = 0; bell < kBells.size(); ++bell) {
            const int playing = round * 5 + static_cast<int>(bell) + 1;
            const int emitter = 100 + static_cast<int>(bell);
            rings.push_back("belltower: ring " + kBells[bell] + ", playing id " + std::to_string(playing));
            rungs.push_back("belltower: rung " + kBells[bell] + ", emitter " + std::to_string(emitter) + ", callback 1");
            EXPECT_EQ(linesEndingWith(log, "AK: SoundEngine::PostEvent(1945722105," + std::to_string(emitter) +
                                               ",1,callback,0,0) -> " + std::to_string(playing)),
                      1u)
                << log;
        }
    EXPECT_EQ(linesStarting(out, "belltower: ring "), rings) << out;
    EXPECT_EQ(linesStarting(out, "belltower: rung "), rungs) << out;
    EXPECT_LT(out.find(rungs[0]), out.find(rings[1])) << out;

    // The picture: every bell gold, the log's top row mark inside the clip and the one scrolled
    // past its top edge cut away, the window's own colour elsewhere; the file is written.
    std::vector<std::string> pixels;
    for (const std::string& bell : kBells) pixels.push_back("belltower: pixel " + bell + " (255, 210, 60, 255)");
    pixels.push_back("belltower: pixel log top (255, 140, 0, 255)");
    pixels.push_back("belltower: pixel above log (24, 24, 40, 255)");
    pixels.push_back("belltower: pixel back (24, 24, 40, 255)");
    EXPECT_EQ(linesStarting(out, "belltower: pixel "), pixels) << out;
    EXPECT_EQ(readText(fs::path(root.path()) / "bin" / "belltower.png").substr(0, 8), "\x89PNG\r\n\x1a\n");

    // The five mistakes, each with the script line that made it; the game went on after each.
    const std::string main = readText(kGame / "Data" / "main.py");
    const std::string mainFile = "File '" + root.path() + "/bin/../Data/main.py', line ";
    const std::string mainTrace = "File \"" + root.path() + "/bin/../Data/main.py\", line ";
    auto line = [&](const char* mark) { return std::to_string(scriptLineOf(main, mark)); };
    // 1: the great bell registered twice.
    EXPECT_EQ(linesContaining(err, "WWISEERROR_RG: goid=100 exist!").size(), 1u) << err;
    EXPECT_NE(err.find("WWISEERROR: RegisterGameObj Trace:Recent Traceback:  " + mainTrace + line("# mistake 1") +
                       ", in banks_loaded"),
              std::string::npos)
        << err;
    // 2 and 3: wrong arguments, named with the call, the script line and what was wrong.
    EXPECT_EQ(linesContaining(err, "CSoundEngine_SetPosition, called at " + mainFile + line("# mistake 2") +
                                       " ,in 'banks_loaded': <class 'TypeError'>: function takes exactly 10 "
                                       "arguments (4 given)")
                  .size(),
              1u)
        << err;
    EXPECT_EQ(linesContaining(err, "CSoundEngine_SetSwitch, called at " + mainFile + line("# mistake 3") +
                                       " ,in 'banks_loaded': <class 'TypeError'>: 'str' object cannot be "
                                       "interpreted as an integer")
                  .size(),
              1u)
        << err;
    // 4: an event posted to an emitter never registered, once a round.
    EXPECT_EQ(linesContaining(err, "WWISEERROR: PostEvent goid=1010, not exist!").size(),
              static_cast<std::size_t>(kRounds))
        << err;
    EXPECT_EQ(occurrencesOf(err, "WWISEERROR: PostEvent Trace:Recent Traceback:"), static_cast<std::size_t>(kRounds))
        << err;
    EXPECT_EQ(occurrencesOf(err, mainTrace + line("# mistake 4") + ", in end_round"),
              static_cast<std::size_t>(kRounds))
        << err;
    // 5: the annex's XML with a bell left open: the file, its line, then the script line.
    EXPECT_EQ(linesContaining(err, "XmlDocument: annex.xml: Error=XML_ERROR_MISMATCHED_ELEMENT ErrorID=14 (0xe) "
                                   "Line number=4: XMLElement name=bell")
                  .size(),
              1u)
        << err;
    EXPECT_NE(err.find("ERROR:XmlDocument_LoadFile:annex.xml failed!, py stack:\n: Recent Traceback:  " + mainTrace +
                       line("# mistake 5") + ", in Start"),
              std::string::npos)
        << err;
    EXPECT_EQ(linesStarting(out, "belltower: annex.xml left out"),
              std::vector<std::string>{"belltower: annex.xml left out (it does not load)"})
        << out;
    EXPECT_EQ(linesStarting(out, "belltower: round "),
              (std::vector<std::string>{"belltower: round 1 rung", "belltower: round 2 rung", "belltower: round 3 rung",
                                        "belltower: round 4 rung", "belltower: round 5 rung"}))
        << out;
}

INSTANTIATE_TEST_SUITE_P(Intervals, BellTowerGame, gameIntervals(), intervalName);

}  // namespace
}  // namespace apptest
