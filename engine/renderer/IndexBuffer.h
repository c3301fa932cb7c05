#pragma once
// Render-thread wrapper of a GL element buffer of 16- or 32-bit indices, optionally shadowed by
// a CPU copy of its contents. Render thread only.
#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/renderer/GLHeaders.h"

namespace engine {

class IndexBuffer : public RefProxy {
public:
    enum IndexType : int { INDEX_TYPE_SHORT_16 = 0, INDEX_TYPE_UINT_32 = 1 };

    // Null for a count below 1. No GL object until initGL.
    static IndexBuffer* create(int type, int indexCount, GLenum usage);
    IndexBuffer() = default;
    ~IndexBuffer() override;

    bool init(int type, int indexCount, GLenum usage);
    bool initGL();
    // Clamps the range to the buffer; false for no data, no count or a begin past the end.
    bool updateIndices(const void* data, int count, int begin);
    int getSizePerIndex() const { return type_ == INDEX_TYPE_UINT_32 ? 4 : 2; }

    static void enableShadowCopy(bool on) { shadowCopyEnabled_ = on; }
    static bool isShadowCopyEnabled() { return shadowCopyEnabled_; }

    GLuint getVBO() const { return vbo_; }
    int getType() const { return type_; }
    int getIndexNumber() const { return indexNumber_; }
    std::int64_t getSize() const { return std::int64_t(getSizePerIndex()) * indexNumber_; }
    GLenum getUsage() const { return usage_; }
    const std::vector<std::uint8_t>& getShadowCopy() const { return shadowCopy_; }

private:
    GLuint vbo_ = 0;
    int type_ = INDEX_TYPE_SHORT_16;
    int indexNumber_ = 0;
    std::vector<std::uint8_t> shadowCopy_;
    GLenum usage_ = 0;

    static inline bool shadowCopyEnabled_ = false;
};

}  // namespace engine
