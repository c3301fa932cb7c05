// The real program serves CRenderTargetNode: a full-screen node shows everything drawn before
// it through a script's inverting shader, an inline node shows its children in place, a mode-0
// node ignores shaders, and a wrapper whose arguments fail stays unlinked.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/GameRoot.h"

namespace apptest {
namespace {

// The order in the scene decides the result: green is drawn first, then the full-screen node with
// its red child, so both pass through the inverting shader, while the inline node is added last
// and keeps its colours. The vertex shader ignores the position and spreads the texture
// coordinates over the whole screen: 0 maps to -1, 0.5 to 0 and 1 to 1. The inline node's origin
// is its centre, so the blue layer at (0, 0) fills its upper right quarter and the red one at
// (-32, -32) its lower left.
const char* const kNodeGame = R"(
import C_object as C
frames = 0
keep = {}

VERT = '''
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main() { gl_Position = vec4(a_texCoord * 2.0 - 1.0, 0.0, 1.0); v_texCoord = a_texCoord; }
'''
FRAG = '''
varying vec2 v_texCoord;
void main() { gl_FragColor = vec4(1.0 - texture2D(CC_Texture0, v_texCoord).rgb, 1.0); }
'''

def shot():
    def done(texture, tag):
        w, h = texture.GetContentSizeInPixels()
        w, h = int(w), int(h)
        event('inverted %s %s' % (texture.GetPixel(10, h - 10), texture.GetPixel(w - 10, 10)))
        event('inline %s %s' % (texture.GetPixel(w // 2 - 16, h // 2 + 16), texture.GetPixel(w // 2 + 16, h // 2 - 16)))
    keep['shot'].GetTextureWithCallFunc(C.CCallFunc(done, 'shot'))

def Start():
    scene = C.CScene()
    w, h = C.CDisplayLinkDirector.GetInstance().GetWinSize()
    green, red = C.CLayerColor(0, 255, 0, 255, 4000, 4000), C.CLayerColor(255, 0, 0, 255, 200, 200)
    scene.AddChild(green)
    full = C.CRenderTargetNode(int(w), int(h), 1)
    full.AddChild(red)
    full.SetCustomShaderState(C.CShaderState.CreateFromSource(VERT, FRAG))
    full.SetEnabled(True)
    scene.AddChild(full)
    inline = C.CRenderTargetNode(64, 64, 2)
    inline.SetPos(w / 2, h / 2)
    blue = C.CLayerColor(0, 0, 255, 255, 32, 32)
    inline.AddChild(blue)
    layer = C.CLayerColor(255, 0, 0, 255, 32, 32)
    layer.SetPos(-32, -32)
    inline.AddChild(layer)
    inline.SetBlurShader(blurRadius=0.0)
    scene.AddChild(inline)
    plain = C.CRenderTargetNode(16, 16, 0)
    plain.SetCustomShaderState(None)
    event('textures %s %s' % (type(full.GetTexture()).__name__, plain.GetTexture() is not None))
    keep.update(scene=scene, full=full, inline=inline, shot=C.CScreenShot(), layers=(green, red, blue, layer))
    C.CDisplayLinkDirector.GetInstance().RunWithScene(scene)
    broken = C.CRenderTargetNode('x', 1, 1)
    broken.SetEnabled(False)

def Loop(time):
    global frames
    frames += 1
    if frames == 5:
        shot()
    return 1 if frames > 40 else 0
)";

// The samples count y from the top. Those for the inline node lie 16 pixels from the window's
// centre each way, in the middle of the 32-pixel layers: left and down is red, right and up is
// blue. Both come out unchanged because a blur radius of 0 mixes nothing. For the full-screen
// node, red inverts to (0, 255, 255) and green to (255, 0, 255).
TEST(RenderTargetNodeEndToEnd, FullScreenAndInlineNodesShowTheirTexturesFromScripts) {
    GameRoot root;
    root.writeScript("init.py", "");
    root.writeScript("main.py", std::string("import init\n") + kEventHelper + kNodeGame);
    const RunResult result = root.run();
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // Red and green went through the full-screen node's texture; the inline node comes later.
    EXPECT_EQ(root.events(), (std::vector<std::string>{"textures CTexture2D True",
                                                       "inverted (0, 255, 255, 255) (255, 0, 255, 255)",
                                                       "inline (255, 0, 0, 255) (0, 0, 255, 255)"}))
        << result.output << result.engineLog;
    // The constructor given 'x' as a width raises nothing in the script; the failure shows only
    // when SetEnabled is called on the wrapper, and as a warning, so the exit code stays 0.
    const std::string all = result.output + result.engineLog;
    EXPECT_NE(all.find("Warning: RenderTargetNode SetEnabled failed!"), std::string::npos) << all;
}

}  // namespace
}  // namespace apptest
