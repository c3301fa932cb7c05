#pragma once
// The draw node's vertex and its draw record (id 44) on 64 bits.
#include <cstdint>

namespace engine {

// One layout for the triangle, line and point buffers: in triangles (u, v) are edge
// coordinates, in lines (0, 0), in points u is the point size.
struct DrawNodeVertex {
    float x = 0, y = 0;
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(DrawNodeVertex) == 20);

struct DrawNodeDrawRecord {
    static constexpr std::uint16_t kId = 44;
    static constexpr std::uint32_t kProxy = 4;          // DrawNodeProxy*
    static constexpr std::uint32_t kGlobalZ = 12;       // float
    static constexpr std::uint32_t kOrderKey = 16;      // uint32_t
    static constexpr std::uint32_t kBlendSrc = 20;      // uint32_t
    static constexpr std::uint32_t kBlendDst = 24;      // uint32_t
    static constexpr std::uint32_t kTransform = 28;     // 16 floats
    static constexpr std::uint32_t kFlags = 92;         // uint32_t visit flags
    static constexpr std::uint32_t kColor = 96;         // r, g, b, displayed opacity
    static constexpr std::uint32_t kLineWidth = 100;    // float
    static constexpr std::uint32_t kRenderTarget = 104;  // uint8_t, 3 bytes unused
    static constexpr std::uint32_t kSize = 108;
};
static_assert(DrawNodeDrawRecord::kGlobalZ == DrawNodeDrawRecord::kProxy + sizeof(void*));
static_assert(DrawNodeDrawRecord::kFlags == DrawNodeDrawRecord::kTransform + 64);
static_assert(DrawNodeDrawRecord::kSize % 4 == 0);

}  // namespace engine
