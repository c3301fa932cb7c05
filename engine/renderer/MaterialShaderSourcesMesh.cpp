// The mesh vertex sources and the unlit fragment sources of the material programs.
#include "engine/renderer/MaterialShaderPieces.h"
#include "engine/renderer/MaterialShaderSources.h"

namespace engine::shaders {

namespace {

using namespace pieces;

// Assembles declarations, then a main that runs skinning, instancing and projection in that order
// before filling the varyings. The lit flag adds normals, tangents and light varyings; the skinned
// flag changes where position and directions come from and adds one fog equation.
std::string meshVertex(bool lit, bool skinned) {
    std::string text = precision(false, lit);
    if (lit) text += litSwitches();
    // skinning() declares a_position itself, as a vec3, so the plain vec4 declaration must not
    // appear beside it. For the vec4, GL fills a missing w with 1.0.
    text += skinned ? skinning() : "attribute vec4 a_position;\n";
    text += instanceDeclarations();
    text += "attribute vec2 a_texCoord;\n"
            "varying MEDIUMP vec2 TextureCoordOut;\n"
            "#ifdef USE_MULTI_UV\nattribute vec2 a_texCoord1;\nvarying MEDIUMP vec2 v_SecUVTexCoord;\n#endif\n"
            "#ifdef USE_SHADOW_RECEIVER\n"
            "uniform mat4 u_lightPVMMatrix;\nuniform float u_shadowCamFocusLen;\n"
            "varying vec4 v_lightPOVPosition;\nvarying float v_shadowAttenuateValue;\n"
            "#endif\n"
            "#ifdef USE_FOG\n"
            "uniform float u_fogDensity;\nuniform float u_fogStart;\nuniform float u_fogEnd;\nuniform int u_fogEquation;\n"
            "varying float v_fogFactor;\n"
            "#endif\n"
            "#ifdef USE_OVERLAY\nuniform vec4 u_overlayParam;\nvarying vec2 v_overlayTexCoord;\n";
    // The edge mode needs a normal, so unlit sources have neither this uniform nor the branch on
    // it.
    if (lit) text += "uniform int u_overlayEdge;\n";
    text += "#endif\n"
            "#if defined(USE_UV_ANI) || defined(USE_MASK_UV_ANI)\n"
            "uniform vec2 u_uvAniBias;\nuniform vec2 u_uvRepeat;\nvarying vec2 v_uvAniTexCoord;\n"
            "#endif\n";
    if (lit) {
        text += "attribute vec3 a_normal;\n"
                "#ifdef USE_NORMAL_MAPPING\nattribute vec3 a_tangent;\nattribute vec3 a_binormal;\n#endif\n"
                "#ifdef HAS_NORMAL_VARYING\nvarying vec3 v_normal;\n#endif\n"
                "#ifdef HAS_TANGENT_VARYING\nvarying vec3 v_tangent;\nvarying vec3 v_binormal;\n#endif\n"
                "#ifdef HAS_WORLD_POS\nvarying vec3 v_worldPos;\n#endif\n";
        text += lightDeclarations(false);
    }
    // Sits at global scope after the declarations, so code inserted here can use them and add
    // functions or varyings of its own before main.
    text += marker("CUSTOM_VARIANT_END");
    text += "void main() {\n";
    // This call also fills the joint rows that skinnedVector() reads further down, so it has to
    // stay ahead of the normal and tangent lines.
    text += skinned ? "    vec4 position = skinnedPosition();\n" : "    vec4 position = a_position;\n";
    text += instancePosition();
    text += "    gl_Position = CC_MVPMatrix * position;\n";
    if (lit) {
        // Directions take the same route as the position, skinning first and then the instance
        // matrix, so normals stay aligned with the moved surface.
        const char* normal = skinned ? "instanceVector(skinnedVector(a_normal))" : "instanceVector(a_normal)";
        const char* tangent = skinned ? "instanceVector(skinnedVector(a_tangent))" : "instanceVector(a_tangent)";
        const char* binormal = skinned ? "instanceVector(skinnedVector(a_binormal))" : "instanceVector(a_binormal)";
        // The CC_MVMatrix result later becomes v_worldPos, which the lit overlay compares with
        // u_eyeWorldPos. It is thus taken as a world position, with the camera's view expected
        // inside CC_PMatrix.
        text += "    vec4 ePosition = CC_MVMatrix * position;\n"
                "#ifdef HAS_NORMAL_VARYING\n"
                "    v_normal = CC_NormalMatrix * " + std::string(normal) + ";\n"
                "#endif\n"
                "#ifdef HAS_TANGENT_VARYING\n"
                "    v_tangent = CC_NormalMatrix * " + tangent + ";\n"
                "    v_binormal = CC_NormalMatrix * " + binormal + ";\n"
                "#endif\n";
        // The varyings from lightDeclarations() are not written by the text here; that is left to
        // the light code inserted at these markers. They follow ePosition so that such code can
        // read it.
        text += marker("PT_LIGHT_N_END") + marker("SPOT_LIGHT_N_END");
    }
    // Without a shadow sampler the division by w happens here, mapping -1..1 to 0..1 (-0.5 becomes
    // 0.25). The shadow starts to fade at 80% of u_shadowCamFocusLen: with a length of 100, a
    // depth of 90 gives 0.5, and values outside 0..1 are clamped in shadowShade(). Linear fog from
    // 10 to 60 gives 0.5 at depth 35; exponential fog with density 2 at depth 50 gives exp(-1),
    // about 0.37. fogAndGammaOut() does the clamping, and u_fogStart must differ from u_fogEnd for
    // the linear form.
    text += "#ifdef USE_SHADOW_RECEIVER\n"
            "    v_lightPOVPosition = u_lightPVMMatrix * position;\n"
            "#ifdef USE_SHADOW_SAMPLER\n"
            "    v_lightPOVPosition = v_lightPOVPosition * 0.5 + 0.5;\n"
            "#else\n"
            "    v_lightPOVPosition = vec4(v_lightPOVPosition.xyz / v_lightPOVPosition.w * 0.5 + 0.5, 1.0);\n"
            "#endif\n"
            "    float nearStart = 0.8 * u_shadowCamFocusLen;\n"
            "    v_shadowAttenuateValue = (gl_Position.z - nearStart) / (u_shadowCamFocusLen - nearStart);\n"
            "#endif\n"
            "    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);\n"
            "#ifdef USE_MULTI_UV\n"
            "    v_SecUVTexCoord = vec2(a_texCoord1.x, 1.0 - a_texCoord1.y);\n"
            "#endif\n"
            "#ifdef USE_FOG\n"
            "    float fogDepth = gl_Position.z;\n"
            // An equation the source does not know means no fog.
            "    v_fogFactor = 1.0;\n"
            "    if (u_fogEquation == 0) v_fogFactor = (u_fogEnd - fogDepth) / (u_fogEnd - u_fogStart);\n"
            "    else if (u_fogEquation == 1) v_fogFactor = exp(-u_fogDensity * fogDepth * 0.01);\n"
            "    else if (u_fogEquation == 2) { float e = u_fogDensity * fogDepth * 0.01; v_fogFactor = exp(-e * e); }\n";
    // Continues the else-if chain above, so nothing may be placed between them. It turns the clip
    // depth back into a distance through CC_PMatrix[2].z before the linear ramp: with -1.0 there,
    // a depth of 49 becomes 50. An unskinned source leaves equation 3 at 1.0, without fog.
    if (skinned)
        text += "    else if (u_fogEquation == 3) {\n"
                "        float d = (fogDepth + 1.0) * -1.0 / CC_PMatrix[2].z;\n"
                "        v_fogFactor = (u_fogEnd - d) / (u_fogEnd - u_fogStart);\n"
                "    }\n";
    text += "#endif\n";
    if (lit) text += "#ifdef HAS_WORLD_POS\n    v_worldPos = ePosition.xyz;\n#endif\n";
    text += "#ifdef USE_OVERLAY\n";
    // In edge mode the varying stays unwritten, because overlay(true) computes its own coordinate
    // per pixel. This must run before the UV animation changes TextureCoordOut, otherwise the
    // overlay would scroll with the base texture.
    text += lit ? "    if (u_overlayEdge == 0) v_overlayTexCoord = TextureCoordOut * u_overlayParam.xy + u_overlayParam.zw;\n"
                : "    v_overlayTexCoord = TextureCoordOut * u_overlayParam.xy + u_overlayParam.zw;\n";
    // The unmoved coordinates are saved before TextureCoordOut is overwritten, since uvAnimation()
    // samples the mask with them. The mask form leaves TextureCoordOut alone and animates the
    // second coordinate instead.
    text += "#endif\n"
            "#ifdef USE_UV_ANI\n"
            "    v_uvAniTexCoord = TextureCoordOut;\n"
            "    TextureCoordOut = TextureCoordOut * u_uvRepeat + u_uvAniBias;\n"
            "#endif\n"
            "#ifdef USE_MASK_UV_ANI\n"
            "    v_uvAniTexCoord = TextureCoordOut * u_uvRepeat + u_uvAniBias;\n"
            "#endif\n";
    // Placed last in main so that inserted code sees, and may override, gl_Position and the
    // varyings set above.
    text += marker("CUSTOM_CODE_END");
    return text + "}\n";
}

// The declaration half puts the markers for HSL helpers and custom declarations ahead of main,
// because GLSL needs a function declared before it is called.
std::string colourTextureFragment() {
    std::string text = precision(true, false) + baseColourDeclarations() + shadowReceiverDeclarations() +
                       effectDeclarations() + "#ifdef USE_HSL\n" + marker("USE_HSL_VARS") + "#endif\n" +
                       marker("CUSTOM_VARIANT_END");
    // The order decides what affects what: HSL recolours the base but not the overlay or the
    // animated colour, shadow darkens all of these, and fog covers the shadow. Moving a step
    // changes the look of materials that combine features.
    text += "void main() {\n" + baseColour() + marker("CUSTOM_COLOR_END") + "#ifdef USE_HSL\n" +
            marker("USE_HSL_CODE") + "#endif\n" + "#ifdef USE_MULTI_UV\n" + marker("MULTI_UV_COLORCODE") +
            "#endif\n" + overlay(false) + uvAnimation(false) + shadowReceiving() + fogAndGammaOut();
    return text + "}\n";
}

// A flat u_color with no texture, alpha test, shadow, fog or gamma step, so defines for those have
// no effect on this source.
std::string positionFragment() {
    // The coordinates stay declared for code spliced in (T-colour, custom code).
    return precision(true, false) + "varying MEDIUMP vec2 TextureCoordOut;\nuniform vec4 u_color;\n" +
           marker("CUSTOM_VARIANT_END") +
           "void main() {\n    vec4 outColor = u_color;\n" + marker("CUSTOM_COLOR_END") +
           "    gl_FragColor = outColor;\n}\n";
}

// Type 4 without a material: u_color lit by every light, with the loops in the source.
std::string positionNormalFragment() {
    // Light adds up from the ambient colour, and combined keeps alpha 1.0 so u_color alone sets
    // transparency. Attenuation is 1 minus the squared ratio of distance to range: distance 5 with
    // range 10 gives 0.75, and beyond the range it is 0. A spot fades between its two cone
    // cosines, and smoothstep needs the outer cosine to be below the inner one. With all light
    // counts at 0, HAS_LIGHTS is undefined and u_color is output without even the ambient term.
    return precision(true, true) + litSwitches() + lightDeclarations(true) +
           "varying MEDIUMP vec2 TextureCoordOut;\nuniform vec4 u_color;\n"
           "#ifdef HAS_NORMAL_VARYING\nvarying vec3 v_normal;\n#endif\n" +
           marker("CUSTOM_VARIANT_END") +
           "void main() {\n"
           "#ifdef HAS_LIGHTS\n"
           "    vec3 normal = normalize(v_normal);\n"
           "    vec4 combined = vec4(u_AmbientLightSourceColor, 1.0);\n"
           "#if MAX_DIRECTIONAL_LIGHT_NUM > 0\n"
           "    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {\n"
           "        vec3 toLight = -normalize(u_DirLightSourceDirection[i] * 2.0);\n"
           "        combined.rgb += max(dot(normal, toLight), 0.0) * u_DirLightSourceColor[i];\n"
           "    }\n"
           "#endif\n"
           "#if MAX_POINT_LIGHT_NUM > 0\n"
           "    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {\n"
           "        vec3 l = v_vertexToPointLightDirection[i] * u_PointLightSourceRangeInverse[i];\n"
           "        float attenuation = clamp(1.0 - dot(l, l), 0.0, 1.0);\n"
           "        vec3 toLight = normalize(v_vertexToPointLightDirection[i]);\n"
           "        combined.rgb += max(dot(normal, toLight), 0.0) * u_PointLightSourceColor[i] * attenuation;\n"
           "    }\n"
           "#endif\n"
           "#if MAX_SPOT_LIGHT_NUM > 0\n"
           "    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {\n"
           "        vec3 toLight = normalize(v_vertexToSpotLightDirection[i]);\n"
           "        vec3 l = v_vertexToSpotLightDirection[i] * u_SpotLightSourceRangeInverse[i];\n"
           "        float attenuation = clamp(1.0 - dot(l, l), 0.0, 1.0);\n"
           "        float cosine = dot(normalize(u_SpotLightSourceDirection[i] * 2.0), -toLight);\n"
           "        attenuation *= smoothstep(u_SpotLightSourceOuterAngleCos[i], u_SpotLightSourceInnerAngleCos[i], cosine);\n"
           "        attenuation = clamp(attenuation, 0.0, 1.0);\n"
           "        combined.rgb += max(dot(normal, toLight), 0.0) * u_SpotLightSourceColor[i] * attenuation;\n"
           "    }\n"
           "#endif\n"
           "    vec4 outColor = u_color * combined;\n"
           "#else\n"
           "    vec4 outColor = u_color;\n"
           "#endif\n" +
           marker("CUSTOM_COLOR_END") + "    gl_FragColor = outColor;\n}\n";
}

}  // namespace

// Here and in the accessors below, the static local is built on the first call and lives until the
// program ends, so the returned reference can be kept. C++ makes that first initialisation
// thread-safe.
const std::string& Shader3DPositionTexture_vert() {
    static const std::string text = meshVertex(false, false);
    return text;
}
const std::string& Shader3DSkinPositionTexture_vert() {
    static const std::string text = meshVertex(false, true);
    return text;
}
const std::string& Shader3DPositionNormalTexture_vert() {
    static const std::string text = meshVertex(true, false);
    return text;
}
const std::string& Shader3DSkinPositionNormalTexture_vert() {
    static const std::string text = meshVertex(true, true);
    return text;
}
// Can follow either unlit vertex source, since meshVertex() writes the same varyings with and
// without skinning.
const std::string& Shader3DColorTexture_frag() {
    static const std::string text = colourTextureFragment();
    return text;
}
const std::string& Shader3DPosition_frag() {
    static const std::string text = positionFragment();
    return text;
}
// Needs a lit vertex source in front of it: v_normal and the light varyings are declared by
// meshVertex() just for lit meshes.
const std::string& Shader3DPositionNormal_frag() {
    static const std::string text = positionNormalFragment();
    return text;
}

}  // namespace engine::shaders
