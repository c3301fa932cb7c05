// The real program serves CMaterialObj from C_object at start-up: a game script builds a
// material, reads it back, gets its refusals as TypeErrors and its missing-map line with the
// script's stack in the engine log.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

TEST(MaterialEndToEnd, ScriptsBuildMaterialsFromCObject) {
    GameRoot root;
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + R"(
import C_object
def clear_env(material):
    material.SetEnvDualParaboloidMap(None, 0.5)
def Start():
    m = C_object.CMaterialObj()
    m.SetMetallicParams(0.25, 0.5)
    m.SetOutlineEffect(1, 0.5, 1, 2, 3, 1, type=1)
    event('read:%s %d %s' % (m.GetMetallicParams()[:3], m.GetStencilBufferFlag(), m.GetNextMaterialObj()))
    try:
        m.SetDiffuseMode(1.5)
    except TypeError as e:
        event('refused:' + str(e).split(':')[0])
    clear_env(m)
def Loop(time):
    return 1
)");
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::string> events = root.events();
    ASSERT_EQ(events.size(), 2u) << result.output << result.engineLog;
    EXPECT_EQ(events[0], "read:(0.25, 0.5, None) 254 None");
    EXPECT_EQ(events[1], "refused:SetDiffuseMode");
    const std::size_t line = result.engineLog.find("You set a null tex in MaterialObj::setEnvDualParaboloidMap");
    ASSERT_NE(line, std::string::npos) << result.engineLog;
    EXPECT_NE(result.engineLog.find("in clear_env", line), std::string::npos) << result.engineLog;
}

}  // namespace
}  // namespace apptest
