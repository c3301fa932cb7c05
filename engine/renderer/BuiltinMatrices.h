#pragma once
// Where the programs' built-in uniforms take the frame's matrices (CC_PMatrix, the default
// model-view, CC_CameraViewMatrix). The projection is the renderer's; the renderer frame
// installs accessors for the model-view and camera view it keeps (identity until then).
#include "engine/base/DirectorMath.h"

namespace engine {

struct BuiltinMatrices {
    const dmath::Mat4& (*projection)();
    const dmath::Mat4& (*modelView)();
    const dmath::Mat4& (*cameraView)();
};

BuiltinMatrices& builtinMatrices();

}  // namespace engine
