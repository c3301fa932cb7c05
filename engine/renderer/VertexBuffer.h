#pragma once
// Render-thread wrappers of GL array buffers: VertexBuffer (one buffer, optionally shadowed by a
// CPU copy of its contents) and VertexData (vertex streams, each a buffer and one attribute
// layout, applied in one call). Render thread only.
#include <cstdint>
#include <map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/renderer/GLHeaders.h"

namespace engine {

class VertexBuffer : public RefProxy {
public:
    // Null when either number is below 1. No GL object until initGL.
    static VertexBuffer* create(int sizePerVertex, int vertexCount, GLenum usage);
    VertexBuffer() = default;
    ~VertexBuffer() override;

    bool init(int sizePerVertex, int vertexCount, GLenum usage);
    bool initGL();
    // Re-allocates the storage with the new usage; the contents are lost.
    void resetUsage(GLenum usage);
    // Clamps the range to the buffer; false for no data, no count or a begin past the end.
    bool updateVertices(const void* data, int count, int begin);

    // Process-wide: buffers initialised while on keep a copy of what they upload.
    static void enableShadowCopy(bool on) { shadowCopyEnabled_ = on; }
    static bool isShadowCopyEnabled() { return shadowCopyEnabled_; }

    GLuint getVBO() const { return vbo_; }
    int getSizePerVertex() const { return sizePerVertex_; }
    int getVertexNumber() const { return vertexNumber_; }
    std::int64_t getSize() const { return std::int64_t(sizePerVertex_) * vertexNumber_; }
    GLenum getUsage() const { return usage_; }
    const std::vector<std::uint8_t>& getShadowCopy() const { return shadowCopy_; }

private:
    GLuint vbo_ = 0;
    int sizePerVertex_ = 0;
    int vertexNumber_ = 0;
    std::vector<std::uint8_t> shadowCopy_;
    GLenum usage_ = 0;

    static inline bool shadowCopyEnabled_ = false;
};

struct VertexStreamAttribute {
    bool normalize = false;
    int offset = 0;
    // The attribute location (one of the predefined locations).
    int semantic = 0;
    GLenum type = GL_FLOAT;
    int size = 0;
};

class VertexData : public RefProxy {
public:
    VertexData() = default;
    ~VertexData() override;

    // Adds the stream of the attribute's semantic, or replaces its buffer; false for null.
    bool setStream(VertexBuffer* buffer, const VertexStreamAttribute& attribute);
    // Enables the streams' attributes and sets their pointers, binding each buffer once per run.
    void use();

    std::size_t getStreamCount() const { return streams_.size(); }
    VertexBuffer* getStreamBuffer(int semantic) const;

private:
    struct Stream {
        VertexBuffer* buffer = nullptr;
        VertexStreamAttribute attribute;
    };
    std::map<int, Stream> streams_;
};

// A new buffer initialised with the arguments and autoreleased on the render thread's pool, or
// null when init refuses them.
template <class Buffer, class... Args>
Buffer* createBuffer(Args... args) {
    auto* buffer = new Buffer();
    if (!buffer->init(args...)) {
        delete buffer;
        return nullptr;
    }
    buffer->autorelease();
    return buffer;
}

// Clamps an update of count elements at begin into a buffer of capacity elements; false when
// nothing is left to write. The messages are logged in debug-check mode.
bool clampBufferUpdate(int& count, int& begin, int capacity, const char* beginMessage, const char* countMessage);

}  // namespace engine
