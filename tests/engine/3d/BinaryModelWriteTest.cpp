// The .c3b form of export models: header and reference table byte for byte, where each offset
// points, the compact name table and short matrices, the reduced skin-bone nodes, and files read
// back through the model reader.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/3d/C3BWriter.h"
#include "tests/engine/3d/ExportFixtures.h"
#include "tests/engine/3d/ModelFixtures.h"

namespace engine {
namespace {

using namespace test3d;

std::string encode(md::Model* model, bool compact) {
    fbxconv::C3BWriter writer;
    if (model) writer.buildReferences(*model);
    std::string out;
    EXPECT_TRUE(writer.encode(compact, out));
    return out;
}

std::string asText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Reads little-endian fields of written bytes.
struct In {
    const std::string& bytes;
    size_t at = 0;
    uint32_t u32() {
        uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        at += 4;
        return v;
    }
    std::string str() {
        const uint32_t n = u32();
        std::string s = bytes.substr(at, n);
        at += n;
        return s;
    }
};

std::map<std::string, std::pair<uint32_t, uint32_t>> references(const std::string& bytes) {
    In in{bytes, 6};
    std::map<std::string, std::pair<uint32_t, uint32_t>> out;
    for (uint32_t n = in.u32(); n > 0; --n) {
        const std::string id = in.str();
        const uint32_t type = in.u32();
        out[id] = {type, in.u32()};
    }
    return out;
}

// The small model with compact records for its two vertices and a frame around them.
std::unique_ptr<md::Model> compactReady() {
    auto model = smallExportModel();
    md::Mesh& mesh = *model->meshes[0];
    mesh.uvCount = 1;
    for (size_t i = 0; i + 5 <= mesh.vertices.size(); i += 5) {
        md::CompactVertex v;
        v.position = {mesh.vertices[i], mesh.vertices[i + 1], mesh.vertices[i + 2]};
        v.u[0] = mesh.vertices[i + 3], v.v[0] = mesh.vertices[i + 4];
        mesh.compactVertices.push_back(v);
    }
    model->boundsSize = {1.5f, 2.5f, 3.5f};
    model->boundsCenter = {0.5f, 1, 1.5f};
    model->uvMin = {0, 0.25f};
    model->uvMax = {0.5f, 1};
    return model;
}

TEST(BinaryModelWrite, EmptyModelsByteForByte) {
    md::Model empty;
    // Header, a table of the model entry alone, the model header block, then the empty sections.
    auto file = [](uint8_t major, bool names) {
        Writer w;
        w.u8('C').u8('3').u8('B').u8(0).u8(major).u8(20).u32(1).str("model").u32(10).u32(27);
        w.u8(0).u32(0).u32(0);
        if (names) w.u32(0);
        return asText(w.u32(0).bytes);
    };
    EXPECT_EQ(encode(&empty, false), file(0, false));
    EXPECT_EQ(encode(&empty, true), file(3, true));
    // No model at all: the header and an empty table.
    EXPECT_EQ(encode(nullptr, false), asText(Writer().u8('C').u8('3').u8('B').u8(0).u8(0).u8(20).u32(0).bytes));
    // A fixed box makes the model header block 25 bytes.
    empty.aabbMesh = true;
    empty.customAABBMin[0] = -1, empty.customAABBMax[2] = 2;
    const std::string boxed = encode(&empty, false);
    EXPECT_EQ(boxed.substr(27), asText(Writer().u8(1).floats({-1, 0, 0, 0, 0, 2}).u32(0).u32(0).u32(0).bytes));
}

TEST(BinaryModelWrite, ReferencesPointAtTheirSections) {
    for (bool compact : {false, true}) {
        auto model = compact ? compactReady() : smallExportModel();
        model->id = std::string(200, 'x');
        model->meshes[0]->id = "shape";
        const std::string bytes = encode(model.get(), compact);
        EXPECT_EQ(bytes.substr(0, 6), std::string("C3B\0", 4) + char(compact ? 3 : 0) + char(20));
        const auto refs = references(bytes);
        ASSERT_EQ(refs.size(), 4u);
        const std::string modelId = std::string(200, 'x') + "model";
        ASSERT_TRUE(refs.count(modelId));
        EXPECT_EQ(refs.at(modelId).first, 10u);
        EXPECT_EQ(bytes[refs.at(modelId).second], 0) << "aabbMesh byte";
        EXPECT_EQ(refs.at("shapemesh").first, 34u);
        In mesh{bytes, refs.at("shapemesh").second};
        EXPECT_EQ(mesh.u32(), 1u);
        EXPECT_EQ(refs.at("matmaterial").first, 16u);
        In material{bytes, refs.at("matmaterial").second};
        EXPECT_EQ(material.u32(), 1u);
        EXPECT_EQ(material.str(), "mat");
        EXPECT_EQ(refs.at("rootnode").first, 2u);
        In node{bytes, refs.at("rootnode").second};
        if (compact) {
            EXPECT_EQ(node.u32(), 1u);  // the name table
            EXPECT_EQ(node.str(), "root");
            EXPECT_EQ(node.u32(), 1u);
        } else {
            EXPECT_EQ(node.u32(), 1u);
            EXPECT_EQ(node.str(), "root");
        }
    }
}

TEST(BinaryModelWrite, SectionEdgeCases) {
    // Every mesh skipped: count 0, no compact header and no mesh entry.
    auto skipped = compactReady();
    skipped->meshes[0]->skipExport = true;
    std::string bytes = encode(skipped.get(), true);
    auto refs = references(bytes);
    EXPECT_FALSE(refs.count("mesh"));
    In after{bytes, refs.at("mmodel").second + 1};
    EXPECT_EQ(after.u32(), 0u);
    EXPECT_EQ(after.u32(), 1u) << "materials follow at once";

    // A compact mesh with no vertex records: uint32 0 and no UV count byte before the blend shapes.
    auto bare = compactReady();
    bare->meshes[0]->compactVertices.clear();
    bytes = encode(bare.get(), true);
    refs = references(bytes);
    const size_t mesh = refs.at("mesh").second + 4 + 28;
    // vertex type, 2 attributes of 6 bytes, the vertex count 0, blend shapes 0, parts 1.
    In fields{bytes, mesh + 1 + 4 + 12};
    EXPECT_EQ(uint8_t(bytes[mesh]), 1u);
    EXPECT_EQ(fields.u32(), 0u);
    EXPECT_EQ(fields.u32(), 0u);
    EXPECT_EQ(fields.u32(), 1u);
    EXPECT_EQ(fields.str(), "p");

    // Empty part ids are written as "null".
    auto nulls = smallExportModel();
    nulls->nodes[0]->parts[0]->meshpartid.clear();
    bytes = encode(nulls.get(), false);
    In node{bytes, references(bytes).at("rootnode").second};
    node.u32(), node.str(), node.at += 1 + 64;
    EXPECT_EQ(node.u32(), 1u);
    EXPECT_EQ(node.str(), "null");
    EXPECT_EQ(node.str(), "mat");

    // Two writes in a row choose their own version bytes.
    auto twice = compactReady();
    EXPECT_EQ(encode(twice.get(), true)[4], 3);
    EXPECT_EQ(encode(twice.get(), false)[4], 0);
}

TEST(BinaryModelWrite, CompactNamesMatricesAndSkinBones) {
    auto model = skinnedExportModel({"Bip01", "spare"});
    model->nodes[1]->children[0]->children.clear();  // no "hand"
    model->nodes[0]->transform[12] = 7;
    // A second skeleton whose root alone a skin names.
    auto spare = std::make_unique<md::Node>("spare");
    spare->children.push_back(std::make_unique<md::Node>("kid"));
    model->nodes.push_back(std::move(spare));
    model->exportMode = 2;
    testing::internal::CaptureStdout();
    const std::string bytes = encode(model.get(), true);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("WARNING:Can not find bone(Bip01) in skeleton:spare\n"), std::string::npos);
    EXPECT_NE(printed.find("node mesh id:\"body\" contain part id:\"p\"!\n"), std::string::npos);
    In in{bytes, references(bytes).at("bodynode").second};
    // Names in byte order.
    ASSERT_EQ(in.u32(), 5u);
    for (const char* name : {"Bip01", "body", "bone_root", "kid", "spare"}) EXPECT_EQ(in.str(), name);
    EXPECT_EQ(in.u32(), 3u);
    const std::initializer_list<float> identity12 = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // "body": name 1, not a skeleton, 12 floats ending in the translation, two bones by index.
    Writer expected;
    expected.u16(1).u8(0).floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 0, 0}).u32(1).str("p").str("mat").u32(2);
    expected.u16(0).floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 0, 0}).u16(4).floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 0, 0});
    expected.u32(0).u32(0);
    // "bone_root" reduced: an extra bone (no biped id) with its matrix, one used child Bip01
    // (not extra, so no matrix); "spare" used by itself, written with no children.
    expected.u16(2).u8(1).u8(1).floats(identity12).u32(1).u16(0).u8(0).u8(0).u32(0);
    expected.u16(4).u8(1).u8(1).floats(identity12).u32(0);
    EXPECT_EQ(bytes.substr(in.at), asText(expected.bytes));
}

TEST(BinaryModelWrite, CodesOfNames) {
    struct Case { const char* name; int attribute; uint8_t type; } cases[] = {
        {"VERTEX_ATTRIB_POSITION", 0, 0}, {"VERTEX_ATTRIB_NORMAL", 6, 0}, {"VERTEX_ATTRIB_TEX_COORD3", 5, 0},
        {"TANGENT", 9, 0}, {"VERTEX_ATTRIB_BINORMAL", 10, 0}, {"VERTEX_ATTRIB_TEX_COORD4", -1, 0},
        {"GL_FLOAT", -1, 7}, {"GL_BYTE", -1, 1}, {"CLAMP", -1, 9}, {"GL_DOUBLE", -1, 0}};
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        EXPECT_EQ(fbxconv::attributeCode(c.name), c.attribute) << c.name;
        EXPECT_EQ(fbxconv::glTypeCode(c.name), c.type) << c.name;
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Wrong Attribute type:VERTEX_ATTRIB_TEX_COORD4"), std::string::npos);
    EXPECT_NE(printed.find("Invalid GL type:GL_DOUBLE"), std::string::npos);
}

TEST(BinaryModelWrite, FailedWritesLeaveTheFileAsItWas) {
    const std::string path = tempFolder() + "kept.c3b";
    writeTempText("kept.c3b", "old");
    // No record variant holds a box this large: the compact write is abandoned.
    auto huge = compactReady();
    huge->boundsSize = {600000, 1, 1};
    fbxconv::C3BWriter writer;
    writer.buildReferences(*huge);
    std::string reason;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(writer.write(path, true, &reason));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(reason.empty());
    // Out-of-range weights of a skinned mesh.
    auto skinned = compactReady();
    skinned->meshes[0]->attributes.mask |= 1u << md::kBlendWeightBit;
    skinned->meshes[0]->compactVertices[0].blendWeights[0] = 1;
    skinned->meshes[0]->compactVertices[1].blendWeights[0] = 1.2f;  // the correction would go below 0
    skinned->meshes[0]->compactVertices[1].blendWeights[1] = 0.1f;
    fbxconv::C3BWriter weights;
    weights.buildReferences(*skinned);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(weights.write(path, true));
    testing::internal::GetCapturedStdout();
    // A folder that does not exist.
    auto small = smallExportModel();
    fbxconv::C3BWriter plain;
    plain.buildReferences(*small);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(plain.write(tempFolder() + "missing/dir/model.c3b", false));
    testing::internal::GetCapturedStdout();
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    for (const auto& entry : std::filesystem::directory_iterator(tempFolder()))
        EXPECT_EQ(entry.path().string().find(".zqtmp"), std::string::npos) << entry.path();
}

TEST(BinaryModelWrite, ReadsBackThroughTheModelReader) {
    for (bool compact : {false, true}) {
        auto model = compact ? compactReady() : smallExportModel();
        model->nodes[0]->transform[13] = -2.5f;
        fbxconv::C3BWriter writer;
        writer.buildReferences(*model);
        const std::string path = tempFolder() + (compact ? "compact.c3b" : "plain.c3b");
        testing::internal::CaptureStdout();
        ASSERT_TRUE(writer.write(path, compact));
        testing::internal::GetCapturedStdout();
        const auto back = readModelFile(path);
        ASSERT_TRUE(back->loaded) << compact;
        EXPECT_EQ(back->version, compact ? "3.20" : "0.20");
        ASSERT_EQ(back->meshes.meshDatas.size(), 1u);
        const MeshData& mesh = *back->meshes.meshDatas[0];
        const std::vector<float>& source = model->meshes[0]->vertices;
        ASSERT_EQ(mesh.vertex.size(), source.size()) << compact;
        for (size_t i = 0; i < source.size(); ++i) {
            // Positions to a sixteenth, texture coordinates to 1/2000.
            const float step = compact ? (i % 5 < 3 ? 1.0f / 16 : 1.0f / 2000) : 0;
            EXPECT_NEAR(mesh.vertex[i], source[i], step) << compact << " " << i;
        }
        EXPECT_EQ(mesh.subMeshIds, std::vector<std::string>{"p"});
        EXPECT_EQ(mesh.subMeshIndices, (std::vector<std::vector<uint16_t>>{{0, 1, 1}}));
        EXPECT_EQ(mesh.subMeshAABB, std::vector<AABB>{AABB({0, 0, 0}, {1, 2, 3})});
        ASSERT_EQ(back->materials.materials.size(), 1u);
        const MaterialData& material = back->materials.materials[0];
        EXPECT_EQ(material.id, "mat");
        ASSERT_EQ(material.textures.size(), 1u);
        EXPECT_EQ(std::filesystem::path(material.textures[0].filename).filename(), "a.png");
        EXPECT_EQ(material.textures[0].wrapT, kGLClampToEdge);
        ASSERT_EQ(back->nodes.nodes.size(), 1u);
        EXPECT_EQ(back->nodes.nodes[0]->id, "root");
        EXPECT_EQ(back->nodes.nodes[0]->transform.m[13], -2.5f);
        EXPECT_EQ(back->nodes.nodes[0]->modelNodeDatas.at(0)->materialId, "mat");
    }
}

}  // namespace
}  // namespace engine
