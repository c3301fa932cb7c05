/*
 * Builds the text of the default fragment shaders from string literals, joined with the shared
 * macros placed between them. The shaders combine texture samples, interpolated colours and
 * uniforms into gl_FragColor. CC_Texture0 and the texture size uniforms are used but not declared
 * here, so their declarations must be supplied before the text compiles. The empty #ifdef blocks
 * mark where variant code goes: declarations before main, colour changes ahead of the final write.
 */
#include "engine/renderer/ShaderSources.h"

namespace engine::shaders {

// GLSL ES gives fragment shaders no default float precision, so one must be set before the first
// float declaration; desktop GL skips the block. Unqualified varyings after it are lowp, which
// guarantees only the range -2 to 2, so texture coordinates have to stay within that.
#define LOWP_PRECISION "#ifdef GL_ES\nprecision lowp float;\n#endif\n"
// Lets one source carry precision qualifiers on both platforms: under GL ES HIGHP becomes highp,
// elsewhere it becomes nothing. It must come before any line that uses these names.
#define PRECISION_MACROS                 \
    "#ifdef GL_ES\n"                     \
    "precision mediump float;\n"         \
    "#define LOWP lowp\n"                \
    "#define MEDIUMP mediump\n"          \
    "#define HIGHP highp\n"              \
    "#else\n"                            \
    "#define LOWP\n"                     \
    "#define MEDIUMP\n"                  \
    "#define HIGHP\n"                    \
    "#endif\n"
#define COLOR_TEX_VARYINGS                \
    "varying vec4 v_fragmentColor;\n"     \
    "varying vec2 v_texCoord;\n"
// A string literal, so a channel can be pasted behind it: TEXEL ".a" reads the alpha of the
// sample.
#define TEXEL "texture2D(CC_Texture0, v_texCoord)"

const char* const ShaderPositionTextureColor_frag =
    LOWP_PRECISION COLOR_TEX_VARYINGS
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_fragmentColor * " TEXEL ";\n"
    "}\n";

// With USE_REPEAT the texture tiles over a larger area: fract finds the place within one tile,
// which is then mapped into the region u_texCoords (offset xy, size zw). At v_pos.x 120 and a
// content width of 50, fx is 0.4. u_repeatType 0 repeats along x, 1 along y, 2 along both, and a
// rotated region swaps the texture axis each one drives. USE_REPEAT wins over the antialias
// defines. With USE_2D_PARTICLE_HSL the vertex colour is multiplied in before the CUSTOM_COLOR_END
// code, otherwise after it.
const char* const ShaderPositionTextureColor_noMVP_frag =
    PRECISION_MACROS
    "varying vec4 v_fragmentColor;\n"
    "#ifdef USE_REPEAT\n"
    "varying HIGHP vec2 v_texCoord;\n"
    "varying vec2 v_pos;\n"
    "uniform vec4 u_texCoords;\n"
    "uniform vec2 u_contentSize;\n"
    "uniform int u_repeatType;\n"
    "uniform int u_isTexRotated;\n"
    "#else\n"
    "varying MEDIUMP vec2 v_texCoord;\n"
    "#endif\n"
    "\n#ifdef CUSTOM_VARIANT_END\n#endif\n"
    "void main()\n"
    "{\n"
    "    vec4 outColor;\n"
    "#ifdef USE_REPEAT\n"
    "    vec2 texCoord = v_texCoord;\n"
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
    "    outColor = texture2D(CC_Texture0, texCoord);\n"
    "#ifdef USE_ETC1\n"
    "    outColor.a = texture2D(CC_Texture0, texCoord + vec2(0.0, 0.5)).r;\n"
    "#endif\n"
    "#elif defined(USE_ANIALIAS) || defined(USE_IGSANIALIAS)\n"
    "    outColor = vec4(0.0);\n"
    "#ifdef USE_ANIALIAS\n"
    "    float texWidth = u_TextureWidth / 2.0;\n"
    "    vec2 texelPos = vec2(mod(mod(v_texCoord.x * 2.0, 2.0), 1.0) * texWidth, v_texCoord.y * u_TextureHeight);\n"
    "#else\n"
    "    float texWidth = u_TextureWidth;\n"
    "    vec2 texelPos = vec2(v_texCoord.x * texWidth, v_texCoord.y * u_TextureHeight);\n"
    "#endif\n"
    "    vec2 mod_pos = abs(fract(texelPos) - vec2(0.5));\n"
    "    float stepX = 1.0 / texWidth;\n"
    "    float stepY = 1.0 / u_TextureHeight;\n"
    "    if (fract(texelPos.x) < 0.5) stepX = -stepX;\n"
    "    if (fract(texelPos.y) < 0.5) stepY = -stepY;\n"
    "    vec4 outColor_0 = texture2D(CC_Texture0, v_texCoord);\n"
    "    vec4 outColor_1 = texture2D(CC_Texture0, v_texCoord + vec2(stepX, 0.0));\n"
    "    vec4 outColor_2 = texture2D(CC_Texture0, v_texCoord + vec2(0.0, stepY));\n"
    "    vec4 outColor_3 = texture2D(CC_Texture0, v_texCoord + vec2(stepX, stepY));\n"
    "#ifdef USE_ANIALIAS\n"
    "    outColor_1 = outColor_0;\n"
    "    outColor_3 = outColor_2;\n"
    "#endif\n"
    "#else\n"
    "    outColor = " TEXEL ";\n"
    "#ifdef USE_ETC1\n"
    "    outColor.a = texture2D(CC_Texture0, v_texCoord + vec2(0.0, 0.5)).r;\n"
    "#endif\n"
    "#endif\n"
    "#ifdef USE_2D_PARTICLE_HSL\n"
    "    outColor = v_fragmentColor * outColor;\n"
    "\n#ifdef CUSTOM_COLOR_END\n#endif\n"
    "    gl_FragColor = outColor;\n"
    "#else\n"
    "\n#ifdef CUSTOM_COLOR_END\n#endif\n"
    "    gl_FragColor = v_fragmentColor * outColor;\n"
    "#endif\n"
    "}\n";

// u_type 2 multiplies in the mask, sampled at the same coordinates as the texture; 1 halves the
// colour and keeps alpha; other values leave the tinted texel as it is.
const char* const ShaderPositionTextureColor_noMVP_Map_Color_frag =
    LOWP_PRECISION COLOR_TEX_VARYINGS
    "uniform sampler2D u_mask;\n"
    "uniform int u_type;\n"
    "void main()\n"
    "{\n"
    "    vec4 c = v_fragmentColor * " TEXEL ";\n"
    "    if (u_type == 2) c = c * texture2D(u_mask, v_texCoord);\n"
    "    else if (u_type == 1) c = c * vec4(0.5, 0.5, 0.5, 1.0);\n"
    "    gl_FragColor = c;\n"
    "}\n";

// The test uses the texture's alpha alone, so fading through vertex alpha discards nothing.
// Equality counts as a discard: a threshold of 0 still drops fully transparent texels.
const char* const ShaderPositionTextureColorAlphaTest_frag =
    LOWP_PRECISION COLOR_TEX_VARYINGS
    "uniform float CC_alpha_value;\n"
    "void main()\n"
    "{\n"
    "    vec4 texColor = " TEXEL ";\n"
    "    if (texColor.a <= CC_alpha_value) discard;\n"
    "    gl_FragColor = texColor * v_fragmentColor;\n"
    "}\n";

const char* const ShaderPositionColor_frag =
    LOWP_PRECISION
    "varying vec4 v_fragmentColor;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_fragmentColor;\n"
    "}\n";

const char* const ShaderPositionTexture_frag =
    LOWP_PRECISION
    "varying vec2 v_texCoord;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = " TEXEL ";\n"
    "}\n";

const char* const ShaderPositionTexture_uColor_frag =
    LOWP_PRECISION
    "uniform vec4 u_color;\n"
    "varying vec2 v_texCoord;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = " TEXEL " * u_color;\n"
    "}\n";

// The texture supplies only coverage; the colour comes from the vertex and is not multiplied by
// alpha in the output. CHANNEL must be a string literal, as it is pasted behind the sample.
#define ALPHA_FROM(CHANNEL)                                                                       \
    LOWP_PRECISION COLOR_TEX_VARYINGS                                                             \
    "void main()\n"                                                                               \
    "{\n"                                                                                         \
    "    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * " TEXEL "." CHANNEL ");\n" \
    "}\n"

const char* const ShaderPositionTextureA8Color_frag = ALPHA_FROM("a");
const char* const ShaderLabelBatch_frag = ALPHA_FROM("a");
// Takes coverage from red, as suits a single-channel red texture, where alpha samples as 1 and
// would give solid quads.
const char* const ShaderLabeLFreeType_frag = ALPHA_FROM("r");

// Cuts a hard-edged disc out of the quad without a texture: step gives 1 while the length of
// v_texcoord is at most 1. (0.6, 0.6) has length 0.85 and is kept; (0.9, 0.9) has 1.27 and becomes
// 0 in all four channels.
const char* const ShaderPositionLengthTextureColor_frag =
    "#ifdef GL_ES\n"
    "varying mediump vec4 v_color;\n"
    "varying mediump vec2 v_texcoord;\n"
    "#else\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_texcoord;\n"
    "#endif\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));\n"
    "}\n";

// The shadow pass takes its colour from a uniform, so the same vertices can serve both passes.
const char* const ShaderLabel_frag =
    LOWP_PRECISION COLOR_TEX_VARYINGS
    "uniform vec4 u_textColor;\n"
    "uniform int u_useShadow;\n"
    "void main()\n"
    "{\n"
    "    vec4 t = u_useShadow == 1 ? u_textColor : v_fragmentColor;\n"
    "    gl_FragColor = vec4(t.rgb, t.a * " TEXEL ".a);\n"
    "}\n";

// The text output adds the texel's own rgb to the vertex colour weighted by coverage: a texel of
// 0.2 grey with alpha 0.5 under opaque white gives 0.7 grey with alpha 0.5. The shadow output
// scales colour and alpha together.
const char* const ShaderLabelOutline_frag =
    LOWP_PRECISION COLOR_TEX_VARYINGS
    "uniform vec4 u_effectColor;\n"
    "uniform vec4 u_textColor;\n"
    "uniform int u_useShadow;\n"
    "void main()\n"
    "{\n"
    "    vec4 texel = " TEXEL ";\n"
    "    if (u_useShadow == 1) {\n"
    "        gl_FragColor = u_textColor * texel.a;\n"
    "    } else {\n"
    "        gl_FragColor = vec4(texel.rgb + v_fragmentColor.rgb * texel.a, v_fragmentColor.a * texel.a);\n"
    "    }\n"
    "}\n";

const char* const ShaderLabelDFNormal_frag =
    LOWP_PRECISION COLOR_TEX_VARYINGS
    "uniform vec4 u_textColor;\n"
    "void main()\n"
    "{\n"
    "    float a = smoothstep(0.46, 0.54, " TEXEL ".a) * u_textColor.a;\n"
    "    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, a);\n"
    "}\n";

// Up to a distance of 0.783 the pixel shows the effect colour alone, at 1.0 the vertex colour
// alone, with an even mix near 0.89. Alpha follows the distance itself, so the glow fades out
// gradually.
const char* const ShaderLabelDFGlow_frag =
    LOWP_PRECISION COLOR_TEX_VARYINGS
    "uniform vec4 u_effectColor;\n"
    "uniform vec4 u_textColor;\n"
    "void main()\n"
    "{\n"
    "    float dist = " TEXEL ".a;\n"
    "    float glow = smoothstep(0.783, 1.0, dist);\n"
    "    vec3 rgb = u_effectColor.rgb * (1.0 - glow) + v_fragmentColor.rgb * glow;\n"
    "    gl_FragColor = vec4(rgb, dist * v_fragmentColor.a * u_effectColor.a);\n"
    "}\n";

// Both markers sit inside USE_HSL, so code spliced there compiles only with that define:
// declarations at the first, changes to color at the second. These marker names have no _END
// suffix.
#define PARTICLE_FRAG(COLOR_EXPRESSION)                          \
    "#ifdef GL_ES\n"                                             \
    "varying mediump vec2 TextureCoordOut;\n"                    \
    "varying mediump vec4 ColorOut;\n"                           \
    "#else\n"                                                    \
    "varying vec4 ColorOut;\n"                                   \
    "varying vec2 TextureCoordOut;\n"                            \
    "#endif\n"                                                   \
    "uniform vec4 u_color;\n"                                    \
    "#ifdef USE_HSL\n"                                           \
    "\n#ifdef USE_HSL_VARS\n#endif\n"                            \
    "#endif\n"                                                   \
    "void main()\n"                                              \
    "{\n"                                                        \
    "    vec4 color = " COLOR_EXPRESSION ";\n"                   \
    "#ifdef USE_HSL\n"                                           \
    "\n#ifdef USE_HSL_CODE\n#endif\n"                            \
    "#endif\n"                                                   \
    "    gl_FragColor = color;\n"                                \
    "}\n"

const char* const Shader3DParticleColor_frag = PARTICLE_FRAG("ColorOut * u_color");
const char* const Shader3DParticleTexture_frag =
    PARTICLE_FRAG("texture2D(CC_Texture0, TextureCoordOut) * ColorOut * u_color");

// Alpha is the red channel at v_alphaTexCoord, which the ETC vertex sources set half a texture
// further along y. Code at CUSTOM_COLOR_END takes effect only with USE_HSL, and it sees the colour
// already tinted.
const char* const ShaderETCPositionTextureColor_frag =
    PRECISION_MACROS
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "varying vec2 v_alphaTexCoord;\n"
    "\n#ifdef CUSTOM_VARIANT_END\n#endif\n"
    "void main()\n"
    "{\n"
    "    vec4 texColor = vec4(" TEXEL ".rgb, texture2D(CC_Texture0, v_alphaTexCoord).r);\n"
    "#ifdef USE_HSL\n"
    "    vec4 outColor = v_fragmentColor * texColor;\n"
    "\n#ifdef CUSTOM_COLOR_END\n#endif\n"
    "    gl_FragColor = outColor;\n"
    "#else\n"
    "    gl_FragColor = v_fragmentColor * texColor;\n"
    "#endif\n"
    "}\n";

}  // namespace engine::shaders
