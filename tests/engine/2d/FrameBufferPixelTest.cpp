// Frame buffers on the real render thread: nesting of apply and restore, the attach rules, clear
// masks by target, blits, the depth-texture fallback, and a camera that draws the scene into one.
#include "RenderGroupPixelSupport.h"
#include "engine/2d/Camera.h"
#include "engine/base/Configuration.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Texture2D.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/ConfigurationOverride.h"

namespace engine::testing {
namespace {

// Reads a texel of a target's texture as a Pixel, so that it compares with the same colour
// constants as the window's pixels.
Pixel texel(Texture2D* texture, int x, int y) {
    const TexelColor c = texture->getPixel(x, y);
    return {c.r, c.g, c.b, c.a};
}

// Frame buffers made here outlive the frames a test runs, so the fixture keeps a reference to each
// in owned_ and gives it back in TearDown.
class FrameBufferPixels : public RenderGroupPixels {
protected:
    // A frame buffer with a colour target and, when asked, a depth-stencil render buffer.
    FrameBuffer* frameBuffer(std::uint32_t w, std::uint32_t h, bool depthStencil, std::uint8_t fid = 0) {
        FrameBuffer* fb = FrameBuffer::create(fid, w, h);
        EXPECT_TRUE(fb->attachRenderTarget(RenderTarget::create(w, h, PixelFormat::RGBA8888)));
        if (depthStencil) { EXPECT_TRUE(fb->attachDepthStencilTarget(RenderTargetDepthStencil::create(w, h, false))); }
        // This reference is the one that TearDown releases. A test that creates a frame buffer
        // without this helper has to retain it and add it to owned_ itself.
        fb->retain();
        owned_.push_back(fb);
        return fb;
    }
    // The frame buffers are released before the base TearDown, while the window and the render
    // thread they belong to still exist.
    void TearDown() override {
        for (FrameBuffer* fb : owned_) fb->release();
        owned_.clear();
        RenderGroupPixels::TearDown();
    }
    // Alpha and depth are fixed at 1 and stencil at 0, so the cleared texels match the opaque
    // colour constants.
    static void setClear(FrameBuffer* fb, float r, float g, float b) {
        const float colour[4] = {r, g, b, 1};
        fb->setClearColor(colour, 1.0f, 0);
    }
    std::vector<FrameBuffer*> owned_;
};

TEST_F(FrameBufferPixels, ApplyAndRestoreNestAndAnUnmatchedRestoreIsIgnored) {
    FrameBuffer* fb = frameBuffer(16, 16, false);
    // A frame has to run first: the proxy's GL name is made on the render thread, and the block
    // below requires it.
    drawFrames();
    FrameBufferProxy* proxy = fb->getProxy();
    onRenderThread([&] {
        // Whatever is bound before the first apply is what the last restore has to bring back.
        const GLuint outer = GL::getBoundFramebuffer();
        // Name 0 is the window's binding, so with it the comparisons below could not tell the two
        // apart.
        ASSERT_NE(proxy->getFBO(), 0u);
        proxy->applyFBO();
        // The second apply raises the count to 2, so the first restore leaves the buffer bound and
        // the second one binds the outer one.
        proxy->applyFBO();
        EXPECT_EQ(GL::getBoundFramebuffer(), proxy->getFBO());
        proxy->restoreFBO();
        EXPECT_EQ(GL::getBoundFramebuffer(), proxy->getFBO());  // only the outer restore binds back
        proxy->restoreFBO();
        EXPECT_EQ(GL::getBoundFramebuffer(), outer);
        proxy->restoreFBO();  // no apply left: the count does not wrap
        EXPECT_EQ(proxy->getApplyCount(), 0);
        EXPECT_EQ(GL::getBoundFramebuffer(), outer);
    });
}

TEST_F(FrameBufferPixels, AttachRefusesOtherSizesAndTheDefaultFrameBuffer) {
    CapturedErrors errors;
    FrameBuffer* fb = frameBuffer(64, 64, false);
    // A refused attach must leave the earlier target in place and not clear it.
    RenderTargetBase* kept = fb->getRenderTarget();
    EXPECT_FALSE(fb->attachRenderTarget(RenderTarget::create(32, 32, PixelFormat::RGBA8888)));
    EXPECT_TRUE(errors.contains("attach a render target with different size, Skip."));
    EXPECT_EQ(fb->getRenderTarget(), kept);
    EXPECT_FALSE(fb->attachDepthStencilTarget(RenderTargetDepthStencil::create(32, 32, false)));
    EXPECT_TRUE(errors.contains("attach a render target Depth stencil with different size, Skip."));
    // No depth target was attached before, so after the refusal there is still none.
    EXPECT_EQ(fb->getDepthStencilTarget(), nullptr);

    FrameBuffer* window = FrameBuffer::getOrCreateDefaultFBO();
    ASSERT_NE(window, nullptr);
    // The default frame buffer is made once, and later calls return the same object.
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(), window);
    EXPECT_TRUE(window->isDefault());
    EXPECT_EQ(window->getWidth(), std::uint32_t(kWidth));
    EXPECT_EQ(window->getHeight(), std::uint32_t(kHeight));
    // The target has the window's exact size, so the refusal comes from the default frame buffer
    // and not from the size rule.
    EXPECT_FALSE(window->attachRenderTarget(RenderTarget::create(kWidth, kHeight, PixelFormat::RGBA8888)));
    EXPECT_TRUE(errors.contains("Can not apply render target to default FBO"));
    EXPECT_FALSE(window->attachDepthStencilTarget(RenderTargetDepthStencil::create(kWidth, kHeight, false)));
    EXPECT_TRUE(errors.contains("Can not apply depth stencil target to default FBO"));
    EXPECT_EQ(window->getRenderTarget(), nullptr);
    onRenderThread([&] {
        EXPECT_EQ(FrameBufferProxy::getDefaultFBOProxy(), window->getProxy());
        EXPECT_EQ(window->getProxy()->getFBO(), 0u);  // the window's own binding
    });
}

TEST_F(FrameBufferPixels, ClearMasksFollowTheTargetsAndDepthWritesEndOff) {
    FrameBuffer* colourOnly = frameBuffer(8, 8, false);
    FrameBuffer* withDepth = frameBuffer(8, 8, true);
    setClear(colourOnly, 1, 0, 0);
    setClear(withDepth, 0, 1, 0);
    // Both buffers get the same request. The one without a depth-stencil target has to leave out
    // the depth and stencil parts by itself.
    colourOnly->clearFBO(true, true, true);
    withDepth->clearFBO(true, true, true);
    drawFrames();
    EXPECT_EQ(texel(colourOnly->getRenderTarget()->getTexture(), 4, 4), kRed);
    EXPECT_EQ(texel(withDepth->getRenderTarget()->getTexture(), 4, 4), kGreen);
    // The proxies are called directly here, in one block on the render thread, so that no other
    // drawing changes the depth write state between a clear and its check.
    onRenderThread([&] {
        // Colour only: depth writes are left as they were.
        setGLDepthWrite(true);
        colourOnly->getProxy()->clearFBO(true, true, true);
        EXPECT_TRUE(StateBlock::_glState->depthWrite);
        // GL is asked as well as the state block, because the two have to agree: a block that
        // differs from GL would make later state changes go wrong.
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_EQ(mask, GL_TRUE);
        // With a depth clear they end off in GL and in both blocks, even though they were on.
        withDepth->getProxy()->clearFBO(true, true, false);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_EQ(mask, GL_FALSE);
        EXPECT_FALSE(StateBlock::_glState->depthWrite);
        EXPECT_FALSE(StateBlock::_defaultState->depthWrite);
        // The depth buffer took the clear value: a depth read of the bound frame buffer.
        withDepth->getProxy()->applyFBO();
        // It starts at 0, so a read that writes nothing cannot pass for the clear value 1.
        float depth = 0;
        glReadPixels(2, 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        EXPECT_FLOAT_EQ(depth, 1.0f);
        withDepth->getProxy()->restoreFBO();
    });
}

TEST_F(FrameBufferPixels, BlitCopiesColourOnGL3AndIsRefusedBelowIt) {
    FrameBuffer* source = frameBuffer(16, 16, false);
    FrameBuffer* target = frameBuffer(16, 16, false);
    // The two colours differ, so blue in the target can only come from the blit.
    setClear(source, 0, 0, 1);
    setClear(target, 1, 0, 0);
    source->clearFBO(true, false, false);
    target->clearFBO(true, false, false);
    // The clears have to reach the render thread before the blit, or there would be no blue to
    // copy.
    drawFrames();
    ASSERT_TRUE(Configuration::getInstance()->isGL3());
    EXPECT_TRUE(source->blitToFrameBuffer(target, true, false, false));
    drawFrames();
    EXPECT_EQ(texel(target->getRenderTarget()->getTexture(), 8, 8), kBlue);
    EXPECT_FALSE(source->blitToFrameBuffer(nullptr, true, false, false));

    // The real driver answers with just the version replaced, so that the configuration takes
    // itself for one below GL3 while the context stays the same.
    ProbeAnswers answers = readDriverAnswers();
    answers.version = "2.1 Mesa";
    probeConfigurationWith(answers);
    EXPECT_FALSE(source->blitToFrameBuffer(target, true, false, false));
    // The render-side function refuses on its own too, and does not rely on the check in
    // blitToFrameBuffer.
    onRenderThread([&] { EXPECT_FALSE(blitFBO(source->getProxy(), target->getProxy(), GL_COLOR_BUFFER_BIT, GL_NEAREST)); });
    // The configuration is shared by the whole process, so the driver's real answers are put back
    // for the tests that follow.
    probeConfigurationWith(readDriverAnswers());
}

TEST_F(FrameBufferPixels, DepthTexturesGiveAGameTextureAndFallBackToColourWhenRefused) {
    ASSERT_TRUE(Configuration::getInstance()->supportsDepthTexture());
    // Made by hand because the helper attaches a depth-stencil render buffer, while this test
    // needs a depth texture in its place.
    FrameBuffer* fb = FrameBuffer::create(0, 16, 16);
    fb->retain();
    owned_.push_back(fb);
    fb->attachRenderTarget(RenderTarget::create(16, 16, PixelFormat::RGBA8888));
    RenderTargetDepthTextureStencil* depth = RenderTargetDepthTextureStencil::create(16, 16);
    EXPECT_TRUE(fb->attachDepthTextureStencilTarget(depth));
    fb->clearFBO(true, true, true);
    drawFrames();
    // The depth-and-stencil target's texture is a game-side handle over its render-side twin.
    Texture2D* texture = depth->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getResState(), Texture2D::kResLoaded);
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::DEPTH);
    onRenderThread([&] {
        EXPECT_EQ(fb->getProxy()->getDepthTextureStencilTarget(), depth->getProxy());
        GLint name = 0;
        fb->getProxy()->applyFBO();
        // GL itself tells which object is the depth attachment of the bound frame buffer. Its name
        // must equal that of the game-side texture's proxy, which shows that the handle and the
        // attachment are one GL texture.
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                              &name);
        fb->getProxy()->restoreFBO();
        EXPECT_EQ(static_cast<GLuint>(name), texture->getProxy()->getName());
    });

    // A depth-texture colour target that the driver cannot make: RGBA8888 colour plus a
    // depth-stencil buffer of the size, and depth textures count as unsupported from then on.
    Configuration::getInstance()->setSupportsDepthTexture(false);
    // Width and height differ, so a fallback that swapped them would show in the checks of 16 and
    // 8 below.
    FrameBuffer* fallback = FrameBuffer::create(0, 16, 8);
    fallback->retain();
    owned_.push_back(fallback);
    // The attach still succeeds. The replacement is found on the render-side proxy after the
    // frames have run.
    EXPECT_TRUE(fallback->attachRenderTarget(RenderTargetDepthTexture::create(16, 8)));
    setClear(fallback, 0, 1, 0);
    fallback->clearFBO(true, true, true);
    drawFrames();
    onRenderThread([&] {
        RenderTargetBaseProxy* colour = fallback->getProxy()->getColorTarget();
        ASSERT_NE(colour, nullptr);
        // The game side attached a depth-texture target, but the proxy now holds a plain colour
        // one.
        EXPECT_EQ(colour->kind, RenderTargetKind::Color);
        ASSERT_NE(colour->getTexture(), nullptr);
        EXPECT_EQ(colour->getTexture()->getPixelFormat(), PixelFormat::RGBA8888);
        EXPECT_EQ(colour->getTexture()->getPixelsWide(), 16);
        ASSERT_NE(fallback->getProxy()->getDepthStencilTarget(), nullptr);
        EXPECT_EQ(fallback->getProxy()->getDepthStencilTarget()->height, 8);
        EXPECT_NE(fallback->getProxy()->getDepthStencilTarget()->getBuffer(), 0u);
    });
    EXPECT_FALSE(Configuration::getInstance()->supportsDepthTexture());
}

TEST_F(FrameBufferPixels, ACameraWithAFrameBufferDrawsTheSceneIntoItInOrder) {
    FrameBuffer* fb = frameBuffer(32, 32, true, 2);
    setClear(fb, 0, 0, 1);
    // The view is 32 by 32 like the frame buffer, so one scene unit is one texel and the positions
    // below can be read off directly.
    Camera* camera = Camera::createOrthographic(0, 32, 0, 32, -1024, 1024);
    camera->setCameraFlag(2);
    camera->setDepth(1);
    camera->setFrameBufferObject(fb);
    scene_->addChild(camera);
    // The render order is the frame buffer's id times 256 plus the camera's depth: 2 * 256 + 1 =
    // 513.
    EXPECT_EQ(camera->getRenderOrder(), 2 * 256 + 1);
    const std::vector<Camera*>& cameras = scene_->getCameras();
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0], camera);  // order 2 x 256 + 1 before the default camera's 127 x 256
    LayerColor* square = layer(kRed, 4, 4, 8, 8);
    // The mask shares its bit with the flag of the new camera and not with the default camera, so
    // the square reaches the frame buffer alone.
    square->setCameraMask(2);
    scene_->addChild(square);
    drawFrames();
    Texture2D* texture = fb->getRenderTarget()->getTexture();
    // The square covers 4 to 12 in both directions, so (6, 6) lies in it and (20, 20) shows the
    // frame buffer's blue clear colour.
    EXPECT_EQ(texel(texture, 6, 6), kRed);
    EXPECT_EQ(texel(texture, 20, 20), kBlue);
    EXPECT_EQ(readPixel(6, 6), kBlack);  // the default camera does not draw the mask-2 square

    // Without a frame buffer the camera counts as one of the window, with 127 in place of the id:
    // 127 * 256 + 1 = 32513. It then sorts after cameras that draw into a frame buffer with a
    // lower id.
    camera->setFrameBufferObject(nullptr);
    EXPECT_EQ(camera->getRenderOrder(), 127 * 256 + 1);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST_F(FrameBufferPixels, TheDefaultCameraDrawsTheWholeSceneIntoAFrameBuffer) {
    director()->setProjection(Director::kProjection3D);
    FrameBuffer* fb = frameBuffer(32, 32, true, 2);
    // The default camera itself is redirected and no second one is added, so nothing draws the
    // layer into the window.
    scene_->getDefaultCamera()->setFrameBufferObject(fb);
    scene_->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    drawFrames(3);
    // The two probes lie near opposite corners of the 32 by 32 target, so a layer that filled just
    // a part of it would be noticed.
    EXPECT_EQ(texel(fb->getRenderTarget()->getTexture(), 5, 5), kRed);
    EXPECT_EQ(texel(fb->getRenderTarget()->getTexture(), 30, 30), kRed);
    EXPECT_EQ(readPixel(5, 5), kBlack);  // the window only gets the director's clear
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST_F(FrameBufferPixels, ExecJobsAnswerTheBoundAndAGivenFrameBuffersNamesOnce) {
    FrameBuffer* fb = frameBuffer(8, 8, false);
    // An apply with its restore leaves the binding as it was, and after a frame the proxy has the
    // GL name that the second job must answer.
    fb->applyFBO();
    fb->restoreFBO();
    drawFrames();
    GLuint name = 0;
    onRenderThread([&] { name = fb->getProxy()->getFBO(); });
    ASSERT_NE(name, 0u);
    std::vector<std::vector<int>> answers;
    // The callback stores into a local by reference, so the frames that deliver the answers have
    // to run before this test returns.
    auto keep = [&answers](const std::vector<int>& names) { answers.push_back(names); };
    Renderer* renderer = Renderer::getInstance();
    renderer->addExecJob("GetDefaultFramebufferName", nullptr, keep);
    renderer->addExecJob("GetSpecificFramebufferName", fb, keep);
    renderer->addExecJob("SomethingElse", fb, keep);
    // More frames than one job needs: an answer delivered a second time would add an entry and
    // fail the comparison.
    drawFrames(4);
    // Three jobs give two answers, in the order they were added: 0 for the window's binding, then
    // the given buffer's name followed by 0. The job with the unknown name does not call back.
    EXPECT_EQ(answers, (std::vector<std::vector<int>>{{0}, {static_cast<int>(name), 0}}));
    EXPECT_EQ(Renderer::execJobKind("SomethingElse"), Renderer::kExecJobUnknown);
}

}  // namespace
}  // namespace engine::testing
