/*
 * Turns hand-built mesh, material and node records into one Python dictionary and checks its keys,
 * their order and the values inside. Each test that needs data fills a Records, passes it to
 * bindDict, which binds the result to the script name d, and then compares the text of script
 * expressions on d. The checks cover the conversions on the way: numeric codes to names, box
 * limits, file names cut from paths, and node trees. The last test passes null records and expects
 * None.
 */
#include "bindings/MeshDataDict.h"

#include "BindingTestHost.h"
#include "MeshRecordFixtures.h"

namespace engine::testing {
namespace {

// These are the standard OpenGL wrap mode values that the texture records below carry as plain
// numbers.
constexpr unsigned kGLClampToEdge = 0x812F;
constexpr unsigned kGLMirroredRepeat = 0x8370;
constexpr unsigned kGLRepeat = 0x2901;

// Owns the input of a conversion. The constructor picks values that reach the special cases, such
// as unknown codes, a skeleton tree and a node name that is not valid UTF-8.
struct Records {
    NodeDatas nodes;
    MeshDatas meshes;
    MaterialDatas materials;

    Records() {
        auto mesh = std::make_unique<MeshData>();
        // Position, then kinds 4, 5 and a tangent (9) of one float each.
        mesh->attribs = {{3, 0x1406, 0, 12}, {1, 0x1406, 4, 4}, {1, 0x1406, 5, 4}, {1, 0x1406, 9, 4}};
        // One vertex takes six floats, three for the position and one for each of the other three
        // attributes, so these twelve make two vertices. That is why the part indices below use
        // just 0 and 1.
        mesh->vertex = {0, 1, 2, 3, 4, 5, 6.5f, 7, 8, 9, 10, 11};
        // Ids, index lists and boxes belong together by position: p0 goes with the first entry of
        // each list and p1 with the second.
        mesh->subMeshIds = {"p0", "p1"};
        mesh->subMeshIndices = {{0, 1, 0}, {1, 1, 0}};
        mesh->subMeshAABB = {AABB({0, 1, 2}, {3, 4, 5}), AABB({-1, -1, -1}, {1, 1, 1})};
        mesh->blendShapeIndices = {1};
        // Key 3 is written before key 1 so that the ascending order expected in the dictionary
        // cannot come from the order of entry.
        mesh->blendShapes = {{{3, {0.5f}}, {1, {0.25f, 0.75f}}}};
        meshes.meshDatas.push_back(std::move(mesh));

        MaterialData material;
        material.id = "m";
        material.shininess = 2;
        material.specularFactor = 0.5f;
        // The paths mix both separators, use a drive letter, have no directory or are empty. The
        // type and wrap codes include values without a name of their own, to reach the fallbacks.
        material.textures = {{"t0", "dir/sub\\a.png", kTextureDiffuse, kGLRepeat, kGLClampToEdge},
                             {"t1", "C:\\art\\b.png", 0, kGLMirroredRepeat, kGLRepeat},
                             {"t2", "plain.png", 11, 0, 0},
                             {"t3", "", kTextureReflection, 0, 0}};
        materials.materials.push_back(material);

        auto root = nodeRecord("root", {"p0"});
        root->children.push_back(nodeRecord("\xc4\xe3", {"p1"}));
        nodes.nodes.push_back(std::move(root));
        auto bone = nodeRecord("bone");
        bone->children.push_back(nodeRecord("tip"));
        nodes.skeleton.push_back(std::move(bone));
    }
};

class MeshDataDict : public BindingTest {
protected:
    // Can be called again in the same test to rebind d after the records have changed. The
    // reference returned by makeMeshDataDict belongs to this function and is dropped once the name
    // is bound.
    void bindDict(const Records& records) {
        PyObject* dict = bindings::makeMeshDataDict(&records.nodes, &records.meshes, &records.materials);
        ASSERT_NE(dict, nullptr);
        bind("d", dict);
        Py_DECREF(dict);
    }
};

TEST_F(MeshDataDict, TopLevelAndMeshesInTheTextModelShape) {
    Records records;
    bindDict(records);
    EXPECT_EQ(evalText("list(d)"), "['aabbMesh', 'customAABBMin', 'customAABBMax', 'meshes', 'materials', 'nodes']");
    // The reset box comes back as zeros.
    EXPECT_EQ(evalText("(d['aabbMesh'], d['customAABBMin'], d['customAABBMax'])"),
              "(False, [0.0, 0.0, 0.0], [0.0, 0.0, 0.0])");
    EXPECT_EQ(evalText("list(d['meshes'][0])"), "['attributes', 'vertices', 'blendshapeIndices', 'blendshapes', 'parts']");
    // Kinds 4 and 5 come out as the texture coordinate names numbered 2 and 3. Kind 9 has no name
    // here and gives None, but its entry stays in the list, so the attribute sizes still add up to
    // the full vertex.
    EXPECT_EQ(evalText("[(a['size'], a['type'], a['attribute']) for a in d['meshes'][0]['attributes']]"),
              "[(3, 'GL_FLOAT', 'VERTEX_ATTRIB_POSITION'), (1, 'GL_FLOAT', 'VERTEX_ATTRIB_TEX_COORD2'), "
              "(1, 'GL_FLOAT', 'VERTEX_ATTRIB_TEX_COORD3'), (1, 'GL_FLOAT', None)]");
    EXPECT_EQ(evalText("d['meshes'][0]['vertices'][6]"), "6.5");
    // Every blend-shape entry has its own dictionary, in index order.
    EXPECT_EQ(evalText("(d['meshes'][0]['blendshapeIndices'], d['meshes'][0]['blendshapes'])"),
              "([1], [{'index': 1, 'vertex': [0.25, 0.75]}, {'index': 3, 'vertex': [0.5]}])");
    // Each part's box is six numbers, the minimum corner followed by the maximum.
    EXPECT_EQ(evalText("d['meshes'][0]['parts']"),
              "[{'id': 'p0', 'type': 'TRIANGLES', 'indices': [0, 1, 0], 'aabb': [0.0, 1.0, 2.0, 3.0, 4.0, 5.0]}, "
              "{'id': 'p1', 'type': 'TRIANGLES', 'indices': [1, 1, 0], 'aabb': [-1.0, -1.0, -1.0, 1.0, 1.0, 1.0]}]");

    records.meshes.useAABBMesh = true;
    // The value 99999 in the minimum and -99999 in the maximum are each replaced by 0 on their own
    // axis, and the other components are kept: (99999, -2, 0.5) becomes (0, -2, 0.5).
    records.meshes.aabb = AABB({99999.0f, -2, 0.5f}, {3, -99999.0f, 1});
    bindDict(records);
    EXPECT_EQ(evalText("(d['aabbMesh'], d['customAABBMin'], d['customAABBMax'])"),
              "(True, [0.0, -2.0, 0.5], [3.0, 0.0, 1.0])");
}

TEST_F(MeshDataDict, MaterialsWithFileNamesTypesAndWrapModes) {
    Records records;
    bindDict(records);
    EXPECT_EQ(evalText("[(m['id'], m['shininess'], m['specularFactor']) for m in d['materials']]"),
              "[('m', 2.0, 0.5)]");
    // The name is cut after the last forward slash when there is one, so the backslash in the
    // first path survives; without one the cut is at the last backslash. The four backslashes
    // stand for a single one after C++ and Python escaping. Mirrored repeat and 0 both become
    // CLAMP, and types 0 and 11 become UNKNOWN.
    EXPECT_EQ(evalText("d['materials'][0]['textures']"),
              "[{'id': 't0', 'filename': 'sub\\\\a.png', 'type': 'DIFFUSE', 'wrapModeU': 'REPEAT', 'wrapModeV': 'CLAMP'}, "
              "{'id': 't1', 'filename': 'b.png', 'type': 'UNKNOWN', 'wrapModeU': 'CLAMP', 'wrapModeV': 'REPEAT'}, "
              "{'id': 't2', 'filename': 'plain.png', 'type': 'UNKNOWN', 'wrapModeU': 'CLAMP', 'wrapModeV': 'CLAMP'}, "
              "{'id': 't3', 'filename': '', 'type': 'REFLECTION', 'wrapModeU': 'CLAMP', 'wrapModeV': 'CLAMP'}]");
}

TEST_F(MeshDataDict, ModelNodesThenSkeletonNodesWithChildrenOnlyWhenPresent) {
    Records records;
    bindDict(records);
    // Model nodes come first and skeleton nodes follow in the same list, told apart by the
    // skeleton flag.
    EXPECT_EQ(evalText("[(n['id'], n['skeleton'], 'children' in n) for n in d['nodes']]"),
              "[('root', False, True), ('bone', True, True)]");
    // The flag marks just the top node of a skeleton tree: tip sits below bone and still reads
    // False. A node without children has no children key at all, so scripts must test for it
    // before indexing.
    EXPECT_EQ(evalText("[(c['id'], c['skeleton'], 'children' in c) for c in d['nodes'][1]['children']]"),
              "[('tip', False, False)]");
    EXPECT_EQ(evalText("list(d['nodes'][0])"), "['id', 'skeleton', 'transform', 'parts', 'children']");
    // Index 12 of the transform is the x translation in the column order, and each part pairs a
    // mesh part id with a material id.
    EXPECT_EQ(evalText("(d['nodes'][0]['transform'][12], d['nodes'][0]['transform'][15], d['nodes'][0]['parts'])"),
              "(4.0, 1.0, [{'meshpartid': 'p0', 'materialid': 'm'}])");
    // Bytes that are not UTF-8 come back whole.
    EXPECT_EQ(evalLong("d['nodes'][0]['children'][0]['id'].encode('utf-8', 'surrogateescape') == b'\\xc4\\xe3'"), 1);
}

TEST_F(MeshDataDict, NoMeshRecordsGiveNone) {
    PyObject* none = bindings::makeMeshDataDict(nullptr, nullptr, nullptr);
    // The answer is Python's None object, not a null pointer, so no exception is signalled. The
    // caller owns that reference too, and Py_XDECREF also copes with null should the expectation
    // fail.
    EXPECT_EQ(none, Py_None);
    Py_XDECREF(none);
}

}  // namespace
}  // namespace engine::testing
