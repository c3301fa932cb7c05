/*
 * Builds the text of the default vertex shaders, which place a vertex with either CC_MVPMatrix or
 * CC_PMatrix and hand colour, texture coordinates or both to the fragment stage. Neither matrix is
 * declared in these strings, so the declarations must be supplied before compiling. With
 * CC_PMatrix alone, positions have to arrive with the model and view transforms already applied.
 * Varying names and types must match those of the fragment source linked with them.
 */
#include "engine/renderer/ShaderSources.h"

namespace engine::shaders {

// The interpolated colour, low precision under GL ES.
#define COLOR_VARYING                                          \
    "#ifdef GL_ES\n"                                           \
    "varying lowp vec4 v_fragmentColor;\n"                     \
    "#else\n"                                                  \
    "varying vec4 v_fragmentColor;\n"                          \
    "#endif\n"

#define TEXTURE_COLOR_VARYINGS                                 \
    "#ifdef GL_ES\n"                                           \
    "varying lowp vec4 v_fragmentColor;\n"                     \
    "varying mediump vec2 v_texCoord;\n"                       \
    "#else\n"                                                  \
    "varying vec4 v_fragmentColor;\n"                          \
    "varying vec2 v_texCoord;\n"                               \
    "#endif\n"

// POSITION is the matrix name as a string literal. MARKERS_BEFORE leaves room for declarations
// ahead of main; MARKERS_END comes after all three outputs are written, so code spliced there can
// read and change them. An empty string leaves the marker out.
#define TEXTURE_COLOR_VERT(POSITION, MARKERS_BEFORE, MARKERS_END) \
    "attribute vec4 a_position;\n"                                \
    "attribute vec2 a_texCoord;\n"                                \
    "attribute vec4 a_color;\n"                                   \
    TEXTURE_COLOR_VARYINGS                                        \
    MARKERS_BEFORE                                                \
    "void main()\n"                                               \
    "{\n"                                                         \
    "    gl_Position = " POSITION " * a_position;\n"              \
    "    v_fragmentColor = a_color;\n"                            \
    "    v_texCoord = a_texCoord;\n"                              \
    MARKERS_END                                                   \
    "}\n"

// The leading newline matters: a directive must start its own line, and a splice looks for marker
// text that begins with a newline.
#define VARIANT_MARKER "\n#ifdef CUSTOM_VARIANT_END\n#endif\n"
#define CODE_MARKER "\n#ifdef CUSTOM_CODE_END\n#endif\n"

const char* const ShaderPositionTextureColor_vert = TEXTURE_COLOR_VERT("CC_MVPMatrix", VARIANT_MARKER, CODE_MARKER);
const char* const ShaderPositionTextureColor_noMVP_vert = TEXTURE_COLOR_VERT("CC_PMatrix", VARIANT_MARKER, CODE_MARKER);
// Has no markers, so variant code has no place to go in this source or the next.
const char* const ShaderPositionTextureColor_noMVP_Map_Color_vert = TEXTURE_COLOR_VERT("CC_PMatrix", "", "");
const char* const ShaderPositionTextureA8Color_vert = TEXTURE_COLOR_VERT("CC_MVPMatrix", "", "");

const char* const ShaderPositionColor_vert =
    "attribute vec4 a_position;\n"
    "attribute vec4 a_color;\n"
    COLOR_VARYING
    "void main()\n"
    "{\n"
    "    gl_Position = CC_MVPMatrix * a_position;\n"
    "    v_fragmentColor = a_color;\n"
    "}\n";

// a_texCoord.x carries the point size of each vertex and is not passed on, so the fragment source
// used with it must not read v_texCoord.
const char* const ShaderPositionColorTexAsPointsize_vert =
    "attribute vec4 a_position;\n"
    "attribute vec4 a_color;\n"
    "attribute vec2 a_texCoord;\n"
    "uniform vec4 u_color;\n"
    COLOR_VARYING
    "void main()\n"
    "{\n"
    "    gl_Position = CC_MVPMatrix * a_position;\n"
    "    gl_PointSize = a_texCoord.x;\n"
    "    v_fragmentColor = a_color * u_color;\n"
    "}\n";

const char* const ShaderPositionTexture_vert =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "#ifdef GL_ES\n"
    "varying mediump vec2 v_texCoord;\n"
    "#else\n"
    "varying vec2 v_texCoord;\n"
    "#endif\n"
    "void main()\n"
    "{\n"
    "    gl_Position = CC_MVPMatrix * a_position;\n"
    "    v_texCoord = a_texCoord;\n"
    "}\n";

// Colour and point size come from uniforms, so the mesh needs positions only and a whole draw
// shares both values.
const char* const ShaderPosition_uColor_vert =
    "attribute vec4 a_position;\n"
    "uniform vec4 u_color;\n"
    "uniform float u_pointSize;\n"
    COLOR_VARYING
    "void main()\n"
    "{\n"
    "    gl_Position = CC_MVPMatrix * a_position;\n"
    "    gl_PointSize = u_pointSize;\n"
    "    v_fragmentColor = u_color;\n"
    "}\n";

const char* const ShaderPositionLengthTextureColor_vert =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "attribute vec4 a_color;\n"
    "uniform vec4 u_color;\n"
    "#ifdef GL_ES\n"
    "varying lowp vec4 v_color;\n"
    "varying mediump vec2 v_texcoord;\n"
    "#else\n"
    "varying vec4 v_color;\n"
    "varying vec2 v_texcoord;\n"
    "#endif\n"
    "void main()\n"
    "{\n"
    "    float alpha = a_color.a * u_color.a;\n"
    "    v_color = vec4(a_color.rgb * u_color.rgb * alpha, alpha);\n"
    "    v_texcoord = a_texCoord;\n"
    "    gl_Position = CC_MVPMatrix * a_position;\n"
    "}\n";

// Flips the y texture coordinate, so 0.25 becomes 0.75. The varyings carry the names PARTICLE_FRAG
// reads, so this source does not fit fragment sources that read v_fragmentColor or v_texCoord.
const char* const Shader3DParticle_vert =
    "attribute vec4 a_position;\n"
    "attribute vec4 a_color;\n"
    "attribute vec2 a_texCoord;\n"
    "#ifdef GL_ES\n"
    "varying mediump vec2 TextureCoordOut;\n"
    "varying lowp vec4 ColorOut;\n"
    "#else\n"
    "varying vec2 TextureCoordOut;\n"
    "varying vec4 ColorOut;\n"
    "#endif\n"
    "void main()\n"
    "{\n"
    "    ColorOut = a_color;\n"
    "    TextureCoordOut = a_texCoord;\n"
    "    TextureCoordOut.y = 1.0 - TextureCoordOut.y;\n"
    "    gl_Position = CC_PMatrix * a_position;\n"
    "}\n";

#define ETC_VERT(POSITION)                                     \
    "attribute vec4 a_position;\n"                             \
    "attribute vec2 a_texCoord;\n"                             \
    "attribute vec4 a_color;\n"                                \
    "#ifdef GL_ES\n"                                           \
    "varying lowp vec4 v_fragmentColor;\n"                     \
    "varying mediump vec2 v_texCoord;\n"                       \
    "varying mediump vec2 v_alphaTexCoord;\n"                  \
    "#else\n"                                                  \
    "varying vec4 v_fragmentColor;\n"                          \
    "varying vec2 v_texCoord;\n"                               \
    "varying vec2 v_alphaTexCoord;\n"                          \
    "#endif\n"                                                 \
    "void main()\n"                                            \
    "{\n"                                                      \
    "    gl_Position = " POSITION " * a_position;\n"           \
    "    v_fragmentColor = a_color;\n"                         \
    "    v_texCoord = a_texCoord;\n"                           \
    "    v_alphaTexCoord = v_texCoord + vec2(0.0, 0.5);\n"     \
    "}\n"

const char* const ShaderETCPositionTextureColor_vert = ETC_VERT("CC_MVPMatrix");
const char* const ShaderETCPositionTextureColor_noMVP_vert = ETC_VERT("CC_PMatrix");

}  // namespace engine::shaders
