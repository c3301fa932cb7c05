// The real program puts every line of a shader's compile failure on the error output, one after
// the other, and names the script line of a CShaderSprite.CreateWithFile that fails, telling a
// missing picture from a broken one.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// Checks where the engine's failure lines go and in what order, with the program's two output
// streams captured apart. One test draws a sprite whose shader does not compile and looks for the
// compiler's line and the engine's block on the error stream; the other loads a missing and a
// truncated picture. Both build the script as a string first, because the line number expected in
// the traceback is worked out from that same string.
const char* const kStateLine = "state = C.CShaderState.CreateFromSource(VERTEX, FRAGMENT)";

TEST(ShaderSpriteErrorLinesEndToEnd, EveryLineOfACompileFailureGoesToTheErrorOutputTogether) {
    GameRoot root;
    // Has to come before the run: the checks below read stdoutText and stderrText separately,
    // which says nothing once the streams are mixed.
    root.separateStreams();
    ASSERT_EQ(std::system(("convert -size 8x8 'xc:rgb(200,100,50)' PNG32:'" + root.path() + "/Resources/solid.png'").c_str()),
              0);
    const std::string script = std::string(kEventHelper) + R"(
import C_object as C
VERTEX = """attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_uv;
void main() { gl_Position = CC_MVPMatrix * a_position; v_uv = a_texCoord; }
"""
FRAGMENT = """varying vec2 v_uv;
void main() {
    gl_FragColor = texture2D(CC_Texture0, v_uv) + nosuch;
}
"""
keep = []
frames = 0
def Start():
    scene = C.CScene()
    sprite = C.CShaderSprite.CreateWithFile('solid.png')
    )" + kStateLine + R"(
    sprite.SetCustomEffect(True, state)
    scene.AddChild(sprite)
    keep.extend([sprite, state])
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
def Loop(seconds):
    global frames
    frames += 1
    return 1 if frames == 10 else 0
)";
    root.writeScript("init.py", "");
    root.writeScript("main.py", script);
    const RunResult result = runToCleanEnd(root);
    // The compiler's own lines, then the engine's, the last naming the script line.
    const std::string compiler = "Engine: 0:3(47): error: `nosuch' undeclared\n";
    // One string for several lines, so the match fails if any other output comes between them. The
    // traceback's line number counts from the top of the whole script, including the helper text
    // in front.
    const std::string block = "ERROR_GL:shader compile error.\n"
                              "engine: ERROR: Failed to compile fragment shader\n"
                              "ERROR:CShaderState shader compile failed!, py stack:\n: Recent Traceback:  File \"" +
                              root.path() + "/bin/../Data/main.py\", line " +
                              std::to_string(scriptLineOf(script, kStateLine)) + ", in Start\n    " + kStateLine + "\n";
    // The sprite stays in the scene for ten frames, yet the compiler may be heard only once.
    EXPECT_EQ(occurrencesOf(result.stderrText, compiler), 1u) << result.stderrText;
    EXPECT_EQ(occurrencesOf(result.stderrText, block), 1u) << result.stderrText;
    // If the compiler's line were absent, find would give npos and this would fail; an absent
    // block is caught by the count above.
    EXPECT_LT(result.stderrText.find(compiler), result.stderrText.find(block)) << result.stderrText;
    // Nothing of the failure may be repeated on the standard output, not even in part.
    for (const char* word : {"compile", "nosuch", "ERROR"})
        EXPECT_EQ(occurrencesOf(result.stdoutText, word), 0u) << word << "\n" << result.stdoutText;
}

// A missing picture and one that is there but cut off: each failed CreateWithFile answers None
// and names its file and its script line; only the missing one is called missing.
TEST(ShaderSpriteErrorLinesEndToEnd, CreateWithFileOfAMissingOrBrokenPictureNamesTheScriptLine) {
    GameRoot root;
    root.separateStreams();
    const std::string resources = root.path() + "/Resources/";
    ASSERT_EQ(std::system(("convert -size 8x8 xc:red PNG32:'" + resources + "whole.png'").c_str()), 0);
    {
        std::ifstream whole(resources + "whole.png", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(whole)), {});
        // Keeping the first half leaves the PNG signature in place, so the file still begins like
        // a picture but ends too early. The temporary stream is closed at the end of this
        // statement, before the program runs.
        std::ofstream(resources + "broken.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    // This text is both the script's statement and the source line expected in the traceback, so
    // it has to stay on one line. A None answer is formatted into the event as the word None.
    const std::string missingLine = "event('missing %s' % C.CShaderSprite.CreateWithFile('no_such.png'))";
    const std::string brokenLine = "event('broken %s' % C.CShaderSprite.CreateWithFile('broken.png'))";
    const std::string script = std::string(kEventHelper) + "import C_object as C\ndef Start():\n    " + missingLine +
                               "\n    " + brokenLine + "\ndef Loop(seconds):\n    return 1\n";
    root.writeScript("init.py", "");
    root.writeScript("main.py", script);
    const RunResult result = runToCleanEnd(root);
    // The second event shows that the first failure raised nothing and Start went on.
    EXPECT_EQ(root.events(), (std::vector<std::string>{"missing None", "broken None"}));
    // Builds the traceback tail for one of the two calls, with the line number looked up in the
    // script.
    auto stack = [&](const std::string& line) {
        return ", py stack:\n: Recent Traceback:  File \"" + root.path() + "/bin/../Data/main.py\", line " +
               std::to_string(scriptLineOf(script, line)) + ", in Start\n    " + line + "\n";
    };
    EXPECT_EQ(occurrencesOf(result.stderrText, "Sprite::initWithFile failed, :no_such.png not exist\n"
                                               "ERROR:ShaderSprite_CreateWithFile:no_such.png failed!" +
                                                   stack(missingLine)),
              1u)
        << result.stderrText;
    EXPECT_EQ(occurrencesOf(result.stderrText, "Sprite::initWithFile failed, :broken.png is there but is no picture "
                                               "that could be read\n"
                                               "ERROR:ShaderSprite_CreateWithFile:broken.png failed!" +
                                                   stack(brokenLine)),
              1u)
        << result.stderrText;
    // The wording for a missing file must not appear for one that exists.
    EXPECT_EQ(occurrencesOf(result.stderrText, "broken.png not exist"), 0u) << result.stderrText;
}

}  // namespace
}  // namespace apptest
