// The real program serves CArmature: armature files whose displays nest too deep (an armature
// naming itself, a chain past the limit) build at once, each with its one error line.
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/armature/C2BFixtures.h"

namespace apptest {
namespace {

const char* const kNestingGame = R"(
import os
import C_object as C

def depth(armature):
    levels = 0
    while armature is not None:
        levels += 1
        node = armature.GetBone('b').GetDisplayRenderNode()
        armature = node if isinstance(node, C.CArmature) else None
    return levels

def Start():
    m = C.CArmatureDataManager.GetInstance()
    m.AddArmatureFileInfo(os.path.abspath('../Resources/nest.c2b'))
    for name in ('self', 'c0'):
        a = C.CArmature(name)
        event('%s built %s type %d' % (name, a.GetName(), a.GetBone('b').GetDisplayRenderNodeType()))

def Loop(time):
    return 1
)";

TEST(ArmatureEndToEnd, ArmaturesNestedTooDeepBuildAtOnceWithTheirErrorLine) {
    GameRoot root;
    std::vector<std::pair<std::string, std::string>> armatures = {{"self", "self"}};
    for (int i = 0; i <= 16; ++i) armatures.emplace_back("c" + std::to_string(i), "c" + std::to_string(i + 1));
    const armature::test::Bytes file = armature::test::nestingFile(armatures);
    std::ofstream(root.path() + "/Resources/nest.c2b", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kNestingGame);
    // Each level once cost four times the one below: the self-nesting file took over a minute.
    const RunResult result = root.run({}, {}, 20);
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(root.events(), (std::vector<std::string>{"self built self type 1", "c0 built c0 type 1"}))
        << result.output << result.engineLog;
    const std::vector<std::string> errors = linesContaining(result.engineLog, "nests deeper than 16 armatures");
    ASSERT_EQ(errors.size(), 2u) << result.engineLog;
    EXPECT_NE(errors[0].find("Armature \"self\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("Armature \"c16\""), std::string::npos) << errors[1];
    EXPECT_EQ(linesContaining(result.output, "Traceback").size(), 0u) << result.output;
}

}  // namespace
}  // namespace apptest
