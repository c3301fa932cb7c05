// The guide's dropped call: a CCallFunc of the method of a CBone the script did not keep calls
// nothing, the one of a kept CBone hides its sun.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/DocsExamples.h"

namespace apptest {
namespace {

TEST_F(DocsExamples, ACallOfTheMethodOfABoneNotKeptIsDropped) {
    const std::filesystem::path sample = std::filesystem::path(ZQ_SOURCE_ROOT) / "sample" / "Resources";
    for (const char* file : {"walker.c2b", "walker.plist", "frames.png"})
        std::filesystem::copy_file(sample / file, std::filesystem::path(root.path()) / "Resources" / file);
    const std::vector<std::string> events = run(std::string(kWindowColours) + R"(
import dropped
def Start():
    dropped.Start()
shown = []
def Loop(seconds):
    colour = window_colours()
    if colour(660, 326) == 'f6c020' and not shown:
        shown.append('the right sun, then')
    if (not shown or colour(660, 326) != '000000') and seconds < 30:
        return 0
    event('%s after %s: left %s, right %s' % (shown, 'half a second' if seconds >= 0.5 else 'less',
                                             colour(300, 326), colour(660, 326)))
    return 1
)");
    EXPECT_EQ(events, (std::vector<std::string>{"['the right sun, then'] after half a second: left f6c020, right 000000"}));
}

}  // namespace
}  // namespace apptest
