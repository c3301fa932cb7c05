// The real program's model readers log a broken file with the short source name the other
// resource lines carry, never the build machine's path.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/3d/Bundle3D.h"
#include "tests/app/GameRoot.h"
#include "tests/engine/3d/ModelFixtures.h"

namespace apptest {
namespace {

using engine::test3d::Bytes;

TEST(ModelReaderEndToEnd, ABrokenModelsLineNamesItsSourceBriefly) {
    GameRoot root;
    // One triangle whose last index is past the three vertices.
    const Bytes file = engine::test3d::c3bFile(
        0, 6,
        {{engine::Bundle3D::kMeshes, "mesh",
          engine::test3d::plainMeshSection(6, {{"VERTEX_ATTRIB_POSITION", 3}}, {0, 0, 0, 1, 0, 0, 0, 1, 0},
                                           {{"p", {0, 1, 3}}})}});
    std::ofstream(root.path() + "/Resources/broken.c3b", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + R"(
import C_object as C
keep = []
def Start():
    keep.append(C.CSprite3D('broken.c3b'))
def Loop(time):
    return 1
)");
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::string> lines = linesContaining(result.engineLog, "Failed to read meshdata: indices");
    ASSERT_EQ(lines.size(), 1u) << result.engineLog;
    const std::string ending = " [Parsing] warning: Failed to read meshdata: indices (part 'p': index 3, entry 3 of 3, "
                               "is past the mesh's 3 vertices) engine/3d/CCBundle3D engine::Bundle3D::loadMeshDatasBinary";
    EXPECT_NE(lines[0].find(ending), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find(".cpp"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace apptest
