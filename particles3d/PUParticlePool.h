#pragma once
// A fixed quota of particles: taking one moves it from the free list to the end of the active
// list, and lockExpired returns every active particle whose time to live ran out. Iteration
// follows the order of taking. Game thread.
#include <cstddef>
#include <memory>
#include <vector>

#include "particles3d/PUParticle3D.h"

namespace engine {

class PUParticlePool {
public:
    explicit PUParticlePool(std::size_t quota = 0) { setQuota(quota); }

    // Drops every particle and makes `quota` free ones.
    void setQuota(std::size_t quota);
    std::size_t quota() const { return storage_.size(); }

    // A free particle made active, or null when the quota is used up.
    PUParticle3D* take();
    // Active particles with a time to live of 0 or less go back to the free list.
    void lockExpired();
    // Every active particle back to the free list.
    void lockAll();

    const std::vector<PUParticle3D*>& active() const { return active_; }
    // Every particle, active or free, in storage order.
    const std::vector<std::unique_ptr<PUParticle3D>>& all() const { return storage_; }
    std::size_t freeCount() const { return free_.size(); }

private:
    std::vector<std::unique_ptr<PUParticle3D>> storage_;
    std::vector<PUParticle3D*> active_;
    std::vector<PUParticle3D*> free_;
};

}  // namespace engine
