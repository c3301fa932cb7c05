// The real program serves CGLView (from GetOpenGLView), CCanvas, CWaves3D and CShaky3D; a
// screenshot taken by the script shows what they drew.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// Start logs what the view and the grid actions answer, then Loop drives the rest by frame number.
// Frame 2 asks for the screenshot and begins a touch at (550, 50), inside the pad, which covers x
// 500 to 700 and y 0 to 200; frame 3 cancels it. The run goes on to the ninth frame, leaving time
// for the screenshot's callback. In shot, 640 - 50 turns a height above the bottom edge into a row
// counted from the top.
const char* const kViewGame = R"(
import C_object as C
frames = 0
keep = {}

class Pad(C.CLayerColor):
    def OnTouchBegan(self, touch, event_):
        event('began %d' % touch.Index())
        return 1
    def OnTouchCancelled(self, touch, event_):
        event('cancelled %d' % touch.Index())

def shot(texture, name):
    event('%s %s %s' % (name, texture.GetPixel(50, 640 - 50), texture.GetPixel(600, 640 - 50)))

def Start():
    scene = C.CScene()
    canvas = C.CCanvas()
    canvas.SetPos(0, 0)
    red = C.CLayerColor(255, 0, 0, 255, 100, 100)
    canvas.AddChild(red)
    scene.AddChild(canvas)
    pad = Pad(0, 0, 255, 255, 200, 200)
    pad.SetPos(500, 0)
    pad.SetTouchEnabled(1)
    scene.AddChild(pad)
    keep.update(scene=scene, canvas=canvas, red=red, pad=pad, shot=C.CScreenShot())
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    view = C.CDisplayLinkDirector.GetInstance().GetOpenGLView()
    event('view %s %s %s' % (type(view).__name__, view.GetFrameSize(), view.GetDesignResolutionSize()))
    view.SetDesignResolutionSize(0, 100, 1)
    event('design %s %s' % (view.GetDesignResolutionSize(), view.GetIMEEnablesReturnKeyAutomatically()))
    view.SetTouchFilterCallback(5)
    view.SetViewPortInPoints(0, 0, 960, 640)
    view.SetScissorInPoints(10, 20, 30, 40)
    event('viewport %s scissor %s scale %s' % (view.GetViewPortRect(), view.GetScissorRect(), view.GetScale()))
    own = lambda t: set(m for m in dir(t) if m[0].isupper())
    event('own methods %s' % sorted(own(C.CWaves3D) - own(C.CShaky3D)))
    waves = C.CWaves3D(2.0, 4, 4, 2, 5.0)
    waves.SetAmplitudeRate(0.5)
    event('waves %s %s' % (waves.GetAmplitude(), waves.GetAmplitudeRate()))
    keep['shaky'] = C.CShaky3D(1.0, 2, 2, 3, 0)

def Loop(time):
    global frames
    frames += 1
    view = C.CDisplayLinkDirector.GetInstance().GetOpenGLView()
    if frames == 2:
        keep['shot'].GetTextureWithCallFunc(C.CCallFunc(shot, 'canvas'))
        view.SendSimulateTouchEvent(0, 20, 550, 50)
    if frames == 3:
        view.SendSimulateTouchEvent(7, 20, 550, 50)
    return 1 if frames > 8 else 0
)";

TEST(ViewEndToEnd, TheViewCanvasAndGridActionsServeScripts) {
    GameRoot root;
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kViewGame);
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // Some answers differ from what the script passed in. The design size stays 960 by 640 after a
    // call with width 0, and touch 20 arrives as 14 in both events. The canvas line comes last
    // although its screenshot was requested before the first touch, because it is logged when the
    // callback runs. Its pixels are the red layer at (50, 50) and the blue pad at (600, 50).
    EXPECT_EQ(root.events(),
              (std::vector<std::string>{"view CGLView (960.0, 640.0) (960.0, 640.0)", "design (960.0, 640.0) 1",
                                        "viewport (0.0, 0.0, 960.0, 640.0) scissor (10.0, 20.0, 30.0, 40.0) scale (1.0, 1.0)",
                                        "own methods ['GetAmplitude', 'GetAmplitudeRate', 'SetAmplitude', 'SetAmplitudeRate']", "waves 5.0 0.5", "began 14", "cancelled 14",
                                        "canvas (255, 0, 0, 255) (0, 0, 255, 255)"}))
        << result.output << result.engineLog;
    // Both outputs are searched as one text, so it does not matter which of them carries a
    // message. The first message answers the 5 passed as a callback, the second the touch number
    // 20; the events above show that the script ran on after both.
    const std::string all = result.output + result.engineLog;
    EXPECT_NE(all.find("SetTouchFilterCallback need pass global function!"), std::string::npos);
    EXPECT_NE(all.find("id only support maximun 14, clamp to 14 now!"), std::string::npos);
}

}  // namespace
}  // namespace apptest
