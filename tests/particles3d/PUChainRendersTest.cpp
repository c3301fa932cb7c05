// The renderers drawing through billboard chains: a ribbon trail's chain following its point
// (dragged, then grown an element's length on) and fading with time, chains handed to alive
// particles and taken back, and the pixels of a trail and of a straight beam drawn from a
// system through the running program.
#include <gtest/gtest.h>

#include "particles3d/PUBillboardChain.h"
#include "particles3d/PUChainRenders.h"
#include "particles3d/PURibbonTrail.h"
#include "particles3d/ParticleSystem3D.h"
#include "tests/engine/2d/RenderGroupPixelSupport.h"
#include "tests/particles3d/HandParticleSystem.h"

namespace engine::testing {
namespace {

// The first two tests work on the chain classes directly and draw nothing. The last one needs the
// base's scene, frames and pixel reading.
class PUChainRendersTest : public RenderGroupPixels {};

TEST_F(PUChainRendersTest, TrailsDragTheirNewestElementThenGrowAndFade) {
    PURibbonTrail trail("", 1, 4, 40);  // elements 10 apart
    trail.setInitialWidth(0, 6);
    trail.setColourChange(0, {0.5f, 0.5f, 0.5f, 0.25f});
    // The first point starts the chain with two elements, so there is already a segment whose
    // newest end can be dragged.
    trail.follow(0, {0, 0, 0});
    EXPECT_EQ(trail.getNumChainElements(0), 2u);
    // A move of 5 is less than the spacing of 40 / 4 = 10, so the newest element is moved along
    // and the count stays at 2.
    trail.follow(0, {5, 0, 0});
    EXPECT_EQ(trail.getNumChainElements(0), 2u);
    EXPECT_EQ(trail.getChainElement(0, 0).position, (Vec3{5, 0, 0}));
    EXPECT_EQ(trail.getChainElement(0, 1).position, (Vec3{0, 0, 0}));
    // At 15 the spacing has been passed and the chain grows. The former newest element stays at 5,
    // where it was last dragged to, and is not moved on to the even spacing at 10.
    trail.follow(0, {15, 0, 0});
    EXPECT_EQ(trail.getNumChainElements(0), 3u);
    EXPECT_EQ(trail.getChainElement(0, 0).position, (Vec3{15, 0, 0}));
    EXPECT_EQ(trail.getChainElement(0, 1).position, (Vec3{5, 0, 0}));
    EXPECT_EQ(trail.getChainElement(0, 0).width, 6);
    // The colour change is subtracted in proportion to the elapsed time: after 1 the channels are
    // 1 - 0.5 = 0.5 and 1 - 0.25 = 0.75. The next 4 would take them to -1.5 and -0.25, so the fade
    // has to stop at zero.
    trail.timeUpdate(1);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(trail.getChainElement(0, i).colour, (Vec4{0.5f, 0.5f, 0.5f, 0.75f}));
    trail.timeUpdate(4);
    EXPECT_EQ(trail.getChainElement(0, 2).colour, (Vec4{0, 0, 0, 0}));
    trail.clearChain(0);
    EXPECT_EQ(trail.getNumChainElements(0), 0u);
}

TEST_F(PUChainRendersTest, ChainsGoToAliveParticlesAndComeBackWhenTheyDie) {
    PUParticleChains chains;
    chains.reset(2);
    PUParticle3D a, b, c;
    std::vector<std::uint32_t> released, taken;
    // Two chains for three particles: they go out in list order, so a and b get chains 0 and 1 and
    // c has to go without.
    chains.assign({&a, &b, &c}, released, taken);
    EXPECT_EQ(taken, (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(chains.chainOf(&c), PUParticleChains::kNone);  // every chain in use
    // With a gone from the list, its chain 0 is released and handed to c within the same call,
    // while b keeps chain 1. The two lists report this call alone, although "taken" still held the
    // first call's entries when it was passed in.
    chains.assign({&b, &c}, released, taken);
    EXPECT_EQ(released, (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(taken, (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(chains.chainOf(&b), 1u);
    EXPECT_EQ(chains.chainOf(&c), 0u);
}

TEST_F(PUChainRendersTest, TrailsAndBeamsShowThroughTheirSystems) {
    PURibbonTrailRender* trail = PURibbonTrailRender::create();
    // A fixed green that does not fade lets the pixel be compared exactly.
    trail->setRandomInitialColour(false);
    trail->setInitialColour({0, 1, 0, 1});
    trail->setColourChange({0, 0, 0, 0});
    trail->setTrailWidth(12);
    trail->setMaxChainElements(20);
    trail->setTrailLength(400);
    HandSystem* trailSystem = HandSystem::create(2);
    trailSystem->setRender(trail);
    scene_->addChild(trailSystem);
    PUParticle3D* mover = trailSystem->getParticlePool().take();
    mover->position = {4, 12, -50};
    // A frame is drawn at the first position so that the trail starts at x 4. The jump to x 60
    // then stretches it across the pixel at x 32.
    drawFrames(1);
    mover->position = {60, 12, -50};
    drawFrames(3);
    EXPECT_EQ(readPixel(32, 12), kGreen);
    // The trail is 12 wide around y 12, so it reaches 6 to either side and row 24 stays empty.
    EXPECT_EQ(readPixel(32, 24), kBlack);

    PUBeamRender* beam = PUBeamRender::create();
    // Without deviation the beam is a straight line from the system at x 4 to the particle at x
    // 60, so its middle is sure to cover x 32. Its width and colour come from the particle.
    beam->setDeviation(0);
    HandSystem* beamSystem = HandSystem::create(1);
    beamSystem->setPosition3D({4, 36, -50});
    beamSystem->setRender(beam);
    scene_->addChild(beamSystem);
    PUParticle3D* end = beamSystem->getParticlePool().take();
    end->position = {60, 36, -50};
    end->width = 10;
    end->color = {1, 0, 0, 1};
    drawFrames(3);
    EXPECT_EQ(readPixel(32, 36), kRed);
    // Row 24 lies between the trail at y 12 and the beam at y 36, so it shows that neither is
    // drawn too wide.
    EXPECT_EQ(readPixel(32, 24), kBlack);
}

}  // namespace
}  // namespace engine::testing
