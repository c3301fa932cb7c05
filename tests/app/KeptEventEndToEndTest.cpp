// An event a touch callback was handed and the script kept answers after its dispatch, also
// once the node that heard it is gone: its current target is then None.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

TEST(KeptEventEndToEnd, AKeptTouchEventHasNoCurrentTargetAfterItsDispatch) {
    GameRoot root;
    root.writeGame(R"(
import gc
import C_ext
import C_object as C
director = C.CDisplayLinkDirector.GetInstance()
keep = {}
class Button(C.CLayer):
    def OnTouchBegan(self, touch, e):
        keep['event'] = e
        event('began, heard by the button %r' % (e.GetCurrentTarget() == self))
        return 1
def Start():
    keep['scene'] = C.CScene()
    button = Button()
    button.SetContentSize(960, 640)
    keep['scene'].AddChild(button)
    button.SetTouchEnabled(1)
    keep['button'] = button
    director.RunWithScene(keep['scene'])
frames = 0
def Loop(time):
    global frames
    frames += 1
    if frames == 3:
        C_ext.DispatchMouseMoveEvent(120, 90)
        C_ext.DispatchMouseButtonEvent(0, 1)
        C_ext.DispatchMouseButtonEvent(0, 0, 0)
        event('after the dispatch %r' % (keep['event'].GetCurrentTarget(),))
    if frames == 4:
        # The button made by the script goes with its last reference.
        del keep['button']
        gc.collect()
    if frames == 6:
        event('the button gone %r' % (keep['event'].GetCurrentTarget(),))
        return 1
    return 0
)");
    const RunResult result = runToCleanEnd(root);
    EXPECT_EQ(root.events(), (std::vector<std::string>{"began, heard by the button True", "after the dispatch None",
                                                       "the button gone None"}))
        << result.output;
}

}  // namespace
}  // namespace apptest
