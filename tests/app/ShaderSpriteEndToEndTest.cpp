// The real program serves CShaderSprite, CShaderSpriteFrame and the node's shader-state getter:
// a script applies effects, reads their answers and failures back, and bakes two shaded sprites
// into a render texture whose saved pixels ImageMagick decodes.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// Runs the real program on scripts that put shader effects on sprites, then compares the events
// the scripts wrote, the lines the engine logged and the pixels it drew. The first game takes one
// sprite through its setters and getters in a fixed order, where an answer can depend on the state
// an earlier call left, and bakes two more sprites into a 32x16 texture saved as shot.png. That
// picture is converted to raw bytes once the run has ended. The later tests build a game around
// broken fragment shaders and check the wording and the number of the failure lines.
const char* const kShaderSpriteGame = R"(
import os
import C_object as C
frames = 0
keep = []

def raised(call):
    try:
        call()
    except TypeError as e:
        return 'TypeError ' + str(e)
    return 'nothing'

def saved(name):
    event('saved ' + name)

def Start():
    scene = C.CScene()
    empty = C.CShaderSprite.CreateWithFile()
    event('empty %s %s' % (type(empty).__name__, empty.GetContentSize()))
    s = C.CShaderSprite.CreateWithFile('solid.png')
    event('sprite %s %s grey %d' % (type(s).__name__, s.GetContentSize(), s.IsGrey()))
    event('material %s' % s.GetMaterialObj())
    s.SetHSL(True)
    event('hsl %s' % (s.GetHSL(),))
    s.SetHSL(True, 30, -20, 10)
    event('hsl %s' % (s.GetHSL(),))
    m = s.GetMaterialObj()
    event('same material %d %s' % (m is s.GetMaterialObj(), type(m).__name__))
    s.SetBlur(True)
    event('blur %s hsl %s' % (m.GetBlur(), s.GetHSL()))
    s.SetLight(20)
    event('light %d' % m.GetLight())
    shared = C.CMaterialObj2D()
    s.SetMaterialObj(shared)
    event('set material %d' % (s.GetMaterialObj() is shared))
    s.SetMaterialObj(None)
    event('removed %s grey %d' % (s.GetMaterialObj(), s.IsGrey()))
    event('pal project %s %s %s' % (s.SetPalProject((5,), 'act'), s.SetPalProject((1, 2, 3, 4), 'act'),
                                     s.SetPalProject(5, 'act')))
    event('clear pal %s' % s.ClearPalProject('act'))
    event('set pal %s' % s.SetPal(list(range(36)), 'pal36', 'mask.png'))
    event('set pal 35: %s' % raised(lambda: s.SetPal(list(range(35)), 'pal35', 'mask.png')))
    event('simple off %s' % s.SetSimplePal(False, None))
    event('simple short: %s' % raised(lambda: s.SetSimplePal(True, (1, 2))))
    event('simple text: %s' % raised(lambda: s.SetSimplePal(True, (1, 2, 3, 4, 5, 6, 7, 8, 'x'))))
    event('instance: %s' % raised(lambda: s.SetInstanceRender(True, None)))
    event('instance list %s' % s.UpdateInstanceMatrixs([(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1)], False))
    event('code: %s' % raised(lambda: s.SetCustomShaderCode(5)))
    event('code %s' % s.SetCustomShaderCode('unknown'))
    event('load %d' % s.LoadZQ2DPalProject('missing.pal'))
    event('regions %s %s' % (s.SetZQ2DPalProject(1, 2), raised(lambda: s.SetZQ2DPalProject('a'))))
    event('regions empty %s' % s.SetZQ2DPalProject())
    event('shader state %s %s' % (type(s.GetShaderState()).__name__, s.GetShaderState() is s.GetShaderState()))
    m.SetCustomShaderCode('nope')

    f = C.CShaderSpriteFrame(s.GetTexture(), 0, 0, 4, 4)
    f.SetAnimOffset(1, 2)
    f.SetIsKeyFrame(1)
    f.SetFrameDescription('first')
    f.SetPalTexture(None)
    framed = C.CShaderSprite.CreateWithSpriteFrame(f)
    event('frame %s %s %s' % (type(f).__name__, f.GetRect(), framed.GetContentSize()))

    grey = C.CShaderSprite.CreateWithFile('solid.png')
    grey.SetGrey(True)
    grey.SetPos(8, 8)
    lit = C.CShaderSprite.CreateWithFile('solid.png')
    lit.SetLight(16)
    lit.SetPos(24, 8)
    rt = C.CRenderTexture(32, 16)
    rt.BeginWithClear(0, 0, 0, 255)
    grey.Visit()
    lit.Visit()
    rt.End()
    event('save %d' % rt.SaveToFile(os.path.abspath('../shot.png'), True, callFunc=C.CCallFunc(saved, 'shot.png')))
    scene.AddChild(rt)
    keep.extend([scene, s, empty, shared, f, framed, grey, lit, rt])
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)

def Loop(time):
    global frames
    frames += 1
    return 1 if frames > 5 else 0
)";

TEST(ShaderSpriteEndToEnd, AScriptDrivesShaderSpritesAndTheirFrames) {
    GameRoot root;
    // The single quotes keep the shell from reading the parentheses of rgb() as its own syntax.
    // The colour has three different channels, so a grey or a brightened result can be told from
    // the plain picture.
    ASSERT_EQ(std::system(("convert -size 8x8 'xc:rgb(200,100,50)' PNG32:'" + root.path() + "/Resources/solid.png'")
                              .c_str()),
              0);
    root.writeScript("init.py", "");
    // The game text calls event() without defining it, so the helper's text has to stand before
    // it. The import on the first line needs the empty init.py written above.
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kShaderSpriteGame);
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The list is compared whole, so order matters as well as text. The material is None until the
    // first effect is set, blur turns the HSL answer back to zeros, and a None material takes the
    // effect away again. SetPalProject takes a tuple of one but answers 0 for a tuple of four or a
    // bare number, without raising. The last event comes from the save's callback, which has to
    // run before Loop ends the game on its sixth call.
    EXPECT_EQ(root.events(),
              (std::vector<std::string>{
                  "empty CShaderSprite (0.0, 0.0)",
                  "sprite CShaderSprite (8.0, 8.0) grey 0",
                  "material None",
                  "hsl (1, 0, 0, 0)",
                  "hsl (1, 30, -20, 10)",
                  "same material 1 CMaterialObj2D",
                  "blur (1, 4.0, 3.0) hsl (0, 0, 0, 0)",
                  "light 1",
                  "set material 1",
                  "removed None grey 0",
                  "pal project 1 0 0",
                  "clear pal None",
                  "set pal 1",
                  "set pal 35: TypeError SetPal: the colour values must be 36 integers",
                  "simple off 1",
                  "simple short: TypeError ShaderSprite::SetSimplePal_PyTuple_Check: found 2 of 9 integers",
                  "simple text: TypeError ShaderSprite::SetSimplePal_ParseTuple",
                  "instance: TypeError SetInstanceRender: second parameter must be a list.",
                  "instance list None",
                  "code: TypeError ShaderSprite::SetCustomShaderCode",
                  "code None",
                  "load -1",
                  "regions 0 TypeError SetZQ2DPalProject: argument 1 is not an integer",
                  "regions empty 1",
                  "shader state CShaderState False",
                  "frame CShaderSpriteFrame (0.0, 0.0, 4.0, 4.0) (4.0, 4.0)",
                  "save 1",
                  "saved shot.png",
              }))
        << result.output << result.engineLog;
    // The load that answered -1 must also leave a line in the log, and exactly one.
    EXPECT_EQ(linesContaining(result.engineLog, "ERROR: Failed to Load CPalProjectRes:missing.pal, package:").size(), 1u)
        << result.engineLog;
    // Of the three SetZQ2DPalProject calls, the one with (1, 2) answers 0, the one with text
    // raises and the empty one answers 1; together they may log this line once.
    EXPECT_EQ(linesContaining(result.engineLog, "ERROR: setZQ2DPalProject not exist PalProject").size(), 1u);
    // The name nope was set on the material object the script still held after the sprite had let
    // go of it, so this line shows that such a material still looks its shader code up.
    EXPECT_EQ(linesContaining(result.engineLog, "do not exist shaderCode cache key:nope").size(), 1u);

    // Top-down: the grey sprite over 4..12, the lit one over 20..28, black between.
    const std::string shot = root.path() + "/shot.png", raw = root.path() + "/shot.rgba";
    // Raw RGBA at 8 bits has no header, so a pixel's place in the file follows from its
    // coordinates alone.
    ASSERT_EQ(std::system(("convert '" + shot + "' -depth 8 rgba:'" + raw + "'").c_str()), 0);
    std::ifstream in(raw, std::ios::binary);
    const std::vector<unsigned char> pixels((std::istreambuf_iterator<char>(in)), {});
    // Four bytes for each of 32 x 16 pixels make 2048. This has to stop the test on a mismatch,
    // because the lambda below indexes the bytes without a range check.
    ASSERT_EQ(pixels.size(), 32u * 16 * 4);
    // Compares the four channels of one pixel and allows each to be off by 2, which leaves room
    // for rounding while drawing. For (24, 8) the first byte is (8 * 32 + 24) * 4 = 1120.
    auto near = [&](int x, int y, std::vector<int> want) {
        const unsigned char* p = &pixels[std::size_t(y * 32 + x) * 4];
        for (int i = 0; i < 4; ++i)
            if (std::abs(int(p[i]) - want[std::size_t(i)]) > 2) return false;
        return true;
    };
    // The grey value agrees with the weights 0.2126, 0.7152 and 0.0722 on (200, 100, 50): 42.5 +
    // 71.5 + 3.6 is about 118.
    EXPECT_TRUE(near(8, 8, {118, 118, 118, 255}));
    // The lit colour is twice the picture's: 400 is cut to 255, then 200 and 100.
    EXPECT_TRUE(near(24, 8, {255, 200, 100, 255}));
    // Halfway between the sprites only the clear colour may show, so neither of them has spread
    // beyond its own 8 pixels.
    EXPECT_TRUE(near(16, 8, {0, 0, 0, 255}));
}

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

// The undeclared name stands on the third line of this text, which is the line number the compile
// test expects.
const char* const kCompileFailure =
    "varying vec2 v_uv;\nvoid main() {\n    gl_FragColor = texture2D(CC_Texture0, v_uv) + nosuch;\n}\n";
// Compiles, but has no main to link.
const char* const kLinkFailure = "varying vec2 v_uv;\nvoid paint() {\n    gl_FragColor = texture2D(CC_Texture0, v_uv);\n}\n";
// Shared by the generated script and the expected traceback, so the two cannot drift apart. It
// passes the shader by variable name, which keeps the shader text out of the traceback.
const char* const kStateLine = "state = C.CShaderState.CreateFromSource(VERTEX, fragment)";

// A shader sprite for each fragment source, drawn with it over ten frames.
std::string brokenShaderGame(const std::vector<std::string>& fragments) {
    std::string script = R"(
import C_object as C
frames = 0
keep = []
VERTEX = """attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_uv;
void main() { gl_Position = CC_MVPMatrix * a_position; v_uv = a_texCoord; }
"""
FRAGMENTS = [
)";
    // The fragment starts right behind the opening quotes; a line break there would move each
    // shader line number up by one. The literal is an ordinary Python string, so a fragment with a
    // backslash or triple quotes would change the script.
    for (const std::string& fragment : fragments) script += "    \"\"\"" + fragment + "\"\"\",\n";
    // The states are made inside Start, so its name stands in the traceback, and keep holds
    // sprites and states after Start has returned. Ten frames give a message repeated at each draw
    // the chance to show up more than once.
    return script + R"(]

def Start():
    scene = C.CScene()
    for fragment in FRAGMENTS:
        sprite = C.CShaderSprite.CreateWithFile('solid.png')
        sprite.SetPos(100, 100)
        scene.AddChild(sprite)
        )" + kStateLine + R"(
        sprite.SetCustomEffect(True, state)
        keep.extend([sprite, state])
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)

def Loop(seconds):
    global frames
    frames += 1
    return 1 if frames == 10 else 0
)";
}

// The caller owns the root, because the texts it expects afterwards contain root.path().
RunResult runBrokenShaders(GameRoot& root, const std::string& script) {
    // ASSERT_EQ returns without a value and would not compile in a function that returns a
    // RunResult, so a failed convert is recorded here and the run goes on.
    EXPECT_EQ(std::system(("convert -size 8x8 'xc:rgb(200,100,50)' PNG32:'" + root.path() + "/Resources/solid.png'")
                              .c_str()),
              0);
    root.writeScript("init.py", "");
    root.writeScript("main.py", script);
    return runToCleanEnd(root);
}

// The compiler's line is the source's own (line 3, not the one after the engine's preamble),
// the failure names the script line that made the state, and the pass skipped at every frame
// says so once.
TEST(ShaderSpriteEndToEnd, AShaderThatDoesNotCompileNamesItsLineAndTheScriptLineOnce) {
    GameRoot root;
    const std::string script = brokenShaderGame({kCompileFailure});
    const RunResult result = runBrokenShaders(root, script);
    EXPECT_EQ(linesContaining(result.output, "nosuch"),
              (std::vector<std::string>{"Engine: 0:3(47): error: `nosuch' undeclared"}))
        << result.output;
    // The path is spelt with bin/.. in it, just as the program prints it. Python's traceback form
    // strips the source line and indents it by four spaces, although it is indented by eight in
    // the script.
    const std::string failed = "ERROR:CShaderState shader compile failed!, py stack:\n: Recent Traceback:  File \"" +
                               root.path() + "/bin/../Data/main.py\", line " +
                               std::to_string(scriptLineOf(script, kStateLine)) + ", in Start\n    " + kStateLine +
                               "\n";
    // The search is for the whole block, so its lines must follow each other with nothing in
    // between.
    EXPECT_NE(result.output.find(failed), std::string::npos) << result.output;
    EXPECT_EQ(linesContaining(result.output, "should not exist empty programState"),
              (std::vector<std::string>{"ShaderSpriteMatObj should not exist empty programState, you should check whose "
                                        "tex:" + root.path() + "/bin/../Resources/solid.png Sprite"}))
        << result.output;
}

// A failed compile or link is no GL error of its own: its GL line gives no code (0x0000 named
// an error that was not there). A program id stands as {id}.
TEST(ShaderSpriteEndToEnd, AShaderThatFailsGivesNoGLErrorCodeWhereThereIsNone) {
    GameRoot root;
    const RunResult result = runBrokenShaders(root, brokenShaderGame({kCompileFailure, kLinkFailure}));
    std::vector<std::string> found;
    // Each line is taken as a copy because it may be rewritten below.
    for (std::string line : linesContaining(result.output, "ERROR_GL")) {
        // The text searched for is 9 characters long, so the id begins at id + 9. A line ending in
        // "program: 7" becomes "program: {id}", while one with more text after the number stays as
        // it is and fails the comparison. The size check is needed because an empty rest has no
        // non-digit either and would pass for an id.
        const std::size_t id = line.find("program: ");
        if (id != std::string::npos && line.size() > id + 9 &&
            line.find_first_not_of("0123456789", id + 9) == std::string::npos)
            line = line.substr(0, id + 9) + "{id}";
        found.push_back(line);
    }
    EXPECT_EQ(found, (std::vector<std::string>{"ERROR_GL:shader compile error.", "ERROR_GL:Failed to link program: {id}"}))
        << result.output;
}

}  // namespace
}  // namespace apptest
