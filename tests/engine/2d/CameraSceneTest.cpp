// Cameras and scenes without a renderer: set-ups, render order, the record stream of a frame,
// and the temporary projection camera.
#include "SceneGraphTestSupport.h"

#include <utility>

#include "engine/2d/Camera.h"
#include "engine/2d/CameraRecords.h"
#include "engine/2d/Scene.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/ViewportCamera.h"
#include "engine/base/CommandBufferRecord.h"

namespace engine::testing {
namespace {

// Reads back what cameras and scenes compute, log and write as command records. The frame tests
// share one pattern: clear the records, render, compare the list of ids, then pick single fields
// out of a record found by its position in that list. A scene is entered before it is rendered,
// since only then is its default camera among the cameras it draws with. The render-target switch
// reaches beyond the scene, so the test that turns it on turns it off again before checking.
class CameraScene : public SceneGraphTest {};

TEST_F(CameraScene, NearPlaneBelowOneIsLoggedAndClamped) {
    Camera* camera = Camera::createPerspective(60, 1.5f, 0.5f, 1000);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->getNearPlane(), 1.0f);
    // The logged near plane is the rejected 0.5, printed with six decimals, while the camera
    // itself already holds the clamped 1.0.
    EXPECT_EQ(errors.count("You should not set Camera near plane:0.500000 less then 1.0f, Engine clamp to 1.0f"), 1);
}

TEST_F(CameraScene, DepthInViewAndProjectionOfTheViewCentre) {
    Camera* camera = Camera::create();
    camera->getViewMatrix();
    EXPECT_EQ(camera->getDepthInView(Mat4::translation(0, 0, -0.001f)), 2u);
    // The result fits the distance times 100 with the fraction cut off: 3.14159 gives 314. A
    // distance of 0.001 would come to 0 that way, yet 2 is expected, so nodes almost at the camera
    // get a floor value.
    EXPECT_EQ(camera->getDepthInView(Mat4::translation(0, 0, -3.14159f)), 314u);
    const Vec3 p = camera->project({320, 240, 0}, {640, 480});
    EXPECT_NEAR(p.x, 320, 1e-3f);
    EXPECT_NEAR(p.y, 240, 1e-3f);
    const Vec3 low = camera->project({320, 10, 0}, {640, 480});
    EXPECT_NEAR(low.y, 10, 1e-3f);  // no flip: y counts from the bottom
    // Takes the projected point with the depth it came out with; x and y alone would not fix a
    // point along the view ray. The tolerance is wider than above because the value has been
    // through both conversions.
    const Vec3 back = camera->unproject({640, 480}, low);
    EXPECT_NEAR(back.y, 10, 1e-2f);
}

TEST_F(CameraScene, ViewChangedIsSetForOneRefreshAfterAMove) {
    Camera* camera = Camera::create();
    // Builds the view once before the flag is cleared, so the first calculation cannot be mistaken
    // for a change. The next refresh, with no move, must leave the flag off.
    camera->getViewMatrix();
    camera->clearViewChanged();
    camera->getViewMatrix();
    EXPECT_FALSE(camera->isViewChanged());
    camera->setPosition(0.25f, 0);
    camera->visit(Mat4(), 0);
    camera->getViewMatrix();
    EXPECT_TRUE(camera->isViewChanged());
}

TEST_F(CameraScene, CamerasSortByRenderOrderKeepingJoiningOrderForTies) {
    Scene* scene = Scene::create();
    Camera* late = Camera::create();
    Camera* early = Camera::create();
    Camera* tie = Camera::create();
    late->setDepth(3);
    early->setDepth(-1);
    tie->setDepth(3);
    late->setScene(scene);
    early->setScene(scene);
    tie->setScene(scene);
    const std::vector<Camera*> order = scene->getCameras();
    // Depths 3, -1 and 3 joined in that order: -1 comes first, and the two cameras at 3 stay as
    // they joined. The scene's default camera is not listed because this scene was never entered.
    EXPECT_EQ(order, (std::vector<Camera*>{early, late, tie}));
    // The render order is the depth added to a base of 0x7F00, so a depth of -1 lands just below
    // the base.
    EXPECT_EQ(early->getRenderOrder(), 0x7F00 - 1);
}

TEST_F(CameraScene, AFrameWithTheDefaultCameraWritesThePassRecordsInOrder) {
    Scene* scene = Scene::create();
    scene->onEnter();
    ASSERT_EQ(scene->getCameras().size(), 1u);
    clearRecords();
    scene->render();
    EXPECT_EQ(recordIds(), (std::vector<std::uint16_t>{1, 5, 58, 3, 11, 13, 4, 2}));
    // `recordAt` takes the position in the frame, not the id: position 1 holds record 5, and
    // position 5 further down holds record 13.
    const std::uint8_t* state = recordAt(1);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(readCommandField<std::uint16_t>(state, CameraStateRecord::kFlag), 1);
    EXPECT_EQ(readCommandField<std::uint16_t>(state, CameraStateRecord::kType), 2);
    const std::uint8_t* flush = recordAt(5);
    EXPECT_EQ(flush[3], 1);  // through the post-processing chain
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);

    scene->getDefaultCamera()->setClearDepthBeforeRender(true);
    clearRecords();
    scene->render();
    // The depth clear, record 6, goes in after the viewport record 3 and before the content, and
    // moves the later records one place on.
    EXPECT_EQ(recordIds(), (std::vector<std::uint16_t>{1, 5, 58, 3, 6, 11, 13, 4, 2}));

    scene->getDefaultCamera()->setVisible(false);
    clearRecords();
    scene->render();
    EXPECT_TRUE(recordIds().empty());

    clearRecords();
    // The default camera is still hidden here, yet the direct path writes its single flush record
    // without any of the pass records around it.
    scene->renderDirect();
    EXPECT_EQ(recordIds(), std::vector<std::uint16_t>{13});
}

TEST_F(CameraScene, RenderTargetPassesAddAWindowViewportBeforeTheClear) {
    Scene* scene = Scene::create();
    scene->onEnter();
    setRenderTargetActive(true);
    clearRecords();
    scene->render();
    setRenderTargetActive(false);
    EXPECT_EQ(recordIds(), (std::vector<std::uint16_t>{1, 5, 58, 3, 3, 11, 13, 4, 2}));
    const std::uint8_t* second = recordAt(4);
    float width;
    // Four floats start at `kLeft`, and the width is the third, so it lies 8 bytes further on.
    // Copying the bytes avoids reading a float through an address that may not be aligned for one.
    std::memcpy(&width, second + CameraApplyViewportRecord::kLeft + 8, 4);
    EXPECT_EQ(width, 640);
}

TEST_F(CameraScene, ProjectionCameraLendsFlagOneAndAnEmptyPopIsIgnored) {
    Scene* scene = Scene::create();
    scene->pushProjectionCamera(Mat4::orthographic(0, 10, 0, 10, -1, 1));
    ASSERT_NE(Camera::getVisitingCamera(), nullptr);
    EXPECT_EQ(Camera::getVisitingCamera()->getCameraFlag(), 1);
    scene->popProjectionCamera();
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
    scene->popProjectionCamera();
    // A count of one also shows that the first pop, which had a camera to take back, logged
    // nothing.
    EXPECT_EQ(errors.count("popProjectionCamera"), 1);
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
}

TEST_F(CameraScene, RemoveAllChildrenKeepsTheDefaultCamera) {
    Scene* scene = Scene::create();
    scene->addChild(Node::create());
    scene->addChild(Node::create());
    scene->removeAllChildren();
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(scene->getChildren()[0], scene->getDefaultCamera());
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// A light whose flag is fixed when it is made. Taking the changed mark returns the old value and
// clears it in the same step, so one change is reported once.
struct FakeLight : SceneLight {
    bool enabled = true, changed = false;
    std::uint32_t flag;
    explicit FakeLight(std::uint32_t f) : flag(f) {}
    bool isLightEnabled() const override { return enabled; }
    std::uint32_t getLightFlag() const override { return flag; }
    bool takeLightChanged() override { return std::exchange(changed, false); }
};

TEST_F(CameraScene, LightMasksFollowTheEnabledLightsAndChangesLastOneRender) {
    Scene* scene = Scene::create();
    FakeLight first(1), second(4), disabled(8);
    disabled.enabled = false;
    scene->addLight(&first);
    scene->addLight(&second);
    scene->addLight(&second);
    scene->addLight(&disabled);
    // Four calls leave two lights: the repeated one is not added again and the disabled one is not
    // listed. The mask joins the flags of the two, 1 | 4 = 5, without the 8.
    EXPECT_EQ(scene->getLights().size(), 2u);
    EXPECT_EQ(scene->getLightMask(), 5u);
    second.changed = true;
    scene->onEnter();
    scene->getDefaultCamera()->setVisible(false);  // no records needed: the collection still runs
    scene->render();
    EXPECT_FALSE(second.changed);
    EXPECT_EQ(scene->getChangedLightMask(), 0u);  // reset after the render
    scene->removeLight(&second);
    scene->removeLight(&first);
    EXPECT_EQ(scene->getLightMask(), 0u);
    // Two lights were removed and the marker reads 1, so it does not count removals.
    EXPECT_EQ(scene->getLightsRemovedMarker(), 1u);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST_F(CameraScene, AViewportCameraAppliesItsOwnViewport) {
    ViewportCamera* camera = ViewportCamera::create();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->getDepth(), 0);
    camera->setViewport({10, 20, 100, 50});  // no view: factors of 1
    clearRecords();
    camera->applyViewport();
    ASSERT_EQ(recordIds(), std::vector<std::uint16_t>{3});
    float v[4];
    std::memcpy(v, recordAt(0) + CameraApplyViewportRecord::kLeft, sizeof v);
    EXPECT_EQ(v[0], 10);
    EXPECT_EQ(v[1], 20);
    EXPECT_EQ(v[2], 100);
    EXPECT_EQ(v[3], 50);
}

}  // namespace
}  // namespace engine::testing
