// A 3D model's mistakes through the real program, each named where it stands and with the script
// line that asked: an OBJ face naming a vertex or normal past the file's (a triangle and a
// four-corner face alike fail the model), an .mtl picture that is not there, a batch's load of a
// missing or cut-off file, and an index list past what one mesh takes.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

void resource(GameRoot& root, const std::string& name, const std::string& text) {
    std::ofstream(root.path() + "/Resources/" + name, std::ios::binary) << text;
}

const char* const kSquare = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n";

struct Case {
    const char* call;                  // a statement of Start
    const char* file;                  // what the lines name
    std::vector<std::string> errors;   // every error line naming the file, the script's own aside
    const char* stackLine;             // the line the stack follows, or null
    const char* answer;                // what the call answered
};

TEST(ModelMistakeLinesEndToEnd, EachMistakeNamesItsPlaceAndTheScriptLine) {
    GameRoot root;
    resource(root, "tri.obj", std::string(kSquare) + "\n\nf 1 2 9\nf 1 3 4\n");
    resource(root, "quad.obj", std::string(kSquare) + "f 1 2 3 9\n\n");
    resource(root, "lid.obj", std::string(kSquare) + "vn 0 0 1\nf 1//1 2//1 3//2\n");
    resource(root, "crate.obj", "mtllib crate.mtl\n" + std::string(kSquare) +
                                              "vt 0 0\nvt 1 0\nusemtl wood\nf 1/1 2/2 3/2\n");
    resource(root, "crate.mtl", "# crates\nnewmtl wood\nKd 1 1 1\nmap_Kd no_such_texture.png\n");
    resource(root, "cut.c3t", "{\"version\": \"1.10\", \"meshes\": [");
    const std::string full = root.path() + "/bin/../Resources/";
    const std::string reader = " engine/3d/CCBundle3D engine::Bundle3D::loadObj";
    const std::string sprite = " engine/3d/CCSprite3D engine::Sprite3D::initDataFromFile";
    const Case cases[] = {
        {"answer = C.CSprite3D('tri.obj').GetID()",
         "tri.obj",
         {"ERROR_RES: [" + full + "tri.obj] [Parsing] Bundle3D::loadObj: line 7: found vertex 9 in a face, expected "
          "one of the 4 vertices of the file" + reader,
          "ERROR_RES: [tri.obj] [Loading] 3d initWithFile failed!" + sprite, "CSprite3D init failed!: tri.obj, py stack:"},
         "CSprite3D init failed!: tri.obj, py stack:",
         "0"},
        {"answer = C.CSprite3D('quad.obj').GetID()",
         "quad.obj",
         {"ERROR_RES: [" + full + "quad.obj] [Parsing] Bundle3D::loadObj: line 5: found vertex 9 in a face, expected "
          "one of the 4 vertices of the file" + reader,
          "ERROR_RES: [quad.obj] [Loading] 3d initWithFile failed!" + sprite, "CSprite3D init failed!: quad.obj, py stack:"},
         "CSprite3D init failed!: quad.obj, py stack:",
         "0"},
        {"answer = C.CSprite3D('lid.obj').GetID()",
         "lid.obj",
         {"ERROR_RES: [" + full + "lid.obj] [Parsing] Bundle3D::loadObj: line 6: found normal 2 in a face, expected "
          "one of the 1 normals of the file" + reader,
          "ERROR_RES: [lid.obj] [Loading] 3d initWithFile failed!" + sprite, "CSprite3D init failed!: lid.obj, py stack:"},
         "CSprite3D init failed!: lid.obj, py stack:",
         "0"},
        // The model loads, drawn with the default texture; the lines of the texture cache and the
        // mesh stay beside the new one.
        {"answer = C.CSprite3D('crate.obj').GetID() > 0",
         "no_such_texture.png",
         {"ERROR_RES: [" + full + "no_such_texture.png] [Loading] LoadTextureWithDefaultExt: file not found! "
          "Utils\\GlobalFunc LoadTextureWithDefaultExt",
          full + "crate.obj, crate.mtl line 4, material 'wood': found map_Kd no_such_texture.png, which is not there, "
                 "expected a picture file of the model's folder, py stack:"},
         "expected a picture file of the model's folder, py stack:",
         "True"},
        {"answer = C.CSprite3DBatchNode().InitWithFile('gone.c3t')",
         "gone.c3t",
         {"ERROR_RES: [gone.c3t] [Loading] Sprite3DBatchNode::initWithFile file not found! "
          "engine/3d/ZQSprite3DBatchNode engine::Sprite3DBatchNode::initWithFile",
          "CSprite3DBatchNode init failed!: gone.c3t, py stack:"},
         "CSprite3DBatchNode init failed!: gone.c3t, py stack:",
         "0"},
        {"answer = C.CSprite3DBatchNode().InitWithFile('cut.c3t')",
         "cut.c3t",
         {full + "cut.c3t, line 1, column 32 (byte 31): found the end of the file, expected a JSON value, py stack:",
          "CSprite3DBatchNode init failed!: cut.c3t, py stack:"},
         "CSprite3DBatchNode init failed!: cut.c3t, py stack:",
         "0"},
        // A 128 x 128 grid of squares: 16,641 vertices, 98,304 indices.
        {"answer = C.CSprite3D().InitWithMeshData(grid(128)[0], grid(128)[1], None)",
         "InitWithMeshData",
         {"CSprite3D.InitWithMeshData: found 98304 indices, expected at most 65535 (one mesh's index buffer), py stack:"},
         "expected at most 65535 (one mesh's index buffer), py stack:",
         "0"},
        // The most one mesh takes build.
        {"answer = C.CSprite3D().InitWithMeshData([0.0] * 15, [0, 1, 2] * 21845, None)", "found 65535", {}, nullptr,
         "1"},
    };
    std::string script = std::string(kEventHelper) + R"(
import C_object as C
def grid(n):  # (n + 1)^2 corners of x, y, z, u, v and two triangles a square
    corners = [v for y in range(n + 1) for x in range(n + 1) for v in (x, y, 0.0, 0.0, 0.0)]
    squares = [(y * (n + 1) + x) for y in range(n) for x in range(n)]
    return corners, [i for s in squares for i in (s, s + 1, s + n + 2, s, s + n + 2, s + n + 1)]
def Start():
    C.CDisplayLinkDirector.GetInstance().RunWithScene(C.CScene())
)";
    for (const Case& c : cases) script += std::string("    ") + c.call + "\n    event(answer)\n";
    script += "def Loop(seconds):\n    return 1\n";
    root.writeScript("init.py", "");
    root.writeScript("main.py", script);
    root.separateStreams();
    const RunResult result = runToCleanEnd(root);

    std::vector<std::string> answers;
    for (const Case& c : cases) answers.push_back(c.answer);
    EXPECT_EQ(root.events(), answers) << result.stderrText;
    const std::string caller = "\n: Recent Traceback:  File \"" + root.path() + "/bin/../Data/main.py\", line ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        std::vector<std::string> lines;
        for (const std::string& line : linesContaining(result.stderrText, c.file))
            if (line.rfind("    ", 0) != 0) lines.push_back(line);
        EXPECT_EQ(lines, c.errors) << result.stderrText;
        if (!c.stackLine) continue;
        const std::string stack = std::string(c.stackLine) + caller + std::to_string(scriptLineOf(script, c.call)) +
                                  ", in Start\n    " + c.call + "\n";
        EXPECT_EQ(occurrencesOf(result.stderrText, stack), 1u) << stack << "\nin\n" << result.stderrText;
    }
}

}  // namespace
}  // namespace apptest
