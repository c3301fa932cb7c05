// The ray test of nodes.
#include "SceneGraphTestSupport.h"

namespace engine::testing {
namespace {

// Shoots short segments along z at nodes lying in the plane z = 0 and checks the answer and the
// hit point. The first test varies the segment's length and the shape mode on one node; the second
// lets a parent pass the ray on to its child.
class NodeRay : public SceneGraphTest {};

TEST_F(NodeRay, ARayThroughTheMiddleHitsHalfWayAndAShortOneMisses) {
    Node* node = Node::create();
    node->setContentSize({20, 10});
    node->setPosition(100, 50);
    Vec3 hit;
    // The node covers x 100 to 120 and y 50 to 60. The segment runs from z = -1 to 1, so it meets
    // the plane half way, at z = 0.
    EXPECT_TRUE(node->checkIntersectWithRay({110, 55, -1}, {110, 55, 1}, &hit, false, true, 0, Rect()));
    EXPECT_NEAR(hit.x, 110, 1e-4f);
    EXPECT_NEAR(hit.z, 0, 1e-4f);
    EXPECT_FALSE(node->checkIntersectWithRay({110, 55, -1}, {110, 55, -0.5f}, &hit, false, true, 0, Rect()));
    // A miss also resets the hit point left by the earlier call.
    EXPECT_EQ(hit, Vec3());
    // Near a corner: inside the rectangle, outside its diamond.
    EXPECT_TRUE(node->checkIntersectWithRay({101, 51, -1}, {101, 51, 1}, &hit, false, true, 0, Rect()));
    // Measured from the centre (110, 55), the point is at 9/10 + 4/5 = 1.7 of the half sizes, and
    // the diamond ends at 1.
    EXPECT_FALSE(node->checkIntersectWithRay({101, 51, -1}, {101, 51, 1}, &hit, false, true, 1, Rect()));
    EXPECT_FALSE(node->checkIntersectWithRay({110, 55, -1}, {110, 55, 1}, &hit, false, true, 2, Rect()));
}

TEST_F(NodeRay, ChildrenAreTestedInTheirParentsSpace) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->setPosition(100, 0);
    child->setContentSize({4, 4});
    child->setPosition(10, 10);
    parent->addChild(child);
    Vec3 hit;
    // The child covers x 110 to 114 and y 10 to 14 once its parent's offset is added. The ray at x
    // = 12 would hit only if that offset were ignored.
    EXPECT_TRUE(parent->checkIntersectWithRay({112, 12, -1}, {112, 12, 1}, &hit, true, true, 2, Rect()));
    EXPECT_NEAR(hit.x, 112, 1e-4f);
    EXPECT_FALSE(parent->checkIntersectWithRay({12, 12, -1}, {12, 12, 1}, &hit, true, true, 2, Rect()));
}

}  // namespace
}  // namespace engine::testing
