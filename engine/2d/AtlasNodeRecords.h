#pragma once
// The atlas node's draw record (id 21) on 64 bits.
#include <cstdint>

namespace engine {

struct AtlasNodeDrawRecord {
    static constexpr std::uint16_t kId = 21;
    static constexpr std::uint32_t kProxy = 4;         // AtlasNodeProxy*
    static constexpr std::uint32_t kGlobalZ = 12;      // float
    static constexpr std::uint32_t kOrderKey = 16;     // uint32_t, bit for bit
    static constexpr std::uint32_t kQuadsToDraw = 20;  // int32_t
    static constexpr std::uint32_t kBlendSrc = 24;     // uint32_t
    static constexpr std::uint32_t kBlendDst = 28;     // uint32_t
    static constexpr std::uint32_t kTransform = 32;    // 16 floats
    static constexpr std::uint32_t kFlags = 96;        // uint32_t visit flags
    static constexpr std::uint32_t kSize = 100;
};
static_assert(AtlasNodeDrawRecord::kGlobalZ == AtlasNodeDrawRecord::kProxy + sizeof(void*));
static_assert(AtlasNodeDrawRecord::kFlags == AtlasNodeDrawRecord::kTransform + 64);
static_assert(AtlasNodeDrawRecord::kSize % 4 == 0);

}  // namespace engine
