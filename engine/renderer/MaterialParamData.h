#pragma once
// The parameter block of one material pass. The render-thread holder of the pass gets a copy of
// it whole; the program assembly and the mesh twin read it there.
#include <array>
#include <cstdint>

namespace engine {

using Rgba8 = std::array<std::uint8_t, 4>;

struct MaterialParamData {
    // GL enums, kept here so the game thread needs no GL header.
    static constexpr std::uint32_t kGlSrcAlpha = 770;
    static constexpr std::uint32_t kGlOneMinusSrcAlpha = 771;
    static constexpr std::uint32_t kGlFront = 1028;
    static constexpr std::uint32_t kGlBack = 1029;
    static constexpr std::uint32_t kGlFrontAndBack = 1032;
    static constexpr std::uint32_t kGlLess = 513;

    static constexpr std::uint8_t kStencilNone = 0;
    static constexpr std::uint8_t kStencilScript = 1;
    static constexpr std::uint8_t kStencilOutlineMask = 254;
    static constexpr std::uint8_t kStencilGroundShadow = 255;

    std::uint8_t diffuseMode = 0;   // 0 Burley, 1 Lambert, 2 Lambert wrap, 3 Oren-Nayar, 4 toon
    std::uint8_t specularMode = 0;  // 0 Schlick GGX, 1 Blinn, 2 Phong, 3 toon
    Rgba8 albedoColor{255, 255, 255, 255};
    Rgba8 metallicChannel{255, 0, 0, 0};
    Rgba8 roughnessChannel{255, 0, 0, 0};
    float metallic = 0.0f;
    float specular = 0.5f;
    float roughness = 1.0f;
    float normalMix = 1.0f;
    float lightAmount = 1.0f;
    float envMix = 1.0f;
    float envAmbientContribution = 1.0f;
    std::uint32_t blendSrc = kGlSrcAlpha;
    std::uint32_t blendDst = kGlOneMinusSrcAlpha;
    std::uint32_t cullFaceMode = kGlBack;
    std::uint32_t depthFunc = kGlLess;
    std::uint8_t priorDrawOrder = 0;
    std::uint8_t stencilFlag = kStencilNone;
    std::uint8_t albedoUseModelTex = 1;
    std::uint8_t normalUseModelTex = 1;
    std::uint8_t envAffectAmbient = 0;
    std::uint8_t hasEnvMap = 0;  // written only into the render side's copy
    std::uint8_t alphaTest = 0;
    std::uint8_t transparent = 0;
    std::uint8_t transparentSettingEnabled = 0;
    std::uint8_t force2DQueue = 0;
    std::uint8_t fog = 0;
    std::uint8_t depthTest = 1;
    std::uint8_t forceDepthWrite = 0;
    std::uint8_t cullFaceEnabled = 1;
    std::uint8_t blendFuncOmitPremultipliedAlpha = 0;
};

}  // namespace engine
