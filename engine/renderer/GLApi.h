#pragma once
// The GL entry points the renderer's caches and batching call, as one table of plain function
// pointers. Each default entry forwards to GLEW at call time, so the table is valid before the
// context exists. Tests replace entries to count calls (or to run without a context); nothing
// else writes the table. Render thread only.
#include "engine/renderer/GLHeaders.h"

namespace engine {

struct GLApi {
    void (*useProgram)(GLuint);
    void (*deleteProgram)(GLuint);
    void (*activeTexture)(GLenum);
    void (*bindTexture)(GLenum, GLuint);
    void (*deleteTextures)(GLsizei, const GLuint*);
    void (*blendFunc)(GLenum, GLenum);
    void (*blendFuncSeparate)(GLenum, GLenum, GLenum, GLenum);
    void (*blendEquationSeparate)(GLenum, GLenum);
    void (*bindVertexArray)(GLuint);
    void (*enableVertexAttribArray)(GLuint);
    void (*disableVertexAttribArray)(GLuint);
    void (*vertexAttribPointer)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*);
    void (*bindFramebuffer)(GLenum, GLuint);
    void (*genBuffers)(GLsizei, GLuint*);
    void (*deleteBuffers)(GLsizei, const GLuint*);
    void (*genVertexArrays)(GLsizei, GLuint*);
    void (*deleteVertexArrays)(GLsizei, const GLuint*);
    void (*bindBuffer)(GLenum, GLuint);
    void (*bufferData)(GLenum, GLsizeiptr, const void*, GLenum);
    void (*drawElements)(GLenum, GLsizei, GLenum, const void*);
    void (*enable)(GLenum);
    void (*disable)(GLenum);
    void (*depthMask)(GLboolean);
    void (*depthFunc)(GLenum);
    void (*cullFace)(GLenum);
    void (*clearDepth)(GLdouble);
    void (*uniform1i)(GLint, GLint);
    void (*uniform1f)(GLint, GLfloat);
    void (*uniform2f)(GLint, GLfloat, GLfloat);
    void (*uniform3f)(GLint, GLfloat, GLfloat, GLfloat);
    void (*uniform4f)(GLint, GLfloat, GLfloat, GLfloat, GLfloat);
    void (*uniform1fv)(GLint, GLsizei, const GLfloat*);
    void (*uniform2fv)(GLint, GLsizei, const GLfloat*);
    void (*uniform3fv)(GLint, GLsizei, const GLfloat*);
    void (*uniform4fv)(GLint, GLsizei, const GLfloat*);
    void (*uniformMatrix3fv)(GLint, GLsizei, GLboolean, const GLfloat*);
    void (*uniformMatrix4fv)(GLint, GLsizei, GLboolean, const GLfloat*);
    GLenum (*getError)();
};

// Every entry, for code that treats them alike (the test layer that counts calls).
#define ZQ_GL_API_ENTRIES(X) \
    X(useProgram) \
    X(deleteProgram) \
    X(activeTexture) \
    X(bindTexture) \
    X(deleteTextures) \
    X(blendFunc) \
    X(blendFuncSeparate) \
    X(blendEquationSeparate) \
    X(bindVertexArray) \
    X(enableVertexAttribArray) \
    X(disableVertexAttribArray) \
    X(vertexAttribPointer) \
    X(bindFramebuffer) \
    X(genBuffers) \
    X(deleteBuffers) \
    X(genVertexArrays) \
    X(deleteVertexArrays) \
    X(bindBuffer) \
    X(bufferData) \
    X(drawElements) \
    X(enable) \
    X(disable) \
    X(depthMask) \
    X(depthFunc) \
    X(cullFace) \
    X(clearDepth) \
    X(uniform1i) \
    X(uniform1f) \
    X(uniform2f) \
    X(uniform3f) \
    X(uniform4f) \
    X(uniform1fv) \
    X(uniform2fv) \
    X(uniform3fv) \
    X(uniform4fv) \
    X(uniformMatrix3fv) \
    X(uniformMatrix4fv) \
    X(getError)

#define ZQ_GL_API_COUNT_ONE(entry) +1
static_assert(sizeof(GLApi) == (0 ZQ_GL_API_ENTRIES(ZQ_GL_API_COUNT_ONE)) * sizeof(void*),
              "ZQ_GL_API_ENTRIES lists every entry");
#undef ZQ_GL_API_COUNT_ONE

GLApi& glApi();
// The table as it is at start (every entry forwarding to GLEW).
GLApi defaultGLApi();

}  // namespace engine
