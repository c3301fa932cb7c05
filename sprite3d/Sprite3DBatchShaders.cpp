/*
 * Assembles the GLSL text of the batch's programs from shared pieces. The vertex sources meet in
 * one function, skinnedPosition(), whose batch version reads the bone palette and whose plain
 * version passes the position through, so the code after it is the same for both. Texts without
 * parameters are built at the first call and kept in function statics, so the references handed
 * out stay valid.
 */
#include "sprite3d/Sprite3DBatchShaders.h"

#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/MaterialShaderPieces.h"
#include "engine/renderer/MaterialShaderSources.h"

namespace engine {

namespace {

// skinnedPosition() over the batch palette: the first blend index plus the instance's bone
// offset picks three rows.
std::string batchSkinning(int paletteRows) {
    // Only the first blend index is used, so a vertex follows one bone. The instance's offset
    // counts matrices, not rows: index 4 with offset 50 gives row 3 * 54 = 162, and rows 162 to
    // 164 are read. Three rows are enough because the fourth of an affine matrix is 0, 0, 0, 1.
    return "attribute vec3 a_position;\n"
           "attribute vec4 a_blendIndex;\n"
           "attribute float a_BoneOffset;\n"
           "uniform vec4 u_matrixPalette[" + std::to_string(paletteRows) + "];\n"
           "int paletteRow() { return 3 * (int(a_blendIndex[0]) + int(a_BoneOffset)); }\n"
           "vec4 skinnedPosition() {\n"
           "    vec4 position = vec4(a_position, 1.0);\n"
           "    int r = paletteRow();\n"
           "    return vec4(dot(position, u_matrixPalette[r]), dot(position, u_matrixPalette[r + 1]),\n"
           "                dot(position, u_matrixPalette[r + 2]), 1.0);\n"
           "}\n";
}

// The lit program leaves room in the vertex uniforms for the lights' and its matrices.
constexpr int kLitPaletteRows = 1000;

// The w of 0 drops the translation held in each row's fourth component, so directions are only
// turned and scaled. It calls paletteRow(), so this text must come after batchSkinning's.
const char* const kBatchVectorSkinning = R"(
vec3 skinnedVector(vec3 v) {
    vec4 d = vec4(v, 0.0);
    int r = paletteRow();
    return vec3(dot(d, u_matrixPalette[r]), dot(d, u_matrixPalette[r + 1]), dot(d, u_matrixPalette[r + 2]));
}
)";

}  // namespace

const std::string& batchSkinningSource() {
    // This must agree with Sprite3DBatchNodeProxy::kMaxPaletteRows, the most rows the twin
    // accepts.
    static const std::string text = batchSkinning(1020);
    return text;
}

const std::string& batchLitSkinnedVertexSource() {
    static const std::string text = [] {
        std::string vertex = shaders::Shader3DSkinPositionNormalTexture_vert();
        const std::string ownSkinning = shaders::pieces::skinning();
        // The material's own skinning text is swapped for the batch's. It must occur in the vertex
        // source character for character: if find misses it, replace throws std::out_of_range.
        // With 1,000 rows there is room for 333 whole matrices.
        vertex.replace(vertex.find(ownSkinning), ownSkinning.size(),
                       batchSkinning(kLitPaletteRows) + kBatchVectorSkinning);
        return vertex;
    }();
    return text;
}

namespace {

// The varyings here must keep the names and types that kBatchFragmentSource declares.
const char* const kBatchVertexDeclarations = R"(
attribute vec2 a_texCoord;
#ifdef USE_FOG
uniform int u_fogEquation;
uniform float u_fogStart;
uniform float u_fogEnd;
uniform float u_fogDensity;
varying float v_fogFactor;
#endif
varying vec2 TextureCoordOut;
)";

// The factor is 1 for no fog and 0 for full fog. Linear fog from 10 to 110 gives (110 - 60) / 100
// = 0.5 at z = 60. Values outside 0 to 1 are left for the fragment shader to clamp.
const char* const kBatchVertexEnd = R"(
    gl_Position = CC_MVPMatrix * position;
#ifdef USE_FOG
    float z = gl_Position.z;
    if (u_fogEquation == 0) v_fogFactor = (u_fogEnd - z) / (u_fogEnd - u_fogStart);
    else if (u_fogEquation == 1) v_fogFactor = exp(-u_fogDensity * z * 0.01);
    else { float e = u_fogDensity * z * 0.01; v_fogFactor = exp(-e * e); }
#endif
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

}  // namespace

const std::string& batchVertexSource() {
    // Both branches define skinnedPosition() and declare a_position, so main needs no #ifdef for
    // animation. The brace that closes main stands in kBatchVertexEnd, which therefore has to come
    // last.
    static const std::string text = std::string("#ifdef USE_ANIMATION\n") + batchSkinningSource() +
                                    "#else\nattribute vec4 a_position;\n"
                                    "vec4 skinnedPosition() { return vec4(a_position.xyz, 1.0); }\n#endif\n" +
                                    kBatchVertexDeclarations + shaders::pieces::instanceDeclarations() +
                                    "void main() {\n    vec4 position = skinnedPosition();\n" +
                                    shaders::pieces::instancePosition() + kBatchVertexEnd;
    return text;
}

std::string batchPassVertexSource(bool animated, const std::string& plain, const std::string& skinned) {
    if (!animated) return plain;
    // A copy, because the insertion edits the text in place and the caller's source must stay
    // reusable.
    std::string text = skinned;
    InsertShaderCode(text, batchSkinningSource(), "\n#ifdef SKIN_POS_END");
    return text;
}

// The alpha test looks at the texel before the tint, so fading a batch through u_color does not
// discard its pixels. The fog colour is scaled by the result's alpha, so transparent areas do not
// fill with fog.
const char* const kBatchFragmentSource = R"(
varying vec2 TextureCoordOut;
uniform vec4 u_color;
#ifdef USE_FOG
varying float v_fogFactor;
uniform vec3 u_fogColor;
#endif
void main() {
    vec4 texel = texture2D(CC_Texture0, TextureCoordOut);
#ifdef USE_ALPHA_TEST
    if (texel.a < 0.96) discard;
#endif
    vec4 colour = texel * u_color;
#ifdef USE_FOG
    float f = clamp(v_fogFactor, 0.0, 1.0);
    colour = mix(vec4(u_fogColor, 1.0) * colour.a, colour, f);
#endif
    gl_FragColor = colour;
}
)";

}  // namespace engine
