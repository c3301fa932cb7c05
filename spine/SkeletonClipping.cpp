/*
 * Masks triangle meshes with a polygon, which may be concave. Starting a clip cuts the
 * attachment's world polygon into counter-clockwise triangles held on the clipping object; each
 * mesh triangle is then trimmed against every one of them, and the pieces are collected with
 * interpolated UVs. The results stay on the object until the next clipTriangles call or clipEnd2
 * clears them, so they must be read before either.
 */
#include "spine/SkeletonClipping.h"

#include <algorithm>
#include <cmath>

namespace spine {
namespace {

struct P {
    float x, y;
};

// Twice the signed area of abc, positive when the turn is counter-clockwise: (0,0), (1,0), (0,1)
// gives 1.
float cross(P a, P b, P c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Expects a counter-clockwise triangle. The tests are strict, so a point on an edge or corner
// counts as outside.
bool insideTriangle(P p, P a, P b, P c) {
    return cross(a, b, p) > 0 && cross(b, c, p) > 0 && cross(c, a, p) > 0;
}

float signedArea(const std::vector<P>& poly) {
    float area = 0;
    for (size_t i = 0, n = poly.size(); i < n; ++i) {
        P a = poly[i], b = poly[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    return area / 2;
}

// Clips a polygon by the half plane left of edge a->b.
std::vector<P> clipByEdge(const std::vector<P>& poly, P a, P b) {
    std::vector<P> out;
    size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        P cur = poly[i], next = poly[(i + 1) % n];
        float dc = cross(a, b, cur), dn = cross(a, b, next);
        // Points on the edge itself are kept, so a polygon that only touches the edge isn't
        // eroded.
        if (dc >= 0) out.push_back(cur);
        if ((dc >= 0) != (dn >= 0)) {
            // The signs differ here, so the divisor can't be zero. With dc = 3 and dn = -1, t is
            // 0.75, three quarters of the way to next.
            float t = dc / (dc - dn);
            out.push_back({cur.x + (next.x - cur.x) * t, cur.y + (next.y - cur.y) * t});
        }
    }
    return out;
}

}  // namespace

std::vector<std::vector<float>> spSkeletonClipping_decompose(const std::vector<float>& polygon) {
    std::vector<P> poly;
    for (size_t i = 0; i + 1 < polygon.size(); i += 2) poly.push_back({polygon[i], polygon[i + 1]});
    std::vector<std::vector<float>> parts;
    if (poly.size() < 3) return parts;
    // The ear test and clipByEdge both take the left side as inside, so a clockwise outline has to
    // be reversed first.
    if (signedArea(poly) < 0) std::reverse(poly.begin(), poly.end());
    // Ear clipping: cut off a convex corner that holds no other vertex, until a triangle is left.
    while (poly.size() > 3) {
        size_t n = poly.size(), ear = n;
        for (size_t i = 0; i < n && ear == n; ++i) {
            P a = poly[(i + n - 1) % n], b = poly[i], c = poly[(i + 1) % n];
            // A reflex or straight corner can't be an ear.
            if (cross(a, b, c) <= 0) continue;
            bool empty = true;
            for (size_t k = 0; k < n && empty; ++k) {
                if (k == i || k == (i + 1) % n || k == (i + n - 1) % n) continue;
                if (insideTriangle(poly[k], a, b, c)) empty = false;
            }
            if (empty) ear = i;
        }
        if (ear == n) ear = 0;  // degenerate input: drop a corner anyway
        P a = poly[(ear + n - 1) % n], b = poly[ear], c = poly[(ear + 1) % n];
        // A corner dropped by the fallback may be reflex or flat; it is removed without emitting a
        // triangle.
        if (cross(a, b, c) > 0) parts.push_back({a.x, a.y, b.x, b.y, c.x, c.y});
        poly.erase(poly.begin() + (long)ear);
    }
    if (cross(poly[0], poly[1], poly[2]) > 0) parts.push_back({poly[0].x, poly[0].y, poly[1].x, poly[1].y, poly[2].x, poly[2].y});
    return parts;
}

spSkeletonClipping* spSkeletonClipping_create() { return new spSkeletonClipping(); }
void spSkeletonClipping_dispose(spSkeletonClipping* self) { delete self; }

int spSkeletonClipping_clipStart(spSkeletonClipping* self, const spSlot* slot, const spClippingAttachment* clip) {
    // Clips don't nest: while one is active, another start returns 0 and leaves it in place until
    // clipEnd2.
    if (self->clipAttachment || !clip) return 0;
    int n = clip->worldVerticesLength;
    // Counts floats, so 6 means three x,y pairs.
    if (n < 6) return 0;
    std::vector<float> world((size_t)n);
    spVertexAttachment_computeWorldVertices(clip, slot, 0, n, world.data(), 0, 2);
    self->convexPolygons = spSkeletonClipping_decompose(world);
    self->clipAttachment = clip;
    return (int)self->convexPolygons.size();
}

void spSkeletonClipping_clipEnd2(spSkeletonClipping* self) {
    self->clipAttachment = nullptr;
    self->convexPolygons.clear();
    self->clippedVertices.clear();
    self->clippedUVs.clear();
    self->clippedTriangles.clear();
}

void spSkeletonClipping_clipTriangles(spSkeletonClipping* self, const float* vertices, int verticesLength,
                                      const unsigned short* triangles, int trianglesLength, const float* uvs, int stride) {
    self->clippedVertices.clear();
    self->clippedUVs.clear();
    self->clippedTriangles.clear();
    if (stride < 2) stride = 2;
    int vertexCount = verticesLength / stride;
    for (int t = 0; t + 2 < trianglesLength; t += 3) {
        int idx[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
        if (idx[0] >= vertexCount || idx[1] >= vertexCount || idx[2] >= vertexCount) continue;
        P v[3], uv[3];
        for (int k = 0; k < 3; ++k) {
            v[k] = {vertices[idx[k] * stride], vertices[idx[k] * stride + 1]};
            uv[k] = {uvs[idx[k] * stride], uvs[idx[k] * stride + 1]};
        }
        float area = cross(v[0], v[1], v[2]);
        // The weights below divide by area.
        if (area == 0) continue;
        for (const std::vector<float>& part : self->convexPolygons) {
            std::vector<P> poly(v, v + 3);
            // Only poly is swapped; v and uv keep their order, matching the signed area used for
            // the weights.
            if (area < 0) std::swap(poly[1], poly[2]);  // keep the clipped piece counter-clockwise
            size_t corners = part.size() / 2;
            for (size_t e = 0; e < corners && poly.size() >= 3; ++e) {
                P a{part[2 * e], part[2 * e + 1]}, b{part[2 * ((e + 1) % corners)], part[2 * ((e + 1) % corners) + 1]};
                poly = clipByEdge(poly, a, b);
            }
            if (poly.size() < 3) continue;
            size_t base = self->clippedVertices.size() / 2;
            // Stops the whole call; pieces already stored remain complete.
            if (base + poly.size() > 65535) return;  // 16-bit indices
            for (P p : poly) {
                // Barycentric weights: each is the signed area opposite its vertex over the whole,
                // so p at v[0] gives 1, 0, 0. A negative area cancels out.
                float w0 = cross(v[1], v[2], p) / area, w1 = cross(v[2], v[0], p) / area, w2 = 1 - w0 - w1;
                self->clippedVertices.push_back(p.x);
                self->clippedVertices.push_back(p.y);
                self->clippedUVs.push_back(uv[0].x * w0 + uv[1].x * w1 + uv[2].x * w2);
                self->clippedUVs.push_back(uv[0].y * w0 + uv[1].y * w1 + uv[2].y * w2);
            }
            // Fans the convex piece from its first point: four points at base 8 give 8,9,10 and
            // 8,10,11.
            for (size_t k = 1; k + 1 < poly.size(); ++k) {
                self->clippedTriangles.push_back((unsigned short)base);
                self->clippedTriangles.push_back((unsigned short)(base + k));
                self->clippedTriangles.push_back((unsigned short)(base + k + 1));
            }
        }
    }
}

}  // namespace spine
