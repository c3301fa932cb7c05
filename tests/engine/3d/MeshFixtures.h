/*
 * Builds predictable meshes in memory and turns the mesh records of a command buffer back into a
 * list that tests can compare. The builder's positions and indices follow simple formulas, so
 * expected counts and boxes can be worked out by hand. The reader steps from header to header,
 * taking the length of an init record from a constant and that of an update record from its count
 * and the buffer object it names. It therefore needs a stretch that holds only mesh buffer
 * records, with those objects still alive.
 */
#pragma once
// Small mesh records for the mesh tests: positions (optionally normals) and sub-mesh indices.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/3d/Bundle3DData.h"
#include "engine/3d/MeshVertexData.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/CommandBufferRecord.h"
#include "engine/3d/MeshRecords.h"
#include "engine/renderer/IndexBuffer.h"
#include "engine/renderer/VertexBuffer.h"

namespace engine::testing {

// vertexCount vertices; vertex v sits at (v, 2v, 3v) (normal (0, 0, 1) when asked); sub-mesh i
// holds counts[i] indices cycling through the vertices.
inline MeshData meshOf(int vertexCount, const std::vector<int>& counts, bool normals = false) {
    MeshData mesh;
    mesh.attribs.push_back({3, kGLFloat, kAttribPosition, 12});
    if (normals) mesh.attribs.push_back({3, kGLFloat, kAttribNormal, 12});
    for (int v = 0; v < vertexCount; ++v) {
        mesh.vertex.insert(mesh.vertex.end(), {float(v), float(2 * v), float(3 * v)});
        if (normals) mesh.vertex.insert(mesh.vertex.end(), {0.0f, 0.0f, 1.0f});
    }
    mesh.vertexSizeInFloat = normals ? 6 : 3;
    for (int count : counts) {
        std::vector<std::uint16_t> indices(static_cast<std::size_t>(count));
        // The modulo needs a vertexCount above zero whenever a count is positive. With 4 vertices,
        // a count of 6 gives 0, 1, 2, 3, 0, 1.
        for (int i = 0; i < count; ++i) indices[std::size_t(i)] = static_cast<std::uint16_t>(i % vertexCount);
        mesh.subMeshIndices.push_back(std::move(indices));
    }
    return mesh;
}

// Init records leave count, first, usage and payload at their defaults. The payload points into
// the walked command buffer, so it is valid only as long as those bytes are.
struct SeenRecord {
    std::uint16_t id;
    std::uint8_t flag;
    const void* buffer;
    int count = 0;
    int first = 0;
    unsigned usage = 0;
    const std::uint8_t* payload = nullptr;
};

// The mesh buffer records written into the buffer from offset on, walked by their own sizes.
inline std::vector<SeenRecord> meshRecordsIn(const ZQCommandBuffer& buffer, std::uint32_t offset = 0) {
    std::vector<SeenRecord> seen;
    while (offset < buffer.getUsedSize()) {
        const std::uint8_t* record = buffer.writtenAt(offset);
        const CommandHeader header = readCommandHeader(record);
        SeenRecord r{header.id, header.flag, readCommandField<const void*>(record, MeshBufferInitRecord::kBuffer)};
        if (header.id == mesh_command::kVertexBufferInit || header.id == mesh_command::kIndexBufferInit) {
            offset += MeshBufferInitRecord::kSize;
        } else {
            using R = MeshBufferUpdateRecord;
            r.count = readCommandField<std::int32_t>(record, R::kCount);
            r.first = readCommandField<std::int32_t>(record, R::kFirst);
            r.usage = readCommandField<std::uint32_t>(record, R::kUsage);
            r.payload = record + R::kPayload;
            // The count is in vertices or indices, so the element size is needed to reach the next
            // header.
            const int element = header.id == mesh_command::kVertexBufferUpdate
                                    ? static_cast<const VertexBuffer*>(r.buffer)->getSizePerVertex()
                                    : static_cast<const IndexBuffer*>(r.buffer)->getSizePerIndex();
            offset += R::sizeFor(std::uint64_t(r.count) * std::uint64_t(element));
        }
        seen.push_back(r);
    }
    return seen;
}

}  // namespace engine::testing
