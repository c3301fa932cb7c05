#pragma once
// Armatures on the real render thread, with the sheet and the armature "hero" of HeroData.h.
#include <string>
#include <vector>

#include "armaturenode/Armature.h"
#include "armaturenode/ArmatureAnimation.h"
#include "armaturenode/Bone.h"
#include "armaturenode/DisplayManager.h"
#include "engine/2d/SpriteFrameCache.h"
#include "tests/armaturenode/HeroData.h"
#include "tests/engine/2d/RenderGroupPixelSupport.h"
#include "tests/engine/2d/SheetFixtures.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/CapturedErrors.h"

namespace armature::test {

class ArmatureFixture : public engine::testing::RenderGroupPixels {
protected:
    void SetUp() override {
        RenderGroupPixels::SetUp();
        loadQuadrantSheet(folder_.path());
        registerHeroData();
    }
    void TearDown() override {
        kept_.clear();
        ArmatureDataManager::destroyInstance();
        engine::SpriteFrameCache::destroyInstance();
        RenderGroupPixels::TearDown();
    }
    // "hero" at the window's centre; in the scene it updates itself every frame, outside it
    // only through step().
    Armature* hero(bool inScene = true) {
        Armature* armature = Armature::create("hero");
        EXPECT_NE(armature, nullptr);
        if (!armature) return nullptr;
        armature->setPosition(32, 24);
        if (inScene)
            scene_->addChild(armature);
        else
            kept_.push_back(DataPtr<Armature>((armature->retain(), armature)));
        return armature;
    }
    // One frame of the armature's own clock (60 a second).
    static void step(Armature* armature, int frames = 1) {
        for (int i = 0; i < frames; ++i) armature->update(1.0f / 60);
    }

    std::vector<DataPtr<Armature>> kept_;
    engine::testing::CapturedErrors errors_;
    engine::platform::test::TempFolder folder_;
};

}  // namespace armature::test
