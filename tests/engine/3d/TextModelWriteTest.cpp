// The .c3t form of export models: a whole small document byte for byte, the keys each record
// leaves out or adds, skin-bone export, and files read back through the model reader.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <filesystem>
#include <functional>

#include "tests/engine/3d/ExportFixtures.h"
#include "tests/engine/3d/ModelFixtures.h"

namespace engine {
namespace {

using namespace test3d;

// Builds export models in memory, writes them as text and checks the result by exact bytes, by
// substrings, by parsing with rapidjson and by reading it back through the model reader. Nearly
// all tests go through text(), which returns the written document as a string. Although it takes a
// const model, writing in mode 2 sets flags on the model's nodes, so the skin-bone test inspects
// the nodes after the call. The marking test calls the flag functions directly, skeleton flags
// first.
std::string text(const md::Model& model) {
    std::string out;
    json::JSONWriter writer(out);
    model.serialize(writer);
    return out;
}

// A separator and line break to the given depth, or a line break alone.
std::string sep(int depth) { return ", \r\n" + std::string(depth, '\t'); }
// Without a comma, this break follows an opening bracket or precedes a closing one, while sep
// stands between two members.
std::string nl(int depth) { return "\r\n" + std::string(depth, '\t'); }

TEST(TextModelWrite, SmallModelByteForByte) {
    // Floats have six decimals and a leading space where a minus sign would stand, so a list shows
    // two spaces after each comma. Integers are padded to three characters, as in "  0" and " -1".
    const std::string zero3 = "[ 0.000000,  0.000000,  0.000000]";
    const std::string identity =
        "[ 1.000000,  0.000000,  0.000000,  0.000000,  0.000000,  1.000000,  0.000000,  0.000000,  0.000000,  "
        "0.000000,  1.000000,  0.000000,  0.000000,  0.000000,  0.000000,  1.000000]";
    // Pins the white space as well as the keys. An empty "blendshapeIndices" closes at once, but
    // an empty "blendshapes" still has two line breaks between its brackets. Keys such as
    // "uvtranslation", "bones" and "children" are absent because the small model leaves them at
    // their defaults.
    const std::string expected =
        "{" + nl(1) + "\"version\": \"0.20\"" + sep(1) + "\"aabbMesh\": false" + sep(1) + "\"customAABBMin\": " + zero3 +
        sep(1) + "\"customAABBMax\": " + zero3 + sep(1) + "\"id\": \"m\"" + sep(1) + "\"meshes\": [" + nl(2) + "{" +
        nl(3) + "\"attributes\": [{" + nl(5) + "\"size\":   3" + sep(5) + "\"type\": \"GL_FLOAT\"" + sep(5) +
        "\"attribute\": \"VERTEX_ATTRIB_POSITION\"" + nl(4) + "}, {" + nl(5) + "\"size\":   2" + sep(5) +
        "\"type\": \"GL_FLOAT\"" + sep(5) + "\"attribute\": \"VERTEX_ATTRIB_TEX_COORD\"" + nl(4) + "}]" + sep(3) +
        "\"vertices\": [ 0.000000,  0.000000,  0.000000,  0.500000,  1.000000,  1.000000,  2.000000,  3.000000,  "
        "0.000000,  0.250000]" +
        sep(3) + "\"blendshapeIndices\": []" + sep(3) + "\"blendshapes\": [" + nl(4) + nl(3) + "]" + sep(3) +
        "\"parts\": [" + nl(4) + "{" + nl(5) + "\"id\": \"p\"" + sep(5) + "\"type\": \"TRIANGLES\"" + sep(5) +
        "\"indices\": [  0,   1,   1]" + sep(5) +
        "\"aabb\": [ 0.000000,  0.000000,  0.000000,  1.000000,  2.000000,  3.000000]" + nl(4) + "}" + nl(3) + "]" +
        nl(2) + "}" + nl(1) + "]" + sep(1) + "\"materials\": [" + nl(2) + "{" + nl(3) + "\"id\": \"mat\"" + sep(3) +
        "\"diffuse\": [ 0.500000,  0.500000,  0.500000]" + sep(3) + "\"textures\": [" + nl(4) + "{" + nl(5) +
        "\"id\": \"Map #0\"" + sep(5) + "\"filename\": \"a.png\"" + sep(5) + "\"type\": \"DIFFUSE\"" + sep(5) +
        "\"wrapModeU\": \"REPEAT\"" + sep(5) + "\"wrapModeV\": \"CLAMP\"" + nl(4) + "}" + nl(3) + "]" + nl(2) + "}" +
        nl(1) + "]" + sep(1) + "\"nodes\": [" + nl(2) + "{" + nl(3) + "\"id\": \"root\"" + sep(3) +
        "\"skeleton\": false" + sep(3) + "\"transform\": " + identity + sep(3) + "\"parts\": [" + nl(4) + "{" + nl(5) +
        "\"meshpartid\": \"p\"" + sep(5) + "\"materialid\": \"mat\"" + nl(4) + "}" + nl(3) + "]" + nl(2) + "}" +
        nl(1) + "]" + nl(0) + "}";
    const std::string out = text(*smallExportModel());
    EXPECT_EQ(out, expected);
    // Matching the expected text does not prove that it is valid JSON, so it is parsed too. Index
    // 9 is the last of two vertices with five floats each.
    rapidjson::Document doc;
    doc.Parse(out.c_str(), out.size());
    ASSERT_FALSE(doc.HasParseError());
    EXPECT_EQ(doc["meshes"][0]["vertices"][9].GetDouble(), 0.25);
}

// The two attribute cases have the same six writable bits. Adding 1u << 17 makes the count seven
// and the list still opens on the same line; adding 7u << 17 makes it nine and the list moves to a
// line of its own. In neither case are the extra bits written as attributes.
TEST(TextModelWrite, OptionalKeysAndEdgeCases) {
    // The change is applied to a new small model. The present strings must occur in its output and
    // the absent ones must not; many include line breaks, so they also fix the order and depth of
    // neighbouring keys.
    struct Case {
        const char* name;
        std::function<void(md::Model&)> change;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"no meshes", [](md::Model& m) { m.meshes.clear(); }, {"\"meshes\": []" + sep(1)}, {"attributes"}},
        {"bare material",
         [](md::Model& m) {
             // The value itself stays in place: clearing the flag is enough to leave the key out.
             m.materials[0]->diffuse.present = false;
             m.materials[0]->textures.clear();
         },
         {"{" + nl(3) + "\"id\": \"mat\"" + nl(2) + "}"}, {"diffuse", "textures"}},
        {"all optional values",
         [](md::Model& m) {
             md::Material& mat = *m.materials[0];
             // The emissive colour is all zeros and is still written, because having been set is
             // what counts, not the value. The expected text also fixes the key order, with
             // "diffuse" after "ambient" and "textures" last.
             mat.ambient.set({1, 1, 1}), mat.emissive.set({0, 0, 0}), mat.opacity.set({1}), mat.specular.set({1, 1, 1});
             mat.shininess.set({2}), mat.specularFactor.set({0.5f});
         },
         {"\"ambient\": [ 1.000000,  1.000000,  1.000000]" + sep(3) + "\"diffuse\"",
          "\"emissive\": [ 0.000000,  0.000000,  0.000000]" + sep(3) + "\"opacity\":  1.000000" + sep(3) +
              "\"specular\": [ 1.000000,  1.000000,  1.000000]" + sep(3) + "\"shininess\":  2.000000" + sep(3) +
              "\"specularFactor\":  0.500000" + sep(3) + "\"textures\""},
         {}},
        {"texture placement",
         [](md::Model& m) {
             // Changing one component writes the whole pair, so the untouched 0 and 1 appear as
             // well.
             m.materials[0]->textures[0]->uvtranslation[1] = 0.5f;
             m.materials[0]->textures[0]->uvscaling[0] = 2;
         },
         {"\"uvtranslation\": [ 0.000000,  0.500000]", "\"uvscaling\": [ 2.000000,  1.000000]"}, {}},
        {"six attributes on one line; bits above 16 counted, never written",
         [](md::Model& m) { m.meshes[0]->attributes.mask = 0x2 | 0x4 | 0x80 | 0x100 | 0x8000 | 0x10000 | 1u << 17; },
         {"\"attributes\": [{", "\"VERTEX_ATTRIB_BLEND_INDEX\"" + nl(4) + "}]"}, {"BLENDWEIGHT2"}},
        {"nine attributes break the line",
         [](md::Model& m) { m.meshes[0]->attributes.mask = 0x2 | 0x4 | 0x80 | 0x100 | 0x8000 | 0x10000 | 7u << 17; },
         {"\"attributes\": [" + nl(4) + "{"}, {"BLENDWEIGHT2"}},
        {"primitive names",
         [](md::Model& m) {
             // Types 2 and 9 have no name and come out as UNKNOWN.
             for (int32_t type : {0, 1, 2, 3, 5, 9}) {
                 auto part = std::make_unique<md::MeshPart>();
                 part->id = "t" + std::to_string(type);
                 part->type = type;
                 // These parts have no indices, so nothing shrinks their box and it is written
                 // inside out, with the minimum at 99999 and the maximum at -99999.
                 m.meshes[0]->parts.push_back(std::move(part));
             }
         },
         {"\"t0\"" + sep(5) + "\"type\": \"POINTS\"", "\"t1\"" + sep(5) + "\"type\": \"LINES\"",
          "\"t2\"" + sep(5) + "\"type\": \"UNKNOWN\"", "\"t3\"" + sep(5) + "\"type\": \"LINE_STRIP\"",
          "\"t5\"" + sep(5) + "\"type\": \"TRIANGLE_STRIP\"", "\"t9\"" + sep(5) + "\"type\": \"UNKNOWN\"",
          "\"aabb\": [ 99999.000000,  99999.000000,  99999.000000, -99999.000000, -99999.000000, -99999.000000]"},
         {}},
        {"blend shapes",
         [](md::Model& m) {
             md::Mesh& mesh = *m.meshes[0];
             // The index list is written with one entry per vertex. With two vertices and the
             // single pair {1, 7}, vertex 0 has no entry and gets -1, while vertex 1 gets 7.
             mesh.blendShapeVertexCount = 2;
             mesh.blendshapeIndices = {{1, 7}};
             mesh.blendshapes = {{3, {1, 2, 3, 4, 5, 6}}};
         },
         {"\"blendshapeIndices\": [ -1,   7]",
          "\"blendshapes\": [" + nl(4) + "{" + nl(5) + "\"index\":   3" + sep(5) +
              "\"vertex\": [ 1.000000,  2.000000,  3.000000,  4.000000,  5.000000,  6.000000]" + nl(4) + "}" + nl(3) +
              "]"},
         {}},
        {"uv mapping and bones",
         [](md::Model& m) {
             md::NodePart& part = *m.nodes[0]->parts[0];
             // The second channel maps nothing but still writes an empty list, which keeps the
             // position of each channel.
             part.uvMapping = {{0, 1}, {}};
             // The empty braces give a transform of zeros, not an identity matrix, as the expected
             // text shows.
             part.bones.push_back({"b", {}});
         },
         {"\"bones\": [" + nl(6) + "{" + nl(7) + "\"node\": \"b\"" + sep(7) + "\"transform\": [ 0.000000,",
          "\"uvMapping\": [[  0,   1], []]"},
         {}},
        {"compact text version", [](md::Model& m) { m.version[0] = 3; }, {"\"version\": \"3.20\"" + sep(1)}, {}},
        {"mode 7 keeps only the version", [](md::Model& m) { m.exportMode = 7; },
         {"{" + nl(1) + "\"version\": \"0.20\"" + nl(0) + "}"}, {"meshes", "aabbMesh"}},
        {"fixed box", [](md::Model& m) { m.aabbMesh = true, m.customAABBMax[2] = 5; },
         {"\"aabbMesh\": true", "\"customAABBMax\": [ 0.000000,  0.000000,  5.000000]"}, {}},
        {"child nodes", [](md::Model& m) { m.nodes[0]->children.push_back(std::make_unique<md::Node>("kid")); },
         {"\"children\": [" + nl(4) + "{" + nl(5) + "\"id\": \"kid\""}, {}},
    };
    for (const Case& c : cases) {
        // A new model for each case keeps one change from leaking into the next.
        auto model = smallExportModel();
        c.change(*model);
        const std::string out = text(*model);
        for (const std::string& s : c.present) EXPECT_NE(out.find(s), std::string::npos) << c.name << ": " << s << "\n" << out;
        for (const std::string& s : c.absent) EXPECT_EQ(out.find(s), std::string::npos) << c.name << ": " << s;
        rapidjson::Document doc;
        doc.Parse(out.c_str(), out.size());
        EXPECT_FALSE(doc.HasParseError()) << c.name;
        EXPECT_EQ(out.back(), '}') << c.name;  // nothing after the root
    }
}

TEST(TextModelWrite, SkippedMeshLeavesOneSeparator) {
    auto model = smallExportModel();
    for (const char* id : {"skipped", "second"}) {
        auto mesh = std::make_unique<md::Mesh>();
        mesh->skipExport = id == std::string("skipped");
        auto part = std::make_unique<md::MeshPart>();
        part->id = id;
        mesh->parts.push_back(std::move(part));
        // Both inserts go to position 1, so "second" pushes "skipped" to the end and the order
        // becomes original, second, skipped. A comma written after "second" would then have
        // nothing behind it, and the parse below would fail.
        model->meshes.insert(model->meshes.begin() + 1, std::move(mesh));
    }
    const std::string out = text(*model);
    rapidjson::Document doc;
    doc.Parse(out.c_str(), out.size());
    ASSERT_FALSE(doc.HasParseError()) << out;
    ASSERT_EQ(doc["meshes"].Size(), 2u);
    EXPECT_STREQ(doc["meshes"][1]["parts"][0]["id"].GetString(), "second");
    EXPECT_EQ(out.find("skipped"), std::string::npos);
}

TEST(TextModelWrite, SkeletonFlagsAndSkinBoneExport) {
    // Bones: "Bip01" (a biped bone) and "hand" (an extra bone); "ghost" is in no skeleton.
    auto model = skinnedExportModel({"hand", "Bip01", "ghost"});
    // Adds a second skeleton root, so the bone names have to be looked up under two roots.
    auto unused = std::make_unique<md::Node>("unused_root");
    auto child = std::make_unique<md::Node>("ghost");  // named by a part, so this root is a skeleton
    // The parent link has to be set by hand, because marking climbs from a bone to its ancestors
    // through it.
    child->parent = unused.get();
    unused->children.push_back(std::move(child));
    model->nodes.push_back(std::move(unused));

    // Modes 0 and 1 write every top-level node with its flag.
    std::string out = text(*model);
    rapidjson::Document doc;
    doc.Parse(out.c_str(), out.size());
    ASSERT_FALSE(doc.HasParseError());
    ASSERT_EQ(doc["nodes"].Size(), 3u);
    EXPECT_FALSE(doc["nodes"][0]["skeleton"].GetBool());
    EXPECT_TRUE(doc["nodes"][1]["skeleton"].GetBool());
    EXPECT_FALSE(doc.HasMember("skinBoneNodes"));

    // In this mode the skeleton roots leave "nodes" and move to "skinBoneNodes", cut down to what
    // the skins use.
    model->exportMode = 2;
    // The warnings are printed while the model is written, so the capture has to enclose that
    // call.
    testing::internal::CaptureStdout();
    out = text(*model);
    const std::string printed = testing::internal::GetCapturedStdout();
    // Three bones are looked up under two roots, which makes six searches. Each bone stands under
    // one root, so three searches miss, and the warnings come in the order in which the part lists
    // its bones.
    EXPECT_EQ(printed,
              "WARNING:Can not find bone(hand) in skeleton:unused_root\n"
              "WARNING:Can not find bone(Bip01) in skeleton:unused_root\n"
              "WARNING:Can not find bone(ghost) in skeleton:bone_root\n");
    // These refer to nodes of the model itself, whose flags were set by the write above.
    const md::Node& root = *model->nodes[1];
    const md::Node& bip = *root.children[0];
    const md::Node& hand = *bip.children[0];
    EXPECT_TRUE(hand.usedBySkin && hand.extraSkinBone);
    EXPECT_TRUE(bip.usedBySkin);
    // "Bip01" is both an ancestor of "hand" and a bone in its own right, and it must not end up
    // marked as extra.
    EXPECT_FALSE(bip.extraSkinBone);
    EXPECT_TRUE(root.usedBySkin && root.extraSkinBone);  // an unmarked ancestor, whatever its id
    doc.Parse(out.c_str(), out.size());
    ASSERT_FALSE(doc.HasParseError()) << out;
    ASSERT_EQ(doc["nodes"].Size(), 1u);
    EXPECT_STREQ(doc["nodes"][0]["id"].GetString(), "body");
    // "unused_root" is used too (its "ghost" bone); a root no skin uses is in neither list.
    ASSERT_EQ(doc["skinBoneNodes"].Size(), 2u);
    // This refers into doc, so it must not be used after another Parse.
    const auto& skin = doc["skinBoneNodes"][0];
    EXPECT_STREQ(skin["id"].GetString(), "bone_root");
    EXPECT_TRUE(skin["extraSkinBone"].GetBool());
    EXPECT_TRUE(skin.HasMember("transform"));
    const auto& bipNode = skin["children"][0];
    EXPECT_STREQ(bipNode["id"].GetString(), "Bip01");
    // Only extra bones carry a transform here; the biped bone is written without one, while its
    // parent and child both have theirs.
    EXPECT_FALSE(bipNode.HasMember("transform"));
    // Element 13 is the y translation of "hand", in the element order used by Mat4::translation.
    EXPECT_EQ(bipNode["children"][0]["transform"][13].GetDouble(), 4.0);

    auto lonely = skinnedExportModel({});
    // Only "Bip01" is used now. Nodes below it that no skin uses must disappear, although their
    // parent is written.
    lonely->nodes[0]->parts[0]->bones.push_back({"Bip01", {}});
    lonely->nodes[1]->children[0]->children.push_back(std::make_unique<md::Node>("unusedKid"));
    lonely->exportMode = 2;
    out = text(*lonely);
    EXPECT_EQ(out.find("unusedKid"), std::string::npos);
    EXPECT_EQ(out.find("\"hand\""), std::string::npos);
}

TEST(TextModelWrite, SkinBoneMarking) {
    auto model = skinnedExportModel({"hand"});
    md::Node& root = *model->nodes[1];
    md::Node& bip = *root.children[0];
    md::Node& hand = *bip.children[0];
    // Marking looks for bones under roots flagged as skeletons, so the flags have to be computed
    // before markSkinBones is called.
    md::computeSkeletonFlags(*model);
    ASSERT_TRUE(root.skeleton);
    ASSERT_FALSE(model->nodes[0]->skeleton);
    // An ancestor already used stops the walk and keeps its flags.
    bip.usedBySkin = true;
    md::markSkinBones(*model, {"hand", {}});
    EXPECT_TRUE(hand.usedBySkin && hand.extraSkinBone);
    EXPECT_FALSE(bip.extraSkinBone);
    // The climb ended at "Bip01", so the root above it was not reached and stays unused.
    EXPECT_FALSE(root.usedBySkin);

    // Ids by the "bip" rule, and a bone that stands under two skeleton roots.
    struct Case { const char* id; bool extra; } cases[] = {
        {"BIPED_arm", false}, {"bip", false}, {"xbip", true}, {"bi", true}, {"Bone", true}};
    // An id counts as a biped bone when it begins with "bip" in upper or lower case. "BIPED_arm"
    // and "bip" qualify; "xbip" has the letters too late, "bi" is too short and "Bone" does not
    // match, so these three are extra.
    for (const Case& c : cases) {
        md::Model two;
        for (int r = 0; r < 2; ++r) {
            auto top = std::make_unique<md::Node>("root" + std::to_string(r));
            top->skeleton = true;
            // Marking the root as used beforehand ends the climb at once, leaving the bone's own
            // flag as the thing tested.
            top->usedBySkin = true;
            auto bone = std::make_unique<md::Node>(c.id);
            bone->parent = top.get();
            top->children.push_back(std::move(bone));
            two.nodes.push_back(std::move(top));
        }
        md::markSkinBones(two, {c.id, {}});
        // The bone must be marked under both roots, so the search may not stop at the first match.
        for (const auto& top : two.nodes) {
            EXPECT_TRUE(top->children[0]->usedBySkin) << c.id;
            EXPECT_EQ(top->children[0]->extraSkinBone, c.extra) << c.id;
        }
    }
}

TEST(TextModelWrite, ReadsBackThroughTheModelReader) {
    auto model = smallExportModel();
    model->aabbMesh = true;
    // Just one component of each corner changes, so swapped corners or axes would show in the box
    // (-1, 0, 0) to (0, 2, 0).
    model->customAABBMin[0] = -1, model->customAABBMax[1] = 2;
    model->nodes[0]->transform[12] = 1.5f;
    const auto read = readModelFile(writeTempText("written.c3t", text(*model)));
    // This refers to the object owned by read, which must live as long as back is used.
    const ReadBack& back = *read;
    ASSERT_TRUE(back.loaded);
    EXPECT_EQ(back.version, "0.20");
    ASSERT_EQ(back.meshes.meshDatas.size(), 1u);
    const MeshData& mesh = *back.meshes.meshDatas[0];
    // Exact comparison works although the text has only six decimals, because values such as 0.25
    // and 0.5 lose nothing in that form.
    EXPECT_EQ(mesh.vertex, model->meshes[0]->vertices);
    ASSERT_EQ(mesh.attribs.size(), 2u);
    EXPECT_EQ(mesh.attribs[0].vertexAttrib, kAttribPosition);
    EXPECT_EQ(mesh.attribs[1].vertexAttrib, kAttribTexCoord);
    EXPECT_EQ(mesh.attribs[1].size, 2);
    // The part id returns in three places, here, in the index lists beside it and as the node's
    // subMeshId; that shared id is what ties a node to its geometry.
    EXPECT_EQ(mesh.subMeshIds, std::vector<std::string>{"p"});
    EXPECT_EQ(mesh.subMeshIndices, (std::vector<std::vector<uint16_t>>{{0, 1, 1}}));
    EXPECT_EQ(mesh.subMeshAABB, std::vector<AABB>{AABB({0, 0, 0}, {1, 2, 3})});
    EXPECT_TRUE(back.meshes.useAABBMesh);
    EXPECT_EQ(back.meshes.aabb, AABB({-1, 0, 0}, {0, 2, 0}));
    ASSERT_EQ(back.materials.materials.size(), 1u);
    const MaterialData& material = back.materials.materials[0];
    EXPECT_EQ(material.id, "mat");
    ASSERT_EQ(material.textures.size(), 1u);
    // The reader puts the model's folder in front of a bare texture name, so only the last path
    // component is compared.
    EXPECT_EQ(std::filesystem::path(material.textures[0].filename).filename(), "a.png");
    EXPECT_EQ(material.textures[0].type, kTextureDiffuse);
    EXPECT_EQ(material.textures[0].wrapS, kGLRepeat);
    EXPECT_EQ(material.textures[0].wrapT, kGLClampToEdge);
    ASSERT_EQ(back.nodes.nodes.size(), 1u);
    const NodeData& node = *back.nodes.nodes[0];
    EXPECT_EQ(node.id, "root");
    // Element 12 is the x translation set before writing; this node has no bones, and its
    // transform comes through the default read unchanged.
    EXPECT_EQ(node.transform.m[12], 1.5f);
    ASSERT_EQ(node.modelNodeDatas.size(), 1u);
    EXPECT_EQ(node.modelNodeDatas[0]->subMeshId, "p");
    EXPECT_EQ(node.modelNodeDatas[0]->materialId, "mat");
}

}  // namespace
}  // namespace engine
