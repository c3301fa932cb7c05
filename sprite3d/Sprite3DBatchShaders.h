#pragma once
// The GLSL of the 3D batch's main program: instancing (the instance matrix attribute), skinning
// by the first blend index plus the instance's bone offset into a 1,020-row palette, alpha
// test and fog, chosen by the defines the program is built with.
namespace engine {

extern const char* const kBatchVertexSource;
extern const char* const kBatchFragmentSource;

}  // namespace engine
