#pragma once
// CSpineAnimationManager, CSpineAnimation, CSpineTrackEntry, CSpineBone and
// CSpineIKConstraint: the scripts' Spine types.
#include "bindings/BindingTypes.h"

namespace engine::bindings {

void defineSpineTypes();

}  // namespace engine::bindings
