// Bloom last in the chain over the multisampled scene target: the copy to the window averages the
// scene's samples instead of resolving the target, and gives the frames of the resolved copy.
#include <vector>

#include "engine/2d/CameraRecords.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2DProxy.h"
#include "spritex/FboTexture.h"
#include "spritex/PostProcessManager.h"
#include "tests/engine/renderer/RenderThreadTest.h"

namespace engine::testing {
namespace {

// A quad turned, scaled and moved by u_turn (angle, scale, x, y): its edges cross pixels, so the
// samples of a multisampled pixel differ along them.
constexpr const char* kTurnedVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform vec4 u_turn;
varying vec2 TextureCoordOut;
void main() {
    float c = cos(u_turn.x), s = sin(u_turn.x);
    vec2 p = a_position.xy * u_turn.y;
    gl_Position = vec4(c * p.x - s * p.y + u_turn.z, s * p.x + c * p.y + u_turn.w, a_position.z, 1.0);
    TextureCoordOut = a_texCoord;
}
)";

// A different colour and depth at every pixel; with u_seeThrough 1 a different alpha too.
constexpr const char* kNoiseFragment = R"(
varying vec2 TextureCoordOut;
uniform float u_seed;
uniform float u_seeThrough;
float h(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233)) + u_seed) * 43758.5453); }
void main() {
    vec2 f = floor(gl_FragCoord.xy);
    gl_FragColor = vec4(h(f), h(f + 1.3), h(floor(f / 5.0)), mix(1.0, h(f + 7.7), u_seeThrough));
    gl_FragDepth = 0.3 + 0.6 * h(floor(f / vec2(7.0, 3.0)) + 2.1);
}
)";

class BloomSceneSamples : public RenderThreadTest {
public:
    static constexpr int kFrameWidth = kWidth, kFrameHeight = kHeight;

protected:
    void SetUp() override {
        RenderThreadTest::SetUp();
        onRenderThread([] {
            RenderCameraState& camera = renderCameraState();
            camera.cameraFlag = 1, camera.cameraType = 1, camera.depthOnlyPass = false;
            Renderer::getInstance()->setViewport(0, 0, kWidth, kHeight);
        });
    }
    void TearDown() override {
        onRenderThread([] {
            PostProcessManager::getInstance()->disableAllEffects();
            renderCameraState().cameraFlag = 0;
        });
        RenderThreadTest::TearDown();
    }
};

// The pixels of whatever frame buffer is bound, or of a texture (all of it) through one of its own.
std::vector<unsigned char> readFrame(Texture2DProxy* texture = nullptr) {
    const int width = texture ? texture->getPixelsWide() : BloomSceneSamples::kFrameWidth;
    const int height = texture ? texture->getPixelsHigh() : BloomSceneSamples::kFrameHeight;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    GLuint frameBuffer = 0;
    if (texture) {
        glGenFramebuffers(1, &frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    }
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (texture) glDeleteFramebuffers(1, &frameBuffer);
    GL::bindFramebuffer(0);
    return pixels;
}

// Frames of noise for the bloom: over a window of noise, a see-through picture with four turned
// parts, two of them see-through, and two turned glowing parts. Made in the test's context.
class NoisyFrames {
public:
    NoisyFrames()
        : noise_(post_process::createEffectState(kNoiseFragment)), quad_(new ScreenQuad()) {
        GLProgram* program = GLProgram::createWithByteArrays(kTurnedVertex, kNoiseFragment, "");
        turned_ = program ? GLProgramState::create(program) : nullptr;
        if (noise_) noise_->retain();
        if (turned_) turned_->retain();
        made = noise_ && turned_ && quad_->init();
    }
    ~NoisyFrames() {
        quad_->release();
        if (noise_) noise_->release();
        if (turned_) turned_->release();
    }
    std::vector<unsigned char> frame(Bloom* bloom, float seed) {
        GL::bindFramebuffer(0);
        setGLBlend(false);
        setGLDepthTest(false);
        whole(50 + seed, 0);
        setGLBlend(true);
        CustomCommand first, second;
        first.init(0);
        first.func = [&] { part(9 + seed, 0.2f + seed, 0.25f, 0.1f * seed, -0.2f, 0); };
        second.init(0);
        second.func = [&] { part(11 + seed, 1.2f + seed, 0.15f, -0.4f, 0.3f, 1); };
        bloom->addCommand(&first);
        bloom->addCommand(&second);
        PostProcessManager::getInstance()->renderWithEffects([&] {
            scene = PostProcessManager::getInstance()->currentRtv->texture;
            setGLBlend(false);
            setGLDepthTest(true);
            setGLDepthWrite(true);
            glClear(GL_DEPTH_BUFFER_BIT);
            whole(1 + seed, 1);
            for (int i = 0; i < 4; ++i)
                part(3 + i + seed, 0.3f + 0.7f * i + 0.11f * seed, 0.35f, -0.5f + 0.33f * i, 0.2f - 0.15f * i,
                     static_cast<float>(i % 2));
            setGLBlend(true);
        });
        return readFrame();
    }
    // The frame of the same bloom without its samples copy: the scene resolved, then copied.
    std::vector<unsigned char> resolvedFrame(Bloom* bloom, float seed) {
        GLProgramState* samples = bloom->samplesState;
        bloom->samplesState = nullptr;
        std::vector<unsigned char> pixels = frame(bloom, seed);
        bloom->samplesState = samples;
        return pixels;
    }
    bool made = false;
    // The scene's target of the last frame.
    FboTexture* scene = nullptr;

private:
    void whole(float seed, float seeThrough) {
        noise_->setUniformFloat("u_seed", seed);
        noise_->setUniformFloat("u_seeThrough", seeThrough);
        quad_->drawNow(noise_, nullptr);
    }
    void part(float seed, float angle, float scale, float x, float y, float seeThrough) {
        turned_->setUniformFloat("u_seed", seed);
        turned_->setUniformFloat("u_seeThrough", seeThrough);
        turned_->setUniformVec4("u_turn", angle, scale, x, y);
        quad_->drawNow(turned_, nullptr);
    }

    GLProgramState* noise_;
    GLProgramState* turned_ = nullptr;
    ScreenQuad* quad_;
};

// Over settings, seeds, edges that cover pixels in part and see-through scene pixels blended over
// the window, and the scene's texture stays as the resolve before wrote it.
TEST_F(BloomSceneSamples, TheLastBloomAveragesTheScenesSamplesAsItsResolveDoes) {
    onRenderThread([] {
        PostProcessManager* m = PostProcessManager::getInstance();
        NoisyFrames frames;
        ASSERT_TRUE(frames.made);
        struct Setting {
            float radius, sigma, amount;
            unsigned downScale;
        };
        const Setting settings[] = {{10, 3.5f, 0.5f, 0}, {100, 2, 1, 0}, {300, 8, 2.5f, 1}, {50, 0.5f, 0.7f, 3}, {3, 1, 1, 1}};
        for (const Setting& setting : settings) {
            SCOPED_TRACE(::testing::Message() << "radius " << setting.radius << " down scale " << setting.downScale);
            m->disableAllEffects();
            m->enableBloomNow(setting.radius, setting.sigma, setting.amount, setting.downScale);
            auto* bloom = static_cast<Bloom*>(m->getPostProcess(0));
            ASSERT_NE(bloom, nullptr);
            ASSERT_EQ(bloom->mode, 0);
            ASSERT_NE(bloom->samplesState, nullptr);
            for (float seed : {0.0f, 1.0f, 2.0f}) {
                const std::vector<unsigned char> averaged = frames.frame(bloom, seed);
                EXPECT_TRUE(averaged == frames.resolvedFrame(bloom, seed)) << "seed " << seed;
            }
            frames.resolvedFrame(bloom, 5);
            FboTexture* scene = frames.scene;
            ASSERT_TRUE(scene && scene->isMultisample());
            const std::vector<unsigned char> resolved = readFrame(scene->getTexture());
            frames.frame(bloom, 6);
            EXPECT_TRUE(readFrame(scene->getTexture()) == resolved);
            frames.resolvedFrame(bloom, 6);
            EXPECT_FALSE(readFrame(scene->getTexture()) == resolved);
        }
    });
}

// A viewport of another size than the visible size gives the scene a target of the viewport's
// size, shown back on its texel grid at the viewport's place: the last copy averages its samples
// there too, leaves it unresolved and gives the frame of the resolved copy.
TEST_F(BloomSceneSamples, AViewportOfAnotherSizeGivesTheSceneATargetOfItsSize) {
    onRenderThread([] {
        PostProcessManager* m = PostProcessManager::getInstance();
        NoisyFrames frames;
        ASSERT_TRUE(frames.made);
        m->enableBloomNow(10, 3.5f, 0.5f, 0);
        auto* bloom = static_cast<Bloom*>(m->getPostProcess(0));
        ASSERT_NE(bloom, nullptr);
        Renderer::getInstance()->setViewport(3, 2, kWidth - 8, kHeight - 5);
        frames.resolvedFrame(bloom, 5);
        FboTexture* scene = frames.scene;
        ASSERT_TRUE(scene && scene->isMultisample());
        EXPECT_EQ(scene->getFrameBuffer()->getWidth(), static_cast<unsigned>(kWidth - 8));
        EXPECT_EQ(scene->getFrameBuffer()->getHeight(), static_cast<unsigned>(kHeight - 5));
        for (float seed : {6.0f, 7.0f}) {
            const std::vector<unsigned char> resolved = readFrame(scene->getTexture());
            const std::vector<unsigned char> averaged = frames.frame(bloom, seed);
            EXPECT_TRUE(readFrame(scene->getTexture()) == resolved) << "seed " << seed;
            EXPECT_TRUE(averaged == frames.resolvedFrame(bloom, seed)) << "seed " << seed;
        }
        Renderer::getInstance()->setViewport(0, 0, kWidth, kHeight);
    });
}

}  // namespace
}  // namespace engine::testing
