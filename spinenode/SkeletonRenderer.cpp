/*
 * Turns a posed skeleton into draw records. setSpineData builds the skeleton over shared data and
 * hands over to initialize, which puts it in its setup pose. draw then walks the slots in draw
 * order and passes regions and meshes to drawRegion or drawAttachment, which work out colour,
 * positions and blend factors and write one record into the command buffer. A clipping attachment
 * changes the state of the shared clipper for the slots after it, so the start and end calls in
 * that loop must stay paired. worldVerticesOf fills one scratch array that both the drawing and
 * the bounding box use.
 */
#include "spinenode/SkeletonRenderer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/base/CommandBuffer.h"
#include "engine/base/Log.h"
#include "engine/kit/Math.h"
#include "spinenode/RegionAttachmentLoader.h"
#include "spinenode/SkeletonBatch.h"
#include "spinenode/SkeletonTrianglesRecord.h"
#include "spinenode/SpineData.h"

namespace spine {

namespace {

// Two triangles sharing the diagonal from corner 0 to corner 2, which is why a region takes six
// indices over four vertices.
constexpr std::uint16_t kQuadTriangles[6] = {0, 1, 2, 2, 3, 0};

// A borrowed view: the pointers lead into the attachment or the quad table, so it is good only
// while the attachment lives.
struct AttachmentShape {
    const float* uvs = nullptr;
    const std::uint16_t* indices = nullptr;
    int indexCount = 0;
    spColor colour;
};

// Gives regions and both mesh types one form, so that the clipped and unclipped paths can treat
// them alike. Returns false for other types and leaves the shape as it was.
bool shapeOf(const spAttachment* attachment, AttachmentShape* shape) {
    if (attachment->type == SP_ATTACHMENT_REGION) {
        const auto* region = static_cast<const spRegionAttachment*>(attachment);
        *shape = {region->uvs, kQuadTriangles, 6, region->color};
        return true;
    }
    if (attachment->type == SP_ATTACHMENT_MESH || attachment->type == SP_ATTACHMENT_LINKED_MESH) {
        const auto* mesh = static_cast<const spMeshAttachment*>(attachment);
        // worldVerticesLength counts floats, two to a vertex, and the uvs are read with the same
        // stride. A mesh with fewer uv floats than that would be read past its end.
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
        // Positions and uvs are both packed pairs, so vertex i starts at float 2i in either array:
        // vertex 3 reads floats 6 and 7.
        std::memcpy(out + offsetof(V, x), positions + i * 2, 2 * sizeof(float));
        std::memcpy(out + offsetof(V, z), &z, sizeof z);
        std::memcpy(out + offsetof(V, r), colour, 4);
        std::memcpy(out + offsetof(V, u), uvs + i * 2, 2 * sizeof(float));
    }
}

// The record colour of an attachment on a slot, the tint's products first, as node x skeleton x
// slot x attachment in that order; false when it comes out transparent.
[[gnu::always_inline]] inline bool recordColour(const spColor& tint, bool premultipliedAlpha, const spColor& slot,
                                                const spColor& attachment, std::uint8_t out[4]) {
    if (attachment.a == 0) return false;
    // Alpha is already in byte range here. Tint 0.5, slot 1 and attachment 0.5 give 63.75. With
    // premultiplied alpha a white attachment then gets 63.75 in its colour channels too; without
    // it they stay at 255 and only the alpha byte carries the fade.
    const float alpha = tint.a * slot.a * attachment.a * 255;
    if (alpha == 0) return false;
    const float multiplier = premultipliedAlpha ? alpha : 255;
    out[0] = engine::clampedByte(tint.r * attachment.r * multiplier * slot.r);
    out[1] = engine::clampedByte(tint.g * attachment.g * multiplier * slot.g);
    out[2] = engine::clampedByte(tint.b * attachment.b * multiplier * slot.b);
    out[3] = engine::clampedByte(alpha);
    return true;
}

// Everything of the record before its vertices.
[[gnu::always_inline]] inline void writeRecordHeader(std::uint8_t* record, const engine::Mat4& transform, std::uint32_t flags,
                                                     float globalZ, BlendFactors blend, engine::Texture2D* texture,
                                                     int vertexCount, int indexCount) {
    using R = SkeletonTrianglesRecord;
    engine::writeCommandHeader(record, R::kId, 0);
    engine::writeCommandField(record, R::kGlobalZ, globalZ);
    engine::writeCommandField(record, R::kBlendSrc, blend.src);
    engine::writeCommandField(record, R::kBlendDst, blend.dst);
    // The matrix goes in by value, 16 floats of 4 bytes, so the record does not depend on the
    // caller's matrix after draw returns.
    std::memcpy(record + R::kTransform, transform.m, 64);
    engine::writeCommandField(record, R::kFlags, flags);
    // Only the pointer is stored; no reference to the texture is taken here.
    engine::writeCommandField(record, R::kTexture, texture);
    engine::writeCommandField(record, R::kVertCount, std::int32_t(vertexCount));
    engine::writeCommandField(record, R::kIndexCount, std::int32_t(indexCount));
}

}  // namespace

// Any of the three may still be null, as in a node that never got data.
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
    // Retained before the old data is released: when the same data is set again and this node
    // holds the last reference, the other order would free it.
    data->retain();
    if (spineData_) spineData_->release();
    spineData_ = data;
    if (skeleton_) spSkeleton_dispose(skeleton_);
    skeleton_ = spSkeleton_create(data->getSkeletonData());
    // A virtual call, so a derived class rebuilds its own state for the new data here. skeleton_
    // has to be in place by now, because initialize uses it without a null check.
    initialize();
}

// Runs again for each new data, hence the disposal of an earlier clipper. Blend and opacity
// settings made before are overwritten, so a caller who wants others sets them afterwards.
void SkeletonRenderer::initialize() {
    if (clipper_) spSkeletonClipping_dispose(clipper_);
    clipper_ = spSkeletonClipping_create();
    blend_ = {1, 771};
    setOpacityModifyRGB(true);
    // The pose comes first because the world transforms are computed from it; the other way round
    // they would still show the earlier pose.
    spSkeleton_setToSetupPose(skeleton_);
    spSkeleton_updateWorldTransform(skeleton_);
}

void SkeletonRenderer::update(float dt) {
    Node::update(dt);
    // Moves only the skeleton's clock and poses nothing: a dt of 0.02 at time scale 2 adds 0.04.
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

// The result points into the shared scratch, so it holds only until the next call, which
// overwrites it and may reallocate it. The caller must pass a region or a vertex attachment, since
// every type but a region is cast to the latter.
const float* SkeletonRenderer::worldVerticesOf(const spSlot* slot, const spAttachment* attachment, int* vertexCount) const {
    if (attachment->type == SP_ATTACHMENT_REGION) {
        if (worldVertices_.size() < 8) worldVertices_.resize(8);
        spRegionAttachment_computeWorldVertices(static_cast<const spRegionAttachment*>(attachment), slot->bone,
                                                worldVertices_.data(), 0, 2);
        *vertexCount = 4;
        return worldVertices_.data();
    }
    const auto* vertices = static_cast<const spVertexAttachment*>(attachment);
    // Counts floats, not vertices: a length of 10 gives 5 vertices.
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
    // The pass keeps a reference to the caller's matrix, so it must not outlive this call. The
    // tint is one product for the whole skeleton: node opacity 128 and skeleton alpha 0.5 give
    // about 0.25.
    const DrawPass pass{transform,
                        flags,
                        {nodeColour.r * k.r, nodeColour.g * k.g, nodeColour.b * k.b, nodeColour.a * k.a},
                        getCommandBuffer(),
                        globalZOrder_,
                        premultipliedAlpha_};
    spSkeletonClipping* clipper = clipper_;
    // drawOrder, not slots: animations may reorder it, and records written later are meant to
    // cover earlier ones.
    for (spSlot* slot : skeleton_->drawOrder) {
        const spAttachment* attachment = slot->attachment;
        if (!attachment || slot->color.a == 0) {
            // A slot that draws nothing may still be the one where the current clip ends. Without
            // this call the clip would run on over the slots after it.
            spSkeletonClipping_clipEnd(clipper, slot);
            continue;
        }
        switch (attachment->type) {
            case SP_ATTACHMENT_CLIPPING:
                spSkeletonClipping_clipStart(clipper, slot, static_cast<const spClippingAttachment*>(attachment));
                // Leaves the switch past the clipEnd below, which is meant for slots that were
                // drawn, not for the one that has just opened a clip.
                continue;
            case SP_ATTACHMENT_REGION:
                // Only an unclipped region has a fixed count of four vertices and six indices; a
                // clipped one needs the general path.
                if (!spSkeletonClipping_isClipping(clipper)) drawRegion(pass, slot, static_cast<const spRegionAttachment*>(attachment));
                else drawAttachment(pass, slot, attachment);
                break;
            case SP_ATTACHMENT_MESH:
            case SP_ATTACHMENT_LINKED_MESH: drawAttachment(pass, slot, attachment); break;
            default: break;
        }
        spSkeletonClipping_clipEnd(clipper, slot);
    }
    // Closes a clip whose end slot never came up in the draw order, so that the next draw starts
    // unclipped.
    spSkeletonClipping_clipEnd2(clipper);
}

void SkeletonRenderer::drawRegion(const DrawPass& pass, const spSlot* slot, const spRegionAttachment* region) {
    engine::Texture2D* texture = attachmentTexture(region);
    std::uint8_t colour[4];
    // Refused before any buffer space is taken, so a region without a texture or with no alpha
    // leaves no unfilled record behind.
    if (!texture || !recordColour(pass.tint, pass.premultipliedAlpha, slot->color, region->color, colour)) return;
    using R = SkeletonTrianglesRecord;
    using V = engine::V3F_C4B_T2F;
    std::uint8_t* record = pass.buffer->alloc(R::size(4, 6));
    if (!record) return;
    writeRecordHeader(record, pass.transform, pass.flags, pass.globalZ, blendFactorsFor(slot->data->blendMode, pass.premultipliedAlpha),
                      texture, 4, 6);
    // The bone is read once: the record's stores could otherwise be its fields.
    const spBone& bone = *slot->bone;
    const float a = bone.a, b = bone.b, c = bone.c, d = bone.d;
    const spSkeleton* skeleton = bone.skeleton;
    // Bone positions are relative to the skeleton, so its own offset is added; a bone without a
    // skeleton adds nothing.
    const float x = bone.worldX + (skeleton ? skeleton->x : 0), y = bone.worldY + (skeleton ? skeleton->y : 0), z = 0;
    std::uint8_t* out = record + R::kHeaderSize;
    for (int i = 0; i < 8; i += 2, out += sizeof(V)) {
        const float ox = region->offset[i], oy = region->offset[i + 1];
        // The bone's 2x2 matrix, then the shift. With a = d = 2, b = c = 0, x = 10 and y = 5, the
        // offset (3, 4) lands at (16, 13).
        const float world[2] = {ox * a + oy * b + x, ox * c + oy * d + y};
        std::memcpy(out + offsetof(V, x), world, sizeof world);
        std::memcpy(out + offsetof(V, z), &z, sizeof z);
        std::memcpy(out + offsetof(V, r), colour, 4);
        std::memcpy(out + offsetof(V, u), region->uvs + i, 2 * sizeof(float));
    }
    // After the loop out stands just past the fourth vertex. Four vertices fill whole 4-byte
    // units, so no padding lies between them and the indices.
    std::memcpy(out, kQuadTriangles, sizeof kQuadTriangles);
}

// The general path: meshes, and regions under a clip. The vertex and index counts are known only
// after clipping, so the record is allocated last.
void SkeletonRenderer::drawAttachment(const DrawPass& pass, const spSlot* slot, const spAttachment* attachment) {
    AttachmentShape shape;
    engine::Texture2D* texture = attachmentTexture(attachment);
    std::uint8_t colour[4];
    if (!texture || !shapeOf(attachment, &shape) ||
        !recordColour(pass.tint, pass.premultipliedAlpha, slot->color, shape.colour, colour))
        return;

    int vertexCount = 4;
    // A region's corners fit on the stack; only meshes go through the shared scratch.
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
        // The clipper's output lies in its own arrays, which the next clipped attachment
        // overwrites, so it is copied into the record within this call.
        positions = clipper_->clippedVertices.data();
        uvs = clipper_->clippedUVs.data();
        vertexCount = int(clipper_->clippedVertices.size() / 2);
        indices = clipper_->clippedTriangles.data();
        indexCount = int(clipper_->clippedTriangles.size());
    }
    // Indices are 16 bits wide and reach vertices 0 to 65535, so 65536 vertices are the most one
    // record can address.
    if (vertexCount <= 0 || vertexCount > 65536 || indexCount <= 0) return;

    using R = SkeletonTrianglesRecord;
    std::uint8_t* record = pass.buffer->alloc(R::size(vertexCount, indexCount));
    if (!record) return;
    writeRecordHeader(record, pass.transform, pass.flags, pass.globalZ, blendFactorsFor(slot->data->blendMode, pass.premultipliedAlpha),
                      texture, vertexCount, indexCount);
    std::uint8_t* out = record + R::kHeaderSize;
    writeVertices(out, positions, uvs, colour, vertexCount);
    // The indices start after the padded vertex bytes, the same sum that size used for the
    // allocation.
    std::memcpy(out + R::vertexBytes(vertexCount), indices, std::size_t(indexCount) * sizeof(std::uint16_t));
}

// Measures the posed vertices, then applies the node's scale and position. With nothing to measure
// it gives an empty rectangle at the node's position.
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
                // The first vertex sets all four limits, otherwise the starting zeros would count
                // as a point: x from 5 to 9 must give a width of 4, not 9. Scaling comes before
                // the comparison, so a mirrored node still gets a positive width.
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
