// Mistakes a game's author makes in a gfx effect file, loaded by the real program: a number
// that is not one, a key the lists do not know and a count larger than its list each log one
// line naming the file, the line and the key, once per load, and the effect loads as before.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/FileMistakeCases.h"

namespace apptest {
namespace {

// One sprite emitter drawing block.png; the life key (8cAGM) is on line 8, the unit list's
// count on line 13.
std::string spark(const std::string& emitterCount, const std::string& life, const std::string& interval,
                  const std::string& unitCount) {
    return "7\n2 ZitCUE 1 obb 400 400 400 200 100 200\n1\n2\nblock 0 add\n" + emitterCount + "\n  8LObDM 1\n  " + life +
           "\n  e4G7eH " + interval + " 70\n  lXnAzB 48 48\n  v5lSxF 40 40\n  E4FOlA 1 40 0 10\n" + unitCount +
           "\n  t5WokE 0 1800 60 120\n  sT52lA 0 1800 -20 20\n  FKRq1H 0 1500 255 220 120 255 80 40\n"
           "  rTfHHE 0 1500 255 0\n";
}

std::vector<FileMistakeCase> cases() {
    return {
        {"clean.gfx", spark("6", "8cAGM 1200 1800", "40", "4"), {}, "loop 1"},
        {"hex.gfx", spark("6", "8cAGM x1800 1800", "40", "4"),
         {"line 8, key '8cAGM': found 'x1800' (read as hexadecimal 6144), expected a decimal integer"}, "loop 1"},
        {"letter.gfx", spark("6", "8cAGM 1200 1800", "4O", "4"),
         {"line 9, key 'e4G7eH': found '4O', expected an integer"}, "loop 1"},
        {"key.gfx", spark("6", "8cAGN 1200 1800", "40", "4"),
         {"line 8: found key '8cAGN' as entry 2 of 6 of the emitter list, expected a key of the emitter list "
          "(a mistyped key, or a count larger than the list)"},
         "loop 1"},
        {"count.gfx", spark("60", "8cAGM 1200 1800", "40", "4"),
         {"line 13: found key '4' as entry 7 of 60 of the emitter list, expected a key of the emitter list "
          "(a mistyped key, or a count larger than the list)"},
         "loop 1"},
        {"short.gfx", spark("6", "8cAGM 1200 1800", "40", "5"),
         {"line 17: found the end of the file after 4 of 5 entries of the unit list, expected 1 more (or a smaller "
          "count)"},
         "loop 1"},
    };
}

// Each file is asked for twice; the cache reads it once. The effects then run for a while.
const char* const kGame = R"(
import C_object as C
keep = []
frames = 0

def Start():
    scene = C.CScene()
    keep.append(scene)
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
    std::filesystem::create_directories(root.path() + "/Resources/rs");
    std::ofstream(root.path() + "/Resources/rs/add") << "2 1 5 2 0 8 0 0\n";
    expectFileMistakes(root, cases(), kGame, 1,
                       {"effect = C.CEffect3D(filename=name, reversed=0)"});
}

}  // namespace
}  // namespace apptest
