// Mesh buffer records run by the real render thread: what reaches the GL buffers.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/3d/MeshRecords.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/Director.h"
#include "engine/renderer/GLHeaders.h"
#include "tests/engine/3d/MeshFixtures.h"
#include "tests/engine/renderer/RenderGroupTestSupport.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/GLTestFixture.h"

namespace engine::testing {
namespace {

// Reads `count` elements of T from the buffer, with `first` counted in elements rather than bytes:
// for floats, first = 15 starts at byte 60. It needs the current GL context, so the callers run it
// on the render thread, and it leaves `target` bound to 0 instead of restoring the earlier
// binding.
template <class T>
std::vector<T> readBack(GLenum target, GLuint buffer, std::size_t count, std::size_t first = 0) {
    std::vector<T> data(count);
    glBindBuffer(target, buffer);
    glGetBufferSubData(target, GLintptr(first * sizeof(T)), GLsizeiptr(count * sizeof(T)), data.data());
    glBindBuffer(target, 0);
    return data;
}

class MeshBufferGLTest : public GLTestFixture {
protected:
    ZQCommandBuffer& commands() { return *director()->getCommandBuffer(); }
};

TEST_F(MeshBufferGLTest, CreationRecordsFillTheSharedBuffersAndAnswerTheirSizes) {
    MeshData mesh = meshOf(4, {3, 2}, true);
    mesh.subMeshIndices = {{3, 2, 1}, {0, 3}};
    CapturedErrors errors;
    // The used size before create() marks where its records begin, so the walk below sees just
    // what the creation wrote.
    const std::uint32_t start = commands().getUsedSize();
    MeshVertexData* data = MeshVertexData::create(mesh);
    ASSERT_NE(data, nullptr);
    data->retain();
    // The walk has to come before the frame runs, while the records are still in the command
    // buffer.
    const std::vector<SeenRecord> written = meshRecordsIn(commands(), start);
    runFrameAndWait();
    EXPECT_EQ(errors.joined(), "");

    std::vector<float> vertices;
    std::vector<std::uint16_t> indices;
    std::uint32_t sizes[4] = {};
    onRenderThread([&] {
        MeshVertexDataProxy* twin = data->getProxy();
        VertexBuffer* vertexBuffer = twin->getVertexBuffer();
        vertices = readBack<float>(GL_ARRAY_BUFFER, vertexBuffer->getVBO(), 24);
        // Reading from the start of the second sub-mesh's buffer gives 3, 2, 1 and then 0, 3,
        // which shows that both sub-meshes share one index buffer. The read-backs come before the
        // replay below, whose zero payloads would overwrite the contents.
        MeshIndexDataProxy* second = twin->getMeshIndexDataByIndex(1);
        indices = readBack<std::uint16_t>(GL_ELEMENT_ARRAY_BUFFER, second->getIndexBuffer()->getVBO(), 5);
        // The handlers answer the sizes the walk of the written records found (zero payloads).
        for (std::size_t i = 0; i < written.size() && i < 4; ++i) {
            std::vector<std::uint8_t> record(MeshBufferUpdateRecord::kPayload + 200, 0);
            writeCommandHeader(record.data(), written[i].id, 0);
            writeCommandField(record.data(), MeshBufferInitRecord::kBuffer, written[i].buffer);
            writeCommandField(record.data(), MeshBufferUpdateRecord::kCount, std::int32_t(written[i].count));
            writeCommandField(record.data(), MeshBufferUpdateRecord::kUsage, std::uint32_t(0x88E4));
            sizes[i] = findCommandHandler(written[i].id)(record.data());
        }
    });
    EXPECT_EQ(vertices, mesh.vertex);
    EXPECT_EQ(indices, (std::vector<std::uint16_t>{3, 2, 1, 0, 3}));
    // The replay loop stops at four records and at the number written, so a wrong count is
    // reported here without overrunning `sizes`.
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(sizes[0], MeshBufferInitRecord::kSize);
    EXPECT_EQ(sizes[1], MeshBufferUpdateRecord::kPayload + 4 * 24);
    EXPECT_EQ(sizes[2], MeshBufferInitRecord::kSize);
    EXPECT_EQ(sizes[3], MeshBufferUpdateRecord::kPayload + 12) << "five 16-bit indices padded to 12 bytes";
    data->release();
    runFrameAndWait();
}

// The blend index 3 maps the shape's single vertex to mesh vertex 3, whose position is (3, 6, 9).
// Weight 0.5 moves it halfway to (3, 8, 9), so only y changes, from 6 to 7; it is float 3 * 3 + 1
// = 10 of the tightly packed positions.
TEST_F(MeshBufferGLTest, ABlendUploadMovesMappedPositionsAndTurnsTheBufferDynamic) {
    MeshData mesh = meshOf(4, {3});
    mesh.blendShapeIndices = {3};
    mesh.blendShapes = {{{1, {3, 8, 9}}}};
    MeshVertexData* data = MeshVertexData::create(mesh);
    ASSERT_NE(data, nullptr);
    data->retain();
    // The first frame creates the buffer with its original contents, so the upload after
    // applyBlendShapes is an update of an existing buffer.
    runFrameAndWait();
    data->applyBlendShapes({{1, 0.5f}});
    runFrameAndWait();
    std::vector<float> moved;
    GLenum usage = 0;
    onRenderThread([&] {
        VertexBuffer* buffer = data->getProxy()->getVertexBuffer();
        moved = readBack<float>(GL_ARRAY_BUFFER, buffer->getVBO(), 12);
        usage = buffer->getUsage();
    });
    EXPECT_EQ(usage, GLenum(GL_DYNAMIC_DRAW));
    std::vector<float> expected = mesh.vertex;
    expected[10] = 7;
    EXPECT_EQ(moved, expected);
    data->release();
    runFrameAndWait();
}

TEST_F(MeshBufferGLTest, AnEditedTwinDrawsFromItsNewBuffersAndAReleaseBeforeTheFrameIsSafe) {
    MeshVertexData* data = MeshVertexData::create(meshOf(3, {3}));
    ASSERT_NE(data, nullptr);
    data->retain();
    runFrameAndWait();
    MeshData after = meshOf(6, {4});
    after.subMeshIds = {"edited"};
    after.subMeshIndices = {{5, 4, 3, 2}};
    data->editMeshData(after);
    runFrameAndWait();
    std::vector<float> vertices;
    std::vector<std::uint16_t> indices;
    onRenderThread([&] {
        MeshIndexDataProxy* index = data->getProxy()->getMeshIndexDataProxyById("edited");
        // A failed assertion leaves just this lambda; the vectors then stay empty and the
        // comparisons after it fail too.
        ASSERT_NE(index, nullptr);
        // Floats 15 to 17 are vertex 5 of the edited mesh. The first mesh had 3 vertices, or 9
        // floats, so this range exists only in the new buffer.
        vertices = readBack<float>(GL_ARRAY_BUFFER, index->getVertexBuffer()->getVBO(), 3, 15);
        indices = readBack<std::uint16_t>(GL_ELEMENT_ARRAY_BUFFER, index->getIndexBuffer()->getVBO(), 4);
    });
    EXPECT_EQ(vertices, (std::vector<float>{5, 10, 15}));
    EXPECT_EQ(indices, (std::vector<std::uint16_t>{5, 4, 3, 2}));
    data->release();

    // No frame has run since the release above, so the capture also covers the teardown of the
    // edited mesh.
    CapturedErrors errors;
    MeshVertexData* dropped = MeshVertexData::create(meshOf(3, {3}));
    ASSERT_NE(dropped, nullptr);  // autoreleased: gone at the frame's end, its records still queued
    runFrameAndWait();
    runFrameAndWait();
    EXPECT_EQ(errors.joined(), "");
}

}  // namespace
}  // namespace engine::testing
