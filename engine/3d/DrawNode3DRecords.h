#pragma once
// The 3D draw node's vertex and its draw record (id 62) on 64 bits.
#include <cstdint>

namespace engine {

struct DrawNode3DVertex {
    float x = 0, y = 0, z = 0;
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};
static_assert(sizeof(DrawNode3DVertex) == 16);

struct DrawNode3DDrawRecord {
    static constexpr std::uint16_t kId = 62;
    static constexpr std::uint32_t kProxy = 4;          // DrawNode3DProxy*
    static constexpr std::uint32_t kGlobalZ = 12;       // float
    static constexpr std::uint32_t kOrderKey = 16;      // uint32_t, the 3D commands' depth
    static constexpr std::uint32_t kBlendSrc = 20;      // uint32_t
    static constexpr std::uint32_t kBlendDst = 24;      // uint32_t
    static constexpr std::uint32_t kTransform = 28;     // 16 floats
    static constexpr std::uint32_t kFlags = 92;         // uint32_t visit flags
    static constexpr std::uint32_t kColor = 96;         // r, g, b, displayed opacity
    static constexpr std::uint32_t kLineWidth = 100;    // float
    static constexpr std::uint32_t kRenderTarget = 104;  // uint8_t
    static constexpr std::uint32_t kDepthTest = 105;     // uint8_t
    static constexpr std::uint32_t kDepthWrite = 106;    // uint8_t
    static constexpr std::uint32_t kTransparent = 107;   // uint8_t
    static constexpr std::uint32_t kSize = 108;
};
static_assert(DrawNode3DDrawRecord::kGlobalZ == DrawNode3DDrawRecord::kProxy + sizeof(void*));
static_assert(DrawNode3DDrawRecord::kFlags == DrawNode3DDrawRecord::kTransform + 64);
static_assert(DrawNode3DDrawRecord::kSize % 4 == 0);

}  // namespace engine
