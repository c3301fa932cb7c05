#pragma once
// Mesh records on 64 bits: ids 46 and 48 create a vertex or index buffer's GL object, ids 47
// and 49 fill it with the payload that follows the record, id 50 makes a binding's VAO; a mesh's
// frame writes its lights (52) and skin palette (54) when they changed, then its draw (51).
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
constexpr std::uint16_t kMeshDraw = 51;
constexpr std::uint16_t kMeshSetLights = 52;
constexpr std::uint16_t kMeshSetMatrixPalette = 54;
constexpr std::uint16_t kMeshShadowColor = 55;
constexpr std::uint16_t kMeshShadowFocusLength = 56;
constexpr std::uint16_t kMeshShadowMatrix = 57;
// Registered at run time by the first writer.
constexpr std::uint16_t kMeshCastShadow = 148;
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

// id 51: one mesh's draw of the frame.
struct MeshDrawRecord {
    static constexpr std::uint32_t kProxy = 4;             // MeshProxy*
    static constexpr std::uint32_t kGlobalZ = 12;          // float
    static constexpr std::uint32_t kDrawOrderKey = 16;     // uint32_t
    static constexpr std::uint32_t kTransform = 20;        // 16 floats
    static constexpr std::uint32_t kFlags = 84;            // uint32_t node draw flags
    static constexpr std::uint32_t kColor = 88;            // 4 floats: r, g, b, opacity
    static constexpr std::uint32_t kFrameTime = 104;       // float
    static constexpr std::uint32_t kLit = 108;             // uint8_t
    static constexpr std::uint32_t kLightsChanged = 109;   // uint8_t
    static constexpr std::uint32_t kLightsWritten = 110;   // uint8_t, not read
    static constexpr std::uint32_t kMaterialRefresh = 111; // uint8_t, not read
    static constexpr std::uint32_t kRenderingToTexture = 112;  // uint8_t
    static constexpr std::uint32_t kSize = 116;
};
static_assert(MeshDrawRecord::kGlobalZ == MeshDrawRecord::kProxy + sizeof(void*));
static_assert(MeshDrawRecord::kFlags == MeshDrawRecord::kTransform + 64);
static_assert(MeshDrawRecord::kFrameTime == MeshDrawRecord::kColor + 16);
static_assert(MeshDrawRecord::kSize % 4 == 0 && MeshDrawRecord::kSize > MeshDrawRecord::kRenderingToTexture);

// id 52 (flag 1): the lights of a mesh. The arrays follow in this order, each kind only with a
// count: directional colours, directions; point colours, positions, range inverses; spot
// colours, positions, directions, inner and outer cone cosines, range inverses.
struct MeshSetLightsRecord {
    static constexpr std::uint32_t kProxy = 4;    // MeshProxy*
    static constexpr std::uint32_t kCounts = 12;  // uint32_t: directional, point, spot, ambient bytes
    static constexpr std::uint32_t kAmbient = 16; // 3 floats; 28 to 31 not written
    static constexpr std::uint32_t kArrays = 32;
    // Floats of the arrays for the counts.
    static constexpr std::uint32_t arrayFloats(std::uint32_t directional, std::uint32_t point, std::uint32_t spot) {
        return 6 * directional + 7 * point + 12 * spot;
    }
};
static_assert(MeshSetLightsRecord::kCounts == MeshSetLightsRecord::kProxy + sizeof(void*));
static_assert(MeshSetLightsRecord::kArrays == MeshSetLightsRecord::kAmbient + 16);

// id 54: the skin palette, rows of 4 floats straight after the header.
struct MeshSetMatrixPaletteRecord {
    static constexpr std::uint32_t kProxy = 4;  // MeshProxy*
    static constexpr std::uint32_t kRows = 12;  // uint32_t
    static constexpr std::uint32_t kPalette = 16;
    static constexpr std::uint32_t sizeFor(std::uint32_t rows) { return kPalette + 16 * rows; }
};
static_assert(MeshSetMatrixPaletteRecord::kRows == MeshSetMatrixPaletteRecord::kProxy + sizeof(void*));

// ids 55, 56 and 57 (flag 1): the shadow values of a receiving mesh, each when it changed.
struct MeshShadowColorRecord {
    static constexpr std::uint32_t kProxy = 4;   // MeshProxy*
    static constexpr std::uint32_t kColor = 12;  // 3 floats
    static constexpr std::uint32_t kFade = 24;   // float
    static constexpr std::uint32_t kSize = 28;
};
static_assert(MeshShadowColorRecord::kColor == MeshShadowColorRecord::kProxy + sizeof(void*));
struct MeshShadowFocusLengthRecord {
    static constexpr std::uint32_t kProxy = 4;        // MeshProxy*
    static constexpr std::uint32_t kFocusLength = 12; // float
    static constexpr std::uint32_t kSize = 16;
};
static_assert(MeshShadowFocusLengthRecord::kFocusLength == MeshShadowFocusLengthRecord::kProxy + sizeof(void*));
// The light's view-projection times the mesh's model transform, column-major.
struct MeshShadowMatrixRecord {
    static constexpr std::uint32_t kProxy = 4;    // MeshProxy*
    static constexpr std::uint32_t kMatrix = 12;  // 16 floats
    static constexpr std::uint32_t kSize = 76;
};
static_assert(MeshShadowMatrixRecord::kMatrix == MeshShadowMatrixRecord::kProxy + sizeof(void*));

// id 148 (registered by its first writer): the shadow-map cast command on or off.
struct MeshCastShadowRecord {
    static constexpr std::uint32_t kProxy = 4;  // MeshProxy*
    static constexpr std::uint32_t kOn = 12;    // uint8_t; 13 to 15 reserved
    static constexpr std::uint32_t kSize = 16;
};
static_assert(MeshCastShadowRecord::kOn == MeshCastShadowRecord::kProxy + sizeof(void*));

// Render thread: installs the handlers of ids 51, 52, 54 and 55 to 57 (added before main by the twins).
void installMeshDrawCommandHandlers();
std::uint32_t RCMD_MeshDraw_impl(const std::uint8_t* record);
std::uint32_t RCMD_MeshSetLights_impl(const std::uint8_t* record);
std::uint32_t RCMD_MeshSetMatrixPalette_impl(const std::uint8_t* record);
std::uint32_t RCMD_MeshCastShadow_impl(const std::uint8_t* record);
std::uint32_t RCMD_MeshShadowColor_impl(const std::uint8_t* record);
std::uint32_t RCMD_MeshShadowFocusLength_impl(const std::uint8_t* record);
std::uint32_t RCMD_MeshShadowMatrix_impl(const std::uint8_t* record);

}  // namespace engine
