// A shader sprite recoloured by a colour table no loaded palette project holds (a table only
// added with AddPalProject, or a name never added) stays as it was: the call names the table and
// the script line that asked for it. Clearing says nothing.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

TEST(PalProjectLinesEndToEnd, ARecolourByATableNoProjectHoldsNamesItAndTheScriptLine) {
    GameRoot root;
    root.separateStreams();
    const std::string body = R"(
import C_object as C
def Start():
    sprite = C.CShaderSprite.CreateWithFile()
    C.CTColorManager.GetInstance().AddPalProject("shirt", "1,0,0", (0,) * 36)
    event('added %r' % sprite.SetPalProject((1,), "shirt"))
    event('unknown %r' % sprite.SetPalProject((1,), "nosuch"))
    sprite.ClearPalProject("shirt")
def Loop(seconds):
    return 1
)";
    root.writeGame(body);
    const RunResult result = root.run();
    ASSERT_EQ(result.exitCode, 0) << result.stderrText;
    EXPECT_EQ(root.events(), (std::vector<std::string>{"added 1", "unknown 1"}));
    std::ifstream in(root.path() + "/Data/main.py");
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* name : {"shirt", "nosuch"}) {
        const std::string line = std::string("ERROR: actName:") + name + " not exist! you may not LoadPalProject first!, py stack:";
        ASSERT_EQ(occurrencesOf(result.stderrText, line), 1u) << result.stderrText;
        const std::string after = result.stderrText.substr(result.stderrText.find(line), 400);
        const int called = scriptLineOf(script, std::string("SetPalProject((1,), \"") + name + "\")");
        EXPECT_NE(after.find("Data/main.py\", line " + std::to_string(called) + ","), std::string::npos) << after;
    }
    EXPECT_EQ(occurrencesOf(result.stderrText, "actName:"), 2u) << "ClearPalProject logs nothing";
}

}  // namespace
}  // namespace apptest
