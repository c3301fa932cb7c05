#pragma once
// Told of every particle a system emits. Not owned by the system.
namespace engine {

class PUParticleSystem3D;
struct PUParticle3D;

class PUListener {
public:
    virtual ~PUListener() = default;
    virtual void particleEmitted(PUParticleSystem3D* system, PUParticle3D* particle) = 0;
};

}  // namespace engine
