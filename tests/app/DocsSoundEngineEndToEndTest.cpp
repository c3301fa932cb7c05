// The guide's sound-engine example (bells.py) as it stands and with the slips its notes name:
// what it prints with a sound device and without one, and the lines each slip logs with its
// script line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/DocsExamples.h"
#include "tests/audio/SoundFixtures.h"

namespace apptest {
namespace {

// Starts the example and ends once it has printed its last line (the frame bound ends a run
// that lost its callback).
const std::string kBellsGame = std::string(kPrintedLines) + R"(
import bells
frames = 0
def Start():
    bells.start()
def Loop(seconds):
    global frames
    frames += 1
    done = any(line.startswith(('ended on', 'no sound engine')) for line in sys.stdout.lines)
    return 1 if done or frames > 3000 else 0
)";

class DocsSoundEngine : public DocsExamples {
protected:
    // Runs the example (bells.py as given) on an OpenAL device or on none.
    std::vector<std::string> runBells(const std::string& script, bool withDevice) {
        root.writeScript("bells.py", script);
        const std::string config = audiotest::writeOpenAlConfig(folder.path(), folder.file("mixed.wav"), withDevice);
        return run(kBellsGame, {{"ALSOFT_CONF", config}});
    }
    std::string edited(const std::string& from, const std::string& to) {
        std::string text = examples.at("Data/bells.py");
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    }
    audiotest::TempFolder folder;
};

TEST_F(DocsSoundEngine, TheBellRingsAndItsEndIsCalledBackAsThePageShows) {
    EXPECT_EQ(runBells(examples.at("Data/bells.py"), true), pageLines(examples.at("bells.out")));
    EXPECT_TRUE(linesContaining(engineLog, "WWISEERROR").empty()) << engineLog;
}

TEST_F(DocsSoundEngine, WithoutADeviceTheBanksFailAndNothingCallsBack) {
    EXPECT_EQ(runBells(examples.at("Data/bells.py"), false), std::vector<std::string>{"no sound engine"});
    // The start-up is tried again on later frames, each time with its line.
    EXPECT_FALSE(linesContaining(engineLog, "WwiseEngine::init error=[AK::SoundEngine::Init() returned AKRESULT 2],0").empty())
        << engineLog;
    EXPECT_EQ(linesContaining(engineLog, "WWISEERROR: LoadBank:Init.bnk,2,3849858826").size(), 1u) << engineLog;
    const std::size_t trace = engineLog.find("WWISEERROR: LoadBank Trace:Recent Traceback:");
    ASSERT_NE(trace, std::string::npos) << engineLog;
    EXPECT_NE(engineLog.find("File \"" + root.path() + "/bin/../Data/bells.py\", line " +
                             std::to_string(scriptLineOf(examples.at("Data/bells.py"), "W.SoundEngine_LoadBank(")) +
                             ", in start",
                             trace),
              std::string::npos)
        << engineLog;
    // The bank loaded in the background fails alike.
    std::filesystem::remove(std::filesystem::path(root.path()) / "events.txt");
    EXPECT_EQ(runBells(edited("W.SoundEngine_LoadBank(\"Init.bnk\")", "W.SoundEngine_LoadBankAsync(\"Bells.bnk\", loaded)"),
                       false),
              std::vector<std::string>{"no sound engine"});
    EXPECT_EQ(linesContaining(engineLog, "WWISEERROR: LoadBankAsync:Bells.bnk,2,1816070892").size(), 1u) << engineLog;
}

// Each slip of the page's notes, made in the example: the lines it logs, and the example goes on
// to its end.
TEST_F(DocsSoundEngine, EachSlipLogsItsLineWithTheScriptLine) {
    const std::string file = root.path() + "/bin/../Data/bells.py";
    struct Slip {
        const char* from;
        const char* to;
        std::vector<std::string> lines;  // in the log, in order
    };
    const std::string setPosition = "W.SoundEngine_SetPosition(BELL, 0.0, 12.0, 4.0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.0)";
    const std::string post = "print(\"posted, playing id %d\"";
    const std::vector<Slip> slips = {
        {"W.SoundEngine_SetPosition(BELL, 0.0, 12.0, 4.0, 0.0, 0.0, 1.0, 0.0, 1.0, 0.0)",
         "W.SoundEngine_SetPosition(BELL, 0.0, 12.0, 4.0)",
         {"CSoundEngine_SetPosition, called at File '" + file + "', line " +
          std::to_string(scriptLineOf(examples.at("Data/bells.py"), setPosition)) +
          " ,in 'loaded': <class 'TypeError'>: function takes exactly 10 arguments (4 given)"}},
        {"W.SoundEngine_RegisterGameObj(BELL, \"bell\")", "pass",
         {"WWISEERROR: PostEvent goid=100, not exist!",
          "WWISEERROR: PostEvent Trace:Recent Traceback:  File \"" + file + "\", line " +
              std::to_string(scriptLineOf(examples.at("Data/bells.py"), post)) + ", in loaded"}},
        {"W.SoundEngine_RegisterGameObj(BELL, \"bell\")",
         "W.SoundEngine_RegisterGameObj(BELL, \"bell\"); W.SoundEngine_RegisterGameObj(BELL, \"bell\")",
         {"WWISEERROR_RG: goid=100 exist!", "WWISEERROR: RegisterGameObj Trace:Recent Traceback:"}},
        {"W.SoundEngine_LoadBankAsync(\"Bells.bnk\", loaded)",
         "W.SoundEngine_LoadBank(\"Init.bnk\"); W.SoundEngine_LoadBankAsync(\"Bells.bnk\", loaded)",
         {"WWISEWARNING: LoadBank:Init.bnk,69,3849858826"}},
    };
    for (const Slip& slip : slips) {
        SCOPED_TRACE(slip.to);
        std::filesystem::remove(std::filesystem::path(root.path()) / "events.txt");
        EXPECT_EQ(runBells(edited(slip.from, slip.to), true), pageLines(examples.at("bells.out")));
        std::size_t from = 0;
        for (const std::string& line : slip.lines) {
            const std::size_t at = engineLog.find(line, from);
            EXPECT_NE(at, std::string::npos) << line << "\n" << engineLog;
            from = at == std::string::npos ? from : at;
        }
    }
}

}  // namespace
}  // namespace apptest
