// The real program serves CPostProcessObj: a window capture drawn into three objects through a
// script's inverting shader, the HSL shader (hue turned by 120) and the blur.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// The capture asked for on frame 3 arrives in captured, which draws it into the three objects and
// notes the frame in done_at. A 0 there means that nothing has arrived, which is unambiguous
// because the request is not made before frame 3. Loop reads the results three frames later, so a
// capture noted on frame 4 is read on frame 7, and then ends the game. If no capture comes, the
// run ends on frame 301 with those events missing.
const char* const kObjGame = R"(
import C_object as C
frames = 0
keep = {}
done_at = [0]

VERT = '''
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main() { gl_Position = a_position; v_texCoord = a_texCoord; }
'''
FRAG = '''
varying vec2 v_texCoord;
void main() { gl_FragColor = vec4(1.0 - texture2D(CC_Texture0, v_texCoord).rgb, 1.0); }
'''

def captured(texture, tag):
    keep['source'] = texture
    for name in ('invert', 'hsl', 'blur'):
        keep[name].RenderFromTexture2D(texture)
    done_at[0] = frames

def Start():
    scene = C.CScene()
    red = C.CLayerColor(255, 0, 0, 255, 480, 640)
    scene.AddChild(red)
    invert, hsl, blur = C.CPostProcessObj(64, 64), C.CPostProcessObj(64, 64), C.CPostProcessObj(64, 64)
    invert.SetCustomShaderState(C.CShaderState.CreateFromSource(VERT, FRAG))
    hsl.SetHSLShader(120, 0, 0)
    blur.SetBlurShader()
    keep.update(scene=scene, red=red, shot=C.CScreenShot(), invert=invert, hsl=hsl, blur=blur)
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    broken = C.CPostProcessObj(0, 0)
    broken.RenderFromTexture2D(None)
    event('texture %s' % broken.GetTexture())

def Loop(time):
    global frames
    frames += 1
    if frames == 3:
        keep['shot'].GetTextureWithCallFunc(C.CCallFunc(captured, 'shot'))
    if done_at[0] and frames == done_at[0] + 3:
        for name in ('invert', 'hsl', 'blur'):
            texture = keep[name].GetTexture()
            event('%s %s %s' % (name, texture.GetPixel(8, 32), texture.GetPixel(56, 32)))
        return 1
    return 1 if frames > 300 else 0
)";

// Each 64 by 64 result is sampled at x = 8 and x = 56, 24 pixels either side of the edge between
// red and black at 32, so the blurred samples are still pure colours. Red has hue 0, and turning
// it by 120 gives green; black has no saturation, so the same turn leaves it black.
TEST(PostProcessObjEndToEnd, AWindowCaptureGoesThroughCustomHslAndBlurShaders) {
    GameRoot root;
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kObjGame);
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The left half of the window is red, the right half black.
    EXPECT_EQ(root.events(), (std::vector<std::string>{"texture None",
                                                       "invert (0, 255, 255, 255) (255, 255, 255, 255)",
                                                       "hsl (0, 255, 0, 255) (0, 0, 0, 255)",
                                                       "blur (255, 0, 0, 255) (0, 0, 0, 255)"}))
        << result.output << result.engineLog;
    // A size the frame buffer cannot take leaves an unlinked wrapper that only warns.
    const std::string all = result.output + result.engineLog;
    // The first message belongs to the construction with size 0, the second to the call made on
    // that wrapper. Both outputs are searched as one text, so it does not matter which of them
    // carries a message.
    EXPECT_NE(all.find("PostProcessObj::initWithWidthAndHeight contain nullptr pointer!"), std::string::npos) << all;
    EXPECT_NE(all.find("PostProcessObj RenderFromTexture2D failed!"), std::string::npos) << all;
}

}  // namespace
}  // namespace apptest
