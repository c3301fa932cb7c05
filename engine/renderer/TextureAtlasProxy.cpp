/*
 * Keeps the render thread's copy of the quads and indexes, mirrors it in a vertex and an index
 * buffer, and draws ranges of it. init() creates the buffers and reads the buffer setting, so that
 * setting has to be made before it. Afterwards mapBuffers() replaces everything when the capacity
 * changes, and updateQuads() overwrites quads with those from a command record. Where vertex
 * arrays are supported the attribute layout is recorded once at setup; otherwise each draw sets it
 * again.
 */
#include "engine/renderer/TextureAtlasProxy.h"

#include <cstring>

#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/renderer/GLDebugCheck.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2DProxy.h"
#include "engine/renderer/TextureAtlasRecords.h"

namespace engine {

namespace {
constexpr const char* kSource = "engine\\renderer\\CCTextureAtlas";
constexpr GLsizei kStride = sizeof(V3F_C4B_T2F);

// The pointers are byte offsets into the buffer bound to GL_ARRAY_BUFFER at the time of the call,
// so the vertex buffer must be bound first. Position takes bytes 0 to 11, colour 12 to 15
// (normalized, so 255 reads as 1.0) and texture coordinates start at 16.
void setAttributePointers() {
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride, reinterpret_cast<void*>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(16));
}

void installTextureAtlasCommandHandler() {
    installCommandHandler(TextureAtlasQuadsRecord::kId, &RCMD_TextureAtlasQuads_impl);
}
}  // namespace

void ensureTextureAtlasCommandHandler() { installCommandHandlersOnce(&installTextureAtlasCommandHandler); }

TextureAtlasProxy::~TextureAtlasProxy() {
    deleteBuffers();
    if (texture_) texture_->release();
}

// The names are zeroed after deletion, so a second call does nothing and drawNumberOfQuads()
// returns early.
void TextureAtlasProxy::deleteBuffers() {
    if (buffers_[0] || buffers_[1]) glDeleteBuffers(2, buffers_);
    buffers_[0] = buffers_[1] = 0;
    if (vao_) {
        GL::bindVAO(0);
        glDeleteVertexArrays(1, &vao_);
        vao_ = 0;
    }
}

void TextureAtlasProxy::setTexture(Texture2DProxy* texture) {
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

bool TextureAtlasProxy::init(std::vector<V3F_C4B_T2F_Quad> quads, std::vector<std::uint16_t> indices, int capacity) {
    quadsToDraw_ = 0;
    const auto size = static_cast<std::size_t>(capacity > 0 ? capacity : 0);
    // A capacity of 10 needs at least 10 quads and 60 indexes. Too little data fails before any GL
    // object is made; a capacity of 0 passes with empty vectors.
    if (capacity >= 1 && (quads.size() < size || indices.size() < size * 6)) {
        quads_.clear(), indices_.clear();
        return false;
    }
    quads_ = std::move(quads), indices_ = std::move(indices);
    capacity_ = capacity;
    if (!useBuffers_) return true;
    if (GL::isVAOSupported()) {
        setupVBOandVAO();
    } else {
        glGenBuffers(2, buffers_);
        uploadBuffers();
    }
    return true;
}

void TextureAtlasProxy::setupVBOandVAO() {
    glGenVertexArrays(1, &vao_);
    GL::bindVAO(vao_);
    glGenBuffers(2, buffers_);
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(V3F_C4B_T2F_Quad)), quads_.data(),
                 GL_DYNAMIC_DRAW);
    for (GLuint attribute = 0; attribute < 3; ++attribute) glEnableVertexAttribArray(attribute);
    // Has to run while the vertex buffer is bound: the vertex array records that buffer together
    // with each pointer.
    setAttributePointers();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * 6 * sizeof(std::uint16_t)),
                 indices_.data(), GL_STATIC_DRAW);
    // The index buffer binding belongs to the vertex array's state, so the array is unbound first;
    // the other way round, it would lose its index buffer.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    checkGLErrorInDebug(kSource, "engine::TextureAtlasProxy::setupVBOandVAO", __LINE__);
}

void TextureAtlasProxy::uploadBuffers() {
    // Keeps the index buffer binds below from changing whichever vertex array was current.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(V3F_C4B_T2F_Quad)), quads_.data(),
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * 6 * sizeof(std::uint16_t)),
                 indices_.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    checkGLErrorInDebug(kSource, "engine::TextureAtlasProxy::mapBuffers", __LINE__);
}

void TextureAtlasProxy::mapBuffers(std::vector<V3F_C4B_T2F_Quad> quads, std::vector<std::uint16_t> indices,
                                   int capacity) {
    quads_ = std::move(quads), indices_ = std::move(indices);
    capacity_ = capacity;
    // After a shrink the draw count may not reach past the new end.
    if (quadsToDraw_ > capacity_) quadsToDraw_ = capacity_ > 0 ? capacity_ : 0;
    if (!useBuffers_) return;
    // If init() made no buffers they are created here without a vertex array, and draws then set
    // the attributes themselves.
    if (!buffers_[0]) glGenBuffers(2, buffers_);
    if (vao_) {
        // The vertex array keeps the buffer names; only their contents change.
        GL::bindVAO(0);
    }
    uploadBuffers();
}

void TextureAtlasProxy::updateQuads(const std::uint8_t* quads, int count) {
    // The record's count may exceed what this twin holds; the surplus is ignored, so the copy
    // stays inside quads_.
    if (count > capacity_) count = capacity_;
    if (count <= 0) return;
    std::memcpy(quads_.data(), quads, static_cast<std::size_t>(count) * sizeof(V3F_C4B_T2F_Quad));
    if (!useBuffers_ || !buffers_[0]) return;
    const auto bytes = static_cast<GLsizeiptr>(count * sizeof(V3F_C4B_T2F_Quad));
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    // glBufferData replaces the whole store, which is then exactly `count` quads long;
    // glBufferSubData rewrites the front and keeps the size.
    if (vao_)
        glBufferData(GL_ARRAY_BUFFER, bytes, quads_.data(), GL_DYNAMIC_DRAW);
    else
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, quads_.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TextureAtlasProxy::drawNumberOfQuads(int count, int first) {
    if (count <= 0 || first < 0 || first >= capacity_ || !buffers_[0]) return;
    // With a capacity of 100, asking for 20 quads from 90 draws 10: 60 indexes, starting at byte
    // 90 * 6 * 2 = 1080 of the index buffer.
    if (count > capacity_ - first) count = capacity_ - first;
    GL::bindTexture2D(texture_ ? texture_->getName() : 0);
    if (vao_) {
        GL::bindVAO(vao_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
    } else {
        GL::enableVertexAttribs(1u | 2u | 4u);
        glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        setAttributePointers();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
    }
    glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(first) * 6 * sizeof(std::uint16_t)));
    // Unbound before the index buffer for the same reason as in setupVBOandVAO().
    if (vao_) GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    Renderer::getInstance()->addDrawStats(1, static_cast<std::uint32_t>(count * 6));
    checkGLErrorInDebug(kSource, "engine::TextureAtlasProxy::drawNumberOfQuads", __LINE__);
}

// The returned size follows the count in the record, even if the twin is null or took fewer quads,
// and so matches the size postQuads() asked for.
std::uint32_t RCMD_TextureAtlasQuads_impl(const std::uint8_t* record) {
    using R = TextureAtlasQuadsRecord;
    const int count = readCommandField<std::int32_t>(record, R::kCount);
    if (auto* twin = readCommandField<TextureAtlasProxy*>(record, R::kProxy)) twin->updateQuads(record + R::kQuads, count);
    return R::sizeFor(count > 0 ? count : 0);
}

}  // namespace engine
