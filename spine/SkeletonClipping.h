#pragma once
// Clipping of attachment triangles by a clipping attachment.
//
// The clipping polygon (in world space, turned counter-clockwise when given clockwise) is
// decomposed into convex parts by ear clipping; each triangle handed to clipTriangles is clipped
// against every part (Sutherland-Hodgman), and each non-empty result is fanned into triangles.
// UVs of the new vertices are interpolated barycentrically from the source triangle. Vertex k
// of the input is read at vertices[k * stride] and uvs[k * stride].
#include <vector>

#include "spine/Skeleton.h"

namespace spine {

struct spSkeletonClipping {
    const spClippingAttachment* clipAttachment = nullptr;
    std::vector<std::vector<float>> convexPolygons;  // x, y pairs, counter-clockwise
    std::vector<float> clippedVertices;              // x, y pairs
    std::vector<float> clippedUVs;                   // u, v pairs
    std::vector<unsigned short> clippedTriangles;
};

spSkeletonClipping* spSkeletonClipping_create();
void spSkeletonClipping_dispose(spSkeletonClipping* self);
// Starts clipping by the attachment on the slot; returns the number of convex parts.
int spSkeletonClipping_clipStart(spSkeletonClipping* self, const spSlot* slot, const spClippingAttachment* clip);
void spSkeletonClipping_clipEnd2(spSkeletonClipping* self);
// Asked for every drawn slot, nearly always of no clip: inline.
inline void spSkeletonClipping_clipEnd(spSkeletonClipping* self, const spSlot* slot) {
    if (self->clipAttachment && self->clipAttachment->endSlot == slot->data) spSkeletonClipping_clipEnd2(self);
}
inline bool spSkeletonClipping_isClipping(const spSkeletonClipping* self) { return self->clipAttachment != nullptr; }
void spSkeletonClipping_clipTriangles(spSkeletonClipping* self, const float* vertices, int verticesLength,
                                      const unsigned short* triangles, int trianglesLength, const float* uvs, int stride);

// Convex parts of a simple polygon (x, y pairs); exposed for tests and tools.
std::vector<std::vector<float>> spSkeletonClipping_decompose(const std::vector<float>& polygon);

}  // namespace spine
