#pragma once
// The box and sphere renderers: eight vertices (a box of the particle's width, height and
// depth) or a unit-sphere template scaled to half the particle's width, per alive particle.
// Their indices (and the sphere's template) are built once for the whole quota when the buffers
// are made; a frame only writes vertices. Game thread.
#include "particles3d/PUParticle3DEntityRender.h"

namespace engine {

class PUParticle3DBoxRender : public PUParticle3DEntityRender {
public:
    static PUParticle3DBoxRender* create(const std::string& textureFile = "");
    void render(const Mat4& transform, ParticleSystem3D* system) override;
    bool prepareBuffers(ParticleSystem3D* system) override;
    PURender* clone() override;
};

class PUSphereRender : public PUParticle3DEntityRender {
public:
    static PUSphereRender* create(const std::string& textureFile = "");
    void render(const Mat4& transform, ParticleSystem3D* system) override;
    bool prepareBuffers(ParticleSystem3D* system) override;
    PURender* clone() override;

    std::uint16_t getNumberOfRings() const { return rings_; }
    std::uint16_t getNumberOfSegments() const { return segments_; }
    std::uint32_t verticesPerSphere() const { return std::uint32_t(rings_ + 1) * (segments_ + 1); }

private:
    std::uint16_t rings_ = 16, segments_ = 16;
    std::vector<Particle3DVertex> template_;
};

}  // namespace engine
