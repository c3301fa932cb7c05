#pragma once
// The 3D batch node's records on 64 bits: 59 hands the twin a new instance-matrix or
// bone-offset buffer with its contents, 60 draws the batch, 61 carries the bone palette of every
// instance. Pointer fields take 8 bytes; payloads follow the fixed part.
#include <cstdint>

#include "engine/base/CommandBufferRecord.h"

namespace engine {

struct BatchVertexBufferRecord {
    static constexpr std::uint16_t kId = 59;
    static constexpr std::uint32_t kElementSize = 4;  // u32: 64 matrices, 4 bone offsets
    static constexpr std::uint32_t kCount = 8;        // u32
    static constexpr std::uint32_t kFirst = 12;       // u32, 0
    static constexpr std::uint32_t kKind = 16;        // u32
    static constexpr std::uint32_t kUsage = 20;       // u32 GL usage, not read
    static constexpr std::uint32_t kProxy = 24;       // Sprite3DBatchNodeProxy*
    static constexpr std::uint32_t kBuffer = 32;      // VertexBuffer*, one reference for the twin
    static constexpr std::uint32_t kData = 40;
    static constexpr std::uint32_t kKindMatrices = 1;
    static constexpr std::uint32_t kKindBoneOffsets = 2;
    static constexpr std::uint64_t sizeFor(std::uint64_t count, std::uint64_t elementSize) {
        return (kData + count * elementSize + 3) & ~std::uint64_t(3);
    }
};
static_assert(BatchVertexBufferRecord::kBuffer == BatchVertexBufferRecord::kProxy + sizeof(void*));
static_assert(BatchVertexBufferRecord::kData == BatchVertexBufferRecord::kBuffer + sizeof(void*));

struct BatchDrawRecord {
    static constexpr std::uint16_t kId = 60;
    static constexpr std::uint32_t kFlags = 4;           // u32 visit flags
    static constexpr std::uint32_t kColor = 8;           // 4 floats
    static constexpr std::uint32_t kProxy = 24;          // Sprite3DBatchNodeProxy*
    static constexpr std::uint32_t kModelView = 32;      // 16 floats
    static constexpr std::uint32_t kGlobalZ = 96;        // float
    static constexpr std::uint32_t kInstancing = 100;    // u8
    static constexpr std::uint32_t kLit = 101;           // u8
    static constexpr std::uint32_t kLightSetChanged = 102;   // u8
    static constexpr std::uint32_t kLightDataChanged = 103;  // u8
    static constexpr std::uint32_t kAnimated = 104;      // u8
    static constexpr std::uint32_t kHasMeshList = 105;   // u8
    static constexpr std::uint32_t kLightCounts = 108;   // u32 packed
    static constexpr std::uint32_t kDrawOrderKey = 112;  // u32
    static constexpr std::uint32_t kMeshCount = 116;     // u32
    static constexpr std::uint32_t kInstanceCount = 120; // u32
    static constexpr std::uint32_t kSize = 124;          // then, with the list, MeshProxy* per mesh
    static constexpr std::uint64_t sizeFor(bool withList, std::uint64_t meshes) {
        return kSize + (withList ? meshes * sizeof(void*) : 0);
    }
};
static_assert(BatchDrawRecord::kModelView == BatchDrawRecord::kProxy + sizeof(void*));
static_assert(BatchDrawRecord::kGlobalZ == BatchDrawRecord::kModelView + 64);
static_assert(BatchDrawRecord::kSize % 4 == 0);

struct BatchMatrixPaletteRecord {
    static constexpr std::uint16_t kId = 61;
    static constexpr std::uint32_t kProxy = 4;          // Sprite3DBatchNodeProxy*
    static constexpr std::uint32_t kMatrixSize = 12;    // u32, 64
    static constexpr std::uint32_t kCount = 16;         // u32
    static constexpr std::uint32_t kData = 20;          // count matrices, column-major
    static constexpr std::uint64_t sizeFor(std::uint64_t count) { return kData + 64 * count; }
};
static_assert(BatchMatrixPaletteRecord::kMatrixSize == BatchMatrixPaletteRecord::kProxy + sizeof(void*));

// Render thread: the handlers; each answers its record's size.
std::uint32_t RCMD_Sprite3DBatchVertexBuffer_impl(const std::uint8_t* record);
std::uint32_t RCMD_Sprite3DBatchDraw_impl(const std::uint8_t* record);
std::uint32_t RCMD_Sprite3DBatchMatrixPalette_impl(const std::uint8_t* record);
void installSprite3DBatchCommandHandlers();

}  // namespace engine
