// Saving plain model records as model files: the records the export builds, its refusals, and
// each file form read back through the model reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/3d/Sprite3DExport.h"
#include "tests/engine/3d/ExportFixtures.h"
#include "tests/engine/3d/ModelFixtures.h"
#include "tests/support/CutWrites.h"

namespace engine {
namespace {

using namespace test3d;

// The last field is the attribute's size in bytes, four per float: three floats give 12.
MeshVertexAttrib attrib(int kind, int size) { return {size, kGLFloat, kind, size * 4}; }

// Three vertices of position, normal and first UVs; one part "p" over them.
std::unique_ptr<MeshDatas> triangleRecords(float reach = 1) {
    // Each vertex takes eight floats: three of position, three of normal, two of UV, 24 in all.
    // The normals point along y, x and z in turn, so a mixed-up axis shows after reading back.
    auto meshes = std::make_unique<MeshDatas>();
    auto mesh = std::make_unique<MeshData>();
    mesh->attribs = {attrib(kAttribPosition, 3), attrib(kAttribNormal, 3), attrib(kAttribTexCoord, 2)};
    mesh->attribCount = 3;
    mesh->vertex = {0, 0, 0, 0, 1, 0, 0.25f, 0.5f, reach, 0, 0, 1, 0, 0, 1, 0, 0, reach, -reach, 0, 0, 1, 0.5f, 1};
    mesh->subMeshIndices = {{0, 1, 2}};
    mesh->subMeshIds = {"p"};
    // The box is set by hand to enclose the three vertices, and the export is given it as it
    // stands. Tests that need an extreme size change only this box and leave the vertices alone.
    mesh->subMeshAABB = {AABB({0, 0, -reach}, {reach, reach, 0})};
    // numIndex is the number of parts, not of indices. It is kept apart from the index, id and box
    // lists, so it must agree with their lengths; several refusal cases break just that.
    mesh->numIndex = 1;
    meshes->meshDatas.push_back(std::move(mesh));
    return meshes;
}

MaterialDatas materialRecords() {
    MaterialDatas materials;
    MaterialData material;
    material.id = "mat";
    // One path uses forward slashes and the other backslashes, and the two wrap modes are swapped
    // between the textures, so exchanging S and T would be noticed. The id "ignored" must not turn
    // up in a written file.
    material.textures.push_back({"ignored", "some/dir/tex.png", kTextureDiffuse, kGLRepeat, kGLClampToEdge});
    material.textures.push_back({"", "C:\\art\\glow.png", kTextureEmissive, kGLClampToEdge, kGLRepeat});
    materials.materials.push_back(material);
    return materials;
}

std::unique_ptr<NodeDatas> nodeRecords() {
    auto nodes = std::make_unique<NodeDatas>();
    auto node = std::make_unique<NodeData>();
    node->id = "n";
    // Element 12 is the x translation in column-major order, so the node moves by 3 along x. The
    // bind pose below likewise keeps its y offset of 1 in element 13.
    node->transform.m[12] = 3;
    auto part = std::make_unique<ModelData>();
    // The names tie the records together: "p" is the part in triangleRecords, "mat" the material
    // in materialRecords and "bone" the skeleton root added below.
    part->subMeshId = "p";
    part->materialId = "mat";
    part->bones = {"bone"};
    part->invBindPose = {Mat4::translation(0, 1, 0)};
    node->modelNodeDatas.push_back(std::move(part));
    nodes->nodes.push_back(std::move(node));
    auto bone = std::make_unique<NodeData>();
    bone->id = "bone";
    auto child = std::make_unique<NodeData>();
    child->id = "tip";
    bone->children.push_back(std::move(child));
    nodes->skeleton.push_back(std::move(bone));
    return nodes;
}

// Exports the given meshes with the fixed materials and nodes. written receives the path as
// saveToFile left it, even when the save is refused, so callers can check whether an extension was
// added.
bool save(const MeshDatas* meshes, const std::string& name, const std::string& format, bool compress,
          std::string* written = nullptr, std::string* printed = nullptr) {
    const MaterialDatas materials = materialRecords();
    const auto nodes = nodeRecords();
    std::string path = tempFolder() + name;
    // gtest allows one stdout capture at a time, so it must be closed by GetCapturedStdout before
    // another save starts.
    testing::internal::CaptureStdout();
    // With no model passed in, the nodes are built from the records; GivenNodesAndFixedBox covers
    // the other way.
    const bool ok = Sprite3DExport::saveToFile(nullptr, &materials, meshes, nodes.get(), path, format, compress);
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed) *printed = out;
    if (written) *written = path;
    return ok;
}

// Opened in binary so no line ending is translated. A file that cannot be opened reads as an empty
// string, which also fails a comparison with the expected contents.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Sprite3DExport, TextureFileNames) {
    // A forward slash wins over a backslash: "a/b\\c.png" is cut after the slash and keeps
    // "b\\c.png". Backslashes separate only when no slash is present, and a path ending in a
    // separator yields an empty name.
    struct Case { const char* path; const char* name; } cases[] = {
        {"some/dir/tex.png", "tex.png"}, {"C:\\art\\glow.png", "glow.png"}, {"a/b\\c.png", "b\\c.png"},
        {"plain.png", "plain.png"},      {"", ""},                         {"dir/", ""}};
    for (const Case& c : cases) EXPECT_EQ(Sprite3DExport::textureFileName(c.path), c.name) << c.path;
}

TEST(Sprite3DExport, EveryFormReadsBack) {
    // Either all lower or all upper case is accepted, and the extension comes out in lower case.
    // Compression turns version 0.20 into 3.20. step is the tolerance for positions, with 0 asking
    // for the exact float.
    struct Case { const char* format; bool compress; const char* extension; const char* version; float step; } cases[] = {
        {"c3t", false, ".c3t", "0.20", 1e-6f}, {"C3T", true, ".c3t", "3.20", 1e-6f},
        {"C3B", false, ".c3b", "0.20", 0},      {"c3b", true, ".c3b", "3.20", 1.0f / 16}};
    const auto records = triangleRecords();
    for (const Case& c : cases) {
        std::string path;
        // The file name carries the format and a "z" for compressed, so the four cases do not
        // write over one another.
        ASSERT_TRUE(save(records.get(), std::string("every_") + c.format + (c.compress ? "z" : ""), c.format, c.compress, &path));
        EXPECT_EQ(std::filesystem::path(path).extension(), c.extension);
        const auto back = readModelFile(path);
        ASSERT_TRUE(back->loaded) << c.format;
        EXPECT_EQ(back->version, c.version);
        const MeshData& mesh = *back->meshes.meshDatas.at(0);
        const std::vector<float>& source = records->meshDatas[0]->vertex;
        // An assertion rather than an expectation, because the loop indexes both arrays up to the
        // source's size.
        ASSERT_EQ(mesh.vertex.size(), source.size()) << c.format;
        for (size_t i = 0; i < source.size(); ++i) {
            // Compact: positions to a sixteenth, normals within a ring step, UVs to 1/2000.
            const size_t field = i % 8;
            // Fields 0 to 2 are position, 3 to 5 normal, 6 and 7 UV: float 11 is field 3, the
            // second vertex's normal x. A step of 0 asks for exact values throughout; any other
            // step applies to positions alone, with 0.06 for normals and 1/2000 for UVs.
            const float step = field < 3 ? c.step : field < 6 ? (c.step ? 0.06f : c.step) : (c.step ? 1.0f / 2000 : c.step);
            EXPECT_NEAR(mesh.vertex[i], source[i], step) << c.format << " float " << i;
        }
        EXPECT_EQ(mesh.subMeshAABB, records->meshDatas[0]->subMeshAABB);
        EXPECT_EQ(mesh.subMeshIndices, records->meshDatas[0]->subMeshIndices);
        const MaterialData& material = back->materials.materials.at(0);
        EXPECT_EQ(material.id, "mat");
        // materialRecords never sets a shininess, so 2.0 is the value an untouched record ends up
        // with after the round trip.
        EXPECT_EQ(material.shininess, 2.0f);
        ASSERT_EQ(material.textures.size(), 2u);
        // Only the last path component is compared, so a folder put in front by the reader does
        // not matter, while the source folders must be gone.
        EXPECT_EQ(std::filesystem::path(material.textures[0].filename).filename(), "tex.png");
        EXPECT_EQ(std::filesystem::path(material.textures[1].filename).filename(), "glow.png");
        EXPECT_EQ(material.textures[1].type, kTextureEmissive);
        EXPECT_EQ(material.textures[1].wrapS, kGLClampToEdge);
        EXPECT_EQ(material.textures[1].wrapT, kGLRepeat);
        ASSERT_EQ(back->nodes.nodes.size(), 1u);
        EXPECT_EQ(back->nodes.nodes[0]->id, "n");
        EXPECT_EQ(back->nodes.nodes[0]->transform.m[12], 3.0f);
        const ModelData& part = *back->nodes.nodes[0]->modelNodeDatas.at(0);
        EXPECT_EQ(part.bones, std::vector<std::string>{"bone"});
        EXPECT_EQ(part.invBindPose.at(0).m[13], 1.0f);
        ASSERT_EQ(back->nodes.skeleton.size(), 1u);
        EXPECT_EQ(back->nodes.skeleton[0]->children.at(0)->id, "tip");
    }
    // The text form names every texture "Map #0" and marks the default colours present.
    std::string path;
    ASSERT_TRUE(save(records.get(), "names", "c3t", false, &path));
    const std::string text = fileText(path);
    EXPECT_NE(text.find("\"id\": \"Map #0\""), std::string::npos);
    EXPECT_NE(text.find("\"diffuse\": [ 0.588200,  0.588200,  0.588200]"), std::string::npos);
    EXPECT_NE(text.find("\"specular\": [ 0.900000,  0.900000,  0.900000]"), std::string::npos);
    EXPECT_NE(text.find("\"opacity\":  1.000000"), std::string::npos);
    // The first texture's own id must not survive, since the written name replaces it, and no
    // specularFactor entry is expected for this material.
    EXPECT_EQ(text.find("specularFactor"), std::string::npos);
    EXPECT_EQ(text.find("ignored"), std::string::npos);
}

TEST(Sprite3DExport, RefusalsWriteNothing) {
    // Each case damages one thing in an otherwise good triangle, or only the format name, so the
    // refusal can come from nothing else. The boxes in the size cases step just over 16380 in
    // either direction: 16380.01 and -16381.
    struct Case {
        const char* name;
        std::function<void(MeshDatas&)> change;
        const char* format;
        bool compress;
    } cases[] = {
        {"trailing blank", [](MeshDatas&) {}, "c3b ", false},
        {"unknown format", [](MeshDatas&) {}, "xyz", false},
        {"mixed case", [](MeshDatas&) {}, "C3b", false},
        {"vertex size 0", [](MeshDatas& m) { m.meshDatas[0]->attribs = {attrib(kAttribPosition, 0)}; }, "c3b", true},
        {"attributes shorter than read", [](MeshDatas& m) { m.meshDatas[0]->attribs[0].size = 2; }, "c3b", true},
        {"no part", [](MeshDatas& m) { m.meshDatas[0]->numIndex = 0; }, "c3b", true},
        {"more parts than ids", [](MeshDatas& m) { m.meshDatas[0]->numIndex = 2; }, "c3t", false},
        {"more parts than boxes",
         [](MeshDatas& m) {
             // Two parts and two ids but still one box, so it is the missing box that stops this
             // export.
             m.meshDatas[0]->numIndex = 2, m.meshDatas[0]->subMeshIds.push_back("q");
         },
         "c3b", false},
        {"past the size limit", [](MeshDatas& m) { m.meshDatas[0]->subMeshAABB[0] = AABB({16370, 0, 0}, {16380.01f, 1, 1}); },
         "c3b", true},
        {"below the size limit", [](MeshDatas& m) { m.meshDatas[0]->subMeshAABB[0] = AABB({0, 0, -16381}, {1, 1, -16371}); },
         "c3b", true},
        // Inside the limit but wider than any compact record holds: the write is abandoned.
        {"wider than the compact grid", [](MeshDatas& m) { m.meshDatas[0]->subMeshAABB[0] = AABB({-16380, 0, 0}, {16380, 1, 1}); },
         "c3b", true},
    };
    for (const Case& c : cases) {
        auto records = triangleRecords();
        c.change(*records);
        // c is a reference into the array, so the pointer difference is the case's index and gives
        // each case its own files. Iterating by value would break this.
        const std::string base = std::string("refused_") + std::to_string(&c - cases);
        // Both extensions get an old file first, so the checks below notice a write to either one,
        // whichever format the case names.
        writeTempText(base + ".c3b", "old");
        writeTempText(base + ".c3t", "old");
        std::string path, printed;
        EXPECT_FALSE(save(records.get(), base, c.format, c.compress, &path, &printed)) << c.name;
        // The message is expected by the case's name, so a new case must contain "size limit" only
        // if it should print. The box from -16380 to 16380 keeps both ends within the limit but
        // spans 32760, and is refused without the message.
        const bool limit = std::string(c.name).find("size limit") != std::string::npos;
        EXPECT_EQ(printed.find("ERROR:Mesh size is too big, can not support!") != std::string::npos, limit) << c.name;
        EXPECT_EQ(fileText(tempFolder() + base + ".c3b"), "old") << c.name;
        EXPECT_EQ(fileText(tempFolder() + base + ".c3t"), "old") << c.name;
        // An unrecognised format has no extension to add, so the path must come back exactly as
        // given.
        if (Sprite3DExport::formOf(c.format) == Sprite3DExport::Form::kNone) {
            EXPECT_EQ(path, tempFolder() + base) << "the path is not extended";
        }
    }
    // The limit itself passes.
    auto edge = triangleRecords();
    // The boxes are 10 units wide at most, which keeps the compact width limit out of play and
    // tests just the value 16380 itself, once on the negative side and once on the positive.
    edge->meshDatas[0]->subMeshAABB[0] = AABB({-16380, 0, 0}, {-16370, 1, 1});
    EXPECT_TRUE(save(edge.get(), "edge_low", "c3b", true));
    edge->meshDatas[0]->subMeshAABB[0] = AABB({0, 16370, 0}, {1, 16380, 1});
    EXPECT_TRUE(save(edge.get(), "edge_high", "c3b", true));
    // An unopenable path.
    std::string missing = tempFolder() + "no/such/folder/model";
    const MaterialDatas materials = materialRecords();
    // The folder does not exist, so opening the output fails and the call returns false. The mesh
    // is one that has just been saved successfully, which leaves the path as the reason.
    EXPECT_FALSE(Sprite3DExport::saveToFile(nullptr, &materials, edge.get(), nullptr, missing, "c3t", false));
}

TEST(Sprite3DExport, AttributeOrderAndUVSets) {
    // Stored UVs first: the plain file lists position first and its floats follow the list.
    auto records = std::make_unique<MeshDatas>();
    auto mesh = std::make_unique<MeshData>();
    mesh->attribs = {attrib(kAttribTexCoord, 2), attrib(kAttribPosition, 3), attrib(kAttribTexCoord2, 2)};
    mesh->attribCount = 3;
    // Seven floats per vertex, in stored order: UV (0.25, 0.5), position (1, 2, 3), second UV
    // (0.75, 0.125). Written plainly, the first vertex becomes 1, 2, 3, 0.25, 0.5, 0.75, 0.125.
    mesh->vertex = {0.25f, 0.5f, 1, 2, 3, 0.75f, 0.125f, 0.5f, 0.25f, -1, -2, -3, 0.375f, 0.625f};
    // There are only two vertices, so the last index repeats to complete a triangle.
    mesh->subMeshIndices = {{0, 1, 1}};
    mesh->subMeshIds = {"p"};
    mesh->subMeshAABB = {AABB({-1, -2, -3}, {1, 2, 3})};
    mesh->numIndex = 1;
    records->meshDatas.push_back(std::move(mesh));
    std::string path;
    ASSERT_TRUE(save(records.get(), "ordered", "c3b", false, &path));
    auto back = readModelFile(path);
    const MeshData& plain = *back->meshes.meshDatas.at(0);
    ASSERT_EQ(plain.attribs.size(), 3u);
    EXPECT_EQ(plain.attribs[0].vertexAttrib, kAttribPosition);
    EXPECT_EQ(plain.attribs[1].vertexAttrib, kAttribTexCoord);
    EXPECT_EQ(plain.attribs[2].vertexAttrib, kAttribTexCoord2);
    EXPECT_EQ(plain.vertex, (std::vector<float>{1, 2, 3, 0.25f, 0.5f, 0.75f, 0.125f, -1, -2, -3, 0.5f, 0.25f,
                                                0.375f, 0.625f}));
    // Compact: two UV sets counted; set 0 is the first UVs, set 1 (no TEX_COORD1) stays zero and
    // the TEX_COORD2 floats are never read.
    ASSERT_TRUE(save(records.get(), "uvsets", "c3b", true, &path));
    back = readModelFile(path);
    const MeshData& compact = *back->meshes.meshDatas.at(0);
    // Two vertices of three position floats and two UV pairs make 14, so the second set takes up
    // room although its values stay zero.
    ASSERT_EQ(compact.vertex.size(), 14u);
    const float expected[14] = {1, 2, 3, 0.25f, 0.5f, 0, 0, -1, -2, -3, 0.5f, 0.25f, 0, 0};
    for (int i = 0; i < 14; ++i) EXPECT_NEAR(compact.vertex[i], expected[i], 1.0f / 16) << i;
}

TEST(Sprite3DExport, GivenNodesAndFixedBox) {
    // A model that has nodes keeps them; the records' nodes are ignored.
    auto model = std::make_unique<md::Model>();
    // Named differently from the records' "n", so the id read back tells which nodes were written.
    model->nodes.push_back(std::make_unique<md::Node>("kept"));
    auto records = triangleRecords();
    records->useAABBMesh = true;
    // Deliberately unlike the part's own box of (0, 0, -1) to (1, 1, 0), so the fixed box cannot
    // be confused with it when read back.
    records->aabb = AABB({-4, -5, -6}, {4, 5, 6});
    const auto nodes = nodeRecords();
    std::string path = tempFolder() + "given";
    testing::internal::CaptureStdout();
    // Ownership of the model passes to the export. The call is made directly because save always
    // passes a null model; a null material list is accepted too.
    ASSERT_TRUE(Sprite3DExport::saveToFile(std::move(model), nullptr, records.get(), nodes.get(), path, "c3b", false));
    testing::internal::GetCapturedStdout();
    const auto back = readModelFile(path);
    ASSERT_EQ(back->nodes.nodes.size(), 1u);
    EXPECT_EQ(back->nodes.nodes[0]->id, "kept");
    EXPECT_TRUE(back->meshes.useAABBMesh);
    EXPECT_EQ(back->meshes.aabb, AABB({-4, -5, -6}, {4, 5, 6}));
}

TEST(Sprite3DExport, ExportsOnAFullDiskOrKilledKeepTheOldModelOrWriteTheWholeNewOne) {
    for (const char* format : {"c3t", "c3b"})
        for (bool compress : {false, true}) {
            zqtest::KeptFileCase c;
            c.name = std::string(format) + (compress ? " compressed" : "");
            const std::string name = std::string("/model.") + format;
            // Puts an earlier model at the very path the export will end up with and returns it as
            // the file to watch. The extension here must match the one that saveToFile appends.
            c.prepare = [name](const std::string& folder) {
                std::ofstream(folder + name, std::ios::binary) << std::string(300, 'M') << "the model exported before";
                return folder + name;
            };
            // Builds its records afresh on every call, so no run depends on what another left
            // behind, and returns whether the export reported success. format is captured as a
            // pointer to a string literal, which stays valid.
            c.write = [name, format, compress](const std::string& folder) {
                const MaterialDatas materials = materialRecords();
                const auto meshes = triangleRecords();
                const auto nodes = nodeRecords();
                std::string path = folder + "/model";  // the format's extension is added
                return Sprite3DExport::saveToFile(nullptr, &materials, meshes.get(), nodes.get(), path, format, compress);
            };
            zqtest::expectCutWritesKeepFiles(c);
        }
}

}  // namespace
}  // namespace engine
