// The guide's hand-written files read by the program as the page shows them: a mod extension
// file dressing a model with sparks.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/DocsExamples.h"

namespace apptest {
namespace {

void writeResource(GameRoot& root, const std::string& name, const std::string& text) {
    std::ofstream(std::filesystem::path(root.path()) / "Resources" / name, std::ios::binary) << text;
}

// Warm pixels above the crate, looked for until three seconds of running time have passed.
std::string watchAbove(const std::string& module) {
    return std::string(kPrintedLines) + kWindowColours + "import " + module + R"(
def Start():
    )" + module + R"(.Start()
def warm(colour):
    r, g, b = int(colour[0:2], 16), int(colour[2:4], 16), int(colour[4:6], 16)
    return r >= 100 and r >= g >= b
def Loop(seconds):
    colour = window_colours()
    seen = [colour(x, y) for x in range(420, 541, 4) for y in range(320, 440, 4)]
    if any(warm(c) for c in seen):
        event('warm sparks above the crate')
        return 1
    if seconds > 3:
        event('only %s' % sorted(set(seen)))
        return 1
    return 0
)";
}

TEST_F(DocsExamples, AModExtensionFilePutsItsSparksOnTheModel) {
    EXPECT_EQ(run(watchAbove("crate")),
              (std::vector<std::string>{"True", "1 1", "warm sparks above the crate"}))
        << output << engineLog;

    std::string bare = examples.at("Data/crate.py");
    for (const char* line : {"    dressing.Apply(", "    sparks = ", "    print(len(sparks)"}) bare = withoutLine(bare, line);
    root.writeScript("crate.py", bare);
    EXPECT_EQ(runAgain(watchAbove("crate"), {}), (std::vector<std::string>{"True", "only ['000000']"}));
}

// Each file's answer to InitWithFile and the list after Apply, then whether sparks show.
TEST_F(DocsExamples, ModExtensionFilesOfEachFormAnswerAsThePageSays) {
    struct Case {
        const char* text;
        std::vector<std::string> events;
    };
    const std::string mex = examples.at("Resources/crate.mex");
    const Case cases[] = {
        // A gfx file's name is no version.
        {"spark.gfx\n", {"False 0", "only ['000000']"}},
        // Started before Apply: playing, and not listed.
        {"8 0 1 Hx9ni 1 DgQMAF 1 spark.gfx 0 0.5 0 10 0 0 0 -1 0 0\n", {"True 0", "warm sparks above the crate"}},
        // A bone the cube lacks.
        {"8 0 1 Hx9ni 1 H2GAC 1 spark.gfx Bip01\n0 0.5 0 10 0 0 0 0 0 0\n", {"True 0", "only ['000000']"}},
    };
    const std::string check = R"(import C_object as C
import C_publicEx

scene = C.CScene()
crate = C.CSprite3D("cube.obj")
dressing = C_publicEx.CModEx()


def Start():
    crate.SetScale(100)
    crate.SetPos(480, 240, 0)
    scene.AddChild(crate)
    loaded = dressing.InitWithFile("crate.mex")
    dressing.Apply(crate)
    print(loaded, len(dressing.GetEffect3DList()))
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
)";
    root.writeScript("check.py", check);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeResource(root, "crate.mex", c.text);
        EXPECT_EQ(runAgain(watchAbove("check"), {}), c.events);
        const bool refused = c.events.front() == "False 0";
        EXPECT_EQ(output.find("ERROR_RES: [crate.mex] [Parsing] load file failed") != std::string::npos, refused)
            << output;
        EXPECT_EQ(output.find("CModEx init failed!: crate.mex, py stack:") != std::string::npos, refused) << output;
    }
    writeResource(root, "crate.mex", mex);
}

}  // namespace
}  // namespace apptest
