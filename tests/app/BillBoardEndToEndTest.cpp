// The real program draws a billboard in the middle of the window under the scene's default camera
// (orthographic, looking straight at the window): in every mode it shows its image or its label
// face-on, as wide and high as it is. The game reads the presented frames' pixels.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// MODE is the billboard's mode; SHOWS=label makes an empty billboard carrying a green label of
// full blocks instead of one showing the green 64 x 64 square.png. Once the blue marker square is
// drawn, each frame reports how many green pixels the middle row and column hold, and the event
// is the report three frames in a row give.
const char* const kBoardGame = R"(
import os
import C_object as C
import C_ext
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
marker = C.CLayerColor(0, 0, 255, 255, 20, 20)
scene.AddChild(marker)
mode = int(os.environ['MODE'])
if os.environ.get('SHOWS') == 'label':
    board = C.CBillBoard(mode)
    label = C.CLabel.CreateWithTTF(u'\u2588\u2588', '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 36)
    label.SetColor(0, 255, 0)
    label.SetAnchorPoint(0.5, 0.5)
    board.AddChild(label)
else:
    board = C.CBillBoard.CreateWithFile('square.png', mode)
board.SetPos(480, 320)
scene.AddChild(board)
reports = []
def Start():
    director.RunWithScene(scene)
def Loop(time):
    width, height = (int(v) for v in director.GetWinSize())
    pixels = C_ext.GetBitmap(width, height)
    def at(x, y):
        return ((height - 1 - y) * width + x) * 4
    if pixels[at(10, 10)] < 128:
        return 0
    def green(x, y):
        return pixels[at(x, y) + 1] > 128 and pixels[at(x, y) + 2] < 64
    columns = sum(green(x, 320) for x in range(width))
    rows = sum(green(480, y) for y in range(height))
    reports.append('%d x %d' % (columns, rows))
    if len(reports) >= 3 and len(set(reports[-3:])) == 1:
        event(reports[-1])
        return 1
    return 0
)";

struct BoardCase {
    const char* name;
    const char* mode;
    const char* shows;
    const char* seen;
};

TEST(BillBoardEndToEnd, UnderTheDefaultCameraABillboardInTheMiddleShowsFaceOnInEveryMode) {
    const BoardCase cases[] = {
        {"facing the camera's position", "0", "square", "64 x 64"},
        {"facing the view plane", "1", "square", "64 x 64"},
        {"about the world's y axis", "2", "square", "64 x 64"},
        {"about its own y axis", "3", "square", "64 x 64"},
        {"an empty one carrying a label, facing the camera's position", "0", "label", "56 x 43"},
        {"an empty one carrying a label, facing the view plane", "1", "label", "56 x 43"},
    };
    GameRoot root;
    ASSERT_EQ(
        std::system(("convert -size 64x64 'xc:rgb(0,255,0)' PNG32:'" + root.path() + "/Resources/square.png'").c_str()),
        0);
    root.writeGame(kBoardGame);
    for (const BoardCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((root.path() + "/events.txt").c_str());
        const RunResult result = root.run({{"MODE", c.mode}, {"SHOWS", c.shows}});
        ASSERT_FALSE(result.timedOut) << result.output;
        EXPECT_EQ(result.exitCode, 0) << result.output << result.engineLog;
        EXPECT_EQ(root.events(), std::vector<std::string>{c.seen}) << result.output << result.engineLog;
    }
}

}  // namespace
}  // namespace apptest
