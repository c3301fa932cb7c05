#pragma once
// The label batch draw record (id 72) on 64 bits: the twin takes 8 bytes and the draw-order key
// travels as its 32-bit integer; one record per page that holds quads.
#include <cstdint>

namespace engine {

struct LabelBatchDrawRecord {
    static constexpr std::uint16_t kId = 72;
    static constexpr std::uint32_t kProxy = 4;        // LabelBatchNodeProxy*
    static constexpr std::uint32_t kBlendSrc = 12;    // uint32_t
    static constexpr std::uint32_t kBlendDst = 16;    // uint32_t
    static constexpr std::uint32_t kTransform = 20;   // 16 floats
    static constexpr std::uint32_t kFlags = 84;       // uint32_t visit flags
    static constexpr std::uint32_t kQuadCount = 88;   // uint32_t
    static constexpr std::uint32_t kGlobalZ = 92;     // float
    static constexpr std::uint32_t kOrderKey = 96;    // uint32_t
    static constexpr std::uint32_t kSeparate = 100;   // uint8_t: drawn inside a render target
    static constexpr std::uint32_t kPage = 104;       // int32_t
    static constexpr std::uint32_t kSize = 108;
};
static_assert(LabelBatchDrawRecord::kBlendSrc == LabelBatchDrawRecord::kProxy + sizeof(void*));
static_assert(LabelBatchDrawRecord::kFlags == LabelBatchDrawRecord::kTransform + 64);
static_assert(LabelBatchDrawRecord::kSize % 4 == 0);

}  // namespace engine
