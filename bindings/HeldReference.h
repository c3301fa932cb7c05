#pragma once
// The script host's dropping of held references, under the names the bindings use.
#include "script/HeldReference.h"

namespace engine::bindings {

using Python::dropHeldReference;

}  // namespace engine::bindings
