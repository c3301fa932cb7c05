/*
 * Fills the table of GL entry points with lambdas that capture nothing, so each one converts to a
 * plain function pointer. The lambda bodies name the GLEW entry when they run, not when the table
 * is built, so a table made before GLEW has loaded its pointers holds no stale null. glApi() hands
 * out the one shared table by reference, while defaultGLApi() builds a fresh copy on each call.
 */
#include "engine/renderer/GLApi.h"

namespace engine {

// The local table starts with indeterminate pointers, so every member of GLApi needs an assignment
// here. The size check in the header compares the struct with the entry list and does not notice
// an entry left unassigned in this function.
GLApi defaultGLApi() {
    GLApi api;
    api.useProgram = [](GLuint p) { glUseProgram(p); };
    api.deleteProgram = [](GLuint p) { glDeleteProgram(p); };
    api.activeTexture = [](GLenum unit) { glActiveTexture(unit); };
    api.bindTexture = [](GLenum target, GLuint name) { glBindTexture(target, name); };
    api.deleteTextures = [](GLsizei n, const GLuint* names) { glDeleteTextures(n, names); };
    api.blendFunc = [](GLenum s, GLenum d) { glBlendFunc(s, d); };
    api.blendFuncSeparate = [](GLenum s, GLenum d, GLenum sa, GLenum da) { glBlendFuncSeparate(s, d, sa, da); };
    api.blendEquationSeparate = [](GLenum rgb, GLenum alpha) { glBlendEquationSeparate(rgb, alpha); };
    api.bindVertexArray = [](GLuint vao) { glBindVertexArray(vao); };
    api.enableVertexAttribArray = [](GLuint i) { glEnableVertexAttribArray(i); };
    api.disableVertexAttribArray = [](GLuint i) { glDisableVertexAttribArray(i); };
    // With a buffer bound to GL_ARRAY_BUFFER, p is a byte offset into that buffer rather than a
    // client address; drawElements treats its offset the same way for the bound index buffer.
    api.vertexAttribPointer = [](GLuint i, GLint size, GLenum type, GLboolean norm, GLsizei stride,
                                 const void* p) { glVertexAttribPointer(i, size, type, norm, stride, p); };
    api.bindFramebuffer = [](GLenum target, GLuint name) { glBindFramebuffer(target, name); };
    api.genBuffers = [](GLsizei n, GLuint* names) { glGenBuffers(n, names); };
    api.deleteBuffers = [](GLsizei n, const GLuint* names) { glDeleteBuffers(n, names); };
    api.genVertexArrays = [](GLsizei n, GLuint* names) { glGenVertexArrays(n, names); };
    api.deleteVertexArrays = [](GLsizei n, const GLuint* names) { glDeleteVertexArrays(n, names); };
    api.bindBuffer = [](GLenum target, GLuint name) { glBindBuffer(target, name); };
    api.bufferData = [](GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
        glBufferData(target, size, data, usage);
    };
    api.drawElements = [](GLenum mode, GLsizei count, GLenum type, const void* offset) {
        glDrawElements(mode, count, type, offset);
    };
    api.enable = [](GLenum cap) { glEnable(cap); };
    api.disable = [](GLenum cap) { glDisable(cap); };
    api.depthMask = [](GLboolean on) { glDepthMask(on); };
    api.depthFunc = [](GLenum f) { glDepthFunc(f); };
    api.cullFace = [](GLenum side) { glCullFace(side); };
    // Takes a double, as the desktop GL entry does.
    api.clearDepth = [](GLdouble depth) { glClearDepth(depth); };
    api.uniform1i = [](GLint l, GLint v) { glUniform1i(l, v); };
    api.uniform1f = [](GLint l, GLfloat v) { glUniform1f(l, v); };
    api.uniform2f = [](GLint l, GLfloat a, GLfloat b) { glUniform2f(l, a, b); };
    api.uniform3f = [](GLint l, GLfloat a, GLfloat b, GLfloat c) { glUniform3f(l, a, b, c); };
    api.uniform4f = [](GLint l, GLfloat a, GLfloat b, GLfloat c, GLfloat d) { glUniform4f(l, a, b, c, d); };
    api.uniform1fv = [](GLint l, GLsizei n, const GLfloat* v) { glUniform1fv(l, n, v); };
    api.uniform2fv = [](GLint l, GLsizei n, const GLfloat* v) { glUniform2fv(l, n, v); };
    api.uniform3fv = [](GLint l, GLsizei n, const GLfloat* v) { glUniform3fv(l, n, v); };
    api.uniform4fv = [](GLint l, GLsizei n, const GLfloat* v) { glUniform4fv(l, n, v); };
    api.uniformMatrix3fv = [](GLint l, GLsizei n, GLboolean t, const GLfloat* v) { glUniformMatrix3fv(l, n, t, v); };
    api.uniformMatrix4fv = [](GLint l, GLsizei n, GLboolean t, const GLfloat* v) { glUniformMatrix4fv(l, n, t, v); };
    api.getError = [] { return glGetError(); };
    return api;
}

// The table is built on the first call and then lives until the program ends. Because a reference
// is returned, replacing an entry changes what later callers reach; assigning defaultGLApi() to it
// puts the forwarding entries back.
GLApi& glApi() {
    static GLApi api = defaultGLApi();
    return api;
}

}  // namespace engine
