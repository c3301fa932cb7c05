// The guide's fog and depth of field over a camera of one's own, the light limits' bound, a
// screenshot asked for while paused, pictures written again and a shader sprite's one effect at
// a time, run as the page tells of them and read off the window.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/DocsExamples.h"
#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// An 8 x 8 picture of one colour in the root's Resources.
void picture(const DocsExamples& docs, const std::string& name, const std::string& colour) {
    ASSERT_EQ(std::system(("convert -size 8x8 xc:" + colour + " PNG32:'" + docs.root.path() + "/Resources/" + name + "'")
                              .c_str()),
              0);
}

// The page's wall at its depths of field: the defaults, blur(0.3) and blur(2), each once the
// pixel the stage waits for has turned.
TEST_F(DocsExamples, DepthOfFieldKeepsAFarColourAndReachesAsFarAsItsRadiusSays) {
    EXPECT_EQ(run(std::string(kWindowColours) + R"(
import C_object as C
import horizon
stage = 0
frames = 0
def Start():
    horizon.Start()
def Loop(seconds):
    global stage, frames
    frames += 1
    colour = window_colours()
    late = frames > 600
    if stage == 0 and colour(480, 100) == 'dc2828':
        event('sharp %s %s' % (colour(480, 100), colour(480, 321)))
        C.CGlobalEffectManager.GetInstance().EnableDofEffect(cameraMask=2)
        stage, frames = 1, 0
    elif stage == 1 and (colour(480, 321) != '000000' or late):
        event('defaults %s %s %s' % (colour(480, 100), colour(480, 321), colour(480, 330)))
        horizon.blur(0.3)
        stage, frames = 2, 0
    elif stage == 2 and (colour(480, 340) != '000000' or late):
        event('0.3 %s %s %s' % (colour(480, 100), colour(480, 330), colour(480, 360)))
        C.CGlobalEffectManager.GetInstance().EnableDofEffect(cameraMask=2, quality=2)
        stage, frames = 3, 0
    elif stage == 3 and (colour(480, 330) != '520f0f' or late):
        event('0.3 at quality 2: %s %s %s' % (colour(480, 100), colour(480, 330) != '000000', colour(480, 360)))
        horizon.blur(2)
        stage, frames = 4, 0
    elif stage == 4 and (colour(480, 321) == '000000' or late):
        event('2 %s %s' % (colour(480, 100), colour(480, 321)))
        return 1
    return 1 if frames > 3000 else 0
)"),
              (std::vector<std::string>{"sharp dc2828 000000", "defaults dc2828 3c0b0b 000000", "0.3 dc2828 520f0f 000000",
                                        "0.3 at quality 2: dc2828 True 000000",
                                        "2 dc2828 000000"}));
}

// The page's fog over the wall: the empty sky stays black; a skybox is fogged; a frame buffer's
// clear, shown the right way up over the window, is left as it is.
TEST_F(DocsExamples, FogOverACameraOfOnesOwnLeavesTheEmptySkyAndCoversASkybox) {
    struct Case {
        const char *background, *seen;
    };
    for (const Case& c : {Case{"pass", "wall ee9494, sky 000000 000000"},
                          Case{"horizon.eye.SetSkyboxBackground(*['block.png'] * 6)", "wall ee9494, sky f2aeae f2aeae"},
                          Case{"buffer.SetClearColor(0, 0, 255, 255); horizon.eye.SetFrameBuffer(buffer); "
                               "horizon.scene.AddChild(shown)",
                               "wall ee9494, sky 0000ff 0000ff"}}) {
        SCOPED_TRACE(c.background);
        EXPECT_EQ(runAgain(std::string(kWindowColours) + R"(
import C_object as C
import horizon
buffer = C.CFrameBuffer(960, 640)
shown = C.CSprite.CreateWithTexture(buffer.GetTexture())
shown.SetFlippedY(True)
shown.SetPos(480, 320)
frames = 0
def Start():
    horizon.Start()
    )" + c.background + R"(
    horizon.fog()
def Loop(seconds):
    global frames
    frames += 1
    colour = window_colours()
    if colour(480, 100) not in ('dc2828', '000000') or frames > 600:
        event('wall %s, sky %s %s' % (colour(480, 100), colour(480, 600), colour(100, 500)))
        return 1
    return 0
)", {}),
                  (std::vector<std::string>{c.seen}));
    }
}

// The lights page with a point light limit past the driver's bound (Mesa's software driver).
TEST_F(DocsExamples, APointLightLimitPastTheDriversBoundIsCutWithOneLine) {
    root.separateStreams();
    root.writeScript("main.py", std::string(kEventHelper) + R"(
import C_object as C
import lights
C.CDisplayLinkDirector.GetInstance().SetConfigInfo("3d.max_point_light", 42)
frames = 0
def Start():
    lights.Start()
def Loop(seconds):
    event('limit %s' % lights.director.GetConfigInfo("3d.max_point_light"))
    return 1
)");
    const RunResult result = root.run();
    // The page's spot light limit of 1 takes one of the 41.
    EXPECT_EQ(root.events(), (std::vector<std::string>{"limit 40"}));
    EXPECT_EQ(linesContaining(result.stderrText, "graphics driver"),
              (std::vector<std::string>{"ERROR: SetConfigInfo: 3d.max_point_light 42 is more than the graphics driver "
                                        "takes, 40 used (a lit mesh's shader takes at most 41 point and spot lights "
                                        "together), py stack:"}))
        << result.stderrText;
}

// The page's snapshot taken while paused: its callback waits for SetPause(False).
TEST_F(DocsExamples, AScreenshotAskedForWhilePausedCallsBackAfterThePause) {
    EXPECT_EQ(run(R"(
import time
import snapshot
stage = 0
since = 0
def Start():
    snapshot.Start()
def Loop(seconds):
    global stage, since
    if stage == 0:
        snapshot.director.SetPause(True)
        snapshot.take()
        since, stage = time.time(), 1
    elif stage == 1 and time.time() - since > 1:
        event('paused, shown %d' % len(snapshot.shown))
        snapshot.director.SetPause(False)
        stage = 2
    elif stage == 2 and snapshot.shown:
        event('resumed, shown %d' % len(snapshot.shown))
        return 1
    return 0
)"),
              (std::vector<std::string>{"paused, shown 0", "resumed, shown 1"}));
}

// The page's thumbnail of a file written twice under one name, by its full path: the second
// picture shows only after its key is removed.
TEST_F(DocsExamples, AFileWrittenAgainShowsItsNewPictureOnceItsKeyIsRemoved) {
    picture(*this, "red.png", "red");
    picture(*this, "blue.png", "blue");
    EXPECT_EQ(run(std::string(kWindowColours) + R"(
import os
import shutil
import C_object as C
import thumbnail
scene = C.CScene()
shown = []
def show(sprite):
    for old in shown:
        scene.RemoveChild(old, True)
    sprite.SetScale(4)
    sprite.SetPos(480, 320)
    scene.AddChild(sprite)
    shown.append(sprite)
def write(colour):
    shutil.copy('../Resources/%s.png' % colour, 'save.png')
stage = 0
def Start():
    write('red')
    show(C.CSprite.CreateWithFile(os.path.abspath('save.png')))
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
frames = 0
def Loop(seconds):
    global stage, frames
    frames += 1
    colour = window_colours()(480, 320)
    if frames > 600:
        event('stage %d %s' % (stage, colour))
        return 1
    if stage == 0 and colour == 'ff0000':
        write('blue')
        show(C.CSprite.CreateWithFile(os.path.abspath('save.png')))
        stage = 1
    elif stage == 1:
        event('written again %s' % colour)
        show(thumbnail.thumbnail('save.png'))
        stage = 2
    elif stage == 2 and colour != 'ff0000':
        event('key removed %s' % colour)
        event('shader sprite %s' % type(C.CShaderSprite.CreateWithFile(os.path.abspath('save.png'))).__name__)
        return 1
    return 0
)"),
              (std::vector<std::string>{"written again ff0000", "key removed 0000ff", "shader sprite CShaderSprite"}))
        << output;
}

// SetGrey then SetBlur, and SetBlur then SetGrey: the last one holds.
TEST_F(DocsExamples, AShaderSpritesGreyAndBlurSwitchEachOtherOff) {
    picture(*this, "red.png", "red");
    EXPECT_EQ(run(std::string(kWindowColours) + R"(
import C_object as C
scene = C.CScene()
sprite = C.CShaderSprite.CreateWithFile('red.png')
stage = 0
def Start():
    sprite.SetScale(8)
    sprite.SetPos(480, 320)
    scene.AddChild(sprite)
    sprite.SetGrey(True)
    sprite.SetBlur(True)
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
def Loop(seconds):
    global stage
    colour = window_colours()(480, 320)
    if stage == 0 and colour != '000000':
        event('grey then blur: %s, grey %s' % (colour, sprite.IsGrey()))
        sprite.SetGrey(True)
        stage = 1
    elif stage == 1 and colour != 'ff0000':
        event('then grey: %s, grey %s' % (colour, sprite.IsGrey()))
        return 1
    return 0
)"),
              (std::vector<std::string>{"grey then blur: ff0000, grey 0", "then grey: 363636, grey 1"}));
}

}  // namespace
}  // namespace apptest
