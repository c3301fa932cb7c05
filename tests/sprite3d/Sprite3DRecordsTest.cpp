// What the sprite reads out of model records for others: blend weights and indices by each
// record's own layout, and the records of a file with its skinned node's transform applied.
#include <gtest/gtest.h>

#include "sprite3d/Sprite3D.h"
#include "tests/engine/3d/ModelFixtures.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

// Two ways of reading model records are pinned down here without drawing anything. Hand-built
// records go through the blend reader, which has to find weights and indices from the attribute
// list alone, whatever the order. Model files written to temporary storage go through the mesh
// reader, which fills node, mesh and material containers together. The vertices and the node's
// transform are then compared, because the reader moves the transform from one to the other.
MeshData recordWith(const std::vector<MeshVertexAttrib>& attribs, const std::vector<float>& vertex) {
    MeshData record;
    record.attribs = attribs;
    record.vertex = vertex;
    return record;
}

TEST(Sprite3DRecords, BlendWeightsAndIndicesFollowEachRecordsOwnLayout) {
    const MeshVertexAttrib position{3, kGLFloat, kAttribPosition, 12}, weight{4, kGLFloat, kAttribBlendWeight, 16},
        index{4, kGLFloat, kAttribBlendIndex, 16}, uv{2, kGLFloat, kAttribTexCoord, 8};
    struct Case {
        const char* what;
        MeshData record;
        std::vector<std::vector<float>> weights, indices;
    };
    // Weights and indices are stored as four floats but come out as three. In the first case a
    // vertex is 3 + 4 + 4 = 11 floats, so 22 floats give two entries. In the second it is 4 + 2 +
    // 4 = 10, so of 12 floats the last two form no vertex.
    const Case cases[] = {
        {"position, weight, index",
         recordWith({position, weight, index}, {0, 0, 0, 0.5f, 0.25f, 0.25f, 0, 1, 2, 3, 0,  //
                                                9, 9, 9, 1, 0, 0, 0, 4, 5, 6, 0}),
         {{0.5f, 0.25f, 0.25f}, {1, 0, 0}},
         {{1, 2, 3}, {4, 5, 6}}},
        {"another order, a trailing part vertex ignored",
         recordWith({index, uv, weight}, {7, 8, 9, 0, 0.1f, 0.2f, 0.6f, 0.4f, 0, 0, 1, 2}),
         {{0.6f, 0.4f, 0}},
         {{7, 8, 9}}},
        {"no blend attributes", recordWith({position, uv}, {1, 2, 3, 4, 5}), {}, {}},
        {"no attributes at all", recordWith({}, {1, 2, 3}), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<float>> weights, indices;
        Sprite3D::getBlendWeightsAndIndices(c.record, weights, indices);
        EXPECT_EQ(weights, c.weights);
        EXPECT_EQ(indices, c.indices);
    }
}

// One skinned node moved by (1, 2, 3) over a mesh of one vertex with a normal.
std::string skinnedModel(const std::string& name, const std::string& transform) {
    // The bone's own matrix is the identity, so a change in the vertices can come only from the
    // node's transform, which is spliced in as a JSON array of 16 numbers.
    return test3d::writeTempText(name, R"({"version": "1.10",
  "meshes": [{"attributes": [{"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"},
                             {"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_NORMAL"}],
              "vertices": [1, 0, 0, 0, 1, 0], "parts": [{"id": "p", "indices": [0, 0, 0]}]}],
  "materials": [{"id": "m", "textures": []}],
  "nodes": [{"id": "body", "transform": )" + transform + R"(,
             "parts": [{"meshpartid": "p", "materialid": "m", "bones": [{"node": "b", "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}]}]},
            {"id": "b", "skeleton": true}]})");
}

TEST(Sprite3DRecords, MeshDatasCarryTheSkinnedNodeTransform) {
    NodeDatas nodes;
    MeshDatas meshes;
    MaterialDatas materials;
    const std::string moved = skinnedModel("moved.c3t", "[0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1]");
    ASSERT_TRUE(Sprite3D::getMeshDatas(moved, nodes, meshes, materials));
    ASSERT_EQ(meshes.meshDatas.size(), 1u);
    // The matrix is stored by columns: x goes to (0, 1, 0), y to (-1, 0, 0), and the last column
    // moves by (1, 2, 3). Position (1, 0, 0) turns to (0, 1, 0) and lands on (1, 3, 3); normal (0,
    // 1, 0) becomes (-1, 0, 0).
    EXPECT_EQ(meshes.meshDatas[0]->vertex, (std::vector<float>{1, 3, 3, -1, 0, 0}))
        << "the position moved and turned a quarter about z, the normal only turned";
    EXPECT_TRUE(nodes.nodes.at(0)->transform.isIdentity()) << "the transform now lives in the vertices";

    NodeDatas still;
    MeshDatas stillMeshes;
    const std::string identity = skinnedModel("still.c3t", "[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]");
    // Fresh node and mesh containers keep index 0 for this file's record; the materials are shared
    // with the first call.
    ASSERT_TRUE(Sprite3D::getMeshDatas(identity, still, stillMeshes, materials));
    EXPECT_EQ(stillMeshes.meshDatas[0]->vertex, (std::vector<float>{1, 0, 0, 0, 1, 0}));

    CapturedErrors errors;
    EXPECT_FALSE(Sprite3D::getMeshDatas(test3d::writeTempText("model.txt", "{}"), still, stillMeshes, materials));
    EXPECT_EQ(errors.count("Sprite3D::getMeshDatas file not found!"), 1) << errors.joined();
}

}  // namespace
}  // namespace engine::testing
