#pragma once
// CScene, which hands its cameras to scripts as CCamera wrappers.
#include "bindings/BindingTypes.h"
#include "bindings/CameraBindings.h"

namespace engine::bindings {

extern PyTypeObject CSceneType;

void defineSceneTypes();

}  // namespace engine::bindings
