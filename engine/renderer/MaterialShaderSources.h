#pragma once
// The GLSL sources of the 3D material programs. They answer to the feature defines the material
// assembly writes in front of them and carry the empty "#ifdef <marker>" blocks it inserts code
// at. The texts are assembled once from shared pieces (skinning, base colour, shadow receiving,
// overlay, fog), so the variants of one stage cannot drift apart.
#include <string>

namespace engine::shaders {

const std::string& Shader3DPositionTexture_vert();
const std::string& Shader3DSkinPositionTexture_vert();
const std::string& Shader3DPositionNormalTexture_vert();
const std::string& Shader3DSkinPositionNormalTexture_vert();
const std::string& Shader3DColorTexture_frag();
const std::string& Shader3DPosition_frag();
const std::string& Shader3DPositionNormalTexture_frag();
const std::string& Shader3DPositionNormal_frag();
const std::string& Shader3DPBRFunctions();

const std::string& Shader3DOutline_vert();
const std::string& Shader3DSkinOutline_vert();
const std::string& Shader3DOutline_frag();
const std::string& Shader3DShadowCast_vert();
const std::string& Shader3DSkinShadowCast_vert();
const std::string& Shader3DShadowCast_frag();
const std::string& Shader3DGndShadow_vert();
const std::string& Shader3DSkinGndShadow_vert();
const std::string& Shader3DGndShadow_frag();
const std::string& Shader3DBloomMask_frag();
const std::string& Shader3DFullScreen_vert();
const std::string& Shader3DSkinPosition_code();
const std::string& Shader3DSkinPositionNormal_code();

const std::string& HSLFunctions();
const std::string& HSLCode();
const std::string& HSLRgbWithHsv();
const std::string& HSLCodeZQ2D();

}  // namespace engine::shaders
