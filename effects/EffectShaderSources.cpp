// The effect programs' two source families. The HSL and T-colour sections are empty until the
// cache inserts code in front of their inner markers, so inserted code compiles whenever the
// outer define is set.
#include "effects/EffectShaderCache.h"

namespace Eff3D {
namespace {

// Desktop GLSL may reject precision qualifiers, so they expand to nothing there and the
// declarations below can be shared.
#define EFFECT_PRECISION_VERTEX \
    "#ifdef GL_ES\n#define LOWP lowp\n#define MEDIUMP mediump\n#else\n#define LOWP\n#define MEDIUMP\n#endif\n"
// GL ES gives fragment floats no default precision, so one must be set before the first float
// declaration.
#define EFFECT_PRECISION_FRAGMENT                                                                       \
    "#ifdef GL_ES\nprecision lowp float;\n#define LOWP lowp\n#define MEDIUMP mediump\n#define HIGHP highp\n" \
    "#else\n#define LOWP\n#define MEDIUMP\n#define HIGHP\n#endif\n"

// The blank line before the inner #if supplies the newline with which the cache's marker begins;
// removing it breaks the insertion. The inner define is never set by the cache, so only code
// placed in front of it, inside the outer section, is compiled. u_T_ColorR is declared here, while
// u_hsl arrives with the inserted code in the second HSL form.
#define EFFECT_FRAGMENT_SECTIONS                                       \
    "#if defined(USE_TCOLOR)\nuniform mat4 u_T_ColorR;\n#endif\n"       \
    "#if defined(USE_HSL)\n\n#if defined(USE_HSL_FUNC)\n#endif\n#endif\n"

// Expanded inside main after the base colour is final. The T-colour matrix is applied first, so
// the HSL step works on its result.
#define EFFECT_FRAGMENT_CODE                                                  \
    "#if defined(USE_TCOLOR)\n\n#if defined(USE_TCOLOR_CODE)\n#endif\n#endif\n" \
    "#if defined(USE_HSL)\n\n#if defined(USE_HSL_CODE)\n#endif\n#endif\n"

// Clip position becomes a 0 to 1 screen coordinate: x = -w gives 0, x = w gives 1. The divide is
// done per pixel because clip positions interpolate correctly only before it. Filter is a screen
// blend, so 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75; brighten keeps the larger value per
// channel. With both defines, brighten works on the filtered colour.
#define EFFECT_FRAGMENT_BLEND                                  \
    "#ifdef USE_BLEND\n"                                       \
    "    vec2 bgCoord = v_clipPos.xy * 0.5 / v_clipPos.w + 0.5;\n" \
    "    vec4 dst = texture2D(u_bgTex, bgCoord);\n"           \
    "#ifdef USE_BLEND_FILTER_COLOR\n"                          \
    "    outColor = outColor + dst * (1.0 - outColor);\n"      \
    "#endif\n"                                                 \
    "#ifdef USE_BLEND_BRIGHTEN\n"                              \
    "    outColor = max(dst, outColor);\n"                     \
    "#endif\n"                                                 \
    "#endif\n"

// The refraction pass of both families: the background read at the screen position shifted by
// the texture's alpha (scheme 0: also the vertex alpha; else the texture read at the screen).
#define EFFECT_REFRACTION_DECLARATIONS                                                   \
    "#ifdef USE_REFRACTION\nuniform int u_scheme;\nuniform float u_offset;\n#endif\n" \
    "#if defined(USE_REFRACTION) || defined(USE_BLEND)\nuniform sampler2D u_bgTex;\nvarying vec4 v_clipPos;\n#endif\n"
// Opens "#ifdef USE_REFRACTION ... #else": the caller's own colour code and "#endif" follow.
#define EFFECT_REFRACTION_READ                                   \
    "#ifdef USE_REFRACTION\n"                                    \
    "    vec2 screen = v_clipPos.xy * 0.5 / v_clipPos.w + 0.5;\n" \
    "    float shift;\n"                                         \
    "    if (u_scheme == 0) {\n"                                 \
    "        vec4 diffuse = texture2D(CC_Texture0, v_texCoord);\n" \
    "        shift = v_color.a * diffuse.a * 0.01 * u_offset;\n"   \
    "    } else {\n"                                             \
    "        vec4 diffuse = texture2D(CC_Texture0, screen);\n"     \
    "        shift = diffuse.a * 0.01 * u_offset;\n"               \
    "    }\n"                                                    \
    "    screen.y += shift;\n"                                   \
    "    outColor = texture2D(u_bgTex, screen);\n"               \
    "#else\n"

// Without TRANSFORM_4_3 the corner is spread along the first two rows of the view matrix, the
// camera's right and up axes, so the quad faces the camera. The grid picks a cell by frame: with 4
// columns, 2 rows and frame 5, g is 5.5 and the cell is (1, 1), so corner (0, 0) maps to (0.25,
// 0.5). The half keeps whole frame numbers off the cell edges. Colour is raised to 2.2 before the
// alpha multiply, so alpha stays linear. LOCK_TEX turns about the cell's centre, LOCK_MASK about
// the mask's, and LOCK_MASK wins when both are set.
constexpr const char* kVertex0 = EFFECT_PRECISION_VERTEX
    "uniform vec4 u_Param0;\n"
    "uniform mat4 u_matView;\n"
    "uniform mat4 u_matViewProj;\n"
    "uniform vec4 u_displayColor;\n"
    "attribute vec4 ea_postex;\n"
    "attribute vec3 ea_offset;\n"
    "#ifdef CHANGE_COLOR\nattribute vec4 ea_color;\n#endif\n"
    "#if defined(GRID_ANI) || defined(UV_OFFSET)\nattribute vec2 ea_uvAni;\n#endif\n"
    "#ifdef ALPHA_CULLING\nattribute float ea_alphaCulling;\nvarying float v_alphaCulling;\n#endif\n"
    "#ifdef TRANSFORM_4_3_LOCKMASK\nattribute float ea_rotation;\n#endif\n"
    "varying LOWP vec4 v_color;\n"
    "varying MEDIUMP vec2 v_texCoord;\n"
    "#ifdef MASK_TEX\nvarying MEDIUMP vec2 v_maskCoord;\n#endif\n"
    "#if defined(USE_REFRACTION) || defined(USE_BLEND)\nvarying vec4 v_clipPos;\n#endif\n"
    "void main() {\n"
    "    vec3 offset = ea_offset;\n"
    "#ifdef Z_REVERSED\n    offset.z = -offset.z;\n#endif\n"
    "#ifdef TRANSFORM_4_3\n"
    "    gl_Position = u_matViewProj * vec4(offset, 1.0);\n"
    "#else\n"
    "    vec3 side = vec3(u_matView[0][0], u_matView[1][0], u_matView[2][0]);\n"
    "    vec3 up = vec3(u_matView[0][1], u_matView[1][1], u_matView[2][1]);\n"
    "    gl_Position = u_matViewProj * vec4(offset + ea_postex.x * side + ea_postex.y * up, 1.0);\n"
    "#endif\n"
    "#ifdef CHANGE_COLOR\n    vec4 color = ea_color * u_displayColor;\n#else\n    vec4 color = u_displayColor;\n#endif\n"
    "    color.rgb = pow(color.rgb, vec3(2.2));\n"
    "#ifdef PREMULTIPLIED_BLEND\n    color.rgb *= color.a;\n#endif\n"
    "    v_color = color;\n"
    "#if defined(GRID_ANI)\n"
    "    vec2 scale = vec2(1.0 / u_Param0.y, 1.0 / u_Param0.z);\n"
    "    float g = ea_uvAni.x + 0.5;\n"
    "    vec2 cell = vec2(mod(g, u_Param0.y) - 0.5, floor(g / u_Param0.y));\n"
    "    vec2 texCoord = ea_postex.zw * scale + scale * cell;\n"
    "    vec2 center = vec2(0.5) * scale + scale * cell;\n"
    "#elif defined(UV_OFFSET)\n"
    "    vec2 texCoord = ea_postex.zw + ea_uvAni;\n"
    "    vec2 center = vec2(0.5) + ea_uvAni;\n"
    "#else\n"
    "    vec2 texCoord = ea_postex.zw;\n"
    "    vec2 center = vec2(0.5);\n"
    "#endif\n"
    "#ifdef TRANSFORM_4_3_LOCKMASK\n"
    "    float c = cos(ea_rotation);\n"
    "    float s = sin(ea_rotation);\n"
    "    mat2 rotation = mat2(c, -s, s, c);\n"
    "#else\n"
    "    mat2 rotation = mat2(1.0);\n"
    "#endif\n"
    "#ifdef MASK_TEX\n"
    "    vec2 maskCoord = ea_postex.zw;\n"
    "#if defined(LOCK_MASK)\n"
    "    maskCoord = rotation * (maskCoord - vec2(0.5)) + vec2(0.5);\n"
    "#elif defined(LOCK_TEX)\n"
    "    texCoord = rotation * (texCoord - center) + center;\n"
    "#endif\n"
    "    v_maskCoord = maskCoord;\n"
    "#endif\n"
    "    v_texCoord = texCoord;\n"
    "#ifdef ALPHA_CULLING\n    v_alphaCulling = ea_alphaCulling;\n#endif\n"
    "#if defined(USE_REFRACTION) || defined(USE_BLEND)\n    v_clipPos = gl_Position;\n#endif\n"
    "}\n";

// Culling compares the alpha of CC_Texture2 with the unit's threshold. Below an attenuation of
// 0.01 it is a hard cut, which also avoids dividing by almost zero; above, it ramps: alpha 0.6,
// threshold 0.5 and attenuation 0.2 give a factor of 0.5. With USE_ONE_MINUS_SRC_COLOR or
// USE_ONE_COLOR the factor scales rgb as well, so culled pixels go black and not just transparent.
// Culling reads at the animated texture coordinate, while the mask has its own. Both come after
// the refraction block, so they shape a refracted background too.
constexpr const char* kFragment0 = EFFECT_PRECISION_FRAGMENT
    "uniform vec4 u_Param0;\n"
    "varying LOWP vec4 v_color;\n"
    "varying MEDIUMP vec2 v_texCoord;\n"
    "#ifdef MASK_TEX\nvarying MEDIUMP vec2 v_maskCoord;\n#endif\n"
    "#ifdef ALPHA_CULLING\nuniform float u_EdgeAttenuation;\nvarying float v_alphaCulling;\n#endif\n"
    EFFECT_REFRACTION_DECLARATIONS
    EFFECT_FRAGMENT_SECTIONS
    "void main() {\n"
    "    vec4 outColor;\n"
    EFFECT_REFRACTION_READ
    "    vec4 diffuse = texture2D(CC_Texture0, v_texCoord);\n"
    "    diffuse.rgb *= u_Param0.x;\n"
    "    outColor = v_color * diffuse;\n"
    "#endif\n"
    "#ifdef ALPHA_CULLING\n"
    "    float cullAlpha = texture2D(CC_Texture2, v_texCoord).a;\n"
    "    float factor = u_EdgeAttenuation < 0.01 ? (cullAlpha < v_alphaCulling ? 0.0 : 1.0)\n"
    "                                           : clamp((cullAlpha - v_alphaCulling) / u_EdgeAttenuation, 0.0, 1.0);\n"
    "    outColor.a *= factor;\n"
    "#if defined(USE_ONE_MINUS_SRC_COLOR) || defined(USE_ONE_COLOR)\n"
    "    outColor.rgb *= factor;\n"
    "#endif\n"
    "#endif\n"
    "#ifdef MASK_TEX\n    outColor.a *= texture2D(CC_Texture1, v_maskCoord).a;\n#endif\n"
    EFFECT_FRAGMENT_CODE
    EFFECT_FRAGMENT_BLEND
    "    gl_FragColor = outColor;\n"
    "}\n";

// Positions arrive as finished points, so there is no expansion along the camera axes, no texture
// animation and no rotation. The vertex colour is always read, without a CHANGE_COLOR switch, and
// unlike family 0 it is not raised to 2.2 before the optional alpha multiply.
constexpr const char* kVertex1 = EFFECT_PRECISION_VERTEX
    "uniform mat4 u_matView;\n"
    "uniform mat4 u_matViewProj;\n"
    "uniform vec4 u_displayColor;\n"
    "attribute vec3 ea_pos;\n"
    "attribute vec2 ea_texCoord;\n"
    "attribute vec4 ea_color;\n"
    "varying LOWP vec4 v_color;\n"
    "varying MEDIUMP vec2 v_texCoord;\n"
    "#if defined(USE_REFRACTION) || defined(USE_BLEND)\nvarying vec4 v_clipPos;\n#endif\n"
    "void main() {\n"
    "    gl_Position = u_matViewProj * vec4(ea_pos, 1.0);\n"
    "    v_texCoord = ea_texCoord;\n"
    "    vec4 color = ea_color * u_displayColor;\n"
    "#ifdef PREMULTIPLIED_BLEND\n    color.rgb *= color.a;\n#endif\n"
    "    v_color = color;\n"
    "#if defined(USE_REFRACTION) || defined(USE_BLEND)\n    v_clipPos = gl_Position;\n#endif\n"
    "}\n";

// Brightness has its own uniform here, where family 0 takes it from u_Param0.x. It is applied
// inside the #else that EFFECT_REFRACTION_READ opens, so a refraction pass shows the background
// unbrightened. The "#endif" after it closes that block and must stay in this string.
constexpr const char* kFragment1 = EFFECT_PRECISION_FRAGMENT
    "uniform float u_Brightness;\n"
    "varying LOWP vec4 v_color;\n"
    "varying MEDIUMP vec2 v_texCoord;\n"
    EFFECT_REFRACTION_DECLARATIONS
    EFFECT_FRAGMENT_SECTIONS
    "void main() {\n"
    "    vec4 outColor;\n"
    EFFECT_REFRACTION_READ
    "    outColor = v_color * texture2D(CC_Texture0, v_texCoord);\n"
    "    outColor.rgb *= u_Brightness;\n"
    "#endif\n"
    EFFECT_FRAGMENT_CODE
    EFFECT_FRAGMENT_BLEND
    "    gl_FragColor = outColor;\n"
    "}\n";

}  // namespace

// Returns a string literal that must not be changed; the cache copies it into a std::string before
// inserting code.
const char* EffectVertexSource(int family) { return family == 1 ? kVertex1 : kVertex0; }
// Picks the family by the same rule as the vertex source, so the varyings of the two stages agree.
const char* EffectFragmentSource(int family) { return family == 1 ? kFragment1 : kFragment0; }

}  // namespace Eff3D
