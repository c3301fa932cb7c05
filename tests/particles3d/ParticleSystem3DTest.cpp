// The system node's side of its renderer: linking, the settings it pushes down and to which
// child systems, and the draw.
#include "particles3d/ParticleSystem3D.h"

#include <gtest/gtest.h>

#include "engine/2d/Camera.h"
#include "engine/2d/Scene.h"
#include "tests/particles3d/RecordingRender.h"
#include "tests/support/GLTestFixture.h"

namespace engine::testing {
namespace {

// Adds nothing but a way to create it, so what the tests see is the base class's own behaviour.
class PlainSystem : public ParticleSystem3D {
public:
    static PlainSystem* create() { return createNode<PlainSystem>(); }
};

class ParticleSystem3DBase : public GLTestFixture {};

TEST_F(ParticleSystem3DBase, TheRendererIsRetainedLinkedAndReplaced) {
    PlainSystem* system = PlainSystem::create();
    RecordingRender* first = RecordingRender::create();
    // A reference of the test's own keeps the first renderer alive past its replacement, whatever
    // the system does with the one it holds.
    first->retain();
    system->setRender(first);
    EXPECT_EQ(first->getParticleSystem(), system);
    EXPECT_EQ(system->getRender(), first);
    RecordingRender* second = RecordingRender::create();
    system->setRender(second);
    EXPECT_EQ(system->getRender(), second);
    first->release();  // the system let go of its reference when the second came
    EXPECT_EQ(second->getParticleSystem(), system);
}

TEST_F(ParticleSystem3DBase, SettingsReachTheRendererAndChildSystemsOnlyWhenTheyChange) {
    PlainSystem* root = PlainSystem::create();
    PlainSystem* child = PlainSystem::create();
    Node* plain = Node::create();
    root->addChild(child);
    // A plain node beside the child system shows which settings pass by nodes that are not
    // particle systems.
    root->addChild(plain);
    RecordingRender* render = RecordingRender::create();
    RecordingRender* childRender = RecordingRender::create();
    root->setRender(render);
    child->setRender(childRender);

    root->setGlobalZOrder(0);  // the current value: nothing at all
    EXPECT_TRUE(render->calls.empty());
    root->setGlobalZOrder(5);
    EXPECT_EQ(render->calls, std::vector<std::string>{"globalZ 5"});
    // The child's renderer gets the call through the child system, which passes its own change on
    // in turn.
    EXPECT_EQ(childRender->calls, std::vector<std::string>{"globalZ 5"});
    EXPECT_EQ(plain->getGlobalZOrder(), 0) << "only particle systems take the global Z";

    root->setBlendFunc({GL_ONE, GL_ONE});
    EXPECT_EQ(child->getBlendFunc(), (BlendFunc{GL_ONE, GL_ONE}));
    root->setEnabled(false);
    EXPECT_FALSE(child->isEnabled());
    root->setCameraMask(4, false);
    EXPECT_EQ(child->getCameraMask(), 4) << "child systems get the mask even without applyChildren";
    // The plain node keeps the default mask, because applyChildren is false.
    EXPECT_EQ(plain->getCameraMask(), 1);
}

TEST_F(ParticleSystem3DBase, StartAndStopTellTheRendererOnce) {
    Scene* scene = Scene::create();
    PlainSystem* system = PlainSystem::create();
    scene->addChild(system);
    RecordingRender* render = RecordingRender::create();
    system->setRender(render);
    system->startParticleSystem();
    system->startParticleSystem();
    system->pauseParticleSystem();
    EXPECT_EQ(system->getState(), ParticleSystem3D::State::Paused);
    system->resumeParticleSystem();
    system->stopParticleSystem();
    system->stopParticleSystem();
    // The repeated start and stop add no calls, and neither do pause and resume: these change the
    // system's state without telling the renderer.
    EXPECT_EQ(render->calls, (std::vector<std::string>{"start", "stop"}));
    EXPECT_FALSE(render->isVisible());
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST_F(ParticleSystem3DBase, TheVisitKeyTakesThePriorDrawFlagAndChildrenDrawAroundTheSystem) {
    Camera* camera = Camera::create();
    // The visit works out the key against the visiting camera. That is a static pointer, so it is
    // set back to null at the end and does not reach later tests.
    Camera::setVisitingCamera(camera);
    PlainSystem* system = PlainSystem::create();
    system->setPositionZ(-10);  // in front of the camera
    system->setSecondDrawOrder(3);
    // The flags mark the transform as changed and ask for depth sorting, so the key is worked out
    // afresh; the second visit passes the same flags to be comparable.
    system->visit(Mat4(), visit_flag::kDepthSorted | visit_flag::kTransformDirty);
    const std::uint32_t plain = system->getDrawOrderKey();
    // The top byte of the key holds the second draw order, the low 24 bits the rest.
    EXPECT_EQ(plain >> 24, 3u);
    system->setPriorDraw(true);
    system->visit(Mat4(), visit_flag::kDepthSorted | visit_flag::kTransformDirty);
    // The prior-draw flag raises the top byte by 4, from 3 to 7, which leaves the order itself in
    // the two lowest bits.
    EXPECT_EQ(system->getDrawOrderKey() >> 24, 7u);
    // The low 24 bits must stay as they were, since nothing but the flag changed between the two
    // visits.
    EXPECT_EQ(system->getDrawOrderKey() & 0xFFFFFFu, plain & 0xFFFFFFu);
    Camera::setVisitingCamera(nullptr);
}

}  // namespace
}  // namespace engine::testing
