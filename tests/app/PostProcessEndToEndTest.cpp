// The real program serves CGlobalEffectManager's effect switches: a script's own inverting
// shader, enabled as a named custom effect, changes what the window shows until it is disabled.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// Loop works by frame number: the effect goes on at frame 2, is captured at 5, goes off at 8 and
// is captured again at 11, so frames pass between each switch and the capture that judges it. The
// texture arrives in done, not as a return value, and the run goes on to frame 41 to leave room
// for that; a callback that never came would show as a missing event, not as a hang. keep holds
// what Start made, since shot and Loop read it after Start's locals are gone.
const char* const kEffectGame = R"(
import C_object as C
frames = 0
keep = {}

VERT = '''
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 TextureCoordOut;
void main() { gl_Position = a_position; TextureCoordOut = a_texCoord; }
'''
FRAG = '''
varying vec2 TextureCoordOut;
void main() { gl_FragColor = vec4(1.0 - texture2D(CC_Texture0, TextureCoordOut).rgb, 1.0); }
'''

def shot(name):
    def done(texture, tag):
        size = texture.GetContentSizeInPixels()
        event('%s %s %s' % (tag, texture.GetPixel(10, int(size[1]) - 10), texture.GetPixel(int(size[0]) - 10, 10)))
    keep['shot'].GetTextureWithCallFunc(C.CCallFunc(done, name))

def Start():
    scene = C.CScene()
    red = C.CLayerColor(255, 0, 0, 255, 200, 200)
    scene.AddChild(red)
    keep.update(scene=scene, red=red, shot=C.CScreenShot(), state=C.CShaderState.CreateFromSource(VERT, FRAG))
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    manager = C.CGlobalEffectManager.GetInstance()
    event('same %s' % (manager is C.CGlobalEffectManager.GetInstance()))
    manager.SetFogParams(255, 128, 0)
    manager.SetShadowMinimunDrawDistance(100.0)
    manager.EnableStencilBuffer(300)
    manager.EnableRadialBlurEffect(sampleStrength=0.0)
    manager.DisableRadialBlurEffect()
    try:
        manager.EnableCustomEffect('inv')
    except TypeError:
        event('type error')
    C.CGlobalEffectManager().SetShadowType(1)

def Loop(time):
    global frames
    frames += 1
    manager = C.CGlobalEffectManager.GetInstance()
    if frames == 2:
        manager.EnableCustomEffect('inv', keep['state'])
    if frames == 5:
        shot('inverted')
    if frames == 8:
        manager.DisableCustomEffect('inv', clean=True)
    if frames == 11:
        shot('plain')
    return 1 if frames > 40 else 0
)";

TEST(PostProcessEndToEnd, AScriptsCustomEffectChangesTheWindowUntilItIsDisabled) {
    GameRoot root;
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kEffectGame);
    const RunResult result = root.run();
    // Stops the test here, because the exit code and events of a run that timed out would say
    // nothing about the effect.
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // In each pair the first sample lies in the red layer, the second on the black background. The
    // shader computes 1 - rgb with alpha fixed at 1, so (255, 0, 0) becomes (0, 255, 255) and
    // black becomes white. The "type error" comes from EnableCustomEffect called without a state.
    EXPECT_EQ(root.events(), (std::vector<std::string>{"same True", "type error",
                                                       "inverted (0, 255, 255, 255) (255, 255, 255, 255)",
                                                       "plain (255, 0, 0, 255) (0, 0, 0, 255)"}))
        << result.output << result.engineLog;
    // A wrapper made by calling the type is never linked: it only warns.
    EXPECT_NE(result.output.find("GlobalEffectManager SetShadowType failed!"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace apptest
