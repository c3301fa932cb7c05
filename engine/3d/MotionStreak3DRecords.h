#pragma once
// The 3D motion streak's update (id 63) and draw (id 64) records on 64 bits.
#include <cstdint>

namespace engine {

struct MotionStreak3DUpdateRecord {
    static constexpr std::uint16_t kId = 63;
    static constexpr std::uint32_t kProxy = 4;      // MotionStreak3DProxy*
    static constexpr std::uint32_t kDelta = 12;     // float, the frame time of the last update
    static constexpr std::uint32_t kColor = 16;     // r, g, b, 1 byte unused
    static constexpr std::uint32_t kPoint1 = 20;    // Vec3, world point of node 1
    static constexpr std::uint32_t kPoint2 = 32;    // Vec3, world point of node 2
    static constexpr std::uint32_t kSize = 44;
};
static_assert(MotionStreak3DUpdateRecord::kDelta == MotionStreak3DUpdateRecord::kProxy + sizeof(void*));
static_assert(MotionStreak3DUpdateRecord::kSize % 4 == 0);

struct MotionStreak3DDrawRecord {
    static constexpr std::uint16_t kId = 64;
    static constexpr std::uint32_t kProxy = 4;         // MotionStreak3DProxy*
    static constexpr std::uint32_t kTransform = 12;    // 16 floats
    static constexpr std::uint32_t kFlags = 76;        // uint32_t visit flags
    static constexpr std::uint32_t kTexture = 80;      // Texture2DProxy* or null
    static constexpr std::uint32_t kBlendSrc = 88;     // uint32_t
    static constexpr std::uint32_t kBlendDst = 92;     // uint32_t
    static constexpr std::uint32_t kRenderTarget = 96;  // uint8_t, 3 bytes unused
    static constexpr std::uint32_t kGlobalZ = 100;     // float
    static constexpr std::uint32_t kOrderKey = 104;    // uint32_t, the 3D command's depth
    static constexpr std::uint32_t kIs3D = 108;        // uint8_t, 3 bytes unused
    static constexpr std::uint32_t kSize = 112;
};
static_assert(MotionStreak3DDrawRecord::kTransform == MotionStreak3DDrawRecord::kProxy + sizeof(void*));
static_assert(MotionStreak3DDrawRecord::kFlags == MotionStreak3DDrawRecord::kTransform + 64);
static_assert(MotionStreak3DDrawRecord::kBlendSrc == MotionStreak3DDrawRecord::kTexture + sizeof(void*));
static_assert(MotionStreak3DDrawRecord::kSize % 4 == 0);

}  // namespace engine
