#pragma once
// Affectors of particle scripts: each changes particles at emission and at every step.
//   affector Jet [name] { acceleration 2  enabled true }
// The Jet pushes each particle along the direction it was emitted with, by the acceleration
// per second. Game thread.
#include <string>

#include "particles3d/Particle3DEmitter.h"

namespace engine {

class PUAffector : public Particle3DAffector {
public:
    // A new affector of the type name ("Jet"), autoreleased; null for another name.
    static PUAffector* createByType(const std::string& type);

    virtual const char* getAffectorType() const = 0;
    // A new affector of the same kind with copyAttributesTo applied, autoreleased.
    PUAffector* clone() const;
    virtual void copyAttributesTo(PUAffector* target) const;
    virtual void initParticleForEmission(PUParticle3D* /*particle*/) {}

    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

protected:
    std::string name_;
};

class PUJetAffector : public PUAffector {
public:
    const char* getAffectorType() const override { return "Jet"; }
    void copyAttributesTo(PUAffector* target) const override;
    void updateAffector(PUParticle3D* particle, float deltaTime) override;

    float getAcceleration() const { return acceleration_; }
    void setAcceleration(float a) { acceleration_ = a; }

private:
    float acceleration_ = 1;
};

}  // namespace engine
