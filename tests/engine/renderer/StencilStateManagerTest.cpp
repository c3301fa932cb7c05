/*
 * Checks how nested clipping shapes divide the bits of the stencil buffer among themselves. A
 * visit goes through onBeforeVisit, which takes a layer and prepares for drawing the shape,
 * onAfterDrawStencil, which sets the test for the content, and onAfterVisit, which gives the layer
 * back and restores the state found before. The current layer and the number of used layers are
 * shared by the managers of the whole process, so they are reset before a test and visits must
 * close in reverse order. The bodies run on the render thread, because they query GL directly.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/StencilStateManager.h"
#include "tests/engine/renderer/RenderGroupTestSupport.h"
#include "tests/engine/renderer/TextureServicesSupport.h"
#include "tests/support/GLTestFixture.h"

namespace engine::testing {
namespace {

class StencilStateManagerTest : public GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        // Layers left over from an earlier test would shift the numbers expected here, so the
        // shared state is reset on the thread that uses it. The program cache is fetched on that
        // thread too.
        onRenderThread([] {
            StencilStateManager::resetProcessState();
            GLProgramCache::getInstance();
        });
    }
};

GLint glInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

TEST_F(StencilStateManagerTest, NestedLayersTakeTheNextBitAndGiveItBack) {
    onRenderThread([] {
        ASSERT_EQ(StencilStateManager::getLayerLimit(), 8) << "the hidden window has an 8-bit stencil buffer";
        ASSERT_FALSE(glIsEnabled(GL_STENCIL_TEST));
        StencilStateManager outer, inner;
        outer.onBeforeVisit();
        // Layers count from 0 and -1 means none. Layer 0 owns bit 1 << 0, so the reference for its
        // content is 1.
        EXPECT_EQ(outer.getLayer(), 0);
        EXPECT_EQ(StencilStateManager::getCurrentLayer(), 0);
        outer.onAfterDrawStencil();
        EXPECT_EQ(glInteger(GL_STENCIL_FUNC), GL_EQUAL);
        EXPECT_EQ(glInteger(GL_STENCIL_REF), 1);

        inner.onBeforeVisit();
        EXPECT_EQ(inner.getLayer(), 1);
        // Layer 1 owns bit 1 << 1 = 2, and its mask adds the bit of the layer around it: 2 | 1 =
        // 3. The write mask stays at 2, so drawing the inner shape cannot damage the outer one.
        EXPECT_EQ(inner.getMask(), 3u);
        EXPECT_EQ(glInteger(GL_STENCIL_WRITEMASK), 2);
        inner.onAfterDrawStencil();
        // The content is compared on both bits and therefore shows just where the inner and the
        // outer shape overlap.
        EXPECT_EQ(glInteger(GL_STENCIL_VALUE_MASK), 3);
        inner.onAfterVisit();
        EXPECT_EQ(StencilStateManager::getCurrentLayer(), 0);
        // The outer layer's test is back.
        EXPECT_EQ(glInteger(GL_STENCIL_REF), 1);
        EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));

        outer.onAfterVisit();
        EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);
        // Begun with the test off: the test is off again, in GL and in the renderer's cache.
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
        // GL and the cache have to agree, since a cache that still said "on" could make a later
        // switch look unnecessary.
        EXPECT_FALSE(Renderer::getInstance()->getStencilCache().enabled);
        EXPECT_EQ(Renderer::getInstance()->getStencilCache().function, GL_ALWAYS);
        // The GL objects are given up here, while the code is still on the render thread and
        // before the managers go out of scope.
        outer.releaseGLObjects();
        inner.releaseGLObjects();
    });
}

TEST_F(StencilStateManagerTest, ALayerTakenForTheFrameIsSkippedByClipping) {
    onRenderThread([] {
        StencilStateManager effect, clip;
        // Taking a layer this way counts it as used but does not make it the current clipping
        // layer, which stays at -1.
        effect.acquireLayer();
        EXPECT_EQ(effect.getLayer(), 0);
        EXPECT_EQ(StencilStateManager::getUsedLayers(), 1);
        EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);

        clip.onBeforeVisit();
        EXPECT_EQ(clip.getLayer(), 1);
        // The clip gets layer 1, but its mask is 2 and not 3: the bit below belongs to the effect,
        // which is not a shape around the clip, so the clip's content must not be tested against
        // it.
        EXPECT_EQ(clip.getMask(), 2u);
        clip.onAfterDrawStencil();
        clip.onAfterVisit();
        EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);

        effect.clearStencilValue();
        // With GL_NEVER no fragment passes, so a draw can change the stencil through the fail
        // operation but leaves the colours alone.
        EXPECT_EQ(Renderer::getInstance()->getStencilCache().function, GL_NEVER);
        effect.onEndStencilTest();
        effect.onBeginStencilDrawNoRepeat();
        EXPECT_EQ(glInteger(GL_STENCIL_FUNC), GL_EQUAL);
        // A fragment that passes sets the stencil to zero, so a second one on the same pixel no
        // longer equals a non-zero reference and is dropped. Overlapping parts are thus drawn
        // once.
        EXPECT_EQ(glInteger(GL_STENCIL_PASS_DEPTH_PASS), GL_ZERO);
        effect.onEndStencilTest();
        effect.releaseLayer();
        EXPECT_EQ(StencilStateManager::getUsedLayers(), 0);
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
        effect.releaseGLObjects();
        clip.releaseGLObjects();
    });
}

TEST_F(StencilStateManagerTest, ALayerBeyondTheStencilBitsIsRefused) {
    CapturedErrors errors;
    onRenderThread([] {
        std::vector<std::unique_ptr<StencilStateManager>> layers;
        // Eight nested visits take layers 0 to 7 and with them the whole 8-bit stencil, their
        // masks growing from 1 and 3 up to 255.
        for (int i = 0; i < 8; ++i) {
            layers.push_back(std::make_unique<StencilStateManager>());
            layers.back()->onBeforeVisit();
            layers.back()->onAfterDrawStencil();
            ASSERT_TRUE(layers.back()->hasLayer());
        }
        StencilStateManager ninth;
        ninth.onBeforeVisit();
        // A ninth layer would need bit 1 << 8 = 256, which an 8-bit buffer does not have.
        EXPECT_FALSE(ninth.hasLayer());
        EXPECT_EQ(StencilStateManager::getCurrentLayer(), 7);
        // The refused shape neither writes the stencil nor passes the test.
        EXPECT_EQ(glInteger(GL_STENCIL_WRITEMASK) & 0xFF, 0);
        EXPECT_EQ(glInteger(GL_STENCIL_FUNC), GL_NEVER);
        ninth.onAfterDrawStencil();
        // Its content draws under the eighth layer's test only.
        EXPECT_EQ(glInteger(GL_STENCIL_FUNC), GL_EQUAL);
        EXPECT_EQ(glInteger(GL_STENCIL_VALUE_MASK), 0xFF);
        // A refused visit is still closed like the others, and closing it must not take the eighth
        // layer away.
        ninth.onAfterVisit();
        EXPECT_EQ(StencilStateManager::getCurrentLayer(), 7);
        // The visits end from the innermost outwards, since leaving one brings back the test of
        // the layer around it.
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) (*it)->onAfterVisit();
        EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
        for (auto& layer : layers) layer->releaseGLObjects();
    });
    pumpGameThreadOnce();  // error lines of the render thread reach the callback on the game thread
    // The full visit of the refused layer reports the problem once, not again at its later steps.
    EXPECT_EQ(errors.count("ERROR_GL:Stencil layer 8 is beyond"), 1) << errors.joined();
}

TEST_F(StencilStateManagerTest, AlphaThresholdReachesTheAlphaTestProgram) {
    onRenderThread([] {
        StencilStateManager clip;
        // The threshold is set before the visit starts, because onBeforeVisit is the call after
        // which the program is bound and the value is found in it.
        clip.setAlphaThreshold(0.5f);
        clip.onBeforeVisit();
        GLProgram* program =
            GLProgramCache::getInstance()->getGLProgram(program_key::kPositionTextureColorAlphaTestNoMV);
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(program->getProgram()));
        GLfloat value = 0;
        // The value is read back from the GL program itself, so a threshold that was merely stored
        // in the manager would not pass.
        glGetUniformfv(program->getProgram(), program->getUniformLocationForName("CC_alpha_value"), &value);
        EXPECT_FLOAT_EQ(value, 0.5f);
        clip.onAfterDrawStencil();
        clip.onAfterVisit();
        clip.releaseGLObjects();
    });
}

}  // namespace
}  // namespace engine::testing
