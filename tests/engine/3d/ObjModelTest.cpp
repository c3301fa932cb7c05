// OBJ models with their material library, and the flat triangle lists of every model kind.
#include <gtest/gtest.h>

#include "engine/3d/Bundle3D.h"
#include "tests/engine/3d/ModelFixtures.h"
#include "tests/support/CapturedErrors.h"

namespace engine {
namespace {

using namespace test3d;

// "red" gets index 0 and "blue" index 1. The last map_Kd has no file name on purpose: such a
// texture must come out with an empty name, not with the model's folder as its path.
const char* kLibrary = "newmtl red\nmap_Kd red.png\nnewmtl blue\nmap_Kd\n";

// First shape: triangles with materials blue (1), none (-1) and red (0); second shape: red.
const char* kTwoShapes = R"(mtllib lib.mtl
v 0 0 0
v 1 0 0
v 0 1 0
v 0 0 2
vt 0.5 0.25
vn 0 0 1
o first
usemtl blue
f 1/1/1 2/1/1 3/1/1
usemtl none
f 1/1/1 3/1/1 4/1/1
usemtl red
f 2/1/1 3/1/1 4/1/1
o second
usemtl red
f 1/1/1 2/1/1 4/1/1
)";

// Triangles are grouped by material index with -1 for none first, so the file order blue, none,
// red turns into none, red, blue. The ids count on over the whole file, which makes the single
// sub-mesh of the second shape "3".
TEST(ObjModel, SubMeshesFollowMaterialOrderAndRunOnAcrossShapes) {
    writeTempText("obj/lib.mtl", kLibrary);
    const std::string path = writeTempText("obj/two.obj", kTwoShapes);
    MeshDatas meshes;
    MaterialDatas materials;
    NodeDatas nodes;
    Bundle3D bundle;
    ASSERT_TRUE(bundle.loadObj(meshes, materials, nodes, path));
    ASSERT_EQ(materials.materials.size(), 2u);
    // Materials are identified by their index in the library, not by the name "red"; the parts of
    // the nodes refer to them by the same number.
    EXPECT_EQ(materials.materials[0].id, "0");
    EXPECT_EQ(materials.materials[0].textures.at(0).filename, tempFolder() + "obj/red.png");
    EXPECT_EQ(materials.materials[0].textures[0].wrapS, kGLClampToEdge);
    EXPECT_EQ(materials.materials[1].textures.at(0).filename, "");
    ASSERT_EQ(meshes.meshDatas.size(), 2u);
    const MeshData& first = *meshes.meshDatas[0];
    EXPECT_EQ(first.subMeshIds, (std::vector<std::string>{"0", "1", "2"}));
    ASSERT_EQ(nodes.nodes.size(), 2u);
    EXPECT_EQ(nodes.nodes[0]->id, "first");
    std::vector<std::string> materialIds;
    for (const auto& part : nodes.nodes[0]->modelNodeDatas) materialIds.push_back(part->materialId);
    // An empty material id marks the part whose material is not in the library.
    EXPECT_EQ(materialIds, (std::vector<std::string>{"", "0", "1"}));
    EXPECT_EQ(meshes.meshDatas[1]->subMeshIds, std::vector<std::string>{"3"});
    // Distinct corners in first use: 1, 2, 3, 4 of the file.
    ASSERT_EQ(first.attribs.size(), 3u);
    EXPECT_EQ(first.attribs[1].vertexAttrib, kAttribNormal);
    // Three triangles have 9 corners, but just 4 of them differ. Each takes 3 + 3 + 2 floats.
    EXPECT_EQ(first.vertex.size(), 4u * 8);
    EXPECT_EQ(first.subMeshIndices[0], (std::vector<uint16_t>{0, 2, 3}));  // material none: file vertices 1 3 4
    // The box covers the vertices this sub-mesh uses: (0 0 0), (0 1 0) and (0 0 2). Vertex 2 with
    // x = 1 is not among them, so x stays 0.
    EXPECT_EQ(first.subMeshAABB[0], AABB({0, 0, 0}, {0, 1, 2}));
}

TEST(ObjModel, ShapesWithoutNormalsAndLongIndexLists) {
    std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n";
    // The same triangle 22000 times gives 66000 indices but just 3 distinct corners, so the index
    // list is what grows too long, not the vertex list.
    for (int i = 0; i < 22000; ++i) obj += "f 1/1 2/2 3/3\n";
    const std::string path = writeTempText("obj/long.obj", obj);
    MeshDatas meshes;
    MaterialDatas materials;
    NodeDatas nodes;
    Bundle3D bundle;
    ASSERT_TRUE(bundle.loadObj(meshes, materials, nodes, path));
    const MeshData& mesh = *meshes.meshDatas.at(0);
    ASSERT_EQ(mesh.attribs.size(), 2u);
    EXPECT_EQ(mesh.attribs[1].vertexAttrib, kAttribTexCoord);
    EXPECT_EQ(mesh.vertex.size(), 3u * 5);
    ASSERT_EQ(mesh.subMeshIndices.size(), 2u);
    // A sub-mesh is cut at 65535 indices. That is 3 * 21845, so no triangle is torn apart, and
    // 66000 - 65535 = 465 indices remain for the second piece.
    EXPECT_EQ(mesh.subMeshIndices[0].size(), 65535u);
    EXPECT_EQ(mesh.subMeshIndices[1].size(), 465u);
    // Both pieces share one id, so the node needs a single part to refer to them.
    EXPECT_EQ(mesh.subMeshIds, (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(mesh.subMeshAABB[0], mesh.subMeshAABB[1]);
    EXPECT_EQ(nodes.nodes.at(0)->modelNodeDatas.size(), 1u);
}

TEST(ObjModel, TriangleListsEmitZerosForMissingFields) {
    // A first shape with normals and no texture coordinates, a second with neither.
    const std::string path = writeTempText("obj/mixed.obj",
                                           "v 1 2 3\nv 4 5 6\nv 7 8 9\nvn 0 1 0\no a\nf 1//1 2//1 3//1\no b\nf 3 2 1\n");
    bool hasNormals = false;
    // The flag describes the returned list, not the file: the first shape has normals, but they
    // were not asked for.
    const std::vector<float> plain = Bundle3D::getTrianglesList(path, false, &hasNormals);
    EXPECT_FALSE(hasNormals);
    // A vertex takes 5 floats, position then texture coordinates, with zeros for the coordinates
    // the file lacks. The second shape keeps its own corner order 3 2 1.
    EXPECT_EQ(plain, (std::vector<float>{1, 2, 3, 0, 0, 4, 5, 6, 0, 0, 7, 8, 9, 0, 0,  //
                                         7, 8, 9, 0, 0, 4, 5, 6, 0, 0, 1, 2, 3, 0, 0}));
    // With normals a vertex takes 8 floats. The stride has to be the same for the whole list, so
    // the second shape gets zero normals although it has none.
    const std::vector<float> withNormals = Bundle3D::getTrianglesList(path, true, &hasNormals);
    EXPECT_TRUE(hasNormals);
    ASSERT_EQ(withNormals.size(), 6u * 8);
    EXPECT_EQ(std::vector<float>(withNormals.begin(), withNormals.begin() + 8), (std::vector<float>{1, 2, 3, 0, 1, 0, 0, 0}));
    // Float 24 is where the second shape begins, after 3 vertices of 8 floats.
    EXPECT_EQ(std::vector<float>(withNormals.begin() + 24, withNormals.begin() + 32),
              (std::vector<float>{7, 8, 9, 0, 0, 0, 0, 0}));

    // An unknown extension yields an empty list silently, while a missing file of a known kind is
    // reported. The order matters: the check for no lines must come before the call that logs one.
    testing::CapturedErrors errors;
    EXPECT_TRUE(Bundle3D::getTrianglesList("a.c3", false, &hasNormals).empty());
    EXPECT_TRUE(errors.lines().empty());
    EXPECT_TRUE(Bundle3D::getTrianglesList("missing/model.c3b", false, &hasNormals).empty());
    EXPECT_TRUE(errors.contains("Bundle3D::getTrianglesList file not found"));
}

TEST(ObjModel, TriangleListsOfASkinnedTextModel) {
    const std::string path = writeTempText("obj/skinned.c3t", R"({"version": "0.7",
        "meshes": [{"attributes": [{"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"},
                                   {"size": 2, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_TEX_COORD"}],
                    "vertices": [1, 0, 0, 0.25, 0.75], "parts": [{"id": "p", "indices": [0, 0, 0]}]}],
        "nodes": [{"id": "plain", "transform": [1,0,0,0, 0,1,0,0, 0,0,1,0, 9,9,9,1]},
                  {"id": "skinned", "transform": [2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,5,1],
                   "parts": [{"meshpartid": "p", "materialid": "m", "bones": [{"node": "b"}]}]}]})");
    bool hasNormals = false;
    // The vertex (1 0 0) is doubled and moved by 5 along z by the transform of the node that holds
    // the part, giving (2 0 5). The offset 9 9 9 belongs to a node without parts and must not show
    // up. Texture coordinates pass unchanged.
    EXPECT_EQ(Bundle3D::getTrianglesList(path, true, &hasNormals),
              (std::vector<float>{2, 0, 5, 0.25f, 0.75f, 2, 0, 5, 0.25f, 0.75f, 2, 0, 5, 0.25f, 0.75f}));
    // Normals were requested, but the model has none, so the list stays at 5 floats per vertex and
    // the flag says so.
    EXPECT_FALSE(hasNormals);
}

TEST(ObjModel, FacesTheParserDropsAreReportedWithTheFile) {
    const char* square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\n";
    struct Case {
        const char* name;
        std::string faces;
        bool loads;
        size_t indices;  // of the loaded mesh
        const char* warning;
    } cases[] = {
        // A corner past the vertices fails the model, with the face's own line.
        {"quad", "f -5 1 2 3\n", false, 0, "line 6: found vertex -5 in a face, expected one of the 4 vertices before it"},
        // The parser's own text ends in "\n."; the dot is not carried into the line.
        {"degenerate", "f 1 2\n", true, 3, "Degenerated face found"},
        {"polygon", "f 1 2 3 4 9\n", false, 0, "line 6: found vertex 9 in a face, expected one of the 4 vertices of the file"},
        {"normal", "vn 0 0 1\nf 1//1 2//2 3//1\n", false, 0,
         "line 7: found normal 2 in a face, expected one of the 1 normals of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeTempText(std::string("obj/dropped-") + c.name + ".obj", square + c.faces);
        MeshDatas meshes;
        MaterialDatas materials;
        NodeDatas nodes;
        Bundle3D bundle;
        testing::CapturedErrors errors;
        EXPECT_EQ(bundle.loadObj(meshes, materials, nodes, path), c.loads);
        // The whole list is compared, so a case must log exactly one line, carrying the path of
        // the model.
        EXPECT_EQ(errors.lines(), std::vector<std::string>{"ERROR_RES: [" + path + "] [Parsing] Bundle3D::loadObj: " +
                                                           c.warning + " engine/3d/CCBundle3D engine::Bundle3D::loadObj"});
        // The one model that loads keeps the 3 indices of the valid face; the face with two
        // corners adds nothing.
        if (c.loads) {
            EXPECT_EQ(meshes.meshDatas.at(0)->subMeshIndices.at(0).size(), c.indices);
        }
    }
}

TEST(ObjModel, MaterialLibrariesOutsideTheModelFolderAreNotRead) {
    // The library really exists, one folder above the model. An empty material list therefore
    // shows that the path was refused, not that the file was missing.
    writeTempText("secret.mtl", "newmtl s\nmap_Kd s.png\n");
    const std::string path = writeTempText("obj/up.obj", "mtllib ../secret.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl s\nf 1 2 3\n");
    MeshDatas meshes;
    MaterialDatas materials;
    NodeDatas nodes;
    Bundle3D bundle;
    // The result is left unchecked because the test is about the materials, not about whether the
    // model itself loads.
    bundle.loadObj(meshes, materials, nodes, path);
    EXPECT_TRUE(materials.materials.empty());
}

}  // namespace
}  // namespace engine
