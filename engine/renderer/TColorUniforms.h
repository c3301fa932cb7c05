#pragma once
// Render thread: the colour-table uniforms of a program state, and the T-colour program.
#include <string>

#include "engine/renderer/TColorMatrices.h"

namespace engine {

class GLProgramState;

// The three matrices, converted for mask texels, as "u_T_ColorR", "u_T_ColorG" and
// "u_T_ColorB"; nothing for a null state.
void setTColorUniforms(GLProgramState* state, const TColorMatrices& matrices);

// Key of the T-colour program in the program cache.
constexpr const char* kTColorProgramKey = "ShaderTemplateColor";

}  // namespace engine
