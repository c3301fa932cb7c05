// Mesh vertex and index data on the game side, with the records they write checked as bytes
// (no render thread: render tasks run when the test flushes, the records never run).
#include <gtest/gtest.h>

#include <cstring>

#include "engine/3d/MeshVertexData.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/ThreadTaskManager.h"
#include "tests/engine/3d/MeshFixtures.h"
#include "tests/support/CapturedErrors.h"

namespace engine::testing {
namespace {

// Builds, edits and morphs mesh vertex data, then checks the records written to the command buffer
// as well as the game-side object and its render-side twin. Creation fills the twin at once, while
// an edit changes the game side immediately and the twin's lists only when the render queue is
// flushed. Sub-meshes are packed in order into shared index buffers, and blend shapes send the
// whole vertex buffer again. The records pile up in one buffer, so a test notes the used size
// before a step and reads from there.
constexpr unsigned kStatic = 0x88E4, kDynamic = 0x88E8;

// The index counts floats, not bytes or vertices, so callers multiply by the floats per vertex.
// memcpy is used because the payload in the command stream need not be aligned for a float.
float payloadFloat(const SeenRecord& record, std::size_t index) {
    float value;
    std::memcpy(&value, record.payload + index * sizeof(float), sizeof value);
    return value;
}

class MeshVertexDataTest : public ::testing::Test {
protected:
    // The data is released before the flush, so that tasks posted by the releases run within the
    // same test.
    void TearDown() override {
        for (MeshVertexData* data : made) data->release();
        ThreadTaskManager::getInstance()->flushRenderThread();
    }
    // Returns null when creation is refused and keeps nothing in that case. Otherwise the data
    // holds an extra reference until TearDown.
    MeshVertexData* make(const MeshData& mesh) {
        MeshVertexData* data = MeshVertexData::create(mesh, commands);
        if (data) data->retain(), made.push_back(data);
        return data;
    }

    ZQCommandBuffer commands{"mesh test", 1u << 20};
    std::vector<MeshVertexData*> made;
};

// One packing case: the index counts of the sub-meshes and how they should be spread over buffers.
// The first three lists have an entry per sub-mesh, the last one an entry per buffer.
struct Grouping {
    std::vector<int> counts;
    std::vector<int> bufferOfSubMesh;  // which index buffer (in creation order) each sub-mesh shares
    // Offsets are in bytes from the start of the shared buffer, at two bytes per index: 30000
    // indices put the next sub-mesh at 60000.
    std::vector<int> byteOffsets;
    // Totals are in indices, not bytes.
    std::vector<int> bufferTotals;
};

TEST_F(MeshVertexDataTest, SubMeshesShareIndexBuffersOfAtMost65535Indices) {
    // A sub-mesh joins the current buffer while the sum stays within 65535. 30000 + 30000 fits,
    // but another 10000 would make 70000, so the third starts a new buffer at offset 0. The next
    // two cases sit on the limit: 65535 + 1 splits and 65534 + 1 does not.
    const Grouping cases[] = {
        {{30000, 30000, 10000}, {0, 0, 1}, {0, 60000, 0}, {60000, 10000}},
        {{65535, 1}, {0, 1}, {0, 0}, {65535, 1}},
        {{65534, 1}, {0, 0}, {0, 131068}, {65535}},
        {{3, 6}, {0, 0}, {0, 6}, {9}},
    };
    for (const Grouping& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.counts));
        const std::uint32_t start = commands.getUsedSize();
        MeshVertexData* data = make(meshOf(8, c.counts));
        ASSERT_NE(data, nullptr);
        MeshVertexDataProxy* twin = data->getProxy();
        ASSERT_EQ(twin->getMeshIndexDataCount(), int(c.counts.size()));

        const std::vector<SeenRecord> records = meshRecordsIn(commands, start);
        // Two records for the vertex buffer come first, then an init and a fill for each index
        // buffer. The first case has two index buffers and so 2 + 2 * 2 = 6 records.
        ASSERT_EQ(records.size(), 2 + 2 * c.bufferTotals.size());
        EXPECT_EQ(records[0].id, 46);
        EXPECT_EQ(records[1].id, 47);
        EXPECT_EQ(records[1].buffer, twin->getVertexBuffer());
        EXPECT_EQ(records[1].count, 8);
        EXPECT_EQ(records[1].usage, kStatic);
        // Vertex i of the fixture mesh lies at (i, 2i, 3i), with three floats each. Float 3 * 7 +
        // 1 = 22 is therefore vertex 7's y, 14.
        EXPECT_EQ(payloadFloat(records[1], 3 * 7 + 1), 14.0f) << "vertex 7's y";
        for (const SeenRecord& record : records) EXPECT_EQ(record.flag, 1) << record.id;

        std::vector<const void*> buffers;
        for (std::size_t g = 0; g < c.bufferTotals.size(); ++g) {
            const SeenRecord& init = records[2 + 2 * g];
            const SeenRecord& fill = records[3 + 2 * g];
            EXPECT_EQ(init.id, 48);
            EXPECT_EQ(fill.id, 49);
            EXPECT_EQ(fill.buffer, init.buffer);
            // A single fill carries the whole group, so its count is the sum over the sub-meshes
            // that share the buffer.
            EXPECT_EQ(fill.count, c.bufferTotals[g]);
            EXPECT_EQ(fill.first, 0);
            buffers.push_back(fill.buffer);
        }
        for (std::size_t i = 0; i < c.counts.size(); ++i) {
            MeshIndexDataProxy* index = twin->getMeshIndexDataByIndex(int(i));
            // The buffers were collected in creation order, which is what bufferOfSubMesh refers
            // to.
            EXPECT_EQ(index->getIndexBuffer(), buffers[std::size_t(c.bufferOfSubMesh[i])]) << i;
            EXPECT_EQ(index->getIndexCount(), c.counts[i]) << i;
            EXPECT_EQ(index->getByteOffset(), c.byteOffsets[i]) << i;
            EXPECT_EQ(index->getPrimitiveType(), 4u);
            EXPECT_EQ(index->getVertexBuffer(), twin->getVertexBuffer());
        }
        // Each sub-mesh of a group holds the shared buffer once.
        EXPECT_EQ(twin->getMeshIndexDataByIndex(0)->getIndexBuffer()->getReferenceCount(),
                  std::count(c.bufferOfSubMesh.begin(), c.bufferOfSubMesh.end(), 0));
    }
}

TEST_F(MeshVertexDataTest, TheSecondSubMeshsIndicesFollowTheFirstsInTheSharedPayload) {
    MeshData mesh = meshOf(8, {2, 3});
    mesh.subMeshIndices = {{7, 6}, {1, 2, 3}};
    ASSERT_NE(make(mesh), nullptr);
    // The last record is the fill of the only index buffer, since 2 + 3 indices fit in one. It is
    // copied because the vector it comes from is a temporary.
    const SeenRecord fill = meshRecordsIn(commands).back();
    // The indices are 16 bits wide, so five of them take 10 bytes. The first sub-mesh's two come
    // first and the second's three follow without a gap.
    std::uint16_t indices[5];
    std::memcpy(indices, fill.payload, sizeof indices);
    EXPECT_EQ(std::vector<std::uint16_t>(indices, indices + 5), (std::vector<std::uint16_t>{7, 6, 1, 2, 3}));
}

TEST_F(MeshVertexDataTest, UnbuildableMeshesAreRefusedWithTheTwinsError) {
    MeshData noAttributes = meshOf(4, {3});
    noAttributes.attribs.clear();
    MeshData shortOfAVertex = meshOf(4, {3});
    // Two floats are left where one position needs three, so not even one vertex is complete.
    shortOfAVertex.vertex.resize(2);
    MeshData halfFloatSize = meshOf(4, {3});
    // Two bytes per vertex are less than one four-byte float, so a vertex holds no whole float.
    halfFloatSize.attribs = {{1, kGLUnsignedByte, kAttribPosition, 2}};
    MeshData blendPointOutside = meshOf(4, {3});
    // With four vertices the valid numbers are 0 to 3, so 4 is the first one outside.
    blendPointOutside.blendShapeIndices = {0, 4};
    // Six floats cover both mapped points, so the shape itself is long enough and only the vertex
    // number 4 is at fault.
    blendPointOutside.blendShapes = {{{1, std::vector<float>(6, 1.0f)}}};
    const struct {
        const char* what;
        MeshData mesh;
    } cases[] = {
        {"no attributes", noAttributes},
        {"fewer floats than a vertex", shortOfAVertex},
        {"vertex smaller than a float", halfFloatSize},
        {"first sub-mesh over 65535 indices", meshOf(4, {70000, 3})},
        {"sub-meshes without indices", meshOf(4, {0, 0})},
        {"blend point past the vertices", blendPointOutside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case makes the count of 1 below mean one message per refusal, not
        // a running total.
        CapturedErrors errors;
        EXPECT_EQ(make(c.mesh), nullptr);
        EXPECT_EQ(errors.count("MeshVertexDataProxy init failed"), 1);
    }
}

TEST_F(MeshVertexDataTest, IdsLookupsAndBoxes) {
    MeshData mesh = meshOf(6, {2, 2, 2});
    // The second sub-mesh names vertices 4 and 5, which lie at (4, 8, 12) and (5, 10, 15). Those
    // two points are the corners of the box expected for it below.
    mesh.subMeshIndices = {{0, 1}, {4, 5}, {2, 3}};
    mesh.subMeshIds = {"a", "a"};
    MeshVertexData* data = make(mesh);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getMeshIndexDataById("a"), data->getMeshIndexDataByIndex(0)) << "the first of equal ids";
    EXPECT_EQ(data->getMeshIndexDataById(""), data->getMeshIndexDataByIndex(2)) << "a missing id is empty";
    // Ids are matched with regard to case, so "A" does not find "a".
    EXPECT_EQ(data->getMeshIndexDataById("A"), nullptr);
    EXPECT_EQ(data->getMeshIndexDataByIndex(2)->getMeshVertexData(), data);
    MeshVertexDataProxy* twin = data->getProxy();
    EXPECT_EQ(twin->getMeshIndexDataProxyById("a"), twin->getMeshIndexDataByIndex(0));
    EXPECT_EQ(twin->getMeshIndexDataProxyById(""), twin->getMeshIndexDataByIndex(2));
    EXPECT_EQ(twin->getMeshIndexDataProxyById("b"), nullptr);
    // Two boxes for three sub-meshes: all three come from the vertices each names.
    EXPECT_EQ(data->getMeshIndexDataByIndex(1)->getAABB(), AABB({4, 8, 12}, {5, 10, 15}));

    // With one box per sub-mesh the given ones are used as they are. The third sub-mesh's vertices
    // 2 and 3 would give (2, 4, 6) to (3, 6, 9), so the result cannot have been computed from
    // them.
    mesh.subMeshAABB = {AABB({-1, -1, -1}, {1, 1, 1}), AABB({0, 0, 0}, {2, 2, 2}), AABB({7, 7, 7}, {8, 8, 8})};
    MeshVertexData* given = make(mesh);
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->getMeshIndexDataByIndex(2)->getAABB(), AABB({7, 7, 7}, {8, 8, 8}));
}

TEST_F(MeshVertexDataTest, NormalsSetTheFlagAndAttributeLookupsSeeTheList) {
    MeshVertexData* plain = make(meshOf(3, {3}));
    MeshVertexData* lit = make(meshOf(3, {3}, true));
    ASSERT_TRUE(plain && lit);
    EXPECT_FALSE(plain->hasNormal());
    EXPECT_TRUE(lit->hasNormal());
    EXPECT_TRUE(lit->getProxy()->hasVertexAttrib(kAttribNormal));
    EXPECT_FALSE(plain->getProxy()->hasVertexAttrib(kAttribNormal));
    EXPECT_EQ(lit->getProxy()->getVertexAttribCount(), 2);
    lit->editMeshData(meshOf(3, {3}), commands);
    // The twin's attribute list changes only when the edit's task runs, so the last check needs
    // this flush.
    ThreadTaskManager::getInstance()->flushRenderThread();
    // The two answers may differ after an edit: hasNormal keeps what an earlier mesh set, while
    // the twin's lookup sees the current attribute list.
    EXPECT_TRUE(lit->hasNormal()) << "nothing sets the flag back";
    EXPECT_FALSE(lit->getProxy()->hasVertexAttrib(kAttribNormal));
}

TEST_F(MeshVertexDataTest, AnEditReplacesBothSidesAndTheTwinsListAfterItsTask) {
    MeshData before = meshOf(4, {3});
    before.subMeshIds = {"old"};
    MeshVertexData* data = make(before);
    ASSERT_NE(data, nullptr);
    MeshIndexData* oldIndex = data->getMeshIndexDataById("old");
    // The edit drops the old entry from the data, so without this reference the later getId call
    // could read a freed object.
    oldIndex->retain();  // as a mesh drawing it would
    // Only the address is used later, in a comparison; nothing is read through this pointer after
    // the edit.
    VertexBuffer* oldBuffer = data->getProxy()->getVertexBuffer();

    MeshData after = meshOf(5, {6, 3});
    after.subMeshIds = {"new", "other"};
    const std::uint32_t start = commands.getUsedSize();
    data->editMeshData(after, commands);
    // The game side answers for the new mesh as soon as the call returns, before any flush, while
    // the twin still finds "old" a few lines below.
    EXPECT_EQ(data->getMeshIndexDataById("old"), nullptr);
    ASSERT_NE(data->getMeshIndexDataById("new"), nullptr);
    EXPECT_EQ(oldIndex->getId(), "old") << "a holder keeps the old entry";
    EXPECT_EQ(data->getKeptVertices(), after.vertex) << "an edit keeps a copy";
    EXPECT_NE(data->getProxy()->getMeshIndexDataProxyById("old"), nullptr) << "the twin changes by its task";

    std::vector<int> ids;
    for (const SeenRecord& record : meshRecordsIn(commands, start)) ids.push_back(record.id);
    // 6 + 3 indices fit in one buffer, so the edit writes one vertex pair and one index pair of
    // records, in the same order as creation.
    EXPECT_EQ(ids, (std::vector<int>{46, 47, 48, 49}));

    ThreadTaskManager::getInstance()->flushRenderThread();
    MeshVertexDataProxy* twin = data->getProxy();
    EXPECT_EQ(twin->getMeshIndexDataProxyById("old"), nullptr);
    ASSERT_NE(twin->getMeshIndexDataProxyById("other"), nullptr);
    // "other" starts after the six indices of "new", at 6 * 2 = 12 bytes.
    EXPECT_EQ(twin->getMeshIndexDataProxyById("other")->getByteOffset(), 12);
    EXPECT_NE(twin->getVertexBuffer(), oldBuffer);
    EXPECT_EQ(twin->getVertexBuffer()->getVertexNumber(), 5);
    oldIndex->release();
}

TEST_F(MeshVertexDataTest, BlendShapesMoveOnlyMappedPositionsInAWholeBufferDynamicUpload) {
    MeshData mesh = meshOf(5, {3}, true);
    // Point 0 moves vertex 3 to 2.0 above its base y; point 1 maps to nothing; point 2 names
    // vertex 1 in channel 1 only.
    mesh.blendShapeIndices = {3, 0xFFFF, 1};
    // Shapes hold target positions, and a weight scales the distance from the base. Vertex 3
    // starts at (3, 6, 9): channel 1 at 0.5 gives y = 6 + 0.5 * (8 - 6) = 7, and channel 2 at 0.25
    // gives z = 9 + 0.25 * (19 - 9) = 11.5. The 100s belong to the unmapped point and must not
    // turn up anywhere.
    mesh.blendShapes = {{{1, {3, 8, 9, 100, 100, 100, 1, 2, 3}}, {2, {3, 6, 19, 0, 0, 0, 1, 2, 3}}}};
    MeshVertexData* data = make(mesh);
    ASSERT_NE(data, nullptr);

    // The cases run in order on the same data. The empty weights come after two that moved vertex
    // 3 and must bring it back to its base, so each call starts from the base and not from the
    // last result. Channel 7 has no shape and changes nothing.
    const struct {
        std::map<int, float> weights;
        float vertex3[3];
        float vertex1[3];
    } cases[] = {
        {{{1, 0.5f}}, {3, 7, 9}, {1, 2, 3}},
        {{{1, 0.5f}, {2, 0.25f}}, {3, 7, 11.5f}, {1, 2, 3}},
        {{}, {3, 6, 9}, {1, 2, 3}},
        {{{7, 1.0f}}, {3, 6, 9}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        const std::uint32_t start = commands.getUsedSize();
        data->applyBlendShapes(c.weights, commands);
        const std::vector<SeenRecord> records = meshRecordsIn(commands, start);
        // A single upload record is written, without the one that precedes it at creation and
        // without index records, as the buffer exists and the indices stay the same.
        ASSERT_EQ(records.size(), 1u);
        const SeenRecord& upload = records[0];
        EXPECT_EQ(upload.id, 47);
        EXPECT_EQ(upload.flag, 0);
        EXPECT_EQ(upload.usage, kDynamic);
        EXPECT_EQ(upload.count, 5);
        EXPECT_EQ(upload.first, 0);
        for (int k = 0; k < 3; ++k) {
            // With normals a vertex takes six floats, the position first, so vertex 3 starts at
            // float 18 and vertex 1 at float 6.
            EXPECT_FLOAT_EQ(payloadFloat(upload, 6 * 3 + std::size_t(k)), c.vertex3[k]) << k;
            EXPECT_FLOAT_EQ(payloadFloat(upload, 6 * 1 + std::size_t(k)), c.vertex1[k]) << k;
        }
        // Float 6 * 3 + 5 = 23 is the z of vertex 3's normal; only the position part of a moved
        // vertex is written.
        EXPECT_EQ(payloadFloat(upload, 6 * 3 + 5), 1.0f) << "normals stay";
        EXPECT_EQ(payloadFloat(upload, 6 * 4 + 1), 8.0f) << "unmapped vertices stay";
    }
}

TEST_F(MeshVertexDataTest, BlendShapesWithoutShapesOrPointsPastTheShapeDoNothingHarmful) {
    MeshVertexData* plain = make(meshOf(3, {3}));
    ASSERT_NE(plain, nullptr);
    // No records may follow this point, so an unchanged size is enough to show that the call did
    // nothing.
    const std::uint32_t used = commands.getUsedSize();
    plain->applyBlendShapes({{1, 1.0f}}, commands);
    EXPECT_EQ(commands.getUsedSize(), used) << "never edited, no shapes: no upload";

    MeshData shortShape = meshOf(3, {3});
    shortShape.blendShapeIndices = {2, 1};
    // Three floats are one point, so the entry for vertex 2 has a target and the entry for vertex
    // 1 has none.
    shortShape.blendShapes = {{{1, {10, 10, 10}}}};  // one point for two mapped entries
    MeshVertexData* data = make(shortShape);
    ASSERT_NE(data, nullptr);
    const std::uint32_t start = commands.getUsedSize();
    data->applyBlendShapes({{1, 1.0f}}, commands);
    // at(0) throws if no upload was written, so the test fails there instead of reading past an
    // empty vector.
    const SeenRecord upload = meshRecordsIn(commands, start).at(0);
    // Without normals a vertex takes three floats, so float 6 is vertex 2's x. At full weight it
    // reaches its target, 2 + 1 * (10 - 2) = 10.
    EXPECT_EQ(payloadFloat(upload, 6), 10.0f);
    EXPECT_EQ(payloadFloat(upload, 3), 1.0f) << "the point the shape lacks stays";
}

}  // namespace
}  // namespace engine::testing
