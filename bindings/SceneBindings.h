#pragma once
// CScene; CCamera as scenes hand their cameras to scripts (the camera's own methods belong to
// the camera bindings: here the Node set).
#include "bindings/BindingTypes.h"

namespace engine::bindings {

extern PyTypeObject CSceneType;
extern PyTypeObject CCameraType;

void defineSceneTypes();

}  // namespace engine::bindings
