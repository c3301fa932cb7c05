#include "app/ArmatureParticleDisplays.h"

#include "armaturenode/DisplayFactory.h"
#include "particles2d/ParticleSystemQuad.h"

namespace engine {

// A particle display is a quad system made from the display's file; a bone showing it again
// starts it afresh.
void installArmatureParticleDisplays() {
    armature::setParticleDisplayHooks({
        [](const std::string& plistPath) -> Node* { return ParticleSystemQuad::create(plistPath, false); },
        [](Node* node) { return dynamic_cast<ParticleSystem*>(node) != nullptr; },
        [](Node* node) { static_cast<ParticleSystem*>(node)->resetSystem(); },
    });
}

}  // namespace engine
