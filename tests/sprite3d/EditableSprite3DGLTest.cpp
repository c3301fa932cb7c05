/*
 * Builds small model files whose vertex floats follow a formula, loads them as EditableSprite3D,
 * edits one mesh by name and compares the sprite's records, kept edit lists and drawn pixels with
 * values worked out from that formula. The model helpers write the JSON, fileVertices predicts a
 * record after an edit, and the fixture loads the result through show. The tests share one rule:
 * an edit is laid over the record read from the file, not over an earlier edit, and a refused edit
 * leaves the sprite as it was. Later tests cover prepared copies, reloading, and saving as text,
 * binary and compact binary.
 */
#include <filesystem>
#include <functional>

#include "engine/3d/Mesh.h"
#include "sprite3d/EditableSprite3D.h"
#include "tests/engine/3d/ExportFixtures.h"
#include "tests/sprite3d/Sprite3DFixtures.h"

namespace engine::testing {
namespace {

// "quad": 4 vertices of position, normal, first and second UVs (float c of vertex v is
// 10v + c + 1), triangles 0 1 2 and 0 2 3. "pair": 2 vertices of position and normal
// (50 + 6v + c), one degenerate triangle.
float quadFloat(int v, int c) { return float(10 * v + c + 1); }
// Starting at 50 keeps these values clear of quadFloat's 1 to 40, so a float copied from the wrong
// mesh shows up. Vertex 1, float 2 is 50 + 6 + 2 = 58.
float pairFloat(int v, int c) { return float(50 + 6 * v + c); }

// Joins the vertices' floats into one JSON array body, vertex by vertex. std::to_string writes six
// decimals ("1.000000"), and since the values are small whole numbers they survive the trip
// through text exactly, so the tests can compare floats with EXPECT_EQ.
std::string floatList(int vertices, int width, float (*value)(int, int)) {
    std::string list;
    for (int v = 0; v < vertices; ++v)
        for (int c = 0; c < width; ++c) list += std::string(list.empty() ? "" : ", ") + std::to_string(value(v, c));
    return list;
}

// Writes the two-mesh model to a temporary file and returns what writeTempText gives back. The
// attribute sizes must add up to the widths passed to floatList: 3 + 3 + 2 + 2 = 10 for "quad" and
// 3 + 3 = 6 for "pair". Change one without the other and the reader would cut the vertices in the
// wrong places.
std::string editableModel(const std::string& name) {
    auto attrib = [](int size, const char* kind) {
        return R"({"size": )" + std::to_string(size) + R"(, "type": "GL_FLOAT", "attribute": ")" + kind + R"("})";
    };
    const std::string json =
        R"({"version": "1.10", "meshes": [{"attributes": [)" + attrib(3, "VERTEX_ATTRIB_POSITION") + ", " +
        attrib(3, "VERTEX_ATTRIB_NORMAL") + ", " + attrib(2, "VERTEX_ATTRIB_TEX_COORD") + ", " +
        attrib(2, "VERTEX_ATTRIB_TEX_COORD1") + R"(], "vertices": [)" + floatList(4, 10, quadFloat) +
        R"(], "parts": [{"id": "quad", "indices": [0, 1, 2, 0, 2, 3], "aabb": [0, 0, 0, 40, 40, 40]}]},
        {"attributes": [)" + attrib(3, "VERTEX_ATTRIB_POSITION") + ", " + attrib(3, "VERTEX_ATTRIB_NORMAL") +
        R"(], "vertices": [)" + floatList(2, 6, pairFloat) +
        R"(], "parts": [{"id": "pair", "indices": [0, 1, 1], "aabb": [0, 0, 0, 70, 70, 70]}]}],
        "materials": [{"id": "m", "textures": []}], "nodes": [)" +
        nodeJson("quad", {"quad"}) + ", " + nodeJson("pair", {"pair"}) + "]}";
    return test3d::writeTempText(name, json);
}

// The file's vertices with edit(vertex, float within the vertex, file value) put in.
std::vector<float> fileVertices(int count, int width, float (*value)(int, int),
                                const std::function<float(int v, int c, float file)>& edit) {
    // The edit callback sees every float once and returns either its file value or a replacement,
    // so a test states just the difference its edit makes.
    std::vector<float> out;
    for (int v = 0; v < count; ++v)
        for (int c = 0; c < width; ++c) out.push_back(edit(v, c, value(v, c)));
    return out;
}

class EditableSprite3DTest : public Sprite3DTest {
protected:
    // The static_cast keeps a null pointer null, so callers check the result before using it.
    EditableSprite3D* loadEditable() {
        return static_cast<EditableSprite3D*>(show(EditableSprite3D::create(editableModel("editable.c3t"))));
    }
    Mesh* mesh(EditableSprite3D* sprite, const std::string& name) { return sprite->getMeshByName(name); }
};

// One edit and the record it must leave behind. An empty input list means that attribute, or the
// indices, is not given and comes from the file.
struct EditCase {
    const char* what;
    const char* mesh;
    std::vector<float> positions, normals, firstUVs, secondUVs;
    std::vector<std::uint16_t> indices;
    // The whole expected record, edited and untouched floats interleaved as in the file: count
    // times width values.
    std::vector<float> vertices;  // the edited record's floats
    std::vector<std::uint16_t> recordIndices;
    // Floats per vertex; the record reports its vertex size in bytes, so the check multiplies by
    // 4, giving 40 for "quad" and 24 for "pair".
    int width;
};

// Runs the edits on a freshly loaded sprite per case, so no case sees another's result. The first
// case shrinks the mesh from four vertices to three and therefore has to bring its own indices,
// because the file's reach vertex 3.
TEST_F(EditableSprite3DTest, EditsRebuildTheNamedMeshFromTheFilesRecord) {
    const std::vector<EditCase> cases = {
        {"positions give three vertices, the rest from the file", "quad",
         {-1, -2, -3, -4, -5, -6, -7, -8, -9}, {}, {}, {}, {0, 2, 1},
         fileVertices(3, 10, quadFloat, [](int v, int c, float file) { return c < 3 ? -float(3 * v + c + 1) : file; }),
         {0, 2, 1}, 10},
        {"first UVs alone keep positions, normals, second UVs and indices", "quad",
         {}, {}, {0.5f, 0.25f, 1, 0, 0, 1, 0.75f, 0.125f}, {}, {},
         fileVertices(4, 10, quadFloat,
                      [](int v, int c, float file) {
                          const float uv[] = {0.5f, 0.25f, 1, 0, 0, 1, 0.75f, 0.125f};
                          // Floats 6 and 7 of a vertex are its first UV pair, so 2v + c - 6 walks
                          // the flat UV list: vertex 3, float 7 gives 6 + 7 - 6 = 7, the last
                          // entry, 0.125.
                          return c == 6 || c == 7 ? uv[2 * v + c - 6] : file;
                      }),
         {0, 1, 2, 0, 2, 3}, 10},
        {"normals alone from six floats", "pair", {}, {0, 0, 1, 0, 1, 0}, {}, {}, {},
         fileVertices(2, 6, pairFloat,
                      [](int v, int c, float file) { return c >= 3 ? float(v == 0 ? c == 5 : c == 4) : file; }),
         {0, 1, 1}, 6},
    };
    for (const EditCase& edit : cases) {
        SCOPED_TRACE(edit.what);
        EditableSprite3D* sprite = loadEditable();
        ASSERT_NE(sprite, nullptr);
        // The first argument is a list the sprite keeps as handed over, checked below through
        // getEditVertices; it is empty in the cases that give no positions.
        std::vector<float> all = edit.positions;
        ASSERT_TRUE(sprite->editMeshData(all, edit.positions, edit.normals, edit.firstUVs, edit.secondUVs,
                                         edit.indices, edit.mesh));
        const MeshDatas* records = sprite->getMeshDatas();
        // The file has two records, but after an edit the sprite's set holds the edited mesh's
        // alone, so it sits at index 0 even for "pair".
        ASSERT_EQ(records->meshDatas.size(), 1u);
        const MeshData& record = *records->meshDatas[0];
        EXPECT_EQ(record.vertex, edit.vertices);
        EXPECT_EQ(record.getPerVertexSize(), edit.width * 4);
        EXPECT_EQ(record.subMeshIds, std::vector<std::string>{edit.mesh});
        ASSERT_EQ(record.subMeshIndices.size(), 1u);
        EXPECT_EQ(record.subMeshIndices[0], edit.recordIndices);
        EXPECT_EQ(mesh(sprite, edit.mesh)->getIndexCountSync(), int(edit.recordIndices.size()));
        // The kept edit lists are keyed by the mesh's current vertex data, so the key is fetched
        // after the edit.
        const MeshVertexData* data = mesh(sprite, edit.mesh)->getMeshIndexData()->getMeshVertexData();
        EXPECT_EQ(sprite->getEditVertices().at(data), all);
        // Without indices the kept lists stay the file's.
        const std::vector<std::uint16_t> kept =
            edit.indices.empty() ? edit.recordIndices : edit.indices;
        EXPECT_EQ(sprite->getEditIndices().at(data), EditableSprite3D::IndexLists{kept});
    }
}

// Sends bad edits to one sprite in turn, so that a trace left by any of them would also show in
// the later rounds. Each must return false and leave records, kept lists and the drawn index count
// alone.
TEST_F(EditableSprite3DTest, RefusedEditsChangeNothing) {
    struct Refusal {
        const char* what;
        const char* mesh;
        std::vector<float> positions, firstUVs;
        std::vector<std::uint16_t> indices;
    };
    // The limits with their numbers: 4 floats are not a multiple of 3; 4 UV floats cover 2 of 4
    // vertices; index 4 is one past the last vertex, 3; and 9 position floats make 3 vertices
    // while the file's indices still name vertex 3.
    const std::vector<Refusal> refusals = {
        {"no mesh of that name", "cube", {1, 2, 3}, {}, {0}},
        {"positions not whole vertices", "quad", {1, 2, 3, 4}, {}, {}},
        {"UVs for fewer vertices than the mesh has", "quad", {}, {0, 0, 1, 1}, {}},
        {"an index past the vertices", "quad", {}, {0, 0, 1, 1, 0, 1, 1, 0}, {0, 1, 4}},
        {"three vertices under the file's indices that reach vertex 3", "quad", {0, 0, 0, 1, 1, 1, 2, 2, 2}, {}, {}},
    };
    EditableSprite3D* sprite = loadEditable();
    ASSERT_NE(sprite, nullptr);
    // The pointer itself is compared later: a refused edit must not even swap in an equal set of
    // records.
    const MeshDatas* file = sprite->getMeshDatas();
    ASSERT_EQ(file->meshDatas.size(), 2u);
    // Plain auto copies both maps here, so the later comparisons are against the state before the
    // edits and not against the sprite's live maps.
    const auto keptIndices = sprite->getEditIndices();
    const auto keptVertices = sprite->getEditVertices();
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        EXPECT_FALSE(sprite->editMeshData(refusal.positions, refusal.positions, {}, refusal.firstUVs, {},
                                          refusal.indices, refusal.mesh));
        EXPECT_EQ(sprite->getMeshDatas(), file);
        EXPECT_EQ(sprite->getEditIndices(), keptIndices);
        EXPECT_EQ(sprite->getEditVertices(), keptVertices);
        EXPECT_EQ(mesh(sprite, "quad")->getIndexCountSync(), 6);
    }
}

// Edits positions, then first UVs, and expects the second record to carry the file's positions
// again. Were edits to build on each other, vertex 0 would start with 0, 0, 0 instead of 1, 2, 3.
TEST_F(EditableSprite3DTest, EveryEditStartsFromTheFile) {
    EditableSprite3D* sprite = loadEditable();
    ASSERT_NE(sprite, nullptr);
    // Four vertices, so the file's indices, which go up to 3, still fit and none need to be given.
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    ASSERT_TRUE(sprite->editMeshData(positions, positions, {}, {}, {}, {}, "quad"));
    const std::vector<float> uvs = {9, 9, 9, 9, 9, 9, 9, 9};
    ASSERT_TRUE(sprite->editMeshData(uvs, {}, {}, uvs, {}, {}, "quad"));
    EXPECT_EQ(sprite->getMeshDatas()->meshDatas[0]->vertex,
              fileVertices(4, 10, quadFloat, [](int, int c, float file) { return c == 6 || c == 7 ? 9.0f : file; }));
}

// Checks by pixels that the edit reaches the render side and not just the records.
TEST_F(EditableSprite3DTest, TheEditedMeshDrawsItsNewGeometry) {
    const std::string png = writeSolidPng("edited.png", 4, 4, 200, 100, 50);
    const std::string path =
        writeModel("edited.c3t", {nodeJsonList({nodeJson("box", {"a"})}), materialJson(textureJson(png, "DIFFUSE"))});
    auto* cube = static_cast<EditableSprite3D*>(show(EditableSprite3D::create(path)));
    ASSERT_NE(cube, nullptr);
    cube->enableCheckAABBVisible(false, false);
    // These two samples before the edit, textured centre and black right side, are what make the
    // swapped result afterwards proof of the move.
    EXPECT_TRUE(near(frameAt(), 200 / 255.0f, 100 / 255.0f, 50 / 255.0f));
    EXPECT_TRUE(near(frameAt(0.75f, 0), 0, 0, 0));
    // Moved 0.6 to the right: the centre empties and the right side fills.
    std::vector<float> positions = cubeArrays().positions;
    // Positions are packed x, y, z, so a stride of 3 touches the x values alone.
    for (std::size_t i = 0; i < positions.size(); i += 3) positions[i] += 0.6f;
    ASSERT_TRUE(cube->editMeshData(positions, positions, {}, {}, {}, {}, "box"));
    EXPECT_TRUE(near(frameAt(), 0, 0, 0));
    EXPECT_TRUE(near(frameAt(0.75f, 0), 200 / 255.0f, 100 / 255.0f, 50 / 255.0f));
}

// Asks twice for prepared records with a transform on each node and compares both results with the
// stored ones.
TEST_F(EditableSprite3DTest, PreparedRecordsAreACopyInTheSkinnedNodesSpace) {
    EditableSprite3D* sprite = loadEditable();
    ASSERT_NE(sprite, nullptr);
    NodeDatas nodes;
    for (const char* id : {"quad", "pair"}) {
        auto node = std::make_unique<NodeData>();
        node->id = id;
        // Scaling acts first, then the move: x = 50 becomes 50 * 2 + 100 = 200, while y = 51
        // becomes 102. The normal's first float, 53, becomes 26.5.
        node->transform = Mat4::translation(100, 0, 0) * Mat4::scale(2, 2, 2);
        node->modelNodeDatas.push_back(std::make_unique<ModelData>());
        nodes.nodes.push_back(std::move(node));
    }
    const std::unique_ptr<MeshDatas> first = sprite->prepareMeshData(&nodes);
    // A second call catches a transform applied to the stored records in place, which would give
    // 200 * 2 + 100 = 500 for the first x.
    const std::unique_ptr<MeshDatas> second = sprite->prepareMeshData(&nodes);
    ASSERT_TRUE(first && second);
    const std::vector<float>& moved = first->meshDatas[1]->vertex;
    // Positions scaled and moved; normals by the inverse transpose: halved, not moved.
    EXPECT_EQ(moved, (std::vector<float>{200, 102, 104, 26.5f, 27, 27.5f, 212, 114, 116, 29.5f, 30, 30.5f}));
    EXPECT_EQ(second->meshDatas[1]->vertex, moved);
    EXPECT_EQ(sprite->getMeshDatas()->meshDatas[1]->vertex, fileVertices(2, 6, pairFloat, [](int, int, float f) { return f; }));
    // Without nodes there is no transform to apply, and the vertices come out as the file has
    // them.
    EXPECT_EQ(sprite->prepareMeshData(nullptr)->meshDatas[0]->vertex,
              fileVertices(4, 10, quadFloat, [](int, int, float f) { return f; }));
}

// Covers the states around loading: a missing file gives no sprite, a sprite created without a
// file has no records to return or prepare, and loading again on the same sprite drops an earlier
// edit.
TEST_F(EditableSprite3DTest, LoadFailureAndReloadClearEdits) {
    EXPECT_EQ(EditableSprite3D::create(test3d::tempFolder() + "/missing.c3t"), nullptr);
    EditableSprite3D* empty = static_cast<EditableSprite3D*>(show(EditableSprite3D::create()));
    EXPECT_EQ(empty->getMeshDatas(), nullptr);
    EXPECT_EQ(empty->prepareMeshData(nullptr), nullptr);
    EXPECT_EQ(empty->getSourcePath(), "");

    EditableSprite3D* sprite = loadEditable();
    ASSERT_NE(sprite, nullptr);
    const std::vector<float> normals = {0, 0, 1, 0, 1, 0};
    ASSERT_TRUE(sprite->editMeshData(normals, {}, normals, {}, {}, {}, "pair"));
    // A copy of the path, so the argument stays intact whatever initWithFile does to the sprite's
    // own.
    const std::string path = sprite->getSourcePath();
    ASSERT_TRUE(sprite->initWithFile(path));
    // The new vertex datas alone, and the file's records again.
    EXPECT_EQ(sprite->getEditVertices().size(), 2u);
    for (const MeshVertexData* data : sprite->getMeshVertexDatas()) EXPECT_EQ(sprite->getEditVertices().count(data), 1u);
    ASSERT_EQ(sprite->getMeshDatas()->meshDatas.size(), 2u);
    EXPECT_EQ(sprite->getMeshDatas()->meshDatas[1]->vertex,
              fileVertices(2, 6, pairFloat, [](int, int, float f) { return f; }));
    EXPECT_NE(Sprite3DCache::getInstance()->getSpriteData(path), nullptr);
}

// Saves an edited cube as text, binary and compact binary, reads the files back and compares them
// with the edited record, then draws one of them.
TEST_F(EditableSprite3DTest, SavesTheEditedModelInEveryForm) {
    const std::string png = writeSolidPng("saved.png", 4, 4, 200, 100, 50);
    ModelText model;
    model.nodes = nodeJsonList({nodeJson("box", {"a"})});
    model.materials = materialJson(textureJson(png, "DIFFUSE", "REPEAT"), 0.75f);
    const std::string path = writeModel("tosave.c3t", model);
    auto* cube = static_cast<EditableSprite3D*>(show(EditableSprite3D::create(path)));
    ASSERT_NE(cube, nullptr);
    std::vector<float> positions = cubeArrays().positions;
    for (std::size_t i = 0; i < positions.size(); i += 3) positions[i] += 0.6f;
    ASSERT_TRUE(cube->editMeshData(positions, positions, {}, {}, {}, {}, "box"));
    // A reference into the sprite's current record, so no edit or reload may come between here and
    // the comparisons that use it.
    const std::vector<float>& edited = cube->getMeshDatas()->meshDatas[0]->vertex;

    struct Case { const char* format; bool compress; const char* extension; } cases[] = {
        {"c3t", false, ".c3t"}, {"C3B", false, ".c3b"}, {"c3b", true, ".c3b"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format + std::string(c.compress ? " compact" : ""));
        // The added "z" keeps the compact file apart from the plain binary one even on a file
        // system that ignores case. saveToFile appends the lower-case extension itself.
        const std::string out = test3d::tempFolder() + "saved_" + c.format + (c.compress ? "z" : "");
        ASSERT_TRUE(cube->saveToFile(out, c.format, c.compress));
        const auto back = test3d::readModelFile(out + c.extension);
        ASSERT_TRUE(back->loaded);
        const std::vector<float>& vertex = back->meshes.meshDatas.at(0)->vertex;
        ASSERT_EQ(vertex.size(), edited.size());
        // A cube vertex has 8 floats: position 0 to 2, normal 3 to 5, UV 6 and 7. Float 13 has
        // remainder 5, a normal, and gets the 0.06 tolerance in the compact form.
        for (std::size_t i = 0; i < vertex.size(); ++i) {
            // Compact: positions to a sixteenth, normals within a ring step, UVs to 1/2000.
            const float step = !c.compress ? 1e-6f : i % 8 < 3 ? 1.0f / 16 : i % 8 < 6 ? 0.06f : 1.0f / 2000;
            ASSERT_NEAR(vertex[i], edited[i], step) << i;
        }
        const MaterialData& material = back->materials.materials.at(0);
        EXPECT_EQ(material.id, "m");
        // 0.75 is exact in binary, so even the text form must return it without rounding.
        EXPECT_EQ(material.specularFactor, 0.75f);
        ASSERT_EQ(material.textures.size(), 1u);
        // Compares the last path component; the folder part is left open.
        EXPECT_EQ(std::filesystem::path(material.textures[0].filename).filename(), "saved.png");
        EXPECT_EQ(material.textures[0].type, kTextureDiffuse);
        EXPECT_EQ(material.textures[0].wrapS, kGLRepeat);  // read from the texture's render twin
        ASSERT_EQ(back->nodes.nodes.size(), 1u);
        EXPECT_EQ(back->nodes.nodes[0]->id, "box");
        EXPECT_EQ(back->nodes.nodes[0]->modelNodeDatas.at(0)->materialId, "m");
    }
    // The saved file draws the edited cube: the centre empty, the right side textured.
    cube->setVisible(false);
    auto* saved = show(EditableSprite3D::create(test3d::tempFolder() + "saved_c3t.c3t"));
    ASSERT_NE(saved, nullptr);
    saved->enableCheckAABBVisible(false, false);
    EXPECT_TRUE(near(frameAt(), 0, 0, 0));
    EXPECT_TRUE(near(frameAt(0.75f, 0), 200 / 255.0f, 100 / 255.0f, 50 / 255.0f));

    // A transparent mesh's diffuse texture is exported a second time as its transparency map.
    cube->getMeshes()[0]->setTransparent(true);
    const std::string transparent = test3d::tempFolder() + "saved_transparent";
    ASSERT_TRUE(cube->saveToFile(transparent, "c3t", false));
    const auto back = test3d::readModelFile(transparent + ".c3t");
    const MaterialData& material = back->materials.materials.at(0);
    ASSERT_EQ(material.textures.size(), 2u);
    EXPECT_EQ(material.textures[1].type, kTextureTransparency);
    EXPECT_EQ(material.textures[1].filename, material.textures[0].filename);

    // Refused formats write nothing and leave the path as it was.
    for (const char* format : {"c3b ", "xyz", "C3t"}) {
        // format[1] is a char, which to_string takes as an integer, so "xyz" gives "refused_121".
        // This keeps the trailing space of the first format out of the file name.
        const std::string refused = test3d::tempFolder() + "refused_" + std::to_string(format[1]);
        EXPECT_FALSE(cube->saveToFile(refused, format, false)) << format;
        // The empty extension also catches a file written under the bare path.
        for (const char* extension : {".c3t", ".c3b", ""}) EXPECT_FALSE(std::filesystem::exists(refused + extension));
    }
}

}  // namespace
}  // namespace engine::testing
