// Bloom's blur programs, whose taps are constants, against the blur that read its taps, texel
// size and direction from uniforms: the same pixels over tap lists, target sizes and both passes.
#include <string>
#include <vector>

#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "spritex/FboTexture.h"
#include "spritex/PostProcess.h"
#include "tests/engine/renderer/RenderThreadTest.h"

namespace engine::testing {
namespace {

// A noise picture is blurred by two programs that should agree, and the results are compared byte
// for byte. One program is built here and takes its taps, texel size and direction as uniforms;
// the other comes from Bloom with the same values written into its source. Both get their taps
// from one computed list and draw the same source into the same target. Each direction is tested
// on its own from the noise, so the second pass does not read the output of the first.
constexpr const char* kNoiseFragment = R"(
varying vec2 TextureCoordOut;
float h(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }
void main() {
    vec2 f = floor(gl_FragCoord.xy);
    gl_FragColor = vec4(h(f), h(f + 1.3), h(floor(f / 3.0)), h(f + 7.7));
}
)";

// The blur as it read its taps from uniforms, the taps written out for `entries` entries.
std::string uniformBlur(std::size_t entries) {
    // The entry count is compiled in as the size of the uniform array, so each tap list of another
    // length needs a program of its own.
    std::string source = "#define BLUR_COUNT " + std::to_string(entries) + R"(
varying vec2 TextureCoordOut;
uniform vec2 u_offsetsWeights[BLUR_COUNT];
uniform vec2 u_texelSize;
uniform int u_drawPass;
void main() {
    vec2 direction = (u_drawPass == 0 ? vec2(0.0, 1.0) : vec2(1.0, 0.0)) * u_texelSize;
    vec2 offsetsWeight = u_offsetsWeights[0];
    vec4 value = texture2D(CC_Texture0, TextureCoordOut) * offsetsWeight.y;
)";
    // Entry 0 is the centre and is sampled once, above; each further entry is sampled on both
    // sides with the same weight. Three entries therefore make 1 + 2 * 2 = 5 texture reads.
    for (std::size_t i = 1; i < entries; ++i)
        source += "offsetsWeight = u_offsetsWeights[" + std::to_string(i) +
                  "];\nvalue += texture2D(CC_Texture0, TextureCoordOut - direction * offsetsWeight.x) * "
                  "offsetsWeight.y; \nvalue += texture2D(CC_Texture0, TextureCoordOut + direction * "
                  "offsetsWeight.x) * offsetsWeight.y; \n";
    // Closes the main function that the first string left open.
    return source + "    gl_FragColor = value;\n}\n";
}

// The target's pixels after the source is drawn into it with the state.
std::vector<unsigned char> drawn(FboTexture* source, FboTexture* target, GLProgramState* state, int w, int h) {
    target->begin();
    source->setQuadProgramState(state);
    post_process::setQuadState(false, false, false);
    // One and zero replace what the target holds. It is not cleared between draws, so the picture
    // of the previous program must not mix into this one.
    GL::blendFunc(GL_ONE, GL_ZERO);
    source->drawQuad();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 4);
    // The read takes the frame buffer that is bound, so it has to come before the target is ended.
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    target->end();
    setGLBlend(true);
    return pixels;
}

using BloomBlur = RenderThreadTest;

TEST_F(BloomBlur, ConstantTapsGiveThePixelsOfTheUniformTaps) {
    onRenderThread([] {
        GLProgramState* noise = post_process::createEffectState(kNoiseFragment);
        ASSERT_NE(noise, nullptr);
        // Held over all tap lists and sizes, and given back at the end.
        noise->retain();
        auto* quad = new ScreenQuad();
        ASSERT_TRUE(quad->init());
        struct Size {
            int w, h;
        };
        struct Taps {
            int count;
            float spread;
        };
        // Reduced targets of a 64 x 48 window (divisors 2 and 6) and of a 960 x 640 one.
        const Size sizes[] = {{32, 24}, {10, 8}, {480, 320}};
        const Taps tapLists[] = {{3, 1}, {4, 1}, {12, 3.5f}, {30, 8}, {61, 2.5f}};
        for (const Taps& list : tapLists) {
            // The programs are sized by the list that comes back, not by the count asked for.
            const std::vector<Bloom::Tap> taps = Bloom::computeBlurWeights(list.count, list.spread);
            GLProgramState* uniforms = post_process::createEffectState(uniformBlur(taps.size()).c_str());
            ASSERT_NE(uniforms, nullptr);
            uniforms->retain();
            // The taps are uploaded as raw floats, so a Tap has to be two packed floats, the
            // offset first and the weight second, as the shader reads them in x and y.
            uniforms->setUniformVec2v("u_offsetsWeights", static_cast<int>(taps.size()),
                                      reinterpret_cast<const float*>(taps.data()));
            for (const Size& size : sizes) {
                auto* source = new FboTexture();
                auto* target = new FboTexture();
                ASSERT_TRUE(source->initWithSize(size.w, size.h, PixelFormat::RGBA8888, true, false));
                ASSERT_TRUE(target->initWithSize(size.w, size.h, PixelFormat::RGBA8888, true, false));
                source->setUseOwnViewport(true);
                target->setUseOwnViewport(true);
                source->beginWithClear(0, 0, 0, 0, true);
                post_process::setQuadState(false, false, false);
                quad->drawNow(noise, nullptr);
                std::vector<unsigned char> picture(static_cast<std::size_t>(size.w) * size.h * 4);
                // Read while the source is still bound; this is the unblurred picture for the last
                // check.
                glReadPixels(0, 0, size.w, size.h, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
                source->end();
                // One texel is the inverse of the size: a width of 32 gives 0.03125.
                const float texelX = 1.0f / static_cast<float>(size.w), texelY = 1.0f / static_cast<float>(size.h);
                uniforms->setUniformVec2("u_texelSize", texelX, texelY);
                for (int pass = 0; pass < 2; ++pass) {
                    SCOPED_TRACE(::testing::Message() << size.w << " x " << size.h << " taps " << list.count
                                                      << " spread " << list.spread << " pass " << pass);
                    // The direction is fixed in the source by leaving the other axis at zero. For
                    // 32 x 24, pass 0 steps by (0, 1/24) and pass 1 by (1/32, 0), matching what
                    // the uniform program picks by u_drawPass. This makes a new program for each
                    // list, size and pass.
                    GLProgramState* constants = post_process::createEffectState(
                        Bloom::blurFragment(taps, pass == 0 ? 0.0f : texelX, pass == 0 ? texelY : 0.0f).c_str());
                    ASSERT_NE(constants, nullptr);
                    uniforms->setUniformInt("u_drawPass", pass);
                    const std::vector<unsigned char> expected = drawn(source, target, uniforms, size.w, size.h);
                    // The target can be reused, as the expected pixels have already been copied
                    // out of it.
                    const std::vector<unsigned char> got = drawn(source, target, constants, size.w, size.h);
                    // No tolerance is allowed: a difference of one step in one channel fails.
                    EXPECT_TRUE(got == expected);
                    // The noise is blurred: an unblurred copy would pass the comparison too.
                    EXPECT_FALSE(got == picture);
                }
                source->release();
                target->release();
            }
            uniforms->release();
        }
        quad->release();
        noise->release();
    });
}

}  // namespace
}  // namespace engine::testing
