// The visit: dirty flags, draw order, snapping, clip culling, camera masks and draw-order keys.
#include "SceneGraphTestSupport.h"

#include "engine/2d/Camera.h"

namespace engine::testing {
namespace {

// Visits small trees of nodes that log each draw with its name, flags and transform, then compares
// the log with the expected order and values. A node missing from the log was culled or rejected
// by the camera. The visit passes transforms, flags and draw-order keys from parent to child, so
// most tests change one property and visit again. Tests with a camera set it as the visiting
// camera and clear it at the end, because that setting is shared by all visits.
class NodeVisit : public SceneGraphTest {
protected:
    DrawLog log;
};

TEST_F(NodeVisit, TransformChangeFlagIsSetOnceAfterAChangeAndClearedByTheVisit) {
    RecordingNode* node = RecordingNode::create(&log, "n");
    node->visit(Mat4(), 0);
    node->visit(Mat4(), 0);
    node->setPosition(5, 0);
    node->visit(Mat4(), 0);
    node->setPosition(5, 0);  // unchanged: stays clean
    node->visit(Mat4(), 0);
    ASSERT_EQ(log.entries.size(), 4u);
    // The kept bits are 1 for a changed transform and 2 for a changed content size, so the first
    // visit gives 1 + 2 = 3 and a plain move gives 1.
    const std::uint32_t dirty[] = {3, 0, 1, 0};  // the first visit also carries the new content size
    for (int i = 0; i < 4; ++i) EXPECT_EQ(log.entries[i].flags & visit_flag::kDirtyMask, dirty[i]) << i;
    // Elements 12 and 13 of the matrix hold the x and y translation.
    EXPECT_EQ(log.entries[2].transform.m[12], 5);
}

TEST_F(NodeVisit, NegativeZDrawsBeforeTheParentAndEqualZKeepsArrivalOrder) {
    RecordingNode* parent = RecordingNode::create(&log, "parent");
    parent->addChild(RecordingNode::create(&log, "z0-first"), 0);
    parent->addChild(RecordingNode::create(&log, "z-1"), -1);
    parent->addChild(RecordingNode::create(&log, "z0-second"), 0);
    parent->visit(Mat4(), 0);
    // Children below zero come before the parent's own draw, the others after it, and equal values
    // keep the order in which they were added.
    EXPECT_EQ(log.names(), (std::vector<std::string>{"z-1", "parent", "z0-first", "z0-second"}));

    log.entries.clear();
    parent->getChildByName("z0-first")->setLocalZOrder(1);
    parent->getChildByName("z0-first")->setLocalZOrder(0);  // reordered: arrives last now
    parent->visit(Mat4(), 0);
    EXPECT_EQ(log.names(), (std::vector<std::string>{"z-1", "parent", "z0-second", "z0-first"}));
}

TEST_F(NodeVisit, SnappingFloorsTheDrawnTranslationButNotTheChildrensTransform) {
    RecordingNode* node = RecordingNode::create(&log, "snapped");
    RecordingNode* child = RecordingNode::create(&log, "child");
    node->addChild(child);
    node->setPosition(10.7f, -3.2f);
    child->setPosition(0.5f, 0.5f);
    // Despite its name the setting rounds down, which shows on the negative axis: -3.2 becomes -4,
    // not -3.
    node->setNodePosRoundUpInteger(true, false);
    node->visit(Mat4(), 0);
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].transform.m[12], 10);
    EXPECT_EQ(log.entries[0].transform.m[13], -4);
    // The child adds its 0.5 to the parent's unsnapped 10.7 and floors 11.2 to 11. Starting from
    // the snapped 10 it would get 10.5 and end at 10, so a gap of up to one pixel would creep in.
    EXPECT_EQ(log.entries[1].transform.m[12], 11);  // floor(10.7 + 0.5)
    EXPECT_EQ(log.entries[1].transform.m[13], -3);  // floor(-2.7)
    // The child never had snapping set; the flag reaches it through the parent's visit.
    EXPECT_TRUE(log.entries[1].flags & visit_flag::kSnap);
}

TEST_F(NodeVisit, ClipRectanglesCullOutsideNodesAndAZeroRectangleHidesTheSubtree) {
    RecordingNode* parent = RecordingNode::create(&log, "parent");
    RecordingNode* inside = RecordingNode::create(&log, "inside");
    RecordingNode* outside = RecordingNode::create(&log, "outside");
    parent->addChild(inside);
    parent->addChild(outside);
    // Moved wholly outside the 50 by 50 clip, while its sibling stays at the origin.
    outside->setPosition(100, 100);
    parent->setClipRect(Rect(0, 0, 50, 50));
    parent->visit(Mat4(), 0);
    EXPECT_EQ(log.names(), (std::vector<std::string>{"parent", "inside"}));

    log.entries.clear();
    parent->setClipRect(Rect(0, 0, 0, 0));
    parent->setPosition(1, 0);  // a change, so culling runs again
    parent->visit(Mat4(), 0);
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(NodeVisit, AMoveMissedByTheCameraIsCaughtUpWhenTheCameraSeesTheNode) {
    Camera* camera = Camera::create();
    // A node is drawn only if its mask shares a bit with the visiting camera's flag; the node's
    // mask of 1 does not match 2.
    camera->setCameraFlag(2);
    Camera::setVisitingCamera(camera);
    RecordingNode* node = RecordingNode::create(&log, "n");
    node->visit(Mat4(), 0);  // mask 1: not drawn
    node->setPosition(7, 0);
    node->visit(Mat4(), 0);
    EXPECT_TRUE(log.entries.empty());
    node->setCameraMask(2, false);
    node->visit(Mat4(), 0);
    ASSERT_EQ(log.entries.size(), 1u);
    // Changes seen during the two undrawn visits were kept: the first visit's content size and
    // transform bits are still there, though this last visit followed no new move.
    EXPECT_EQ(log.entries[0].flags & visit_flag::kDirtyMask, 3u);
    EXPECT_EQ(log.entries[0].transform.m[12], 7);
    Camera::setVisitingCamera(nullptr);
}

TEST_F(NodeVisit, StopVisitTreeOnDiffCamSkipsMatchingChildrenOutsideShadowPasses) {
    Camera* camera = Camera::create();
    camera->setCameraFlag(2);
    Camera::setVisitingCamera(camera);
    RecordingNode* parent = RecordingNode::create(&log, "parent");
    RecordingNode* child = RecordingNode::create(&log, "child");
    parent->addChild(child);
    // Only the child matches the camera. The parent is not drawn itself, but its children are
    // still visited.
    child->setCameraMask(2, false);
    parent->visit(Mat4(), 0);
    EXPECT_EQ(log.names(), std::vector<std::string>{"child"});
    log.entries.clear();
    // Now a parent that does not match ends the visit, so the matching child is no longer reached.
    parent->setStopVisitTreeOnDiffCam(true);
    parent->visit(Mat4(), 0);
    EXPECT_TRUE(log.entries.empty());
    Camera::setVisitingCamera(nullptr);
}

TEST_F(NodeVisit, DrawOrderKeyComesFromTheCameraDepthOrFromTheParent) {
    Camera* camera = Camera::create();  // 2D default at the origin: view depth = -z
    camera->getViewMatrix();
    Camera::setVisitingCamera(camera);
    RecordingNode* node = RecordingNode::create(&log, "n");
    node->setSecondDrawOrder(1);
    node->setPositionZ(-3.14159f);
    node->visit(Mat4(), visit_flag::kDepthSorted | visit_flag::kTransformDirty);
    // The top byte is the second draw order, 1. The low part is the view depth in hundredths:
    // 3.14159 gives 314, which is 0x13A.
    EXPECT_EQ(node->getDrawOrderKey(), 0x0100013Au);

    RecordingNode* parent = RecordingNode::create(&log, "p");
    RecordingNode* child = RecordingNode::create(&log, "c");
    parent->addChild(child);
    // The key is set on the parent alone, so the child can only get it during the visit.
    parent->setDrawOrderKey(0x02000099u, false);
    // With the shared-key flag the child takes over the parent's key unchanged instead of working
    // one out from its depth.
    parent->visit(Mat4(), visit_flag::kSharedKey | visit_flag::kTransformDirty);
    EXPECT_EQ(child->getDrawOrderKey(), 0x02000099u);
    Camera::setVisitingCamera(nullptr);
}

}  // namespace
}  // namespace engine::testing
