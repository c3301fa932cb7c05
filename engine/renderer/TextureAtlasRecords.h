#pragma once
// The atlas quad upload record (id 19) on 64 bits: the header, the twin, the quad count and
// the quads.
#include <cstdint>

#include "engine/renderer/QuadCommand.h"

namespace engine {

struct TextureAtlasQuadsRecord {
    static constexpr std::uint16_t kId = 19;
    static constexpr std::uint32_t kProxy = 4;   // TextureAtlasProxy*
    static constexpr std::uint32_t kCount = 12;  // int32_t
    static constexpr std::uint32_t kQuads = 16;  // count quads
    static constexpr std::uint32_t sizeFor(int count) {
        return kQuads + static_cast<std::uint32_t>(count) * sizeof(V3F_C4B_T2F_Quad);
    }
};
static_assert(TextureAtlasQuadsRecord::kCount == TextureAtlasQuadsRecord::kProxy + sizeof(void*));
static_assert(TextureAtlasQuadsRecord::kQuads % 4 == 0 && sizeof(V3F_C4B_T2F_Quad) % 4 == 0);

}  // namespace engine
