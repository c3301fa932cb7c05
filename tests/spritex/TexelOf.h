#pragma once
// Reads one pixel of a texture level through a frame buffer of its own. Render thread only.
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2DProxy.h"
#include "tests/support/GLTestFixture.h"

namespace engine::testing {

inline Pixel texelOf(Texture2DProxy* texture, int level, int x, int y) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    const GLuint previous = GL::getBoundFramebuffer();
    GL::bindFramebuffer(fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), level);
    std::uint8_t p[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    GL::bindFramebuffer(previous);
    glDeleteFramebuffers(1, &fbo);
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace engine::testing
