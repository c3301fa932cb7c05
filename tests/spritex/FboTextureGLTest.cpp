// FBO textures and the environment-map generator on the real render thread: multisampled
// drawing resolved into the texture, clears, and dual-paraboloid levels made from a panorama.
#include <utility>
#include <vector>

#include "engine/base/Configuration.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2DProxy.h"
#include "spritex/FboTexture.h"
#include "tests/support/ConfigurationOverride.h"
#include "tests/support/GLTestFixture.h"
#include "tests/spritex/TexelOf.h"

namespace engine::testing {
namespace {

void onRenderThread(const std::function<void()>& work) {
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
    manager->postRenderFlushTask(work);
    manager->flushRenderThread();
}

bool near(Pixel a, Pixel b) { return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3; }

using FboTextures = GLTestFixture;

// The depth and stencil at (8, 8) of the bound frame buffer.
std::pair<float, GLint> depthAndStencil() {
    float depth = 0;
    GLint stencil = 0;
    glReadPixels(8, 8, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    glReadPixels(8, 8, 1, 1, GL_STENCIL_INDEX, GL_INT, &stencil);
    return std::pair{depth, stencil};
}

TEST_F(FboTextures, AMultisampledTextureResolvesItsClearsAndDrawingIntoTheTexture) {
    onRenderThread([] {
        auto* fbo = new FboTexture();
        fbo->setWantMultisample(true);
        ASSERT_TRUE(fbo->initWithSize(32, 16, PixelFormat::RGBA8888, true, false));
        ASSERT_TRUE(fbo->isMultisample());
        EXPECT_EQ(fbo->getFrameBuffer()->getWidth(), 32);
        EXPECT_EQ(fbo->getMultisampleFrameBuffer()->getColorTarget()->kind, RenderTargetKind::MultiSample);
        fbo->beginWithClear(1, 0, 0, 1, true);
        fbo->end();
        EXPECT_EQ(texelOf(fbo->getTexture(), 0, 5, 5), (Pixel{255, 0, 0, 255}));
        // A clear reaches the resolve target at once, before any resolve.
        fbo->beginWithClear(0, 1, 0, 1, true);
        EXPECT_EQ(texelOf(fbo->getTexture(), 0, 30, 14), (Pixel{0, 255, 0, 255}));
        fbo->end();
        EXPECT_EQ(texelOf(fbo->getTexture(), 0, 30, 14), (Pixel{0, 255, 0, 255}));
        fbo->release();

        // Plain, with a depth-and-stencil texture.
        auto* plain = new FboTexture();
        ASSERT_TRUE(plain->initWithSize(16, 16, PixelFormat::RGBA8888, true, true));
        EXPECT_FALSE(plain->isMultisample());
        ASSERT_NE(plain->getFrameBuffer()->getDepthTextureStencilTarget(), nullptr);
        plain->beginWithClear(0, 0, 1, 1, true);
        plain->end();
        EXPECT_EQ(texelOf(plain->getTexture(), 0, 8, 8), (Pixel{0, 0, 255, 255}));
        plain->release();
    });
}

// A clear of the drawn target alone reaches the texture at the resolve; an end without the
// resolve leaves the texture as the last resolve wrote it, with the drawing kept in the samples.
TEST_F(FboTextures, ADrawnClearReachesTheTextureAtTheResolveAndAnUnresolvedEndLeavesIt) {
    onRenderThread([] {
        auto* fbo = new FboTexture();
        fbo->setWantMultisample(true);
        ASSERT_TRUE(fbo->initWithSize(32, 16, PixelFormat::RGBA8888, true, false));
        ASSERT_TRUE(fbo->isMultisample());
        ASSERT_NE(fbo->getMultisampleTexture(), nullptr);
        EXPECT_NE(fbo->getMultisampleTexture(), fbo->getTexture());
        fbo->beginWithClear(1, 0, 0, 1, true);
        fbo->end();
        fbo->beginWithDrawnClear(0, 0, 1, 1);
        EXPECT_EQ(texelOf(fbo->getTexture(), 0, 30, 14), (Pixel{255, 0, 0, 255}));
        fbo->endUnresolved();
        EXPECT_EQ(texelOf(fbo->getTexture(), 0, 30, 14), (Pixel{255, 0, 0, 255}));
        fbo->begin();
        fbo->end();
        EXPECT_EQ(texelOf(fbo->getTexture(), 0, 30, 14), (Pixel{0, 0, 255, 255}));
        fbo->release();

        // Without samples the drawn target is the texture: the clear reaches it at once.
        auto* plain = new FboTexture();
        ASSERT_TRUE(plain->initWithSize(16, 16, PixelFormat::RGBA8888, true, false));
        EXPECT_EQ(plain->getMultisampleTexture(), nullptr);
        plain->beginWithDrawnClear(0, 1, 0, 1);
        EXPECT_EQ(texelOf(plain->getTexture(), 0, 8, 8), (Pixel{0, 255, 0, 255}));
        plain->endUnresolved();
        plain->release();
    });
}

// A target about to be drawn over whole keeps its colour and has its depth and stencil cleared;
// a viewport that leaves part of it, or samples, get the whole clear of beginWithClear.
TEST_F(FboTextures, ATargetToBeCoveredClearsItsColourOnlyWhereTheDrawCannotReachEveryPixel) {
    onRenderThread([] {
        auto* plain = new FboTexture();
        ASSERT_TRUE(plain->initWithSize(16, 16, PixelFormat::RGBA8888, true, false));
        Renderer* renderer = Renderer::getInstance();
        const ViewportRect saved = renderer->getViewport();
        for (ViewportRect viewport : {ViewportRect{0, 0, 16, 16}, ViewportRect{-2, -3, 20, 30}, ViewportRect{2, 0, 14, 16}}) {
            SCOPED_TRACE(::testing::Message() << viewport.x << " " << viewport.width);
            renderer->setViewport(0, 0, 16, 16);
            plain->beginWithClear(1, 0, 0, 1, true);
            glDepthMask(GL_TRUE);
            glClearDepth(0.25);
            glClearStencil(7);
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            plain->end();
            renderer->setViewport(viewport.x, viewport.y, viewport.width, viewport.height);
            plain->beginToCover();
            EXPECT_EQ(depthAndStencil(), (std::pair{1.0f, 0}));
            plain->end();
            const bool whole = viewport.x <= 0;
            EXPECT_EQ(texelOf(plain->getTexture(), 0, 8, 8), whole ? (Pixel{255, 0, 0, 255}) : (Pixel{0, 0, 0, 0}));
        }
        plain->release();
        renderer->setViewport(0, 0, 32, 16);
        auto* samples = new FboTexture();
        samples->setWantMultisample(true);
        ASSERT_TRUE(samples->initWithSize(32, 16, PixelFormat::RGBA8888, true, false));
        samples->beginWithClear(1, 0, 0, 1, true);
        samples->end();
        samples->beginToCover();
        samples->end();
        EXPECT_EQ(texelOf(samples->getTexture(), 0, 8, 8), (Pixel{0, 0, 0, 0}));
        samples->release();
        renderer->setViewport(saved.x, saved.y, saved.width, saved.height);
    });
}

// A target to be overwritten keeps its colour, depth and stencil where the draw reaches every
// pixel, and is cleared whole like any other where it cannot.
TEST_F(FboTextures, ATargetToBeOverwrittenIsClearedOnlyWhereTheDrawCannotReachEveryPixel) {
    onRenderThread([] {
        Renderer* renderer = Renderer::getInstance();
        const ViewportRect saved = renderer->getViewport();
        struct Case {
            bool multisample;
            ViewportRect viewport;
            bool kept;
        };
        const Case cases[] = {{false, {0, 0, 16, 16}, true},
                              {false, {-2, -3, 20, 30}, true},
                              {false, {2, 0, 14, 16}, false},
                              {true, {0, 0, 16, 16}, false}};
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.multisample << " " << c.viewport.x << " " << c.viewport.width);
            auto* target = new FboTexture();
            target->setWantMultisample(c.multisample);
            ASSERT_TRUE(target->initWithSize(16, 16, PixelFormat::RGBA8888, true, false));
            ASSERT_EQ(target->isMultisample(), c.multisample);
            renderer->setViewport(0, 0, 16, 16);
            target->beginWithClear(1, 0, 0, 1, true);
            glDepthMask(GL_TRUE);
            glClearDepth(0);
            glClearStencil(7);
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            target->end();
            renderer->setViewport(c.viewport.x, c.viewport.y, c.viewport.width, c.viewport.height);
            target->beginToOverwrite();
            // A multisampled target binds its samples, which are not read back.
            if (!c.multisample) { EXPECT_EQ(depthAndStencil(), c.kept ? (std::pair{0.0f, 7}) : (std::pair{1.0f, 0})); }
            target->end();
            EXPECT_EQ(texelOf(target->getTexture(), 0, 8, 8), c.kept ? (Pixel{255, 0, 0, 255}) : (Pixel{0, 0, 0, 0}));
            target->release();
        }
        glClearDepth(1);
        glClearStencil(0);
        renderer->setViewport(saved.x, saved.y, saved.width, saved.height);
    });
}

TEST_F(FboTextures, APanoramaBecomesDualParaboloidLevelsOfTheRightSizes) {
    onRenderThread([] {
        std::vector<std::uint8_t> pixels(16 * 8 * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i] = 200, pixels[i + 1] = 100, pixels[i + 2] = 50, pixels[i + 3] = 255;
        auto* panorama = new Texture2DProxy();
        ASSERT_TRUE(panorama->initWithData(pixels.data(), pixels.size(), PixelFormat::RGBA8888, 16, 8, {16, 8}));
        for (bool roughness : {false, true}) {
            SCOPED_TRACE(roughness);
            auto* map = new Texture2DProxy();
            int levels = 5;
            ASSERT_TRUE(FboTexture::genEnvironmentMap(map, panorama, 64, levels, nullptr, true, true, roughness));
            EXPECT_EQ(levels, 5);
            GL::bindTexture2D(map->getName());
            for (int level = 0; level < 5; ++level) {
                GLint w = 0, h = 0;
                glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
                glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
                EXPECT_EQ(w, 64 >> level);
                EXPECT_EQ(h, 128 >> level);
            }
            // A plain-coloured panorama gives that colour in both halves of every level.
            EXPECT_TRUE(near(texelOf(map, 0, 32, 32), Pixel{200, 100, 50, 255}));
            EXPECT_TRUE(near(texelOf(map, 0, 32, 96), Pixel{200, 100, 50, 255}));
            EXPECT_TRUE(near(texelOf(map, 4, 2, 2), Pixel{200, 100, 50, 255}));
            map->release();
        }
        // A level that cannot be attached ends the routine there: it still succeeds with the
        // levels made.
        FboTexture::failEnvironmentLevelForTest(3);
        auto* map = new Texture2DProxy();
        int levels = 5;
        EXPECT_TRUE(FboTexture::genEnvironmentMap(map, panorama, 64, levels, nullptr, true, true, false));
        EXPECT_EQ(levels, 3);
        FboTexture::failEnvironmentLevelForTest(0);
        levels = 5;
        EXPECT_FALSE(FboTexture::genEnvironmentMap(map, panorama, 64, levels, nullptr, true, true, false));
        EXPECT_EQ(levels, 5);
        FboTexture::failEnvironmentLevelForTest(-1);
        EXPECT_FALSE(FboTexture::genEnvironmentMap(nullptr, panorama, 64, levels, nullptr, true, true, false));
        map->release();
        panorama->release();
    });
}

TEST_F(FboTextures, TheGeneratorsProgramBuildsInEveryDefineSet) {
    auto buildAll = [] {
        onRenderThread([] {
            for (bool panorama : {false, true})
                for (bool roughness : {false, true}) {
                    SCOPED_TRACE(FboTexture::environmentMapDefines(panorama, roughness));
                    EXPECT_NE(FboTexture::createEnvironmentProgram(panorama, roughness), nullptr);
                }
        });
    };
    EXPECT_EQ(FboTexture::environmentMapDefines(true, true),
              Configuration::getInstance()->isGL3() ? "USE_DUAL_PARABOLOID;USE_SOURCE_PANORAMA;USE_ROUHNESS_ENV;USE_VDC_BITSHIFT_CODE;"
                                                    : "USE_DUAL_PARABOLOID;USE_SOURCE_PANORAMA;USE_ROUHNESS_ENV;");
    buildAll();
    // Without GL 3 the radical inverse comes from the table texture (float or packed bytes).
    ProbeAnswers answers = readDriverAnswers();
    answers.version = "2.1 Mesa";
    probeConfigurationWith(answers);
    EXPECT_EQ(FboTexture::environmentMapDefines(false, true).find("USE_VDC_BITSHIFT_CODE"), std::string::npos);
    buildAll();
    probeConfigurationWith(readDriverAnswers());
}

// Without textures of any size, an FBO texture's pixel size rounds up to powers of two.
TEST_F(FboTextures, SizesRoundUpToPowersOfTwoOnlyWithoutNonPowerOfTwoTextures) {
    struct Case {
        bool npot;
        int width, height, pixelWidth, pixelHeight;
    };
    for (const Case& c : {Case{false, 100, 60, 128, 64}, Case{false, 300, 200, 512, 256}, Case{false, 64, 32, 64, 32},
                          Case{true, 100, 60, 100, 60}}) {
        Configuration::getInstance()->setSupportsNPOT(c.npot);
        onRenderThread([&c] {
            auto* fbo = new FboTexture();
            EXPECT_TRUE(fbo->initWithSize(c.width, c.height, PixelFormat::RGBA8888, false, false));
            ASSERT_NE(fbo->getFrameBuffer(), nullptr);
            EXPECT_EQ(fbo->getFrameBuffer()->getWidth(), c.pixelWidth) << c.width << "x" << c.height << " npot " << c.npot;
            EXPECT_EQ(fbo->getFrameBuffer()->getHeight(), c.pixelHeight) << c.width << "x" << c.height << " npot " << c.npot;
            fbo->release();
        });
    }
    Configuration::getInstance()->setSupportsNPOT(true);
}

}  // namespace
}  // namespace engine::testing
