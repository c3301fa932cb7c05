#pragma once
// CCamera and CViewportCamera: projections, the camera flag as a bit index, draw order, frame
// buffer and sky-box background, viewports, frustum tests and world-screen conversions. Both
// share one method table.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

extern PyTypeObject CCameraType;
extern PyTypeObject CViewportCameraType;

void defineCameraTypes();

}  // namespace engine::bindings
