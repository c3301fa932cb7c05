// The mesh-data dictionary read back into model records: a full round trip from records, what
// each entry sets, what is left out quietly, and the dictionaries that cannot be written, each
// failure naming its entry.
#include "bindings/MeshDataImport.h"

#include "BindingTestHost.h"
#include "MeshRecordFixtures.h"
#include "bindings/MeshDataDict.h"

namespace engine::testing {
namespace {

namespace Export = bindings::Sprite3DExport;

// Holds everything one import fills. The flag starts out false, so an expression that could not be
// evaluated reads as a failed import and not as an empty success.
struct Imported {
    MaterialDatas materials;
    MeshDatas meshes;
    NodeDatas nodes;
    std::string error;
    bool ok = false;
};

// Walks both trees in step, calling itself for the children, so order matters at every depth. The
// sizes are asserted before anything is indexed. An ASSERT leaves only the current call, so after
// a mismatch in one subtree the caller still goes on with the node's siblings. Inverse bind poses
// are not compared here; the skeleton test further down covers them.
void expectSameNodes(const std::vector<std::unique_ptr<NodeData>>& got,
                     const std::vector<std::unique_ptr<NodeData>>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(want[i]->id);
        EXPECT_EQ(got[i]->id, want[i]->id);
        EXPECT_TRUE(got[i]->transform == want[i]->transform);
        ASSERT_EQ(got[i]->modelNodeDatas.size(), want[i]->modelNodeDatas.size());
        for (std::size_t p = 0; p < got[i]->modelNodeDatas.size(); ++p) {
            EXPECT_EQ(got[i]->modelNodeDatas[p]->subMeshId, want[i]->modelNodeDatas[p]->subMeshId);
            EXPECT_EQ(got[i]->modelNodeDatas[p]->materialId, want[i]->modelNodeDatas[p]->materialId);
            EXPECT_EQ(got[i]->modelNodeDatas[p]->bones, want[i]->modelNodeDatas[p]->bones);
        }
        expectSameNodes(got[i]->children, want[i]->children);
    }
}

class MeshDataImport : public BindingTest {
protected:
    // The default path has a folder part, so texture names read through it come back with "art/"
    // in front. The records are independent of the dictionary afterwards as far as the tests use
    // them.
    std::unique_ptr<Imported> import(PyObject* dict, const std::string& modelPath = "art/hero") {
        auto out = std::make_unique<Imported>();
        out->ok = Export::importModelDictionary(out->materials, out->meshes, out->nodes, Export::dictionaryMap(dict),
                                                modelPath, out->error);
        return out;
    }
    // Takes Python source for the dictionary. The reference is held in a local until the import
    // has returned, so the borrowed pointer passed on stays valid. EXPECT is used because ASSERT
    // cannot be used in a function that returns a value; a null result therefore needs the
    // fallback in the return line.
    std::unique_ptr<Imported> import(const std::string& expression) {
        Python::PyRef dict = eval(expression);
        EXPECT_TRUE(dict && PyDict_Check(dict.get())) << expression;
        return dict ? import(dict.get()) : std::make_unique<Imported>();
    }
};

TEST_F(MeshDataImport, RecordsComeBackExactlyThroughTheDictionary) {
    MeshDatas meshes;
    // The flag has to be set for the box to make the trip, because the corners are ignored without
    // it.
    meshes.useAABBMesh = true;
    meshes.aabb = AABB({-1, -2.5f, 0}, {1, 2.5f, 3});
    auto mesh = std::make_unique<MeshData>();
    // Three, two, one and one floats make 7 per vertex, and each byte size is the float count
    // times four.
    mesh->attribs = {{3, kGLFloat, kAttribPosition, 12}, {2, kGLFloat, kAttribTexCoord, 8},
                     {1, kGLFloat, kAttribTexCoord2, 4}, {1, kGLFloat, kAttribTexCoord3, 4}};
    mesh->attribCount = 4;
    // Two vertices of 7 floats each. Fractions such as 0.1f can be compared exactly, since a float
    // widened to a Python float (a C double) and narrowed again is the same float.
    mesh->vertex = {0, 1, 2, 0.1f, 0.2f, 7, 8, 3, 4, 5, 0.3f, 0.4f, 9, 10.75f};
    // This is the length of the whole vertex array, 2 * 7 = 14, and not the stride of one vertex.
    mesh->vertexSizeInFloat = 14;
    // The second id is two bytes that do not form valid UTF-8, so ids must pass through the
    // dictionary byte for byte. A node below refers to the part by the same bytes.
    mesh->subMeshIds = {"p0", "\xc4\xe3"};
    // 65535 is the largest value a 16-bit index can hold.
    mesh->subMeshIndices = {{0, 1, 0}, {1, 1, 0, 65535}};
    mesh->subMeshAABB = {AABB({0, 1, 2}, {3, 4, 5}), AABB({-1, -1, -1}, {1, 1, 1})};
    // Counts the parts, not the indices: there are 2 parts here but 3 + 4 = 7 indices.
    mesh->numIndex = 2;
    // 70000 does not fit in 16 bits, so these indices must not be narrowed the way the part
    // indices are.
    mesh->blendShapeIndices = {1, 70000};
    mesh->blendShapes = {{{1, {0.25f, 0.75f}}, {3, {0.5f}}}};
    meshes.meshDatas.push_back(std::move(mesh));
    // A mesh with nothing in it must still come back as an entry of its own, or the meshes after
    // it would change position.
    meshes.meshDatas.push_back(std::make_unique<MeshData>());

    MaterialDatas materials;
    // The two textures have opposite wrap modes, so swapping the two directions on either side of
    // the trip would show. In the last line the specular factor comes before the shininess, the
    // reverse of the order in which the check below names them.
    materials.materials.push_back({{{"t0", "models/a.png", kTextureDiffuse, kGLRepeat, kGLClampToEdge},
                                    {"t1", "", kTextureReflection, kGLClampToEdge, kGLRepeat}},
                                   "m", 0.5f, 2});
    NodeDatas nodes;
    auto root = nodeRecord("root", {"p0"}, 4);
    // Changes an element outside the translation, so a trip that kept only the position would
    // fail.
    root->transform.m[1] = 0.25f;
    root->children.push_back(nodeRecord("child", {"\xc4\xe3"}, -1));
    nodes.nodes.push_back(std::move(root));
    // Skeleton nodes sit in a list of their own, and the dictionary has to keep them apart from
    // the model nodes for both lists to come back.
    auto bone = nodeRecord("bone", {}, 2);
    bone->children.push_back(nodeRecord("tip", {}, 1));
    nodes.skeleton.push_back(std::move(bone));

    // The function hands over a new reference, which steal takes without adding another; the
    // dictionary is released when the test ends.
    Python::PyRef dict = Python::PyRef::steal(bindings::makeMeshDataDict(&nodes, &meshes, &materials));
    ASSERT_TRUE(dict);
    // The model path lies in "models/", the folder of the first texture, so "models/a.png" comes
    // back whole. Another folder here would change the name that is read.
    const auto got = import(dict.get(), "models/hero.c3b");
    ASSERT_TRUE(got->ok) << got->error;
    EXPECT_TRUE(got->meshes.useAABBMesh);
    EXPECT_EQ(got->meshes.aabb, meshes.aabb);
    ASSERT_EQ(got->meshes.meshDatas.size(), 2u);
    for (std::size_t m = 0; m < 2; ++m) {
        const MeshData& a = *got->meshes.meshDatas[m];
        const MeshData& b = *meshes.meshDatas[m];
        ASSERT_EQ(a.attribs.size(), b.attribs.size());
        for (std::size_t i = 0; i < a.attribs.size(); ++i)
            EXPECT_EQ(std::tie(a.attribs[i].size, a.attribs[i].type, a.attribs[i].vertexAttrib, a.attribs[i].attribSizeBytes),
                      std::tie(b.attribs[i].size, b.attribs[i].type, b.attribs[i].vertexAttrib, b.attribs[i].attribSizeBytes));
        EXPECT_EQ(a.attribCount, b.attribCount);
        EXPECT_EQ(a.vertex, b.vertex);
        EXPECT_EQ(a.vertexSizeInFloat, b.vertexSizeInFloat);
        EXPECT_EQ(a.subMeshIds, b.subMeshIds);
        EXPECT_EQ(a.subMeshIndices, b.subMeshIndices);
        EXPECT_EQ(a.subMeshAABB, b.subMeshAABB);
        EXPECT_EQ(a.numIndex, b.numIndex);
        EXPECT_EQ(a.blendShapeIndices, b.blendShapeIndices);
        EXPECT_EQ(a.blendShapes, b.blendShapes);
    }
    ASSERT_EQ(got->materials.materials.size(), 1u);
    const MaterialData& material = got->materials.materials[0];
    EXPECT_EQ(std::tie(material.id, material.shininess, material.specularFactor), std::make_tuple("m", 2.0f, 0.5f));
    ASSERT_EQ(material.textures.size(), 2u);
    for (std::size_t t = 0; t < 2; ++t) {
        const TextureData& a = material.textures[t];
        const TextureData& b = materials.materials[0].textures[t];
        EXPECT_EQ(std::tie(a.id, a.filename, a.type, a.wrapS, a.wrapT), std::tie(b.id, b.filename, b.type, b.wrapS, b.wrapT));
    }
    expectSameNodes(got->nodes.nodes, nodes.nodes);
    expectSameNodes(got->nodes.skeleton, nodes.skeleton);
}

// Each corner stands alone and needs exactly three numbers, in a list or a tuple. With [1, 2] as
// the minimum and [4, 5, 6] as the maximum, only the maximum is taken; four numbers leave a corner
// unset just as two do. None of this counts as an error, and without a true flag both corners are
// ignored.
TEST_F(MeshDataImport, FixedBoxFollowsTheFlagAndWholeCorners) {
    struct Case {
        const char* dict;
        bool flag;
        AABB box;
    };
    // A default box stands for "not written", so the cases do not depend on which numbers its
    // constructor picks.
    const AABB unset;
    const Case cases[] = {
        {"{'aabbMesh': True, 'customAABBMin': [1, 2, 3], 'customAABBMax': [4, 5.5, 6]}", true, AABB({1, 2, 3}, {4, 5.5f, 6})},
        {"{'aabbMesh': 1, 'customAABBMin': [1, 2], 'customAABBMax': [4, 5, 6]}", true, AABB(unset.min, {4, 5, 6})},
        {"{'aabbMesh': True, 'customAABBMin': (1, 2, 3), 'customAABBMax': [4, 5, 6, 7]}", true, AABB({1, 2, 3}, unset.max)},
        {"{'aabbMesh': False, 'customAABBMin': [1, 2, 3], 'customAABBMax': [4, 5, 6]}", false, unset},
        {"{'customAABBMin': [1, 2, 3], 'customAABBMax': [4, 5, 6]}", false, unset},
    };
    for (const Case& c : cases) {
        const auto got = import(c.dict);
        EXPECT_TRUE(got->ok) << c.dict << ": " << got->error;
        EXPECT_EQ(got->meshes.useAABBMesh, c.flag) << c.dict;
        EXPECT_EQ(got->meshes.aabb, c.box) << c.dict;
    }
}

// Incomplete attributes, parts and blend shapes are skipped without failing the import, and the
// entries after them close the gap. The wrong-typed or half-complete entries that do fail are in
// the last test.
TEST_F(MeshDataImport, MeshEntriesAndWhatIsLeftOut) {
    const auto got = import(
        "{'meshes': [{'attributes': [{'size': 3, 'type': 'GL_SHORT', 'attribute': 'VERTEX_ATTRIB_POSITION'},"
        "                            {'attribute': 'VERTEX_ATTRIB_NORMAL'}, {'size': 2},"
        "                            {'size': 2, 'attribute': 'VERTEX_ATTRIB_TEX_COORD3'},"
        "                            {'size': 4, 'attribute': 'VERTEX_ATTRIB_BLEND_INDEX'}],"
        "              'vertices': [1, 2.5, -3],"
        "              'blendshapeIndices': [2, 0],"
        "              'blendshapes': [{'index': 2, 'vertex': [1, 2]}, {'index': 0, 'vertex': [9]},"
        "                              {'index': 2, 'vertex': [3]}, {'vertex': [7]}, {'index': 5}],"
        "              'parts': [{'id': 'a', 'indices': [0, 65537, -1], 'aabb': [0, 0, 0, 1, 1, 1]},"
        "                        {'indices': [1], 'aabb': [0, 0, 0, 1, 1, 1]},"
        "                        {'id': 'b', 'indices': [], 'aabb': [-1, -2, -3, 1, 2, 3]}]},"
        "             {}]}");
    ASSERT_TRUE(got->ok) << got->error;
    ASSERT_EQ(got->meshes.meshDatas.size(), 2u);
    const MeshData& mesh = *got->meshes.meshDatas[0];
    // Entries lacking "size" or "attribute" leave no trace; "type" is not read.
    std::vector<std::tuple<int, unsigned, int, int>> attribs;
    for (const MeshVertexAttrib& a : mesh.attribs) attribs.emplace_back(a.size, a.type, a.vertexAttrib, a.attribSizeBytes);
    EXPECT_EQ(attribs, (std::vector<std::tuple<int, unsigned, int, int>>{
                           {3, kGLFloat, 0, 12}, {2, kGLFloat, 5, 8}, {4, kGLFloat, 8, 16}}));
    EXPECT_EQ(mesh.attribCount, 3);
    EXPECT_EQ(mesh.vertex, (std::vector<float>{1, 2.5f, -3}));
    // Equals the number of vertices values. The attributes kept above describe 3 + 2 + 4 = 9
    // floats per vertex, yet 3 values are accepted: the import does not check the two against each
    // other.
    EXPECT_EQ(mesh.vertexSizeInFloat, 3);
    // The order of the list is kept, not sorted, unlike the map of blend shapes, which orders
    // itself by index.
    EXPECT_EQ(mesh.blendShapeIndices, (std::vector<int>{2, 0}));
    // One map for the mesh; one index's numbers in the order of their entries.
    EXPECT_EQ(mesh.blendShapes, (std::vector<std::map<int, std::vector<float>>>{{{0, {9}}, {2, {1, 2, 3}}}}));
    EXPECT_EQ(mesh.subMeshIds, (std::vector<std::string>{"a", "b"}));
    // Indices are cut to 16 bits: 65537 becomes 65537 - 65536 = 1, and -1 becomes 65535. The part
    // without an id is gone along with its index list, while "b" stays although its list is empty.
    EXPECT_EQ(mesh.subMeshIndices, (std::vector<std::vector<std::uint16_t>>{{0, 1, 65535}, {}}));
    // The six numbers are the minimum corner followed by the maximum corner. Ids, indices and
    // boxes are parallel lists, so a skipped part must be missing from all three.
    EXPECT_EQ(mesh.subMeshAABB, (std::vector<AABB>{AABB({0, 0, 0}, {1, 1, 1}), AABB({-1, -2, -3}, {1, 2, 3})}));
    EXPECT_EQ(mesh.numIndex, 2);
    const MeshData& empty = *got->meshes.meshDatas[1];
    EXPECT_TRUE(empty.attribs.empty() && empty.vertex.empty() && empty.subMeshIds.empty() && empty.blendShapes.empty());
}

// A texture lacking one wrap mode and a material lacking its shininess are passed over; the
// complete entries around them stay. An id may be given as bytes, and an empty tuple serves as a
// texture list.
TEST_F(MeshDataImport, MaterialsTakeTheModelFolderAndSkipIncompleteEntries) {
    const char* dict =
        "{'materials': [{'id': 'm', 'shininess': 3, 'specularFactor': 0.5, 'textures': ["
        "                  {'id': 't', 'filename': 'skin.png', 'type': 'NORMAL', 'wrapModeU': 'REPEAT', 'wrapModeV': 'CLAMP'},"
        "                  {'id': 'u', 'filename': '', 'type': 'ODD', 'wrapModeU': 'MIRROR', 'wrapModeV': 'REPEAT'},"
        "                  {'id': 'v', 'filename': 'x.png', 'type': 'DIFFUSE', 'wrapModeU': 'REPEAT'}]},"
        "                {'id': 'no shininess', 'specularFactor': 1, 'textures': []},"
        "                {'id': b'raw', 'shininess': 1.5, 'specularFactor': 2, 'textures': ()}]}";
    struct Case {
        const char* modelPath;
        const char* fileName;
    };
    // The folder is what precedes the last slash of the model path, whether or not the path has an
    // extension. "a/b/hero.c3t" gives "a/b/", and a path without a slash adds nothing.
    for (const Case c : {Case{"art/hero", "art/skin.png"}, Case{"a/b/hero.c3t", "a/b/skin.png"}, Case{"hero", "skin.png"}}) {
        // The temporary reference from eval lives until the end of this full expression, which
        // keeps the dictionary alive for the whole import.
        const auto got = import(eval(dict).get(), c.modelPath);
        ASSERT_TRUE(got->ok) << got->error;
        ASSERT_EQ(got->materials.materials.size(), 2u);
        const MaterialData& m = got->materials.materials[0];
        EXPECT_EQ(std::tie(m.id, m.shininess, m.specularFactor), std::make_tuple("m", 3.0f, 0.5f));
        ASSERT_EQ(m.textures.size(), 2u);
        EXPECT_EQ(std::tie(m.textures[0].id, m.textures[0].filename, m.textures[0].type, m.textures[0].wrapS, m.textures[0].wrapT),
                  std::make_tuple("t", c.fileName, kTextureNormal, kGLRepeat, kGLClampToEdge));
        // Unknown usage and wrap names become 0; an empty file name stays empty.
        EXPECT_EQ(std::tie(m.textures[1].filename, m.textures[1].type, m.textures[1].wrapS, m.textures[1].wrapT),
                  std::make_tuple("", 0, 0u, kGLRepeat));
        // Index 1 is the third entry of the dictionary, because the second was skipped.
        EXPECT_EQ(got->materials.materials[1].id, "raw");
        EXPECT_TRUE(got->materials.materials[1].textures.empty());
    }
}

// A top-level node is a model node only if it has a "skeleton" entry that is false; one without
// the entry goes to the skeleton. An empty mesh part or material id, a bone without a node name,
// or a missing id or part list drops the node quietly, and its children go with it.
TEST_F(MeshDataImport, NodesGoByTheirSkeletonEntryAndBrokenNodesDropWithTheirChildren) {
    const auto got = import(
        "{'nodes': ["
        "  {'id': 'skin', 'transform': [2] * 17, 'parts': [{'meshpartid': 'a', 'materialid': 'm'},"
        "                                                  {'meshpartid': 'b', 'materialid': 'm'}],"
        "   'bones': [{'node': 'hip', 'transform': [3, 0, 0, 0]}, {'node': 'leg', 'transform': []}],"
        "   'children': [{'id': 'kept', 'transform': [], 'parts': [], 'skeleton': 1},"
        "                {'id': 'empty material', 'transform': [], 'parts': [{'meshpartid': 'a', 'materialid': ''}]},"
        "                {'transform': [], 'parts': []}, {'id': 'no parts', 'transform': []}]},"
        "  {'id': 'model', 'transform': [0, 5], 'parts': [], 'skeleton': False},"
        "  {'id': 'gone', 'transform': [], 'parts': [{'meshpartid': 'a', 'materialid': 'm'}],"
        "   'bones': [{'transform': []}], 'children': [{'id': 'lost', 'transform': [], 'parts': []}]},"
        "  {'id': 'dropped', 'transform': [], 'parts': [{'meshpartid': '', 'materialid': 'm'}],"
        "   'children': [{'id': 'lost too', 'transform': [], 'parts': []}]},"
        "  {'id': 'root', 'transform': [], 'parts': [], 'skeleton': 0}]}");
    ASSERT_TRUE(got->ok) << got->error;
    // Three top-level nodes have no "skeleton" entry, but "gone" and "dropped" are discarded,
    // which leaves "skin".
    ASSERT_EQ(got->nodes.skeleton.size(), 1u);
    const NodeData& skin = *got->nodes.skeleton[0];
    Mat4 twos;
    for (float& f : twos.m) f = 2;
    EXPECT_TRUE(skin.transform == twos);  // the 17th number is not read
    ASSERT_EQ(skin.modelNodeDatas.size(), 2u);
    Mat4 hip;
    // Four numbers overwrite the first four elements, and the other twelve keep what a default
    // matrix holds. An empty list therefore leaves the default matrix untouched.
    hip.m[0] = 3, hip.m[1] = hip.m[2] = hip.m[3] = 0;
    // The dictionary lists bones once per node, but the records hold them per part, so both parts
    // must carry the same names and poses in the same order.
    for (const std::unique_ptr<ModelData>& part : skin.modelNodeDatas) {
        EXPECT_EQ(part->bones, (std::vector<std::string>{"hip", "leg"}));
        ASSERT_EQ(part->invBindPose.size(), 2u);
        EXPECT_TRUE(part->invBindPose[0] == hip);
        EXPECT_TRUE(part->invBindPose[1] == Mat4());
    }
    // Of four children only "kept" survives. Its own "skeleton" entry does not move it: the choice
    // between the two lists is made for top-level nodes.
    ASSERT_EQ(skin.children.size(), 1u);
    EXPECT_EQ(skin.children[0]->id, "kept");
    std::vector<std::string> models;
    for (const auto& node : got->nodes.nodes) models.push_back(node->id);
    EXPECT_EQ(models, (std::vector<std::string>{"model", "root"}));
    Mat4 moved;
    moved.m[0] = 0, moved.m[1] = 5;
    EXPECT_TRUE(got->nodes.nodes[0]->transform == moved);

    std::string error;
    Python::PyRef single = eval("{'id': 'n', 'transform': [], 'parts': [], 'children': [{'id': 'c', 'transform': [], 'parts': []}]}");
    std::unique_ptr<NodeData> node = Export::importNodeDictionary(single.get(), error);
    ASSERT_NE(node, nullptr) << error;
    EXPECT_EQ(node->children.size(), 1u);
    Python::PyRef noId = eval("{'transform': [], 'parts': []}");
    // A null result has two meanings, told apart by the error text: empty for a node that was
    // dropped, filled for one that cannot be read.
    EXPECT_EQ(Export::importNodeDictionary(noId.get(), error), nullptr);
    EXPECT_EQ(error, "");
}

// The first entry that cannot be read ends the import with its path from the top, such as
// meshes[0].parts[0].indices[1], counted from 0 over the original lists. A missing part or
// material id fails here, whereas an empty one merely drops the node. Likewise an index beyond 16
// bits wraps, but 1.5 is refused.
TEST_F(MeshDataImport, DictionariesThatCannotBeWrittenNameTheEntry) {
    struct Case {
        const char* dict;
        const char* error;
    };
    const Case cases[] = {
        {"{'meshes': [{'parts': [{'id': 'p', 'aabb': [0] * 6}]}]}", "meshes[0].parts[0] lacks the list \"indices\""},
        {"{'meshes': [{'parts': [{'id': 'p', 'indices': []}]}]}", "meshes[0].parts[0] lacks the list \"aabb\""},
        {"{'meshes': [{'parts': [{'id': 'p', 'indices': [], 'aabb': [0] * 5}]}]}",
         "meshes[0].parts[0].aabb does not hold 6 numbers"},
        {"{'meshes': [{'parts': [{'id': 'p', 'indices': [0, 1.5], 'aabb': [0] * 6}]}]}",
         "meshes[0].parts[0].indices[1] is not an integer"},
        {"{'meshes': [{}, {'attributes': [{'size': 1, 'attribute': 'BOGUS'}]}]}",
         "meshes[1].attributes[0].attribute is an unknown attribute \"BOGUS\""},
        {"{'meshes': [{'attributes': [{'size': 3, 'attribute': 'VERTEX_ATTRIB_POSITION'}, {'size': 1, 'attribute': None}]}]}",
         "meshes[0].attributes[1].attribute is not an attribute name"},
        {"{'meshes': [{'attributes': [{'size': 65, 'attribute': 'VERTEX_ATTRIB_POSITION'}]}]}",
         "meshes[0].attributes[0].size is out of 0..64"},
        {"{'meshes': [{'vertices': [0, 1, '2']}]}", "meshes[0].vertices[2] is not a number"},
        {"{'meshes': [{}, 5]}", "meshes[1] is not a dictionary"},
        {"{'meshes': [{'blendshapes': [{'index': 1, 'vertex': [None]}]}]}", "meshes[0].blendshapes[0].vertex[0] is not a number"},
        {"{'customAABBMin': [0, 'x', 0], 'aabbMesh': 1}", "customAABBMin[1] is not a number"},
        {"{'materials': [{'id': 'm', 'shininess': 1, 'specularFactor': 1}]}", "materials[0] lacks the list \"textures\""},
        {"{'nodes': [{'id': 'n', 'parts': []}]}", "nodes[0] lacks the list \"transform\""},
        {"{'nodes': [{'id': 'n', 'transform': [], 'parts': [], 'children': [{'id': 'c', 'transform': [],"
         " 'parts': [{'meshpartid': 'a'}]}]}]}",
         "nodes[0].children[0].parts[0] lacks the string \"materialid\""},
        {"{'nodes': [{'id': 'n', 'transform': [], 'parts': [{'materialid': 'm'}]}]}",
         "nodes[0].parts[0] lacks the string \"meshpartid\""},
        {"{'nodes': [{'id': 'n', 'transform': [], 'parts': [], 'bones': [{'node': 'b'}]}]}",
         "nodes[0].bones[0] lacks the list \"transform\""},
        {"{'nodes': [{'id': 'n', 'transform': [0, 'x'], 'parts': []}]}", "nodes[0].transform[1] is not a number"},
    };
    // The whole message is compared, so its wording and quotes are part of what is tested. What
    // the records hold after a failure is not looked at, and callers should not read a promise
    // into it.
    for (const Case& c : cases) {
        const auto got = import(c.dict);
        EXPECT_FALSE(got->ok) << c.dict;
        EXPECT_EQ(got->error, c.error) << c.dict;
    }
}

}  // namespace
}  // namespace engine::testing
