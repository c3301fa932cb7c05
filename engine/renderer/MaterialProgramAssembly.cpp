/*
 * Turns a material type, the vertex layout, the effect settings and a pass holder into a GL
 * program state. composeFeatures builds the cache key and its defines, assembleSources puts the
 * shader text together on a cache miss, and setPassUniforms fills the new state. Key and text come
 * from the same inputs in separate functions, so a feature that changes the shader has to show in
 * both, or two passes share a program that fits only one. createMeshProgramState picks the type
 * from the mesh and hands over to createMaterialProgramState.
 */
#include "engine/renderer/MaterialProgramAssembly.h"

#include <cstdio>

#include "engine/base/Configuration.h"
#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/MaterialHolderRT.h"
#include "engine/renderer/MaterialShaderSources.h"
#include "engine/renderer/MeshEffectSettings.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/TColorUniforms.h"
#include "engine/renderer/Texture2DProxy.h"

namespace engine {

namespace {

namespace key = program_key;
namespace src = shaders;

// Not owned: the object has to stay alive until it is replaced or cleared. While this is null the
// fade factor and the shadow type read as 0, so receivers are built without fade and without PCF.
const ShadowSettingsSource* g_shadowSource = nullptr;

float shadowFadeFactor() { return g_shadowSource ? g_shadowSource->shadowFadeFactor() : 0.0f; }
int shadowType() { return g_shadowSource ? g_shadowSource->shadowType() : 0; }

// Types 9 to 12: outline, shadow cast, ground shadow and bloom mask. Their key stops after the
// base, skin, alpha-test and outline-width parts, and assembleSources returns early for them too.
bool isSpecial(unsigned type) { return type >= kMaterialOutline && type <= kMaterialBloomMask; }
bool isShadowReceiver(unsigned type) { return type >= 6 && type <= 8; }
bool isNormalType(unsigned type) { return type == 3 || type == 4 || type == 7; }

// Start of the cache key, kept in step with baseSources: a type that moves to other sources needs
// another key here. Type 4 with a holder shares the key of type 3 because it shares its sources.
const char* baseKey(unsigned type, bool skinned, bool hasHolder) {
    switch (type) {
        case 0:
        case 6: return skinned ? key::k3DSkinPositionTexture : key::k3DPositionTexture;
        case 1: return key::k3DPosition;
        case 3:
        case 7: return skinned ? key::k3DSkinPositionNormalTexture : key::k3DPositionNormalTexture;
        case 4:
            if (skinned) return key::k3DSkinPositionNormalTexture;
            return hasHolder ? key::k3DPositionNormalTexture : key::k3DPositionNormal;
        case 9: return key::k3DOutline;
        case 10: return skinned ? key::k3DShadowCastSkin : key::k3DShadowCast;
        case 11: return key::k3DGndShadow;
        case 12: return key::k3DBloomMask;
        case 13: return key::k3DFullScreen;
        default: return "";
    }
}

// One byte for each count: directional lowest, then point, then spot; the top byte is masked off.
// A mask of 0x010201 means 1 directional, 2 point and 1 spot light and gives the key part
// DL1PL2SL1.
unsigned lightCounts(const MeshEffectSettings* settings) { return settings ? settings->lightMask & 0xFFFFFF : 0; }

// Decides the physically based path for both the key and the uniforms, so the two cannot disagree.
// The settings switch alone is not enough: the pass also needs a light and a type with normals.
bool onPbrPath(unsigned type, const MeshEffectSettings* settings) {
    return settings && settings->pbrUsed > 0 && isNormalType(type) && lightCounts(settings) != 0;
}

// Indexed by diffuseMode, as the next table is by specularMode: key code first, define second. A
// new row needs the matching bound in composeFeatures (5 here, 4 there) raised, or the mode is
// skipped.
const char* const kDiffuseCodes[][2] = {{"DBUR", "DIFFUSE_BURLEY"},
                                        {"DLAM", "DIFFUSE_LAMBERT"},
                                        {"DLAMW", "DIFFUSE_LAMBERT_WRAP"},
                                        {"DOREN", "DIFFUSE_OREN_NAYAR"},
                                        {"DTN", "DIFFUSE_TOON"}};
const char* const kSpecularCodes[][2] = {{"SGGX", "SPECULAR_SCHLICK_GGX"},
                                         {"SBLN", "SPECULAR_BLINN"},
                                         {"SPHG", "SPECULAR_PHONG"},
                                         {"STN", "SPECULAR_TOON"}};

struct Composer {
    std::string key;
    std::string defines;
    // A cache lookup needs the key alone: the defines are made for a build only.
    bool withDefines = true;

    // The comma keeps both appends under the one if; as two statements, the second would run
    // during key-only walks too.
    void define(const char* name) {
        if (withDefines) (defines += "#define ") += name, defines += " 1\n";
    }
    void defineBare(const char* name) {
        if (withDefines) (defines += "#define ") += name, defines += "\n";
    }
    // With no defineName only the key grows, and the matching define is left to assembleSources:
    // PALPHA, for example, pairs with USE_PREMULTIPLIED_ALPHA there.
    void code(const char* text, const char* defineName = nullptr) {
        key += text;
        if (defineName) define(defineName);
    }
};

// Steps 1 to 3: the key and the feature-table defines. The type is already the effective one;
// ignoreAlbedo stands for a type-4 pass whose albedo is dropped.
void composeFeatures(Composer& c, unsigned type, bool skinned, bool hasTangents, bool hasSecondUV,
                     const MeshEffectSettings* settings, const MaterialHolderRT* holder, bool effectsPass,
                     bool ignoreAlbedo, bool hadHolder) {
    Configuration* config = Configuration::getInstance();
    c.key = baseKey(type, skinned, hadHolder);
    if (isSpecial(type) && skinned) c.key += "Skin";
    // Added before the special types return, because assembleSources gives them USE_ALPHA_TEST as
    // well.
    if (holder && holder->params.alphaTest) c.key += "AT";
    if (isSpecial(type)) {
        // The outline's keep-display-width code is not in the base: it must be in the key.
        if (type == kMaterialOutline && holder && (holder->typeFlags & MaterialHolderRT::kTypeOutline) &&
            holder->keepDisplayWidth)
            c.key += "KDW";
        return;
    }
    const bool receiver = isShadowReceiver(type);
    bool fade = false;
    if (receiver) {
        c.code("SR", "USE_SHADOW_RECEIVER");
        fade = shadowFadeFactor() > 0.001f;
        if (fade) c.code("SF", "USE_SHADOW_FADE_FACTOR");
        const bool depthTexture = config->supportsDepthTexture();
        if (depthTexture) c.code("DT", "USE_DEPTH_TEXTURE");
        // Fade and the shadow sampler exclude each other: with a fade factor of 0.5 and both kinds
        // of support, the receiver parts read SRSFDT and SS is left out.
        if (depthTexture && config->supportsShadowSampler() && !fade) c.code("SS", "USE_SHADOW_SAMPLER");
        if (shadowType() == 1) c.code("PCF", "USE_SHADOWMAP_PCF");
    }
    const unsigned lights = lightCounts(settings);
    if (settings) {
        if (settings->premultipliedAlpha) c.code("PALPHA");
        if (settings->tcolor) c.code("TC");
        // Outside the effects pass the pointer is null, which drops the overlay, UV animation and
        // HSL parts even if the settings carry them. assembleSources and setPassUniforms apply the
        // same test.
        if (const MeshEffectPassSettings* effect = effectsPass ? settings->effect : nullptr) {
            if (effect->overlay) c.code(effect->overlayAlphaCulling ? "OLCULL" : "OL");
            if (effect->uvAnimation) c.code("UVANI");
            if (effect->maskUVAnimation) c.code("MUVANI");
            if (effect->hsl) {
                c.code("HSL");
                if (effect->hsl2DPalette) c.code("ZQ2D");
            }
        }
        if (isNormalType(type) && lights) {
            char text[48];
            std::snprintf(text, sizeof text, "DL%uPL%uSL%u", lights & 0xFF, (lights >> 8) & 0xFF, (lights >> 16) & 0xFF);
            c.code(text);
        }
        if (lights && settings->specular) {
            c.code("SPC", "USE_SPECULAR");
            if (config->getFlagA()) c.define("OLD_PHONG");
        }
        if (lights && settings->specularTexture) c.code("SPCTEX", "USE_SPECULAR_TEX");
    }
    if (!holder) return;
    const MaterialParamData& p = holder->params;
    const bool pbr = onPbrPath(type, settings);
    if (p.fog) c.code("FOG");
    if (holder->normal && hasTangents) {
        c.code("NorTex", "USE_NORMAL_MAPPING");
        // A mix of 0.96 or more counts as full strength: 0.9 adds Scl and the scale define, 0.97
        // adds neither. setPassUniforms sends u_normalTexMix under the same limit, so change both
        // together.
        if (p.normalMix < 0.96f) {
            c.key += "Scl";
            c.defineBare("NORMAL_MAPPING_SCALE");
        }
    }
    // The paraboloid map wins over the cube map when the holder has both, here and where the
    // uniform is bound.
    if (p.hasEnvMap && holder->paraboloid) {
        c.code("ENVDP", "ENV_TEX");
        c.defineBare("USE_SOURCE_DUAL_PARABOLOID_ARRAY");
        c.define("NO_REF_TEX");
        if (config->supportsShaderTextureLod()) c.defineBare("SUPPORT_SHADER_TEX_LOD");
    }
    // NO_REF_TEX needs no key part: ENV without REF behind it already tells the two programs
    // apart.
    if (p.hasEnvMap && !holder->paraboloid && holder->envCube) {
        c.code("ENV", "ENV_TEX");
        if (settings && settings->reflectionTexture)
            c.code("REF", "REF_TEX");
        else
            c.define("NO_REF_TEX");
    }
    if (p.hasEnvMap && p.envAffectAmbient && settings && settings->pbrUsed > 0)
        c.code("EAA", "USE_ENV_AFFECT_AMBIENT");
    if (holder->customCode) GLProgramCache::appendDelimitedKeyPart(c.key, holder->customCode->key);
    // Three outcomes: a texture gives ABDT; no texture with albedoUseModelTex 0, or an ignored
    // albedo, gives EMABDT; no texture with albedoUseModelTex 1 adds nothing, and the program has
    // neither define.
    const bool albedo = holder->albedo && !ignoreAlbedo;
    if (albedo) {
        c.key += "ABDT";
        c.defineBare("EXTERNAL_ALBEDO_TEX");
    } else if (ignoreAlbedo || p.albedoUseModelTex == 0) {
        c.key += "EMABDT";
        c.defineBare("EMPTY_ALBEDO_TEX");
    }
    // The parts add up: SUVT for the texture, secUV when the mesh has a second coordinate set, CC
    // when supplied fragment code replaces the default lightmap multiply.
    if (holder->secUV) {
        c.code("SUVT");
        if (hasSecondUV) c.code("secUV");
        if (holder->secUVCode && !holder->secUVCode->fragCode.empty()) c.code("CC");
    }
    // The varying and the physically based path change the code, so they are in the key even
    // where they add no feature code of their own.
    if (holder->typeFlags & MaterialHolderRT::kTypeEnvMap) {
        c.key += "ENVN";
        c.defineBare("USE_NORMAL_VARYING");
    }
    if (pbr) {
        c.define("MATERIAL_V2");
        const bool diffuse = p.diffuseMode < 5, specular = p.specularMode < 4;
        if (diffuse) c.code(kDiffuseCodes[p.diffuseMode][0], kDiffuseCodes[p.diffuseMode][1]);
        if (specular) c.code(kSpecularCodes[p.specularMode][0], kSpecularCodes[p.specularMode][1]);
        // With both modes out of range no mode code marks the path, yet MATERIAL_V2 still changes
        // the shader, so V2 stands in. Modes 0 and 0 give DBURSGGX and need no extra mark.
        if (!diffuse && !specular) c.key += "V2";
        // The same twin in both slots counts as one combined map. The null test matters because
        // two empty slots are equal as well.
        if (holder->metallic && holder->metallic == holder->roughness) {
            c.key += "MRCB";
            c.defineBare("USE_METALLIC_ROUGHNESS_MAP");
        } else {
            if (holder->metallic) {
                c.key += "MT";
                c.defineBare("USE_METALLIC_MAP");
            }
            if (holder->roughness) {
                c.key += "RT";
                c.defineBare("USE_ROUGHNESS_MAP");
            }
        }
    }
}

struct Sources {
    std::string vertex, fragment;
};

// Skinned outline, shadow-cast, bloom and ground-shadow shaders get the skinning code inserted at
// a marker in their vertex text. A type with no case returns two empty strings, which
// createMaterialProgramState reports as a failed build.
Sources baseSources(unsigned type, bool skinned, bool hasHolder) {
    switch (type) {
        case 0:
        case 6:
            return {skinned ? src::Shader3DSkinPositionTexture_vert() : src::Shader3DPositionTexture_vert(),
                    src::Shader3DColorTexture_frag()};
        case 1: return {src::Shader3DPositionTexture_vert(), src::Shader3DPosition_frag()};
        case 3:
        case 7:
            return {skinned ? src::Shader3DSkinPositionNormalTexture_vert() : src::Shader3DPositionNormalTexture_vert(),
                    src::Shader3DPositionNormalTexture_frag()};
        case 4:
            if (hasHolder) return baseSources(3, skinned, true);
            return {src::Shader3DPositionNormalTexture_vert(), src::Shader3DPositionNormal_frag()};
        case 9: {
            if (!skinned) return {src::Shader3DOutline_vert(), src::Shader3DOutline_frag()};
            Sources s{src::Shader3DSkinOutline_vert(), src::Shader3DOutline_frag()};
            InsertShaderCode(s.vertex, src::Shader3DSkinPositionNormal_code(), "\n#ifdef SKIN_POS_NORM_END");
            return s;
        }
        case 10:
        case 12: {
            Sources s{skinned ? src::Shader3DSkinShadowCast_vert() : src::Shader3DShadowCast_vert(),
                      type == 10 ? src::Shader3DShadowCast_frag() : src::Shader3DBloomMask_frag()};
            if (skinned) InsertShaderCode(s.vertex, src::Shader3DSkinPosition_code(), "\n#ifdef SKIN_POS_END");
            return s;
        }
        case 11: {
            Sources s{skinned ? src::Shader3DSkinGndShadow_vert() : src::Shader3DGndShadow_vert(),
                      src::Shader3DGndShadow_frag()};
            if (skinned) InsertShaderCode(s.vertex, src::Shader3DSkinPosition_code(), "\n#ifdef SKIN_POS_END");
            return s;
        }
        case 13: return {src::Shader3DFullScreen_vert(), src::Shader3DColorTexture_frag()};
        default: return {};
    }
}

// Step 5: the sources with every insertion and the remaining defines.
Sources assembleSources(Composer& c, unsigned type, bool skinned, bool hasSecondUV, const MeshEffectSettings* settings,
                        const MaterialHolderRT* holder, bool effectsPass, bool hadHolder) {
    Configuration* config = Configuration::getInstance();
    Sources s = baseSources(type, skinned, hadHolder);
    if (holder && holder->params.alphaTest) c.define("USE_ALPHA_TEST");
    if (type == kMaterialOutline && holder && (holder->typeFlags & MaterialHolderRT::kTypeOutline) &&
        holder->keepDisplayWidth)
        c.define("USE_KEEP_DISP_WIDTH");
    if (type == kMaterialShadowCast && config->supportsDepthTexture()) c.defines += "#define USE_DEPTH_TEXTURE 1 \n";
    if (isSpecial(type)) return s;

    if (config->isGammaCorrect()) c.define("GAMMA_CORRECT");
    const unsigned lights = lightCounts(settings);
    // Types without normals get zeros even when lights are on, which matches the key: it has no DL
    // part for them.
    const unsigned counts = isNormalType(type) ? lights : 0;
    char text[160];
    std::snprintf(text, sizeof text,
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %u \n\n#define MAX_POINT_LIGHT_NUM %u \n\n#define "
                  "MAX_SPOT_LIGHT_NUM %u \n",
                  counts & 0xFF, (counts >> 8) & 0xFF, (counts >> 16) & 0xFF);
    c.defines += text;
    if (settings) {
        if (isNormalType(type) && lights) {
            // These nested tests cover the conditions of onPbrPath, so the functions are in the
            // text whenever composeFeatures has defined MATERIAL_V2.
            GLProgramCache::insertLightCode(lights, s.vertex, s.fragment);
            if (settings->pbrUsed > 0)
                InsertShaderCode(s.fragment, src::Shader3DPBRFunctions(), "\n#ifdef CUSTOM_FUNC_END");
        }
        if (settings->premultipliedAlpha) c.define("USE_PREMULTIPLIED_ALPHA");
        if (const MeshEffectPassSettings* effect = effectsPass ? settings->effect : nullptr) {
            if (effect->overlay) {
                c.define("USE_OVERLAY");
                if (effect->overlayAlphaCulling) c.define("USE_OVERLAY_ALPHACULLING");
            }
            if (effect->uvAnimation) c.define("USE_UV_ANI");
            if (effect->maskUVAnimation) c.define("USE_MASK_UV_ANI");
            if (effect->hsl) {
                c.define("USE_HSL");
                // Both variants fill the same two markers, one for declarations and functions, one
                // for the colour step. Only the inserted text differs, hence the ZQ2D part in the
                // key.
                if (effect->hsl2DPalette) {
                    InsertShaderCode(s.fragment, "uniform vec3 u_hsl;\n" + src::HSLRgbWithHsv(), "\n#ifdef USE_HSL_VARS");
                    InsertShaderCode(s.fragment, src::HSLCodeZQ2D(), "\n#ifdef USE_HSL_CODE");
                } else {
                    InsertShaderCode(s.fragment, src::HSLFunctions(), "\n#ifdef USE_HSL_VARS");
                    InsertShaderCode(s.fragment, src::HSLCode(), "\n#ifdef USE_HSL_CODE");
                }
            }
        }
        // Type 13 is not special and gets this far, but the limit keeps tcolor code to types 0 to
        // 8.
        if (settings->tcolor && type <= 8) {
            InsertShaderCode(s.fragment, settings->tcolor->variantCode, "\n#ifdef CUSTOM_VARIANT_END");
            InsertShaderCode(s.fragment, settings->tcolor->colorCode, "\n#ifdef CUSTOM_COLOR_END");
        }
    }
    if (!holder) return s;
    if (holder->secUV) {
        c.define("USE_SEC_TEX");
        if (hasSecondUV) c.define("USE_MULTI_UV");
        // The code inserted below can use TextureCoord1Out in either case. Without a second set in
        // the mesh it equals the first, so the lightmap is then read with the main coordinates.
        std::string code = hasSecondUV ? "MEDIUMP vec2 TextureCoord1Out = v_SecUVTexCoord;\n"
                                       : "MEDIUMP vec2 TextureCoord1Out = TextureCoordOut;\n";
        if (holder->secUVCode && !holder->secUVCode->fragCode.empty())
            code += holder->secUVCode->fragCode;
        else
            code += "outColor.rgb *= texture2D(u_lightmap, TextureCoord1Out).rgb * u_lightAmount;\n";
        InsertShaderCode(s.fragment, code, "\n#ifdef MULTI_UV_COLORCODE");
    }
    if (holder->params.fog) c.define("USE_FOG");
    // An empty part leaves its marker alone. The fragment parts go to the same markers as the
    // tcolor code, and after it, so moving this block can change their order in the shader.
    if (const ShaderCodeContainerProxy* custom = holder->customCode) {
        const ShaderCodeContainerProxy& codes = *custom;
        if (!codes.vertVarCode.empty()) InsertShaderCode(s.vertex, codes.vertVarCode, "\n#ifdef CUSTOM_VARIANT_END");
        if (!codes.vertCode.empty()) InsertShaderCode(s.vertex, codes.vertCode, "\n#ifdef CUSTOM_CODE_END");
        if (!codes.fragVarCode.empty()) InsertShaderCode(s.fragment, codes.fragVarCode, "\n#ifdef CUSTOM_VARIANT_END");
        if (!codes.fragCode.empty()) InsertShaderCode(s.fragment, codes.fragCode, "\n#ifdef CUSTOM_COLOR_END");
    }
    return s;
}

// Maps bytes 0 to 255 onto 0.0 to 1.0: the default metallic channel 255, 0, 0, 0 becomes (1, 0, 0,
// 0), and 51 becomes 0.2.
void setChannel(GLProgramState* state, const char* name, const Rgba8& channel) {
    state->setUniformVec4(name, channel[0] / 255.0f, channel[1] / 255.0f, channel[2] / 255.0f, channel[3] / 255.0f);
}

void setColor(GLProgramState* state, const char* name, const Rgba8& color) { setChannel(state, name, color); }

void setTColorUniforms3D(GLProgramState* state, const MeshTColorSettings& tcolor) {
    setMeshTColorUniforms(state, tcolor.matrices, tcolor.mode, tcolor.bloom);
    // The slot falls back to the base texture, and i_useTColor tells the shader which of the two
    // it got.
    state->setUniformTexture("s_ttexture", tcolor.tcolorTexture ? tcolor.tcolorTexture : tcolor.baseTexture);
    state->setUniformInt("i_useTColor", tcolor.tcolorTexture ? 1 : 0);
}

void setEffectUniforms(GLProgramState* state, const MeshEffectPassSettings& e) {
    if (e.uvAnimation) {
        state->setUniformTexture("u_uvAniMaskTex", e.maskTexture);
        state->setUniformInt("u_uvAniMask", e.uvAnimationMask);
        state->setUniformVec2("u_uvRepeat", e.uvRepeat[0], e.uvRepeat[1]);
    }
    // Mask texture and repeat serve both UV animations; with both switched on they are set twice
    // to the same values.
    if (e.maskUVAnimation) {
        state->setUniformTexture("u_uvAniMaskTex", e.maskTexture);
        state->setUniformTexture("u_uvAniColorTex", e.colorTexture);
        state->setUniformInt("u_uvAniSpace", e.uvSpace);
        state->setUniformFloat("u_uvAniBlend", e.uvBlend);
        state->setUniformVec2("u_uvRepeat", e.uvRepeat[0], e.uvRepeat[1]);
    }
    if (e.overlay) {
        state->setUniformTexture("u_overlay", e.overlayTexture);
        state->setUniformFloat("u_overlayBlend", e.overlayBlend);
        // Linkers drop uniforms a shader does not use, so this one is looked up before it is set.
        if (state->getGLProgram()->getUniform("u_overlayEdge")) state->setUniformInt("u_overlayEdge", e.overlayEdge);
        state->setUniformInt("u_overlayModTransparent", e.overlayModTransparent);
        state->setUniformVec4("u_overlayColor", e.overlayColor[0], e.overlayColor[1], e.overlayColor[2], e.overlayColor[3]);
        state->setUniformVec4("u_overlayParam", e.overlayParam[0], e.overlayParam[1], e.overlayParam[2], e.overlayParam[3]);
        if (e.overlayAlphaCulling) {
            state->setUniformTexture("u_overlayAlphaCulling", e.overlayAlphaCulling);
            state->setUniformFloat("u_overlayAlphaCullingValue", e.overlayAlphaCullingValue);
        }
    }
}

// Step 7.
void setPassUniforms(GLProgramState* state, unsigned type, bool hasTangents, MeshEffectSettings* settings,
                     MaterialHolderRT* holder, bool effectsPass) {
    state->setMaterialHolder(holder);
    if (isShadowReceiver(type) && shadowType() == 1 && g_shadowSource) {
        const int w = g_shadowSource->shadowTextureWidth(), h = g_shadowSource->shadowTextureHeight();
        // The step of one shadow-map texel in texture coordinates: 1024 by 512 gives (1/1024,
        // 1/512). A size of 0 gives 0 instead of a division by zero.
        state->setUniformVec2("u_sampleSize", w > 0 ? 1.0f / w : 0.0f, h > 0 ? 1.0f / h : 0.0f);
    }
    if (settings) {
        // The map branches repeat those of composeFeatures, because combined and separate maps use
        // different sampler names. The three plain factors are sent in either case. Off this path
        // the pass gets specular intensity and power instead, if specular is on.
        if (holder && onPbrPath(type, settings)) {
            const MaterialParamData& p = holder->params;
            if (holder->metallic && holder->metallic == holder->roughness) {
                state->setUniformTexture("u_metallicRoughnessTex", holder->metallic);
                setChannel(state, "u_metallicChannel", p.metallicChannel);
                setChannel(state, "u_roughnessChannel", p.roughnessChannel);
            } else {
                if (holder->metallic) {
                    state->setUniformTexture("u_metallicTex", holder->metallic);
                    setChannel(state, "u_metallicChannel", p.metallicChannel);
                }
                if (holder->roughness) {
                    state->setUniformTexture("u_roughnessTex", holder->roughness);
                    setChannel(state, "u_roughnessChannel", p.roughnessChannel);
                }
            }
            state->setUniformFloat("u_metallic", p.metallic);
            state->setUniformFloat("u_specular", p.specular);
            state->setUniformFloat("u_roughness", p.roughness);
        } else if (settings->specular) {
            state->setUniformFloat("u_specIntensity", settings->specularIntensity);
            state->setUniformFloat("u_specPower", settings->specularPower);
        }
        if (settings->tcolor) setTColorUniforms3D(state, *settings->tcolor);
        if (effectsPass && settings->effect) setEffectUniforms(state, *settings->effect);
    }
    if (!holder) return;
    const MaterialParamData& p = holder->params;
    holder->customUniforms = 0;
    // Writes into the settings, not the state: usesFog follows the holder of the latest state
    // filled with these settings.
    if (settings) settings->usesFog = p.fog;
    if (holder->albedo) {
        state->setUniformTexture("u_albedoTex", holder->albedo);
        setColor(state, "u_albedoColor", p.albedoColor);
    } else if (p.albedoUseModelTex == 0) {
        // EMPTY_ALBEDO_TEX programs still need the colour. With the model texture wanted but no
        // albedo in the holder, no colour is sent.
        setColor(state, "u_albedoColor", p.albedoColor);
    }
    if (holder->normal && hasTangents) {
        state->setUniformTexture("u_normalTex", holder->normal);
        if (p.normalMix < 0.96f) state->setUniformFloat("u_normalTexMix", p.normalMix);
    }
    if (holder->secUV) {
        state->setUniformTexture("u_lightmap", holder->secUV);
        state->setUniformFloat("u_lightAmount", p.lightAmount);
    }
    if (p.hasEnvMap && (holder->paraboloid || holder->envCube)) {
        if (holder->paraboloid)
            state->setUniformTexture("u_panorama", holder->paraboloid);
        else
            state->setUniformTexture("u_envMap", holder->envCube);
        if (settings && settings->pbrUsed > 0) {
            state->setUniformFloat("u_envMix", p.envMix);
            if (p.envAffectAmbient) state->setUniformFloat("u_env_ambient_contribution", p.envAmbientContribution);
        } else if (!settings || !settings->reflectionTexture) {
            state->setUniformFloat("u_envMix", p.envMix);
        }
    }
}

}  // namespace

// Null brings back the defaults. A change reaches only keys and states made afterwards; existing
// states keep their program.
void setShadowSettingsSource(const ShadowSettingsSource* source) { g_shadowSource = source; }
const ShadowSettingsSource* getShadowSettingsSource() { return g_shadowSource; }

// Gives the key createMaterialProgramState would look up, without touching the holder. A type 4
// pass with a holder is keyed as type 3 with its albedo ignored, which yields EMABDT, the same
// part the real change to the holder yields. The defines are those of composeFeatures alone,
// without what assembleSources adds.
MaterialProgramKey makeMaterialProgramKey(unsigned type, bool skinned, bool hasTangents, bool hasSecondUV,
                                          const MeshEffectSettings* settings, const MaterialHolderRT* holder,
                                          bool effectsPass) {
    const bool dropAlbedo = type == kMaterialPositionNormal && holder;
    const unsigned effective = dropAlbedo ? kMaterialPositionNormalTexture : type;
    Composer c;
    composeFeatures(c, effective, skinned, hasTangents, hasSecondUV, settings, holder, effectsPass, dropAlbedo,
                    holder != nullptr);
    return {std::move(c.key), std::move(c.defines)};
}

// Looks the program up by key, builds and caches it on a miss, then makes a new state for the
// pass. Returns null when the sources are empty, when compiling or linking fails, or when no state
// can be created. A type 4 pass with a holder changes that holder for good: its albedo is released
// and it is built as type 3, showing the colour.
GLProgramState* createMaterialProgramState(unsigned type, bool skinned, bool hasTangents, bool hasSecondUV,
                                           MeshEffectSettings* settings, MaterialHolderRT* holder, bool effectsPass) {
    if (type == kMaterialPositionNormal && holder) {
        // Shows the albedo colour: the pass has no texture coordinates to read a texture with.
        MaterialHolderRT::replace(holder->albedo, nullptr);
        holder->params.albedoUseModelTex = 0;
        type = kMaterialPositionNormalTexture;
    }
    Composer c;
    // Key only at first: on a cache hit the define text would be thrown away.
    c.withDefines = false;
    composeFeatures(c, type, skinned, hasTangents, hasSecondUV, settings, holder, effectsPass, false, holder != nullptr);
    // Called before any assembly, so a build reads the container after the catch-up. A true result
    // discards a cached program even if its key is unchanged.
    const bool rebuild = holder && holder->customCode && holder->customCode->catchUpWithParent();

    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* program = cache->getGLProgram(c.key);
    if (program && rebuild) {
        cache->removeGLProgram(c.key);
        program = nullptr;
    }
    if (!program) {
        // Clearing also puts withDefines back to its default of true; otherwise the second walk
        // would leave out the feature defines.
        c = {};
        composeFeatures(c, type, skinned, hasTangents, hasSecondUV, settings, holder, effectsPass, false,
                        holder != nullptr);
        Sources s = assembleSources(c, type, skinned, hasSecondUV, settings, holder, effectsPass, holder != nullptr);
        const std::string vertex = c.defines + s.vertex;
        const std::string fragment = c.defines + s.fragment;
        auto* built = new GLProgram();
        // Linked before it is cached: a program that fails never reaches the cache.
        if (s.vertex.empty() || !built->initWithByteArrays(vertex.c_str(), fragment.c_str()) || !built->link()) {
            // Gives up the reference from new; the program has not been handed to the cache yet.
            built->release();
            logError("ERROR:type:%d shader create failed!", static_cast<int>(type));
            return nullptr;
        }
        built->updateUniforms();
        // The reference from new passes to the autorelease pool, so nothing further down may
        // release it again.
        built->autorelease();
        cache->addGLProgram(built, c.key);
        program = built;
    }
    GLProgramState* state = GLProgramState::create(program);
    if (!state) return nullptr;
    // These leave with no uniforms and no material holder set on the state.
    if (isSpecial(type) || (type == kMaterialFullScreen && !holder)) return state;
    setPassUniforms(state, type, hasTangents, settings, holder, effectsPass);
    return state;
}

// Chooses the type from the mesh's vertex data and lighting, then builds with effectsPass false,
// so overlay, UV animation and HSL stay out of the program. Mismatches between mesh and material
// are logged and the build goes on, except for a shadow receiver without texture coordinates.
GLProgramState* createMeshProgramState(const std::string& meshName, const MeshVertexLayout& layout,
                                       bool shadowReceiver, MeshEffectSettings* settings, MaterialHolderRT* holder) {
    const bool envFlag = holder && (holder->typeFlags & MaterialHolderRT::kTypeEnvMap);
    // Normals alone do not make a mesh lit: it also needs a light or the environment flag. A
    // textured mesh with normals and a light mask of 0 gets kMaterialPositionTexture, but
    // kMaterialPositionNormalTexture once the flag is set.
    const bool lit = layout.hasNormal && (envFlag || (settings && (settings->lightMask & 0xFFFFFF)));
    unsigned type;
    if (layout.hasTexCoord) {
        if (layout.hasTangents && !(holder && holder->normal))
            logError("WARNING:mesh:%s has tangent/binormal data but does not have normal map!", meshName.c_str());
        type = lit ? kMaterialPositionNormalTexture : kMaterialPositionTexture;
    } else {
        type = lit ? kMaterialPositionNormal : kMaterialPosition;
    }
    if (shadowReceiver) {
        // Receiver types are chosen only for meshes with texture coordinates; others get null
        // here, with nothing logged.
        if (type == kMaterialPosition || type == kMaterialPositionNormal) return nullptr;
        type = type == kMaterialPositionTexture ? kMaterialShadowPositionTexture : kMaterialShadowPositionNormalTexture;
    }
    if (layout.hasSecondUV && !(holder && holder->secUV))
        logError("ERROR:You have not SetSecondUVTexture for this mesh:%s yet, should set it!", meshName.c_str());
    if (holder && holder->secUV && !layout.hasSecondUV)
        logError("WARNING:You have SetSecondUVTexture for this mesh:%s yet, but this model without Second UV in c3b!",
                 meshName.c_str());
    if (!layout.hasNormal && holder && holder->params.hasEnvMap)
        logError("WARNING:You have SetEnv map for this mesh:%s yet, but without normal data in c3b!", meshName.c_str());
    if (holder && holder->normal && (!layout.hasNormal || !layout.hasTangents))
        logError("WARNING:You have Set Normal Tex for this mesh:%s yet, but without normal data or tangent data in c3b!",
                 meshName.c_str());
    return createMaterialProgramState(type, layout.skinned, layout.hasTangents, layout.hasSecondUV, settings, holder,
                                      false);
}

}  // namespace engine
