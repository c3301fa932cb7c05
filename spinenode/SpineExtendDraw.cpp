// The extended Spine node's drawing: every slot in draw order visits its attachment's sprite
// with the posed vertices, the slot's colour and blend, clipped by the active clipping
// attachment; slave sprites go under the whole skeleton. No records of its own: each sprite
// visit writes that sprite's draw record.
#include <algorithm>
#include <cmath>

#include "engine/2d/SceneServices.h"
#include "engine/base/Director.h"
#include "engine/kit/Math.h"
#include "engine/renderer/Texture2D.h"
#include "spinenode/AttachmentSprite.h"
#include "spinenode/OwnVisit.h"
#include "engine/2d/ProfileScope.h"
#include "spinenode/SpineAnimationExtend.h"
#include "spinenode/SpineBone.h"

namespace spine {

namespace {

// ORed into the caller's flags for main sprites and slaves alike, so both are visited as changed
// even when the node itself did not move.
constexpr std::uint32_t kSpriteVisitFlags = 0x43;  // transform and size changed, inside the view

// The callers write vertices straight into the sprite's polygon, so the sprite is told of the
// change before its visit. The blend is set each time because it depends on the slot and the
// texture.
void visitSprite(AttachmentSprite& sprite, BlendFactors blend, const engine::Mat4& transform, std::uint32_t flags) {
    sprite.polygonChanged();
    sprite.setBlendFunc({blend.src, blend.dst});
    sprite.visit(transform, flags | kSpriteVisitFlags);
}

// Turns bone-local points into skeleton space with the bone's 2x2 matrix and world position. With
// a=0, b=-1, c=1, d=0 and world position (10, 20), the point (3, 4) lands at x = -4 + 10 = 6 and y
// = 3 + 20 = 23. local must hold two floats per polygon vertex; both callers check that first.
void placeBySlotBone(const spBone& bone, const std::vector<float>& local, engine::PolygonInfo& polygon) {
    for (int i = 0; i < polygon.vertCount; ++i) {
        const float lx = local[std::size_t(i) * 2], ly = local[std::size_t(i) * 2 + 1];
        polygon.verts[i].x = bone.a * lx + bone.b * ly + bone.worldX;
        polygon.verts[i].y = bone.c * lx + bone.d * ly + bone.worldY;
    }
}

}  // namespace

// Draws in three layers: children with a negative z order, the skeleton over its slaves, then the
// remaining children. When one of the first checks fails, the children are not visited either.
void SpineAnimationExtend::visit(const engine::Mat4& parentTransform, std::uint32_t parentFlags) {
    OwnVisit visit;
    if (resState_ != 2 || !visible_ || !skeleton_ || !state_ ||
        !beginOwnVisit(*this, parentTransform, parentFlags, &visit))
        return;
    const std::uint32_t flags = visit.flags;
    // The scan below stops at the first child that is not negative, so the list must already be in
    // z order. Orders -2, -1, 0, 3 give 2: the first two children go under the skeleton.
    sortAllChildren();
    std::size_t firstNonNegative = 0;
    while (firstNonNegative < children_.size() && children_[firstNonNegative]->getLocalZOrder() < 0) ++firstNonNegative;
    // Bone nodes are drawn from inside the draw, between the slots of their bones.
    const auto visitChild = [&](engine::Node* child) {
        if (!dynamic_cast<SpineBone*>(child)) child->visit(modelViewTransform_, flags);
    };
    for (std::size_t i = 0; i < firstNonNegative; ++i) visitChild(children_[i]);
    // A culled skeleton still lets its ordinary children be visited, but its bone nodes are left
    // out, since only draw() reaches them.
    if (visit.visibleByCamera && clipVisible_) {
        if (renderSlave_) drawSlaves(modelViewTransform_, flags);
        draw(modelViewTransform_, flags);
    }
    for (std::size_t i = firstNonNegative; i < children_.size(); ++i) visitChild(children_[i]);
    // Closes what a successful beginOwnVisit opened, so a return added between the two would have
    // to call this as well.
    endOwnVisit();
}

// Slaves follow the skeleton's draw order among themselves. They take only their position from the
// slot: neither its colour and blend nor the clipping is applied to them.
void SpineAnimationExtend::drawSlaves(const engine::Mat4& transform, std::uint32_t flags) {
    if (resState_ != 2 || !skeleton_ || !state_) return;
    for (spSlot* slot : skeleton_->drawOrder) {
        if (!slot->attachment || !slot->bone) continue;
        const auto it = slaves_.find(slot->attachment);
        if (it == slaves_.end()) continue;
        // Stays null for attachment types other than the two below, and the slave is then skipped.
        const std::vector<float>* local = nullptr;
        if (slot->attachment->type == SP_ATTACHMENT_REGION) {
            local = &static_cast<const spRegionAttachment*>(slot->attachment)->slaveVertices;
        } else if (slot->attachment->type == SP_ATTACHMENT_MESH) {
            local = &static_cast<const spMeshAttachment*>(slot->attachment)->slaveVertices;
        }
        engine::PolygonInfo& polygon = it->second->polygon();
        // A polygon of 4 vertices needs exactly 8 floats; on a mismatch the slave is not drawn
        // this frame.
        if (!local || local->size() != std::size_t(polygon.vertCount) * 2) continue;
        // The slave of a mesh also moves rigidly with the slot's bone, without bone weights or
        // deformation.
        placeBySlotBone(*slot->bone, *local, polygon);
        it->second->polygonChanged();
        it->second->visit(transform, flags | kSpriteVisitFlags);
    }
}

void SpineAnimationExtend::draw(const engine::Mat4& transform, std::uint32_t flags) {
    if (resState_ != 2 || !skeleton_ || !state_) return;
    engine::ProfileScope profile(*this);
    const engine::Color3B& displayed = getDisplayedColor();
    // The node's tint and opacity reach the sprites through the skeleton's colour, which colourFor
    // multiplies in. It is overwritten on every draw, so a colour set on the skeleton elsewhere
    // does not last.
    spColor_setFromFloats(&skeleton_->color, displayed.r / 255.0f, displayed.g / 255.0f, displayed.b / 255.0f,
                          getDisplayedOpacity() / 255.0f);
    // Must precede the loop, which reads each bone node's first and last slot from boneSlots_. If
    // a bone owns the third and sixth slots in draw order, its back is drawn before the third and
    // its front after the sixth, with the slots between them in the middle.
    markBoneSlots();
    for (spSlot* slot : skeleton_->drawOrder) {
        SpineBone* boneNode = boneNodeOf(slot);
        const BoneSlots* marks = boneNode ? &boneSlots_[boneNode] : nullptr;
        if (marks && marks->first == slot) boneNode->visitBack(transform, flags | engine::visit_flag::kInsideView);
        spAttachment* attachment = slot->attachment;
        if (attachment) {
            switch (attachment->type) {
                case SP_ATTACHMENT_REGION:
                    drawRegion(transform, flags, *slot, *static_cast<spRegionAttachment*>(attachment));
                    break;
                case SP_ATTACHMENT_MESH:
                case SP_ATTACHMENT_LINKED_MESH:
                    drawMesh(transform, flags, *slot, *static_cast<spMeshAttachment*>(attachment));
                    break;
                case SP_ATTACHMENT_CLIPPING:
                    spSkeletonClipping_clipStart(clipper_, slot, static_cast<spClippingAttachment*>(attachment));
                    break;
                default: break;
            }
        }
        if (marks && marks->last == slot) boneNode->visitFront();
        // Ends the clipping only if this is the clipping attachment's end slot. Coming after the
        // slot's own drawing, it leaves the end slot still clipped.
        spSkeletonClipping_clipEnd(clipper_, slot);
    }
    // Ends a clipping whose end slot never came up, so it cannot carry over into the next draw.
    spSkeletonClipping_clipEnd2(clipper_);
}

// Multiplies the skeleton, slot and attachment colours into one vertex colour and picks the blend.
// False means the result is invisible and the sprite should not be visited; colour is then left
// unset.
bool SpineAnimationExtend::colourFor(const spSlot& slot, const spColor& attachmentColour, const AttachmentSprite& sprite,
                                     engine::Color4B* colour, BlendFactors* blend) const {
    const bool premultiplied = sprite.getTexture() && sprite.getTexture()->hasPremultipliedAlpha();
    *blend = blendFactorsFor(slot.data->blendMode, premultiplied);
    const spColor& skeleton = skeleton_->color;
    // Already on the 0 to 255 scale, so the test below drops only products under about 1/65025 of
    // full opacity.
    const float alpha = skeleton.a * slot.color.a * 255 * attachmentColour.a;
    if (std::fabs(alpha) < 0.003921569f) return false;
    // Premultiplied textures need the colour scaled by alpha too. With a red product of 0.5 and an
    // alpha product of 0.5, red is 0.5 * 127.5 = 63.75 when premultiplied and 127.5 otherwise.
    const float m = premultiplied ? alpha : 255;
    const auto byte = engine::clampedByte;
    *colour = {byte(skeleton.r * slot.color.r * m * attachmentColour.r), byte(skeleton.g * slot.color.g * m * attachmentColour.g),
               byte(skeleton.b * slot.color.b * m * attachmentColour.b), byte(alpha)};
    return true;
}

// The sprite's polygon ready for this frame's vertices: the unclipped copy when the attachment
// was clipped before, so clipped geometry never stays.
static engine::PolygonInfo& framePolygon(AttachmentSprite& sprite, std::unordered_map<const spAttachment*, engine::PolygonInfo>& copies,
                                         const spAttachment* attachment) {
    const auto copy = copies.find(attachment);
    if (copy != copies.end()) {
        // The sprite is given a copy, so the stored polygon remains for later frames.
        engine::PolygonInfo restored(copy->second);
        sprite.replacePolygon(restored);
    }
    return sprite.polygon();
}

void SpineAnimationExtend::drawRegion(const engine::Mat4& transform, std::uint32_t flags, spSlot& slot,
                                      spRegionAttachment& region) {
    const auto it = sprites_.find(&region);
    if (it == sprites_.end() || region.replaceVertices.empty()) return;
    AttachmentSprite& sprite = *it->second;
    engine::PolygonInfo& polygon = framePolygon(sprite, clipCopies_, &region);
    // Compared after framePolygon has put the unclipped polygon back: a quad clipped to 7 vertices
    // last frame would otherwise need 14 floats against the region's 8.
    if (region.replaceVertices.size() != std::size_t(polygon.vertCount) * 2) {
        engine::Director::getInstance()->setCrashInfo("errSpineDraw", region.name);
        return;
    }
    placeBySlotBone(*slot.bone, region.replaceVertices, polygon);
    finishSprite(transform, flags, slot, region.color, &region, sprite, nullptr);
}

void SpineAnimationExtend::drawMesh(const engine::Mat4& transform, std::uint32_t flags, spSlot& slot, spMeshAttachment& mesh) {
    const auto it = sprites_.find(&mesh);
    if (it == sprites_.end()) return;
    AttachmentSprite& sprite = *it->second;
    engine::PolygonInfo& polygon = framePolygon(sprite, clipCopies_, &mesh);
    // worldVerticesLength counts floats, not points: 24 floats need a polygon of 12 vertices.
    if (polygon.vertCount != mesh.worldVerticesLength / 2) {
        engine::Director::getInstance()->setCrashInfo("errSpineDraw", mesh.name);
        return;
    }
    positions_.resize(std::size_t(mesh.worldVerticesLength));
    // Bone weights and deformation are applied here and the result is in skeleton space, so no
    // placement by the slot's bone follows. Only x and y are copied over; the polygon keeps its
    // texture coordinates.
    spVertexAttachment_computeWorldVertices(&mesh, &slot, 0, mesh.worldVerticesLength, positions_.data(), 0, 2);
    for (int i = 0; i < polygon.vertCount; ++i) {
        polygon.verts[i].x = positions_[std::size_t(i) * 2];
        polygon.verts[i].y = positions_[std::size_t(i) * 2 + 1];
    }
    finishSprite(transform, flags, slot, mesh.color, &mesh, sprite, nullptr);
}

// Last step for regions and meshes, with the vertices already placed in the sprite's polygon:
// colours them, clips them if a clipping is active, and visits the sprite.
void SpineAnimationExtend::finishSprite(const engine::Mat4& transform, std::uint32_t flags, const spSlot& slot,
                                        const spColor& attachmentColour, const spAttachment* attachment,
                                        AttachmentSprite& sprite, const float*) {
    engine::Color4B colour;
    BlendFactors blend;
    if (!colourFor(slot, attachmentColour, sprite, &colour, &blend)) return;
    engine::PolygonInfo& polygon = sprite.polygon();
    for (int i = 0; i < polygon.vertCount; ++i) {
        engine::V3F_C4B_T2F& v = polygon.verts[i];
        v.r = colour.r, v.g = colour.g, v.b = colour.b, v.a = colour.a;
    }
    if (spSkeletonClipping_isClipping(clipper_)) {
        // Must happen before the polygon is replaced below. framePolygon guarantees it is
        // unclipped at this point, and one copy per attachment is enough because positions and
        // colours are rewritten each frame.
        if (!clipCopies_.count(attachment)) clipCopies_.emplace(attachment, polygon);
        std::vector<float> xy(std::size_t(polygon.vertCount) * 2), uv(std::size_t(polygon.vertCount) * 2);
        for (int i = 0; i < polygon.vertCount; ++i) {
            xy[std::size_t(i) * 2] = polygon.verts[i].x, xy[std::size_t(i) * 2 + 1] = polygon.verts[i].y;
            uv[std::size_t(i) * 2] = polygon.verts[i].u, uv[std::size_t(i) * 2 + 1] = polygon.verts[i].v;
        }
        spSkeletonClipping_clipTriangles(clipper_, xy.data(), int(xy.size()), polygon.indices, polygon.indexCount,
                                         uv.data(), 2);
        const auto& triangles = clipper_->clippedTriangles;
        const std::size_t count = clipper_->clippedVertices.size() / 2;
        // With no triangles the attachment lies wholly outside the clip area. That case, and a
        // result too large for one polygon, leaves the sprite unvisited this frame.
        if (triangles.empty() || count > std::size_t(engine::PolygonInfo::kMaxVertices)) return;
        engine::PolygonInfo clipped;
        // Sizes are in bytes, two per index: 5 vertices in 3 triangles ask for 5 vertex records
        // and 18 bytes. The room must exist before verts and indices are written.
        clipped.reserve(std::int64_t(count) * sizeof(engine::V3F_C4B_T2F), std::int64_t(triangles.size()) * 2, 1.0f);
        for (std::size_t i = 0; i < count; ++i) {
            engine::V3F_C4B_T2F& v = clipped.verts[i];
            v.x = clipper_->clippedVertices[i * 2], v.y = clipper_->clippedVertices[i * 2 + 1], v.z = 0;
            v.u = clipper_->clippedUVs[i * 2], v.v = clipper_->clippedUVs[i * 2 + 1];
            v.r = colour.r, v.g = colour.g, v.b = colour.b, v.a = colour.a;
        }
        std::copy(triangles.begin(), triangles.end(), clipped.indices);
        clipped.vertCount = int(count);
        clipped.indexCount = int(triangles.size());
        clipped.rect = polygon.rect;
        sprite.replacePolygon(clipped);
    }
    visitSprite(sprite, blend, transform, flags);
}

}  // namespace spine
