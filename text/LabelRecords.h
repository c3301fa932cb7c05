#pragma once
// The label draw record (id 73) on 64 bits: the twin pointer takes 8 bytes, the draw-order key
// travels as its 32-bit integer, and the tail holds one texture-atlas twin (8 bytes) per page.
#include <cstdint>

namespace engine {

struct LabelDrawRecord {
    static constexpr std::uint16_t kId = 73;
    static constexpr std::uint32_t kProxy = 4;             // LabelProxy*
    static constexpr std::uint32_t kGlobalZ = 12;          // float
    static constexpr std::uint32_t kTransform = 16;        // 16 floats
    static constexpr std::uint32_t kShadowTransform = 80;  // 16 floats
    static constexpr std::uint32_t kOrderKey = 144;        // uint32_t
    static constexpr std::uint32_t kTransformDirty = 148;  // uint8_t
    static constexpr std::uint32_t kSeparate = 149;        // uint8_t: drawn inside a render target
    static constexpr std::uint32_t kShadow = 151;          // uint8_t (150 is free)
    static constexpr std::uint32_t kTextColor = 152;       // Color4F
    static constexpr std::uint32_t kShadowColor = 168;     // Color4F
    static constexpr std::uint32_t kEffectColor = 184;     // Color4F
    static constexpr std::uint32_t kAtlasCount = 200;      // uint32_t n
    static constexpr std::uint32_t kFlags = 204;           // uint32_t draw flags
    static constexpr std::uint32_t kBlendSrc = 208;        // uint32_t
    static constexpr std::uint32_t kBlendDst = 212;        // uint32_t
    static constexpr std::uint32_t kLabelType = 216;       // uint32_t
    static constexpr std::uint32_t kAtlases = 220;         // n TextureAtlasProxy*
    static constexpr std::uint32_t sizeFor(std::uint32_t atlases) { return kAtlases + atlases * sizeof(void*); }
};
static_assert(LabelDrawRecord::kGlobalZ == LabelDrawRecord::kProxy + sizeof(void*));
static_assert(LabelDrawRecord::kShadowTransform == LabelDrawRecord::kTransform + 64);
static_assert(LabelDrawRecord::kOrderKey == LabelDrawRecord::kShadowTransform + 64);
static_assert(LabelDrawRecord::kAtlases % 4 == 0 && LabelDrawRecord::sizeFor(3) % 4 == 0);

}  // namespace engine
