/*
 * Turns separate attribute arrays into one interleaved float array with a matching attribute list,
 * and wraps such an array in a mesh record with one sub-mesh. The vertices, vertex size and
 * attributes that the interleaver returns are in the form makeMeshData takes, and the quad's
 * arrays can go through the interleaver first. The functions build new values from their arguments
 * and share no state.
 */
#include "engine/3d/MeshArrays.h"

namespace engine {

InterleavedVertices interleaveVertexArrays(const std::vector<float>& positions, const std::vector<float>& normals,
                                           const std::vector<float>& texCoords, const std::vector<float>& texCoords1) {
    struct Source {
        const std::vector<float>& values;
        int components;
        int slot;
    };
    const Source sources[] = {{positions, 3, kAttribPosition},
                              {normals, 3, kAttribNormal},
                              {texCoords, 2, kAttribTexCoord},
                              {texCoords1, 2, kAttribTexCoord1}};
    InterleavedVertices out;
    // Integer division drops an incomplete last position: 10 floats give 3 vertices.
    const std::size_t count = positions.size() / 3;
    for (const Source& s : sources) {
        if (s.values.empty()) continue;
        // The last value is the size in bytes at 4 per float, 12 for a position. No offset is
        // stored, so this order must match the order the vertex loop below writes in.
        out.attribs.push_back({s.components, kGLFloat, s.slot, s.components * 4});
        out.vertexSizeInFloats += s.components;
    }
    out.vertices.reserve(count * std::size_t(out.vertexSizeInFloats));
    for (std::size_t v = 0; v < count; ++v) {
        for (const Source& s : sources) {
            if (s.values.empty()) continue;
            for (int c = 0; c < s.components; ++c) {
                const std::size_t at = v * std::size_t(s.components) + std::size_t(c);
                // A short array is padded with zeros so that each vertex keeps the same size: with
                // 3 vertices and 4 texture coordinate floats, the third vertex reads at 4 and 5
                // and gets 0, 0.
                out.vertices.push_back(at < s.values.size() ? s.values[at] : 0.0f);
            }
        }
    }
    return out;
}

std::unique_ptr<MeshData> makeMeshData(const std::vector<float>& vertices, int vertexSizeInFloats,
                                       const std::vector<std::uint16_t>& indices,
                                       const std::vector<MeshVertexAttrib>& attribs, const AABB& aabb) {
    auto mesh = std::make_unique<MeshData>();
    mesh->vertex = vertices;
    mesh->vertexSizeInFloat = vertexSizeInFloats;
    mesh->attribs = attribs;
    mesh->attribCount = static_cast<int>(attribs.size());
    mesh->subMeshIndices = {indices};
    mesh->subMeshIds = {""};
    mesh->numIndex = 1;
    if (!aabb.isEmpty()) mesh->subMeshAABB = {aabb};
    return mesh;
}

ScreenQuadArrays makeScreenQuadArrays(float left, float bottom, float right, float top) {
    // Corners run top left, bottom left, top right, bottom right. Both triangles wind
    // counter-clockwise when left < right and bottom < top; swapping one pair of edges flips the
    // winding.
    return {{left, top, 0, left, bottom, 0, right, top, 0, right, bottom, 0}, {0, 1, 0, 0, 1, 1, 1, 0}, {0, 1, 2, 2, 1, 3}};
}

}  // namespace engine
