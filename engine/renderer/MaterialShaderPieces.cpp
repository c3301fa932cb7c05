/*
 * Builds fragments of GLSL text as strings that larger vertex and fragment sources are
 * concatenated from. The functions keep no state: the result depends on the arguments alone, and
 * feature choices stay in the text as #ifdefs for the GLSL preprocessor to settle. Declaration
 * pieces belong at global scope and statement pieces inside main, and the two rely on agreed
 * names, such as position in a vertex stage and outColor in a fragment stage. In a fragment main,
 * baseColour() creates outColor, the effect pieces modify it and fogAndGammaOut() writes it out.
 */
#include "engine/renderer/MaterialShaderPieces.h"

namespace engine::shaders::pieces {

// The leading newline puts #ifdef at the start of its own line even when the text before it does
// not end in one, as a preprocessor directive needs.
std::string marker(const char* name) { return std::string("\n#ifdef ") + name + "\n#endif\n"; }

std::string precision(bool fragment, bool lit) {
    std::string text = "#ifdef GL_ES\n";
    if (fragment) text += lit ? "precision highp float;\n" : "precision mediump float;\n";
    // GLSL ES defaults int to highp in a vertex stage and mediump in a fragment stage. Stating it
    // in both lit stages makes an int uniform that both declare agree in precision, without which
    // the program would not link.
    if (lit) text += "precision mediump int;\n";
    text += "#define MEDIUMP mediump\n";
    if (fragment) text += "#define LOWP lowp\n#define HIGHP highp\n";
    // Desktop GLSL gets empty macros, so shared declarations such as "varying MEDIUMP vec2"
    // compile on both. LOWP and HIGHP exist for fragment text alone; vertex text that uses them
    // would not compile.
    text += "#else\n#define MEDIUMP\n";
    if (fragment) text += "#define LOWP\n#define HIGHP\n";
    return text + "#endif\n";
}

// The w of 0.0 drops the translation, so a direction is turned and scaled but not moved. Without
// instancing instanceVector() returns its argument, which lets callers wrap normals in it
// unconditionally.
std::string instanceDeclarations() {
    return "#ifdef USE_DRAW_INSTANCE\nattribute mat4 a_instanceMatrix;\n"
           "vec3 instanceVector(vec3 v) { return (a_instanceMatrix * vec4(v, 0.0)).xyz; }\n"
           "#else\nvec3 instanceVector(vec3 v) { return v; }\n#endif\n";
}

// Expects a local vec4 named position in mesh space. It must come after skinning has produced that
// value and before anything multiplies it by a CC_ matrix, or the instance's own placement is
// lost.
std::string instancePosition() { return "#ifdef USE_DRAW_INSTANCE\n    position = a_instanceMatrix * position;\n#endif\n"; }

// The palette's 180 rows hold 60 joints: index 2 reads rows 6 to 8, and an index of 60 or more
// would run past the array. Call skinnedPosition() before skinnedVector(), because it is what
// fills the skinRow globals the latter reads. Weights are used as given, not normalised, so they
// should sum to 1, and must be packed from x on: with (0.7, 0.0, 0.3, 0.0) the third joint is
// ignored.
std::string skinning() {
    // A joint owns three palette rows; the first zero weight ends the sum.
    return "attribute vec3 a_position;\n"
           "attribute vec4 a_blendWeight;\n"
           "attribute vec4 a_blendIndex;\n"
           "uniform vec4 u_matrixPalette[180];\n"
           "vec4 skinRow0; vec4 skinRow1; vec4 skinRow2;\n"
           "void addJoint(float index, float weight) {\n"
           "    int row = int(index) * 3;\n"
           "    skinRow0 += u_matrixPalette[row] * weight;\n"
           "    skinRow1 += u_matrixPalette[row + 1] * weight;\n"
           "    skinRow2 += u_matrixPalette[row + 2] * weight;\n"
           "}\n"
           "void blendJoints() {\n"
           "    skinRow0 = vec4(0.0); skinRow1 = vec4(0.0); skinRow2 = vec4(0.0);\n"
           "    addJoint(a_blendIndex.x, a_blendWeight.x);\n"
           "    if (a_blendWeight.y > 0.0) {\n"
           "        addJoint(a_blendIndex.y, a_blendWeight.y);\n"
           "        if (a_blendWeight.z > 0.0) {\n"
           "            addJoint(a_blendIndex.z, a_blendWeight.z);\n"
           "            if (a_blendWeight.w > 0.0) addJoint(a_blendIndex.w, a_blendWeight.w);\n"
           "        }\n"
           "    }\n"
           "}\n"
           "vec4 skinnedPosition() {\n"
           "    blendJoints();\n"
           "    vec4 p = vec4(a_position, 1.0);\n"
           "    return vec4(dot(p, skinRow0), dot(p, skinRow1), dot(p, skinRow2), 1.0);\n"
           "}\n"
           "vec3 skinnedVector(vec3 v) {\n"
           "    vec4 d = vec4(v, 0.0);\n"
           "    return vec3(dot(d, skinRow0), dot(d, skinRow1), dot(d, skinRow2));\n"
           "}\n";
}

// Must follow the numeric MAX_*_LIGHT_NUM defines, since GLSL ES rejects an undefined name in #if,
// and precede any text that tests a HAS_ name. Normal mapping with an overlay but no lights still
// gets tangents; normal mapping with neither gets none. A new feature that reads v_normal or
// v_worldPos in the fragment stage has to be added to the matching condition here, or the varying
// will not be declared.
std::string litSwitches() {
    return "#if (MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0)\n"
           "#define HAS_LIGHTS 1\n"
           "#endif\n"
           "#if defined(HAS_LIGHTS) || defined(USE_SPECULAR) || defined(USE_OVERLAY) || defined(ENV_TEX) || "
           "defined(USE_NORMAL_VARYING)\n"
           "#define HAS_NORMAL_VARYING 1\n"
           "#endif\n"
           "#if defined(MATERIAL_V2) || defined(USE_SPECULAR) || defined(USE_OVERLAY) || defined(ENV_TEX) || "
           "defined(USE_NORMAL_VARYING)\n"
           "#define HAS_WORLD_POS 1\n"
           "#endif\n"
           "#if defined(USE_NORMAL_MAPPING) && (defined(HAS_LIGHTS) || defined(USE_OVERLAY))\n"
           "#define HAS_TANGENT_VARYING 1\n"
           "#endif\n";
}

// Light positions go to the vertex stage, while colours, ranges and cone angles go to the fragment
// stage. The stages meet in the vertex-to-light varyings, which are therefore added for both.
// Directional lights have no position, so they need neither a vertex uniform nor a varying. The
// #if guards matter because GLSL does not allow an array of size 0.
std::string lightDeclarations(bool fragment) {
    std::string text;
    if (fragment)
        text += "uniform vec3 u_AmbientLightSourceColor;\n"
                "#if MAX_DIRECTIONAL_LIGHT_NUM > 0\n"
                "uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];\n"
                "uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];\n"
                "#endif\n";
    text += "#if MAX_POINT_LIGHT_NUM > 0\n";
    text += fragment ? "uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];\n"
                       "uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];\n"
                     : "uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];\n";
    text += "varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];\n#endif\n";
    text += "#if MAX_SPOT_LIGHT_NUM > 0\n";
    text += fragment ? "uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];\n"
                       "uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];\n"
                       "uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];\n"
                       "uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];\n"
                       "uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];\n"
                     : "uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];\n";
    text += "varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];\n#endif\n";
    return text;
}

// u_albedoColor is shared by the external and the empty albedo cases, hence its own combined
// condition. The names here have to match what baseColour() reads under the same defines.
std::string baseColourDeclarations() {
    return "varying MEDIUMP vec2 TextureCoordOut;\n"
           "uniform vec4 u_color;\n"
           "#ifdef EXTERNAL_ALBEDO_TEX\nuniform sampler2D u_albedoTex;\n#endif\n"
           "#if defined(EXTERNAL_ALBEDO_TEX) || defined(EMPTY_ALBEDO_TEX)\nuniform vec4 u_albedoColor;\n#endif\n"
           "#ifdef USE_MULTI_UV\nvarying MEDIUMP vec2 v_SecUVTexCoord;\n#endif\n"
           "#ifdef USE_SEC_TEX\nuniform sampler2D u_lightmap;\nuniform float u_lightAmount;\n#endif\n"
           "#ifdef USE_FOG\nuniform vec3 u_fogColor;\nvarying float v_fogFactor;\n#endif\n";
}

// The alpha test looks at the raw texel, before the tint, so fading a mesh through u_color does
// not make it vanish: a texel alpha of 1.0 passes with u_color.a at 0.5, while 0.95 is discarded.
// The empty albedo case has no texel, so there the tinted alpha is tested and the later
// multiplication is skipped to avoid applying it twice. Tinting precedes the 2.2 power, which
// turns 0.5 into about 0.218 for the steps that follow.
std::string baseColour() {
    return "#ifdef EXTERNAL_ALBEDO_TEX\n"
           "    vec4 outColor = texture2D(u_albedoTex, TextureCoordOut);\n"
           "#elif defined(EMPTY_ALBEDO_TEX)\n"
           "    vec4 outColor = u_albedoColor * u_color;\n"
           "#else\n"
           "    vec4 outColor = texture2D(CC_Texture0, TextureCoordOut);\n"
           "#endif\n"
           "#ifdef USE_ALPHA_TEST\n"
           "    if (outColor.a < 0.96) discard;\n"
           "#endif\n"
           "#ifdef EXTERNAL_ALBEDO_TEX\n"
           "    outColor *= u_albedoColor * u_color;\n"
           "#elif !defined(EMPTY_ALBEDO_TEX)\n"
           "    outColor *= u_color;\n"
           "#endif\n"
           "#ifdef GAMMA_CORRECT\n"
           "    outColor.rgb = pow(outColor.rgb, vec3(2.2));\n"
           "#endif\n";
}

// The dot product that unpacks depth mirrors the packing in shadowCastFragment(), with the
// coarsest part in alpha; change both together. With PCF four corner samples weigh a quarter each,
// so three in shadow give 0.75.
std::string shadowReceiverDeclarations() {
    // With amount 0.75 and fade 0, lit is 0.25, and a u_shadowColor of 0.4 gives 0.4 + 0.6 * 0.25
    // = 0.55. A fade of 1 gives full light whatever the samples say. The fade-factor form also
    // lightens the shadow with distance behind the occluder: 0.02 behind with u_shadowFactor 0.04
    // makes k 0.5 and lifts 0.4 to 0.7. u_shadowFactor must not be 0 there, as it is a divisor.
    return "#ifdef USE_SHADOW_RECEIVER\n"
           "uniform vec3 u_shadowColor;\n"
           "uniform float u_shadowFactor;\n"
           "#ifdef USE_SHADOW_SAMPLER\nuniform sampler2DShadow u_shadowMap;\n#else\nuniform sampler2D u_shadowMap;\n#endif\n"
           "#ifdef USE_SHADOWMAP_PCF\nuniform vec2 u_sampleSize;\n#endif\n"
           "varying vec4 v_lightPOVPosition;\n"
           "varying float v_shadowAttenuateValue;\n"
           // 1 when the point is in shadow; the comparing forms keep the smallest stored depth.
           "float shadowSample(vec4 p, inout float stored) {\n"
           "#if defined(USE_DEPTH_TEXTURE) && defined(USE_SHADOW_SAMPLER)\n"
           "#ifdef GLES_V3\n"
           "    return 1.0 - textureProj(u_shadowMap, p);\n"
           "#else\n"
           "    return 1.0 - shadow2DProj(u_shadowMap, p).r;\n"
           "#endif\n"
           "#else\n"
           "#ifdef USE_DEPTH_TEXTURE\n"
           "    float depth = texture2D(u_shadowMap, p.xy).r;\n"
           "#else\n"
           "    float depth = dot(texture2D(u_shadowMap, p.xy), vec4(1.0 / 16777216.0, 1.0 / 65536.0, 1.0 / 256.0, 1.0));\n"
           "#endif\n"
           "    stored = min(stored, depth);\n"
           "    return p.z >= depth ? 1.0 : 0.0;\n"
           "#endif\n"
           "}\n"
           "vec3 shadowShade() {\n"
           "    float stored = 1.0;\n"
           "#ifdef USE_SHADOWMAP_PCF\n"
           "    vec2 s = u_sampleSize;\n"
           "    float amount = 0.25 * (shadowSample(v_lightPOVPosition + vec4(-s.x, -s.y, 0.0, 0.0), stored) +\n"
           "        shadowSample(v_lightPOVPosition + vec4(-s.x, s.y, 0.0, 0.0), stored) +\n"
           "        shadowSample(v_lightPOVPosition + vec4(s.x, -s.y, 0.0, 0.0), stored) +\n"
           "        shadowSample(v_lightPOVPosition + vec4(s.x, s.y, 0.0, 0.0), stored));\n"
           "#else\n"
           "    float amount = shadowSample(v_lightPOVPosition, stored);\n"
           "#endif\n"
           "    float fade = clamp(v_shadowAttenuateValue, 0.0, 1.0);\n"
           "    float lit = 1.0 - (1.0 - fade) * amount;\n"
           "#ifdef USE_SHADOW_FADE_FACTOR\n"
           "    float k = clamp((v_lightPOVPosition.z - stored) / u_shadowFactor, 0.0, 1.0);\n"
           "    vec3 base = u_shadowColor + k * (1.0 - u_shadowColor);\n"
           "    return base + (1.0 - base) * lit;\n"
           "#else\n"
           "    return u_shadowColor + (1.0 - u_shadowColor) * lit;\n"
           "#endif\n"
           "}\n"
           "#endif\n";
}

// Multiplying by an alpha of 1.0 darkens the colour but leaves transparency alone.
std::string shadowReceiving() {
    return "#ifdef USE_SHADOW_RECEIVER\n    outColor *= vec4(shadowShade(), 1.0);\n#endif\n";
}

// Both UV animations share the mask sampler and v_uvAniTexCoord, so these are declared once under
// a joint condition. The lit form of overlay() also reads u_overlayEdge, u_eyeWorldPos, v_worldPos
// and a local normal, which the lit source has to supply itself.
std::string effectDeclarations() {
    return "#ifdef USE_OVERLAY\n"
           "varying vec2 v_overlayTexCoord;\n"
           "uniform sampler2D u_overlay;\n"
           "uniform vec4 u_overlayColor;\n"
           "uniform float u_overlayBlend;\n"
           "uniform int u_overlayModTransparent;\n"
           "#ifdef USE_OVERLAY_ALPHACULLING\n"
           "uniform sampler2D u_overlayAlphaCulling;\n"
           "uniform float u_overlayAlphaCullingValue;\n"
           "#endif\n"
           "#endif\n"
           "#if defined(USE_UV_ANI) || defined(USE_MASK_UV_ANI)\n"
           "varying vec2 v_uvAniTexCoord;\n"
           "uniform sampler2D u_uvAniMaskTex;\n"
           "#endif\n"
           "#ifdef USE_UV_ANI\nuniform int u_uvAniMask;\n#endif\n"
           "#ifdef USE_MASK_UV_ANI\n"
           "uniform sampler2D u_uvAniColorTex;\n"
           "uniform vec2 u_uvAniBias;\n"
           "uniform int u_uvAniSpace;\n"
           "uniform float u_uvAniBlend;\n"
           "#endif\n";
}

std::string overlay(bool lit) {
    std::string text = "#ifdef USE_OVERLAY\n";
    // The lit source's edge mode looks the overlay up by how much the surface faces the eye.
    text += lit ? "    vec2 overlayCoord = u_overlayEdge == 0 ? v_overlayTexCoord\n"
                  "        : vec2(0.0, max(0.0, dot(normal, normalize(u_eyeWorldPos - v_worldPos))));\n"
                : "    vec2 overlayCoord = v_overlayTexCoord;\n";
    // u_overlayBlend sets how much of the base gives way. With overlay alpha 0.25, a blend of 1
    // keeps 0.75 of the base and a blend of 0 keeps it whole, so the overlay is purely added. For
    // premultiplied output the colour is scaled along with the alpha, to keep the two consistent.
    text += "#ifdef USE_OVERLAY_ALPHACULLING\n"
            "    if (texture2D(u_overlayAlphaCulling, overlayCoord).a < u_overlayAlphaCullingValue) discard;\n"
            "#endif\n"
            "    vec4 overlayColor = texture2D(u_overlay, overlayCoord) * u_overlayColor;\n"
            "    outColor.rgb = outColor.rgb * (1.0 - u_overlayBlend * overlayColor.a) +\n"
            "        overlayColor.rgb * u_color.rgb * overlayColor.a;\n"
            "    if (u_overlayModTransparent == 1) {\n"
            "#ifdef USE_PREMULTIPLIED_ALPHA\n"
            "        outColor.rgb *= overlayColor.a;\n"
            "#endif\n"
            "        outColor.a *= overlayColor.a;\n"
            "    }\n"
            "#endif\n";
    return text;
}

// Under USE_UV_ANI the base texture moves and v_uvAniTexCoord carries the unmoved coordinates, so
// the mask stays in place. Under USE_MASK_UV_ANI the roles swap: v_uvAniTexCoord moves the colour
// texture and the mask uses TextureCoordOut. In screen space the pattern advances one texture
// width every 512 pixels.
std::string uvAnimation(bool lit) {
    std::string text = "#ifdef USE_UV_ANI\n"
                       "    if (u_uvAniMask == 1) outColor *= texture2D(u_uvAniMaskTex, v_uvAniTexCoord);\n"
                       "#endif\n"
                       "#ifdef USE_MASK_UV_ANI\n"
                       "    vec2 aniCoord = u_uvAniSpace == 0 ? v_uvAniTexCoord\n"
                       "        : gl_FragCoord.xy / 512.0 + vec2(u_uvAniBias.x, -u_uvAniBias.y);\n"
                       "    vec4 aniColor = texture2D(u_uvAniColorTex, aniCoord);\n"
                       "    float aniMask = texture2D(u_uvAniMaskTex, TextureCoordOut).r;\n"
                       "#ifdef USE_PREMULTIPLIED_ALPHA\n"
                       "    aniColor.rgb *= outColor.a;\n"
                       "#endif\n";
    // The lit form also weighs the added colour by its own alpha: with mask 0.5 and alpha 0.5 it
    // adds a quarter of aniColor, the unlit form half.
    text += lit ? "    outColor.rgb = outColor.rgb * (1.0 - u_uvAniBlend * aniMask) + aniColor.rgb * aniColor.a * aniMask;\n"
                : "    outColor.rgb = outColor.rgb * (1.0 - u_uvAniBlend * aniMask) + aniColor.rgb * aniMask;\n";
    return text + "#endif\n";
}

// A factor of 1 means no fog and 0 full fog. Scaling the fog colour by outColor.a keeps alpha
// unchanged and suits premultiplied colour: at full fog a pixel with alpha 0.5 becomes half the
// fog colour, still with alpha 0.5. The power of 1 / 2.2 undoes the one in baseColour(), so the
// two must stay paired under GAMMA_CORRECT.
std::string fogAndGammaOut() {
    return "#ifdef USE_FOG\n"
           "    float fogFactor = clamp(v_fogFactor, 0.0, 1.0);\n"
           "    outColor = mix(vec4(u_fogColor, 1.0) * outColor.a, outColor, fogFactor);\n"
           "#endif\n"
           "#ifdef GAMMA_CORRECT\n"
           "    outColor.rgb = pow(outColor.rgb, vec3(1.0 / 2.2));\n"
           "#endif\n"
           "    gl_FragColor = outColor;\n";
}

}  // namespace engine::shaders::pieces
