#pragma once
// The armature types of C_object: CArmature (its methods, then the CNode set), CBone (its
// methods, then the CNode set) and CArmatureDataManager (the loading methods and the base
// set). They are added to the module in their start-up slot.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

extern PyTypeObject CArmatureType;
extern PyTypeObject CBoneType;

// Builds the method tables (once).
void defineArmatureTypes();
// Readies the types and adds them to C_object.
void RegisterArmaturePyTypes();

}  // namespace engine::bindings
