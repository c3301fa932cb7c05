/*
 * Turns a material's effect flags into GLSL source and a cache key, and fetches or builds the
 * matching program. The key and the sources are derived from the same input by two separate
 * functions, so whatever changes the source text must also change the key, or a program built for
 * other effects is returned. Snippets are collected in a fixed order and put into base sources at
 * marker lines, with the defines placed in front at the end. The program is then looked up by key,
 * and the sources are assembled only when a new one has to be built.
 */
#include "spritex/MaterialShaderVariant.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/ShaderCodeContainer.h"
#include "engine/renderer/ShaderSources.h"
#include "spritex/MaterialObj2D.h"

namespace engine {

namespace {

// Each marker starts with a line break so that it matches only a directive at the start of a line.
// The same text stands in the fragment source below; changing one without the other loses the
// insertion point.
constexpr const char* kVariantMarker = "\n#ifdef CUSTOM_VARIANT_END";
constexpr const char* kColorMarker = "\n#ifdef CUSTOM_COLOR_END";
constexpr const char* kCodeMarker = "\n#ifdef CUSTOM_CODE_END";

// Cuts each channel, alpha included, to 16 levels: 200 / 255 gives floor(12.5) = 12 and then 12 /
// 15 = 0.8, while 255 gives 15 / 15, so full white stays full.
constexpr const char* kLowColorCode = "outColor = floor(outColor * 255.0 / 16.0) / 15.0;\n";

constexpr const char* kTColorDecl =
    "uniform sampler2D u_T_colorTex;\n"
    "uniform mat4 u_T_ColorR;\n"
    "uniform mat4 u_T_ColorG;\n"
    "uniform mat4 u_T_ColorB;\n"
    "uniform int u_USE_T_Color;\n"
    "uniform int u_isTptTexETC1;\n";

constexpr const char* kSimplePalDecl = "uniform mat4 u_T_ColorR; \n";
constexpr const char* kSimplePalCode = "outColor = u_T_ColorR * outColor; \n";

// Hue, saturation and lightness are all expected in 0 to 1. HUEtoRGB wraps t once in either
// direction, which is enough for a hue in that range shifted by a third.
constexpr const char* kHSLDecl =
    "uniform vec3 u_hsl;\n"
    "float HUEtoRGB(float p, float q, float t) {\n"
    "    if (t < 0.0) t += 1.0;\n"
    "    if (t > 1.0) t -= 1.0;\n"
    "    if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;\n"
    "    if (t < 0.5) return q;\n"
    "    if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;\n"
    "    return p;\n"
    "}\n"
    "vec3 HSLtoRGB(vec3 hsl) {\n"
    "    if (hsl.y <= 0.0) return vec3(hsl.z);\n"
    "    float q = hsl.z < 0.5 ? hsl.z * (1.0 + hsl.y) : hsl.z + hsl.y - hsl.z * hsl.y;\n"
    "    float p = 2.0 * hsl.z - q;\n"
    "    return vec3(HUEtoRGB(p, q, hsl.x + 1.0 / 3.0), HUEtoRGB(p, q, hsl.x), HUEtoRGB(p, q, hsl.x - 1.0 / 3.0));\n"
    "}\n";

// Near-grey texels skip the hue and saturation part, since d would be a divisor close to zero. A
// positive saturation f becomes a stretch away from L: with S = 0.4 and f = 0.5 it is 1 / 0.5 - 1
// = 1, doubling the distance; with S = 0.8 the sum passes 1 and the stretch is 1 / 0.8 - 1 = 0.25,
// which brings S just to 1. Brightness still applies to greys, and is scaled by alpha unless
// NOT_PREMULTIPLIED_ALPHA is defined.
constexpr const char* kHSLCode =
    "if (outColor.a != 0.0) {\n"
    "    vec3 c = outColor.rgb;\n"
    "    float cMax = max(c.r, max(c.g, c.b));\n"
    "    float cMin = min(c.r, min(c.g, c.b));\n"
    "    float L = (cMax + cMin) * 0.5;\n"
    "    float d = cMax - cMin;\n"
    "    if ((u_hsl.x != 0.0 || u_hsl.y != 0.0) && d > 1.0e-5) {\n"
    "        float S = L < 0.5 ? d / (cMax + cMin) : d / (2.0 - cMax - cMin);\n"
    "        float H;\n"
    "        if (cMax == c.r) H = (c.g - c.b) / d + (c.g < c.b ? 6.0 : 0.0);\n"
    "        else if (cMax == c.g) H = (c.b - c.r) / d + 2.0;\n"
    "        else H = (c.r - c.g) / d + 4.0;\n"
    "        H = H / 6.0 + u_hsl.x;\n"
    "        if (H < 0.0) H += 1.0;\n"
    "        else if (H > 1.0) H -= 1.0;\n"
    "        c = HSLtoRGB(vec3(H, S, L));\n"
    "        float f = u_hsl.y;\n"
    "        if (f > 0.0) f = (f + S <= 1.0) ? 1.0 / (1.0 - f) - 1.0 : 1.0 / S - 1.0;\n"
    "        c = clamp(c + (c - vec3(L)) * f, 0.0, 1.0);\n"
    "    }\n"
    "#ifdef NOT_PREMULTIPLIED_ALPHA\n"
    "    float b = u_hsl.z;\n"
    "#else\n"
    "    float b = u_hsl.z * outColor.a;\n"
    "#endif\n"
    "    if (b > 0.0) c = c + (vec3(1.0) - c) * b;\n"
    "    else if (b < 0.0) c = c * (1.0 + b);\n"
    "    outColor.rgb = clamp(c, 0.0, 1.0);\n"
    "}\n";

// Weighted average over a square grid, with weights falling to zero at distance r. Radius 4 and 3
// samples give a step of 4 / 3 and 6 passes per axis, from -4 to about 2.67. The loop bound is a
// define because GLSL ES 1.00 loops need constant limits; sampleNum only sets the step, so both
// must come from the same sample count.
constexpr const char* kBlurDecl =
    "uniform vec2 resolution;\n"
    "uniform float blurRadius;\n"
    "uniform float sampleNum;\n"
    "vec3 blur(vec2 p) {\n"
    "    if (blurRadius > 0.0 && sampleNum > 1.0) {\n"
    "        vec3 sum = vec3(0.0);\n"
    "        float total = 0.0;\n"
    "        vec2 texel = 1.0 / resolution;\n"
    "        float r = blurRadius;\n"
    "        float stepSize = r / sampleNum;\n"
    "        for (int i = 0; i < SAMPLE_LOOPCOUNT; ++i) {\n"
    "            float x = -r + float(i) * stepSize;\n"
    "            for (int j = 0; j < SAMPLE_LOOPCOUNT; ++j) {\n"
    "                float y = -r + float(j) * stepSize;\n"
    "                float w = (r - abs(x)) * (r - abs(y));\n"
    "                sum += texture2D(CC_Texture0, p + vec2(x, y) * texel).rgb * w;\n"
    "                total += w;\n"
    "            }\n"
    "        }\n"
    "        return sum / total;\n"
    "    }\n"
    "    return texture2D(CC_Texture0, p).rgb;\n"
    "}\n";
// Samples the texture again and replaces rgb while keeping alpha. Fully transparent texels are
// skipped, which saves the grid of lookups.
constexpr const char* kBlurCode = "if(outColor.w != .0){outColor.rgb = blur(v_texCoord);}\n";

// The weights add up to 1, so white stays white and a grey keeps its value.
constexpr const char* kGreyCode = "outColor.rgb = vec3(dot(outColor.rgb, vec3(0.2126, 0.7152, 0.0722)));\n";

constexpr const char* kLightDecl = "uniform float u_Bloom;\n";
// Scales rgb by 1 + u_Bloom: 0 changes nothing, a negative value darkens, and 0.4 with 0.5 becomes
// 0.6.
constexpr const char* kLightCode = "outColor.rgb = clamp(outColor.rgb + outColor.rgb * u_Bloom, 0.0, 1.0);\n";

// The red channel holds the palette index. A red of 200 / 255 gives index 200, column 8 and row
// 12, sampled at (8.5 / 16, 12.5 / 16).
constexpr const char* kPaletteDecl = "uniform sampler2D u_zq2d_palTex;\n";
// Texel values are k / 255: rounding takes away the float error before the index is cut; the
// lookup samples the centre of entry i (column i mod 16, row i / 16).
constexpr const char* kPaletteCode =
    "{\n"
    "    float palIndex = floor(outColor.r * 255.0 + 0.5);\n"
    "    vec2 palCoord = (vec2(mod(palIndex, 16.0), floor(palIndex / 16.0)) + 0.5) / 16.0;\n"
    "    outColor.rgb = texture2D(u_zq2d_palTex, palCoord).rgb;\n"
    "}\n";

// The mask texel picks a blend of each matrix's columns, giving one 4-vector per output channel:
// its rgb weighs the source colour and its a scales the channel's own old value. With
// u_USE_T_Color at 0 the fixed mask (1, 0, 0, 1) adds the first and last columns. Alpha passes
// through unchanged.
std::string tcolorCode(bool lowColor) {
    std::string code =
        "{\n"
        "    vec4 tMask = vec4(1.0, 0.0, 0.0, 1.0);\n"
        "    if (u_USE_T_Color != 0) {\n"
        "        tMask = texture2D(u_T_colorTex, v_texCoord);\n";
    // Cuts the mask to 3 bits for red and green and 2 for blue: 100 gives 3 / 7 in red but 1 / 3
    // in blue. Mask alpha keeps its precision.
    if (lowColor)
        code += "        tMask = vec4(floor(tMask.rg * 255.0 / 32.0) / 7.0, floor(tMask.b * 255.0 / 64.0) / 3.0, tMask.a);\n";
    // With USE_ETC1 the else belongs to the if on the line before it, so no statement may be put
    // between them. The division by alpha is guarded against zero.
    code +=
        "        if (u_isTptTexETC1 == 1) tMask.a = texture2D(u_T_colorTex, v_texCoord + vec2(0.0, 0.5)).r;\n"
        "#ifdef USE_ETC1\n"
        "        else tMask = texture2D(u_T_colorTex, vec2(v_texCoord.x, v_texCoord.y * 2.0));\n"
        "#endif\n"
        "#ifdef USE_T_COLOR_REVERT_ALPHA\n"
        "        if (tMask.a > 0.0) tMask = clamp(tMask / tMask.a, 0.0, 1.0);\n"
        "#endif\n"
        "    }\n"
        "    vec4 tR = u_T_ColorR * tMask;\n"
        "    vec4 tG = u_T_ColorG * tMask;\n"
        "    vec4 tB = u_T_ColorB * tMask;\n"
        "    vec3 tV = vec3(tR.r, tG.r, tB.r) * outColor.r + vec3(tR.g, tG.g, tB.g) * outColor.g +\n"
        "              vec3(tR.b, tG.b, tB.b) * outColor.b;\n"
        "    outColor = vec4(tV, 0.0) + vec4(tR.a, tG.a, tB.a, 1.0) * outColor;\n"
        "}\n";
    return code;
}

bool has(std::uint32_t flags, std::uint32_t bit) { return (flags & bit) != 0; }
bool usesTColor(std::uint32_t flags) { return has(flags, kEffectTColor); }
// T-colour wins when both flags are set. Both declare u_T_ColorR, so taking both would declare the
// uniform twice.
bool usesSimplePal(std::uint32_t flags) { return !usesTColor(flags) && has(flags, kEffectSimplePal); }

// Text beyond 63 characters would be cut. The longest float printed with %f takes 47, which still
// fits with the key format around it.
std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// These share the literals above, so an edit to a snippet also reaches whoever uses these names.
const char* const kMaterialHSLDeclarations = kHSLDecl;
const char* const kMaterialHSLCode = kHSLCode;
const char* const kMaterialSimplePalDeclarations = kSimplePalDecl;
const char* const kMaterialSimplePalCode = kSimplePalCode;
const char* const kMaterialVariantMarker = kVariantMarker;
const char* const kMaterialColorMarker = kColorMarker;
const char* const kMaterialCodeMarker = kCodeMarker;

// v_pos carries the untransformed position, because the fragment code finds the place inside a
// tile from it: x = 150 with a content width of 100 gives fract(1.5) = 0.5.
const char* const kMaterialRepeatVertexSource =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "attribute vec4 a_color;\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "varying vec2 v_pos;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = CC_MVPMatrix * a_position;\n"
    "    v_fragmentColor = a_color;\n"
    "    v_texCoord = a_texCoord;\n"
    "    v_pos = a_position.xy;\n"
    "}\n";

// The 2D material fragment source: the texel (repeated or ETC-adjusted) in outColor, the
// effects' colour code at the colour marker, then the vertex colour.
const char* const kMaterialFragmentSource =
    "#ifdef GL_ES\n"
    "precision mediump float;\n"
    "#endif\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "#ifdef USE_REPEAT\n"
    "varying vec2 v_pos;\n"
    "uniform vec4 u_texCoords;\n"
    "uniform vec2 u_contentSize;\n"
    "uniform int u_repeatType;\n"
    "uniform int u_isTexRotated;\n"
    "#endif\n"
    "\n#ifdef CUSTOM_VARIANT_END\n#endif\n"
    "void main()\n"
    "{\n"
    "    vec2 texCoord = v_texCoord;\n"
    "#ifdef USE_REPEAT\n"
    "    float fx = fract(v_pos.x / u_contentSize.x);\n"
    "    float fy = fract(v_pos.y / u_contentSize.y);\n"
    "    if (u_repeatType == 0 || u_repeatType == 2) {\n"
    "        if (u_isTexRotated == 0) texCoord.x = fx * u_texCoords.z + u_texCoords.x;\n"
    "        else texCoord.y = fx * u_texCoords.z + u_texCoords.y;\n"
    "    }\n"
    "    if (u_repeatType == 1 || u_repeatType == 2) {\n"
    "        if (u_isTexRotated == 0) texCoord.y = (1.0 - fy) * u_texCoords.w + u_texCoords.y;\n"
    "        else texCoord.x = fy * u_texCoords.w + u_texCoords.x;\n"
    "    }\n"
    "#endif\n"
    "    vec4 outColor = texture2D(CC_Texture0, texCoord);\n"
    "#ifdef USE_ETC1\n"
    "    outColor.a = texture2D(CC_Texture0, texCoord + vec2(0.0, 0.5)).r;\n"
    "#endif\n"
    "\n#ifdef CUSTOM_COLOR_END\n#endif\n"
    "    gl_FragColor = v_fragmentColor * outColor;\n"
    "}\n";

// Only what alters the source text belongs here; hue, light level and blur radius are uniforms and
// stay out, so materials differing only in those share a program. Grey with HSL on a premultiplied
// texture that is not ETC gives the base name plus "_GRY_HSL". The order of the suffixes is part
// of the key.
std::string materialVariantKey(const MaterialVariantInput& in) {
    const std::uint32_t f = in.flags;
    std::string key = program_key::kPositionTextureColor_noMVP;
    if (in.etc) key += "_ETC1";
    if (!in.premultiplied) key += "_NPA";
    if (has(f, kEffectGrey)) key += "_GRY";
    if (has(f, kEffectLight)) key += "_BLM";
    if (usesTColor(f)) {
        key += "_TCLR";
        if (in.revertAlpha) key += "_RPA";
    } else if (usesSimplePal(f)) {
        key += "_SIMTCLR";
    }
    if (has(f, kEffectHSL)) key += "_HSL";
    // The sample count is compiled in as a loop bound, so it must be in the key: 3 gives
    // "_BLR_SMPNUM_3.000000;". Counts of 3 and 3.2 both loop 6 times but still get separate
    // programs.
    if (has(f, kEffectBlur)) key += "_BLR" + formatted("_SMPNUM_%f;", in.blurSamples);
    if (has(f, kEffectRepeat)) key += "_RPT";
    if (has(f, kEffectPalProject)) key += "_PALZQ2D";
    if (has(f, kEffectLowColor)) key += "_LOWC";
    // The container's key stands for its code, so two containers with different code need
    // different keys.
    if (in.code) key += in.code->key;
    return key;
}

// A plain test for nonzero flags would not do, since kEffectNone is itself a bit and is set by
// default. ETC and premultiplied alpha add key suffixes but do not count as effects here. A new
// effect flag with a suffix must be added to the mask.
bool materialVariantHasEffects(const MaterialVariantInput& in) {
    constexpr std::uint32_t kSuffixed = kEffectGrey | kEffectLight | kEffectTColor | kEffectSimplePal | kEffectHSL |
                                        kEffectBlur | kEffectRepeat | kEffectPalProject | kEffectLowColor;
    return (in.flags & kSuffixed) != 0 || in.code != nullptr;
}

// Follows the same conditions as materialVariantKey. The effects' declarations and colour code are
// gathered first and inserted as one piece each, so the order of the effects is the order of
// appending.
MaterialSources assembleMaterialSources(const MaterialVariantInput& in) {
    const std::uint32_t f = in.flags;
    MaterialSources out;
    out.vertex = has(f, kEffectRepeat) ? kMaterialRepeatVertexSource : shaders::ShaderPositionTextureColor_noMVP_vert;
    out.fragment = kMaterialFragmentSource;

    std::string defines, declarations, colour;
    if (in.etc) defines += "\n#define USE_ETC1 1 \n";
    if (!in.premultiplied) defines += "\n#define NOT_PREMULTIPLIED_ALPHA 1 \n";
    if (usesTColor(f) && in.revertAlpha) defines += "\n#define USE_T_COLOR_REVERT_ALPHA 1 \n";
    // The product is truncated: 3 samples give 6 loops, 2.4 give 4. It is printed without a
    // decimal point because the shader compares it with an int.
    if (has(f, kEffectBlur)) defines += formatted("\n#define SAMPLE_LOOPCOUNT %.0f\n", double(int(in.blurSamples * 2.0f)));
    if (has(f, kEffectRepeat)) defines += "\n#define USE_REPEAT 1 \n";

    // Colour code order: low colour, T-colour or simple palette, HSL, blur, grey, light.
    if (has(f, kEffectLowColor)) colour += kLowColorCode;
    if (usesTColor(f)) {
        declarations += kTColorDecl;
        colour += tcolorCode(has(f, kEffectLowColor));
    } else if (usesSimplePal(f)) {
        declarations += kSimplePalDecl;
        colour += kSimplePalCode;
    }
    if (has(f, kEffectHSL)) declarations += kHSLDecl, colour += kHSLCode;
    if (has(f, kEffectBlur)) declarations += kBlurDecl, colour += kBlurCode;
    if (has(f, kEffectGrey)) colour += kGreyCode;
    if (has(f, kEffectLight)) declarations += kLightDecl, colour += kLightCode;

    if (!declarations.empty()) InsertShaderCode(out.fragment, declarations, kVariantMarker);
    if (!colour.empty()) InsertShaderCode(out.fragment, colour, kColorMarker);
    // Custom fragment code goes to the same colour marker as the effects and so works on outColor
    // inside main, while vertex code has a marker of its own. A container may leave any of its
    // four pieces empty.
    if (in.code) {
        auto insert = [](std::string& source, const std::string& code, const char* marker) {
            if (!code.empty()) InsertShaderCode(source, code, marker);
        };
        insert(out.vertex, in.code->vertVarCode, kVariantMarker);
        insert(out.vertex, in.code->vertCode, kCodeMarker);
        insert(out.fragment, in.code->fragVarCode, kVariantMarker);
        insert(out.fragment, in.code->fragCode, kColorMarker);
    }
    // Custom code whose key contains ZQ2D_MAP_EFFECT suppresses both the palette sampler and the
    // lookup. Testing the key is enough to keep programs apart, as the key is part of the variant
    // key too.
    if (has(f, kEffectPalProject) && !(in.code && in.code->key.find("ZQ2D_MAP_EFFECT") != std::string::npos)) {
        InsertShaderCode(out.fragment, kPaletteDecl, kVariantMarker);
        InsertShaderCode(out.fragment, kPaletteCode, kColorMarker);
    }
    // The defines must come before the #ifdef lines that test them, and both stages get the same
    // set.
    out.vertex = defines + out.vertex;
    out.fragment = defines + out.fragment;
    return out;
}

// A cached program is returned without calling assemble, so the callback must not be relied on for
// side effects. With rebuild set, the old entry is removed before the new program is made.
GLProgram* cachedVariantProgram(const std::string& key, bool rebuild, const std::function<MaterialSources()>& assemble) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    if (GLProgram* program = cache->getGLProgram(key)) {
        if (!rebuild) return program;
        cache->removeGLProgram(key);
    }
    const MaterialSources sources = assemble();
    GLProgram* program = GLProgram::createWithByteArrays(sources.vertex.c_str(), sources.fragment.c_str());
    // A failed build is logged with its key and not cached, so the next call with that key tries
    // again. Callers have to handle the null result.
    if (!program) {
        logError("ERROR:transferMaterialObjParamToRT shader create failed, key:%s!", key.c_str());
        return nullptr;
    }
    cache->addGLProgram(program, key);
    return program;
}

}  // namespace engine
