#include "sprite3d/Sprite3DBatchShaders.h"

namespace engine {

const char* const kBatchVertexSource = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
#ifdef USE_DRAW_INSTANCE
attribute mat4 a_instanceMatrix;
#endif
#ifdef USE_ANIMATION
attribute vec4 a_blendIndex;
attribute float a_BoneOffset;
uniform vec4 u_matrixPalette[1020];
#endif
#ifdef USE_FOG
uniform int u_fogEquation;
uniform float u_fogStart;
uniform float u_fogEnd;
uniform float u_fogDensity;
varying float v_fogFactor;
#endif
varying vec2 TextureCoordOut;
void main() {
    vec4 position = vec4(a_position.xyz, 1.0);
#ifdef USE_ANIMATION
    int r = 3 * (int(a_blendIndex[0]) + int(a_BoneOffset));
    position = vec4(dot(position, u_matrixPalette[r]), dot(position, u_matrixPalette[r + 1]),
                    dot(position, u_matrixPalette[r + 2]), position.w);
#endif
#ifdef USE_DRAW_INSTANCE
    position = a_instanceMatrix * position;
#endif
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
