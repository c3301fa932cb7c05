/*
 * Creates affectors by type name, clones them by creating that type anew and copying attributes
 * from base to derived, and applies the Jet's push.
 */
#include "particles3d/PUAffector.h"

#include "particles3d/PUParticle3D.h"

namespace engine {

PUAffector* PUAffector::createByType(const std::string& type) {
    PUAffector* affector = nullptr;
    if (type == "Jet") affector = new PUJetAffector;
    if (affector) affector->autorelease();
    return affector;
}

PUAffector* PUAffector::clone() const {
    // createByType must know each concrete type, as the copy is written to unchecked.
    PUAffector* copy = createByType(getAffectorType());
    copyAttributesTo(copy);
    return copy;
}

void PUAffector::copyAttributesTo(PUAffector* target) const {
    target->name_ = name_;
    target->enabled_ = enabled_;
}

void PUJetAffector::copyAttributesTo(PUAffector* target) const {
    PUAffector::copyAttributesTo(target);
    if (auto* jet = dynamic_cast<PUJetAffector*>(target)) jet->acceleration_ = acceleration_;
}

void PUJetAffector::updateAffector(PUParticle3D* particle, float deltaTime) {
    // The direction is normalised, so emission speed has no effect: acceleration 2 over 0.5
    // seconds adds length 1.
    particle->direction = particle->direction + particle->initialDirection.normalized() * (acceleration_ * deltaTime);
}

}  // namespace engine
