#pragma once
// Plain vertex arrays into the interleaved form meshes are built from: the attribute list and
// one float array, and a single sub-mesh model record around them.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/3d/Bundle3DData.h"

namespace engine {

struct InterleavedVertices {
    std::vector<float> vertices;
    std::vector<MeshVertexAttrib> attribs;
    int vertexSizeInFloats = 0;
};

// Position (3 floats) always; normal (3), texture coordinate (2) and second texture coordinate
// (2) only for arrays that are not empty. The vertex count is positions / 3.
InterleavedVertices interleaveVertexArrays(const std::vector<float>& positions, const std::vector<float>& normals,
                                           const std::vector<float>& texCoords,
                                           const std::vector<float>& texCoords1 = {});

// One index list with an empty sub-mesh id; an empty box is not stored as the sub-mesh box.
std::unique_ptr<MeshData> makeMeshData(const std::vector<float>& vertices, int vertexSizeInFloats,
                                       const std::vector<std::uint16_t>& indices,
                                       const std::vector<MeshVertexAttrib>& attribs, const AABB& aabb);

struct ScreenQuadArrays {
    std::vector<float> positions;
    std::vector<float> texCoords;
    std::vector<std::uint16_t> indices;
};
// Two triangles between the corners, v = 1 at the top edge so textures draw upright.
ScreenQuadArrays makeScreenQuadArrays(float left, float bottom, float right, float top);

}  // namespace engine
