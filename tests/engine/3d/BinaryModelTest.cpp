// ".c3b" files through Bundle3D: the frame's load rules, the mesh section and its version gates,
// materials, nodes, skin and clips, on files written field by field.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/3d/Bundle3D.h"
#include "files/TextureExtension.h"
#include "tests/engine/3d/ModelFixtures.h"
#include "tests/support/CapturedErrors.h"

namespace engine {
namespace {

using namespace test3d;

// With this one attribute a vertex is three floats, so kTriangle holds three vertices. Their
// bounds, (0, 0, 0) to (1, 2, 3), are the box the tests expect where the file's own part box is
// not used.
const std::vector<std::pair<std::string, int>> kPosition = {{"VERTEX_ATTRIB_POSITION", 3}};
const std::vector<float> kTriangle = {0, 0, 0, 1, 0, 0, 0, 2, 3};

// From minor 17 on, the file also gets a model box block ahead of the mesh section. The minor 20
// case in the limits test builds its file without this helper, because there the missing block has
// to make the mesh request fail.
Bytes meshFile(int minor, const std::vector<PlainPart>& parts, uint32_t meshCount = 1) {
    std::vector<Section> sections;
    if (minor >= 17) sections.push_back({Bundle3D::kModelAABB, "aabb", Writer().u8(1).floats({-1, -2, -3, 4, 5, 6}).bytes});
    sections.push_back({Bundle3D::kMeshes, "mesh", plainMeshSection(minor, kPosition, kTriangle, parts, meshCount)});
    return c3bFile(0, uint8_t(minor), sections);
}

// Answers null when load refuses the file, so callers assert on the pointer before they use it.
// Sections are not judged here: a file with a broken section can still open and then fail at its
// own request.
std::unique_ptr<Bundle3D> open(const std::string& name, const Bytes& bytes) {
    auto bundle = std::make_unique<Bundle3D>();
    if (!bundle->load(writeTemp(name, bytes))) return nullptr;
    return bundle;
}

TEST(BinaryModel, LoadFollowsTheExtensionAndReadsAFileOnce) {
    const Bytes file = meshFile(6, {{"p", {0, 1, 2}}});
    // The extension is compared without regard to case, and a further dot in the name, as in
    // "model.lod1.c3b", is enough to refuse the file although its bytes are the same as in the
    // other cases.
    struct Case { const char* name; bool loads; } cases[] = {
        {"plain.c3b", true}, {"CAPS.C3B", true}, {"model.lod1.c3b", false}, {"model.c3bx", false}, {"model.obj", false}};
    for (const Case& c : cases) {
        Bundle3D bundle;
        EXPECT_EQ(bundle.load(writeTemp(c.name, file)), c.loads) << c.name;
        // A refused load leaves the path empty, so the path tells whether the bundle holds a file.
        EXPECT_EQ(bundle.getPath().empty(), !c.loads) << c.name;
    }
    Bundle3D bundle;
    const std::string path = writeTemp("once.c3b", file);
    ASSERT_TRUE(bundle.load(path));
    // With the file gone from disk, the second load of the same path can succeed only from what
    // the bundle already holds.
    std::filesystem::remove(path);
    EXPECT_TRUE(bundle.load(path));
    EXPECT_FALSE(Bundle3D().load(""));
    EXPECT_EQ(bundle.getVersion(), "0.6");
}

TEST(BinaryModel, AReferenceWithAnEmptyIdFailsTheLoad) {
    // The mesh section is sound here; the empty id of the second reference alone must fail the
    // load as a whole, before any section is asked for.
    Bytes file = c3bFile(0, 6, {{Bundle3D::kMeshes, "mesh", plainMeshSection(6, kPosition, kTriangle, {{"p", {0}}})},
                                {Bundle3D::kNodes, "", Writer().u32(0).bytes}});
    EXPECT_EQ(open("emptyid.c3b", file), nullptr);
}

TEST(BinaryModel, PartsOverTheIndexLimitBecomeChunksWithOneIdAndOneBox) {
    PlainPart big{"big", {}, {-1, -1, -1, 2, 2, 2}};
    // The values cycle through 0, 1, 2, so they stay inside the three vertices and the number of
    // indices is what gets tested.
    for (int i = 0; i < 70000; ++i) big.indices.push_back(uint16_t(i % 3));
    // Minor 5 and 6 lie on either side of the stored part box: 5 takes the box from the vertices,
    // 6 takes the one written with the part.
    for (int minor : {5, 6}) {
        testing::CapturedErrors errors;
        auto bundle = open("big" + std::to_string(minor) + ".c3b", meshFile(minor, {{"none", {}}, big}));
        ASSERT_TRUE(bundle);
        MeshDatas meshes;
        ASSERT_TRUE(bundle->loadMeshDatas(meshes));
        const MeshData& mesh = *meshes.meshDatas.at(0);
        // 70000 indices split into 65535 and 4465. The empty part "none" leaves no entry, and both
        // chunks repeat the id and the box, so the three lists stay parallel.
        ASSERT_EQ(mesh.subMeshIndices.size(), 2u);
        EXPECT_EQ(mesh.subMeshIndices[0].size(), 65535u);
        EXPECT_EQ(mesh.subMeshIndices[1].size(), 4465u);
        EXPECT_EQ(mesh.subMeshIds, (std::vector<std::string>{"big", "big"}));
        // The count is of index chunks, not of parts in the file or of single indices.
        EXPECT_EQ(mesh.numIndex, 2);
        const AABB expected = minor >= 6 ? AABB({-1, -1, -1}, {2, 2, 2}) : AABB({0, 0, 0}, {1, 2, 3});
        EXPECT_EQ(mesh.subMeshAABB, (std::vector<AABB>{expected, expected}));
        // The warning comes once for the split part, not once per chunk.
        EXPECT_EQ(errors.count("Mesh indices of the c3b file is more than 65535"), 1);
    }
}

// The two huge counts check that sizes are compared with the bytes left before they are used. A
// count of 0x40000000 floats is 2^32 bytes, which becomes 0 in 32-bit arithmetic and would then
// seem to fit.
TEST(BinaryModel, MeshSectionLimitsAndVersionGates) {
    struct Case {
        const char* what;
        Bytes file;
        bool loads;
        const char* line;
    } cases[] = {
        {"128 meshes", meshFile(6, {{"p", {0, 1, 2}}}, 128), true, nullptr},
        {"129 meshes", meshFile(6, {{"p", {0, 1, 2}}}, 129), false, "warning: Failed to read meshdata: attribCount"},
        {"index past the vertices", meshFile(6, {{"p", {0, 1, 3}}}), false, "warning: Failed to read meshdata: indices"},
        {"minor 20 without a box block",
         c3bFile(0, 20, {{Bundle3D::kMeshes, "m", plainMeshSection(20, kPosition, kTriangle, {{"p", {0}}})}}), false,
         nullptr},
        {"an index count beyond the file",
         c3bFile(0, 6, {{Bundle3D::kMeshes, "m", Writer().u32(1).u32(1).u32(3).str("GL_FLOAT")
                                                     .str("VERTEX_ATTRIB_POSITION").u32(3).floats({0, 0, 0})
                                                     .u32(1).str("p").u32(0x7FFFFFFF).bytes}}),
         false, "warning: Failed to read meshdata: indices"},
        {"a float count beyond the file",
         c3bFile(0, 6, {{Bundle3D::kMeshes, "m", Writer().u32(1).u32(1).u32(3).str("GL_FLOAT")
                                                     .str("VERTEX_ATTRIB_POSITION").u32(0x40000000).bytes}}),
         false, "warning: Failed to read meshdata: vertex element"},
    };
    for (const Case& c : cases) {
        testing::CapturedErrors errors;
        auto bundle = open("gate.c3b", c.file);
        // Each file must open, bad ones included, so that the failure is pinned to the mesh
        // request.
        ASSERT_TRUE(bundle) << c.what;
        MeshDatas meshes;
        EXPECT_EQ(bundle->loadMeshDatas(meshes), c.loads) << c.what;
        // A failed request hands out no meshes at all, not even those read before the fault.
        EXPECT_EQ(meshes.meshDatas.empty(), !c.loads) << c.what;
        if (c.line) {
            EXPECT_TRUE(errors.contains(c.line)) << c.what << "\n" << errors.joined();
        } else {
            // A null line asks for silence. That covers both the accepted file and the missing box
            // block, which fails without a message.
            EXPECT_TRUE(errors.lines().empty()) << c.what << "\n" << errors.joined();
        }
    }
}

TEST(BinaryModel, EveryGatedMinorReadsItsMeshes) {
    // The list has minors from both sides of the gates, such as 5 and 6 for the part box and 16
    // and 17 for the model box, so a gate moved by one shows up as misread fields.
    for (int minor : {0, 3, 4, 5, 6, 9, 10, 16, 17}) {
        auto bundle = open("minor.c3b", meshFile(minor, {{"empty", {}}, {"p", {2, 1, 0}}}));
        ASSERT_TRUE(bundle) << minor;
        MeshDatas meshes;
        ASSERT_TRUE(bundle->loadMeshDatas(meshes)) << minor;
        const MeshData& mesh = *meshes.meshDatas.at(0);
        EXPECT_EQ(mesh.vertex, kTriangle) << minor;
        EXPECT_EQ(mesh.subMeshIds, std::vector<std::string>{"p"}) << minor;
        EXPECT_EQ(mesh.subMeshIndices, (std::vector<std::vector<uint16_t>>{{2, 1, 0}})) << minor;
        // The stored box differs from the vertex bounds on purpose: (1, 1, 1) against (1, 2, 3) as
        // the upper corner shows whether the box was read or worked out.
        const AABB box = minor >= 6 ? AABB({0, 0, 0}, {1, 1, 1}) : AABB({0, 0, 0}, {1, 2, 3});
        EXPECT_EQ(mesh.subMeshAABB, std::vector<AABB>{box}) << minor;
        EXPECT_EQ(meshes.useAABBMesh, minor >= 17) << minor;
        if (minor >= 17) {
            EXPECT_EQ(meshes.aabb, AABB({-1, -2, -3}, {4, 5, 6}));
        }
    }
}

TEST(BinaryModel, BlendShapesOfMinor16) {
    Writer w;
    w.u32(1).u32(1).u32(3).str("GL_FLOAT").str("VERTEX_ATTRIB_POSITION").u32(9);
    for (float f : kTriangle) w.f32(f);
    // Two shape records follow, then two vertex indices, 0 and 2. Each record has the id 7 and six
    // floats, three for each listed vertex.
    w.u32(2).u32(2).u32(0).u32(2).u32(7).floats({1, 2, 3, 4, 5, 6}).u32(7).floats({7, 8, 9, 10, 11, 12});
    writeParts(w, 16, {{"p", {0, 1, 2}}});
    auto bundle = open("shapes.c3b", c3bFile(0, 16, {{Bundle3D::kMeshes, "m", w.bytes}}));
    MeshDatas meshes;
    ASSERT_TRUE(bundle && bundle->loadMeshDatas(meshes));
    const MeshData& mesh = *meshes.meshDatas[0];
    EXPECT_EQ(mesh.blendShapeIndices, (std::vector<int>{0, 2}));
    ASSERT_EQ(mesh.blendShapes.size(), 1u);
    // Records with the same id are joined in file order: 6 + 6 floats give 12 under key 7, and the
    // second record does not replace the first.
    EXPECT_EQ(mesh.blendShapes[0].at(7), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(BinaryModel, LegacyMeshAndNodesFromTheSkin) {
    Writer mesh;
    // The legacy layout has no mesh count and no part ids. It holds two attributes as code and
    // size, then 12 floats, which make two vertices of position and normal, then two 16-bit
    // indices.
    mesh.u32(2).u32(0).u32(3).u32(3).u32(3).u32(12);
    for (int i = 0; i < 12; ++i) mesh.f32(float(i));
    mesh.u32(2).u16(1).u16(0);
    Writer skin;
    // One bone with its matrix, then the root with its own, then the number of links. A link names
    // the child, its parent and the child's matrix. The three translations differ so the test can
    // tell which one ends up in a node.
    skin.str("").mat(Mat4()).u32(1).str("hip").mat(Mat4::translation(1, 0, 0)).str("root").mat(Mat4::translation(0, 9, 0));
    skin.u32(1).str("hip").str("root").mat(Mat4::translation(2, 0, 0));
    for (int minor : {1, 2}) {
        std::vector<Section> sections = {{Bundle3D::kMeshes, "m", mesh.bytes}};
        // Minor 1 goes without a skin to show that loadNodes still builds one node for the mesh,
        // with no bones and no skeleton.
        if (minor == 2) sections.push_back({Bundle3D::kSkin, "s", skin.bytes});
        auto bundle = open("legacy.c3b", c3bFile(0, uint8_t(minor), sections));
        MeshDatas meshes;
        ASSERT_TRUE(bundle && bundle->loadMeshDatas(meshes));
        const MeshData& m = *meshes.meshDatas[0];
        EXPECT_EQ(m.attribs[1].vertexAttrib, kAttribNormal);
        // This is the length of the whole vertex array in floats, not the six floats of one
        // vertex.
        EXPECT_EQ(m.vertexSizeInFloat, 12);
        EXPECT_TRUE(m.subMeshIds.empty());
        // The positions are floats 0 to 2 and 6 to 8; the normals between them must not widen the
        // box.
        EXPECT_EQ(m.subMeshAABB, std::vector<AABB>{AABB({0, 1, 2}, {6, 7, 8})});
        NodeDatas nodes;
        ASSERT_TRUE(bundle->loadNodes(nodes));
        ASSERT_EQ(nodes.nodes.size(), 1u);
        ASSERT_EQ(nodes.nodes[0]->modelNodeDatas.size(), 1u);
        if (minor == 1) {
            EXPECT_TRUE(nodes.skeleton.empty());
            EXPECT_TRUE(nodes.nodes[0]->modelNodeDatas[0]->bones.empty());
        } else {
            ASSERT_EQ(nodes.skeleton.size(), 1u);
            EXPECT_EQ(nodes.skeleton[0]->id, "root");
            EXPECT_EQ(nodes.skeleton[0]->transform, Mat4::translation(0, 9, 0));
            ASSERT_EQ(nodes.skeleton[0]->children.size(), 1u);
            EXPECT_EQ(nodes.skeleton[0]->children[0]->id, "hip");
            // The node takes the matrix of its link, (2, 0, 0), and not the one stored with the
            // bone, (1, 0, 0).
            EXPECT_EQ(nodes.skeleton[0]->children[0]->transform, Mat4::translation(2, 0, 0));
            EXPECT_EQ(nodes.nodes[0]->modelNodeDatas[0]->bones, std::vector<std::string>{"hip"});
        }
    }
}

Bytes materialFile(int minor, const std::string& textureName) {
    Writer w;
    w.u32(1).str("mat");
    for (int i = 0; i < 13; ++i) w.f32(0);
    w.f32(12);  // shininess
    // The field exists from minor 10 on. Writing it into an older file would shift the texture
    // count and all that follows.
    if (minor >= 10) w.f32(0.5f);
    w.u32(1).str("tex").str(textureName).floats({0, 0, 1, 1}).str("NORMAL").str("REPEAT").str("CLAMP");
    return c3bFile(0, uint8_t(minor), {{Bundle3D::kMaterials, "mat", w.bytes}});
}

TEST(BinaryModel, TextureNamesAreMadeFullAndKeptInsideTheResources) {
    // The expected names below are written for this default extension, so it has to be set before
    // the materials are read.
    GlobalFunc::SetDefaultTxtExt(".png");
    const std::string folder = tempFolder() + "mat/";
    // A bare name gets the model's folder, while a name with a folder of its own keeps it. The dot
    // in "tex.d/stone" belongs to the folder and does not count as an extension. Absolute names
    // and names that climb above their start become empty and are logged; "tex/./a/../b.png"
    // climbs but stays inside, so it is kept as "tex/b.png".
    struct Case { const char* given; std::string expected; bool logged; } cases[] = {
        {"tex/stone.psd", "tex/stone.png", false},  {"stone.tga", folder + "stone.tga", false},
        {"stone", folder + "stone.png", false},     {"stone.png", folder + "stone.png", false},
        {"tex.d/stone", "tex.d/stone.png", false},  {"tex\\b.png", "tex/b.png", false},
        {"tex/./a/../b.png", "tex/b.png", false},   {"/etc/passwd.png", "", true},
        {"C:/x.png", "", true},                     {"../up.png", "", true},
        {"tex/../../up.png", "", true},
    };
    for (const Case& c : cases) {
        testing::CapturedErrors errors;
        auto bundle = open("mat/m.c3b", materialFile(10, c.given));
        MaterialDatas materials;
        // A refused name does not fail the section: the material still loads, with an empty file
        // name for that texture.
        ASSERT_TRUE(bundle && bundle->loadMaterials(materials)) << c.given;
        const TextureData& texture = materials.materials.at(0).textures.at(0);
        EXPECT_EQ(texture.filename, c.expected) << c.given;
        EXPECT_EQ(errors.contains("ERROR_RES"), c.logged) << c.given;
        EXPECT_EQ(texture.type, kTextureNormal);
        EXPECT_EQ(texture.wrapS, kGLRepeat);
        EXPECT_EQ(texture.wrapT, kGLClampToEdge);
        EXPECT_EQ(materials.materials[0].shininess, 12);
        EXPECT_EQ(materials.materials[0].specularFactor, 0.5f);
    }
    auto bundle = open("mat/old.c3b", materialFile(9, "a.png"));
    MaterialDatas materials;
    ASSERT_TRUE(bundle && bundle->loadMaterials(materials));
    // Minor 9 has no such field, so the value stays 0.
    EXPECT_EQ(materials.materials[0].specularFactor, 0);
}

TEST(BinaryModel, ACutMaterialSectionFails) {
    Bytes file = materialFile(10, "a.png");
    // The cut falls in the last string, the wrap mode "CLAMP". The reference table is untouched,
    // so load succeeds and the request for the section has to notice.
    file.resize(file.size() - 3);
    auto bundle = open("mat/cut.c3b", file);
    MaterialDatas materials;
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(bundle->loadMaterials(materials));
}

// A model node with one part that lists one bone, and one child without bones.
Bytes nodeFile(int minor, uint8_t major = 0, int depth = 1) {
    Writer w;
    // Files with a major version start with a name table, and nodes then give 16-bit indices into
    // it: 0 is "root", 1 "child" and 2 "bone". With major 0 the names are written in place.
    if (major) w.u32(3).str("root").str("child").str("bone");
    w.u32(1);
    // Each pass writes one node whose single child comes next in the bytes, so nesting needs no
    // recursion. A depth of 300 gives 300 nested nodes named "root", and the last one holds the
    // leaf "child".
    for (int d = 0; d < depth; ++d) {
        const bool last = d == depth - 1;
        if (major) w.u16(0); else w.str("root");
        w.u8(0);
        // The short form is nine floats of the 3x3 part followed by the translation, 12 in place
        // of 16.
        if (major >= 3) w.floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7}); else w.mat(Mat4::translation(5, 6, 7));
        w.u32(1).str("mesh").str("mat").u32(1);
        if (major == 1) w.f32(1);
        if (major) w.u16(2); else w.str("bone");
        // Major 1 packs the bone's translation into one word after the nine floats. All three
        // forms must read back as the translation (0, 1, 0).
        if (major == 1) w.floats({1, 0, 0, 0, 1, 0, 0, 0, 1}).u32(1 | (0 << 14));
        else if (major >= 2) w.floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0});
        else w.mat(Mat4::translation(0, 1, 0));
        w.u32(0);
        w.u32(last ? 1 : 1);
        if (!last) continue;
        if (major) w.u16(1); else w.str("child");
        w.u8(0);
        if (major >= 3) w.floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1}); else w.mat(Mat4::translation(1, 1, 1));
        w.u32(0).u32(0);
    }
    return c3bFile(major, uint8_t(minor), {{Bundle3D::kNodes, "nodes", w.bytes}});
}

TEST(BinaryModel, SkinnedNodesTakeTheIdentityUnlessTheRootKeepsItsTransform) {
    // Minor 0 keeps the root transform without being asked; at minor 6 the keep argument decides,
    // whatever the major version.
    struct Case { int minor; uint8_t major; bool keep; bool rootKeeps; } cases[] = {
        {0, 0, false, true}, {6, 0, false, false}, {6, 0, true, true}, {6, 1, false, false}, {6, 3, true, true}};
    for (const Case& c : cases) {
        auto bundle = open("nodes.c3b", nodeFile(c.minor, c.major));
        NodeDatas nodes;
        ASSERT_TRUE(bundle && bundle->loadNodes(nodes, c.keep)) << c.minor << " " << int(c.major);
        ASSERT_EQ(nodes.nodes.size(), 1u);
        const NodeData& root = *nodes.nodes[0];
        EXPECT_EQ(root.id, "root");
        EXPECT_EQ(root.transform, c.rootKeeps ? Mat4::translation(5, 6, 7) : Mat4()) << c.minor << " " << int(c.major);
        const ModelData& part = *root.modelNodeDatas.at(0);
        EXPECT_EQ(part.bones, std::vector<std::string>{"bone"});
        // The identity replaces only the node's own transform. The bone's matrix and the child's
        // transform below come through unchanged.
        EXPECT_EQ(part.invBindPose.at(0), Mat4::translation(0, 1, 0)) << int(c.major);
        ASSERT_EQ(root.children.size(), 1u);
        EXPECT_EQ(root.children[0]->id, "child");
        EXPECT_EQ(root.children[0]->transform, Mat4::translation(1, 1, 1));
        // Starting from a scale that no node has shows that the call really writes its result,
        // even where that result is the identity.
        Mat4 skinned = Mat4::scale(2, 2, 2);
        NodeDatas::getSkinnedNodeTransform(nodes, skinned);
        EXPECT_EQ(skinned, root.transform);
    }
}

TEST(BinaryModel, NodeTreesDeeperThanTheLimitAndCutChildrenFailTheirRoot) {
    auto deep = open("deep.c3b", nodeFile(6, 0, 300));
    NodeDatas nodes;
    // The request answers true although the root was dropped, so callers have to look at the node
    // list and not just at the result.
    ASSERT_TRUE(deep && deep->loadNodes(nodes));
    EXPECT_TRUE(nodes.nodes.empty());
    Bytes cut = nodeFile(6);
    // Two bytes are missing from the last count of the leaf. The damage sits in the child, yet the
    // whole root goes, so no half-read tree is handed out.
    cut.resize(cut.size() - 2);
    auto bundle = open("cutnode.c3b", cut);
    NodeDatas partial;
    ASSERT_TRUE(bundle && bundle->loadNodes(partial));
    EXPECT_TRUE(partial.nodes.empty());
}

TEST(BinaryModel, SkinLinksNameSkinAndNodeBones) {
    Writer w;
    // The bone matrices (1, 0, 0) and (2, 0, 0) are there to differ from those of the links, which
    // are the ones expected as origin matrices.
    w.str("").mat(Mat4()).u32(2).str("a").mat(Mat4::translation(1, 0, 0)).str("b").mat(Mat4::translation(2, 0, 0));
    w.str("top").mat(Mat4::translation(0, 0, 9)).u32(2);
    w.str("a").str("top").mat(Mat4::translation(0, 1, 0));
    w.str("b").str("a").mat(Mat4::translation(0, 2, 0));
    auto bundle = open("skin.c3b", c3bFile(0, 6, {{Bundle3D::kSkin, "s", w.bytes}}));
    SkinData skin;
    ASSERT_TRUE(bundle && bundle->loadSkinData("", &skin));
    EXPECT_EQ(skin.skinBoneNames, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(skin.nodeBoneNames, std::vector<std::string>{"top"});
    // Bone indices run through the skin bones first and then the node bones: "a" is 0, "b" is 1
    // and "top", which is not among the skin bones, is 2. The child map uses the same numbers, so
    // "a" under "top" gives {2: {0}} and "b" under "a" gives {0: {1}}.
    EXPECT_EQ(skin.rootBoneIndex, 2);
    EXPECT_EQ(skin.skinBoneOriginMatrices, (std::vector<Mat4>{Mat4::translation(0, 1, 0), Mat4::translation(0, 2, 0)}));
    EXPECT_EQ(skin.nodeBoneOriginMatrices, std::vector<Mat4>{Mat4::translation(0, 0, 9)});
    EXPECT_EQ(skin.boneChild, (std::map<int, std::vector<int>>{{2, {0}}, {0, {1}}}));
    EXPECT_EQ(Bundle3D::getFileType(bundle->getPath()), std::string("skin"));
}

// One clip of one bone with two keys.
Bytes clipFile(uint8_t major, int minor, uint16_t frames, const std::string& id = "walk", uint8_t flags = 7) {
    Writer w;
    // Minor 3 and 4 keep several clips in one section behind a count; the other minors have one
    // clip per section, found through its reference id.
    if (minor == 3 || minor == 4) w.u32(2);
    const int clips = (minor == 3 || minor == 4) ? 2 : 1;
    for (int clip = 0; clip < clips; ++clip) {
        // The wanted clip comes last, so the reader has to get through "first" with the right
        // field sizes to reach it.
        w.str(clip == clips - 1 ? id : "first");
        if (major) w.u16(frames).f32(2).f32(0.5f); else w.f32(1.5f);
        w.u32(1).str("bone").u32(2);
        for (int k = 0; k < 2; ++k) {
            // Major 0 stores key times as floats. Otherwise the time is a frame number, one byte
            // wide below 256 frames and two from there on: the second key is at frame 127 of 255,
            // or 150 of 300.
            if (!major) w.f32(k * 0.5f);
            else if (frames < 256) w.u8(uint8_t(k * frames / 2));
            else w.u16(uint16_t(k * frames / 2));
            // From minor 4 a flag byte tells which values follow: 1 rotation, 2 scale, 4
            // translation and, from minor 5, 8 weights. Older files have no such byte and hold the
            // first three in every key.
            if (minor >= 4) w.u8(flags);
            if (minor < 4 || (flags & 1)) {
                // Three fields of ten bits hold 511 each. The two bits on top and the seven of the
                // next byte make nine set bits, a fourth 511, and the four read back as 1.
                if (major) w.u32(511u | 511u << 10 | 511u << 20 | 3u << 30).u8(0x7F); else w.floats({0, 0, 0, 1});
            }
            if (minor < 4 || (flags & 2)) { if (major) w.u32(1); else w.floats({1, 1, 1}); }
            if (minor < 4 || (flags & 4)) { if (major) w.u32(1 | 1u << 12); else w.floats({3, 4, 5}); }
            if (minor >= 5 && (flags & 8)) w.u32(1).u32(4).f32(0.25f);
        }
    }
    // Apart from minor 3 and 4, the reference id is the clip id followed by "animation", and the
    // lookup by name relies on that.
    return c3bFile(major, uint8_t(minor), {{Bundle3D::kAnimation, (minor <= 4 ? "any" : id + "animation"), w.bytes}});
}

TEST(BinaryModel, ClipsReadTheirKeysByVersion) {
    // The totals of the packed clips are the frames divided by 30: 255 gives 8.5 and 300 gives 10.
    // The counts 255 and 300 also choose between the two widths of the frame number.
    struct Case { uint8_t major; int minor; uint16_t frames; uint8_t flags; float total; } cases[] = {
        {0, 2, 0, 7, 1.5f}, {0, 3, 0, 7, 1.5f}, {0, 4, 0, 5, 1.5f}, {0, 5, 0, 15, 1.5f},
        {1, 6, 255, 7, 8.5f}, {1, 6, 300, 15, 10.0f}};
    for (const Case& c : cases) {
        auto bundle = open("clip.c3b", clipFile(c.major, c.minor, c.frames, "walk", c.flags));
        Animation3DData clip;
        ASSERT_TRUE(bundle && bundle->loadAnimationData(c.minor == 3 || c.minor == 4 ? "walk" : "", &clip))
            << int(c.major) << "." << c.minor;
        EXPECT_FLOAT_EQ(clip.totalTime, c.total);
        const auto& translation = clip.translationKeys.at("bone");
        ASSERT_EQ(translation.size(), 2u);
        // The time is a fraction of the clip, with the halved frame number cut to a whole one
        // first: 127 / 255, not 0.5.
        EXPECT_FLOAT_EQ(translation[1].time, c.major ? float(c.frames / 2) / c.frames : 0.5f);
        if (c.major) {
            EXPECT_EQ(translation[0].value, Vec3(0, -2, 0));
            EXPECT_EQ(clip.scaleKeys.at("bone")[0].value, Vec3(0, 0.5f, 0));
            EXPECT_EQ(clip.rotationKeys.at("bone")[0].value, Quaternion(1, 1, 1, 1));
        } else {
            EXPECT_EQ(translation[0].value, Vec3(3, 4, 5));
        }
        // Indexing adds an empty list for a missing bone, so a key kind that was left out counts
        // as 0 instead of throwing as at() would.
        EXPECT_EQ(clip.scaleKeys["bone"].size(), (c.flags & 2) ? 2u : 0u);
        const bool weights = c.minor >= 5 && (c.flags & 8);
        EXPECT_EQ(clip.blendShapeKeys["bone"][4].size(), weights ? 2u : 0u);
    }
    // Key times are divided by the frame count, so a clip of zero frames has to be refused.
    auto zero = open("zero.c3b", clipFile(1, 6, 0));
    Animation3DData clip;
    ASSERT_TRUE(zero);
    EXPECT_FALSE(zero->loadAnimationData("", &clip));
    auto named = open("named.c3b", clipFile(0, 6, 0, "run"));
    // A name without a matching reference fails, and the same bundle and clip still serve the
    // right name afterwards.
    EXPECT_FALSE(named->loadAnimationData("walk", &clip));
    EXPECT_TRUE(named->loadAnimationData("run", &clip));
}

TEST(BinaryModel, FileTypesFollowTheReferences) {
    const Bytes anim = Writer().str("a").f32(1).u32(0).bytes;
    const Bytes mesh = plainMeshSection(6, kPosition, kTriangle, {{"p", {0}}});
    // The type comes from the reference table, so the empty skin and node sections do not matter.
    // A skin outranks the meshes beside it, and nodes alone give no type.
    struct Case { std::vector<Section> sections; const char* type; } cases[] = {
        {{{Bundle3D::kMeshes, "m", mesh}}, "model"},
        {{{Bundle3D::kAnimation, "aanimation", anim}}, "animation"},
        {{{Bundle3D::kMeshes, "m", mesh}, {Bundle3D::kAnimation, "aanimation", anim}}, "model_animation"},
        {{{Bundle3D::kSkin, "s", {}}, {Bundle3D::kMeshes, "m", mesh}}, "skin"},
        {{{Bundle3D::kNodes, "n", {}}}, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(Bundle3D::getFileType(writeTemp("type.c3b", c3bFile(0, 6, c.sections))), c.type);
    // A wrong extension and an empty path give an empty string, not a null pointer, so callers can
    // compare the result directly.
    EXPECT_EQ(Bundle3D::getFileType(writeTemp("type.txt", {})), std::string());
    EXPECT_EQ(Bundle3D::getFileType(""), std::string());
}

}  // namespace
}  // namespace engine
