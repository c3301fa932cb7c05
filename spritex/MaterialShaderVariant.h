#pragma once
// Shader variants of the 2D material: the program-cache key of a material's effect flags and the
// sources assembled for it from the 2D material shader plus the code of each effect. Pure text
// work, used by the render thread when it applies a material record.
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class GLProgram;
class ShaderCodeContainerProxy;

struct MaterialVariantInput {
    std::uint32_t flags = 1;
    bool etc = false;            // the texture keeps its alpha in the lower half
    bool premultiplied = true;   // false without texture
    bool revertAlpha = false;    // the T-colour manager's revert-alpha setting
    float blurSamples = 3.0f;
    const ShaderCodeContainerProxy* code = nullptr;
};

// Base key, texture suffixes, then the effect suffixes in their fixed order, then the code
// container's key.
std::string materialVariantKey(const MaterialVariantInput& in);
// True when the key carries an effect suffix or a code container (the variant needs a program
// state of its own).
bool materialVariantHasEffects(const MaterialVariantInput& in);

struct MaterialSources {
    std::string vertex;
    std::string fragment;
};
MaterialSources assembleMaterialSources(const MaterialVariantInput& in);

// Render thread: the program cached under the key, or (absent, or rebuild asked) one built from
// the assembled sources and cached; null, with the error line naming the key, when it fails.
GLProgram* cachedVariantProgram(const std::string& key, bool rebuild, const std::function<MaterialSources()>& assemble);

// The vertex source of repeat: positions stay local (the draw skips its world-space copy) and
// reach the fragment shader as v_pos.
extern const char* const kMaterialRepeatVertexSource;

// The effect code shared with other 2D drawers (particles): declarations go before the
// fragment's variant marker, colour code before its colour marker.
extern const char* const kMaterialHSLDeclarations;
extern const char* const kMaterialHSLCode;
extern const char* const kMaterialSimplePalDeclarations;
extern const char* const kMaterialSimplePalCode;
extern const char* const kMaterialVariantMarker;
extern const char* const kMaterialColorMarker;
extern const char* const kMaterialCodeMarker;
extern const char* const kMaterialFragmentSource;

}  // namespace engine
