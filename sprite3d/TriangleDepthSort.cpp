/*
 * Reorders triangles by depth in three stages: each triangle becomes a 32-bit key with its three
 * corners, a radix sort orders the keys, and the corners are copied back over the indices. All
 * checks come before the first write, so a refused call leaves the index buffer as it was. The
 * public function only picks the index width.
 */
#include "sprite3d/TriangleDepthSort.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace engine {
namespace {

// The corners travel with the key, so the index buffer can be overwritten afterwards without being
// read again.
template <class Index>
struct Triangle {
    std::uint32_t key;  // ascending key order is farthest first
    Index corners[3];
};

// Maps a float to an unsigned key whose ascending order is the float's descending order.
std::uint32_t descendingKey(float depth) {
    std::uint32_t bits;
    std::memcpy(&bits, &depth, sizeof bits);
    // As plain integers, negative floats sort above positive ones and in reverse; flipping all
    // their bits, or just the sign bit of positives, gives ascending order, and the last inversion
    // turns it round. So 2.0 becomes 0x3FFFFFFF, 1.0 becomes 0x407FFFFF and -1.0 becomes
    // 0xBF800000, farthest first.
    bits = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
    return ~bits;
}

// Three stable passes of 11 bits: linear in the triangles, unlike a comparison sort.
template <class Index>
void radixSort(std::vector<Triangle<Index>>& triangles, std::vector<Triangle<Index>>& scratch) {
    constexpr int kBits = 11;
    constexpr std::uint32_t kMask = (1u << kBits) - 1;
    scratch.resize(triangles.size());
    // Lowest digit first, with shifts of 0, 11 and 22. Each pass must be stable, or it would undo
    // the order of the passes before it.
    for (int shift = 0; shift < 32; shift += kBits) {
        std::array<std::uint32_t, kMask + 1> starts{};
        for (const Triangle<Index>& t : triangles) ++starts[(t.key >> shift) & kMask];
        std::uint32_t total = 0;
        // Turns the counts into start positions: counts 2, 0, 3 become 0, 2, 2.
        for (std::uint32_t& start : starts) total += std::exchange(start, total);
        for (const Triangle<Index>& t : triangles) scratch[starts[(t.key >> shift) & kMask]++] = t;
        triangles.swap(scratch);
    }
}

template <class Index>
bool sortIndices(const TriangleVertices& vertices, Index* indices, int count, const Mat4& model, const Mat4& view) {
    if (count % 3 != 0 || vertices.stride <= 0 || vertices.positionOffset < 0 ||
        vertices.positionOffset + 3 * int(sizeof(float)) > vertices.stride)
        return false;
    const std::size_t vertexCount = vertices.size / std::size_t(vertices.stride);
    // The indices address vertex memory below, so they are all checked before any is used.
    for (int i = 0; i < count; ++i)
        if (std::size_t(indices[i]) >= vertexCount) return false;

    // The view row that gives depth folded into the model matrix, the centre taken as a point.
    const float* v = view.m;
    const float* m = model.m;
    float row[4];
    // In column-major storage elements 2, 6 and 10 are the view's depth row. The camera looks
    // along negative z, so the minus sign makes farther centres larger.
    for (int column = 0; column < 4; ++column)
        row[column] = -(v[2] * m[column * 4] + v[6] * m[column * 4 + 1] + v[10] * m[column * 4 + 2]);
    row[3] -= v[14];

    const int triangleCount = count / 3;
    std::vector<Triangle<Index>> triangles(static_cast<std::size_t>(triangleCount));
    for (int t = 0; t < triangleCount; ++t) {
        Triangle<Index>& out = triangles[std::size_t(t)];
        float centre[3] = {0, 0, 0};
        for (int corner = 0; corner < 3; ++corner) {
            const Index index = indices[3 * t + corner];
            out.corners[corner] = index;
            float p[3];
            // Copied bytewise, because stride and offset need not leave the floats aligned.
            std::memcpy(p, vertices.bytes + std::size_t(index) * std::size_t(vertices.stride) + vertices.positionOffset,
                        sizeof p);
            for (int axis = 0; axis < 3; ++axis) centre[axis] += p[axis] / 3.0f;
        }
        out.key = descendingKey(row[0] * centre[0] + row[1] * centre[1] + row[2] * centre[2] + row[3]);
    }
    std::vector<Triangle<Index>> scratch;
    radixSort(triangles, scratch);
    for (int t = 0; t < triangleCount; ++t)
        std::memcpy(indices + 3 * t, triangles[std::size_t(t)].corners, sizeof(Index) * 3);
    return true;
}

}  // namespace

bool sortTrianglesByViewDepth(const TriangleVertices& vertices, void* indices, int indexSize, int count,
                              const Mat4& model, const Mat4& view) {
    // A count of 0 is accepted here and succeeds if the vertex layout is valid.
    if (!indices || count < 0) return false;
    if (indexSize == 2) return sortIndices(vertices, static_cast<std::uint16_t*>(indices), count, model, view);
    if (indexSize == 4) return sortIndices(vertices, static_cast<std::uint32_t*>(indices), count, model, view);
    return false;
}

}  // namespace engine
