/*
 * Copies pixels into and out of a twin's GL texture in place. Uploading binds the texture and
 * replaces a rectangle; reading attaches it to a throwaway framebuffer and reads from that. The
 * framebuffer bound before a read is bound again on success and failure alike, so the renderer's
 * target is unchanged.
 */
#include "engine/renderer/TextureSubImage.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/renderer/GLHeaders.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2DProxy.h"

namespace engine {

namespace {

// Rebinding comes first: deleting the bound framebuffer makes GL fall back to framebuffer 0 by
// itself, without going through the wrapper that tracks the binding.
void failDump(GLuint previous, GLuint framebuffer) {
    GL::bindFramebuffer(previous);
    glDeleteFramebuffers(1, &framebuffer);
    logError("ERROR:dumpPixelData failed!");
}

}  // namespace

bool uploadTextureSubImage(Texture2DProxy& twin, const void* data, int x, int y, int width, int height) {
    const PixelFormatInfo* info = findPixelFormatInfo(twin.getPixelFormat());
    if (twin.getName() == 0 || !info) return false;
    GL::bindTexture2DForUpdate(twin.getName());
    glPixelStorei(GL_UNPACK_ALIGNMENT, info->compressed ? 1 : unpackAlignmentFor(width, info->bpp));
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, info->format, info->type, data);
    return true;
}

std::vector<std::uint8_t> readTexturePixels(Texture2DProxy& twin, int x, int y, int width, int height,
                                            const PixelFormatInfo& format) {
    const GLuint previous = GL::getBoundFramebuffer();
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    GL::bindFramebuffer(framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, twin.getName(), 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        logError("Texture GetPixel: could not attach texture to frameBuffer");
        failDump(previous, framebuffer);
        return {};
    }
    if (GLenum error = glGetError()) {
        logGLError("Texture GetPixel: could not attach texture to frameBuffer error:0x%04X", error);
        failDump(previous, framebuffer);
        return {};
    }
    const int bytesPerPixel = format.bpp / 8;
    std::vector<std::uint8_t> pixels;
    // A failed allocation is caught here so that the framebuffer is still deleted and the old one
    // bound again.
    try {
        pixels.resize(static_cast<std::size_t>(width) * height * bytesPerPixel);
    } catch (const std::bad_alloc&) {
        failDump(previous, framebuffer);
        return {};
    }
    // Rows must land without padding: 5 x 2 pixels of 24 bits fill 30 bytes, but GL's default
    // alignment of 4 would write 31, past the vector's end.
    glPixelStorei(GL_PACK_ALIGNMENT, unpackAlignmentFor(width, format.bpp));
    glReadPixels(x, y, width, height, format.format, format.type, pixels.data());
    if (GLenum error = glGetError()) {
        logGLError("glReadPixels error:0x%04X", error);
        failDump(previous, framebuffer);
        return {};
    }
    GL::bindFramebuffer(previous);
    glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

}  // namespace engine
