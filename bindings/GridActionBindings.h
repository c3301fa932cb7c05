#pragma once
// CWaves3D and CShaky3D: the grid actions.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

void defineGridActionTypes();

}  // namespace engine::bindings
