#pragma once
// The uniform holder of custom shader code: a shader state on the empty program.
#include "engine/renderer/ShaderState.h"

namespace engine {

// Autoreleased; null when the empty program cannot be made.
inline ShaderState* newUniformState() {
    auto* state = new ShaderState();
    if (!state->initWithEmptyProgram()) {
        state->release();
        return nullptr;
    }
    state->autorelease();
    return state;
}

}  // namespace engine
