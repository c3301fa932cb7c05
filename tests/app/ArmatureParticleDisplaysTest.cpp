// Armature bones showing particle systems: a system added as a display is taken as a particle
// display, made from its file when the bone data names one, and started afresh when shown again.
#include <gtest/gtest.h>

#include "app/ArmatureParticleDisplays.h"
#include "armature/ArmatureData.h"
#include "armaturenode/Bone.h"
#include "armaturenode/DisplayFactory.h"
#include "armaturenode/DisplayManager.h"
#include "particles2d/ParticleSystemQuad.h"

namespace engine {
namespace {

TEST(ArmatureParticleDisplays, BonesShowAndRestartParticleSystems) {
    installArmatureParticleDisplays();
    armature::Bone* bone = armature::Bone::create("flame");
    ASSERT_NE(bone, nullptr);
    bone->retain();
    ParticleSystemQuad* system = ParticleSystemQuad::create();
    ASSERT_NE(system, nullptr);
    bone->addDisplay(system, 0);
    bone->changeDisplayWithIndex(0, true);
    armature::DisplayManager* displays = bone->getDisplayManager();
    EXPECT_EQ(displays->getDisplayRenderNode(), system);
    EXPECT_EQ(displays->getDisplayRenderNodeType(), armature::CS_DISPLAY_PARTICLE);

    // Shown again after a stop, it runs from the start.
    system->stopSystem(false);
    ASSERT_FALSE(system->isActive());
    bone->addDisplay(Node::create(), 1);
    bone->changeDisplayWithIndex(1, true);
    bone->changeDisplayWithIndex(0, true);
    EXPECT_TRUE(system->isActive());
    EXPECT_EQ(system->getElapsed(), 0);

    // A display that names a file it cannot load has no node.
    EXPECT_EQ(armature::particleDisplayHooks().create("missing.plist"), nullptr);
    EXPECT_FALSE(armature::particleDisplayHooks().isParticleSystem(Node::create()));
    bone->release();
}

}  // namespace
}  // namespace engine
