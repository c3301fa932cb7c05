// The guide's billboard under a perspective camera: how wide it shows as it and the camera move,
// turning again each time or only once, read off the window.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/DocsExamples.h"
#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// Each step waits for the billboard's left edge to move (or, after UpdateBillboards, for a marker
// square to show) and reports how many pixels of the middle row it covers.
const char* const kBoardSteps = R"(
import os
import C_object as C
import board
marker = C.CLayerColor(0, 0, 255, 255, 20, 20)
marker.SetVisible(False)
board.scene.AddChild(marker)
def Start():
    if os.environ.get('INTENSIVE') == '0':
        board.board.SetIsUpdateIntensive(False)
    C.CDisplayLinkDirector.GetInstance().RunWithScene(board.scene)
def shown():
    colour = window_colours()
    columns = [x for x in range(100, 960) if colour(x, 320) != '000000']
    return (columns[0], len(columns)) if columns else (None, 0)
step, left = 0, None
def report(what, edge, width, then):
    global step, left
    event('%s: %d' % (what, width))
    step, left = step + 1, edge
    then()
def Loop(seconds):
    edge, width = shown()
    if step == 0 and edge is not None:
        report('in the middle', edge, width, lambda: board.board.SetPos(150, 320))
    elif step == 1 and edge < 300:
        report('moved', edge, width, lambda: board.eye.SetPos(300, 320, 554))
    elif step == 2 and edge > 250:
        updated = board.scene if os.environ.get('UPDATED') == 'scene' else board.board
        report('camera moved', edge, width, lambda: (updated.UpdateBillboards(), marker.SetVisible(True)))
    elif step == 3 and window_colours()(10, 10) == '0000ff':
        report('updated', edge, width, lambda: board.board.SetPos(151, 320))
    elif step == 4 and edge != left:
        report('updated and moved', edge, width, lambda: None)
        return 1
    return 0
)";

TEST_F(DocsExamples, ABillboardTurnsWheneverItOrTheCameraMovesOrOnlyOnceWhenNotIntensive) {
    const std::string game = std::string(kWindowColours) + kBoardSteps;
    EXPECT_EQ(run(game, {{"INTENSIVE", "1"}}),
              (std::vector<std::string>{"in the middle: 64", "moved: 75", "camera moved: 67", "updated: 67",
                                        "updated and moved: 67"}));
    const std::vector<std::string> once = {"in the middle: 64", "moved: 64", "camera moved: 64", "updated: 64",
                                           "updated and moved: 67"};
    EXPECT_EQ(runAgain(game, {{"INTENSIVE", "0"}}), once);
    // UpdateBillboards on a parent reaches the billboards under it.
    EXPECT_EQ(runAgain(game, {{"INTENSIVE", "0"}, {"UPDATED", "scene"}}), once);
}

}  // namespace
}  // namespace apptest
