// The special-pass sources of the material programs (outline, shadow cast, ground shadow, bloom
// mask, full screen) and the hue/saturation/lightness inserts.
#include "engine/renderer/MaterialShaderPieces.h"
#include "engine/renderer/MaterialShaderSources.h"

namespace engine::shaders {

namespace {

using namespace pieces;

// The skinned variants take their skinning from an insert at the marker before main.
std::string passVertexHead(bool skinned, const char* skinMarker, bool withNormal) {
    std::string text = precision(false, false);
    // Neither a_position nor a_normal is declared here, because the inserted skinning text brings
    // its own; a second declaration would clash, as its a_position is a vec3. withNormal is
    // therefore ignored for skinned sources, and a pass that uses normals has to name a marker
    // whose insert declares a_normal.
    if (skinned) return text + "attribute vec2 a_texCoord;\n" + marker(skinMarker);
    text += "attribute vec4 a_position;\nattribute vec2 a_texCoord;\n";
    if (withNormal) text += "attribute vec3 a_normal;\n";
    return text;
}

// Draws the mesh as a slightly enlarged shell by shifting vertices along their normals after
// projection. The z changes push the shell away from the viewer, so the mesh itself covers all but
// the rim.
std::string outlineVertex(bool skinned) {
    // These uniforms stand ahead of the precision block, which a vertex stage permits because its
    // float has a built-in default precision. A GLSL ES fragment stage has none, so this layout
    // cannot be copied there.
    std::string text = "uniform float u_outlineWidth;\nuniform int u_isOrthoCam;\n"
                       "#ifdef USE_KEEP_DISP_WIDTH\nuniform float u_nearDist;\nuniform vec3 u_eyeWorldPos;\n#endif\n";
    text += passVertexHead(skinned, "SKIN_POS_NORM_END", true);
    text += "void main() {\n";
    text += skinned ? "    vec4 position = skinnedPosition();\n    vec3 normal = skinnedVector(a_normal);\n"
                    : "    vec4 position = a_position;\n    vec3 normal = a_normal;\n";
    // In perspective the shift is made in clip space, so the later division by w thins the line
    // with distance. USE_KEEP_DISP_WIDTH offsets that by scaling with eye distance over
    // u_nearDist, which must not be 0: width 0.02 at distance 50 with 10 gives 0.1. The depth push
    // shrinks towards the far plane: at a projected depth of 0.9 that 0.1 becomes 0.01, and at 1.0
    // it is 0, so the shell is not pushed past the plane.
    text += "    vec4 pos = CC_MVPMatrix * position;\n"
            "    float width = u_outlineWidth;\n"
            "    if (u_isOrthoCam == 1) {\n"
            "        vec3 n = normalize(CC_NormalMatrix * normal);\n"
            "        pos.xy += (CC_PMatrix * vec4(n * width, 0.0)).xy;\n"
            "        pos.z += 2.0 * width * -CC_PMatrix[2].z;\n"
            "    } else {\n"
            "        vec4 e = normalize(CC_MVPMatrix * vec4(normal, 0.0));\n"
            "#ifdef USE_KEEP_DISP_WIDTH\n"
            "        float w = width * length((CC_MVMatrix * position).xyz - u_eyeWorldPos) / u_nearDist;\n"
            "        pos.xy += e.xy * w;\n"
            "        pos.z += w * (1.0 - pos.z / pos.w);\n"
            "#else\n"
            "        pos.xy += e.xy * width;\n"
            "        pos.z += width * 2.0 * (1.0 - pos.z / pos.w);\n"
            "#endif\n"
            "    }\n"
            "    gl_Position = pos;\n"
            "}\n";
    return text;
}

// Passes the clip position on in v_pos as well, because the fragment stage computes its packed
// depth from z and w. Skinning comes before the instance matrix, as in the mesh sources, so the
// shadow matches the drawn pose.
std::string shadowCastVertex(bool skinned) {
    std::string text = passVertexHead(skinned, "SKIN_POS_END", false) + instanceDeclarations();
    text += "varying vec4 v_pos;\nvarying vec2 v_texCoord;\nvoid main() {\n";
    text += skinned ? "    vec4 position = skinnedPosition();\n" : "    vec4 position = a_position;\n";
    return text + instancePosition() +
           "    v_pos = CC_MVPMatrix * position;\n    gl_Position = v_pos;\n    v_texCoord = a_texCoord;\n}\n";
}

// Flattens the mesh by sliding vertices along the light until they reach the plane. With height 0,
// world.y 10 and u_lightDir (1, -2, 0), s is 5 and the point lands 5 further along x. The length
// of u_lightDir cancels out, but its y must not be 0. The y and z of u_heightAndOffset then shift
// the result along x and z. As in the outline source, CC_MVMatrix is taken to give world space and
// CC_PMatrix to include the view.
std::string groundShadowVertex(bool skinned) {
    std::string text = "uniform vec3 u_heightAndOffset;\nuniform vec3 u_lightDir;\nvarying vec2 v_texCoord;\n";
    text += passVertexHead(skinned, "SKIN_POS_END", false) + instanceDeclarations();
    text += "void main() {\n";
    text += skinned ? "    vec4 position = skinnedPosition();\n" : "    vec4 position = a_position;\n";
    text += instancePosition();
    // Along the light onto the plane y = height.
    return text +
           "    vec4 world = CC_MVMatrix * position;\n"
           "    float height = u_heightAndOffset.x;\n"
           "    float s = (height - world.y) / u_lightDir.y;\n"
           "    gl_Position = CC_PMatrix * vec4(u_lightDir.x * s + world.x + u_heightAndOffset.y, height,\n"
           "        u_lightDir.z * s + world.z + u_heightAndOffset.z, 1.0);\n"
           "    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);\n"
           "}\n";
}

// Uses the same 0.96 threshold as baseColour(), so the holes in a cut-out texture match those of
// the colour pass. It needs a v_texCoord varying and goes first in main, before any output is
// written.
const char* const kPassAlphaTest =
    "#ifdef USE_ALPHA_TEST\n    if (texture2D(CC_Texture0, v_texCoord).a < 0.96) discard;\n#endif\n";

// The fractions are copied first because each subtraction needs the unreduced value of its finer
// neighbour; it removes what that neighbour already stores. A depth of 0.501953125 gives fractions
// 0, 0, 0.5 and 0.501953125, and taking 0.5 / 256 from the last leaves 0.5. shadowSample()
// rebuilds it as 0.5 + 0.5 / 256. With a depth texture no colour is written, and what counts is
// the discard.
std::string shadowCastFragment() {
    // Without depth textures the depth is packed into the colour, finest part in red.
    return precision(true, false) + "varying vec4 v_pos;\nvarying vec2 v_texCoord;\nvoid main() {\n" + kPassAlphaTest +
           "#ifndef USE_DEPTH_TEXTURE\n"
           "    float depth = (v_pos.z / v_pos.w + 1.0) / 2.0;\n"
           "    vec4 bytes = fract(depth * vec4(16777216.0, 65536.0, 256.0, 1.0));\n"
           "    vec4 carried = bytes;\n"
           "    bytes.y -= carried.x / 256.0;\n"
           "    bytes.z -= carried.y / 256.0;\n"
           "    bytes.w -= carried.z / 256.0;\n"
           "    gl_FragColor = bytes;\n"
           "#endif\n"
           "}\n";
}

// Hue is expected in 0..1, with red at both ends: 1/3 gives (0, 1, 0). At lightness 0 or 1 the
// chroma is 0, so the result is black or white whatever the hue. The text also declares u_hsl,
// which both kinds of HSL code read, so it has to be inserted at global scope ahead of them.
std::string hslFunctions() {
    return "uniform vec3 u_hsl;\n"
           "vec3 HUEtoRGB(float h) {\n"
           "    return clamp(vec3(abs(h * 6.0 - 3.0) - 1.0, 2.0 - abs(h * 6.0 - 2.0), 2.0 - abs(h * 6.0 - 4.0)), 0.0, 1.0);\n"
           "}\n"
           "vec3 HSLtoRGB(float h, float s, float l) {\n"
           "    float chroma = (1.0 - abs(2.0 * l - 1.0)) * s;\n"
           "    return (HUEtoRGB(h) - 0.5) * chroma + l;\n"
           "}\n";
}

// The branch-free max/min selection both HSL kinds start from: q.x max, d the chroma.
const char* const kHueSelection =
    "        vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);\n"
    "        vec4 p = mix(vec4(c.b, c.g, K.w, K.z), vec4(c.g, c.b, K.x, K.y), step(c.b, c.g));\n"
    "        vec4 q = mix(vec4(p.x, p.y, p.w, c.r), vec4(c.r, p.y, p.z, p.x), step(p.x, c.r));\n"
    "        float d = q.x - min(q.w, q.y);\n"
    "        float e = 0.00001;\n";

// Works on outColor in place. Near-grey colours skip the hue and saturation step, since they have
// no usable hue and S would be a zero divisor. The hue wraps once, which suits shifts from -1 to
// 1: 0.9 + 0.3 becomes 0.2. Raising saturation by 0.5 at S 0.4 gives t = 1, doubling the distance
// from L; at S 0.8 the sum passes 1, so t is 1 / 0.8 - 1 = 0.25 and S just reaches full.
std::string hslCode() {
    // kHueSelection expects a vec3 named c in scope and declares K, p, q, d and e, so it sits
    // inside the block opened here. Lightness is handled outside that block and thus applies even
    // with no hue or saturation change. It is weighed by alpha unless NOT_PREMULTIPLIED_ALPHA is
    // set: c 0.2, b 0.5 and alpha 0.5 give 0.2 + 0.8 * 0.25 = 0.4.
    return std::string("    if (outColor.a != 0.0) {\n"
                       "    vec3 c = outColor.rgb;\n"
                       "    if (u_hsl.x != 0.0 || u_hsl.y != 0.0) {\n") +
           kHueSelection +
           "        if (abs(d) > e) {\n"
           "            float L = q.x - d * 0.5;\n"
           "            float H = abs(q.z + (q.w - q.y) / (6.0 * d + e));\n"
           "            float S = d / (1.0 - abs(2.0 * L - 1.0) + e);\n"
           "            H += u_hsl.x;\n"
           "            if (H < 0.0) H += 1.0; else if (H > 1.0) H -= 1.0;\n"
           "            c = HSLtoRGB(H, S, L);\n"
           "            float t = u_hsl.y;\n"
           "            if (t != 0.0) {\n"
           "                if (t > 0.0) t = S + t <= 1.0 ? 1.0 / (1.0 - t) - 1.0 : 1.0 / S - 1.0;\n"
           "                c = clamp(c + (c - L) * t, 0.0, 1.0);\n"
           "            }\n"
           "        }\n"
           "    }\n"
           "    float b = u_hsl.z;\n"
           "#ifdef NOT_PREMULTIPLIED_ALPHA\n"
           "    float lightWeight = 1.0;\n"
           "#else\n"
           "    float lightWeight = outColor.a;\n"
           "#endif\n"
           "    if (b > 0.0) c = clamp(c + (1.0 - c) * b * lightWeight, 0.0, 1.0);\n"
           "    else if (b < 0.0) c += c * b * lightWeight;\n"
           "    outColor.rgb = clamp(c, 0.0, 1.0);\n"
           "    }\n";
}

// Rebuilds the colour from hue, S and V in six sectors: H 0.25 gives h6 1.5, sector 1 and f 0.5,
// so V 1 and S 1 yield (0.5, 1, 0). Lowering saturation happens there, but raising it comes last
// and measures the colour after the value step.
std::string hslRgbWithHsv() {
    // Near-black colours skip the hue part too, because S divides by the largest channel. The
    // value step pulls channels together instead of scaling them: (0.8, 0.4, 0.2) with v 0.5 moves
    // towards its largest channel, giving (0.8, 0.6, 0.5), and with -0.5 towards its smallest,
    // giving (0.5, 0.3, 0.2). In the final step a grey stays grey, since c - L is 0 however large
    // a becomes.
    return std::string("vec3 rgbWithHsv(vec3 hsv, vec3 c) {\n"
                       "    if (hsv.x != 0.0 || hsv.y != 0.0) {\n") +
           kHueSelection +
           "        if (abs(d) > e && q.x > e) {\n"
           "            float V = q.x;\n"
           "            float S = d / q.x;\n"
           "            float H = hsv.x > 1.0 ? 0.0 : abs(q.z + (q.w - q.y) / (6.0 * d + e));\n"
           "            if (H < 0.0001) H += 0.9999;\n"
           "            H += hsv.x;\n"
           "            if (H < 0.0001) H += 0.9999; else if (H > 0.9999) H -= 0.9999;\n"
           "            if (hsv.y < 0.0) S = clamp(S + hsv.y, 0.0, 1.0);\n"
           "            if (S <= 0.0) {\n"
           "                c = vec3(V);\n"
           "            } else {\n"
           "                float h6 = H * 6.0;\n"
           "                float i = floor(h6);\n"
           "                float f = h6 - i;\n"
           "                float cp = V * (1.0 - S);\n"
           "                float cq = V * (1.0 - S * f);\n"
           "                float ct = V * (1.0 - S * (1.0 - f));\n"
           "                if (i < 0.5) c = vec3(V, ct, cp);\n"
           "                else if (i < 1.5) c = vec3(cq, V, cp);\n"
           "                else if (i < 2.5) c = vec3(cp, V, ct);\n"
           "                else if (i < 3.5) c = vec3(cp, cq, V);\n"
           "                else if (i < 4.5) c = vec3(ct, cp, V);\n"
           "                else c = vec3(V, cp, cq);\n"
           "            }\n"
           "        }\n"
           "    }\n"
           "    if (hsv.z != 0.0) {\n"
           "        float v = hsv.z;\n"
           "        float top = max(c.r, max(c.g, c.b));\n"
           "        float bottom = min(c.r, min(c.g, c.b));\n"
           "        c = v >= 0.0 ? c * (1.0 - v) + top * v : (1.0 + v) * c - bottom * v;\n"
           "        c = clamp(c, 0.0, 1.0);\n"
           "    }\n"
           "    if (hsv.y > 0.0) {\n"
           "        float top = max(c.r, max(c.g, c.b));\n"
           "        float bottom = min(c.r, min(c.g, c.b));\n"
           "        float L = (top + bottom) * 0.5;\n"
           "        float S = L < 0.5 ? (top - bottom) / max(top + bottom, 0.00001)\n"
           "                          : (top - bottom) / max(2.0 - top - bottom, 0.00001);\n"
           "        float a = 1.0 / (hsv.y + S >= 1.0 ? max(S, 0.00001) : 1.0 - hsv.y) - 1.0;\n"
           "        c = clamp(c + (c - L) * a, 0.0, 1.0);\n"
           "    }\n"
           "    return c;\n"
           "}\n";
}

// Every builder passed as a template argument gets its own instantiation and so its own static
// string, built on first use. Two accessors naming the same builder would share one string.
template <std::string (*Build)()>
const std::string& once() {
    static const std::string text = Build();
    return text;
}

// A template argument must be a function of exactly this signature, so these wrappers fix the
// skinned flag that the builders take as a parameter.
std::string outlineUnskinned() { return outlineVertex(false); }
std::string outlineSkinned() { return outlineVertex(true); }
std::string castUnskinned() { return shadowCastVertex(false); }
std::string castSkinned() { return shadowCastVertex(true); }
std::string groundUnskinned() { return groundShadowVertex(false); }
std::string groundSkinned() { return groundShadowVertex(true); }
// Transparency comes from u_outlineColor alone; fading the mesh through u_color.a does not fade
// its outline.
std::string outlineFragment() {
    return precision(true, false) +
           "uniform vec4 u_outlineColor;\nuniform vec4 u_color;\n"
           "void main() {\n    gl_FragColor = vec4(u_outlineColor.rgb * u_color.rgb, u_outlineColor.a);\n}\n";
}
// Here the whole of u_color is multiplied in, so the ground shadow fades together with the mesh's
// alpha.
std::string groundFragment() {
    return precision(true, false) + "uniform vec4 u_shadowColor;\nuniform vec4 u_color;\nvarying vec2 v_texCoord;\n" +
           "void main() {\n" + kPassAlphaTest + "    gl_FragColor = u_shadowColor * u_color;\n}\n";
}
// Outputs zero wherever the mesh covers the target, apart from alpha-tested holes. Its varyings
// are the two that shadowCastVertex() writes, so it can be linked with that stage.
std::string bloomFragment() {
    return precision(true, false) + "varying vec4 v_pos;\nvarying vec2 v_texCoord;\nvoid main() {\n" + kPassAlphaTest +
           "    gl_FragColor = vec4(0.0);\n}\n";
}
// No matrix is applied, so a_position must already be in clip space. With u_flipY at 1, a v of
// 0.25 becomes 0.75.
std::string fullScreenVertex() {
    return precision(false, false) +
           "attribute vec4 a_position;\nattribute vec2 a_texCoord;\nuniform int u_flipY;\n"
           "varying MEDIUMP vec2 TextureCoordOut;\n"
           "void main() {\n"
           "    gl_Position = a_position;\n"
           "    TextureCoordOut = u_flipY == 1 ? vec2(a_texCoord.x, 1.0 - a_texCoord.y) : a_texCoord;\n"
           "}\n";
}
std::string skinPositionCode() { return skinning(); }
// Adds the a_normal declaration that passVertexHead() leaves out for skinned sources and that the
// skinned outline's main reads.
std::string skinPositionNormalCode() { return skinning() + "attribute vec3 a_normal;\n"; }
// Relies on two earlier inserts at global scope: hslFunctions() for u_hsl and hslRgbWithHsv() for
// the function. Fully transparent pixels are left untouched.
std::string hslZQ2D() { return "    if (outColor.a != 0.0) outColor.rgb = rgbWithHsv(u_hsl, outColor.rgb);\n"; }

}  // namespace

const std::string& Shader3DOutline_vert() { return once<outlineUnskinned>(); }
const std::string& Shader3DSkinOutline_vert() { return once<outlineSkinned>(); }
const std::string& Shader3DOutline_frag() { return once<outlineFragment>(); }
const std::string& Shader3DShadowCast_vert() { return once<castUnskinned>(); }
const std::string& Shader3DSkinShadowCast_vert() { return once<castSkinned>(); }
const std::string& Shader3DShadowCast_frag() { return once<shadowCastFragment>(); }
const std::string& Shader3DGndShadow_vert() { return once<groundUnskinned>(); }
const std::string& Shader3DSkinGndShadow_vert() { return once<groundSkinned>(); }
const std::string& Shader3DGndShadow_frag() { return once<groundFragment>(); }
const std::string& Shader3DBloomMask_frag() { return once<bloomFragment>(); }
const std::string& Shader3DFullScreen_vert() { return once<fullScreenVertex>(); }
const std::string& Shader3DSkinPosition_code() { return once<skinPositionCode>(); }
const std::string& Shader3DSkinPositionNormal_code() { return once<skinPositionNormalCode>(); }
const std::string& HSLFunctions() { return once<hslFunctions>(); }
// HSLCode() and HSLCodeZQ2D() return statements for inside main, where outColor exists, whereas
// HSLFunctions() and HSLRgbWithHsv() return definitions that have to stand outside it.
const std::string& HSLCode() { return once<hslCode>(); }
const std::string& HSLRgbWithHsv() { return once<hslRgbWithHsv>(); }
const std::string& HSLCodeZQ2D() { return once<hslZQ2D>(); }

}  // namespace engine::shaders
