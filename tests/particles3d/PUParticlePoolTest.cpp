// The particle pool: the quota, the order particles are taken and kept in, expiry, reuse, and
// the emission reset keeping what a particle carries.
#include <gtest/gtest.h>

#include "particles3d/PUParticlePool.h"

namespace engine {
namespace {

TEST(PUParticlePoolTest, TakesUpToTheQuotaAndReturnsExpiredParticlesInOrder) {
    PUParticlePool pool(4);
    std::vector<PUParticle3D*> taken;
    for (int i = 0; i < 4; ++i) {
        taken.push_back(pool.take());
        ASSERT_TRUE(taken.back());
        taken.back()->timeToLive = float(i);  // the first one is already expired
    }
    EXPECT_EQ(pool.take(), nullptr);
    EXPECT_EQ(pool.active(), taken);

    taken[2]->timeToLive = -1;
    pool.lockExpired();
    EXPECT_EQ(pool.active(), (std::vector<PUParticle3D*>{taken[1], taken[3]}));
    EXPECT_EQ(pool.freeCount(), 2u);

    // Freed particles are reused, each once, before the quota runs out again.
    PUParticle3D* a = pool.take();
    PUParticle3D* b = pool.take();
    EXPECT_EQ(pool.take(), nullptr);
    EXPECT_NE(a, b);
    EXPECT_TRUE((a == taken[0] || a == taken[2]) && (b == taken[0] || b == taken[2]));
    EXPECT_EQ(pool.active(), (std::vector<PUParticle3D*>{taken[1], taken[3], a, b}));

    pool.lockAll();
    EXPECT_TRUE(pool.active().empty());
    EXPECT_EQ(pool.freeCount(), 4u);
    EXPECT_EQ(pool.take(), taken[1]) << "the first active one goes first";
}

TEST(PUParticlePoolTest, NewQuotaDropsEveryParticleAndEmissionResetKeepsTheEntity) {
    PUParticlePool pool(2);
    pool.take();
    pool.setQuota(3);
    EXPECT_EQ(pool.quota(), 3u);
    EXPECT_TRUE(pool.active().empty());
    EXPECT_EQ(pool.freeCount(), 3u);

    PUParticle3D* particle = pool.take();
    int carried = 0;
    particle->entity = &carried;
    particle->position = {1, 2, 3};
    particle->timeToLive = 0.5f;
    particle->eventFlags = 7;
    particle->color = {0.1f, 0.2f, 0.3f, 0.4f};
    particle->resetForEmission();
    EXPECT_EQ(particle->entity, &carried);
    EXPECT_EQ(particle->position, Vec3(0, 0, 0));
    EXPECT_EQ(particle->timeToLive, 10.0f);
    EXPECT_EQ(particle->eventFlags, 0u);
    EXPECT_EQ(particle->color, Vec4(1, 1, 1, 1));
    EXPECT_EQ(particle->width, 50.0f);

    PUParticlePool empty;
    EXPECT_EQ(empty.take(), nullptr);
}

}  // namespace
}  // namespace engine
