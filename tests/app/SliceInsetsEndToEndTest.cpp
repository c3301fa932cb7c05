// The real program draws 9-slice panels of a 48 x 48 picture (a green frame of 4 pixels round a
// red middle) made 300 x 100: insets that reach past the picture are cut to it, also when the
// picture loads in the background, with one error line naming the picture, its size, the insets
// asked and drawn, and the script line, and the panel covers all its size; insets within the
// picture print nothing.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/DocsExamples.h"
#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// Each panel's lower left corner at (x, 20); the colours at its middle, near its right and top
// edges inside, and just past its right edge.
const char* const kGame = R"(
import C_object as C
scene = C.CScene()
INSETS = [(10, 10, 200, 200), (10, 10, 28, 28), (10, 10, 200, 200)]
panels = []
def made(index):
    if index < 2:
        return C.CScale9Sprite.CreateWithImageName('frame.png')
    panel = C.CScale9Sprite('', empty=True)  # the third loads a copy of it in the background
    panel.EnableAsync(True)
    panel.InitWithImageName('copy.png')
    return panel
def Start():
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    for index, insets in enumerate(INSETS):
        panel = made(index)
        panel.SetAnchorPoint(0, 0)
        panel.SetPos(20, 20 + 200 * index)
        panel.SetCapInsets(*insets)
        panel.SetContentSize(300, 100)
        scene.AddChild(panel)
        panels.append(panel)
        event('%s: %s' % (insets, panel.GetContentSize()))
def Loop(seconds):
    colour = window_colours()
    if any(colour(170, 70 + 200 * index) == '000000' for index in range(len(INSETS))):
        return 0
    for index, insets in enumerate(INSETS):
        y = 20 + 200 * index
        event('%s: middle %s, right %s, top %s, past %s' % (
            insets, colour(170, y + 50), colour(317, y + 50), colour(170, y + 97), colour(330, y + 50)))
    return 1
)";

TEST(SliceInsetsEndToEnd, InsetsPastThePictureAreCutToItWithALineAndThePanelCoversItsSize) {
    GameRoot root;
    const std::string resources = root.path() + "/Resources";
    ASSERT_EQ(std::system(("convert -size 48x48 xc:lime -fill red -draw 'rectangle 4,4 43,43' PNG32:'" + resources +
                           "/frame.png'")
                              .c_str()),
              0);
    std::filesystem::copy_file(resources + "/frame.png", resources + "/copy.png");
    root.separateStreams();
    root.writeGame(std::string(kWindowColours) + kGame);
    const RunResult result = runToCleanEnd(root);
    EXPECT_EQ(root.events(), (std::vector<std::string>{
                                 "(10, 10, 200, 200): (300.0, 100.0)",
                                 "(10, 10, 28, 28): (300.0, 100.0)",
                                 "(10, 10, 200, 200): (300.0, 100.0)",
                                 "(10, 10, 200, 200): middle ff0000, right 00ff00, top 00ff00, past 000000",
                                 "(10, 10, 28, 28): middle ff0000, right 00ff00, top 00ff00, past 000000",
                                 "(10, 10, 200, 200): middle ff0000, right 00ff00, top 00ff00, past 000000",
                             }))
        << result.output;
    // The picture loading in the background is named as the script asked for it, and its insets
    // meet its size when it has come, outside any script call.
    const std::string line = " (48 x 48): found cap insets (10, 10, 200, 200), expected a centre within the picture; "
                             "drawn with (10, 10, 38, 38), py stack:";
    EXPECT_EQ(linesContaining(result.stderrText, "cap insets"),
              (std::vector<std::string>{root.path() + "/bin/../Resources/frame.png" + line, "copy.png" + line}))
        << result.stderrText;
    const std::vector<std::string> stack = linesContaining(result.stderrText, "main.py");
    ASSERT_FALSE(stack.empty()) << result.stderrText;
    const std::string script = std::string("import init\n") + kEventHelper + kOutcomeHelper + kWindowColours + kGame;
    EXPECT_NE(stack.back().find("line " + std::to_string(scriptLineOf(script, "panel.SetCapInsets"))), std::string::npos)
        << result.stderrText;
}

}  // namespace
}  // namespace apptest
