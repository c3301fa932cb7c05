// The real program serves CAnimSet from C_publicEx: a set file saved with CR LF line ends plays
// its states as the same file with LF ends does, and the window shows both.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// One sprite of red.png; state S1 places it low, S3 high and to the right (set coordinates).
const char* const kStatesSet =
    "Version 0.3\nhero\n0 0 10 10 0 0\n1 1\nC 0 0 0\nS S1 S2 S3\n\n"
    "AnimType 1\nState a\nSheets \nArgs red.png\nBlend 0\nVisible 1\nPos 0 0\nScale 1 1\nRot 0\nOpacity 255\n"
    "Size 0 0\nAnchor 0.5 0.5\nZ 0\nAnimAction\n"
    "\tState S1\n\t\tPlace 100 40\n"
    "\tState S3\n\t\tPlace 200 300\n"
    "End\n\n";

// Puts a CR before every LF and copies other characters as they are, so "a\nb" grows from 3 to 4
// bytes. The input must have plain LF ends: a CR LF already in it would become CR CR LF.
std::string withCrLf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Both sets stand in one scene, the CR LF one shifted right by 480, so a point at x = 200 in the
// first matches x = 680 in the second, and 100 matches 580. The state is set on frame 2 and the
// picture asked for on frame 5, after the change has had frames to be drawn. If no picture comes,
// Loop gives up after 600 frames and the pixels event is missing from the log.
const char* const kSetGame = R"(
import C_object as C
import C_publicEx as P
frames = 0
keep = {}
seen = []

def shot(texture):
    h = int(texture.GetContentSizeInPixels()[1])
    # Rows of the read-back texture run top-down; the sprite is 40 x 40 around its point.
    seen.append([texture.GetPixel(x, h - 1 - y) for x, y in ((200, 300), (680, 300), (100, 40), (580, 40))])

def Start():
    scene = C.CScene()
    for name, x in (('lf.ani', 0), ('crlf.ani', 480)):
        s = P.CAnimSet()
        s.InitWithFile(name)
        s.SetPos(x, 0)
        scene.AddChild(s)
        keep[name] = s
        event('%s states %s' % (name, s.GetAllStates()))
    keep['shot'] = C.CScreenShot()
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)

def Loop(time):
    global frames
    frames += 1
    if frames == 2:
        for name in ('lf.ani', 'crlf.ani'):
            keep[name].SetAnim('S3')
            event('%s plays %r' % (name, keep[name].GetStateName()))
    if frames == 5:
        keep['shot'].GetTextureWithCallFunc(C.CCallFunc(shot))
    if seen:
        event('pixels %s' % seen[0])
    return 1 if seen or frames > 600 else 0
)";

// S2 is named in the header but has no State entry in the block, and both forms must still list
// it. Comparing the state names as well as the pixels shows a CR left on the end of a name, since
// %r would print it.
TEST(AnimSetEndToEnd, ACrLfSetFilePlaysItsStatesAsItsLfForm) {
    GameRoot root;
    const std::string resources = root.path() + "/Resources/";
    // The sprite's picture must exist before the program starts; without it the pixel checks would
    // mean nothing, so a failed convert ends the test here.
    ASSERT_EQ(std::system(("convert -size 40x40 xc:red PNG32:'" + resources + "red.png'").c_str()), 0);
    // Binary mode keeps the line ends exactly as given on every platform, which is the only
    // difference between the two files.
    std::ofstream(resources + "lf.ani", std::ios::binary) << kStatesSet;
    std::ofstream(resources + "crlf.ani", std::ios::binary) << withCrLf(kStatesSet);
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kSetGame);
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string red = "(255, 0, 0, 255)", black = "(0, 0, 0, 255)";
    // The pixels come in the order shot reads them: the S3 point of each set, red where the sprite
    // now stands, then the S1 point of each, black because no sprite is there.
    EXPECT_EQ(root.events(), (std::vector<std::string>{
                                 "lf.ani states ['S1', 'S2', 'S3']",
                                 "crlf.ani states ['S1', 'S2', 'S3']",
                                 "lf.ani plays 'S3'",
                                 "crlf.ani plays 'S3'",
                                 "pixels [" + red + ", " + red + ", " + black + ", " + black + "]",
                             }))
        << result.output << result.engineLog;
    // No script raised: the only stacks follow the set's own lines.
    EXPECT_EQ(linesContaining(result.output, "Traceback").size(),
              linesContaining(result.output, ": Recent Traceback:  File \"" + root.path() + "/bin/../Data/main.py\", line ")
                  .size())
        << result.output;
}

}  // namespace
}  // namespace apptest
