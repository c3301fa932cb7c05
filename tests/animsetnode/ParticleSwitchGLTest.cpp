// The set's particle switch on a system drawing on the real render thread: each mode stops,
// resumes or restarts it, and other nodes are left alone.
#include "animsetnode/AnimNodeActions.h"
#include "tests/particles2d/ParticleFixtures.h"

namespace engine::testing {
namespace {

using extension::ParticleSwitch;
using ParticleSwitchRun = ParticlePixels;

TEST_F(ParticleSwitchRun, ModesStopResumeOrRestartTheSystem) {
    const std::string path = file("one.plist", basicSystem("spark.png"));
    const struct {
        int mode;
        bool stoppedFirst;
        bool active;
        bool restarted;  // its running time starts again
        std::int32_t live;
    } cases[] = {
        {0, false, false, false, 1},  // stopped, the particle stays
        {3, false, false, false, 0},  // stopped and cleared
        {1, true, true, false, 1},    // resumed where it stopped
        {2, false, true, true, 1},
        {7, true, true, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto* system = new ParticleSystemQuad();
        ASSERT_TRUE(system->initWithFile(path, false));
        scene_->addChild(system);
        system->release();
        ASSERT_TRUE(framesUntil([&] { return liveParticles(system) == 1; }));
        system->setMaxDeltaTimePerFrame(10);
        system->update(5);  // five seconds into its run
        if (c.stoppedFirst) system->stopSystem(false);
        system->runAction(ParticleSwitch::create(c.mode));
        EXPECT_TRUE(framesUntil([&] {
            return system->isActive() == c.active && (system->getElapsed() < 5) == c.restarted &&
                   liveParticles(system) == c.live;
        })) << "active " << system->isActive() << ", elapsed " << system->getElapsed() << ", live "
            << liveParticles(system);
        system->removeFromParent();
    }
}

TEST_F(ParticleSwitchRun, OtherNodesAreLeftAlone) {
    Node* node = Node::create();
    scene_->addChild(node);
    node->runAction(ParticleSwitch::create(3));
    EXPECT_TRUE(framesUntil([&] { return node->getNumberOfRunningActions() == 0; }));
    node->removeFromParent();
}

}  // namespace
}  // namespace engine::testing
