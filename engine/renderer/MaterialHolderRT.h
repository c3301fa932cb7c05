#pragma once
// The render-thread record of one material pass, owned and filled by the mesh twin: the pass's
// copy of the parameter block, its texture twins and code twins (one reference each), its type
// flags and the program state built for it. The outline and ground-shadow holders add the
// values of their passes.
#include <cstdint>

#include "engine/renderer/MaterialParamData.h"

namespace engine {

class GLProgramState;
class ShaderCodeContainerProxy;
class Texture2DProxy;

struct MaterialHolderRT {
    static constexpr std::uint32_t kTypeOutline = 4;
    static constexpr std::uint32_t kTypeEnvMap = 0x200;

    MaterialHolderRT() = default;
    MaterialHolderRT(const MaterialHolderRT&) = delete;
    MaterialHolderRT& operator=(const MaterialHolderRT&) = delete;
    virtual ~MaterialHolderRT();

    // Drops every twin and the program state.
    void reset();
    // Retains the new twin, releases the old one.
    static void replace(Texture2DProxy*& slot, Texture2DProxy* texture);
    static void replace(ShaderCodeContainerProxy*& slot, ShaderCodeContainerProxy* code);
    void setProgramState(GLProgramState* state);

    MaterialParamData params;
    Texture2DProxy* albedo = nullptr;
    Texture2DProxy* metallic = nullptr;
    Texture2DProxy* roughness = nullptr;
    Texture2DProxy* paraboloid = nullptr;
    Texture2DProxy* envCube = nullptr;
    Texture2DProxy* normal = nullptr;
    Texture2DProxy* secUV = nullptr;
    ShaderCodeContainerProxy* secUVCode = nullptr;
    ShaderCodeContainerProxy* customCode = nullptr;
    std::uint32_t typeFlags = 0;
    // The albedo is the mesh's diffuse texture as it was when the pass was sent: a diffuse
    // texture set on the twin later replaces it.
    bool albedoIsModelTexture = false;
    std::uint8_t keepDisplayWidth = 0;
    // Set while the custom code's uniforms still have to be copied into the program state.
    std::uint8_t customUniforms = 0;
    // A custom program state was put on the main pass (custom or colour effect): no rebuilds.
    bool pinned = false;
    GLProgramState* programState = nullptr;
};

struct MaterialHolderOutline : MaterialHolderRT {
    float width = 0.0f;
    Rgba8 color{0, 0, 0, 255};
    std::uint8_t outlineType = 0;
};

struct MaterialHolderGroundShadow : MaterialHolderRT {
    float shadowColor[4] = {0, 0, 0, 0};
    float lightDir[3] = {0, 0, 0};
    float groundHeight = 0.0f;
    std::int16_t offsetX = 0;
    std::int16_t offsetZ = 0;
};

}  // namespace engine
