#include "spinenode/SkeletonRenderer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/base/CommandBuffer.h"
#include "engine/base/Log.h"
#include "spinenode/RegionAttachmentLoader.h"
#include "spinenode/SkeletonBatch.h"
#include "spinenode/SkeletonTrianglesRecord.h"
#include "spinenode/SpineData.h"

namespace spine {

namespace {

constexpr std::uint16_t kQuadTriangles[6] = {0, 1, 2, 2, 3, 0};

struct AttachmentShape {
    const float* uvs = nullptr;
    const std::uint16_t* indices = nullptr;
    int indexCount = 0;
    spColor colour;
};

bool shapeOf(const spAttachment* attachment, AttachmentShape* shape) {
    if (attachment->type == SP_ATTACHMENT_REGION) {
        const auto* region = static_cast<const spRegionAttachment*>(attachment);
        *shape = {region->uvs, kQuadTriangles, 6, region->color};
        return true;
    }
    if (attachment->type == SP_ATTACHMENT_MESH || attachment->type == SP_ATTACHMENT_LINKED_MESH) {
        const auto* mesh = static_cast<const spMeshAttachment*>(attachment);
        if (mesh->uvs.size() < std::size_t(mesh->worldVerticesLength)) return false;
        *shape = {mesh->uvs.data(), mesh->triangles.data(), int(mesh->triangles.size()), mesh->color};
        return true;
    }
    return false;
}

// Each field stored straight into the record: a vertex built aside and copied whole makes the
// copy wait on the smaller stores that built it.
inline void writeVertices(std::uint8_t* out, const float* positions, const float* uvs, const std::uint8_t colour[4],
                          int count) {
    using V = engine::V3F_C4B_T2F;
    const float z = 0;
    for (int i = 0; i < count; ++i, out += sizeof(V)) {
        std::memcpy(out + offsetof(V, x), positions + i * 2, 2 * sizeof(float));
        std::memcpy(out + offsetof(V, z), &z, sizeof z);
        std::memcpy(out + offsetof(V, r), colour, 4);
        std::memcpy(out + offsetof(V, u), uvs + i * 2, 2 * sizeof(float));
    }
}

std::uint8_t colourByte(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f)); }

}  // namespace

BlendFactors blendFactorsFor(spBlendMode mode, bool premultipliedAlpha) {
    const std::uint32_t source = premultipliedAlpha ? 1u : 770u;  // GL_ONE, GL_SRC_ALPHA
    switch (mode) {
        case SP_BLEND_MODE_ADDITIVE: return {source, 1};
        case SP_BLEND_MODE_MULTIPLY: return {774, 771};
        case SP_BLEND_MODE_SCREEN: return {1, 769};
        default: return {source, 771};
    }
}

SkeletonRenderer::~SkeletonRenderer() {
    if (skeleton_) spSkeleton_dispose(skeleton_);
    if (spineData_) spineData_->release();
    if (clipper_) spSkeletonClipping_dispose(clipper_);
}

void SkeletonRenderer::setSpineData(SpineData* data) {
    if (!data || !data->getSkeletonData()) {
        engine::logError("ERROR: SkeletonRenderer::setSpineData skeletonData nullptr!");
        return;
    }
    data->retain();
    if (spineData_) spineData_->release();
    spineData_ = data;
    if (skeleton_) spSkeleton_dispose(skeleton_);
    skeleton_ = spSkeleton_create(data->getSkeletonData());
    initialize();
}

void SkeletonRenderer::initialize() {
    if (clipper_) spSkeletonClipping_dispose(clipper_);
    clipper_ = spSkeletonClipping_create();
    blend_ = {1, 771};
    setOpacityModifyRGB(true);
    spSkeleton_setToSetupPose(skeleton_);
    spSkeleton_updateWorldTransform(skeleton_);
}

void SkeletonRenderer::update(float dt) {
    Node::update(dt);
    if (skeleton_) spSkeleton_update(skeleton_, dt * timeScale_);
}

bool SkeletonRenderer::setSkin(const char* name) {
    if (!skeleton_) return false;
    if (!name) {
        spSkeleton_setSkin(skeleton_, nullptr);
        return true;
    }
    return spSkeleton_setSkinByName(skeleton_, name);
}

const float* SkeletonRenderer::worldVerticesOf(const spSlot* slot, const spAttachment* attachment, int* vertexCount) const {
    if (attachment->type == SP_ATTACHMENT_REGION) {
        if (worldVertices_.size() < 8) worldVertices_.resize(8);
        spRegionAttachment_computeWorldVertices(static_cast<const spRegionAttachment*>(attachment), slot->bone,
                                                worldVertices_.data(), 0, 2);
        *vertexCount = 4;
        return worldVertices_.data();
    }
    const auto* vertices = static_cast<const spVertexAttachment*>(attachment);
    const int length = vertices->worldVerticesLength;
    if (worldVertices_.size() < std::size_t(length)) worldVertices_.resize(std::size_t(length));
    spVertexAttachment_computeWorldVertices(vertices, slot, 0, length, worldVertices_.data(), 0, 2);
    *vertexCount = length / 2;
    return worldVertices_.data();
}

void SkeletonRenderer::draw(const engine::Mat4& transform, std::uint32_t flags) {
    if (!skeleton_ || getDisplayedOpacity() == 0 || skeleton_->color.a == 0) return;
    SkeletonBatch::getInstance();
    const engine::Color3B& displayed = getDisplayedColor();
    const spColor nodeColour{displayed.r / 255.0f, displayed.g / 255.0f, displayed.b / 255.0f, getDisplayedOpacity() / 255.0f};
    const spColor& k = skeleton_->color;
    const DrawPass pass{transform, flags,
                        {nodeColour.r * k.r, nodeColour.g * k.g, nodeColour.b * k.b, nodeColour.a * k.a}};
    for (spSlot* slot : skeleton_->drawOrder) {
        const spAttachment* attachment = slot->attachment;
        if (!attachment || slot->color.a == 0) {
            spSkeletonClipping_clipEnd(clipper_, slot);
            continue;
        }
        if (attachment->type == SP_ATTACHMENT_CLIPPING) {
            spSkeletonClipping_clipStart(clipper_, slot, static_cast<const spClippingAttachment*>(attachment));
            continue;
        }
        if (attachment->type == SP_ATTACHMENT_REGION || attachment->type == SP_ATTACHMENT_MESH ||
            attachment->type == SP_ATTACHMENT_LINKED_MESH)
            drawAttachment(pass, slot, attachment);
        spSkeletonClipping_clipEnd(clipper_, slot);
    }
    spSkeletonClipping_clipEnd2(clipper_);
}

void SkeletonRenderer::drawAttachment(const DrawPass& pass, const spSlot* slot, const spAttachment* attachment) {
    AttachmentShape shape;
    engine::Texture2D* texture = attachmentTexture(attachment);
    if (!texture || !shapeOf(attachment, &shape) || shape.colour.a == 0) return;
    // The tint's products come first, as node x skeleton x slot x attachment in that order.
    const spColor& tint = pass.tint;
    const float alpha = tint.a * slot->color.a * shape.colour.a * 255;
    if (alpha == 0) return;
    const float multiplier = premultipliedAlpha_ ? alpha : 255;
    const std::uint8_t r = colourByte(tint.r * shape.colour.r * multiplier * slot->color.r);
    const std::uint8_t g = colourByte(tint.g * shape.colour.g * multiplier * slot->color.g);
    const std::uint8_t b = colourByte(tint.b * shape.colour.b * multiplier * slot->color.b);
    const std::uint8_t a = colourByte(alpha);

    int vertexCount = 4;
    float corners[8];
    const float* positions = corners;
    if (attachment->type == SP_ATTACHMENT_REGION)
        spRegionAttachment_computeWorldVertices(static_cast<const spRegionAttachment*>(attachment), slot->bone, corners, 0, 2);
    else
        positions = worldVerticesOf(slot, attachment, &vertexCount);
    const float* uvs = shape.uvs;
    const std::uint16_t* indices = shape.indices;
    int indexCount = shape.indexCount;
    if (spSkeletonClipping_isClipping(clipper_)) {
        spSkeletonClipping_clipTriangles(clipper_, positions, vertexCount * 2, indices, indexCount, uvs, 2);
        if (clipper_->clippedTriangles.empty()) return;
        positions = clipper_->clippedVertices.data();
        uvs = clipper_->clippedUVs.data();
        vertexCount = int(clipper_->clippedVertices.size() / 2);
        indices = clipper_->clippedTriangles.data();
        indexCount = int(clipper_->clippedTriangles.size());
    }
    if (vertexCount <= 0 || vertexCount > 65536 || indexCount <= 0) return;

    using R = SkeletonTrianglesRecord;
    std::uint8_t* record = getCommandBuffer()->alloc(R::size(vertexCount, indexCount));
    if (!record) return;
    engine::writeCommandHeader(record, R::kId, 0);
    const BlendFactors blend = blendFactorsFor(slot->data->blendMode, premultipliedAlpha_);
    engine::writeCommandField(record, R::kGlobalZ, globalZOrder_);
    engine::writeCommandField(record, R::kBlendSrc, blend.src);
    engine::writeCommandField(record, R::kBlendDst, blend.dst);
    std::memcpy(record + R::kTransform, pass.transform.m, 64);
    engine::writeCommandField(record, R::kFlags, pass.flags);
    engine::writeCommandField(record, R::kTexture, texture);
    engine::writeCommandField(record, R::kVertCount, std::int32_t(vertexCount));
    engine::writeCommandField(record, R::kIndexCount, std::int32_t(indexCount));
    std::uint8_t* out = record + R::kHeaderSize;
    const std::uint8_t colour[4] = {r, g, b, a};
    // A region's quad, nearly every attachment drawn, takes copies of fixed sizes.
    if (vertexCount == 4 && indexCount == 6) {
        writeVertices(out, positions, uvs, colour, 4);
        std::memcpy(out + R::vertexBytes(4), indices, 6 * sizeof(std::uint16_t));
        return;
    }
    writeVertices(out, positions, uvs, colour, vertexCount);
    std::memcpy(out + R::vertexBytes(vertexCount), indices, std::size_t(indexCount) * sizeof(std::uint16_t));
}

engine::Rect SkeletonRenderer::getBoundingBox() const {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool seen = false;
    if (skeleton_) {
        for (const auto& slot : skeleton_->slots) {
            const spAttachment* attachment = slot->attachment;
            if (!attachment || (attachment->type != SP_ATTACHMENT_REGION && attachment->type != SP_ATTACHMENT_MESH))
                continue;
            int count = 0;
            const float* world = worldVerticesOf(slot.get(), attachment, &count);
            for (int i = 0; i < count; ++i) {
                const float x = world[i * 2] * getScaleX(), y = world[i * 2 + 1] * getScaleY();
                if (!seen) minX = maxX = x, minY = maxY = y, seen = true;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        }
    }
    const engine::Vec2 position = getPosition();
    return {position.x + minX, position.y + minY, maxX - minX, maxY - minY};
}

}  // namespace spine
