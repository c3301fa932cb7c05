// The global effect manager: its setters' rules, casters and receivers that leave when they
// die, fog and depth-of-field values reaching the render thread's copy, and stencil holder 254
// drawing two overlapping passes once per pixel.
#include <vector>

#include "engine/renderer/DirtyRefRT.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GlobalEffectParams.h"
#include "engine/renderer/MeshEffectSettings.h"
#include "engine/renderer/RenderQueues.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/GLStateCache.h"
#include "spritex/FboTexture.h"
#include "spritex/GlobalEffectManager.h"
#include "spritex/PostProcess.h"
#include "tests/engine/renderer/RenderThreadTest.h"

namespace engine::testing {
namespace {

using GlobalEffects = RenderThreadTest;

// Counts the refresh calls so a test can tell how many setter calls reached a listed caster.
struct Caster : ShadowCaster {
    void refreshGroundShadows() override { ++refreshes; }
    int refreshes = 0;
};
struct Receiver : ShadowReceiver {};

TEST_F(GlobalEffects, SettersKeepTheirRules) {
    GlobalEffectManager* m = GlobalEffectManager::getInstance();
    struct Dir {
        float x, y, z;
        int axis;
    };
    // The axis is the index of the component with the largest absolute value, and a tie goes to
    // the lower index: (0, -2, 2) gives 1, and (1, -1, 0.5) gives 0.
    for (const Dir& d : {Dir{1, 1, 1, 0}, Dir{0, -2, 2, 1}, Dir{1, -1, 0.5f, 0}, Dir{0.2f, -0.9f, 0.9f, 1}, Dir{0, 0.1f, -3, 2}}) {
        m->setShadowGroundDir(d.x, d.y, d.z);
        EXPECT_EQ(m->getGroundAxis(), d.axis) << d.x << " " << d.y << " " << d.z;
    }
    // Distances below 512 are raised to 512; 512 and above are kept as given.
    for (auto [given, stored] : {std::pair{100.0f, 512.0f}, {512.0f, 512.0f}, {2000.0f, 2000.0f}}) {
        m->setShadowMinimumDrawDistance(given);
        EXPECT_EQ(m->getMinDrawDistance(), stored);
    }
    // Types 1 and 2 are stored as given, while 3, 5 and 7 fall back to 0.
    for (auto [given, stored] : {std::pair{7, 0}, {5, 0}, {3, 0}, {2, 2}, {1, 1}}) {
        m->setShadowType(given);
        EXPECT_EQ(m->getShadowType(), stored);
    }
    // The argument is a bit number and the stored flag is the mask: 3 gives 1 << 3 = 8. The number
    // wraps at 32, so 33 gives bit 1, which is 2.
    m->setShadowTargetCameraFlag(3);
    EXPECT_EQ(m->getShadowCameraFlag(), 8);
    m->setShadowTargetCameraFlag(33);
    EXPECT_EQ(m->getShadowCameraFlag(), 2);
    // The mark is cleared first because the setters above may have raised it; what is read
    // afterwards then comes from the size change.
    m->clearShadowParamsChanged();
    m->setShadowTextureSize(512, 256);
    EXPECT_TRUE(m->isShadowParamsChanged());
}

TEST_F(GlobalEffects, CastersAndReceiversAreListedOnceAndLeaveWhenTheyDie) {
    GlobalEffectManager* m = GlobalEffectManager::getInstance();
    auto* caster = new Caster();
    auto* receiver = new Receiver();
    Receiver other;
    m->addShadowCaster(caster);
    // A repeated caster and a null one are both ignored, leaving a single entry.
    m->addShadowCaster(caster);
    m->addShadowCaster(nullptr);
    m->addShadowReceiver(receiver, 1);
    // The first mask wins for a receiver already listed: it stays 1, neither replaced by 2 nor
    // merged into 3.
    m->addShadowReceiver(receiver, 2);
    m->addShadowReceiver(&other, 4);
    EXPECT_EQ(m->getCasters(), std::vector<ShadowCaster*>{caster});
    ASSERT_EQ(m->getReceivers().size(), 2u);
    EXPECT_EQ(m->getReceivers()[0], (std::pair<ShadowReceiver*, std::uint32_t>{receiver, 1}));
    // Ground shadows (type 2) re-apply on a colour change; the old height is still seen.
    m->setShadowType(2);
    m->setShadowColor(1, 0, 0, 1);
    m->setShadowGroundHeight(5);
    EXPECT_EQ(caster->refreshes, 2);
    // No remove call is made: destruction alone takes both out of the lists, so the manager keeps
    // no dangling pointer. The surviving receiver moves up to index 0.
    delete caster;
    delete receiver;
    EXPECT_TRUE(m->getCasters().empty());
    ASSERT_EQ(m->getReceivers().size(), 1u);
    EXPECT_EQ(m->getReceivers()[0].first, &other);
    // Restart: defaults back except the fog colour; the lists are emptied.
    m->setFogParams(1.0f, 128 / 255.0f, 0, 2, 10, 20, 0.5f);
    // The fog values set just before differ from the defaults, so equation 2 turning to 0 and
    // start 10 turning to 1000 prove the reset. The receiver list empties even though its last
    // entry is still alive.
    m->reset();
    EXPECT_EQ(m->getShadowType(), 0);
    EXPECT_EQ(m->getMinDrawDistance(), 1200.0f);
    EXPECT_EQ(m->getFogParams().equation, 0);
    EXPECT_EQ(m->getFogParams().start, 1000.0f);
    EXPECT_FLOAT_EQ(m->getFogParams().colour[1], 128 / 255.0f);
    EXPECT_TRUE(m->getReceivers().empty());
}

TEST_F(GlobalEffects, FogAndDepthOfFieldValuesTravelToTheRenderThread) {
    installGlobalEffects();
    GlobalEffectManager* m = GlobalEffectManager::getInstance();
    std::uint32_t fogVersion = 0, dofVersion = 0;
    // The versions are read as a baseline, on the thread that owns the copy, because the singleton
    // may carry counts from earlier tests.
    onRenderThread([&] { fogVersion = globalEffectParamsRT().fogVersion, dofVersion = globalEffectParamsRT().dofVersion; });
    m->setFogParams(1.0f, 0.5f, 0.0f, 1, 100, 200, 0.07f);
    m->setShadowType(1);
    m->setShadowFadeFactor(0.25f);
    m->setShadowTextureSize(512, 256);
    m->setDofFarParams(1, 2, 3);
    m->setDofNearParams(4, 5, 6);
    // Written again on the game thread before the render thread reads: the posted values hold.
    m->setFogParams(0, 0, 0, 2, 1, 2, 3);
    // The setters ran on the game thread, so a frame has to pass before the render thread's copy
    // is compared.
    runFrameAndWait();
    onRenderThread([&] {
        const GlobalEffectParamsRT& p = globalEffectParamsRT();
        // Each setter call counts once, even with no frame in between: two fog calls add 2, and
        // one far plus one near call add 2 to the depth-of-field version.
        EXPECT_EQ(p.fogVersion, fogVersion + 2);
        EXPECT_EQ(p.fog.equation, 2);
        EXPECT_EQ(p.fog.density, 3.0f);
        EXPECT_EQ(p.dofVersion, dofVersion + 2);
        EXPECT_EQ(p.dof.farRadius, 3.0f);
        EXPECT_EQ(p.dof.nearBegin, 4.0f);
        // The material programs read the shadow values from the render thread's copy.
        const ShadowSettingsSource* shadows = getShadowSettingsSource();
        ASSERT_NE(shadows, nullptr);
        EXPECT_EQ(shadows->shadowType(), 1);
        EXPECT_EQ(shadows->shadowFadeFactor(), 0.25f);
        EXPECT_EQ(shadows->shadowTextureWidth(), 512);
        EXPECT_EQ(shadows->shadowTextureHeight(), 256);
    });
}

// Writes a red of 0.25 * 255 = 63.75, stored as about 64, so one additive layer reads 64 and two
// read 128.
constexpr const char* kQuarterRed = R"(
varying vec2 TextureCoordOut;
void main() { gl_FragColor = vec4(0.25, 0.0, 0.0, 1.0); }
)";

TEST_F(GlobalEffects, TwoPassesInHolder254DrawOncePerPixelAndTheHolderEmptiesAfterTheFrame) {
    GlobalEffectManager* m = GlobalEffectManager::getInstance();
    m->enableStencilBuffer(300, 0);
    runFrameAndWait();
    onRenderThread([m] {
        // Asking for reference 300 leaves a holder at 255, the largest value an 8-bit stencil can
        // store.
        EXPECT_NE(m->findStencilHolder(255), nullptr);
        GLProgramState* state = post_process::createEffectState(kQuarterRed);
        ASSERT_NE(state, nullptr);
        auto* quad = new ScreenQuad();
        ASSERT_TRUE(quad->init());
        // Additive quads over two overlapping column ranges.
        auto draw = [state, quad](int x, int w) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(x, 0, w, kHeight);
            setGLBlend(true);
            setGLDepthTest(false);
            GL::blendFunc(GL_ONE, GL_ONE);
            quad->drawNow(state, nullptr);
            glDisable(GL_SCISSOR_TEST);
        };
        // The round without the holder is the control: it shows that the overlap really doubles
        // when nothing stops the second pass.
        for (bool throughHolder : {false, true}) {
            SCOPED_TRACE(throughHolder);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            CustomCommand a, b;
            a.init(0), b.init(0);
            // The first pass covers columns 0 to 39 and the second 20 to 63, so both reach columns
            // 20 to 39. The commands and the captured draw are locals, which is why the queues
            // must be rendered within the same iteration.
            a.func = [&] { draw(0, 40); };
            b.func = [&] { draw(20, 44); };
            RenderQueues* queues = RenderQueues::getInstance();
            if (throughHolder) {
                m->resetStencilHolders();
                m->addCommandToStencilCmdsHolder(&a, 254);
                m->addCommandToStencilCmdsHolder(&b, 254);
                ASSERT_NE(m->findStencilHolder(254), nullptr);
                EXPECT_TRUE(m->findStencilHolder(254)->queued);
            } else {
                queues->addCommand(&a);
                queues->addCommand(&b);
            }
            queues->render(false);
            Pixel overlap;
            // Column 30 lies in the overlap, and column 10 is reached by the first pass alone.
            glReadPixels(30, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &overlap);
            Pixel single;
            glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &single);
            EXPECT_NEAR(single.r, 64, 1);
            // Through the holder the second pass is rejected where the first has drawn, leaving
            // 64; drawn directly, the two add up to 128.
            EXPECT_NEAR(overlap.r, throughHolder ? 64 : 128, 1);
        }
        StencilCmdsHolder* holder = m->findStencilHolder(254);
        // The commands were locals of the loop and are gone by now, so a holder that still listed
        // them would point at dead objects.
        EXPECT_TRUE(holder->commands.empty());
        EXPECT_FALSE(holder->queued);
        EXPECT_EQ(m->getCurrentStencilRef(), 0);
        quad->release();
        // Replaces the additive blend function left by the draws, so it does not carry over into
        // later drawing.
        GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    });
    // Binding a reference without a holder logs; binding the current one again does nothing.
    m->disableStencilBuffer(254);
    // The holder is disabled from the game thread, so a frame passes before the render thread
    // looks for it.
    runFrameAndWait();
    onRenderThread([m] {
        EXPECT_EQ(m->findStencilHolder(254), nullptr);
        m->bindToStencilBufferTest(254);
        // The reference becomes current even though no holder exists for it. Binding 0 at the end
        // returns to the state without a reference.
        EXPECT_EQ(m->getCurrentStencilRef(), 254);
        m->bindToStencilBufferTest(254);
        m->bindToStencilBufferTest(0);
    });
}

}  // namespace
}  // namespace engine::testing
