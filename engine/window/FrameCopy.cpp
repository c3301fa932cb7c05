/*
 * Copies the window's back buffer into a renderbuffer-backed framebuffer and reads pixels from
 * that copy. keep() makes the GL objects on first use and must have run before read() yields
 * anything. Both put back the framebuffer bindings they found.
 */
#include "engine/window/FrameCopy.h"

#include <algorithm>

#include "engine/renderer/GLHeaders.h"

namespace engine {

void FrameCopy::keep(int width, int height) {
    if (width <= 0 || height <= 0) return;
    if (!framebuffer_) {
        glGenFramebuffers(1, &framebuffer_);
        glGenRenderbuffers(1, &colour_);
    }
    GLint previousDraw = 0, previousRead = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    // The stored size starts at 0, so the first call allocates too; later calls reuse the storage
    // until the size changes.
    if (width != width_ || height != height_) {
        GLint previousRenderbuffer = 0;
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previousRenderbuffer));
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        width_ = width;
        height_ = height;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The read buffer is state of the bound framebuffer, so this must follow the bind of
    // framebuffer 0.
    glReadBuffer(GL_BACK);
    // The scissor test clips blits too; the frame's last scissor must not cut the copy.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (scissor) glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
}

void FrameCopy::read(int width, int height, std::uint8_t* out) const {
    if (!hasFrame()) return;
    GLint previousRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Makes rows land at the caller's stride. If 1000 pixels are asked of an 800-wide frame, 800
    // are written per row and the next row starts 4000 bytes on. `out` must hold width x height x
    // 4 bytes.
    glPixelStorei(GL_PACK_ROW_LENGTH, width);
    glReadPixels(0, 0, std::min(width, width_), std::min(height, height_), GL_RGBA, GL_UNSIGNED_BYTE, out);
    // Back to GL's default, or later reads elsewhere would inherit this stride.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
}

}  // namespace engine
