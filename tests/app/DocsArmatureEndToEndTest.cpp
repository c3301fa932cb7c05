// The guide's armature example on the sample's walker: the swing's start, its frame event and its
// loop come in order, and the second walker's sun is recoloured while the first keeps its gold.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/DocsExamples.h"

namespace apptest {
namespace {

TEST_F(DocsExamples, TwoWalkersOfOneFileSwingAndStandWithTheirOwnColours) {
    const std::filesystem::path sample = std::filesystem::path(ZQ_SOURCE_ROOT) / "sample" / "Resources";
    for (const char* file : {"walker.c2b", "walker.plist", "frames.png"})
        std::filesystem::copy_file(sample / file, std::filesystem::path(root.path()) / "Resources" / file);
    const std::vector<std::string> events = run(std::string(kWindowColours) + R"(
import walkers
def Start():
    walkers.Start()
def Loop(seconds):
    if len(walkers.heard) < 3 and seconds < 30:
        return 0
    colour = window_colours()
    event('%s; left %s, right %s' % (walkers.heard[:3], colour(300, 326), colour(660, 320)))
    return 1
)");
    EXPECT_EQ(events, (std::vector<std::string>{
                          "['start swing', 'tick on arm at frame 20', 'loop swing']; left f6c020, right 20c0f6"}));
}

}  // namespace
}  // namespace apptest
