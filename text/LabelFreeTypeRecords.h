#pragma once
// The FreeType label's quad and its draw record (id 150) on 64 bits.
#include <cstdint>

namespace engine {

struct LabelFreeTypeDrawRecord {
    static constexpr std::uint16_t kId = 150;
    static constexpr std::uint32_t kProxy = 4;              // LabelFreeTypeProxy*
    static constexpr std::uint32_t kCanvas = 12;            // canvas twin or null
    static constexpr std::uint32_t kTexture = 20;           // Texture2DProxy* of the glyph atlas
    static constexpr std::uint32_t kGlobalZ = 28;           // float
    static constexpr std::uint32_t kOrderKey = 32;          // uint32_t
    static constexpr std::uint32_t kBlendSrc = 36;          // uint32_t
    static constexpr std::uint32_t kBlendDst = 40;          // uint32_t
    static constexpr std::uint32_t kTransform = 44;         // 16 floats
    static constexpr std::uint32_t kFlags = 108;            // uint32_t visit flags
    static constexpr std::uint32_t kTransformChanged = 112;  // uint8_t, 3 bytes unused
    static constexpr std::uint32_t kQuadCount = 116;        // uint32_t
    static constexpr std::uint32_t kSize = 120;
};
static_assert(LabelFreeTypeDrawRecord::kCanvas == LabelFreeTypeDrawRecord::kProxy + sizeof(void*));
static_assert(LabelFreeTypeDrawRecord::kGlobalZ == LabelFreeTypeDrawRecord::kTexture + sizeof(void*));
static_assert(LabelFreeTypeDrawRecord::kFlags == LabelFreeTypeDrawRecord::kTransform + 64);
static_assert(LabelFreeTypeDrawRecord::kSize % 4 == 0);

}  // namespace engine
