// The post-processing chain on the real render thread: which effect writes to the window, when
// a scene target and depth are asked for, the pools, and the pixels of the single-pass effects.
// The "scene" of a pass is drawn with scissored clears, so its colours and depths are exact.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/2d/CameraRecords.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/window/GLViewImpl.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Texture2DProxy.h"
#include "engine/renderer/GlobalEffectParams.h"
#include "engine/renderer/Renderer.h"
#include "spritex/FboTexture.h"
#include "spritex/PostProcessManager.h"
#include "spritex/PostProcessObj.h"
#include "spritex/PostProcessShaders.h"
#include "engine/base/Configuration.h"
#include "engine/renderer/CustomCommand.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/ConfigurationOverride.h"
#include "tests/engine/renderer/RenderThreadTest.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

constexpr const char* kInvertFragment = R"(
varying vec2 TextureCoordOut;
void main() {
    vec4 c = texture2D(CC_Texture0, TextureCoordOut);
    gl_FragColor = vec4(1.0 - c.rgb, 1.0);
}
)";

GLProgramState* invertState() { return post_process::createEffectState(kInvertFragment); }

// A picture program drawn by a screen quad of its own, and an effect program copying the picture
// unchanged; made and released in the test's context.
struct PictureAndCopy {
    explicit PictureAndCopy(const char* pictureFragment)
        : picture(post_process::createEffectState(pictureFragment)),
          copy(post_process::createEffectState(
              "varying vec2 TextureCoordOut;\nvoid main() { gl_FragColor = texture2D(CC_Texture0, TextureCoordOut); }")),
          quad(new ScreenQuad()) {
        if (picture) picture->retain();
        if (copy) copy->retain();
        made = picture && copy && quad->init();
    }
    ~PictureAndCopy() {
        quad->release();
        if (picture) picture->release();
        if (copy) copy->release();
    }
    GLProgramState* picture;
    GLProgramState* copy;
    ScreenQuad* quad;
    bool made = false;
};

struct Region {
    int x, y, w, h;
    float r, g, b, depth;
};

// Clears each region to its colour and depth in whatever frame buffer is bound.
void drawRegions(const std::vector<Region>& regions) {
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    for (const Region& region : regions) {
        glScissor(region.x, region.y, region.w, region.h);
        glClearColor(region.r, region.g, region.b, 1.0f);
        glClearDepth(region.depth);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

Pixel windowPixel(int x, int y) {
    Pixel p;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
    return p;
}

void setCamera(std::uint16_t flag, std::uint16_t type = 1, bool depthOnly = false) {
    RenderCameraState& camera = renderCameraState();
    camera.cameraFlag = flag;
    camera.cameraType = type;
    camera.depthOnlyPass = depthOnly;
    camera.world = dmath::Mat4::identity();
}

int channel(float v) { return static_cast<int>(std::lround(v * 255.0f)); }

class PostProcessChain : public RenderThreadTest {
protected:
    void SetUp() override {
        RenderThreadTest::SetUp();
        // A camera pass has set the renderer's viewport to the window.
        onRenderThread([] {
            setCamera(1);
            Renderer::getInstance()->setViewport(0, 0, kWidth, kHeight);
        });
    }
    void TearDown() override {
        onRenderThread([] {
            PostProcessManager::getInstance()->disableAllEffects();
            setCamera(0);
        });
        RenderThreadTest::TearDown();
    }
    static PostProcessManager* manager() { return PostProcessManager::getInstance(); }
    // One pass: a grey-and-coloured scene (left half grey 0.2, right half red) then the chain.
    static void runPass(const std::vector<Region>& scene) {
        manager()->renderWithEffects([&] { drawRegions(scene); });
    }
    // Gives the view each size, runs `body` (width, height) on the render thread with new pools
    // and the varied picture, then gives the view the fixture's size and viewport back.
    void atViewSizes(std::initializer_list<std::pair<int, int>> sizes,
                     const std::function<void(int, int, PictureAndCopy&)>& body);
    static std::vector<Region> halves() {
        return {{0, 0, kWidth / 2, kHeight, 0.2f, 0.2f, 0.2f, 1.0f}, {kWidth / 2, 0, kWidth / 2, kHeight, 1, 0, 0, 1.0f}};
    }
};

TEST_F(PostProcessChain, EnableCombinationsDecideTheWindowWriterTheSceneTargetAndDepth) {
    onRenderThread([] {
        struct Case {
            bool fog, dof, radial, custom;
            bool sceneTarget, depth;
            const char* windowWriter;  // the effect whose hasNext is false and that renders
        };
        const Case cases[] = {
            {false, false, false, false, false, false, ""},
            {true, false, false, false, true, true, "fog"},
            {false, true, false, false, true, true, "dof"},
            {false, false, true, false, true, false, "radial"},
            {false, false, false, true, true, false, "custom"},
            {true, true, false, false, true, true, "dof"},
            {true, false, true, false, true, true, "radial"},
            {true, false, false, true, true, true, "custom"},
            {true, true, true, true, true, true, "custom"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.fog << c.dof << c.radial << c.custom);
            PostProcessManager* m = manager();
            m->disableAllEffects();
            if (c.fog) m->enableFogNow(1);
            if (c.dof) m->enableDofNow(1, true, false, 0);
            if (c.radial) m->enableRadialBlurNow(1, 2, 20, 0.5f, 0.5f);
            if (c.custom) { ASSERT_TRUE(m->addCustomEffect("invert", invertState(), 1)); }
            EXPECT_EQ(m->prepareFrame(), c.sceneTarget);
            EXPECT_EQ(m->needSceneTarget, c.sceneTarget);
            EXPECT_EQ(m->needDepthTexture, c.depth);
            PostProcess* fog = m->getPostProcess(1);
            PostProcess* radial = m->getPostProcess(3);
            PostProcess* custom = m->getCustomEffect("invert");
            if (fog) { EXPECT_EQ(!fog->hasNext, std::string(c.windowWriter) == "fog"); }
            if (PostProcess* dof = m->getPostProcess(2)) {
                EXPECT_EQ(!dof->hasNext, std::string(c.windowWriter) == "dof");
            }
            if (radial) { EXPECT_EQ(!radial->hasNext, std::string(c.windowWriter) == "radial"); }
            if (custom) { EXPECT_FALSE(custom->hasNext); }
        }
        // The last case asked for both; a frame with every effect off asks for neither.
        manager()->disableAllEffects();
        EXPECT_FALSE(manager()->prepareFrame());
        EXPECT_FALSE(manager()->needSceneTarget);
        EXPECT_FALSE(manager()->needDepthTexture);
    });
}

TEST_F(PostProcessChain, WithoutABitADepthOnlyPassOrCameraFlagZeroTheChainNeverStarts) {
    onRenderThread([] {
        PostProcessManager* m = manager();
        runPass(halves());
        EXPECT_EQ(m->colorPoolSize(), 0u);
        EXPECT_FALSE(m->hasDepthRtv());
        EXPECT_EQ(windowPixel(kWidth - 4, 4), (Pixel{255, 0, 0, 255}));

        ASSERT_TRUE(m->addCustomEffect("invert", invertState(), 1));
        for (auto [flag, depthOnly] : {std::pair<int, bool>{1, true}, {0, false}}) {
            setCamera(static_cast<std::uint16_t>(flag), 1, depthOnly);
            EXPECT_FALSE(m->prepareFrame());
            runPass(halves());
            EXPECT_EQ(windowPixel(kWidth - 4, 4), (Pixel{255, 0, 0, 255}));
        }
        EXPECT_EQ(m->colorPoolSize(), 0u);
        // A camera outside the effect's mask: the scene reaches the window untouched.
        setCamera(2);
        EXPECT_FALSE(m->prepareFrame());
    });
}

TEST_F(PostProcessChain, AnInvertingCustomEffectGives255MinusEachChannelAndChainsWithASecond) {
    onRenderThread([] {
        PostProcessManager* m = manager();
        ASSERT_TRUE(m->addCustomEffect("a_invert", invertState(), 1));
        runPass(halves());
        EXPECT_EQ(windowPixel(4, 4), (Pixel{204, 204, 204, 255}));
        EXPECT_EQ(windowPixel(kWidth - 4, 4), (Pixel{0, 255, 255, 255}));
        // Two inversions in a row give the scene back: the first hands its result on.
        ASSERT_TRUE(m->addCustomEffect("b_invert", invertState(), 1));
        runPass(halves());
        EXPECT_TRUE(m->getCustomEffect("a_invert")->hasNext);
        EXPECT_EQ(windowPixel(4, 4), (Pixel{51, 51, 51, 255}));
        EXPECT_EQ(windowPixel(kWidth - 4, 4), (Pixel{255, 0, 0, 255}));
        // A second effect whose mask misses the camera passes the chain on without drawing.
        ASSERT_TRUE(m->addCustomEffect("b_invert", invertState(), 4));
        runPass(halves());
        EXPECT_EQ(windowPixel(kWidth - 4, 4), (Pixel{0, 255, 255, 255}));
        // Disabling one with clean removes it; the custom bit stays while another is enabled.
        m->disableCustomEffectNow("b_invert", true);
        EXPECT_EQ(m->getCustomEffect("b_invert"), nullptr);
        EXPECT_TRUE(m->getEnabledFlags() & post_process_bit::kCustom);
        m->disableCustomEffectNow("a_invert", false);
        EXPECT_NE(m->getCustomEffect("a_invert"), nullptr);
        EXPECT_FALSE(m->getEnabledFlags() & post_process_bit::kCustom);
        // A null program state is refused.
        EXPECT_FALSE(m->addCustomEffect("none", nullptr, 1));
        EXPECT_EQ(m->getCustomEffect("none"), nullptr);
    });
}

// A scene reading gl_FragCoord gives the same window pixels drawn straight into the window and
// drawn into the scene's target and copied there, whatever the frame before drew into.
TEST_F(PostProcessChain, AWindowPositionSceneGivesTheSamePixelsInEveryFrameOrder) {
    onRenderThread([] {
        PostProcessManager* m = manager();
        const PictureAndCopy passes(
            "varying vec2 TextureCoordOut;\n"
            "void main() { gl_FragColor = vec4(gl_FragCoord.y / 48.0, TextureCoordOut.y, 0.0, 1.0); }");
        ASSERT_TRUE(passes.made);
        GLProgramState* picture = passes.picture;
        GLProgramState* copy = passes.copy;
        ScreenQuad* quad = passes.quad;
        auto scene = [&] {
            setGLBlend(false);
            quad->drawNow(picture, nullptr);
            setGLBlend(true);
        };
        // Rows 4 and 44: (4.5 / 48) and (44.5 / 48) of 255 in both channels.
        for (bool chained : {false, true, false, true, true, false, false}) {
            SCOPED_TRACE(chained);
            m->disableAllEffects();
            if (chained) { ASSERT_TRUE(m->addCustomEffect("copy", copy, 1)); }
            m->renderWithEffects(scene);
            EXPECT_EQ(windowPixel(4, 4), (Pixel{24, 24, 0, 255}));
            EXPECT_EQ(windowPixel(4, 44), (Pixel{236, 236, 0, 255}));
        }
    });
}

TEST_F(PostProcessChain, RadialBlurOfStrengthZeroIsPixelExactAndBlursOtherwise) {
    onRenderThread([] {
        PostProcessManager* m = manager();
        m->enableRadialBlurNow(1, 2.0f, 0.0f, 0.5f, 0.5f);
        ASSERT_TRUE(m->getEnabledFlags() & post_process_bit::kRadialBlur);
        runPass(halves());
        for (int x : {0, 4, kWidth / 2 - 1, kWidth / 2, kWidth - 1}) {
            SCOPED_TRACE(x);
            const Pixel expected = x < kWidth / 2 ? Pixel{51, 51, 51, 255} : Pixel{255, 0, 0, 255};
            EXPECT_EQ(windowPixel(x, 0), expected);
            EXPECT_EQ(windowPixel(x, kHeight - 1), expected);
        }
        // Strong blur: the corner far from the centre mixes across the edge sampled along its ray;
        // the centre (d = 0) stays.
        m->enableRadialBlurNow(1, 20.0f, 100.0f, 0.0f, 0.5f);
        runPass(halves());
        const Pixel far = windowPixel(kWidth - 1, kHeight / 2);
        EXPECT_LT(far.r, 255);
        EXPECT_GT(far.g, 0);
        EXPECT_EQ(windowPixel(0, kHeight / 2), (Pixel{51, 51, 51, 255}));
    });
}

// f of the fog equations at a window depth, as the effect computes it.
float fogFactor(int equation, float p22, float p32, float depth, const FogParams& fog) {
    const float zn = 2 * depth - 1;
    if (equation == 3) return std::clamp((fog.end - (p32 - zn) / p22) / (fog.end - fog.start), 0.0f, 1.0f);
    const float c = p32 / (p22 + zn);
    float f = 0;
    if (equation == 0) f = (fog.end - c) / (fog.end - fog.start);
    if (equation == 1) f = std::exp(-fog.density * c * 0.01f);
    if (equation == 2) f = std::exp(-std::pow(fog.density * c * 0.01f, 2.0f));
    return std::clamp(f, 0.0f, 1.0f);
}

TEST_F(PostProcessChain, FogFollowsItsEquationsAtKnownDepthsAndOrthographicLinearBecomesEquation3) {
    onRenderThread([] {
        PostProcessManager* m = manager();
        m->enableFogNow(1);
        ASSERT_TRUE(m->getEnabledFlags() & post_process_bit::kFog);
        const dmath::Mat4 perspective = dmath::Mat4::perspective(60.0f, 4.0f / 3.0f, 10.0f, 1000.0f);
        const dmath::Mat4 ortho = dmath::Mat4::orthographic(0, 64, 0, 48, -100.0f, 500.0f);
        struct Case {
            int equation;
            bool orthographic;
            int shaderEquation;
        };
        const Case cases[] = {{0, false, 0}, {1, false, 1}, {2, false, 2}, {0, true, 3}};
        const float depths[] = {0.3f, 0.9f, 0.99f};
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "equation " << c.equation << " ortho " << c.orthographic);
            GlobalEffectParamsRT& params = globalEffectParamsRT();
            params.fog = FogParams{{0.0f, 0.0f, 1.0f}, c.equation, 20.0f, 300.0f, 0.5f};
            params.fogVersion++;
            setCamera(1, c.orthographic ? 2 : 1);
            const dmath::Mat4& projection = c.orthographic ? ortho : perspective;
            Renderer::getInstance()->setProjectionMatrix(projection);
            std::vector<Region> scene;
            for (int i = 0; i < 3; ++i) scene.push_back({i * 20, 0, 20, kHeight, 1, 0, 0, depths[i]});
            runPass(scene);
            for (int i = 0; i < 3; ++i) {
                SCOPED_TRACE(depths[i]);
                const float f = fogFactor(c.shaderEquation, projection.m[10], projection.m[14], depths[i], params.fog);
                const Pixel p = windowPixel(i * 20 + 10, 10);
                EXPECT_NEAR(p.r, channel(f), 3);
                EXPECT_EQ(p.g, 0);
                EXPECT_NEAR(p.b, channel(1 - f), 3);
            }
        }
    });
    // Orthographic with an exponential equation: the line, and the equation kept.
    CapturedErrors errors;
    onRenderThread([] {
        globalEffectParamsRT().fog.equation = 1;
        globalEffectParamsRT().fogVersion++;
        runPass({{0, 0, kWidth, kHeight, 1, 0, 0, 0.5f}});
    });
    const char* line = "Error:ORTHOGRAPHIC not support fog effect of fogEquation:1";
    EXPECT_TRUE(stepUntil([this] { runFrame(); }, [&] { return errors.contains(line); }));
}

TEST_F(PostProcessChain, FogParametersReachTheEffectWithoutANewEnable) {
    onRenderThread([] {
        PostProcessManager* m = manager();
        GlobalEffectParamsRT& params = globalEffectParamsRT();
        params.fog = FogParams{{0, 1, 0}, 0, 0.0f, 1.0f, 0.0f};
        params.fogVersion++;
        setCamera(1, 2);
        Renderer::getInstance()->setProjectionMatrix(dmath::Mat4::orthographic(0, 64, 0, 48, -1.0f, 1.0f));
        m->enableFogNow(1);
        runPass({{0, 0, kWidth, kHeight, 1, 0, 0, 1.0f}});
        EXPECT_EQ(windowPixel(8, 8), (Pixel{0, 255, 0, 255}));
        // New colour, no enable: the next pass shows it.
        params.fog.colour[1] = 0, params.fog.colour[2] = 1;
        params.fogVersion++;
        runPass({{0, 0, kWidth, kHeight, 1, 0, 0, 1.0f}});
        EXPECT_EQ(windowPixel(8, 8), (Pixel{0, 0, 255, 255}));
    });
}

TEST_F(PostProcessChain, FxaaLeavesFlatRegionsAloneAndSoftensAHardEdge) {
    onRenderThread([] {
        PostProcessManager* m = manager();
        m->enableFxaaNow(1);
        ASSERT_NE(m->getCustomEffect(PostProcessManager::kFxaaName), nullptr);
        // A diagonal-ish staircase edge between black and white.
        std::vector<Region> scene = {{0, 0, kWidth, kHeight, 0, 0, 0, 1}};
        for (int y = 0; y < kHeight; ++y) scene.push_back({y, y, kWidth - y, 1, 1, 1, 1, 1});
        runPass(scene);
        EXPECT_EQ(windowPixel(kWidth - 2, 2), (Pixel{255, 255, 255, 255}));
        EXPECT_EQ(windowPixel(2, kHeight - 2), (Pixel{0, 0, 0, 255}));
        int softened = 0;
        for (int y = 4; y < kHeight - 4; ++y) {
            const Pixel p = windowPixel(y, y);
            softened += p.r > 0 && p.r < 255;
        }
        EXPECT_GT(softened, 10);
        m->disableCustomEffectNow(PostProcessManager::kFxaaName, true);
        EXPECT_EQ(m->getCustomEffect(PostProcessManager::kFxaaName), nullptr);
    });
}

// Point fetches on the texel grid give the filtered program's pixels, edges and flat regions alike.
TEST_F(PostProcessChain, FxaaOnTheTexelGridGivesTheFilteredPixels) {
    onRenderThread([] {
        std::vector<Region> scene = {{0, 0, kWidth, kHeight, 0.1f, 0.2f, 0.3f, 1}};
        for (int y = 0; y < kHeight; y += 2) scene.push_back({y / 3, y, 2, 2, 1, 0.9f, 0.2f, 1});
        for (int i = 0; i < 40; ++i)
            scene.push_back({(i * 37) % kWidth, (i * 23) % kHeight, 5 + i % 17, 3 + i % 11, (i % 5) / 4.0f,
                             (i % 3) / 2.0f, (i % 7) / 6.0f, 1});
        std::vector<std::vector<unsigned char>> frames;
        for (bool grid : {false, true}) {
            ASSERT_TRUE(manager()->addCustomEffect(
                PostProcessManager::kFxaaName, post_process::createFxaaState(kWidth, kHeight, grid), 1));
            runPass(scene);
            std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            frames.push_back(std::move(pixels));
        }
        EXPECT_TRUE(frames[0] == frames[1]);
        // The staircase was softened: FXAA ran.
        int softened = 0;
        for (int y = 4; y < kHeight - 4; ++y) {
            const unsigned char r = frames[1][(static_cast<std::size_t>(y) * kWidth + y / 3) * 4];
            softened += r != 26 && r != 255;
        }
        EXPECT_GT(softened, 10);
    });
}

TEST_F(PostProcessChain, BloomWeightsTapsAndDivisorsFollowTheRadiusSigmaAndDownScale) {
    // One tap at spread 3.5: its weight falls below 0.02 and only the centre stays.
    ASSERT_EQ(Bloom::computeBlurWeights(1, 3.5f).size(), 1u);
    EXPECT_EQ(Bloom::computeBlurWeights(1, 3.5f)[0].weight, 1.0f);
    // Four taps at spread 1: the centre and two linear pairs, normalised by their sum.
    const std::vector<Bloom::Tap> four = Bloom::computeBlurWeights(4, 1.0f);
    ASSERT_EQ(four.size(), 3u);
    const float expected[3][2] = {{0, 0.38366f}, {1.47659f, 0.35521f}, {3.44553f, 0.26114f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(four[i].offset, expected[i][0], 1e-4);
        EXPECT_NEAR(four[i].weight, expected[i][1], 1e-4);
    }
    onRenderThread([] {
        struct Case {
            float radius, sigma;
            unsigned downScale;
            unsigned divisor;
            int taps;
            float spread;
        };
        // The 64 x 48 window: the target is 32 x 24 at divisor 2, 8 x 6 at divisor 8.
        for (const Case& c : {Case{10, 3.5f, 0, 2, 1, 3.5f}, Case{0, 0.5f, 0, 2, 1, 1.0f}, Case{100, 2, 0, 2, 8, 2},
                              Case{100, 2, 3, 8, 2, 2}, Case{50, 1, 1, 4, 2, 1}}) {
            SCOPED_TRACE(c.radius);
            Bloom bloom;
            ASSERT_TRUE(bloom.init(c.radius, c.sigma, 0.5f, c.downScale));
            EXPECT_EQ(bloom.divisor, c.divisor);
            EXPECT_EQ(bloom.tapCount, c.taps);
            EXPECT_EQ(bloom.spread, c.spread);
        }
        for (int entries : {1, 2, 5}) {
            const std::vector<Bloom::Tap> taps(std::size_t(entries), Bloom::Tap{1.0f, 1.0f});
            EXPECT_NE(post_process::createEffectState(Bloom::blurFragment(taps, 0.0f, 1.0f).c_str()), nullptr) << entries;
        }
    });
}

// A glowing object handed to slot 0: a white square over the middle of whatever target it is
// drawn into. Made on the render thread in this test's context, released there with the test.
struct MaskSquare {
    GLProgramState* white = nullptr;
    ScreenQuad* quad = nullptr;
    MaskSquare() {
        white = post_process::createEffectState("void main() { gl_FragColor = vec4(1.0); }");
        white->retain();
        quad = new ScreenQuad();
        quad->init();
    }
    ~MaskSquare() {
        quad->release();
        white->release();
    }
    void draw() const {
        GLint v[4];
        glGetIntegerv(GL_VIEWPORT, v);
        glEnable(GL_SCISSOR_TEST);
        glScissor(v[0] + v[2] * 3 / 8, v[1] + v[3] / 3, v[2] / 4, v[3] / 3);
        quad->drawNow(white, nullptr);
        glDisable(GL_SCISSOR_TEST);
    }
};

// Bloom's three modes and the driver's answers that choose each: GL 3 blits the depth, a depth
// texture is attached without it, and with neither the masks draw at record 58.
struct BloomMode {
    bool gl3, depthTexture;
    int mode;
};
constexpr BloomMode kBloomModes[] = {{true, true, 0}, {false, true, 1}, {false, false, 2}};

void answerForBloomMode(const ProbeAnswers& driver, const BloomMode& mode) {
    ProbeAnswers answers = driver;
    if (!mode.gl3) answers.version = "2.1 Mesa";
    probeConfigurationWith(answers);
    Configuration::getInstance()->setSupportsDepthTexture(mode.depthTexture);
}

TEST_F(PostProcessChain, BloomBrightensAroundAGlowingCommandInAllThreeModes) {
    ProbeAnswers driver = readDriverAnswers();
    for (const BloomMode& mode : kBloomModes) {
        SCOPED_TRACE(mode.mode);
        answerForBloomMode(driver, mode);
        onRenderThread([&] {
            PostProcessManager* m = manager();
            m->disableAllEffects();
            m->enableBloomNow(100, 2, 1.0f, 0);
            auto* bloom = static_cast<Bloom*>(m->getPostProcess(0));
            ASSERT_NE(bloom, nullptr);
            EXPECT_EQ(bloom->mode, mode.mode);
            const MaskSquare square;
            CustomCommand mask;
            mask.init(0);
            mask.func = [&square] { square.draw(); };
            bloom->addCommand(&mask);
            if (mode.mode == 2) runBloomMaskStep();
            runPass({{0, 0, kWidth, kHeight, 0, 0, 0, 1}});
            // The square's middle glows, its surroundings catch some, the corners none.
            EXPECT_GT(windowPixel(32, 24).r, 100);
            const Pixel beside = windowPixel(20, 24);
            EXPECT_GT(beside.r, 0);
            EXPECT_LT(beside.r, windowPixel(32, 24).r);
            EXPECT_EQ(windowPixel(1, 1), (Pixel{0, 0, 0, 255}));
            // No glowing command: bloom does not render and asks for no scene target.
            EXPECT_FALSE(m->prepareFrame() && mode.mode != 2);
            if (mode.mode != 2) { EXPECT_FALSE(m->needSceneTarget); }
        });
    }
    probeConfigurationWith(driver);
}

// The glowing commands are hidden where the scene is nearer, with the scene drawn into the
// multisampled target (bloom alone, or before an effect that reads no depth) as into the depth one.
TEST_F(PostProcessChain, BloomGlowIsHiddenBehindNearerSceneDepthInEverySceneTarget) {
    onRenderThread([] {
        struct Case {
            bool copyAfter, fog;
        };
        // With fog the scene's target is the depth one; its default parameters under an identity
        // projection leave the black scene and the white glow as they are.
        const Case cases[] = {{false, false}, {true, false}, {false, true}};
        globalEffectParamsRT().fog = FogParams{};
        globalEffectParamsRT().fogVersion++;
        Renderer::getInstance()->setProjectionMatrix(dmath::Mat4::identity());
        const PictureAndCopy passes("void main() { gl_FragColor = vec4(1.0); }");
        ASSERT_TRUE(passes.made);
        PostProcessManager* m = manager();
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "copy after " << c.copyAfter << " fog " << c.fog);
            m->disableAllEffects();
            m->enableBloomNow(10, 3.5f, 1.0f, 0);
            if (c.copyAfter) { ASSERT_TRUE(m->addCustomEffect("copy", passes.copy, 1)); }
            if (c.fog) m->enableFogNow(1);
            auto* bloom = static_cast<Bloom*>(m->getPostProcess(0));
            ASSERT_NE(bloom, nullptr);
            ASSERT_EQ(bloom->mode, 0);
            // A white quad over the whole window at depth 0.5.
            CustomCommand glow;
            glow.init(0);
            glow.func = [&] { passes.quad->drawNow(passes.picture, nullptr); };
            for (int frame = 0; frame < 2; ++frame) {
                bloom->addCommand(&glow);
                runPass({{0, 0, kWidth / 2, kHeight, 0, 0, 0, 0.3f}, {kWidth / 2, 0, kWidth / 2, kHeight, 0, 0, 0, 1}});
                EXPECT_EQ(m->needDepthTexture, c.fog);
                EXPECT_EQ(windowPixel(8, 24), (Pixel{0, 0, 0, 255}));
                EXPECT_EQ(windowPixel(kWidth - 8, 24), (Pixel{255, 255, 255, 255}));
            }
        }
        m->disableAllEffects();
    });
}

// An opaque picture of a different colour and depth at every pixel of the 64 x 48 window, drawn
// with depth.
constexpr const char* kNoisyPictureFragment = R"(
varying vec2 TextureCoordOut;
uniform float u_seed;
float h(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233)) + u_seed) * 43758.5453); }
void main() {
    vec2 f = floor(TextureCoordOut * vec2(64.0, 48.0));
    gl_FragColor = vec4(h(f), h(f + 1.3), h(floor(f / 5.0)), 1.0);
    gl_FragDepth = 0.5 + 0.4 * h(floor(f / vec2(7.0, 3.0)) + 2.1);
}
)";

// The window's pixels, read through the state cache so that the next frame binds its targets.
std::vector<unsigned char> windowFrame(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    GL::bindFramebuffer(0);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Another user of a pool of scaled targets leaves its own colour and depth in `count` of them;
// answers how many it had.
int paintScaledViews(unsigned divisor, int count) {
    std::vector<RenderTargetView*> views;
    for (int i = 0; i < count; ++i)
        if (RenderTargetView* view = PostProcessManager::getInstance()->getScaledColorRtv(divisor))
            views.push_back(view);
    for (RenderTargetView* view : views) {
        view->texture->setUseOwnViewport(true);
        view->texture->beginWithClear(1, 0, 1, 1, true);
        view->texture->end();
        view->recycle();
    }
    return static_cast<int>(views.size());
}

// The last bloom of the chain shows the scene's target without beginning it again, and its blur
// targets are drawn over without a clear: its frames equal those of the same bloom followed by an
// effect that copies the picture (the scene's target begun again, the glow added there, then
// copied to the window), over settings and modes, and a frame keeps nothing of the one before or
// of another user of the targets.
TEST_F(PostProcessChain, BloomLastInTheChainGivesTheFramesOfBloomBeforeACopy) {
    ProbeAnswers driver = readDriverAnswers();
    struct Setting {
        float radius, sigma, amount;
        unsigned downScale;
    };
    const Setting settings[] = {{10, 3.5f, 0.5f, 0}, {100, 2, 1, 0}, {300, 8, 2.5f, 1}, {50, 0.5f, 0.7f, 3}, {3, 1, 1, 1}};
    for (const BloomMode& mode : kBloomModes) {
        answerForBloomMode(driver, mode);
        onRenderThread([&] {
            PostProcessManager* m = manager();
            const PictureAndCopy passes(kNoisyPictureFragment);
            ASSERT_TRUE(passes.made);
            GLProgramState* picture = passes.picture;
            GLProgramState* copy = passes.copy;
            ScreenQuad* quad = passes.quad;
            // A part of the picture at a place given in the window's pixels, in whatever target
            // is bound (the masks' targets are smaller).
            auto drawIn = [&](float seed, int x, int y, int w, int h) {
                picture->setUniformFloat("u_seed", seed);
                GLint v[4];
                glGetIntegerv(GL_VIEWPORT, v);
                glEnable(GL_SCISSOR_TEST);
                glScissor(v[0] + x * v[2] / kWidth, v[1] + y * v[3] / kHeight, w * v[2] / kWidth, h * v[3] / kHeight);
                quad->drawNow(picture, nullptr);
                glDisable(GL_SCISSOR_TEST);
            };
            auto scene = [&] {
                picture->setUniformFloat("u_seed", 1);
                setGLBlend(false);
                setGLDepthTest(true);
                setGLDepthWrite(true);
                glClear(GL_DEPTH_BUFFER_BIT);
                quad->drawNow(picture, nullptr);
                setGLBlend(true);
            };
            // One frame: the picture, two glowing parts (the second one's place by `glow`).
            auto frame = [&](Bloom* bloom, int glow) {
                CustomCommand first, second;
                first.init(0);
                first.func = [&] { drawIn(3, 20, 12, 16, 16); };
                second.init(0);
                second.func = [&] { drawIn(5, glow, 2, 10, 8); };
                bloom->addCommand(&first);
                bloom->addCommand(&second);
                if (bloom->mode == 2) runBloomMaskStep();
                m->renderWithEffects(scene);
                return windowFrame(kWidth, kHeight);
            };
            std::vector<std::vector<unsigned char>> shown;
            for (const Setting& setting : settings) {
                SCOPED_TRACE(::testing::Message() << "mode " << mode.mode << " radius " << setting.radius);
                std::vector<unsigned char> frames[2][2];
                for (int copied = 0; copied < 2; ++copied) {
                    m->disableAllEffects();
                    m->enableBloomNow(setting.radius, setting.sigma, setting.amount, setting.downScale);
                    if (copied) { ASSERT_TRUE(m->addCustomEffect("copy", copy, 1)); }
                    auto* bloom = static_cast<Bloom*>(m->getPostProcess(0));
                    ASSERT_NE(bloom, nullptr);
                    ASSERT_EQ(bloom->mode, mode.mode);
                    frames[copied][0] = frame(bloom, 40);
                    frame(bloom, 2);
                    EXPECT_EQ(paintScaledViews(bloom->divisor, 3), 3);
                    frames[copied][1] = frame(bloom, 40);
                }
                EXPECT_TRUE(frames[0][0] == frames[1][0]);
                EXPECT_TRUE(frames[0][1] == frames[0][0]);
                EXPECT_TRUE(frames[1][1] == frames[1][0]);
                shown.push_back(frames[0][0]);
            }
            // The glow reaches the frames: the picture alone is darker around it.
            m->disableAllEffects();
            m->renderWithEffects(scene);
            const std::vector<unsigned char> plain = windowFrame(kWidth, kHeight);
            for (const std::vector<unsigned char>& pixels : shown) {
                int brighter = 0;
                for (std::size_t i = 0; i < plain.size(); ++i)
                    if (i % 4 != 3) brighter += pixels[i] > plain[i];
                EXPECT_GT(brighter, 300) << "mode " << mode.mode;
            }
            m->disableAllEffects();
        });
    }
    probeConfigurationWith(driver);
}

// A picture blitted on the texel grid is its drawn copy byte for byte; off the grid (a viewport
// of another size or place) the blit is refused and the caller draws.
TEST_F(PostProcessChain, APictureBlittedOnTheTexelGridIsItsDrawnCopy) {
    atViewSizes({{64, 48}, {61, 37}}, [](int width, int height, PictureAndCopy& noise) {
        Renderer* renderer = Renderer::getInstance();
        renderer->setViewport(0, 0, width, height);
        RenderTargetView* view = manager()->getColorRtv(false);
        ASSERT_NE(view, nullptr);
        view->texture->beginWithClear(0, 0, 0, 0, true);
        post_process::setQuadState(false, false, false);
        noise.quad->drawNow(noise.picture, nullptr);
        view->texture->end();
        auto shown = [&](bool blit) {
            GL::bindFramebuffer(0);
            glClearColor(0.1f, 0.7f, 0.3f, 0.5f);
            glClear(GL_COLOR_BUFFER_BIT);
            view->texture->setQuadProgramState(noise.copy);
            post_process::setQuadState(false, false, false);
            const bool blitted = blit && post_process::blitPicture(view);
            if (!blitted) view->texture->drawQuad();
            setGLBlend(true);
            return std::pair{blitted, windowFrame(width, height)};
        };
        const std::vector<unsigned char> drawn = shown(false).second;
        EXPECT_TRUE(shown(true) == std::pair(true, drawn));
        for (ViewportRect viewport : {ViewportRect{0, 0, width - 1, height}, ViewportRect{1, 0, width, height},
                                      ViewportRect{0, 0, width, height / 2}}) {
            renderer->setViewport(viewport.x, viewport.y, viewport.width, viewport.height);
            EXPECT_FALSE(post_process::blitPicture(view)) << viewport.x << " " << viewport.width << " " << viewport.height;
        }
        renderer->setViewport(0, 0, width, height);
        view->recycle();
    });
}

// The targets that an effect draws over whole are not cleared: a frame keeps nothing of the
// colour, depth or stencil that another user of the pool left in them, and the refracting
// command still meets a cleared depth.
TEST_F(PostProcessChain, ChainFramesKeepNothingOfWhatThePooledTargetsHeld) {
    onRenderThread([] {
        PostProcessManager* m = manager();
        const PictureAndCopy noise(kNoisyPictureFragment);
        ASSERT_TRUE(noise.made);
        m->enableFogNow(1);
        m->enableRadialBlurNow(1, 2, 20, 0.5f, 0.5f);
        m->enableRefractNow(1, 0, false);
        ASSERT_TRUE(m->addCustomEffect("invert", invertState(), 1));
        CustomCommand refracting;
        refracting.init(0);
        refracting.func = [&] {
            noise.picture->setUniformFloat("u_seed", 4);
            glEnable(GL_SCISSOR_TEST);
            glScissor(10, 8, 30, 20);
            noise.quad->drawNow(noise.picture, nullptr);
            glDisable(GL_SCISSOR_TEST);
        };
        auto frame = [&] {
            m->getPostProcess(4)->addCommand(&refracting);
            m->renderWithEffects([&] {
                noise.picture->setUniformFloat("u_seed", 1);
                setGLBlend(false);
                setGLDepthTest(true);
                setGLDepthWrite(true);
                noise.quad->drawNow(noise.picture, nullptr);
                setGLBlend(true);
            });
            return windowFrame(kWidth, kHeight);
        };
        const std::vector<unsigned char> fresh = frame();
        std::vector<RenderTargetView*> views;
        for (int i = 0; i < 4; ++i) views.push_back(m->getColorRtv(false));
        for (RenderTargetView* view : views) {
            ASSERT_NE(view, nullptr);
            view->texture->beginWithClear(1, 0, 1, 1, true);
            glDepthMask(GL_TRUE);
            glClearDepth(0);
            glClearStencil(5);
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            view->texture->end();
            view->recycle();
        }
        glClearDepth(1);
        glClearStencil(0);
        EXPECT_TRUE(frame() == fresh);
        m->disableAllEffects();
    });
}

TEST_F(PostProcessChain, RefractionShiftsTheBackgroundBehindACommandHandedToSlot4) {
    onRenderThread([] {
        PostProcessManager* m = manager();
        Renderer::getInstance()->setProjectionMatrix(dmath::Mat4::identity());
        for (bool depthTest : {false, true}) {
            SCOPED_TRACE(depthTest);
            m->enableRefractNow(50.0f, 0, depthTest);
            auto* refraction = static_cast<Refraction*>(m->getPostProcess(4));
            ASSERT_NE(refraction, nullptr);
            // Nothing refracting: no scene target, the picture goes straight to the window.
            EXPECT_FALSE(m->prepareFrame());
            GLProgramState* state = refraction->getMeshProgramState();
            ASSERT_NE(state, nullptr);
            state->setUniformVec4("u_color", 1, 1, 1, 1);
            auto* quad = new ScreenQuad();
            ASSERT_TRUE(quad->init());
            // An opaque texture shifts the lookup by 0.01 x 50 = half the picture on both axes.
            CustomCommand glass;
            glass.init(0);
            glass.func = [&] {
                glEnable(GL_SCISSOR_TEST);
                glScissor(0, 0, kWidth / 2, kHeight / 2);
                setGLDepthTest(false);
                quad->drawNow(state, Renderer::getInstance()->getOrCreateWhiteTexProxy());
                glDisable(GL_SCISSOR_TEST);
            };
            refraction->addCommand(&glass);
            runPass(halves());
            EXPECT_EQ(windowPixel(8, 8), (Pixel{255, 0, 0, 255}));
            EXPECT_EQ(windowPixel(8, kHeight - 8), (Pixel{51, 51, 51, 255}));
            EXPECT_EQ(windowPixel(kWidth - 8, 8), (Pixel{255, 0, 0, 255}));
            EXPECT_TRUE(refraction->commands.empty());
            quad->release();
        }
        EXPECT_NE(GLProgram::createWithByteArrays(post_process_shaders::kRefractionVertex,
                                                  post_process_shaders::kRefractionFragment),
                  nullptr);
    });
}

// With its depth test the glass is hidden where the scene lies nearer than it, whatever drew the
// picture into targets of its own before refraction and whatever comes after it: over the left,
// grey half the glass at depth 0.5 shows the red background half a picture up and right where
// the scene lies behind it (the bottom half, depth 0.9) and is hidden where it lies in front
// (the top half, depth 0.2).
TEST_F(PostProcessChain, RefractionTestsTheScenesDepthWhereverItStandsInTheChain) {
    // The window's own frame buffer, made by the program before its first frame.
    ASSERT_NE(FrameBuffer::getOrCreateDefaultFBO(), nullptr);
    onRenderThread([] {
        PostProcessManager* m = manager();
        Renderer::getInstance()->setProjectionMatrix(dmath::Mat4::identity());
        // Fog beyond every depth and a radial blur of strength 0 leave the picture as it is.
        GlobalEffectParamsRT& params = globalEffectParamsRT();
        params.fog = FogParams{{0, 0, 1}, 0, 10000.0f, 20000.0f, 0.0f};
        params.fogVersion++;
        const PictureAndCopy copy("void main() { gl_FragColor = vec4(0.0); }");
        ASSERT_TRUE(copy.made);
        auto* quad = new ScreenQuad();
        ASSERT_TRUE(quad->init());
        const std::vector<Region> scene = {{0, 0, kWidth / 2, kHeight / 2, 0.2f, 0.2f, 0.2f, 0.9f},
                                           {kWidth / 2, 0, kWidth / 2, kHeight / 2, 1, 0, 0, 0.9f},
                                           {0, kHeight / 2, kWidth / 2, kHeight / 2, 0.2f, 0.2f, 0.2f, 0.2f},
                                           {kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2, 1, 0, 0, 0.2f}};
        enum Before { kNothing, kFog, kRadialBlur };
        for (Before before : {kNothing, kFog, kRadialBlur})
            for (bool copyAfter : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "before " << before << " copy after " << copyAfter);
                m->disableAllEffects();
                if (before == kFog) m->enableFogNow(1);
                if (before == kRadialBlur) m->enableRadialBlurNow(1, 2.0f, 0.0f, 0.5f, 0.5f);
                if (copyAfter) { ASSERT_TRUE(m->addCustomEffect("copy", copy.copy, 1)); }
                m->enableRefractNow(50.0f, 0, true);
                auto* refraction = static_cast<Refraction*>(m->getPostProcess(4));
                ASSERT_NE(refraction, nullptr);
                GLProgramState* state = refraction->getMeshProgramState();
                ASSERT_NE(state, nullptr);
                state->setUniformVec4("u_color", 1, 1, 1, 1);
                CustomCommand glass;
                glass.init(0);
                glass.func = [&] {
                    glEnable(GL_SCISSOR_TEST);
                    glScissor(0, 0, kWidth / 2, kHeight);
                    quad->drawNow(state, Renderer::getInstance()->getOrCreateWhiteTexProxy());
                    glDisable(GL_SCISSOR_TEST);
                };
                refraction->addCommand(&glass);
                runPass(scene);
                EXPECT_EQ(windowPixel(8, kHeight - 8), (Pixel{51, 51, 51, 255}));
                EXPECT_EQ(windowPixel(8, 8), (Pixel{255, 0, 0, 255}));
                EXPECT_EQ(windowPixel(kWidth - 8, kHeight - 8), (Pixel{255, 0, 0, 255}));
                EXPECT_EQ(windowPixel(kWidth - 8, 8), (Pixel{255, 0, 0, 255}));
                EXPECT_TRUE(refraction->depthTest);
            }
        quad->release();
    });
}

TEST_F(PostProcessChain, PostProcessObjectBlurProgramsAreCachedPerSampleCount) {
    EXPECT_EQ(CustomFBPostProcess::blurDefines(3.0f), "SAMPLE_LOOPCOUNT 6;");
    EXPECT_EQ(CustomFBPostProcess::blurDefines(2.5f), "SAMPLE_LOOPCOUNT 5;");
    onRenderThread([] {
        GLProgramState* a = CustomFBPostProcess::initWithBlur(4, 3, 64, 64);
        GLProgramState* b = CustomFBPostProcess::initWithBlur(2, 3, 32, 32);
        GLProgramState* c = CustomFBPostProcess::initWithBlur(4, 4, 64, 64);
        ASSERT_TRUE(a && b && c);
        EXPECT_EQ(a->getGLProgram(), b->getGLProgram());
        EXPECT_NE(a->getGLProgram(), c->getGLProgram());
    });
}

// Window depth of a point at distance d in front of a perspective camera.
float windowDepth(const dmath::Mat4& p, float d) { return (-p.m[10] + p.m[14] / d + 1) * 0.5f; }

// A perspective camera and depth-of-field ranges that lie within its depths.
dmath::Mat4 useDofCamera() {
    const dmath::Mat4 projection = dmath::Mat4::perspective(60.0f, 4.0f / 3.0f, 10.0f, 1000.0f);
    Renderer::getInstance()->setProjectionMatrix(projection);
    GlobalEffectParamsRT& params = globalEffectParamsRT();
    params.dof = DofParams{100, 100, 0.45f, 300, 100, 0.45f};
    params.dofVersion++;
    return projection;
}

// White and black stripes 4 pixels wide over the picture, at the distance of their column.
std::vector<Region> blackAndWhiteStripes(const dmath::Mat4& projection, int width, int height,
                                         const std::function<float(int)>& distance) {
    std::vector<Region> scene;
    for (int c = 0; c * 4 < width; ++c) {
        const float v = c % 2 == 0 ? 1.0f : 0.0f;
        scene.push_back({c * 4, 0, 4, height, v, v, v, windowDepth(projection, distance(c))});
    }
    return scene;
}

TEST_F(PostProcessChain, DepthOfFieldBlursFarPixelsOnlyAndNearOnesWithTheNearSwitch) {
    onRenderThread([] {
        PostProcessManager* m = manager();
        const dmath::Mat4 projection = useDofCamera();
        // 4-pixel stripes; the left half near (50), the right half far (800).
        const std::vector<Region> scene =
            blackAndWhiteStripes(projection, kWidth, kHeight, [](int c) { return c < 8 ? 50.0f : 800.0f; });
        auto blurred = [](int x) {
            const Pixel p = windowPixel(x, kHeight / 2);
            return p.r > 50 && p.r < 205;
        };
        auto sharp = [](int x) {
            const Pixel p = windowPixel(x, kHeight / 2);
            return (x / 4) % 2 == 0 ? p.r > 195 : p.r < 60;
        };
        for (int quality : {0, 1, 2}) {
            SCOPED_TRACE(quality);
            m->enableDofNow(1, true, false, quality);
            ASSERT_TRUE(m->getEnabledFlags() & post_process_bit::kDof);
            runPass(scene);
            for (int x : {42, 46, 50, 54}) EXPECT_TRUE(blurred(x)) << x;
            for (int x : {10, 14, 18, 22}) EXPECT_TRUE(sharp(x)) << x;
            m->enableDofNow(1, true, true, quality);
            runPass(scene);
            for (int x : {10, 14, 42, 46}) EXPECT_TRUE(blurred(x)) << x;
        }
        // Both blurs off: enabled but never rendering.
        m->enableDofNow(1, false, false, 0);
        EXPECT_FALSE(m->prepareFrame());
        // Disabled without clean the effect keeps its depth view; a resize frees it and a
        // fresh one is fetched.
        m->enableDofNow(1, true, false, 0);
        m->disableEffectNow(2, false);
        ASSERT_NE(m->getPostProcess(2), nullptr);
        EXPECT_NE(m->getPostProcess(2)->depthRtv, nullptr);
        m->checkShouldRemoveAllRtv();
        EXPECT_NE(m->getPostProcess(2)->depthRtv, nullptr);
        EXPECT_TRUE(m->hasDepthRtv());
    });
}

// The same projection matrix turns depths into other distances for an orthographic camera: after
// a switch of the camera's kind alone, in either direction, the frames equal those of an effect
// enabled under the new kind, for a kernel whose taps read the centre's depth and one whose taps
// read their own.
TEST_F(PostProcessChain, DepthOfFieldFollowsASwitchOfTheCameraKindUnderTheSameProjection) {
    onRenderThread([] {
        PostProcessManager* m = manager();
        const dmath::Mat4 projection = useDofCamera();
        const std::vector<Region> scene =
            blackAndWhiteStripes(projection, kWidth, kHeight, [](int c) { return 50.0f + 60.0f * c; });
        for (int quality : {0, 1})
            for (std::uint16_t from : {1, 2}) {
                const std::uint16_t to = from == 1 ? 2 : 1;
                SCOPED_TRACE(::testing::Message() << "quality " << quality << " from kind " << from);
                setCamera(1, to);
                m->enableDofNow(1, true, true, quality);
                runPass(scene);
                const std::vector<unsigned char> expected = windowFrame(kWidth, kHeight);
                setCamera(1, from);
                m->enableDofNow(1, true, true, quality);
                runPass(scene);
                // The kind matters at these depths.
                EXPECT_FALSE(windowFrame(kWidth, kHeight) == expected);
                setCamera(1, to);
                runPass(scene);
                EXPECT_TRUE(windowFrame(kWidth, kHeight) == expected);
            }
        setCamera(1);
    });
}

// The blur passes draw over their pooled half-size targets without a clear: a frame after one of
// another scene and another user of the pool equals the same frame drawn with new targets, for
// every kernel and both blurs.
TEST_F(PostProcessChain, DepthOfFieldFramesKeepNothingOfTheFrameBefore) {
    onRenderThread([] {
        PostProcessManager* m = manager();
        const dmath::Mat4 projection = useDofCamera();
        // Stripes of `width` pixels, their depths by column from near to far.
        auto stripes = [&](int width, float shade) {
            std::vector<Region> scene;
            for (int c = 0; c * width < kWidth; ++c) {
                const float v = c % 2 == 0 ? shade : 0.1f;
                scene.push_back({c * width, 0, width, kHeight, v, v * 0.5f, 1 - v,
                                 windowDepth(projection, 20.0f + 900.0f * c * width / kWidth)});
            }
            return scene;
        };
        const std::vector<Region> before = stripes(3, 0.9f), after = stripes(5, 0.7f);
        runPass(after);
        const std::vector<unsigned char> sharp = windowFrame(kWidth, kHeight);
        for (int quality : {0, 1, 2})
            for (bool nearBlur : {false, true}) {
                SCOPED_TRACE(::testing::Message() << quality << " " << nearBlur);
                m->enableDofNow(1, true, nearBlur, quality);
                m->releaseAllRtv();
                runPass(after);
                const std::vector<unsigned char> fresh = windowFrame(kWidth, kHeight);
                runPass(before);
                EXPECT_EQ(paintScaledViews(2, 2), 2);
                runPass(after);
                EXPECT_TRUE(windowFrame(kWidth, kHeight) == fresh);
                // The far stripes are blurred: a good part of the pixels differ from the sharp picture.
                int blurred = 0;
                for (std::size_t i = 0; i < fresh.size(); i += 4) blurred += fresh[i] != sharp[i];
                EXPECT_GT(blurred, kWidth * kHeight / 4);
            }
    });
}

// A texture's filter as GL holds it.
GLint filterOf(Texture2DProxy* texture, GLenum name) {
    GL::bindTexture2D(texture->getName());
    GL::activateTextureUnit(0);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// The horizontal pass points the picture's filter to nearest and back to linear after its draw,
// which left the depth texture's unit active: the switch still reaches the picture, frame after
// frame, and the depth texture keeps its point filtering.
TEST_F(PostProcessChain, DepthOfFieldFilterSwitchesReachThePictureAndLeaveTheDepth) {
    onRenderThread([] {
        PostProcessManager* m = manager();
        m->enableDofNow(1, true, true, 2);
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(frame);
            runPass(halves());
            RenderTargetView* scene = m->getPostProcess(2)->depthRtv;
            ASSERT_NE(scene, nullptr);
            Texture2DProxy* depth = scene->texture->getFrameBuffer()->getDepthTextureStencilTarget()->getTexture();
            Texture2DProxy* picture = scene->texture->getTexture();
            for (GLenum name : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER}) {
                EXPECT_EQ(filterOf(depth, name), GL_NEAREST);
                EXPECT_EQ(filterOf(picture, name), GL_LINEAR);
            }
        }
    });
}

// A picture of a different colour and depth at every pixel: depths cover the blur ranges of
// both cameras' settings below, and blocks of one depth lie among a slope.
constexpr const char* kVariedDepthFragment = R"(
varying vec2 TextureCoordOut;
float h(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }
void main() {
    vec2 f = gl_FragCoord.xy;
    vec2 cell = floor(f / vec2(7.0, 5.0));
    float slope = fract(f.x / 53.0 + f.y / 31.0);
    gl_FragColor = vec4(h(f), h(f + 1.3), h(cell * 0.3), 1.0);
    gl_FragDepth = 0.9 + 0.0999 * (h(cell) < 0.3 ? h(cell + 9.1) : slope) + 0.0001 * h(f);
}
)";

// One blur pass of a depth-of-field program from the source view into a new half-size view, as
// the effect draws it; the pixels read back.
std::vector<unsigned char> dofPass(GLProgramState* state, RenderTargetView* source, GLint filter, float dx,
                                   float dy) {
    RenderTargetView* target = PostProcessManager::getInstance()->getScaledColorRtv(2);
    Texture2DProxy* texture = target->texture->getTexture();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(texture->getPixelsWide()) * texture->getPixelsHigh() * 4);
    target->texture->setUseOwnViewport(true);
    target->texture->beginWithClear(0, 0, 0, 0, true);
    GL::bindTexture2D(source->texture->getTexture()->getName());
    GL::activateTextureUnit(0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    state->setUniformVec2("u_dofDir", dx, dy);
    source->texture->setQuadProgramState(state);
    post_process::setQuadState(true, false, false);
    GL::blendFunc(GL_ONE, GL_ZERO);
    source->texture->drawQuad();
    glReadPixels(0, 0, texture->getPixelsWide(), texture->getPixelsHigh(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    target->texture->end();
    source->recycle();
    target->recycle();
    return pixels;
}

// The medium and high kernels' taps are written out; DOF_TAP_LOOP runs them as the loop. Both
// give the same bytes for both passes' kinds of source (the point-sampled picture as large as
// the depth, a filtered half-size one), every blur switch, both cameras' depth and radii from
// short to beyond the picture, at two picture sizes.
TEST_F(PostProcessChain, DepthOfFieldWrittenOutTapsGiveTheTapLoopsPixels) {
    const float sizes[2][2] = {{240, 160}, {61, 37}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size[0]);
        view()->setFrameSize(size[0], size[1]);
        view()->setDesignResolutionSize(size[0], size[1], 0);
        onRenderThread([&] {
            PostProcessManager* m = manager();
            m->releaseAllRtv();
            GLProgramState* noise = post_process::createEffectState(kVariedDepthFragment);
            ASSERT_NE(noise, nullptr);
            auto* quad = new ScreenQuad();
            ASSERT_TRUE(quad->init());
            RenderTargetView* scene = m->getDepthRtv();
            RenderTargetView* half = m->getScaledColorRtv(2);
            ASSERT_TRUE(scene && half);
            for (RenderTargetView* target : {scene, half}) {
                target->texture->setUseOwnViewport(true);
                target->texture->beginWithClear(0, 0, 0, 0, true);
                setGLDepthTest(target == scene);
                setGLDepthWrite(true);
                quad->drawNow(noise, nullptr);
                setGLDepthTest(false);
                target->texture->end();
            }
            quad->release();
            Texture2DProxy* depth = scene->texture->getFrameBuffer()->getDepthTextureStencilTarget()->getTexture();
            const dmath::Mat4 cameras[2] = {dmath::Mat4::perspective(60.0f, 4.0f / 3.0f, 10.0f, 1000.0f),
                                            dmath::Mat4::orthographic(0, 64, 0, 48, 0, 1000.0f)};
            const DofParams settings[] = {{500, 300, 0.1f, 300, 100, 0.2f},
                                          {100, 100, 0.45f, 300, 100, 0.45f},
                                          {930, 40, 1.0f, 960, 30, 0.8f}};
            int blurred = 0;
            for (int quality : {1, 2})
                for (int blur = 1; blur < 4; ++blur) {
                    GLProgramState* states[2] = {};
                    for (int loop = 0; loop < 2; ++loop) {
                        states[loop] = post_process::createEffectState(
                            post_process_shaders::kDofFragment,
                            DofEffect::defines(quality, blur & 1, blur & 2) + (loop ? "DOF_TAP_LOOP;" : ""));
                        ASSERT_NE(states[loop], nullptr);
                        const std::vector<float>& w = DofEffect::weights(quality);
                        states[loop]->setUniformFloatv("u_weights", static_cast<int>(w.size()), w.data());
                        states[loop]->setUniformTexture("u_depthTex", depth);
                    }
                    for (int camera = 0; camera < 2; ++camera)
                        for (const DofParams& dof : settings) {
                            SCOPED_TRACE(::testing::Message() << quality << " " << blur << " " << camera << " "
                                                              << dof.farBegin);
                            std::vector<unsigned char> frames[2][2];
                            for (int loop = 0; loop < 2; ++loop) {
                                GLProgramState* state = states[loop];
                                state->setUniformFloat("u_dofFarBegin", dof.farBegin);
                                state->setUniformFloat("u_dofFarEnd", dof.farBegin + dof.farRange);
                                state->setUniformFloat("u_dofFarRadius", dof.farRadius * dof.farRadius / 10);
                                state->setUniformFloat("u_dofNearBegin", dof.nearBegin);
                                state->setUniformFloat("u_dofNearEnd", dof.nearBegin - dof.nearRange);
                                state->setUniformFloat("u_dofNearRadius", dof.nearRadius * dof.nearRadius / 10);
                                post_process::setDepthToZ(state, cameras[camera], camera == 1);
                                scene->inUse = half->inUse = true;
                                frames[loop][0] = dofPass(state, scene, GL_NEAREST, 1, 0);
                                frames[loop][1] = dofPass(state, half, GL_LINEAR, 0, 1);
                            }
                            EXPECT_TRUE(frames[0][0] == frames[1][0]);
                            EXPECT_TRUE(frames[0][1] == frames[1][1]);
                            for (std::size_t i = 3; i < frames[0][0].size(); i += 4)
                                blurred += frames[0][0][i] > 0 && frames[0][0][i] < 255;
                        }
                }
            // Shares between none and all: the taps weighed depths on both sides of the ranges.
            EXPECT_GT(blurred, 1000);
            setGLBlend(true);
            m->releaseAllRtv();
        });
    }
    view()->setFrameSize(kWidth, kHeight);
    view()->setDesignResolutionSize(kWidth, kHeight, 0);
}

void PostProcessChain::atViewSizes(std::initializer_list<std::pair<int, int>> sizes,
                                   const std::function<void(int, int, PictureAndCopy&)>& body) {
    for (auto [width, height] : sizes) {
        SCOPED_TRACE(width);
        view()->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        view()->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height), 0);
        onRenderThread([&] {
            PostProcessManager::getInstance()->releaseAllRtv();
            PictureAndCopy noise(kVariedDepthFragment);
            ASSERT_TRUE(noise.made);
            body(width, height, noise);
            PostProcessManager::getInstance()->releaseAllRtv();
        });
    }
    view()->setFrameSize(kWidth, kHeight);
    view()->setDesignResolutionSize(kWidth, kHeight, 0);
    onRenderThread([] { Renderer::getInstance()->setViewport(0, 0, kWidth, kHeight); });
}

// The medium and high kernels' taps read shares drawn beforehand, one per depth texel: the
// frames equal those of the same effect whose taps work their shares out from the depth, for
// every blur switch, both cameras, radii from short to beyond the picture and two picture sizes.
TEST_F(PostProcessChain, DepthOfFieldDrawnTapSharesGiveThePixelsOfSharesFromDepth) {
    atViewSizes({{240, 160}, {61, 37}}, [](int width, int height, PictureAndCopy& noise) {
        PostProcessManager* m = manager();
        auto scene = [&] {
            setGLDepthTest(true);
            setGLDepthWrite(true);
            noise.quad->drawNow(noise.picture, nullptr);
            setGLDepthTest(false);
        };
        const dmath::Mat4 cameras[2] = {dmath::Mat4::perspective(60.0f, 4.0f / 3.0f, 10.0f, 1000.0f),
                                        dmath::Mat4::orthographic(0, 64, 0, 48, 0, 1000.0f)};
        const DofParams settings[] = {{500, 300, 0.1f, 300, 100, 0.2f},
                                      {100, 100, 0.45f, 300, 100, 0.45f},
                                      {930, 40, 1.0f, 960, 30, 0.8f}};
        // Frames by camera and setting, of the effect as it is and with its taps reading depth.
        auto frames = [&] {
            std::vector<std::vector<unsigned char>> out;
            for (int camera = 0; camera < 2; ++camera)
                for (const DofParams& dof : settings) {
                    setCamera(1, camera == 1 ? 2 : 1);
                    Renderer::getInstance()->setProjectionMatrix(cameras[camera]);
                    globalEffectParamsRT().dof = dof;
                    globalEffectParamsRT().dofVersion++;
                    m->renderWithEffects(scene);
                    out.push_back(windowFrame(width, height));
                }
            return out;
        };
        int blurred = 0;
        for (int quality : {1, 2})
            for (int blur = 1; blur < 4; ++blur) {
                SCOPED_TRACE(::testing::Message() << quality << " " << blur);
                m->enableDofNow(1, blur & 1, blur & 2, quality);
                auto* dof = static_cast<DofEffect*>(m->getPostProcess(2));
                ASSERT_TRUE(dof && dof->shareState);
                const std::vector<std::vector<unsigned char>> drawn = frames();
                GLProgramState* fromDepth = post_process::createEffectState(
                    post_process_shaders::kDofFragment, DofEffect::defines(quality, blur & 1, blur & 2));
                ASSERT_NE(fromDepth, nullptr);
                const std::vector<float>& w = DofEffect::weights(quality);
                fromDepth->setUniformFloatv("u_weights", static_cast<int>(w.size()), w.data());
                assignRetained(dof->programState, fromDepth);
                assignRetained(dof->shareState, static_cast<GLProgramState*>(nullptr));
                ASSERT_TRUE(dof->prepareTargets());
                const std::vector<std::vector<unsigned char>> plain = frames();
                for (std::size_t i = 0; i < drawn.size(); ++i) {
                    EXPECT_TRUE(drawn[i] == plain[i]) << i;
                    for (std::size_t j = 0; j < drawn[i].size(); ++j) blurred += drawn[i][j] != drawn[0][j];
                }
                // The next enable builds the effect's own programs again.
                m->disableEffectNow(2, true);
            }
        // The settings and cameras give different frames: the taps weighed depths on both
        // sides of the ranges.
        EXPECT_GT(blurred, width * height);
        setCamera(1);
    });
}

// Releasing every view after a size change leaves no effect reading the old depth view: fog and
// depth of field read the depth of the scene drawn at the new size, which lies out of the fog and
// in focus at the old size, partly in the fog and out of focus at the new one.
TEST_F(PostProcessChain, AfterReleasingAllViewsEffectsReadTheDepthOfTheNewSize) {
    onRenderThread([] {
        GlobalEffectParamsRT& params = globalEffectParamsRT();
        params.fog = FogParams{{0, 1, 0}, 0, 0.0f, 1.0f, 0.0f};
        params.fogVersion++;
        setCamera(1, 2);
        Renderer::getInstance()->setProjectionMatrix(dmath::Mat4::orthographic(0, 64, 0, 48, -1.0f, 1.0f));
        manager()->enableFogNow(1);
        // Depth 0.25 lies before the fog's start; depth 1 at its end.
        runPass({{0, 0, kWidth, kHeight, 1, 0, 0, 0.25f}});
        EXPECT_EQ(windowPixel(kWidth - 4, 4), (Pixel{255, 0, 0, 255}));
    });
    atViewSizes({{40, 30}}, [](int width, int height, PictureAndCopy&) {
        PostProcessManager* m = manager();
        Renderer::getInstance()->setViewport(0, 0, width, height);
        runPass({{0, 0, width / 2, height, 1, 0, 0, 0.25f}, {width / 2, 0, width - width / 2, height, 1, 0, 0, 1.0f}});
        EXPECT_EQ(windowPixel(4, 4), (Pixel{255, 0, 0, 255}));
        EXPECT_EQ(windowPixel(width - 4, height - 4), (Pixel{0, 255, 0, 255}));
        EXPECT_EQ(m->getPostProcess(1)->depthRtv, m->getDepthRtv());
        m->disableEffectNow(1, true);
        setCamera(1);
    });
    onRenderThread([] {
        const dmath::Mat4 projection = useDofCamera();
        manager()->enableDofNow(1, true, false, 0);
        runPass({{0, 0, kWidth, kHeight, 1, 1, 1, windowDepth(projection, 50.0f)}});
    });
    atViewSizes({{40, 30}}, [](int width, int height, PictureAndCopy&) {
        PostProcessManager* m = manager();
        Renderer::getInstance()->setViewport(0, 0, width, height);
        const std::vector<Region> scene =
            blackAndWhiteStripes(useDofCamera(), width, height, [](int) { return 800.0f; });
        runPass(scene);
        const std::vector<unsigned char> shown = windowFrame(width, height);
        EXPECT_EQ(m->getPostProcess(2)->depthRtv, m->getDepthRtv());
        // The frame of an effect made at this size.
        m->disableEffectNow(2, true);
        m->enableDofNow(1, true, false, 0);
        runPass(scene);
        EXPECT_TRUE(windowFrame(width, height) == shown);
    });
}

// Last in the chain, depth of field copies its picture to the window with a point fetch where the
// window's pixels lie on its texels: the frames equal the picture copied with the filtered fetch,
// over kernels, blur switches, picture sizes (odd ones too) and a viewport smaller than the window,
// whose picture has the viewport's size.
TEST_F(PostProcessChain, DepthOfFieldShowsItsPictureAsTheFilteredCopyDoes) {
    atViewSizes({{960, 640}, {240, 160}, {61, 37}}, [](int width, int height, PictureAndCopy& noise) {
        PostProcessManager* m = manager();
        useDofCamera();
        for (int part : {4, 3})
        for (int quality : {0, 2})
            for (int blur = 1; blur < 4; ++blur) {
                SCOPED_TRACE(::testing::Message() << part << " " << quality << " " << blur);
                Renderer::getInstance()->setViewport(0, 0, width * part / 4, height * part / 4);
                m->enableDofNow(1, blur & 1, blur & 2, quality);
                RenderTargetView* scene = nullptr;
                m->renderWithEffects([&] {
                    scene = m->currentRtv;
                    setGLDepthTest(true);
                    setGLDepthWrite(true);
                    noise.quad->drawNow(noise.picture, nullptr);
                    setGLDepthTest(false);
                });
                const std::vector<unsigned char> shown = windowFrame(width, height);
                // The picture is still in the scene's target, the depth view of the viewport's size.
                ASSERT_NE(scene, nullptr);
                EXPECT_TRUE(scene->hasPixelSize(width * part / 4, height * part / 4));
                scene->texture->setQuadProgramState(noise.copy);
                post_process::setQuadState(false, false, false);
                scene->texture->drawQuad();
                setGLBlend(true);
                scene->texture->setQuadProgramState(nullptr);
                EXPECT_TRUE(windowFrame(width, height) == shown);
                // A new effect at the next size takes the depth view of that size.
                m->disableEffectNow(2, true);
            }
    });
}

TEST_F(PostProcessChain, EveryEffectProgramCompilesAndLinks) {
    onRenderThread([] {
        for (int quality : {0, 1, 2, 7})
            for (bool far : {false, true})
                for (bool near : {false, true}) {
                    SCOPED_TRACE(DofEffect::defines(quality, far, near));
                    EXPECT_NE(post_process::createEffectState(post_process_shaders::kDofFragment,
                                                              DofEffect::defines(quality, far, near)),
                              nullptr);
                }
        EXPECT_EQ(DofEffect::defines(7, true, true), "DOF_QUALITY_LOW;DOF_FAR_BLUR;DOF_NEAR_BLUR;");
        EXPECT_NE(post_process::createEffectState(post_process_shaders::kFogFragment), nullptr);
        EXPECT_NE(post_process::createEffectState(post_process_shaders::kRadialBlurFragment), nullptr);
        EXPECT_NE(GLProgram::createWithByteArrays(post_process_shaders::kFxaaVertex, post_process_shaders::kFxaaFragment),
                  nullptr);
        EXPECT_NE(post_process::createFxaaState(kWidth, kHeight, true), nullptr);
        EXPECT_NE(post_process::createCopyState(), nullptr);
    });
}

TEST_F(PostProcessChain, PoolsHandOutDistinctViewsAndStayStableOverResizes) {
    onRenderThread([] {
        PostProcessManager* m = manager();
        RenderTargetView* a = m->getScaledColorRtv(2);
        RenderTargetView* b = m->getScaledColorRtv(2);
        ASSERT_NE(a, nullptr);
        EXPECT_NE(a, b);
        a->recycle();
        EXPECT_EQ(m->getScaledColorRtv(2), a);
        a->recycle(), b->recycle();
        EXPECT_EQ(m->scaledPoolSize(2), 2u);
        EXPECT_EQ(m->getScaledColorRtv(1)->texture->isMultisample(), false);
        m->releaseAllRtv();
        m->enableFogNow(1);
        ASSERT_TRUE(m->addCustomEffect("invert", invertState(), 1));
    });
    const float sizes[2][2] = {{kWidth, kHeight}, {40, 30}};
    for (int i = 0; i < 100; ++i) {
        const float* size = sizes[i % 2];
        view()->setFrameSize(size[0], size[1]);
        view()->setDesignResolutionSize(size[0], size[1], 0);
        onRenderThread([&] {
            PostProcessManager* m = manager();
            m->requestRemoveAllRtv();
            runPass(halves());
            ASSERT_LE(m->colorPoolSize(), 2u);
            ASSERT_TRUE(m->hasDepthRtv());
            RenderTargetView* view = m->getColorRtv(false);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->texture->getFrameBuffer()->getWidth(), static_cast<int>(size[0]));
            view->recycle();
        });
    }
}

// The chain's last pass shows the picture laid over what the camera's target holds under its
// viewport, premultiplied by its coverage, whatever it holds: a frame's clear of opaque black
// (the target's alpha stays 1), a transparent clear (the picture's own alpha), a clear of
// another colour, what another camera's flush drew over the viewport, or beside it. The picture:
// nothing in its left third, opaque red in the middle one, half-covering green in the right one;
// shown by a copying custom effect and, as an effect that stopped half-way leaves it, plainly.
TEST_F(PostProcessChain, TheLastPassLaysThePictureOverWhatLiesUnderTheViewportWhateverItHolds) {
    constexpr int kHalf = kHeight / 2;
    struct Case {
        const char* name;
        float clear[4];
        bool otherCamera;         // draws yellow over `other` in a flush before the chain
        ViewportRect other, viewport;
    };
    const ViewportRect whole{0, 0, kWidth, kHeight}, top{0, kHalf, kWidth, kHeight - kHalf},
        bottom{0, 0, kWidth, kHalf};
    const Case cases[] = {{"the frame's clear of opaque black", {0, 0, 0, 1}, false, {}, whole},
                          {"a transparent clear", {0, 0, 0, 0}, false, {}, whole},
                          {"a clear of blue", {0, 0, 1, 1}, false, {}, whole},
                          {"another camera's drawing under it", {0, 0, 0, 1}, true, whole, whole},
                          {"another camera's drawing beside it", {0, 0, 0, 1}, true, top, bottom}};
    const auto picture = [] {
        const ViewportRect v = Renderer::getInstance()->getViewport();
        glEnable(GL_SCISSOR_TEST);
        glScissor(v.width / 3, 0, v.width / 3, v.height);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(2 * v.width / 3, 0, v.width - 2 * v.width / 3, v.height);
        glClearColor(0, 0.5f, 0, 0.5f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    };
    const Pixel shown[3] = {{0, 0, 0, 0}, {255, 0, 0, 255}, {0, 128, 0, 128}};
    const auto over = [](Pixel src, Pixel dst) {
        const auto mix = [&](int s, int d) { return static_cast<std::uint8_t>(s + (d * (255 - src.a) + 127) / 255); };
        return Pixel{mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), mix(src.a, dst.a)};
    };
    const auto pixelOf = [](const float c[4]) {
        return Pixel{static_cast<std::uint8_t>(channel(c[0])), static_cast<std::uint8_t>(channel(c[1])),
                     static_cast<std::uint8_t>(channel(c[2])), static_cast<std::uint8_t>(channel(c[3]))};
    };
    const Pixel yellow{255, 255, 0, 255};
    for (const bool leftInTarget : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (leftInTarget ? ", left in its target" : ", copied"));
            onRenderThread([&] {
                PostProcessManager* m = manager();
                m->disableAllEffects();
                if (leftInTarget) {
                    m->enableDofNow(1, true, false, 0);
                    PostProcess* dof = m->getPostProcess(2);
                    ASSERT_TRUE(dof && dof->depthRtv);
                    // Without its depth view depth of field stops before drawing.
                    dof->depthRtv->release();
                    dof->depthRtv = nullptr;
                } else {
                    PictureAndCopy programs("void main() { gl_FragColor = vec4(0.0); }");
                    ASSERT_TRUE(programs.made);
                    ASSERT_TRUE(m->addCustomEffect("copy", programs.copy, 1));
                }
                auto* target = new FboTexture();
                ASSERT_TRUE(target->initWithPixelSize(kWidth, kHeight, PixelFormat::RGBA8888, true, false));
                target->beginWithDrawnClear(c.clear[0], c.clear[1], c.clear[2], c.clear[3]);
                Renderer* renderer = Renderer::getInstance();
                CustomCommand yellowDrawing;
                if (c.otherCamera) {
                    renderer->setViewport(c.other.x, c.other.y, c.other.width, c.other.height);
                    yellowDrawing.init(0);
                    yellowDrawing.func = [&] {
                        glEnable(GL_SCISSOR_TEST);
                        glScissor(c.other.x, c.other.y, c.other.width, c.other.height);
                        glClearColor(1, 1, 0, 1);
                        glClear(GL_COLOR_BUFFER_BIT);
                        glDisable(GL_SCISSOR_TEST);
                    };
                    RenderQueues::getInstance()->addCommand(&yellowDrawing);
                    RenderQueues::getInstance()->render(false);
                }
                const ViewportRect v = c.viewport;
                renderer->setViewport(v.x, v.y, v.width, v.height);
                m->renderWithEffects(picture);
                const Pixel under = c.otherCamera && c.other == v ? yellow : pixelOf(c.clear);
                for (int third = 0; third < 3; ++third) {
                    Pixel p;
                    glReadPixels(v.x + v.width * (2 * third + 1) / 6, v.y + v.height / 2, 1, 1, GL_RGBA,
                                 GL_UNSIGNED_BYTE, &p);
                    const Pixel expected = over(shown[third], under);
                    SCOPED_TRACE(::testing::Message() << "third " << third);
                    EXPECT_NEAR(p.r, expected.r, 1);
                    EXPECT_NEAR(p.g, expected.g, 1);
                    EXPECT_NEAR(p.b, expected.b, 1);
                    EXPECT_NEAR(p.a, expected.a, 1);
                }
                if (c.otherCamera && !(c.other == v)) {
                    Pixel p;
                    glReadPixels(c.other.x + 2, c.other.y + c.other.height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
                    EXPECT_EQ(p, yellow);
                }
                target->end();
                target->release();
                renderer->setViewport(0, 0, kWidth, kHeight);
                m->disableAllEffects();
            });
        }
    }
}

// The chain's fixture, set up and torn down by hand inside one test.
class ChainByHand : public PostProcessChain {
public:
    void TestBody() override {}
    using PostProcessChain::SetUp;
    using PostProcessChain::TearDown;
    using PostProcessChain::onRenderThread;
    using PostProcessChain::kWidth;
    using PostProcessChain::kHeight;
};

// An effect that stops half-way leaves the scene in its target, which is then copied plainly to
// the window: with a program of the running context, also after a director and its context
// ended and another began.
TEST(PostProcessChainTwice, TheSceneAnEffectLeftInItsTargetReachesTheWindowInEachContext) {
    const Pixel colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}};
    for (const Pixel& colour : colours) {
        SCOPED_TRACE(::testing::Message() << "colour " << int(colour.r) << "," << int(colour.g));
        ChainByHand chain;
        chain.SetUp();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        Pixel shown;
        chain.onRenderThread([&] {
            PostProcessManager* m = PostProcessManager::getInstance();
            m->enableDofNow(1, true, false, 0);
            PostProcess* dof = m->getPostProcess(2);
            ASSERT_NE(dof, nullptr);
            ASSERT_NE(dof->depthRtv, nullptr);
            // Without its depth view depth of field draws nothing.
            dof->depthRtv->release();
            dof->depthRtv = nullptr;
            GL::bindFramebuffer(0);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            m->renderWithEffects([&] {
                drawRegions({{0, 0, ChainByHand::kWidth, ChainByHand::kHeight, colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1}});
            });
            shown = windowPixel(ChainByHand::kWidth / 2, ChainByHand::kHeight / 2);
        });
        EXPECT_EQ(shown, colour);
        chain.TearDown();
    }
}

}  // namespace
}  // namespace engine::testing
