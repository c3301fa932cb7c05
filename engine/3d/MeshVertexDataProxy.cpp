/*
 * Builds a mesh's vertex and index buffers and runs the records that fill them. On the game thread
 * buildMeshVertexContent creates buffer objects and writes, for each, an init record and then an
 * update record that carries the data; the handlers at the end replay these on the render thread,
 * where initGL has to run before the upload. initOnRenderThread makes the same kind of content
 * with direct calls. MeshVertexContent holds one reference to the vertex buffer and to each index
 * proxy, and each proxy holds one to its index buffer, which several sub-meshes may share.
 */
#include <algorithm>
#include <cstring>

#include "engine/3d/MeshRecords.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/base/CommandHandlers.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Log.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/VertexBuffer.h"
#include "platform/ByteCopy.h"

namespace engine {

namespace {
constexpr unsigned kGLStaticDraw = 0x88E4;
// Records carry their payload, so one upload stays well inside a command buffer.
constexpr std::int64_t kMaxPayloadBytes = 0x40000000;

void installMeshBufferCommandHandlers() {
    installCommandHandler(mesh_command::kVertexBufferInit, &RCMD_MeshVertexBufferInit_impl);
    installCommandHandler(mesh_command::kVertexBufferUpdate, &RCMD_MeshVertexBufferUpdate_impl);
    installCommandHandler(mesh_command::kIndexBufferInit, &RCMD_MeshIndexBufferInit_impl);
    installCommandHandler(mesh_command::kIndexBufferUpdate, &RCMD_MeshIndexBufferUpdate_impl);
}
// Before main: the records may lead the first frame that uses meshes, ahead of any render task.
[[maybe_unused]] const bool kHandlersAdded = (addCommandHandlerInstaller(&installMeshBufferCommandHandlers), true);

// Vertex size and count of a mesh record; a size below one float counts no vertex.
struct VertexShape {
    int size = 0;
    int count = 0;
};
// Takes whole vertices only: 100 floats at 32 bytes a vertex give 100 / 8 = 12 vertices, and the
// last 4 floats are left out. A mesh over the payload limit is answered with a count of 0, not cut
// down to fit.
VertexShape vertexShapeOf(const MeshData& meshData) {
    const int size = meshData.getPerVertexSize();
    const std::size_t floatsPerVertex = size >= 4 ? std::size_t(size / 4) : 0;
    const std::size_t count = floatsPerVertex ? meshData.vertex.size() / floatsPerVertex : 0;
    // Multiplied in 64 bits so that a large product cannot overflow. A nonzero count means at
    // least 4 bytes a vertex, so a count that passes is at most 0x10000000 and fits the int below.
    if (std::int64_t(size) * std::int64_t(count) > kMaxPayloadBytes) return {size, 0};
    return {size, static_cast<int>(count)};
}

template <class Buffer>
void writeBufferInit(ZQCommandBuffer& commands, std::uint16_t id, Buffer* buffer) {
    // The record holds a bare pointer and takes no reference, so the buffer has to live until the
    // record has run.
    if (std::uint8_t* record = beginCommandRecord(commands, MeshBufferInitRecord::kSize, id, kCommandFlagPrepass))
        writeCommandField(record, MeshBufferInitRecord::kBuffer, buffer);
}

// The payload of an update record of count elements of elementSize bytes, zero padded.
std::uint8_t* writeBufferUpdate(ZQCommandBuffer& commands, std::uint16_t id, const void* buffer, int count, int first,
                                unsigned usage, std::uint8_t flag, int elementSize) {
    using R = MeshBufferUpdateRecord;
    const std::uint64_t bytes = std::uint64_t(count) * std::uint64_t(elementSize);
    std::uint8_t* record = beginCommandRecord(commands, R::sizeFor(bytes), id, flag);
    if (!record) return nullptr;
    writeCommandField(record, R::kBuffer, buffer);
    writeCommandField(record, R::kCount, std::int32_t(count));
    writeCommandField(record, R::kFirst, std::int32_t(first));
    writeCommandField(record, R::kUsage, std::uint32_t(usage));
    std::uint8_t* payload = record + R::kPayload;
    std::memset(payload + bytes, 0, R::sizeFor(bytes) - R::kPayload - bytes);
    return payload;
}

// Sub-mesh groups of at most 65535 indices; a first sub-mesh over that leaves group 0 empty.
std::vector<std::vector<std::size_t>> groupSubMeshes(const MeshData& meshData) {
    std::vector<std::vector<std::size_t>> groups(1);
    std::int64_t total = 0;
    for (std::size_t i = 0; i < meshData.subMeshIndices.size(); ++i) {
        const auto count = std::int64_t(meshData.subMeshIndices[i].size());
        // With sub-meshes of 40000, 20000 and 10000 indices, the first two share a group at 60000;
        // the third would reach 70000 and opens a new one. Sub-meshes are never split or
        // reordered, so index proxies follow the mesh's order.
        if (total + count > MeshVertexDataProxy::kMaxIndicesPerBuffer) groups.emplace_back(), total = 0;
        groups.back().push_back(i);
        total += count;
    }
    return groups;
}

std::string subMeshId(const MeshData& meshData, std::size_t i) {
    return i < meshData.subMeshIds.size() ? meshData.subMeshIds[i] : std::string();
}

// Null pointers in update records are never written; answering 0 refuses the rest of the frame.
template <class Buffer, class Apply>
std::uint32_t runBufferUpdate(const std::uint8_t* record, int elementSize(const Buffer&), Apply apply) {
    using R = MeshBufferUpdateRecord;
    auto* buffer = readCommandField<Buffer*>(record, R::kBuffer);
    if (!buffer) return 0;
    // A negative count is read as 0 so that the size below cannot wrap to a huge step.
    const int count = std::max(readCommandField<std::int32_t>(record, R::kCount), 0);
    apply(*buffer, record + R::kPayload, count, readCommandField<std::int32_t>(record, R::kFirst),
          readCommandField<std::uint32_t>(record, R::kUsage));
    // The size is worked out again from the buffer's own element size, not read from the record,
    // so it must match what writeBufferUpdate used or the next record would be read from the wrong
    // place.
    return R::sizeFor(std::uint64_t(count) * std::uint64_t(elementSize(*buffer)));
}
}  // namespace

std::uint8_t* writeVertexBufferUpdate(ZQCommandBuffer& buffer, VertexBuffer* vertexBuffer, int count, int first,
                                      unsigned usage, std::uint8_t flag) {
    return writeBufferUpdate(buffer, mesh_command::kVertexBufferUpdate, vertexBuffer, count, first, usage, flag,
                             vertexBuffer->getSizePerVertex());
}

bool buildMeshVertexContent(const MeshData& meshData, MeshVertexDataProxy* owner, ZQCommandBuffer& buffer,
                            MeshVertexContent& content, const char* errorLine) {
    const VertexShape shape = vertexShapeOf(meshData);
    auto* vertexBuffer = new VertexBuffer();
    if (!vertexBuffer->init(shape.size, shape.count, kGLStaticDraw)) {
        // content is untouched at this point; its null vertexBuffer is how editMeshData tells this
        // failure from a later one.
        vertexBuffer->release();
        return false;
    }
    content.vertexBuffer = vertexBuffer;
    content.attribs = meshData.attribs;
    writeBufferInit(buffer, mesh_command::kVertexBufferInit, vertexBuffer);
    if (std::uint8_t* payload = writeVertexBufferUpdate(buffer, vertexBuffer, shape.count, 0, kGLStaticDraw, kCommandFlagPrepass)) {
        // A size that is no multiple of 4 reads past the floats: what they lack stays zero.
        const std::size_t bytes = std::size_t(shape.size) * std::size_t(shape.count);
        // With 30 bytes a vertex and 70 floats, 70 / 7 gives 10 vertices or 300 bytes: 280 are
        // copied and the last 20 are cleared.
        copyBytes(payload, meshData.vertex.data(), std::min(bytes, meshData.vertex.size() * sizeof(float)));
        if (bytes > meshData.vertex.size() * sizeof(float))
            std::memset(payload + meshData.vertex.size() * sizeof(float), 0, bytes - meshData.vertex.size() * sizeof(float));
    }

    for (const auto& group : groupSubMeshes(meshData)) {
        int total = 0;
        for (std::size_t i : group) total += static_cast<int>(meshData.subMeshIndices[i].size());
        auto* indexBuffer = new IndexBuffer();
        if (!indexBuffer->init(IndexBuffer::INDEX_TYPE_SHORT_16, total, kGLStaticDraw)) {
            // Only this buffer is dropped; the vertex buffer and earlier groups stay in content. A
            // null errorLine leaves the logging to the caller.
            indexBuffer->release();
            if (errorLine) logError("%s", errorLine);
            return false;
        }
        writeBufferInit(buffer, mesh_command::kIndexBufferInit, indexBuffer);
        // The 2 is the byte size of a 16-bit index and has to agree with getSizePerIndex, from
        // which the handler works out the record's length.
        std::uint8_t* payload = writeBufferUpdate(buffer, mesh_command::kIndexBufferUpdate, indexBuffer, total, 0,
                                                  kGLStaticDraw, kCommandFlagPrepass, 2);
        int written = 0;
        for (std::size_t i : group) {
            const auto& indices = meshData.subMeshIndices[i];
            // Sub-meshes lie back to back: with 36 and 24 indices the second starts at byte 2 * 36
            // = 72. When the record found no room, the proxies are still made.
            if (payload) copyBytes(payload + 2 * written, indices.data(), indices.size() * 2);
            content.indexData.push_back(new MeshIndexDataProxy(subMeshId(meshData, i), owner, indexBuffer,
                                                               static_cast<int>(indices.size()), 2 * written));
            written += static_cast<int>(indices.size());
        }
        indexBuffer->release();  // held once per sub-mesh of the group
    }
    return true;
}

// Works on half-built content, since a null vertex buffer is skipped, and leaves it empty so that
// a second call releases nothing twice.
void releaseMeshVertexContent(MeshVertexContent& content) {
    if (content.vertexBuffer) content.vertexBuffer->release();
    for (MeshIndexDataProxy* index : content.indexData) index->release();
    content = {};
}

MeshIndexDataProxy* MeshIndexDataProxy::create(const std::string& id, MeshVertexDataProxy* vertexData, IndexBuffer* buffer) {
    auto* proxy = new MeshIndexDataProxy(id, vertexData, buffer, buffer->getIndexNumber(), 0);
    proxy->autorelease();
    return proxy;
}

MeshIndexDataProxy::MeshIndexDataProxy(const std::string& id, MeshVertexDataProxy* vertexData, IndexBuffer* buffer,
                                       int indexCount, int byteOffset)
    : id_(id), indexBuffer_(buffer), vertexData_(vertexData), indexCount_(indexCount), byteOffset_(byteOffset) {
    // Sub-meshes of a group share one buffer, so it lives at least until the last proxy holding it
    // is gone.
    indexBuffer_->retain();
}

MeshIndexDataProxy::~MeshIndexDataProxy() { indexBuffer_->release(); }

VertexBuffer* MeshIndexDataProxy::getVertexBuffer() const {
    // Asked of the owner each time, so after replaceContent an index proxy that is still held
    // answers the new vertex buffer.
    return vertexData_ ? vertexData_->getVertexBuffer() : nullptr;
}

MeshVertexDataProxy::~MeshVertexDataProxy() { releaseMeshVertexContent(content_); }

bool MeshVertexDataProxy::init(const MeshData& meshData, ZQCommandBuffer& buffer) {
    // What was built before a failure stays in the twin, whose release frees it after the frame.
    return buildMeshVertexContent(meshData, this, buffer, content_, nullptr);
}

// Expects a twin without content, since the vertex buffer pointer is overwritten without a
// release. On a later failure, what was built stays in content_ for the destructor. Sub-meshes are
// not grouped here, so each one starts at byte 0 of its own buffer.
bool MeshVertexDataProxy::initOnRenderThread(const MeshData& meshData) {
    const VertexShape shape = vertexShapeOf(meshData);
    VertexBuffer* vertexBuffer = VertexBuffer::create(shape.size, shape.count, kGLStaticDraw);
    if (!vertexBuffer) return false;
    vertexBuffer->retain();
    content_.vertexBuffer = vertexBuffer;
    content_.attribs = meshData.attribs;
    vertexBuffer->initGL();
    if (std::size_t(shape.size) * std::size_t(shape.count) <= meshData.vertex.size() * sizeof(float)) {
        vertexBuffer->updateVertices(meshData.vertex.data(), shape.count, 0);
    } else {
        std::vector<std::uint8_t> padded(std::size_t(shape.size) * std::size_t(shape.count), 0);
        copyBytes(padded.data(), meshData.vertex.data(), meshData.vertex.size() * sizeof(float));
        vertexBuffer->updateVertices(padded.data(), shape.count, 0);
    }
    for (std::size_t i = 0; i < meshData.subMeshIndices.size(); ++i) {
        const auto& indices = meshData.subMeshIndices[i];
        IndexBuffer* indexBuffer =
            IndexBuffer::create(IndexBuffer::INDEX_TYPE_SHORT_16, static_cast<int>(indices.size()), kGLStaticDraw);
        if (!indexBuffer) return false;
        indexBuffer->initGL();
        indexBuffer->updateIndices(indices.data(), static_cast<int>(indices.size()), 0);
        MeshIndexDataProxy* index = MeshIndexDataProxy::create(subMeshId(meshData, i), this, indexBuffer);
        index->retain();
        content_.indexData.push_back(index);
    }
    return true;
}

void MeshVertexDataProxy::replaceContent(MeshVertexContent content) {
    // Draws already queued hold their own references to what they draw.
    releaseMeshVertexContent(content_);
    content_ = std::move(content);
}

MeshIndexDataProxy* MeshVertexDataProxy::getMeshIndexDataProxyById(const std::string& id) const {
    // With duplicate ids the first sub-mesh wins.
    for (MeshIndexDataProxy* index : content_.indexData)
        if (index->getId() == id) return index;
    return nullptr;
}

bool MeshVertexDataProxy::hasVertexAttrib(int attribIndex) const {
    return std::any_of(content_.attribs.begin(), content_.attribs.end(),
                       [attribIndex](const MeshVertexAttrib& attrib) { return attrib.vertexAttrib == attribIndex; });
}

std::uint32_t RCMD_MeshVertexBufferInit_impl(const std::uint8_t* record) {
    if (auto* buffer = readCommandField<VertexBuffer*>(record, MeshBufferInitRecord::kBuffer)) buffer->initGL();
    // Answered for a null buffer as well: this record's size is fixed, so the next one can still
    // be found, unlike after an update record.
    return MeshBufferInitRecord::kSize;
}

std::uint32_t RCMD_MeshVertexBufferUpdate_impl(const std::uint8_t* record) {
    return runBufferUpdate<VertexBuffer>(
        record, [](const VertexBuffer& b) { return b.getSizePerVertex(); },
        [](VertexBuffer& buffer, const std::uint8_t* payload, int count, int first, unsigned usage) {
            // Mesh buffers are made with static draw, while a blend upload asks for dynamic draw;
            // the switch comes before the new data goes in.
            if (usage != buffer.getUsage()) buffer.resetUsage(usage);
            buffer.updateVertices(payload, count, first);
        });
}

std::uint32_t RCMD_MeshIndexBufferInit_impl(const std::uint8_t* record) {
    if (auto* buffer = readCommandField<IndexBuffer*>(record, MeshBufferInitRecord::kBuffer)) buffer->initGL();
    return MeshBufferInitRecord::kSize;
}

std::uint32_t RCMD_MeshIndexBufferUpdate_impl(const std::uint8_t* record) {
    return runBufferUpdate<IndexBuffer>(
        record, [](const IndexBuffer& b) { return b.getSizePerIndex(); },
        [](IndexBuffer& buffer, const std::uint8_t* payload, int count, int first, unsigned) {
            // The usage is ignored here: index data is written with static draw, the usage its
            // buffer was made with.
            buffer.updateIndices(payload, count, first);
        });
}

}  // namespace engine
