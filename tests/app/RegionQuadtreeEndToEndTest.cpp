// C_math.CRegionQuadtree as a script uses it: the corners it hands out, the same corner again for
// an id that holds one, and (0, 0) with or without a line when no region can be had.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

TEST(RegionQuadtreeEndToEnd, HandsOutCornersInsideThePaddingAndZeroWhenNoneCanBeHad) {
    GameRoot root;
    root.writeGame(R"(
import C_math
def Start():
    tree = C_math.CRegionQuadtree(256, 3)                     # 32-point cells, padding 1
    event('first %s again %s second %s' % (tree.GetRegion(1, 30, 30), tree.GetRegion(1, 5, 5), tree.GetRegion(2, 30, 30)))
    event('too large %s, then small %s' % (tree.GetRegion(3, 300, 300), tree.GetRegion(3, 30, 30)))
    full = C_math.CRegionQuadtree(64, 1)                      # four 32-point blocks
    event('full %s' % [full.GetRegion(i, 30, 30) for i in range(1, 6)])
    full.RemoveRegion(2)
    event('freed %s' % (full.GetRegion(9, 30, 30),))
def Loop(seconds):
    return 1
)");
    const RunResult result = runToCleanEnd(root);
    EXPECT_EQ(root.events(), (std::vector<std::string>{"first (225, 225) again (225, 225) second (193, 225)",
                                                        "too large (0, 0), then small (193, 193)",
                                                        "full [(33, 33), (1, 33), (1, 1), (33, 1), (0, 0)]",
                                                        "freed (1, 33)"}))
        << result.output;
    // Only the request larger than the area says so.
    EXPECT_EQ(linesContaining(result.engineLog, "ERROR_BUDDY: [allocBuddyFrame] [Creating] alloc error! length:512 > 256").size(),
              1u)
        << result.engineLog;
    EXPECT_EQ(linesContaining(result.engineLog, "ERROR_BUDDY").size(), 1u) << result.engineLog;
}

}  // namespace
}  // namespace apptest
