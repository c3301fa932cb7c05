#pragma once
// The hero of the per-mesh operations with the global effect manager installed, small shadow
// maps and shadow type 0, the manager's own start; the manager is reset afterwards.
#include "spritex/GlobalEffectManager.h"
#include "tests/sprite3d/Sprite3DMeshSwitchFixtures.h"

namespace engine::testing {

class HeroShadowTest : public HeroSpriteTest {
protected:
    void SetUp() override {
        HeroSpriteTest::SetUp();
        installGlobalEffects();
        manager_ = GlobalEffectManager::getInstance();
        manager_->setShadowTextureSize(32, 32);
    }
    void TearDown() override {
        manager_->reset();
        HeroSpriteTest::TearDown();
    }

    GlobalEffectManager* manager_ = nullptr;
};

}  // namespace engine::testing
