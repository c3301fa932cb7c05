#pragma once
// The sky box's draw record (id 65) on 64 bits.
#include <cstdint>

namespace engine {

struct SkyboxDrawRecord {
    static constexpr std::uint16_t kId = 65;
    static constexpr std::uint32_t kProxy = 4;       // SkyboxProxy*
    static constexpr std::uint32_t kGlobalZ = 12;    // float
    static constexpr std::uint32_t kModelView = 16;  // 16 floats
    static constexpr std::uint32_t kFlags = 80;      // uint32_t visit flags
    static constexpr std::uint32_t kColor = 84;      // r, g, b
    static constexpr std::uint32_t kDepthTest = 87;  // uint8_t
    static constexpr std::uint32_t kSize = 88;
};
static_assert(SkyboxDrawRecord::kGlobalZ == SkyboxDrawRecord::kProxy + sizeof(void*));
static_assert(SkyboxDrawRecord::kFlags == SkyboxDrawRecord::kModelView + 64);
static_assert(SkyboxDrawRecord::kSize % 4 == 0);

// Render thread: installs the handler of id 65.
void installSkyboxCommandHandler();

}  // namespace engine
