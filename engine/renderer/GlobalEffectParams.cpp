/*
 * Builds the render thread's single parameter set on first call.
 */
#include "engine/renderer/GlobalEffectParams.h"

namespace engine {

GlobalEffectParamsRT& globalEffectParamsRT() {
    static GlobalEffectParamsRT params;
    return params;
}

}  // namespace engine
