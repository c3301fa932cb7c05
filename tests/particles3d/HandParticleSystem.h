/*
 * Fills a particle system straight from its pool: create sizes the pool, add takes particles out
 * of it, and the alive count is read from the pool's active list.
 */
#pragma once
// A 3D particle system whose particles a test places by hand.
#include "particles3d/ParticleSystem3D.h"

namespace engine::testing {

class HandSystem : public ParticleSystem3D {
public:
    static HandSystem* create(std::uint32_t quota) {
        return makeNode<HandSystem>([quota](HandSystem* s) {
            s->setParticleQuota(quota);
            s->getParticlePool().setQuota(quota);
            return s->init();
        });
    }
    int getAliveParticleCount() const override { return int(getParticlePool().active().size()); }
    PUParticle3D* add(Vec3 position, float size, Vec4 colour) {
        // Callers stay within the quota given to create.
        PUParticle3D* p = getParticlePool().take();
        p->position = position;
        p->width = p->height = p->depth = size;
        p->color = colour;
        return p;
    }
};

}  // namespace engine::testing
