// The guide's gfx example over a background: the sparks show over the dark blue layer with
// SetGlobalZ(1), and neither without that line nor without the spark file's colour line.
#include <string>
#include <vector>

#include "tests/app/DocsExamples.h"

namespace apptest {
namespace {

// Warm pixels above the effect, looked for until two seconds of running time have passed.
const std::string kWatch = std::string(kWindowColours) + R"(
import sparkover
def Start():
    sparkover.Start()
def warm(colour):
    r, g, b = int(colour[0:2], 16), int(colour[2:4], 16), int(colour[4:6], 16)
    return r >= 100 and r >= g >= b
def Loop(seconds):
    colour = window_colours()
    seen = [colour(x, y) for x in range(400, 561, 4) for y in range(210, 400, 4)]
    if any(warm(c) for c in seen):
        event('warm sparks over the sky')
        return 1
    if seconds > 2:
        event('only %s' % sorted(set(seen)))
        return 1
    return 0
)";

TEST_F(DocsExamples, SparksOverABackgroundLayerShowWithAGlobalZAndAColour) {
    EXPECT_EQ(run(kWatch), (std::vector<std::string>{"warm sparks over the sky"}));

    root.writeScript("sparkover.py", withoutLine(examples.at("Data/sparkover.py"), "    sparks.SetGlobalZ(1)"));
    EXPECT_EQ(runAgain(kWatch, {}), (std::vector<std::string>{"only ['1e1e2e']"}));

    root.writeScript("sparkover.py", examples.at("Data/sparkover.py"));
    std::string spark = examples.at("Resources/spark.gfx");
    spark = withoutLine(spark, "  FKRq1H ");
    spark.replace(spark.find("\n4\n"), 3, "\n3\n");  // the unit list one entry shorter
    std::ofstream(std::filesystem::path(root.path()) / "Resources" / "spark.gfx", std::ios::binary) << spark;
    EXPECT_EQ(runAgain(kWatch, {}), (std::vector<std::string>{"only ['1e1e2e']"}));
}

}  // namespace
}  // namespace apptest
