// The real program serves CRenderTexture: a script bakes a layer into a render texture, shows it
// and saves it with a CCallFunc completion that runs after the frame's drawing; ImageMagick
// decodes the saved file.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// The layer is not in the scene: its Visit between BeginWithClear and End draws it into the
// texture, and only rt is added to be shown. The width 32.7 is cut to 32. Files go to '..', which
// is the game root that the test reads from, so the script runs one directory below it.
const char* const kBakeGame = R"(
import os
import C_object as C
frames = 0
keep = []

def saved(name):
    event('saved ' + name)

def Start():
    scene = C.CScene()
    rt = C.CRenderTexture(32.7, 16)
    square = C.CLayerColor(255, 0, 0, 255, 8, 8)
    rt.BeginWithClear(0, 0, 255, 255)
    square.Visit()
    rt.End()
    rt.SetPos(100, 100)
    scene.AddChild(rt)
    event('texture %s %d' % (type(rt.GetTexture()).__name__, int(rt.GetTexture().GetContentSizeInPixels()[0])))
    event('save %d' % rt.SaveToFile(os.path.abspath('../shot.png'), True, callFunc=C.CCallFunc(saved, 'shot.png')))
    event('refused %d' % rt.SaveToFile(os.path.abspath('../shot.tga'), False))
    event('render %s' % rt.Render())
    # Wrong argument types name the method and write nothing.
    for call in (lambda: rt.SaveToFile(5, True), lambda: rt.BeginWithClear('red', 0, 0, 255),
                 lambda: rt.Clear('red', 0, 0, 255)):
        try:
            call()
        except TypeError as error:
            event('type error: %s' % error)
    keep.extend([scene, rt, square])
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)

def Loop(time):
    global frames
    frames += 1
    return 1 if frames > 5 else 0
)";

TEST(RenderTextureEndToEnd, AScriptBakesShowsAndSavesARenderTexture) {
    GameRoot root;
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kBakeGame);
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // "saved shot.png" stands last although its save was asked for before the refused one and the
    // type errors: SaveToFile answers 1 at once and the completion runs later. A change that ran
    // the callable inside SaveToFile would move this event to the front and fail here. The .tga
    // name is answered with 0.
    EXPECT_EQ(root.events(), (std::vector<std::string>{"texture CTexture2D 32", "save 1", "refused 0", "render None",
                                                        "type error: SaveToFile() argument 1 must be str, not int",
                                                        "type error: BeginWithClear(): argument 1 ('red'): 'str' object cannot be interpreted as an integer",
                                                        "type error: Clear(): argument 1 ('red'): 'str' object cannot be interpreted as an integer",
                                                        "saved shot.png"}))
        << result.output << result.engineLog;
    // The saved file, top-down: the red square at the bottom-left of the blue texture.
    const std::string shot = root.path() + "/shot.png", raw = root.path() + "/shot.rgba";
    // The conversion yields bare RGBA bytes without a header, so a pixel can be found by
    // arithmetic alone. A nonzero status, as when the tool is not installed, ends the test before
    // an absent file is read.
    ASSERT_EQ(std::system(("convert '" + shot + "' -depth 8 rgba:'" + raw + "'").c_str()), 0);
    std::ifstream in(raw, std::ios::binary);
    const std::vector<unsigned char> pixels((std::istreambuf_iterator<char>(in)), {});
    // Must hold before at() is used, since its iterator arithmetic checks no bounds. 32 * 16
    // pixels of 4 bytes make 2048.
    ASSERT_EQ(pixels.size(), 32u * 16 * 4);
    // Rows are 32 pixels wide and counted from the top: at(2, 13) starts at byte (13 * 32 + 2) * 4
    // = 1672.
    auto at = [&](int x, int y) { return std::vector<int>(pixels.begin() + (y * 32 + x) * 4, pixels.begin() + (y * 32 + x) * 4 + 4); };
    // The 8 by 8 square fills columns 0 to 7 of rows 8 to 15, so (2, 13) is inside it and (20, 3)
    // is clear of it both ways.
    EXPECT_EQ(at(2, 13), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(at(20, 3), (std::vector<int>{0, 0, 255, 255}));
}

// Begins and ends out of step: a begin left open over the frame's drawing, ends without a begin,
// a second begin (or clear) before the end, a texture dropped while begun in its creation frame
// and one released while begun later.
const char* const kUnmatchedGame = R"(
import gc
import C_object as C
frames = 0
keep = {}

def Start():
    scene = C.CScene()
    left, rt = C.CRenderTexture(8, 8), C.CRenderTexture(8, 8)
    left.BeginWithClear(0, 0, 255, 255)
    rt.End()
    dropped = C.CRenderTexture(4, 4)
    dropped.Begin()
    del dropped
    gc.collect()
    keep.update(scene=scene, left=left, rt=rt, held=C.CRenderTexture(4, 4))
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)

def Loop(time):
    global frames
    frames += 1
    left, rt = keep['left'], keep['rt']
    if frames == 2:
        left.End()
        rt.BeginWithClear(255, 0, 0, 255)
        rt.BeginWithClear(0, 255, 0, 255)
        rt.Clear(0, 255, 0, 255)
        rt.End()
        rt.End()
        # Kept past its creation frame, it goes at this release, begun.
        held = keep.pop('held')
        held.Begin()
        del held
        gc.collect()
    if frames == 4:
        event('left %s' % (left.GetTexture().GetPixel(4, 4),))
        event('rt %s' % (rt.GetTexture().GetPixel(4, 4),))
    return 1 if frames > 4 else 0
)";

// The script goes wrong in Start and again on frame 2, then reads the middle of both 8 by 8
// textures on frame 4, after frames have been drawn. The exit code must stay 0, as these mistakes
// are logged and not raised.
TEST(RenderTextureEndToEnd, BeginsAndEndsOutOfStepAreReportedAndLeaveTheTexturesDrawn) {
    GameRoot root;
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kUnmatchedGame);
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // left keeps the blue of a begin that the script did not end in time. rt stays red because the
    // green begin and the green Clear that follow the red begin are both ignored; had either been
    // obeyed, it would read (0, 255, 0, 255).
    EXPECT_EQ(root.events(), (std::vector<std::string>{"left (0, 0, 255, 255)", "rt (255, 0, 0, 255)"}))
        << result.output << result.engineLog;
    const std::string log = result.output + result.engineLog;
    // Checks that each message is present, not how often: "not begun", for one, is due both to
    // rt.End() in Start and to the second rt.End() on frame 2.
    for (const char* message : {"RenderTexture::end: not begun", "RenderTexture: begun again before its end; ignored",
                                "RenderTexture: begun and not ended before the frame was drawn; ended",
                                "RenderTexture: released between begin and end; ended"})
        EXPECT_NE(log.find(message), std::string::npos) << message << "\n" << log;
}

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

// The camera is pointed at fb on frame 1 and the copy is made on frame 3, so a whole frame lies
// between them in which red is drawn into fb; an earlier blit could copy an empty buffer. The
// cleared buffer needs no scene: ApplyFBO with clear=1 fills it with the colour set just before,
// and RestoreFBO must follow so that later drawing does not go on into it.
const char* const kFrameBufferGame = R"(
import C_object as C
frames = 0
keep = {}

def Start():
    scene = C.CScene()
    red = C.CLayerColor(255, 0, 0, 255)
    scene.AddChild(red)
    fb = C.CFrameBuffer(32, 32, order=2)
    cleared = C.CFrameBuffer(16, 16)
    cleared.SetClearColor(0, 255, 0, 255)
    cleared.ApplyFBO(clear=1)
    cleared.RestoreFBO()
    event('depth textures %s %s' % (fb.GetDepthTexture(), type(C.CFrameBuffer(8, 8, useDepthTexture=1).GetDepthTexture()).__name__))
    keep.update(scene=scene, red=red, fb=fb, copy=C.CFrameBuffer(32, 32), cleared=cleared)
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)

def Loop(time):
    global frames
    frames += 1
    if frames == 1:
        keep['scene'].GetDefaultCamera().SetFrameBuffer(keep['fb'])
    if frames == 3:
        event('blit %d %d' % (keep['fb'].BlitToFrameBuffer(keep['copy']), keep['fb'].BlitToFrameBuffer(None)))
    if frames == 5:
        event('camera %s' % (keep['fb'].GetTexture().GetPixel(5, 5),))
        event('copy %s' % (keep['copy'].GetTexture().GetPixel(30, 30),))
        event('cleared %s' % (keep['cleared'].GetTexture().GetPixel(8, 8),))
        try:
            keep['fb'].SetClearColor('red')
        except TypeError:
            event('type error')
    return 1 if frames > 5 else 0
)";

// Covers three ways of filling a buffer: drawing through a camera, blitting from another buffer
// and clearing alone. Their pixels are read back only on frame 5, after all three have happened.
TEST(FrameBufferEndToEnd, ScriptsDrawACameraIntoAFrameBufferClearAndBlitIt) {
    GameRoot root;
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kFrameBufferGame);
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // A depth texture exists only where useDepthTexture asked for one, hence None for fb. The blit
    // answers 1 for a real target and 0 for None, without raising, whereas a wrong argument type
    // in SetClearColor does raise.
    EXPECT_EQ(root.events(), (std::vector<std::string>{"depth textures None CTexture2D", "blit 1 0", "camera (255, 0, 0, 255)",
                                                        "copy (255, 0, 0, 255)", "cleared (0, 255, 0, 255)", "type error"}))
        << result.output << result.engineLog;
}

}  // namespace
}  // namespace apptest
