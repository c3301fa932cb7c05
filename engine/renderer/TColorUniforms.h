#pragma once
// Render thread: the colour-table uniforms of a program state, and the T-colour program.
#include <string>

#include "engine/renderer/TColorMatrices.h"

namespace engine {

class GLProgramState;

// The three matrices, converted for mask texels, as "u_T_ColorR", "u_T_ColorG" and
// "u_T_ColorB"; nothing for a null state.
void setTColorUniforms(GLProgramState* state, const TColorMatrices& matrices);

// The colour uniforms of a 3D mesh's colour code: "m_tcolorRed", "m_tcolorGreen" and
// "m_tcolorBlue" as they are (that code reads mask texels directly, so an all-zero record keeps
// the mesh's colour), "m_tcolorAlpha" the identity, the three alpha rows, "i_mode" and "f_bloom".
void setMeshTColorUniforms(GLProgramState* state, const TColorMatrices& matrices, int mode, float bloom);

// Key of the T-colour program in the program cache.
constexpr const char* kTColorProgramKey = "ShaderTemplateColor";

}  // namespace engine
