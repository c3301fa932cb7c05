// A frame interval of 0 asks for frames as fast as the loop runs: the game goes on, drawing a
// frame at every pass, and the interval is kept as the loop's 1 ms pass.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

TEST(FrameIntervalEndToEnd, AnIntervalOfZeroRunsTheFramesWithoutAnError) {
    GameRoot root;
    root.writeGame(R"(
import C_object as C
director = C.CDisplayLinkDirector.GetInstance()
def Start():
    director.SetAnimationInterval(0)
    event('frames a second: %d' % round(1 / director.GetAnimationInterval()))
    director.RunWithScene(C.CScene())
frames = []
def Loop(time):
    frames.append(time)
    if len(frames) < 30:
        return 0
    event('drew %d frames' % len(frames))
    return 1
)");
    const RunResult result = runToCleanEnd(root);
    EXPECT_EQ(root.events(), (std::vector<std::string>{"frames a second: 1000", "drew 30 frames"})) << result.output;
    EXPECT_EQ(result.output.find("Traceback"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace apptest
