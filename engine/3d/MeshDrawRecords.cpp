// Render-thread handlers of a mesh's frame records: lights (52), skin palette (54), draw (51),
// its shadow values (55 to 57) and its cast-command switch (148).
#include <cstring>

#include "engine/3d/MeshProxy.h"
#include "engine/3d/MeshRecords.h"
#include "engine/base/CommandHandlers.h"

namespace engine {

namespace {

// Each record handled here keeps its twin pointer at byte 4, so one reader serves them all; a
// layout that moves kProxy would break it.
MeshProxy* proxyIn(const std::uint8_t* record) { return readCommandField<MeshProxy*>(record, 4); }

}  // namespace

// The cast-shadow handler is not in this list: Mesh::setCastShadow writes a registration record
// for it ahead of its first use.
void installMeshDrawCommandHandlers() {
    installCommandHandler(mesh_command::kMeshDraw, &RCMD_MeshDraw_impl);
    installCommandHandler(mesh_command::kMeshSetLights, &RCMD_MeshSetLights_impl);
    installCommandHandler(mesh_command::kMeshSetMatrixPalette, &RCMD_MeshSetMatrixPalette_impl);
    installCommandHandler(mesh_command::kMeshShadowColor, &RCMD_MeshShadowColor_impl);
    installCommandHandler(mesh_command::kMeshShadowFocusLength, &RCMD_MeshShadowFocusLength_impl);
    installCommandHandler(mesh_command::kMeshShadowMatrix, &RCMD_MeshShadowMatrix_impl);
}

// Matrix and colour are copied out into locals by memcpy, as bytes in a record need not be aligned
// for those types. Single-byte switches are read directly, with any nonzero value meaning on.
std::uint32_t RCMD_MeshDraw_impl(const std::uint8_t* record) {
    using R = MeshDrawRecord;
    dmath::Mat4 transform;
    std::memcpy(transform.m.data(), record + R::kTransform, 64);
    dmath::Vec4 colour;
    std::memcpy(&colour, record + R::kColor, 16);
    proxyIn(record)->draw(readCommandField<float>(record, R::kGlobalZ), transform,
                          readCommandField<std::uint32_t>(record, R::kFlags), record[R::kLit] != 0,
                          record[R::kLightsChanged] != 0, colour, readCommandField<std::uint32_t>(record, R::kDrawOrderKey),
                          readCommandField<float>(record, R::kFrameTime), record[R::kRenderingToTexture] != 0);
    return R::kSize;
}

// Ambient and arrays are handed over as pointers into the record itself, so they are good only as
// long as the record's bytes are. The packed counts tell the twin how to split the arrays.
std::uint32_t RCMD_MeshSetLights_impl(const std::uint8_t* record) {
    using R = MeshSetLightsRecord;
    const auto packed = readCommandField<std::uint32_t>(record, R::kCounts);
    const LightCounts n = LightCounts::unpack(packed);
    proxyIn(record)->setLights(packed, reinterpret_cast<const float*>(record + R::kAmbient),
                               reinterpret_cast<const float*>(record + R::kArrays));
    // Same formula as in writeLightsRecord. The returned size has to equal the size the writer
    // reserved, or the two sides would disagree on where the record ends.
    return R::kArrays + 4 * R::arrayFloats(n.directional, n.point, n.spot);
}

// Rows go over as raw floats in the record, four to a row. The size is derived from the stored row
// count through sizeFor, just as the writer derives it.
std::uint32_t RCMD_MeshSetMatrixPalette_impl(const std::uint8_t* record) {
    using R = MeshSetMatrixPaletteRecord;
    const auto rows = readCommandField<std::uint32_t>(record, R::kRows);
    proxyIn(record)->setMatrixPalette(int(rows), reinterpret_cast<const float*>(record + R::kPalette));
    return R::sizeFor(rows);
}

std::uint32_t RCMD_MeshCastShadow_impl(const std::uint8_t* record) {
    using R = MeshCastShadowRecord;
    proxyIn(record)->enableShadowMeshCommand(record[R::kOn] != 0, nullptr);
    return R::kSize;
}

// The colour is three floats, red, green and blue, passed as a pointer into the record; the fade
// is read out as a value.
std::uint32_t RCMD_MeshShadowColor_impl(const std::uint8_t* record) {
    using R = MeshShadowColorRecord;
    proxyIn(record)->setShadowColor(reinterpret_cast<const float*>(record + R::kColor),
                                    readCommandField<float>(record, R::kFade));
    return R::kSize;
}

std::uint32_t RCMD_MeshShadowFocusLength_impl(const std::uint8_t* record) {
    using R = MeshShadowFocusLengthRecord;
    proxyIn(record)->setShadowFocusLength(readCommandField<float>(record, R::kFocusLength));
    return R::kSize;
}

// The matrix already combines the light camera's view-projection with the mesh's transform, so the
// twin gets it ready to use and needs neither part.
std::uint32_t RCMD_MeshShadowMatrix_impl(const std::uint8_t* record) {
    using R = MeshShadowMatrixRecord;
    dmath::Mat4 matrix;
    std::memcpy(matrix.m.data(), record + R::kMatrix, 64);
    proxyIn(record)->setShadowMatrix(matrix);
    return R::kSize;
}

}  // namespace engine
