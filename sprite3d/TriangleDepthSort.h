#pragma once
// Back-to-front ordering of a triangle list by the view depth of each triangle's centre, the
// order that blended drawing needs. Works on CPU copies of a vertex and an index buffer.
#include <cstddef>
#include <cstdint>

#include "engine/kit/Math.h"

namespace engine {

struct TriangleVertices {
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;     // bytes
    int stride = 0;           // bytes per vertex
    int positionOffset = 0;   // byte offset of the three position floats within a vertex
};

// Reorders count indices of 2 or 4 bytes each in place, farthest triangle first: the depth of a
// centre c is -(row 2 of view) . (model x c). Equal depths keep their order, so sorting again
// for the same matrices changes nothing. False, touching nothing, when the count is not a
// whole number of triangles, an index is past the vertices or a position lies outside a vertex.
bool sortTrianglesByViewDepth(const TriangleVertices& vertices, void* indices, int indexSize, int count,
                              const Mat4& model, const Mat4& view);

}  // namespace engine
