#pragma once
// Layouts of the render-target node records on 64 bits (a pointer takes 8 bytes): 113 begin,
// 114 end (fixed ids), 152 end of a texture left begun (registered at run time).
#include <cstdint>

namespace engine {

struct RenderTargetNodeBeginRecord {
    static constexpr std::uint16_t kId = 113;
    static constexpr std::uint32_t kProxy = 4;        // RenderTargetNodeProxy*
    static constexpr std::uint32_t kCanvas = 12;      // canvas twin or null
    static constexpr std::uint32_t kProjection = 20;  // 16 floats, column-major
    static constexpr std::uint32_t kGlobalZ = 84;     // float
    static constexpr std::uint32_t kDepth = 88;       // uint32_t draw-order key
    static constexpr std::uint32_t kFlags = 92;       // uint32_t visit flags
    static constexpr std::uint32_t kGroup = 96;       // uint8_t: wrap the drawing in a group
    static constexpr std::uint32_t kSize = 100;
};
static_assert(RenderTargetNodeBeginRecord::kProjection + 64 == RenderTargetNodeBeginRecord::kGlobalZ);
static_assert(RenderTargetNodeBeginRecord::kSize % 4 == 0);

struct RenderTargetNodeEndRecord {
    static constexpr std::uint16_t kId = 114;
    static constexpr std::uint32_t kProxy = 4;
    static constexpr std::uint32_t kCanvas = 12;
    static constexpr std::uint32_t kGlobalZ = 20;  // float
    static constexpr std::uint32_t kPop = 24;      // uint8_t: pop the group afterwards
    static constexpr std::uint32_t kSize = 28;
};

struct RenderTargetNodeEndTextureRecord {
    static constexpr std::uint16_t kId = 152;
    static constexpr std::uint32_t kProxy = 4;
    static constexpr std::uint32_t kSize = 12;
};

std::uint32_t RCMD_RenderTargetNodeBegin_impl(const std::uint8_t* record);
std::uint32_t RCMD_RenderTargetNodeEnd_impl(const std::uint8_t* record);
std::uint32_t RCMD_RenderTargetNodeEndTexture_impl(const std::uint8_t* record);

}  // namespace engine
