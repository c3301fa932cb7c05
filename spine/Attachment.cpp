/*
 * Turns attachment geometry into world-space vertices and texture coordinates. For a region,
 * spRegionAttachment_updateOffset bakes size, scale and rotation into bone-space corners and the
 * world step only applies the bone's transform, so the corners must be rebuilt after a placement
 * change. Vertex attachments share one routine with two paths, one following the slot's bone and
 * one blending bones by weight, and both take in the slot's deform.
 */
#include "spine/Attachment.h"

#include <atomic>
#include <cmath>

#include "spine/Skeleton.h"

namespace spine {
namespace {
std::atomic<int> nextVertexAttachmentId{0};
constexpr float kDegRad = 3.14159265358979323846f / 180.f;
}  // namespace

// Sixteen bits of the atomic counter are shifted by 11, so ids run 0, 2048, 4096 and so on, stay
// below 2^27 and keep their low 11 bits zero.
spVertexAttachment::spVertexAttachment(std::string n, spAttachmentType t)
    : spAttachment(std::move(n), t), id((nextVertexAttachmentId.fetch_add(1) & 65535) << 11) {}

void spRegionAttachment_updateOffset(spRegionAttachment* self) {
    float originalWidth = self->regionOriginalWidth, originalHeight = self->regionOriginalHeight;
    float regionWidth = self->regionWidth, regionHeight = self->regionHeight;
    float offsetX = self->regionOffsetX, offsetY = self->regionOffsetY;
    if (originalWidth <= 0 || originalHeight <= 0) {  // no atlas region: the whole box is drawn
        originalWidth = regionWidth = self->width;
        originalHeight = regionHeight = self->height;
        offsetX = offsetY = 0;
    }
    // Box units per original pixel, times the attachment's scale. With width 100, original width
    // 50, offset 5, kept width 40 and scaleX 1 the factor is 2, so localX = -50 + 10 = -40 and
    // localX2 = -40 + 80 = 40.
    float regionScaleX = originalWidth ? self->width / originalWidth * self->scaleX : 0;
    float regionScaleY = originalHeight ? self->height / originalHeight * self->scaleY : 0;
    float localX = -self->width / 2 * self->scaleX + offsetX * regionScaleX;
    float localY = -self->height / 2 * self->scaleY + offsetY * regionScaleY;
    float localX2 = localX + regionWidth * regionScaleX;
    float localY2 = localY + regionHeight * regionScaleY;
    float cosR = std::cos(self->rotation * kDegRad), sinR = std::sin(self->rotation * kDegRad);
    const float corners[8] = {localX, localY, localX, localY2, localX2, localY2, localX2, localY};
    // Rotation comes before the move by x, y; the other order would swing the box around the
    // bone's origin.
    for (int i = 0; i < 8; i += 2) {
        self->offset[i] = corners[i] * cosR - corners[i + 1] * sinR + self->x;
        self->offset[i + 1] = corners[i] * sinR + corners[i + 1] * cosR + self->y;
    }
}

void spRegionAttachment_setUVs(spRegionAttachment* self, float u, float v, float u2, float v2, bool rotate) {
    // Corners in offset order: bottom-left, top-left, top-right, bottom-right (v grows downwards).
    float* uv = self->uvs;
    if (rotate) {
        const float r[8] = {u2, v2, u, v2, u, v, u2, v};
        std::copy(r, r + 8, uv);
    } else {
        const float s[8] = {u, v2, u, v, u2, v, u2, v2};
        std::copy(s, s + 8, uv);
    }
}

void spRegionAttachment_computeWorldVertices(const spRegionAttachment* self, const spBone* bone, float* output, int offset, int stride) {
    const spSkeleton* skeleton = bone->skeleton;
    float x = bone->worldX + (skeleton ? skeleton->x : 0), y = bone->worldY + (skeleton ? skeleton->y : 0);
    // With offset 0 and stride 5 the corners start at 0, 5, 10 and 15, and the three floats after
    // each pair stay untouched.
    for (int i = 0; i < 8; i += 2, offset += stride) {
        float ox = self->offset[i], oy = self->offset[i + 1];
        output[offset] = ox * bone->a + oy * bone->b + x;
        output[offset + 1] = ox * bone->c + oy * bone->d + y;
    }
}

bool spVertexAttachment_applyDeform(const spAttachment* self, const spVertexAttachment* attachment) {
    if (self == attachment) return true;
    if (self->type != SP_ATTACHMENT_MESH && self->type != SP_ATTACHMENT_LINKED_MESH) return false;
    auto* mesh = static_cast<const spMeshAttachment*>(self);
    return mesh->inheritDeform && mesh->parentMesh == attachment;
}

void spVertexAttachment_computeWorldVertices(const spVertexAttachment* self, const spSlot* slot, int start, int count,
                                             float* output, int offset, int stride) {
    // A vertex needs two floats, and this also keeps the division below from meeting zero.
    if (stride < 2) stride = 2;
    int outputVertices = count / stride;
    const spSkeleton* skeleton = slot->bone->skeleton;
    float sx = skeleton ? skeleton->x : 0, sy = skeleton ? skeleton->y : 0;
    const std::vector<float>& deform = slot->attachmentVertices;
    bool deformed = !deform.empty() && spVertexAttachment_applyDeform(slot->attachment, self);
    if (self->bones.empty()) {
        // On this path a deform holds complete positions that replace the attachment's own, so it
        // is used only when the sizes match.
        const std::vector<float>& vertices = deformed && deform.size() == self->vertices.size() ? deform : self->vertices;
        const spBone* bone = slot->bone;
        for (int v = 0; v < outputVertices; ++v, offset += stride) {
            size_t i = (size_t)start + 2 * (size_t)v;
            if (i + 1 >= vertices.size()) return;
            float vx = vertices[i], vy = vertices[i + 1];
            output[offset] = vx * bone->a + vy * bone->b + bone->worldX + sx;
            output[offset + 1] = vx * bone->c + vy * bone->d + bone->worldY + sy;
        }
        return;
    }
    // Skip the weighted vertices before start.
    size_t boneAt = 0, weightAt = 0;
    // start counts two floats per vertex, while a vertex takes n + 1 entries in bones and n
    // weights. With bones {2, 0, 3, 1, 5} and start 2, boneAt becomes 3 and weightAt 2.
    for (int skip = 0; skip < start && boneAt < self->bones.size(); skip += 2) {
        int n = self->bones[boneAt];
        boneAt += (size_t)n + 1;
        weightAt += (size_t)n;
    }
    const auto& bones = slot->bone->skeleton->bones;
    for (int v = 0; v < outputVertices && boneAt < self->bones.size(); ++v, offset += stride) {
        int n = self->bones[boneAt++];
        float wx = 0, wy = 0;
        for (int k = 0; k < n && boneAt < self->bones.size(); ++k, ++boneAt, ++weightAt) {
            size_t bi = (size_t)self->bones[boneAt];
            if (bi >= bones.size() || weightAt * 3 + 2 >= self->vertices.size()) break;
            const spBone* bone = bones[bi].get();
            float vx = self->vertices[weightAt * 3], vy = self->vertices[weightAt * 3 + 1], weight = self->vertices[weightAt * 3 + 2];
            // Here a deform holds offsets to add, two floats per weight against three in vertices:
            // weight 4 reads vertices 12 to 14 and deform 8 and 9.
            if (deformed && weightAt * 2 + 1 < deform.size()) vx += deform[weightAt * 2], vy += deform[weightAt * 2 + 1];
            // Each bone places the vertex on its own and the weights blend the results: 10 at 0.75
            // and 30 at 0.25 give 15. Nothing is normalised, so the weights have to sum to 1.
            wx += (vx * bone->a + vy * bone->b + bone->worldX) * weight;
            wy += (vx * bone->c + vy * bone->d + bone->worldY) * weight;
        }
        output[offset] = wx + sx;
        output[offset + 1] = wy + sy;
    }
}

void spMeshAttachment_updateUVs(spMeshAttachment* self) {
    float width = self->regionU2 - self->regionU, height = self->regionV2 - self->regionV;
    // regionUVs stays unchanged as the source, so this can be run again whenever the region's
    // place in its page changes.
    self->uvs.resize(self->regionUVs.size());
    for (size_t i = 0; i + 1 < self->regionUVs.size(); i += 2) {
        float x = self->regionUVs[i], y = self->regionUVs[i + 1];
        if (self->regionRotate) {
            self->uvs[i] = self->regionU + (1 - y) * width;
            self->uvs[i + 1] = self->regionV + x * height;
        } else {
            self->uvs[i] = self->regionU + x * width;
            self->uvs[i + 1] = self->regionV + y * height;
        }
    }
}

// Copies the geometry, so later edits to the parent do not carry over by themselves. uvs is not
// copied, so spMeshAttachment_updateUVs has to run after this. A null parent clears the link but
// leaves the geometry already held.
void spMeshAttachment_setParentMesh(spMeshAttachment* self, spMeshAttachment* parent) {
    self->parentMesh = parent;
    if (!parent) return;
    self->bones = parent->bones;
    self->vertices = parent->vertices;
    self->worldVerticesLength = parent->worldVerticesLength;
    self->regionUVs = parent->regionUVs;
    self->triangles = parent->triangles;
    self->hullLength = parent->hullLength;
    self->edges = parent->edges;
    self->width = parent->width;
    self->height = parent->height;
}

}  // namespace spine
