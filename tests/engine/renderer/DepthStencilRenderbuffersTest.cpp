// Depth and stencil renderbuffers for a frame buffer, made on the render thread on Mesa.
#include "engine/base/Configuration.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/DepthStencilRenderbuffers.h"
#include "engine/renderer/GLHeaders.h"
#include "tests/support/GLTestFixture.h"

namespace engine {
namespace {

using testing::GLTestFixture;

class DepthStencilRenderbuffersTest : public GLTestFixture {
protected:
    // The zeros are no valid answers: a task that did not run fails the checks for a name and for
    // a complete frame buffer.
    struct Made {
        unsigned depth = 0, stencil = 0;
        GLenum status = 0;
    };
    // A frame buffer with a colour texture, then the renderbuffers for it.
    Made make(unsigned format) {
        Made made;
        ThreadTaskManager* manager = ThreadTaskManager::getInstance();
        // The task writes to a local by reference, so the flush below has to finish it before this
        // function returns.
        manager->postRenderFlushTask([&] {
            GLuint framebuffer = 0, texture = 0;
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            // The colour texture has the same 32 by 32 size as the renderbuffers, and gives the
            // frame buffer a colour image to be complete with.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
            genDepthStencilRenderbuffers(made.depth, made.stencil, 32, 32, format);
            // The status is that of the bound frame buffer, so it is read before the binding goes
            // back to 0.
            made.status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        });
        manager->flushRenderThread();
        return made;
    }
};

TEST_F(DepthStencilRenderbuffersTest, PackedDepthStencilServesBothAttachments) {
    const Made made = make(GL_DEPTH24_STENCIL8);
    EXPECT_NE(made.depth, 0u);
    EXPECT_EQ(made.stencil, made.depth);
    EXPECT_EQ(made.status, static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
}

TEST_F(DepthStencilRenderbuffersTest, ADepth16RequestStartsAtDepth16) {
    // Resets the format states first, so that what earlier requests left there does not decide
    // this one.
    resetRenderbufferFormatStates();
    const Made made = make(GL_DEPTH_COMPONENT16);
    EXPECT_NE(made.depth, 0u);
    EXPECT_TRUE(Configuration::getInstance()->supportsDepth24());  // never tried, so not cleared
}

}  // namespace
}  // namespace engine
