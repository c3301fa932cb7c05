// Scissor and group render nodes: scissor boxes from world bounding boxes, nested boxes
// intersecting, boxes mapped into a render texture, and a group's depth switches and clears.
#include "RenderGroupPixelSupport.h"
#include "engine/2d/GroupRenderNode.h"
#include "engine/2d/GroupRenderNodeProxy.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/ScissorNode.h"
#include "engine/2d/ScissorNodeProxy.h"
#include "engine/renderer/RenderState.h"

namespace engine::testing {
namespace {

class ScissorGroupPixels : public RenderGroupPixels {};

TEST_F(ScissorGroupPixels, AScissorNodeCutsItsSubtreeToItsBox) {
    // The box spans 10..30 on both axes while its red content covers the window, so black outside
    // the box can only come from the cut.
    ScissorNode* scissor = groupWithRedContent<ScissorNode>(scene_, 10, 10, 20);
    drawFrames();
    EXPECT_EQ(readPixel(11, 11), kRed);
    EXPECT_EQ(readPixel(29, 29), kRed);
    EXPECT_EQ(readPixel(5, 5), kBlack);
    EXPECT_EQ(readPixel(31, 15), kBlack);
    EXPECT_EQ(scissor->getScissorRect(), Rect(10, 10, 20, 20));
    // The scissor test is off again after the group.
    onRenderThread([] { EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)); });

    // Moving the node must move the box on the next frames: it now spans 30..50 by 20..40, which
    // leaves (11, 11) outside.
    scissor->setPosition(30, 20);
    drawFrames();
    EXPECT_EQ(readPixel(11, 11), kBlack);
    EXPECT_EQ(readPixel(35, 25), kRed);
}

TEST_F(ScissorGroupPixels, NestedBoxesIntersectAndDisjointOnesDrawNothing) {
    ScissorNode* outer = ScissorNode::create(Size(20, 20));
    outer->setPosition(10, 10);
    scene_->addChild(outer);
    ScissorNode* inner = groupWithRedContent<ScissorNode>(outer, 10, 10, 20);  // world 20..40
    drawFrames();
    // The outer box 10..30 and the inner 20..40 share 20..30. The three pixels below lie in both
    // boxes, in the inner one only and in the outer one only.
    EXPECT_EQ(inner->getScissorRect(), Rect(20, 20, 10, 10));
    EXPECT_EQ(readPixel(25, 25), kRed);
    EXPECT_EQ(readPixel(35, 35), kBlack);
    EXPECT_EQ(readPixel(15, 15), kBlack);

    inner->setPosition(30, 30);  // world 40..60: no overlap with 10..30
    drawFrames();
    // One zero side is enough to make the box empty, so the test does not fix which side
    // collapses.
    EXPECT_TRUE(inner->getScissorRect().size.width == 0 || inner->getScissorRect().size.height == 0);
    EXPECT_EQ(readPixel(45, 40), kBlack);
    EXPECT_EQ(readPixel(25, 25), kBlack);
}

TEST_F(ScissorGroupPixels, InsideARenderTextureTheBoxIsMappedByItsScaleAndOrigin) {
    groupWithRedContent<ScissorNode>(scene_, 20, 20, 20);
    // The mapping is renderer state, so it is set and later reset on the render thread; the flush
    // puts it in place before the frames that need it.
    onRenderThread([] { Renderer::getInstance()->renderTargetScissorMapping() = {true, 0.5f, 0.5f, 10, 10}; });
    setRenderTargetActive(true);
    drawFrames();
    setRenderTargetActive(false);
    onRenderThread([] { Renderer::getInstance()->renderTargetScissorMapping() = {}; });
    // (20 - 10) x 0.5 = 5, 20 x 0.5 = 10: the box is 5..15.
    EXPECT_EQ(readPixel(6, 6), kRed);
    EXPECT_EQ(readPixel(14, 14), kRed);
    // This pixel lies inside the unmapped box 20..40, so black here shows that the box was really
    // moved and scaled.
    EXPECT_EQ(readPixel(25, 25), kBlack);
    EXPECT_EQ(readPixel(3, 3), kBlack);
}

TEST_F(ScissorGroupPixels, ScissorTwinsStayBalancedOverRenderTextureFrames) {
    ScissorNode* scissor = groupWithRedContent<ScissorNode>(scene_, 10, 10, 20);
    GroupRenderNode* group = GroupRenderNode::create();
    group->addChild(layer(kGreen, 40, 10, 10, 10));
    scene_->addChild(group);
    // Ordinary frames run first so that the reference counts taken next are a settled baseline.
    drawFrames();
    int scissorRefs = 0, groupRefs = 0;
    onRenderThread([&] {
        scissorRefs = scissor->getProxy()->getReferenceCount();
        groupRefs = group->getProxy()->getReferenceCount();
    });
    setRenderTargetActive(true);
    // Thirty frames make a small imbalance visible: one reference gained or lost per frame would
    // shift the count by 30.
    drawFrames(30);
    setRenderTargetActive(false);
    drawFrames();
    EXPECT_EQ(readPixel(15, 15), kRed);
    EXPECT_EQ(readPixel(45, 15), kGreen);
    onRenderThread([&] {
        EXPECT_EQ(scissor->getProxy()->getReferenceCount(), scissorRefs);
        EXPECT_EQ(group->getProxy()->getReferenceCount(), groupRefs);
    });
}

// Needs the GL context, so call it on the render thread. The starting -1 lies outside the depth
// range 0..1, so a read that fails cannot pass for a real depth.
GLfloat depthAt(int x, int y) {
    GLfloat depth = -1;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}

TEST_F(ScissorGroupPixels, AGroupClearsDepthAndRestoresTheDepthStateAfterItsSubtree) {
    onRenderThread([] {
        RenderState::initialize();
        setGLDepthTest(true);
        setGLDepthWrite(true);
        // Each clear in this test uses its own depth, 0.25 and 0.5 here against the group's 1.0,
        // so the value read back tells which clear ran last.
        glClearDepth(0.25);
        glClear(GL_DEPTH_BUFFER_BIT);
        ASSERT_FLOAT_EQ(depthAt(5, 5), 0.25f);

        // The twin is driven directly, without a node or a frame. Each onBeforeVisit is paired
        // with an onAfterVisit, which puts back the depth state found on entry.
        GroupRenderNodeProxy twin;
        twin.onBeforeVisit(true, false, false);  // the defaults of a group render node
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FLOAT_EQ(depthAt(5, 5), 1.0f);

        // What the subtree leaves behind is undone: depth writing is switched off here.
        glClearDepth(0.5);
        // glClear obeys the depth mask, so 0.5 must be written before depth writing is switched
        // off on the next line.
        glClear(GL_DEPTH_BUFFER_BIT);
        applyGLDepthWrite(false);
        twin.onAfterVisit(false);
        EXPECT_FLOAT_EQ(depthAt(5, 5), 0.5f);  // no clear on exit by default
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        // Starts as false so that a query that writes nothing fails the check.
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_TRUE(mask);

        twin.onBeforeVisit(false, true, false);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        twin.onAfterVisit(true);
        EXPECT_FLOAT_EQ(depthAt(5, 5), 1.0f);
    });
}

TEST_F(ScissorGroupPixels, AGroupDrawsItsChildrenAndNothingWithoutThem) {
    GroupRenderNode* group = GroupRenderNode::create();
    scene_->addChild(group);
    // These frames run the group with no children at all; the layer is added only afterwards.
    drawFrames();
    group->addChild(layer(kBlue, 5, 5, 10, 10));
    // The exit clear concerns depth alone, so the blue square at 5..15 must still show.
    group->setClearDepthOnExit(true);
    drawFrames();
    EXPECT_EQ(readPixel(8, 8), kBlue);
    EXPECT_EQ(readPixel(20, 20), kBlack);
}

TEST(RectFunctions, IntersectionAndOverlapTolerance) {
    // A gap of 0.00005 still counts as overlap and a gap of 0.001 does not, so the tolerance lies
    // between the two.
    EXPECT_TRUE(Rect(0, 0, 10, 10).intersectsRect(Rect(10.00005f, 0, 5, 5)));
    EXPECT_FALSE(Rect(0, 0, 10, 10).intersectsRect(Rect(10.001f, 0, 5, 5)));
    EXPECT_EQ(rectIntersection(Rect(0, 0, 10, 10), Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
    // The shared left edge is max(0, 10) = 10 and the right edge min(10, 15) = 10, so boxes that
    // only touch give width 0.
    const Rect touching = rectIntersection(Rect(0, 0, 10, 10), Rect(10, 0, 5, 5));
    EXPECT_EQ(touching.size.width, 0);
}

}  // namespace
}  // namespace engine::testing
