// The real program serves C_extend.GetEnabledParticle3DTotalNum: None before a scene runs, the
// live count of the running scene's enabled systems after.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

const char* const kCountGame = R"(
import C_object as C
import C_extend
frames = 0
keep = []

def Start():
    event('before a scene %r' % C_extend.GetEnabledParticle3DTotalNum())
    scene = C.CScene()
    keep.append(scene)
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)

def Loop(time):
    global frames
    frames += 1
    if frames == 3:
        event('running %r' % C_extend.GetEnabledParticle3DTotalNum())
    return 1 if frames >= 3 else 0
)";

TEST(Particle3DEndToEnd, TheLiveCountIsNoneOnlyWithoutARunningScene) {
    GameRoot root;
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kCountGame);
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(root.events(), (std::vector<std::string>{"before a scene None", "running 0"}))
        << result.output << result.engineLog;
}

}  // namespace
}  // namespace apptest
