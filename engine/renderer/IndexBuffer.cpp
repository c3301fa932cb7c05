/*
 * Creates, fills and deletes a GL element buffer, with an optional CPU copy. init fixes type,
 * count and usage without touching GL; initGL then allocates the storage, and updateIndices writes
 * ranges into it, so they must run in that order. Each GL step leaves no element buffer bound.
 */
#include "engine/renderer/IndexBuffer.h"

#include <cstring>

#include "engine/renderer/GLDebugCheck.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/VertexBuffer.h"
#include "platform/ByteCopy.h"

namespace engine {

namespace {
constexpr const char* kSource = "engine/renderer/IndexBuffer";

// An element-buffer binding belongs to the bound vertex array object: none may be bound.
void bindElementBuffer(GLuint buffer) {
    GL::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
}
}  // namespace

IndexBuffer* IndexBuffer::create(int type, int indexCount, GLenum usage) {
    return createBuffer<IndexBuffer>(type, indexCount, usage);
}

IndexBuffer::~IndexBuffer() {
    if (vbo_ && glIsBuffer(vbo_)) glDeleteBuffers(1, &vbo_);
}

bool IndexBuffer::init(int type, int indexCount, GLenum usage) {
    if (indexCount < 1) return false;
    // Any type other than the 32-bit one becomes 16-bit.
    type_ = type == INDEX_TYPE_UINT_32 ? INDEX_TYPE_UINT_32 : INDEX_TYPE_SHORT_16;
    indexNumber_ = indexCount;
    usage_ = usage;
    // The switch counts only here: 100 indices of 16 bits get 200 zeroed bytes, and later changes
    // to it do not affect this buffer.
    if (shadowCopyEnabled_) shadowCopy_.assign(static_cast<std::size_t>(getSize()), 0);
    return true;
}

bool IndexBuffer::initGL() {
    glGenBuffers(1, &vbo_);
    bindElementBuffer(vbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(getSize()), nullptr, usage_);
    bindElementBuffer(0);
    checkGLErrorInDebug(kSource, "engine::IndexBuffer::initGL", __LINE__);
    return true;
}

bool IndexBuffer::updateIndices(const void* data, int count, int begin) {
    if (count < 1 || !data) return false;
    if (!clampBufferUpdate(count, begin, indexNumber_, "Update indices with begin = %d, will set begin to 0",
                           "updated indices exceed the max size of vertex buffer, will set count to "
                           "_indexNumber-begin"))
        return false;
    // Computed after clamping: begin 10 and count 6 with 16-bit indices give offset 20 and 12
    // bytes, for both GL and the shadow copy.
    const std::size_t offset = std::size_t(begin) * std::size_t(getSizePerIndex());
    const std::size_t bytes = std::size_t(count) * std::size_t(getSizePerIndex());
    bindElementBuffer(vbo_);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
    bindElementBuffer(0);
    checkGLErrorInDebug(kSource, "engine::IndexBuffer::updateIndices", __LINE__);
    if (!shadowCopy_.empty()) copyBytes(shadowCopy_.data() + offset, data, bytes);
    return true;
}

}  // namespace engine
