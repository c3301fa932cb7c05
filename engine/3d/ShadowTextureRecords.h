#pragma once
// The shadow values a mesh's draw sends to its twin's shadow values (records 55 colour and fade,
// 56 focus length, 57 the light's view-projection times the mesh's model transform), laid out
// on 64 bits: the twin pointer takes 8 bytes.
#include <cstdint>

#include "engine/kit/Math.h"

namespace engine {

class ShadowTexture;
class ShadowTextureProxy;

struct ShadowColourRecord {
    static constexpr std::uint16_t kId = 55;
    static constexpr std::uint32_t kProxy = 4;    // ShadowTextureProxy*
    static constexpr std::uint32_t kColour = 12;  // 3 floats RGB
    static constexpr std::uint32_t kFactor = 24;  // float fade factor
    static constexpr std::uint32_t kSize = 28;
};

struct ShadowFocusRecord {
    static constexpr std::uint16_t kId = 56;
    static constexpr std::uint32_t kProxy = 4;
    static constexpr std::uint32_t kFocus = 12;  // float
    static constexpr std::uint32_t kSize = 16;
};

struct ShadowMatrixRecord {
    static constexpr std::uint16_t kId = 57;
    static constexpr std::uint32_t kProxy = 4;
    static constexpr std::uint32_t kMatrix = 12;  // 16 floats, column-major
    static constexpr std::uint32_t kSize = 76;
};

// Game thread, from the mesh's draw in a camera pass: the values of the map that changed this
// frame (the matrix also when the mesh's own transform changed).
void writeShadowTextureRecords(const ShadowTexture& map, ShadowTextureProxy* twin, const Mat4& model,
                               bool transformChanged);

}  // namespace engine
