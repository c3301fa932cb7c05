/*
 * Names and builds the shader program for one combination of particle effects. Both functions read
 * the same ParticleVariantInput, one for the cache key and the other for the sources. An input
 * that changes the sources must also change the key, or two different programs would share one
 * cache entry.
 */
#include "particles2d/ParticleMaterialVariant.h"

#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/ShaderSources.h"
#include "spritex/MaterialShaderVariant.h"

namespace engine {

// The suffixes have a fixed order: HSL on a texture that is not premultiplied ends in
// "_PAR2D_NPA_HSL".
std::string particleVariantKey(const ParticleVariantInput& in) {
    std::string key = program_key::kPositionTextureColor_noMVP;
    key += "_PAR2D";
    if (!in.premultiplied) key += "_NPA";
    if (in.etc) key += "_ETC1";
    if (in.hsl) key += "_HSL";
    if (in.simplePal) key += "_SIMTCLR";
    if (in.code) key += in.code->key;
    return key;
}

MaterialSources assembleParticleSources(const ParticleVariantInput& in) {
    MaterialSources out{shaders::ShaderPositionTextureColor_noMVP_vert, shaders::ShaderPositionTextureColor_noMVP_frag};
    // Set for every variant, even when in.hsl is off.
    std::string defines = "\n#define USE_2D_PARTICLE_HSL 1 \n";
    if (in.etc) defines += "\n#define USE_ETC1 1 \n";
    if (!in.premultiplied) defines += "\n#define NOT_PREMULTIPLIED_ALPHA 1 \n";
    std::string declarations, colour;
    if (in.hsl) declarations += kMaterialHSLDeclarations, colour += kMaterialHSLCode;
    if (in.simplePal) declarations += kMaterialSimplePalDeclarations, colour += kMaterialSimplePalCode;
    auto insert = [](std::string& source, const std::string& code, const char* marker) {
        if (!code.empty()) InsertShaderCode(source, code, marker);
    };
    insert(out.fragment, declarations, kMaterialVariantMarker);
    insert(out.fragment, colour, kMaterialColorMarker);
    if (in.code) {
        insert(out.vertex, in.code->vertVarCode, kMaterialVariantMarker);
        insert(out.vertex, in.code->vertCode, kMaterialCodeMarker);
        insert(out.fragment, in.code->fragVarCode, kMaterialVariantMarker);
        insert(out.fragment, in.code->fragCode, kMaterialColorMarker);
    }
    // The defines go in last, in front of the whole source, so that they hold for the inserted
    // code too.
    out.vertex = defines + out.vertex;
    out.fragment = defines + out.fragment;
    return out;
}

}  // namespace engine
