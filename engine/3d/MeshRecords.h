#pragma once
// Mesh records on 64 bits: ids 46 and 48 create a vertex or index buffer's GL object, ids 47
// and 49 fill it with the payload that follows the record, id 50 makes a binding's VAO.
#include <cstdint>

#include "engine/base/CommandBufferRecord.h"

namespace engine {

class IndexBuffer;
class VertexBuffer;

namespace mesh_command {
constexpr std::uint16_t kVertexBufferInit = 46;
constexpr std::uint16_t kVertexBufferUpdate = 47;
constexpr std::uint16_t kIndexBufferInit = 48;
constexpr std::uint16_t kIndexBufferUpdate = 49;
constexpr std::uint16_t kAttribBindingInitVAO = 50;
}  // namespace mesh_command

// ids 46 and 48.
struct MeshBufferInitRecord {
    static constexpr std::uint32_t kBuffer = 4;  // VertexBuffer* or IndexBuffer*
    static constexpr std::uint32_t kSize = 12;
};
static_assert(MeshBufferInitRecord::kBuffer + sizeof(void*) == MeshBufferInitRecord::kSize);

// ids 47 and 49: count elements starting at first; the usage is read by 47 only.
struct MeshBufferUpdateRecord {
    static constexpr std::uint32_t kBuffer = 4;   // VertexBuffer* or IndexBuffer*
    static constexpr std::uint32_t kCount = 12;   // int32_t
    static constexpr std::uint32_t kFirst = 16;   // int32_t
    static constexpr std::uint32_t kUsage = 20;   // uint32_t
    static constexpr std::uint32_t kPayload = 24;
    static constexpr std::uint32_t sizeFor(std::uint64_t payloadBytes) {
        return kPayload + alignCommandSize(static_cast<std::uint32_t>(payloadBytes));
    }
};
static_assert(MeshBufferUpdateRecord::kCount == MeshBufferUpdateRecord::kBuffer + sizeof(void*));
static_assert(MeshBufferUpdateRecord::kPayload == MeshBufferUpdateRecord::kUsage + sizeof(std::uint32_t));
static_assert(MeshBufferUpdateRecord::kPayload % 4 == 0);

// id 50: makes a vertex attribute binding's VAO ahead of its first bind.
struct AttribBindingInitVAORecord {
    static constexpr std::uint32_t kBinding = 4;  // VertexAttribBinding*; 12 to 15 not read
    static constexpr std::uint32_t kSize = 16;
};
static_assert(AttribBindingInitVAORecord::kBinding + sizeof(void*) + 4 == AttribBindingInitVAORecord::kSize);

}  // namespace engine
