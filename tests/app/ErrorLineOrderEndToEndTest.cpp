// What the real program prints while a script's call fails comes out before the call returns:
// each call stands between the script's print before it and its print after it, with every
// error line and stack line it logged between them, in the order they were logged.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

struct Case {
    std::string call;                 // a statement of Start
    std::vector<std::string> lines;  // printed between the prints around it; {stack} the call's stack line
};

// The lines between "<n> before" and "<n> after" of the output. The start-up's steps are
// ordinary lines, which the log worker writes when it comes to them (after the script's first
// print, on a busy machine) and the first error line brings out ahead of itself: they are left out.
std::vector<std::string> linesBetween(const std::string& output, int n) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line == std::to_string(n) + " after") return lines;
        if (inside && line.rfind("init:", 0) != 0) lines.push_back(line);
        if (line == std::to_string(n) + " before") inside = true;
    }
    return {"(no line '" + std::to_string(n) + " after')"};
}

TEST(ErrorLineOrderEndToEnd, AFailedCallsLinesComeBetweenThePrintsAroundIt) {
    const std::vector<Case> cases = {
        {"keep.append(C.CSprite3D('no_such.c3t'))",
         {"ERROR_RES: [no_such.c3t] [Loading] 3d initWithFile failed! engine/3d/CCSprite3D "
          "engine::Sprite3D::initDataFromFile",
          "CSprite3D init failed!: no_such.c3t, py stack:", ": Recent Traceback:  {stack}", ""}},
        {"keep.append(C.CSprite.CreateWithFile('no_such.png'))",
         {"ERROR_RES: [no_such.png] [Loading] addImageEX texture file not exist! CCTextureCache "
          "engine::TextureCache::addImageEX",
          "Sprite::initWithFile failed, :no_such.png not exist", "ERROR:Sprite_CreateWithFile:no_such.png failed!, py stack:",
          ": Recent Traceback:  {stack}", ""}},
        {"keep.append(C.CScaleTo(0.4, 1.2))",
         {"TypeError: function takes at least 3 positional arguments (2 given)", "<class 'Exception'>: ScaleTo",
          "stack:Recent Traceback:  {stack}", ""}},
        {"keep.append(C.CLabel.CreateWithTTF('hi', 'no_such.ttf', 24))",
         {"ERROR_RES: [no_such.ttf] [Loading] font file not found!, py stack:", ": Recent Traceback:  {stack}",
          " engine/2d/CCFontFreeType engine::FontFreeType::fileExists"}},
    };
    std::string script = std::string("import init\n") + R"(
import C_object as C
keep = []
frames = 0
def Start():
    scene = C.CScene()
    keep.append(scene)
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
)";
    for (std::size_t i = 0; i < cases.size(); ++i)
        script += "    print('" + std::to_string(i) + " before')\n    " + cases[i].call + "\n    print('" +
                  std::to_string(i) + " after')\n";
    script += "def Loop(seconds):\n    global frames\n    frames += 1\n    return 1 if frames == 3 else 0\n";
    GameRoot root;
    root.writeScript("init.py", "");
    root.writeScript("main.py", script);
    const RunResult result = runToCleanEnd(root);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].call);
        std::vector<std::string> expected;
        for (const std::string& line : cases[i].lines) {
            const std::size_t stack = line.find("{stack}");
            if (stack == std::string::npos) {
                expected.push_back(line);
                continue;
            }
            expected.push_back(line.substr(0, stack) + "File \"" + root.path() + "/bin/../Data/main.py\", line " +
                               std::to_string(scriptLineOf(script, cases[i].call)) + ", in Start");
            expected.push_back("    " + cases[i].call);
        }
        EXPECT_EQ(linesBetween(result.output, static_cast<int>(i)), expected) << result.output;
    }
}

}  // namespace
}  // namespace apptest
