#pragma once
// What the material programs read of a mesh twin's effect state: the lighting switches of the
// last first-pass send, the T-colour and the effect-pass values. Owned and filled by the mesh
// twin; twins referenced here are not retained by the record.
#include <cstdint>
#include <string>

#include "engine/renderer/TColorMatrices.h"

namespace engine {

class Texture2DProxy;

struct MeshTColorSettings {
    Texture2DProxy* tcolorTexture = nullptr;
    Texture2DProxy* baseTexture = nullptr;
    TColorMatrices matrices;
    int mode = 0;
    float bloom = 0.0f;
    std::string variantCode;
    std::string colorCode;
};

struct MeshEffectPassSettings {
    std::uint8_t overlay = 0;
    Texture2DProxy* overlayAlphaCulling = nullptr;
    Texture2DProxy* overlayTexture = nullptr;
    float overlayBlend = 0.0f;
    std::uint8_t overlayEdge = 0;
    std::uint8_t overlayModTransparent = 0;
    float overlayColor[4] = {1, 1, 1, 1};
    float overlayParam[4] = {1, 1, 0, 0};
    float overlayAlphaCullingValue = 0.0f;
    std::uint8_t uvAnimation = 0;
    std::uint8_t maskUVAnimation = 0;
    float uvRepeat[2] = {1, 1};
    int uvAnimationMask = 0;
    Texture2DProxy* maskTexture = nullptr;
    Texture2DProxy* colorTexture = nullptr;
    int uvSpace = 0;
    float uvBlend = 0.0f;
    std::uint8_t hsl = 0;
    std::uint8_t hsl2DPalette = 0;
};

struct MeshEffectSettings {
    // Light counts packed: directional bits 0-7, point 8-15, spot 16-23.
    static unsigned packLights(unsigned directional, unsigned point, unsigned spot) {
        return (directional & 0xFF) | (point & 0xFF) << 8 | (spot & 0xFF) << 16;
    }

    std::uint8_t pbrUsed = 0;
    std::uint32_t lightMask = 0;
    std::uint8_t premultipliedAlpha = 0;
    std::uint8_t specular = 0;
    std::uint8_t specularTexture = 0;
    std::uint8_t reflectionTexture = 0;
    float specularIntensity = 1.0f;
    float specularPower = 32.0f;
    const MeshTColorSettings* tcolor = nullptr;
    const MeshEffectPassSettings* effect = nullptr;
    // Written by the program assembly: the pass draws with fog.
    std::uint8_t usesFog = 0;
};

// The shadow values of the global effect manager that the programs depend on; the manager
// implements it. Render thread.
class ShadowSettingsSource {
public:
    virtual ~ShadowSettingsSource() = default;
    virtual float shadowFadeFactor() const = 0;
    virtual int shadowType() const = 0;
    virtual int shadowTextureWidth() const = 0;
    virtual int shadowTextureHeight() const = 0;
};

// Null (no manager) reads as no fade factor, shadow type 0 and an empty map.
void setShadowSettingsSource(const ShadowSettingsSource* source);
const ShadowSettingsSource* getShadowSettingsSource();

}  // namespace engine
