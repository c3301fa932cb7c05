#pragma once
// The batches' own records: 68 (line) and 69 (quad) draw a twin's quads, 70 carries a ribbon
// strip and draws it from the renderer's shared vertex pool, 99 draws one mesh of an after-image
// (with its palette when that changed), 112 rebuilds a twin's programs for the effect material.
// Written on the game thread, run on the render thread.
#include "engine/kit/Math.h"

#include <cstdint>

namespace engine {
class ZQCommandBuffer;
}

namespace Eff3D {

class EffectBatchProxy;
class EffectMaterial;
struct RibbonVertex;

// Records 68 and 69.
struct BatchDrawRecord {
    static constexpr std::uint16_t kLineId = 68, kQuadId = 69;
    static constexpr std::uint32_t kProxy = 4;  // LineEmitterBatchProxy* or QuadEmitterBatchProxy*
    static constexpr std::uint32_t kModel = 12;
    static constexpr std::uint32_t kView = 76;
    static constexpr std::uint32_t kViewProj = 140;
    static constexpr std::uint32_t kQuads = 204;       // int32_t
    static constexpr std::uint32_t kOrder = 208;       // float
    static constexpr std::uint32_t kBatchFlags = 212;  // uint16_t, 2 bytes padding
    static constexpr std::uint32_t kDrawFlags = 216;   // uint32_t
    static constexpr std::uint32_t kColor = 220;       // 4 floats
    static constexpr std::uint32_t kSize = 236;
};
static_assert(BatchDrawRecord::kModel == BatchDrawRecord::kProxy + sizeof(void*));
static_assert(BatchDrawRecord::kQuads == BatchDrawRecord::kViewProj + 64);
static_assert(BatchDrawRecord::kSize == BatchDrawRecord::kColor + 16);

// Record 70: the header, then the strip's 24-byte vertices.
struct RibbonDrawRecord {
    static constexpr std::uint16_t kId = 70;
    static constexpr std::uint32_t kProxy = 4;  // RibbonEmitterBatchProxy*
    static constexpr std::uint32_t kModel = 12;
    static constexpr std::uint32_t kView = 76;
    static constexpr std::uint32_t kViewProj = 140;
    static constexpr std::uint32_t kOrder = 204;       // float
    static constexpr std::uint32_t kBatchFlags = 208;  // uint16_t, 2 bytes padding
    static constexpr std::uint32_t kDrawFlags = 212;   // uint32_t
    static constexpr std::uint32_t kVertexCount = 216; // int32_t
    static constexpr std::uint32_t kColor = 220;       // 4 floats
    static constexpr std::uint32_t kVertices = 236;
    static constexpr std::uint64_t sizeFor(std::uint64_t vertices) { return kVertices + 24 * vertices; }
};
static_assert(RibbonDrawRecord::kModel == RibbonDrawRecord::kProxy + sizeof(void*));
static_assert(RibbonDrawRecord::kOrder == RibbonDrawRecord::kViewProj + 64);
static_assert(RibbonDrawRecord::kVertices == RibbonDrawRecord::kColor + 16);

// Record 99: the header, then the palette rows when the palette byte is set.
struct RemnantDrawRecord {
    static constexpr std::uint16_t kId = 99;
    static constexpr std::uint32_t kProxy = 4;  // RemnantMeshCommandItemProxy*
    static constexpr std::uint32_t kModel = 12;
    static constexpr std::uint32_t kColor = 76;        // 4 floats
    static constexpr std::uint32_t kBlendSrc = 92;     // uint32_t GL enums
    static constexpr std::uint32_t kBlendDst = 96;
    static constexpr std::uint32_t kCullSide = 100;    // 0: no culling
    static constexpr std::uint32_t kPaletteRows = 104; // int32_t
    static constexpr std::uint32_t kTransparent = 108; // bytes
    static constexpr std::uint32_t kUseColor = 109;
    static constexpr std::uint32_t kHasPalette = 110;
    static constexpr std::uint32_t kPalette = 112;     // rows of 4 floats
    static constexpr std::uint64_t sizeFor(std::uint64_t rows, bool withPalette) {
        return kPalette + (withPalette ? 16 * rows : 0);
    }
};
static_assert(RemnantDrawRecord::kModel == RemnantDrawRecord::kProxy + sizeof(void*));
static_assert(RemnantDrawRecord::kColor == RemnantDrawRecord::kModel + 64);
static_assert(RemnantDrawRecord::kPalette == RemnantDrawRecord::kHasPalette + 2);

// Record 112.
struct BatchMaterialRecord {
    static constexpr std::uint16_t kId = 112;
    static constexpr std::uint32_t kProxy = 4;  // EffectBatchProxy*
    static constexpr std::uint32_t kHue = 12;   // int32_t each
    static constexpr std::uint32_t kSaturation = 16;
    static constexpr std::uint32_t kBright = 20;
    static constexpr std::uint32_t kTColorMatrix = 24;
    static constexpr std::uint32_t kHslEnabled = 88;  // bytes
    static constexpr std::uint32_t kTColorEnabled = 89;
    static constexpr std::uint32_t kUseZQ2DShader = 90;
    static constexpr std::uint32_t kSize = 92;
};
static_assert(BatchMaterialRecord::kHue == BatchMaterialRecord::kProxy + sizeof(void*));
static_assert(BatchMaterialRecord::kHslEnabled == BatchMaterialRecord::kTColorMatrix + 64);

// What a draw record carries besides its twin and count.
struct BatchDrawValues {
    const engine::Mat4& model;
    const engine::Mat4& view;
    const engine::Mat4& viewProjection;
    float order;
    std::uint16_t batchFlags;
    std::uint32_t drawFlags;
    const engine::Vec4& color;
};

// Game thread. Each writes nothing when the buffer cannot reserve the record.
void WriteBatchDraw(engine::ZQCommandBuffer& buffer, std::uint16_t id, EffectBatchProxy* twin, std::int32_t quads,
                    const BatchDrawValues& values);
void WriteRibbonDraw(engine::ZQCommandBuffer& buffer, EffectBatchProxy* twin, const RibbonVertex* vertices,
                     std::uint32_t count, const BatchDrawValues& values);
void WriteBatchMaterial(engine::ZQCommandBuffer& buffer, EffectBatchProxy* twin, const EffectMaterial& material);

// Render thread.
std::uint32_t RCMD_LineEmitterBatchDraw_impl(const std::uint8_t* record);
std::uint32_t RCMD_QuadEmitterBatchDraw_impl(const std::uint8_t* record);
std::uint32_t RCMD_RibbonEmitterBatchDraw_impl(const std::uint8_t* record);
std::uint32_t RCMD_EffectBatchApplyMaterial_impl(const std::uint8_t* record);
std::uint32_t RCMD_RemnantMeshCommandItemDraw_impl(const std::uint8_t* record);  // with the remnants

// Installs the five handlers above.
void InstallBatchRecordHandlers();

}  // namespace Eff3D
