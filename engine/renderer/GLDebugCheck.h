#pragma once
// The debug-check GL error report shared by the group drawers and buffers: in debug-check mode a
// pending GL error is logged with the source path, the qualified function and a line number.
#include "engine/base/Log.h"
#include "engine/renderer/GLHeaders.h"

namespace engine {

inline void checkGLErrorInDebug(const char* source, const char* function, int line) {
    if (!isDebugCheckEnabled()) return;
    if (GLenum error = glGetError()) logGLError("OpenGL error 0x%04X in %s %s %d\n", error, source, function, line);
}

}  // namespace engine
