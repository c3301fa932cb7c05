// What the real program logs about the files a script makes sprites from: a 3D, 9- or 3-slice
// sprite whose file gives nothing is named with the script line that asked; an OBJ model's
// material without a diffuse texture is named with its model file; the OBJ reader's notes on
// what it settles alone come as warnings, the faces it drops as errors; and an ordinary textured
// model, as a public one comes, loads with no line at all.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"
#include "tests/app/TexturedModelText.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

const char* const kSquare = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n";

// As 3ds Max writes them: every material gives both d and Tr; "plain" has no texture.
const char* const kMaxObj = "# 3ds Max Wavefront OBJ Exporter\nmtllib max.mtl\n";
const char* const kMaxFaces = "g hull\nusemtl hull\nf 1/1/1 2/2/1 3/3/1\ng plain\nusemtl plain\nf 1/1/1 3/3/1 4/4/1\n";
const char* const kMaxMtl =
    "# 3ds Max Wavefront OBJ Exporter v0.97b\n"
    "newmtl hull\n\tNs 10.0000\n\tNi 1.5000\n\td 1.0000\n\tTr 0.0000\n\tTf 1.0000 1.0000 1.0000\n\tillum 2\n"
    "\tKa 0.5880 0.5880 0.5880\n\tKd 0.5880 0.5880 0.5880\n\tKs 0 0 0\n\tmap_Ka red.png\n\tmap_Kd red.png\n\n"
    "newmtl plain\n\tNs 10.0000\n\td 1.0000\n\tTr 0.0000\n\tKd 0.8 0.8 0.8\n";

// As Blender writes them, with a texture.
const char* const kBlenderObj = "# Blender v2.93 OBJ File\nmtllib blender.mtl\no Plane\n";
const char* const kBlenderFaces = "usemtl Material\ns off\nf 1/1/1 2/2/1 3/3/1 4/4/1\n";
const char* const kBlenderMtl =
    "# Blender MTL File: 'None'\n# Material Count: 1\n\nnewmtl Material\nNs 323.999994\nKa 1.000000 1.000000 "
    "1.000000\nKd 0.800000 0.800000 0.800000\nKs 0.500000 0.500000 0.500000\nKe 0.000000 0.000000 0.000000\n"
    "Ni 1.450000\nd 1.000000\nillum 2\nmap_Kd red.png\n";

struct Case {
    const char* call;  // a statement of Start: its sprite is shown for a few frames
    const char* file;  // what the lines of the case name
    std::vector<std::string> errors;    // every stderr line naming the file
    std::vector<std::string> warnings;  // every stdout line naming the file
};

int lineOf(const std::string& script, const std::string& text) {
    const std::size_t at = script.find(text);
    return at == std::string::npos ? -1 : 1 + static_cast<int>(std::count(script.begin(), script.begin() + at, '\n'));
}

std::vector<std::string> linesNaming(const std::string& text, const std::string& file) {
    std::vector<std::string> lines;
    for (const std::string& line : linesContaining(text, file))
        if (line.find("Traceback") == std::string::npos && line.find("    ") != 0) lines.push_back(line);
    return lines;
}

TEST(CreationErrorLinesEndToEnd, EachLineNamesItsFileAndTheScriptLineOrComesAsAWarning) {
    GameRoot root;
    const fs::path models = fs::path(root.path()) / "Resources" / "models";
    fs::create_directories(models);
    ASSERT_EQ(std::system(("convert -size 4x4 xc:red PNG32:'" + (models / "red.png").string() + "'").c_str()), 0);
    std::ofstream(models / "max.obj") << kMaxObj << kSquare << kMaxFaces;
    std::ofstream(models / "max.mtl") << kMaxMtl;
    std::ofstream(models / "blender.obj") << kBlenderObj << kSquare << kBlenderFaces;
    std::ofstream(models / "blender.mtl") << kBlenderMtl;
    // A face of two corners, which the reader drops.
    std::ofstream(models / "dropped.obj") << kBlenderObj << kSquare << kBlenderFaces << "f 1/1/1 2/2/1\n";
    // Text models, a member a line: one cut off before its parts, one whose last index is past its
    // four vertices, one whose node names a mesh part the meshes lack, one of a version that is none;
    // and an animation file, which has no materials.
    fs::copy_file(models / "red.png", models / "skin.png");
    std::string square = texturedSquareText();
    for (std::size_t at = square.find("], "); at != std::string::npos; at = square.find("], ", at)) square.replace(at, 3, "],\n");
    std::ofstream(models / "cut.c3t") << square.substr(0, square.find("\"parts\""));
    std::string past = square;
    past.replace(past.find("0, 2, 3]"), 8, "0, 2, 9]");
    std::ofstream(models / "past.c3t") << past;
    std::string lid = square;
    lid.replace(lid.find("\"meshpartid\": \"box\""), 19, "\"meshpartid\": \"lid\"");
    std::ofstream(models / "lid.c3t") << lid;
    std::string version = square;
    version.replace(version.find("\"1.10\""), 6, "\"one\"");
    std::ofstream(models / "version.c3t") << version;
    std::ofstream(models / "clip.c3t") << R"({"version": "1.10", "animations": [{"id": "bob", "maxFrame": 30, "bones": []}]})";

    const std::string full = root.path() + "/bin/../Resources/models/";
    const std::string mesh = " engine\\3d\\CCMesh engine::MeshProxy::refreshDiffuseTextureProxyForRenderpass";
    const std::string reader = " engine/3d/CCBundle3D engine::Bundle3D::loadObj";
    const Case cases[] = {
        {"sprite = C.CSprite3D('no_such.obj')",
         "no_such.obj",
         {"ERROR_RES: [no_such.obj] [Loading] 3d initWithFile failed! engine/3d/CCSprite3D "
          "engine::Sprite3D::initDataFromFile",
          "CSprite3D init failed!: no_such.obj, py stack:"},
         {}},
        {"sprite = C.CScale9Sprite.CreateWithImageName('no_such9.png')",
         "no_such9.png",
         {"ERROR_RES: [no_such9.png] [Loading] addImageEX texture file not exist! CCTextureCache "
          "engine::TextureCache::addImageEX",
          "Sprite::initWithFile failed, :no_such9.png not exist",
          "ERROR:Scale9Sprite_CreateWithImageName:no_such9.png failed!, py stack:"},
         {}},
        // The pieces are files named by the one given: the first missing one is named.
        {"sprite = C.CScale9Sprite.CreateWithRepeatFile('no_rep.png')",
         "no_rep",
         {"ERROR_RES: [no_repTL.png] [Loading] addImageEX texture file not exist! CCTextureCache "
          "engine::TextureCache::addImageEX",
          "Sprite::initWithFile failed, :no_repTL.png not exist",
          "ERROR:Scale9Sprite_CreateWithRepeatFile:no_rep.png failed!, py stack:"},
         {}},
        {"sprite = C.CScale3Sprite.CreateWithImageName('no_such3.png', True)",
         "no_such3.png",
         {"ERROR_RES: [no_such3.png] [Loading] addImageEX texture file not exist! CCTextureCache "
          "engine::TextureCache::addImageEX",
          "Sprite::initWithFile failed, :no_such3.png not exist",
          "ERROR:Scale3Sprite_CreateWithImageName:no_such3.png failed!, py stack:"},
         {}},
        {"sprite = C.CSprite3D('models/max.obj')",
         "max.obj",
         {"ERROR_RES: [models/max.obj] [Other] not find diffuse texture, use default texture instead! (material "
          "'plain')" + mesh},
         {"WARNING_RES: [" + full + "max.obj] [Parsing] Bundle3D::loadObj: Both `d` and `Tr` parameters defined for "
          "\"hull\". Use the value of `d` for dissolve (line 6 in .mtl.)" + reader,
          "WARNING_RES: [" + full + "max.obj] [Parsing] Bundle3D::loadObj: Both `d` and `Tr` parameters defined for "
          "\"plain\". Use the value of `d` for dissolve (line 18 in .mtl.)" + reader}},
        {"sprite = C.CSprite3D('models/blender.obj')", "blender.obj", {}, {}},
        // Not there: the two lines of a missing file, and no word of the reader.
        {"sprite = C.CSprite3D('models/gone.c3t')",
         "gone.c3t",
         {"ERROR_RES: [models/gone.c3t] [Loading] 3d initWithFile failed! engine/3d/CCSprite3D "
          "engine::Sprite3D::initDataFromFile",
          "CSprite3D init failed!: models/gone.c3t, py stack:"},
         {}},
        // There but broken: the reader says what it found where, before the same two lines.
        {"sprite = C.CSprite3D('models/cut.c3t')",
         "cut.c3t",
         {full + "cut.c3t, line 2, column 1 (byte 399): found the end of the file, expected a member name in quotes, py stack:",
          "ERROR_RES: [models/cut.c3t] [Loading] 3d initWithFile failed! engine/3d/CCSprite3D "
          "engine::Sprite3D::initDataFromFile",
          "CSprite3D init failed!: models/cut.c3t, py stack:"},
         {}},
        {"sprite = C.CSprite3D('models/version.c3t')",
         "version.c3t",
         {full + "version.c3t, key 'version': found 'one', expected a version such as \"0.7\", py stack:",
          "ERROR_RES: [models/version.c3t] [Loading] 3d initWithFile failed! engine/3d/CCSprite3D "
          "engine::Sprite3D::initDataFromFile",
          "CSprite3D init failed!: models/version.c3t, py stack:"},
         {}},
        // An animation file given for a model.
        {"sprite = C.CSprite3D('models/clip.c3t')",
         "clip.c3t",
         {full + "clip.c3t, key 'materials': found no such key, expected an array of the model's materials, py stack:",
          "ERROR_RES: [models/clip.c3t] [Loading] 3d initWithFile failed! engine/3d/CCSprite3D "
          "engine::Sprite3D::initDataFromFile",
          "CSprite3D init failed!: models/clip.c3t, py stack:"},
         {}},
        {"sprite = C.CSprite3D('models/past.c3t')",
         "past.c3t",
         {"ERROR_RES: [" + full + "past.c3t] [Parsing] warning: Failed to read meshdata: indices (part 'box': index 9, "
          "entry 6 of 6, is past the mesh's 4 vertices) engine/3d/CCBundle3D engine::Bundle3D::loadMeshDatasJson",
          "ERROR_RES: [models/past.c3t] [Loading] 3d initWithFile failed! engine/3d/CCSprite3D "
          "engine::Sprite3D::initDataFromFile",
          "CSprite3D init failed!: models/past.c3t, py stack:"},
         {}},
        // Loads, without the part; the line names the script line that asked.
        {"sprite = C.CSprite3D('models/lid.c3t')",
         "lid.c3t",
         {full + "lid.c3t, node 'crate': found mesh part 'lid', expected a part of the file's meshes (box), py stack:"},
         {}},
        {"sprite = C.CSprite3D('models/dropped.obj')",
         "dropped.obj",
         {"ERROR_RES: [" + full + "dropped.obj] [Parsing] Bundle3D::loadObj: Degenerated face found" + reader},
         {}},
    };
    std::string script = std::string("import init\n") + kEventHelper + R"(
import C_object as C
scene = C.CScene()
keep = []
frames = 0
def show(sprite):  # a CSprite3D whose file failed stays a wrapper of nothing
    keep.append(sprite)
    try:
        scene.AddChild(sprite)
    except TypeError:
        pass
def Start():
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
)";
    for (const Case& c : cases) script += std::string("    ") + c.call + "\n    show(sprite)\n";
    script += "def Loop(seconds):\n    global frames\n    frames += 1\n    return 1 if frames == 10 else 0\n";
    root.writeScript("init.py", "");
    root.writeScript("main.py", script);
    root.separateStreams();
    const RunResult result = runToCleanEnd(root);

    // A material without a texture is no file to look for.
    EXPECT_EQ(linesContaining(result.stderrText, "ERROR_RES: [] "), std::vector<std::string>{}) << result.stderrText;
    const std::string caller = "\n: Recent Traceback:  File \"" + root.path() + "/bin/../Data/main.py\", line ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(linesNaming(result.stderrText, c.file), c.errors) << result.stderrText;
        EXPECT_EQ(linesNaming(result.stdoutText, c.file), c.warnings) << result.stdoutText;
        // A line that names the script names the line that asked.
        for (const std::string& line : c.errors) {
            if (line.find("py stack:") == std::string::npos) continue;
            const std::string stack =
                line + caller + std::to_string(lineOf(script, c.call)) + ", in Start\n    " + c.call + "\n";
            EXPECT_NE(result.stderrText.find(stack), std::string::npos) << stack << "\nin\n" << result.stderrText;
        }
    }
}

}  // namespace
}  // namespace apptest
