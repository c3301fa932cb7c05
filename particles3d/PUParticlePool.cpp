/*
 * Reuses particle objects instead of allocating one per emission. storage_ owns them, while
 * active_ and free_ hold plain pointers that stay valid until the next setQuota.
 */
#include "particles3d/PUParticlePool.h"

#include <algorithm>

namespace engine {

void PUParticle3D::resetForEmission() {
    // The entity is attached once, when the pool is prepared, so it must survive the reset.
    void* carried = entity;
    *this = PUParticle3D();
    entity = carried;
}

void PUParticlePool::setQuota(std::size_t quota) {
    storage_.clear();
    active_.clear();
    free_.clear();
    storage_.reserve(quota);
    free_.reserve(quota);
    active_.reserve(quota);
    for (std::size_t i = 0; i < quota; ++i) storage_.push_back(std::make_unique<PUParticle3D>());
    // Taken from the back, so the first particle goes first.
    for (auto it = storage_.rbegin(); it != storage_.rend(); ++it) free_.push_back(it->get());
}

PUParticle3D* PUParticlePool::take() {
    if (free_.empty()) return nullptr;
    PUParticle3D* particle = free_.back();
    free_.pop_back();
    active_.push_back(particle);
    return particle;
}

void PUParticlePool::lockExpired() {
    // The stable partition keeps the survivors in the order they were taken.
    auto alive = std::stable_partition(active_.begin(), active_.end(),
                                       [](const PUParticle3D* p) { return p->timeToLive > 0; });
    free_.insert(free_.end(), alive, active_.end());
    active_.erase(alive, active_.end());
}

void PUParticlePool::lockAll() {
    // Reversed because take works from the back: the oldest active particle is the next one taken.
    free_.insert(free_.end(), active_.rbegin(), active_.rend());
    active_.clear();
}

}  // namespace engine
