/*
 * Gives other code access to shader text that two source files define, one for the vertex and one
 * for the fragment stage. A pair fits together when the vertex source declares and writes, under
 * the same names, the varyings its fragment source reads. The pointers and their text are
 * constant, so a variant has to be built in a copy.
 */
#pragma once
// The GLSL sources of the default programs. Other parts read some of them to build variants
// (code is spliced in front of the "#ifdef <marker>_END" blocks, which compile to nothing).
namespace engine::shaders {

// The extern is needed: a namespace-scope const has internal linkage by default, and the defining
// files include this header to get external linkage.
extern const char* const ShaderPositionTextureColor_vert;
extern const char* const ShaderPositionTextureColor_noMVP_vert;
extern const char* const ShaderPositionTextureColor_noMVP_Map_Color_vert;
extern const char* const ShaderPositionTextureA8Color_vert;
extern const char* const ShaderPositionColor_vert;
extern const char* const ShaderPositionColorTexAsPointsize_vert;
extern const char* const ShaderPositionTexture_vert;
extern const char* const ShaderPosition_uColor_vert;
extern const char* const ShaderPositionLengthTextureColor_vert;
extern const char* const Shader3DParticle_vert;
extern const char* const ShaderETCPositionTextureColor_vert;
extern const char* const ShaderETCPositionTextureColor_noMVP_vert;

extern const char* const ShaderPositionTextureColor_frag;
extern const char* const ShaderPositionTextureColor_noMVP_frag;
extern const char* const ShaderPositionTextureColor_noMVP_Map_Color_frag;
extern const char* const ShaderPositionTextureColorAlphaTest_frag;
extern const char* const ShaderPositionColor_frag;
extern const char* const ShaderPositionTexture_frag;
extern const char* const ShaderPositionTexture_uColor_frag;
extern const char* const ShaderPositionTextureA8Color_frag;
// Reads v_color and v_texcoord, names that only ShaderPositionLengthTextureColor_vert writes.
extern const char* const ShaderPositionLengthTextureColor_frag;
extern const char* const ShaderLabel_frag;
extern const char* const ShaderLabelOutline_frag;
extern const char* const ShaderLabelDFNormal_frag;
extern const char* const ShaderLabelDFGlow_frag;
extern const char* const ShaderLabelBatch_frag;
extern const char* const ShaderLabeLFreeType_frag;
extern const char* const Shader3DParticleColor_frag;
extern const char* const Shader3DParticleTexture_frag;
extern const char* const ShaderETCPositionTextureColor_frag;

}  // namespace engine::shaders
