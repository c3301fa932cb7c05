#pragma once
// CDisplayLinkDirector: the scripts' handle on the director (scenes, pacing, switches,
// script targets, configuration, platform stubs).
#include "bindings/BindingTypes.h"

namespace engine::bindings {

extern PyTypeObject CDisplayLinkDirectorType;

void defineDirectorType();

}  // namespace engine::bindings
