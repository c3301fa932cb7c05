#pragma once
// Keeps an engine object alive across script events, whose handlers may remove it from the
// map (its last release then waits for the end of the scope).
#include "engine/base/Ref.h"

namespace engine {

using MapHold = ScopedRetain;

}  // namespace engine
