#pragma once
// Bases of what moves particles: an emitter starts them, an affector changes them every step.
// Both belong to one system, which retains them and tells them of its state changes.
// Game thread.
#include "engine/base/Ref.h"

namespace engine {

class ParticleSystem3D;
struct PUParticle3D;

class Particle3DPart : public Ref {
public:
    virtual void notifyStart() {}
    virtual void notifyStop() {}
    virtual void notifyPause() {}
    virtual void notifyResume() {}

    ParticleSystem3D* getParticleSystem() const { return particleSystem_; }
    void setParticleSystem(ParticleSystem3D* system) { particleSystem_ = system; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

protected:
    ParticleSystem3D* particleSystem_ = nullptr;  // not owned
    bool enabled_ = true;
};

class Particle3DEmitter : public Particle3DPart {
public:
    virtual void updateEmitter(PUParticle3D* /*particle*/, float /*deltaTime*/) {}
};

class Particle3DAffector : public Particle3DPart {
public:
    virtual void updateAffector(PUParticle3D* /*particle*/, float /*deltaTime*/) {}
};

}  // namespace engine
