// Mistakes a game's author makes in a gfx effect file, loaded by the real program: a number
// that is not one, a key the lists do not know and a count larger than its list each log one
// line naming the file, the line and the key, once per load, and the effect loads as before.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// One sprite emitter drawing spark.png; the life key (8cAGM) is on line 8, the unit list's
// count on line 13.
std::string spark(const std::string& emitterCount, const std::string& life, const std::string& interval,
                  const std::string& unitCount) {
    return "7\n2 ZitCUE 1 obb 400 400 400 200 100 200\n1\n2\nspark 0 add\n" + emitterCount + "\n  8LObDM 1\n  " + life +
           "\n  e4G7eH " + interval + " 70\n  lXnAzB 48 48\n  v5lSxF 40 40\n  E4FOlA 1 40 0 10\n" + unitCount +
           "\n  t5WokE 0 1800 60 120\n  sT52lA 0 1800 -20 20\n  FKRq1H 0 1500 255 220 120 255 80 40\n"
           "  rTfHHE 0 1500 255 0\n";
}

struct Case {
    const char* file;
    std::string text;
    std::vector<std::string> lines;  // after "<file>, "
};

std::vector<Case> cases() {
    return {
        {"clean.gfx", spark("6", "8cAGM 1200 1800", "40", "4"), {}},
        {"hex.gfx", spark("6", "8cAGM x1800 1800", "40", "4"),
         {"line 8, key '8cAGM': found 'x1800' (read as hexadecimal 6144), expected a decimal integer"}},
        {"letter.gfx", spark("6", "8cAGM 1200 1800", "4O", "4"),
         {"line 9, key 'e4G7eH': found '4O', expected an integer"}},
        {"key.gfx", spark("6", "8cAGN 1200 1800", "40", "4"),
         {"line 8: found key '8cAGN' as entry 2 of 6 of the emitter list, expected a key of the emitter list "
          "(a mistyped key, or a count larger than the list)"}},
        {"count.gfx", spark("60", "8cAGM 1200 1800", "40", "4"),
         {"line 13: found key '4' as entry 7 of 60 of the emitter list, expected a key of the emitter list "
          "(a mistyped key, or a count larger than the list)"}},
        {"short.gfx", spark("6", "8cAGM 1200 1800", "40", "5"),
         {"line 17: found the end of the file after 4 of 5 entries of the unit list, expected 1 more (or a smaller "
          "count)"}},
    };
}

// Each file is asked for twice; the cache reads it once. The effects then run for a while.
const char* const kGame = R"(
import C_object as C
import C_extend
keep = []
frames = 0

def Start():
    scene = C.CScene()
    for name in FILES:
        for load in range(2):
            effect = C.CEffect3D(filename=name, reversed=0)
            scene.AddChild(effect)
            keep.append(effect)
        event('%s loop %s' % (name, effect.IsLoop()))
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)

def Loop(seconds):
    global frames
    frames += 1
    return 1 if frames == 30 else 0
)";

TEST(GfxFileMistakesEndToEnd, EachMistakeLogsOneLineNamingTheFileTheLineAndTheKey) {
    GameRoot root;
    const fs::path resources = fs::path(root.path()) / "Resources";
    fs::create_directories(resources / "rs");
    std::ofstream(resources / "rs" / "add") << "2 1 5 2 0 8 0 0\n";
    fs::copy_file(fs::path(ZQ_SOURCE_ROOT) / "sample" / "Resources" / "spark.png", resources / "spark.png");
    std::string files = "FILES = [";
    std::vector<std::string> events;
    for (const Case& c : cases()) {
        std::ofstream(resources / c.file, std::ios::binary) << c.text;
        files += std::string("'") + c.file + "', ";
        events.push_back(std::string(c.file) + " loop 1");
    }
    root.writeGame(files + "]\n" + kGame);
    const RunResult result = runToCleanEnd(root);
    EXPECT_EQ(root.events(), events) << result.output;
    for (const Case& c : cases()) {
        std::vector<std::string> expected;
        for (const std::string& line : c.lines) expected.push_back(std::string(c.file) + ", " + line);
        EXPECT_EQ(linesContaining(result.output, std::string(c.file) + ", "), expected) << c.file << result.output;
    }
    EXPECT_EQ(linesContaining(result.output, "Traceback").size(), 0u) << result.output;
}

}  // namespace
}  // namespace apptest
