#pragma once
// The render thread's cache of GL bindings: program, the 2D texture of each of 16 units, the
// active unit, the blend function, the vertex array object, the enabled attribute arrays, the
// frame buffer and the stencil-buffer test selection. A request equal to the cached value
// reaches no GL call. "Nothing bound" is cached as -1, which no real name equals.
#include <cstdint>

#include "engine/renderer/GLHeaders.h"

namespace engine::GL {

constexpr int kMaxTextureUnits = 16;

void useProgram(GLuint program);
void deleteProgram(GLuint program);
void bindTexture2D(GLuint texture);
void bindTexture2DN(GLuint unit, GLuint texture);
// Binds the texture on unit 0 and makes unit 0 active even when it was bound there already, so
// the parameter, upload and mipmap calls that follow reach it and not the texture of whatever
// unit a draw left active.
void bindTexture2DForUpdate(GLuint texture);
// One cache per unit, whatever the target.
void bindTextureN(GLuint unit, GLuint texture, GLenum target);
// Makes the unit active (texture parameters then reach the texture bound there).
void activateTextureUnit(GLuint unit);
void deleteTexture(GLuint texture);
void blendFunc(GLenum source, GLenum destination);
// The blend function last issued through blendFunc.
void getBlendFunc(GLenum& source, GLenum& destination);
void bindVAO(GLuint vao);
void enableVertexAttribs(std::uint32_t mask);
void bindFramebuffer(GLuint framebuffer);
// glClear of the bound frame buffer; the next draw's gl_FragCoord follows that frame buffer.
void clear(GLbitfield mask);
GLuint getBoundFramebuffer();
void bindStencilBufferTest(std::uint8_t reference);
std::uint8_t getStencilBufferTest();
// Unbinds everything and forgets the cache, so the next request of each kind reaches GL.
void invalidateStateCache();

// Type 1 (configured or global) issues the blend function with destination alpha kept.
void setConfigBlendFuncSeparateType(std::uint8_t type);
void setGlobalBlendFuncSeparateType(std::uint8_t type);
void setBlendEquationFlag(std::uint8_t flag);
std::uint8_t getBlendFuncSeparateType();
// Whether the blend function goes out with destination alpha kept (either type is 1).
bool isKeepDestinationAlpha();
std::uint8_t getBlendEquationFlag();

// The global effects (above this layer) receive stencil-test selections through this.
using StencilBufferTestHandler = void (*)(std::uint8_t reference);
void setStencilBufferTestHandler(StencilBufferTestHandler handler);

// Whether vertex array objects are in use (the configuration's answer unless a test overrides).
bool isVAOSupported();

}  // namespace engine::GL
