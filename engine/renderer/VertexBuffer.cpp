/*
 * Allocates, fills and frees GL array buffers and points vertex attributes at them. A buffer first
 * gets its sizes in init, then its GL storage in initGL, and only then can updateVertices write
 * into it. VertexData holds one reference to the buffer of each stream and replays all streams in
 * use(). The VertexBuffer methods that bind finish by binding 0, so a caller's array-buffer
 * binding does not survive them, while use() leaves its last buffer bound.
 */
#include "engine/renderer/VertexBuffer.h"

#include <cstring>

#include "engine/base/Log.h"
#include "engine/renderer/GLDebugCheck.h"
#include "engine/renderer/GLStateCache.h"
#include "platform/ByteCopy.h"

namespace engine {

namespace {
constexpr const char* kSource = "engine/renderer/VertexBuffer";
}

// Both count and begin are changed in place. With capacity 100, begin 90 and count 20 the count
// becomes 10; begin 100 is refused. A negative begin becomes 0 but the count is not shortened for
// it. A count below 1 is not checked here, so callers must rule it out first.
bool clampBufferUpdate(int& count, int& begin, int capacity, const char* beginMessage, const char* countMessage) {
    if (begin < 0) {
        if (isDebugCheckEnabled()) log(beginMessage, begin);
        begin = 0;
    }
    if (begin >= capacity) return false;
    // Added in 64 bits, because a large count plus begin could overflow an int and pass the test.
    if (std::int64_t(count) + begin > capacity) {
        if (isDebugCheckEnabled()) log("%s", countMessage);
        count = capacity - begin;
    }
    return true;
}

VertexBuffer* VertexBuffer::create(int sizePerVertex, int vertexCount, GLenum usage) {
    return createBuffer<VertexBuffer>(sizePerVertex, vertexCount, usage);
}

VertexBuffer::~VertexBuffer() {
    // vbo_ stays 0 when initGL never ran, and then no GL call is made.
    if (vbo_ && glIsBuffer(vbo_)) glDeleteBuffers(1, &vbo_);
}

bool VertexBuffer::init(int sizePerVertex, int vertexCount, GLenum usage) {
    if (sizePerVertex < 1 || vertexCount < 1) return false;
    sizePerVertex_ = sizePerVertex;
    vertexNumber_ = vertexCount;
    usage_ = usage;
    // The choice is fixed here for the buffer's life: switching the flag later does not touch it,
    // and updateVertices takes an empty vector to mean no copy.
    if (shadowCopyEnabled_) shadowCopy_.assign(static_cast<std::size_t>(getSize()), 0);
    return true;
}

bool VertexBuffer::initGL() {
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // A null source reserves storage with undefined contents; glBufferSubData can only write into
    // storage that exists.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(getSize()), nullptr, usage_);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    checkGLErrorInDebug(kSource, "engine::VertexBuffer::initGL", __LINE__);
    return true;
}

void VertexBuffer::resetUsage(GLenum usage) {
    if (!vbo_) return;
    usage_ = usage;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(getSize()), nullptr, usage_);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

bool VertexBuffer::updateVertices(const void* data, int count, int begin) {
    if (count < 1 || !data) return false;
    if (!clampBufferUpdate(count, begin, vertexNumber_, "Update vertices with begin = %d, will set begin to 0",
                           "updated vertices exceed the max size of vertex buffer, will set count to "
                           "_vertexNumber-begin"))
        return false;
    // With 24-byte vertices, begin 10 and count 5 give offset 240 and 120 bytes.
    const std::size_t offset = std::size_t(begin) * std::size_t(sizePerVertex_);
    const std::size_t bytes = std::size_t(count) * std::size_t(sizePerVertex_);
    if (!shadowCopy_.empty()) copyBytes(shadowCopy_.data() + offset, data, bytes);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    checkGLErrorInDebug(kSource, "engine::VertexBuffer::updateVertices", __LINE__);
    return true;
}

VertexData::~VertexData() {
    for (auto& [semantic, stream] : streams_) stream.buffer->release();
}

bool VertexData::setStream(VertexBuffer* buffer, const VertexStreamAttribute& attribute) {
    if (!buffer) return false;
    // Taken before the old buffer is released: setting the same buffer again could otherwise drop
    // its last reference and free it.
    buffer->retain();
    auto [it, added] = streams_.try_emplace(attribute.semantic);
    if (!added) it->second.buffer->release();
    it->second = {buffer, attribute};
    return true;
}

VertexBuffer* VertexData::getStreamBuffer(int semantic) const {
    auto it = streams_.find(semantic);
    return it == streams_.end() ? nullptr : it->second.buffer;
}

void VertexData::use() {
    std::uint32_t mask = 0;
    // Bit n stands for location n, so streams at 0 and 2 give mask 5. A semantic must lie in 0 to
    // 31 for the shift to be valid.
    for (const auto& [semantic, stream] : streams_) mask |= 1u << semantic;
    GL::enableVertexAttribs(mask);
    GLuint last = 0;
    for (const auto& [semantic, stream] : streams_) {
        const GLuint vbo = stream.buffer->getVBO();
        // glVertexAttribPointer records the buffer bound at that moment, so the bind must come
        // first. Streams run in order of semantic: locations 0 and 1 in one buffer and 2 in
        // another cost two binds.
        if (vbo != last) {
            glBindBuffer(GL_ARRAY_BUFFER, vbo);
            last = vbo;
        }
        const VertexStreamAttribute& a = stream.attribute;
        glVertexAttribPointer(GLuint(semantic), a.size, a.type, a.normalize ? GL_TRUE : GL_FALSE,
                              stream.buffer->getSizePerVertex(), reinterpret_cast<const void*>(std::intptr_t(a.offset)));
    }
}

}  // namespace engine
