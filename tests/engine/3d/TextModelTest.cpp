// ".c3t" files through Bundle3D: versions, meshes and their parts, materials, nodes, skin, clips,
// and the members whose type a hostile file gets wrong.
#include <gtest/gtest.h>

#include "engine/3d/Bundle3D.h"
#include "tests/engine/3d/ModelFixtures.h"
#include "tests/support/CapturedErrors.h"

namespace engine {
namespace {

using namespace test3d;

// Writes small .c3t texts to temporary files, loads them through Bundle3D and compares what each
// request returns with values worked out by hand. openText returns null when load itself refuses
// the text. Many tests need the later stage instead: load accepts well-formed JSON with a
// supported version, and a wrong type inside a section shows up only when that section is
// requested. Several tests pass the same result object to a second request, which also checks that
// old contents do not survive.
std::unique_ptr<Bundle3D> openText(const std::string& text, const std::string& name = "model.c3t") {
    auto bundle = std::make_unique<Bundle3D>();
    if (!bundle->load(writeTempText(name, text))) return nullptr;
    return bundle;
}

TEST(TextModel, VersionsSelectLayouts) {
    // The text, major and minor fields count only for versions that load. The array [0, 1] reports
    // the text 1.2 but the numbers 0 and 1, so the text is not simply the two numbers joined.
    struct Case { const char* version; bool loads; std::string text; int major, minor; } cases[] = {
        {"[0, 1]", true, "1.2", 0, 1}, {"\"0.7\"", true, "0.7", 0, 7}, {"\"1.10\"", true, "1.10", 1, 10},
        {"7", false, "", 0, 0},        {"\"seven\"", false, "", 0, 0}};
    for (const Case& c : cases) {
        auto bundle = openText(std::string("{\"version\": ") + c.version + "}");
        ASSERT_EQ(bundle != nullptr, c.loads) << c.version;
        if (!bundle) continue;
        EXPECT_EQ(bundle->getVersion(), c.text);
        EXPECT_EQ(bundle->getMajorVersion(), c.major);
        EXPECT_EQ(bundle->getMinorVersion(), c.minor);
    }
    // The closing brace is missing, so load refuses the document although its version could be
    // read.
    EXPECT_EQ(openText("{\"version\": \"0.7\""), nullptr);
}

// Builds one mesh of three vertices with five floats each, three for position and two for texture
// coordinates. The positions are (0, 0, 0), (1, 2, 3) and (-1, 0, 4), so valid indices are 0 to 2.
// The extra text lands in front of "attributes" and must end with a comma unless it is empty.
std::string meshText(const std::string& parts, const std::string& extra = "") {
    return R"({"version": "0.7", "meshes": [{)" + extra + R"("attributes": [
        {"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"},
        {"size": 2, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_TEX_COORD"}],
      "vertices": [0, 0, 0, 0.5, 0.5,  1, 2, 3, 1, 1,  -1, 0, 4, 0, 1],
      "parts": [)" + parts + "]}]}";
}

TEST(TextModel, PartsKeepOneIdPerIndexList) {
    std::string big = R"({"id": "big", "indices": [)";
    // Repeats 0, 1, 2 up to 70000 indices, more than one list may hold.
    for (int i = 0; i < 70000; ++i) big += (i ? "," : "") + std::to_string(i % 3);
    big += "]}";
    testing::CapturedErrors errors;
    // The part without indices yields neither a list nor an id; were only one of the two dropped,
    // later ids would name the wrong lists.
    auto bundle = openText(meshText(R"({"id": "none", "indices": []},)" + big + R"(, {"id": "last", "indices": [2, 1, 0]})"));
    ASSERT_TRUE(bundle);
    MeshDatas meshes;
    ASSERT_TRUE(bundle->loadMeshDatas(meshes));
    const MeshData& mesh = *meshes.meshDatas.at(0);
    EXPECT_EQ(mesh.attribCount, 2);
    // Counts the floats of the whole vertex array, 3 vertices of 5, not the size of one vertex.
    EXPECT_EQ(mesh.vertexSizeInFloat, 15);
    ASSERT_EQ(mesh.subMeshIndices.size(), 3u);
    // The long part is cut after 65535 indices, and 70000 - 65535 leaves 4465 for a second list.
    // Since 65535 is 3 * 21845, no triangle is split between the lists.
    EXPECT_EQ(mesh.subMeshIndices[0].size(), 65535u);
    EXPECT_EQ(mesh.subMeshIndices[1].size(), 4465u);
    // The id is repeated for the second piece so that position i names the part of
    // subMeshIndices[i].
    EXPECT_EQ(mesh.subMeshIds, (std::vector<std::string>{"big", "big", "last"}));
    // Each of the three lists uses all three vertices, so the boxes agree: the lowest coordinates
    // are (-1, 0, 0) and the highest (1, 2, 4).
    const AABB all({-1, 0, 0}, {1, 2, 4});
    EXPECT_EQ(mesh.subMeshAABB, (std::vector<AABB>{all, all, all}));
    EXPECT_EQ(errors.count("Mesh indices of the c3t file is more than 65535!"), 1);
}

TEST(TextModel, PartBoxesAndBadIndices) {
    // A part box of six numbers is taken as given, and one of three leaves a default box. When the
    // mesh itself has an "aabb" member, even an empty one, the box comes from the indexed vertices
    // instead: indices 0 and 1 give (0, 0, 0) to (1, 2, 3). Index 3 is one past the last vertex,
    // 70000 does not fit in 16 bits, and the last three cases put a wrong type in the indices, the
    // id and the box.
    struct Case { std::string parts, extra; bool loads; AABB box; } cases[] = {
        {R"({"id": "p", "indices": [0, 1], "aabb": [0, 0, 0, 1, 1, 1]})", "", true, AABB({0, 0, 0}, {1, 1, 1})},
        {R"({"id": "p", "indices": [0, 1], "aabb": [0, 0, 0]})", "", true, AABB()},
        {R"({"id": "p", "indices": [0, 1], "aabb": [0, 0, 0]})", R"("aabb": [], )", true, AABB({0, 0, 0}, {1, 2, 3})},
        {R"({"id": "p", "indices": [0, 3]})", "", false, AABB()},
        {R"({"id": "p", "indices": [0, 70000]})", "", false, AABB()},
        {R"({"id": "p", "indices": [0, "1"]})", "", false, AABB()},
        {R"({"id": 5, "indices": [0]})", "", false, AABB()},
        {R"({"id": "p", "indices": [0], "aabb": [0, 0, 0, 1, 1, "x"]})", "", false, AABB()},
    };
    for (const Case& c : cases) {
        auto bundle = openText(meshText(c.parts, c.extra));
        ASSERT_TRUE(bundle);
        MeshDatas meshes;
        ASSERT_EQ(bundle->loadMeshDatas(meshes), c.loads) << c.parts;
        if (!c.loads) {
            // A failed request must not hand back meshes it had already read.
            EXPECT_TRUE(meshes.meshDatas.empty());
            continue;
        }
        EXPECT_EQ(meshes.meshDatas[0]->subMeshAABB, std::vector<AABB>{c.box}) << c.parts;
    }
    // A file with a fixed box needs no "meshes" member for the request to succeed.
    auto fixed = openText(R"({"version": "0.7", "aabbMesh": true, "customAABBMin": [1, 2, 3], "customAABBMax": [4, 5, 6]})");
    MeshDatas meshes;
    ASSERT_TRUE(fixed && fixed->loadMeshDatas(meshes));
    EXPECT_TRUE(meshes.useAABBMesh);
    EXPECT_EQ(meshes.aabb, AABB({1, 2, 3}, {4, 5, 6}));
    auto off = openText(R"({"version": "0.7", "aabbMesh": false, "customAABBMin": [1, 2, 3], "customAABBMax": [4, 5, 6]})");
    // Takes the same object, whose useAABBMesh is still true, so the request has to write false
    // and not just skip the box.
    ASSERT_TRUE(off && off->loadMeshDatas(meshes));
    EXPECT_FALSE(meshes.useAABBMesh);
}

TEST(TextModel, MaterialsAndTheirTextureNames) {
    // The four textures cover the file name forms: with a folder, bare, empty, and climbing out of
    // the model's folder. The model is saved under text/ so that a prepended folder is visible in
    // the result.
    auto bundle = openText(R"({"version": "1.10", "materials": [{"id": "m", "shininess": 4, "specularFactor": 0.5,
        "textures": [{"filename": "tex/a.png", "type": "DIFFUSE", "wrapModeU": "REPEAT", "wrapModeV": "CLAMP"},
                     {"filename": "a.png", "type": "NORMAL"}, {"filename": ""}, {"filename": "../../up.png"}]}]})",
                           "text/m.c3t");
    MaterialDatas materials;
    ASSERT_TRUE(bundle && bundle->loadMaterials(materials));
    const MaterialData& m = materials.materials.at(0);
    EXPECT_EQ(m.id, "m");
    EXPECT_EQ(m.shininess, 4);
    EXPECT_EQ(m.specularFactor, 0.5f);
    ASSERT_EQ(m.textures.size(), 4u);
    EXPECT_EQ(m.textures[0].filename, "tex/a.png");
    EXPECT_EQ(m.textures[0].wrapS, kGLRepeat);
    EXPECT_EQ(m.textures[0].wrapT, kGLClampToEdge);
    // A bare name gets the folder of the model file in front, while "tex/a.png" above comes back
    // as written.
    EXPECT_EQ(m.textures[1].filename, tempFolder() + "text/a.png");
    EXPECT_EQ(m.textures[1].type, kTextureNormal);
    EXPECT_EQ(m.textures[2].filename, "");
    // The name that climbs with "../" comes back empty, like the one that was empty in the file.
    EXPECT_EQ(m.textures[3].filename, "");

    auto v2 = openText(R"({"version": [0, 2], "material": [{"textures": "a.png"}, {"textures": "b.png"}, {"textures": "c.png"}]})");
    // The list still holds "m" from the request above, so finding it empty afterwards also shows
    // that old materials are dropped.
    ASSERT_TRUE(v2 && v2->loadMaterials(materials));
    // An array version is minor 1: the one-texture layout reads "base".
    EXPECT_TRUE(materials.materials.empty());
    // The number in place of a file name passes load and fails only when the materials are read.
    auto bad = openText(R"({"version": "0.7", "materials": [{"id": "m", "textures": [{"filename": 3}]}]})");
    EXPECT_FALSE(bad->loadMaterials(materials));
}

TEST(TextModel, NodesSkinnedTransformsAndDepth) {
    // Both "root" and "kid" carry a skinned part. The child "nameless" has a part with an empty
    // mesh part id and is dropped, which is why root ends up with one child. "bones" goes to the
    // skeleton list because of its flag.
    const std::string nodes = R"({"version": "0.7", "nodes": [
        {"id": "root", "transform": [1,0,0,0, 0,1,0,0, 0,0,1,0, 5,6,7,1],
         "parts": [{"meshpartid": "p", "materialid": "m", "bones": [{"node": "b", "transform": [2]}]}],
         "children": [{"id": "kid", "transform": [1,0,0,0, 0,1,0,0, 0,0,1,0, 1,1,1,1],
                       "parts": [{"meshpartid": "p", "materialid": "m", "bones": [{"node": "b"}]}]},
                      {"id": "nameless", "parts": [{"meshpartid": "", "materialid": "m"}]}]},
        {"id": "bones", "skeleton": true}]})";
    for (bool keep : {false, true}) {
        auto bundle = openText(nodes);
        NodeDatas datas;
        ASSERT_TRUE(bundle && bundle->loadNodes(datas, keep));
        ASSERT_EQ(datas.nodes.size(), 1u);
        ASSERT_EQ(datas.skeleton.size(), 1u);
        const NodeData& root = *datas.nodes[0];
        // The flag passed to loadNodes decides whether the root keeps its translation of (5, 6, 7)
        // or gets a default matrix. The child's translation of (1, 1, 1) is replaced in both runs.
        EXPECT_EQ(root.transform, keep ? Mat4::translation(5, 6, 7) : Mat4());
        ASSERT_EQ(root.children.size(), 1u);
        EXPECT_EQ(root.children[0]->transform, Mat4());
        // The bone's "transform" holds the single number 2: it fills element 0, and the other 15
        // keep the values of a default Mat4.
        Mat4 expected;
        expected.m[0] = 2;
        EXPECT_EQ(root.modelNodeDatas[0]->invBindPose.at(0), expected);
    }
    std::string deep = R"({"version": "0.7", "nodes": [)";
    // Nests 300 nodes inside each other. The text still passes load, but the request must give up
    // without leaving a partial tree behind.
    for (int i = 0; i < 300; ++i) deep += R"({"id": "n", "children": [)";
    for (int i = 0; i < 300; ++i) deep += "]}";
    deep += "]}";
    auto bundle = openText(deep);
    NodeDatas datas;
    ASSERT_TRUE(bundle);
    bundle->loadNodes(datas);
    EXPECT_TRUE(datas.nodes.empty());
    auto typed = openText(R"({"version": "0.7", "nodes": [{"id": 3}]})");
    typed->loadNodes(datas);
    EXPECT_TRUE(datas.nodes.empty());
}

TEST(TextModel, SkinHierarchyAndItsTypes) {
    // The first entry of "skin" lists the bones and the second is the root of their hierarchy. The
    // key "tansform" is spelled this way in the format, so correcting it here would stop the
    // matrices from being read.
    auto bundle = openText(R"({"version": [0, 1], "skin": [{"bones": [{"node": "a", "bindshape": [3]}, {"node": "b"}]},
        {"id": "top", "tansform": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,9,1],
         "children": [{"id": "a", "children": [{"id": "b", "tansform": [4]}]}]}]})");
    SkinData skin;
    ASSERT_TRUE(bundle && bundle->loadSkinData("", &skin));
    EXPECT_EQ(skin.skinBoneNames, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(skin.nodeBoneNames, std::vector<std::string>{"top"});
    // Skin bones are numbered first, "a" as 0 and "b" as 1, and bones found only in the hierarchy
    // follow, so "top" is 2. The child map then reads 2 to 0 to 1.
    EXPECT_EQ(skin.rootBoneIndex, 2);
    EXPECT_EQ(skin.boneChild, (std::map<int, std::vector<int>>{{2, {0}}, {0, {1}}}));
    EXPECT_EQ(skin.skinBoneOriginMatrices[1].m[0], 4);
    EXPECT_EQ(skin.nodeBoneOriginMatrices, std::vector<Mat4>{Mat4::translation(0, 0, 9)});
    NodeDatas nodes;
    // The file has no node section; the skeleton is built from the hierarchy inside "skin".
    ASSERT_TRUE(bundle->loadNodes(nodes));
    ASSERT_EQ(nodes.skeleton.size(), 1u);
    EXPECT_EQ(nodes.skeleton[0]->id, "top");
    EXPECT_EQ(nodes.skeleton[0]->children.at(0)->children.at(0)->id, "b");
    EXPECT_EQ(Bundle3D::getFileType(bundle->getPath()), std::string("skin"));
    // These are a skin without a hierarchy entry, a bone whose name is a number, and an object
    // where an array belongs.
    for (const char* bad : {R"({"version": "0.7", "skin": [{"bones": []}]})",
                            R"({"version": "0.7", "skin": [{"bones": [{"node": 1}]}, {}]})",
                            R"({"version": "0.7", "skin": {"bones": []}})"}) {
        auto b = openText(bad);
        ASSERT_TRUE(b) << bad;
        EXPECT_FALSE(b->loadSkinData("", &skin)) << bad;
    }
}

TEST(TextModel, ClipsTimesAndChoice) {
    // Two clips share the id "run". The first lasts 30 / 30 = 1 second and has no bones, so the 2
    // seconds expected below show that the second one is chosen.
    const std::string clips = R"({"version": "1.10", "animations": [
        {"id": "run", "maxFrame": 30, "bones": []},
        {"id": "run", "maxFrame": 60, "bones": [{"boneId": "hip", "keyframes": [
            {"keyframe": 15, "translation": [1, 2, 3], "rotation": [0, 0, 0, 1], "morph": [{"index": 2, "value": 0.5}]},
            {"keyframe": 60, "scale": [2, 2, 2]}]}]},
        {"id": "idle", "maxFrame": 0, "bones": []}]})";
    auto bundle = openText(clips);
    Animation3DData clip;
    ASSERT_TRUE(bundle && bundle->loadAnimationData("run", &clip));
    // Frames run at 30 per second: 60 / 30 = 2.
    EXPECT_FLOAT_EQ(clip.totalTime, 2.0f);
    ASSERT_EQ(clip.translationKeys.at("hip").size(), 1u);
    // Key times in a frame-based clip are fractions of its length: frame 15 of 60 is 0.25, and
    // frame 60 is 1.
    EXPECT_FLOAT_EQ(clip.translationKeys["hip"][0].time, 0.25f);
    EXPECT_EQ(clip.translationKeys["hip"][0].value, Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(clip.scaleKeys.at("hip").at(0).time, 1.0f);
    // Morph values are stored by bone name, then by shape index, here 2.
    EXPECT_FLOAT_EQ(clip.blendShapeKeys.at("hip").at(2).at(0).value, 0.5f);
    // A clip of zero frames is refused even though its id matches; "walk" is refused because no
    // clip has that id.
    EXPECT_FALSE(bundle->loadAnimationData("idle", &clip));
    EXPECT_FALSE(bundle->loadAnimationData("walk", &clip));
    // With "length" and "keytime" the numbers pass through unchanged: 0.4 stays 0.4 and is not
    // divided by 1.5. The empty id in the request finds the clip named "a".
    auto seconds = openText(R"({"version": "0.7", "animations": [{"id": "a", "length": 1.5, "bones": [
        {"boneId": "b", "keyframes": [{"keytime": 0.4, "rotation": [0, 1, 0, 0]}]}]}]})");
    ASSERT_TRUE(seconds && seconds->loadAnimationData("", &clip));
    EXPECT_FLOAT_EQ(clip.totalTime, 1.5f);
    EXPECT_FLOAT_EQ(clip.rotationKeys.at("b").at(0).time, 0.4f);
    EXPECT_EQ(Bundle3D::getFileType(seconds->getPath()), std::string("animation"));
}

TEST(TextModel, LegacyMeshLayout) {
    // Here "vertexsize" counts floats, so 6 means two positions. "indexnum" promises three indices
    // but the array has two, and the missing one is read as 0, which gives 1, 0, 0. This layout
    // has no part ids, and its box is taken from the vertices.
    auto bundle = openText(R"({"version": [0, 1], "mesh": [{"attributes": [
        {"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"}],
        "body": [{"vertexsize": 6, "vertices": [1, 2, 3, 4, 5, 6], "indexnum": 3, "indices": [1, 0]}]}]})");
    MeshDatas meshes;
    ASSERT_TRUE(bundle && bundle->loadMeshDatas(meshes));
    const MeshData& mesh = *meshes.meshDatas.at(0);
    EXPECT_EQ(mesh.subMeshIndices, (std::vector<std::vector<uint16_t>>{{1, 0, 0}}));
    EXPECT_EQ(mesh.subMeshAABB, std::vector<AABB>{AABB({1, 2, 3}, {4, 5, 6})});
    EXPECT_TRUE(mesh.subMeshIds.empty());
    EXPECT_EQ(Bundle3D::getFileType(bundle->getPath()), std::string("model"));
}

}  // namespace
}  // namespace engine
