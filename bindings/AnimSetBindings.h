#pragma once
// The animation-set types of C_publicEx: CAnimSet (its methods, then the CNode set),
// CAniSprite (CreateWithRes, then the CNode set) and CPyDelayTime (the action set). They are
// added to the module at start-up and again when the scripts restart.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

extern PyTypeObject CAnimSetType;

// Builds the method tables (once).
void defineAnimSetTypes();
// Readies the types and adds them to C_publicEx; drops the stored script configuration.
void RegisterAnimSetPyTypes();

}  // namespace engine::bindings
