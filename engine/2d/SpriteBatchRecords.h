#pragma once
// The sprite batch node's draw record (id 18) on 64 bits.
#include <cstdint>

namespace engine {

struct SpriteBatchDrawRecord {
    static constexpr std::uint16_t kId = 18;
    static constexpr std::uint32_t kProxy = 4;        // SpriteBatchNodeProxy*
    static constexpr std::uint32_t kAtlas = 12;       // TextureAtlasProxy*
    static constexpr std::uint32_t kCanvas = 20;      // RenderCommandSink* or null
    static constexpr std::uint32_t kTotalQuads = 28;  // int32_t
    static constexpr std::uint32_t kGlobalZ = 32;     // float
    static constexpr std::uint32_t kOrderKey = 36;    // uint32_t, bit for bit
    static constexpr std::uint32_t kBlendSrc = 40;    // uint32_t
    static constexpr std::uint32_t kBlendDst = 44;    // uint32_t
    static constexpr std::uint32_t kTransform = 48;   // 16 floats
    static constexpr std::uint32_t kFlags = 112;      // uint32_t visit flags
    static constexpr std::uint32_t kTemporary = 116;  // uint8_t: a render-target pass, 3 bytes unused
    static constexpr std::uint32_t kSize = 120;
};
static_assert(SpriteBatchDrawRecord::kAtlas == SpriteBatchDrawRecord::kProxy + sizeof(void*));
static_assert(SpriteBatchDrawRecord::kFlags == SpriteBatchDrawRecord::kTransform + 64);
static_assert(SpriteBatchDrawRecord::kSize % 4 == 0);

}  // namespace engine
