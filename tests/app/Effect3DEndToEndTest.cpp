// The real program loads CEffect3D nodes for a game script that waits for their OnAsyncDone.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// One sprite emitter drawing spark.png with the additive render style.
const char* const kSparkEffect =
    "7\n2 ZitCUE 1 obb 400 400 400 200 100 200\n1\n2\nspark 0 add\n6\n  8LObDM 1\n  8cAGM 1200 1800\n"
    "  e4G7eH 40 70\n  lXnAzB 48 48\n  v5lSxF 40 40\n  E4FOlA 1 40 0 10\n4\n  t5WokE 0 1800 60 120\n"
    "  sT52lA 0 1800 -20 20\n  FKRq1H 0 1500 255 220 120 255 80 40\n  rTfHHE 0 1500 255 0\n";

// An effect whose resource the cache already holds ready is complete inside InitWithFile; with
// EnableAsync it still reports OnAsyncDone once, on a later frame, with the stored argument.
TEST(Effect3DEndToEnd, AnAsyncEffectWhoseResourceIsCachedStillReportsItsCompletion) {
    GameRoot root;
    const std::string resources = root.path() + "/Resources/";
    std::filesystem::create_directories(resources + "rs");
    std::ofstream(resources + "spark.gfx") << kSparkEffect;
    std::ofstream(resources + "rs/add") << "2 1 5 2 0 8 0 0\n";
    ASSERT_EQ(std::system(("convert -size 8x8 xc:white PNG32:'" + resources + "spark.png'").c_str()), 0);
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string(kEventHelper) + R"(
import C_object as C
frames = 0
calling = False
keep = []
class Waiting(C.CEffect3D):
    def OnAsyncDone(self, *values):
        event('done at frame %d with %s, inside the call %s' % (frames, values, calling))
def Start():
    C.CDisplayLinkDirector.GetInstance().RunWithScene(C.CScene())
    keep.append(C.CEffect3D(filename='spark.gfx', reversed=0))
def Loop(time):
    global frames, calling
    frames += 1
    if frames == 3:
        waiting = Waiting()
        waiting.EnableAsync(True, 7)
        calling = True
        event('init %s at frame %d, loop %s' % (waiting.InitWithFile('spark.gfx', reversed=0), frames,
                                                waiting.IsLoop()))
        calling = False
        keep.append(waiting)
    return 1 if frames >= 8 else 0
)");
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output << result.engineLog;
    EXPECT_EQ(root.events(), (std::vector<std::string>{"init 1 at frame 3, loop 1",
                                                       "done at frame 4 with (7,), inside the call False"}));
}

}  // namespace
}  // namespace apptest
