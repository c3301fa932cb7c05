#pragma once
// Pieces shared by several material sources (see MaterialShaderSources.h).
#include <string>

namespace engine::shaders::pieces {

// Precision macros; the lit sources also ask for a medium-precision int (and high floats).
std::string precision(bool fragment, bool lit);
// The skinning attributes, palette and functions: skinnedPosition() and, with normals,
// skinnedNormal(v) for a direction.
std::string skinning();
// Instanced batches carry each instance's model matrix as an attribute: its declaration with
// instanceVector(v) for a direction, and the statement that moves the vertex stage's position.
std::string instanceDeclarations();
std::string instancePosition();
// HAS_LIGHTS, HAS_NORMAL_VARYING, HAS_WORLD_POS and HAS_TANGENT_VARYING from the feature defines,
// the same in both stages so their varyings match.
std::string litSwitches();
// Light uniforms and varyings of the lit sources (arrays only for counts above 0).
std::string lightDeclarations(bool fragment);
// Fragment: the base colour (outColor) with alpha test and gamma in.
std::string baseColourDeclarations();
std::string baseColour();
// Fragment: shadow receiving (declarations and shadowShade()), overlay, UV animation, fog.
std::string shadowReceiverDeclarations();
std::string shadowReceiving();
std::string effectDeclarations();
std::string overlay(bool lit);
std::string uvAnimation(bool lit);
std::string fogAndGammaOut();
// The empty block a marker names.
std::string marker(const char* name);

}  // namespace engine::shaders::pieces
