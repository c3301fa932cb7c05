// What the reference entries of the widgets, the text field and the scissor node say, run as a
// game uses them: each claim, then what the program answers.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// Two scroll layers of three 160 x 60 pages (red, green, blue) at (100, 100) and (400, 100), the
// second with a touch area; the claims, then a drag 120 points left over each, made up as touches.
const char* const kClaims = R"(import C_ext
import C_object as C
FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'
director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
keep = []
def pages_at(x):
    layer = C.CScrollLayer()
    layer.SetContentSize(160, 60)
    pages = [C.CLayerColor(r, g, b, 255, 160, 60) for r, g, b in ((255, 0, 0), (0, 255, 0), (0, 0, 255))]
    layer.InitWithLayers(pages, 0)
    layer.SetIsAction(False)
    layer.SetScrollPosition(x, 100)
    scene.AddChild(layer)
    keep.extend(pages + [layer])
    return layer
plain, area = pages_at(100), pages_at(400)
area.SetTouchArea(0, 0, 160, 60)
class Forgotten(C.CScale3Sprite):
    def __init__(self):
        C.CScale3Sprite.__init__(self)
class Bar(C.CScale3Sprite):
    def __init__(self):
        C.CScale3Sprite.__init__(self, '', True, empty=True)
        self.loaded = self.InitWithImageName('block.png', True)
class Panel(C.CScale9Sprite):
    def __init__(self):
        C.CScale9Sprite.__init__(self, '', empty=True)
        self.loaded = self.InitWithImageName('block.png')
def claim(text, call):
    event('%s: %s' % (text, outcome(call)))
def colour(pixels, x, y):
    at = ((639 - y) * 960 + x) * 4
    return '%02x%02x%02x' % (pixels[at + 2], pixels[at + 1], pixels[at])
def steps():
    claim('GetCurrentLayer counts from 1', plain.GetCurrentLayer)
    plain.SetCurrentLayer(1, False)
    claim('SetCurrentLayer(1) shows the second page', plain.GetCurrentLayer)
    plain.SetCurrentLayer(3, False)
    claim('SetCurrentLayer(3) of three does nothing', plain.GetCurrentLayer)
    plain.SetCurrentLayer(0, False)
    claim('GetPos answers the dots base point', plain.GetPos)
    claim('a CScale3Sprite subclass without the arguments is dead', lambda: Forgotten().GetID())
    claim('a CScale3Sprite of an image name read as a plist is dead', lambda: C.CScale3Sprite('block.png', True).GetID())
    bar = Bar()
    claim('the Made with line makes a live subclass', lambda: (bar.GetID() != 0, bar.loaded, bar.GetContentSize()))
    panel = Panel()
    claim('and a live CScale9Sprite subclass', lambda: (panel.GetID() != 0, panel.loaded, panel.GetContentSize()))
    timer = C.CProgressTimer()
    claim('a new CProgressTimer', timer.GetAnchorPoint)
    claim('once InitWithFile has run', lambda: (timer.InitWithFile('block.png'), timer.GetAnchorPoint()))
    field = C.CTextFieldTTF('password', FONT, 20)
    field.SetSecureTextEntry(True)
    field.SetString('abc')
    claim('a secure field answers the dots', lambda: (field.GetString(), field.GetCharCount()))
    view = C.CScissorNode(300, 120)
    claim('CScissorNode(w, h)', lambda: (view.GetContentSize(), view.GetAnchorPoint()))
    # The dots of x, y = 0.5, 0.5 stand in the page's middle, none at the first place's (0.5, 0.125).
    area.SetPagesIndicatorPosition(0.5, 0.5, 20)
    yield
    yield
    pixels = C_ext.GetBitmap(960, 640)
    claim('the dots at fractions of the page', lambda: (colour(pixels, 480, 130) != 'ff0000', colour(pixels, 480, 108)))
    view_ = director.GetOpenGLView()
    for left in (180, 480):
        view_.SendSimulateTouchEvent(0, 0, left + 70, 130)
        yield
        view_.SendSimulateTouchEvent(1, 0, left + 30, 130)
        yield
        view_.SendSimulateTouchEvent(1, 0, left - 90, 130)
        yield
        view_.SendSimulateTouchEvent(2, 0, left - 90, 130)
        yield
    claim('a drag over the plain layer', plain.GetCurrentLayer)
    claim('a drag that starts in the touch area', area.GetCurrentLayer)
script = steps()
def Start():
    director.RunWithScene(scene)
def Loop(seconds):
    try:
        next(script)
    except StopIteration:
        return 1
    return 0
)";

// The script is a generator: Start shows the scene, then Loop advances steps() by one yield per
// frame, so the claims before the first yield are made in a single frame and each simulated touch
// gets a frame of its own. When the generator runs out, Loop returns 1 and the program ends. New
// claims must respect this order, since later ones build on the page set by earlier ones.
TEST(WidgetEntriesEndToEnd, TheWidgetsTextFieldAndScissorNodeDoWhatTheirEntriesSay) {
    GameRoot root;
    // The bar, the panel and the timer load block.png by its bare name, so it has to be in
    // Resources before the program starts. copy_file creates no folders and throws when the source
    // is missing, which fails the test before anything runs.
    std::filesystem::copy_file(std::string(ZQ_SOURCE_ROOT) + "/sample/Resources/block.png",
                               root.path() + "/Resources/block.png");
    // kClaims calls event() and outcome() without defining them, so it relies on writeGame to put
    // those helpers in front of it.
    root.writeGame(kClaims);
    // The events are read after this returns, when the program has ended and written its last
    // claim.
    runToCleanEnd(root);
    // The whole list is compared, so a missing, extra or reordered claim fails too. Pages are set
    // from 0 but answered from 1: SetCurrentLayer(1) reads back as 2, and 3 is past the last index
    // of three pages, so 2 stays. The dots are sampled on the page at (400, 100), 160 x 60: its
    // middle is (480, 130), while (0.5, 0.125) would be about (480, 108), which must still be the
    // red of the first page. The same drag leaves the plain layer on 1 and moves the one with a
    // touch area to 2.
    EXPECT_EQ(root.events(),
              (std::vector<std::string>{
                  "GetCurrentLayer counts from 1: 1",
                  "SetCurrentLayer(1) shows the second page: 2",
                  "SetCurrentLayer(3) of three does nothing: 2",
                  "GetPos answers the dots base point: (0.0, 0.0)",
                  "a CScale3Sprite subclass without the arguments is dead: 0",
                  "a CScale3Sprite of an image name read as a plist is dead: 0",
                  "the Made with line makes a live subclass: (True, 1, (64.0, 64.0))",
                  "and a live CScale9Sprite subclass: (True, 1, (64.0, 64.0))",
                  "a new CProgressTimer: (0.0, 0.0)",
                  "once InitWithFile has run: (1, (0.5, 0.5))",
                  "a secure field answers the dots: ('\u2022\u2022\u2022', 3)",
                  "CScissorNode(w, h): ((300.0, 120.0), (0.0, 0.0))",
                  "the dots at fractions of the page: (True, 'ff0000')",
                  "a drag over the plain layer: 1",
                  "a drag that starts in the touch area: 2",
              }));
}

}  // namespace
}  // namespace apptest
