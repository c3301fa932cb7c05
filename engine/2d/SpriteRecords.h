#pragma once
// Layouts of the sprite records on 64 bits (a pointer takes 8 bytes, later fields move by 4
// for each pointer before them).
#include <cstdint>

#include "engine/renderer/TrianglesCommand.h"

namespace engine {

namespace sprite_command {
constexpr std::uint16_t kDraw = 17;
constexpr std::uint16_t kSetQuad = 97;
}  // namespace sprite_command

// Four vertices: top-left, bottom-left, top-right, bottom-right.
struct SpriteQuad {
    V3F_C4B_T2F tl, bl, tr, br;
};
static_assert(sizeof(SpriteQuad) == 96);

// id 17: one draw of a sprite in a camera pass.
struct SpriteDrawRecord {
    static constexpr std::uint32_t kProxy = 4;             // SpriteProxy*
    static constexpr std::uint32_t kCanvas = 12;           // canvas twin or null
    static constexpr std::uint32_t kGlobalZ = 20;          // float
    static constexpr std::uint32_t kDrawOrderKey = 24;     // uint32_t, bit for bit
    static constexpr std::uint32_t kBlendSrc = 28;         // uint32_t
    static constexpr std::uint32_t kBlendDst = 32;         // uint32_t
    static constexpr std::uint32_t kBlendEquation = 36;    // uint8_t, 3 bytes padding
    static constexpr std::uint32_t kTransform = 40;        // 16 floats
    static constexpr std::uint32_t kFlags = 104;           // uint32_t visit flags
    static constexpr std::uint32_t kColor = 108;           // r, g, b, a
    static constexpr std::uint32_t kTransformChanged = 112;  // uint8_t
    static constexpr std::uint32_t kColorPresent = 113;      // uint8_t, 2 bytes padding
    static constexpr std::uint32_t kSize = 116;
};
static_assert(SpriteDrawRecord::kCanvas == SpriteDrawRecord::kProxy + sizeof(void*));
static_assert(SpriteDrawRecord::kGlobalZ == SpriteDrawRecord::kCanvas + sizeof(void*));
static_assert(SpriteDrawRecord::kFlags == SpriteDrawRecord::kTransform + 64);
static_assert(SpriteDrawRecord::kSize % 4 == 0);

// id 97: the sprite's new quad.
struct SpriteSetQuadRecord {
    static constexpr std::uint32_t kProxy = 4;  // SpriteProxy*
    static constexpr std::uint32_t kQuad = 12;  // SpriteQuad
    static constexpr std::uint32_t kSize = kQuad + sizeof(SpriteQuad);
};
static_assert(SpriteSetQuadRecord::kSize == 108);

}  // namespace engine
