/*
 * Clips children by the drawing of a stencil node, which is kept outside the child list and so is
 * passed life-cycle calls, camera mask, size and canvas link by hand. visit() refreshes the clip
 * rectangle when the flags are dirty, then writes the begin record, visits the stencil, writes the
 * after-stencil record, visits the children and writes the end record. When nothing can be seen,
 * only dirty transforms are brought up to date. The threshold and inversion setters keep a
 * game-thread copy and post the same value to the twin.
 */
#include "engine/2d/ClippingNode.h"

#include <cfloat>
#include <cmath>

#include "engine/2d/Canvas.h"
#include "engine/2d/ClippingNodeProxy.h"
#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/2d/Layer.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/SpriteColor.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"

namespace engine {

namespace {
// Must stay in step with the depth of the opening brackets, so that the stencil's commands sort
// together with them and ahead of ordinary children.
constexpr float kStencilZ = -9999.0f;
// Node trees deeper than this are not walked (a cycle or runaway nesting).
constexpr int kMaxTreeDepth = 1024;

// Both sides have to be near zero: 0 x 0 counts as no area, 0 x 50 does not.
bool hasNoArea(Size size) { return std::fabs(size.width) < FLT_EPSILON && std::fabs(size.height) < FLT_EPSILON; }

// Each node turns its parent's flags into its own and hands those on with its fresh model-view
// matrix, so a change at the top reaches the leaves. The root is depth 0, so nodes down to depth
// 1024 are updated and deeper ones are left as they were.
void updateTransformsAt(Node& node, const Mat4& parentTransform, std::uint32_t parentFlags, int depth) {
    if (depth > kMaxTreeDepth) return;
    const std::uint32_t flags = node.processParentFlags(parentTransform, parentFlags);
    for (Node* child : node.getChildren()) updateTransformsAt(*child, node.getModelViewTransform(), flags, depth + 1);
}

// Parents are handled before their children, with the same depth limit as the transform walk.
template <class Action>
void forEachInSubtree(Node& node, Action action, int depth = 0) {
    if (depth > kMaxTreeDepth) return;
    action(node);
    for (Node* child : node.getChildren()) forEachInSubtree(*child, action, depth + 1);
}
}  // namespace

void updateSubtreeTransforms(Node& node, const Mat4& parentTransform, std::uint32_t parentFlags) {
    updateTransformsAt(node, parentTransform, parentFlags, 0);
}

ClippingNode* ClippingNode::create() { return create(static_cast<Node*>(nullptr)); }

ClippingNode* ClippingNode::create(Node* stencil) {
    return createNode<ClippingNode>([stencil](ClippingNode& node) { return node.init(stencil); });
}

ClippingNode* ClippingNode::create(Size size) {
    LayerColor* stencil = LayerColor::create(Color4B(0, 0, 0, 0), size.width, size.height);
    if (!stencil) return nullptr;
    ClippingNode* node = create(stencil);
    // The layer already has this size; the call gives the node its own contentSize_, which
    // updateClipRect() tests.
    if (node) node->setContentSize(size);
    return node;
}

ClippingNode::ClippingNode() { initProxy(); }

ClippingNode::~ClippingNode() {
    // Drops the reference that setStencil() took.
    if (stencil_) {
        stencil_->stopAllActions();
        stencil_->release();
    }
}

bool ClippingNode::init(Node* stencil) {
    setStencil(stencil);
    return true;
}

bool ClippingNode::initProxy() {
    renewTwin(proxy_, this, &ClippingNodeProxy::clippingNode);
    return true;
}

void ClippingNode::onRelease() { releaseTwin(proxy_, &ClippingNodeProxy::clippingNode, fence_); }

void ClippingNode::setStencil(Node* stencil) {
    // Setting the same stencil again must stop here, or the code below would destroy the node that
    // is about to be kept.
    if (stencil == stencil_) return;
    // The node owns one reference to its stencil. A null argument just removes the old one.
    if (stencil) stencil->retain();
    if (stencil_) {
        stencil_->destroy();
        stencil_->release();
    }
    stencil_ = stencil;
    if (!stencil_) return;
    // Applied to the nodes the stencil has at this moment, together with the canvas link below;
    // nodes added to it later do not get either from here.
    stencil_->setGlobalZOrderRecursive(kStencilZ);
    if (Node* canvas = getConnectedCanvas()) stencil_->connectToCanvas(canvas, true);
}

void ClippingNode::setAlphaThreshold(float threshold) {
    alphaThreshold_ = threshold;
    // The stencil manager belongs to the render thread, so the value travels as a task that
    // captures a copy and the twin, not this node.
    if (ClippingNodeProxy* twin = proxy_)
        ThreadTaskManager::getInstance()->postRenderTask([twin, threshold] { twin->stencil().setAlphaThreshold(threshold); });
}

void ClippingNode::setInverted(bool inverted) {
    inverted_ = inverted;
    if (ClippingNodeProxy* twin = proxy_)
        ThreadTaskManager::getInstance()->postRenderTask([twin, inverted] { twin->stencil().setInverted(inverted); });
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExit() {
    // Leaving runs in the reverse order of entering: the stencil goes first, while the node itself
    // has not yet exited.
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::onExitTransitionDidStart() {
    if (stencil_) stencil_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExitAndCleanup() {
    if (stencil_) stencil_->onExitAndCleanup();
    Node::onExitAndCleanup();
}

void ClippingNode::destroy() {
    if (stencil_) stencil_->destroy();
    Node::destroy();
}

void ClippingNode::setCameraMask(std::uint16_t mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    if (stencil_) stencil_->setCameraMask(mask, applyChildren);
}

void ClippingNode::setContentSize(Size size) {
    Node::setContentSize(size);
    if (stencil_) stencil_->setContentSize(size);
}

// With a stencil its size wins over the node's own. A 100 x 50 stencil on a node whose
// setContentSize() was not called makes this answer 100 x 50, while contentSize_ stays as it was.
Size ClippingNode::getContentSize() const { return stencil_ ? stencil_->getContentSize() : Node::getContentSize(); }

void ClippingNode::connectToCanvas(Node* canvas, bool recursive) {
    // The stencil is linked with its whole subtree even when recursive is false, since all its
    // drawing has to reach the same canvas as the brackets.
    if (stencil_) stencil_->connectToCanvas(canvas, true);
    Node::connectToCanvas(canvas, recursive);
}

void ClippingNode::updateClipRect() {
    if (!stencil_) return;
    Rect rect;
    // A parent's rectangle can only be narrowed. With a parent rectangle from (0, 0) to (100, 100)
    // and a node box from (50, 50) to (200, 200), the result runs from (50, 50) to (100, 100). A
    // node without a size takes the parent's rectangle unchanged.
    if (parent_ && parent_->hasClipRect()) {
        rect = parent_->getClipRect();
        if (!hasNoArea(contentSize_)) rect = rectIntersection(getBoundingBoxInWorldSpace(), rect);
    } else if (hasNoArea(contentSize_)) {
        // Neither the parent nor the node sets a limit, so there is nothing to cull by.
        clipVisible_ = true;
        return;
    } else {
        rect = getBoundingBoxInWorldSpace();
    }
    setClipRect(rect);  // passed to the children as well
    clipVisible_ = !hasNoArea(rect.size);
}

void ClippingNode::visitStencil(const Mat4& transform, std::uint32_t flags) { stencil_->visit(transform, flags); }

void ClippingNode::writeStepRecord(std::uint16_t id, bool renderTarget) {
    std::uint8_t* record = beginCommandRecord(*getCommandBuffer(), ClippingStepRecord::kSize, id, 0);
    if (!record) return;
    writeCommandField(record, ClippingStepRecord::kProxy, proxy_);
    writeCommandField(record, ClippingStepRecord::kCanvas, connectedCanvasSink(this));
    writeCommandField(record, ClippingStepRecord::kRenderTarget, std::uint32_t(renderTarget ? 1 : 0));
}

void ClippingNode::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    // Without children there is nothing to clip, so the stencil and the records are skipped too.
    if (!visible_ || !hasContent()) return;
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Has to follow processParentFlags(), because the world bounding box depends on the updated
    // transform, and come before clipVisible_ is read below.
    if (flags & visit_flag::kDirtyMask) updateClipRect();
    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!updateVisitFlags(visibleByCamera, flags)) return;
    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStack::ModelView, toDirectorMatrix(modelViewTransform_));
    if (visibleByCamera && clipVisible_) {
        // One reading of the flag for all three records, so the twin's retain in the begin
        // record's handler meets exactly one release.
        const bool renderTarget = isRenderTargetActive();
        if (std::uint8_t* record =
                beginCommandRecord(*getCommandBuffer(), ClippingBeginRecord::kSize, ClippingBeginRecord::kId, 0)) {
            writeCommandField(record, ClippingBeginRecord::kProxy, proxy_);
            writeCommandField(record, ClippingBeginRecord::kCanvas, connectedCanvasSink(this));
            writeCommandField(record, ClippingBeginRecord::kGlobalZ, globalZOrder_);
            writeCommandField(record, ClippingBeginRecord::kOrderKey, drawOrderKey_);
            writeCommandField(record, ClippingBeginRecord::kFlags, flags);
            writeCommandField(record, ClippingBeginRecord::kAlphaThreshold, alphaThreshold_);
            writeCommandField(record, ClippingBeginRecord::kRenderTarget, std::uint32_t(renderTarget ? 1 : 0));
        }
        if (stencil_) {
            // At the default threshold of 1.0 the walk is skipped. Below 0.99 it runs on each
            // drawn visit, so nodes added to the stencil since the last one are covered as well.
            if (alphaThreshold_ < 0.99f) forEachInSubtree(*stencil_, [](Node& node) { setNodeShaderKind(&node, 3); });
            visitStencil(modelViewTransform_, flags);
        }
        // Written even without a stencil, so a drawn visit asks for the three steps in the same
        // order.
        writeStepRecord(ClippingStepRecord::kAfterStencilId, renderTarget);
        visitChildrenAndDraw(true, flags);
        writeStepRecord(ClippingStepRecord::kEndId, renderTarget);
    } else if (flags & visit_flag::kDirtyMask) {
        if (stencil_ && clipVisible_) updateSubtreeTransforms(*stencil_, modelViewTransform_, flags);
        for (Node* child : children_) updateSubtreeTransforms(*child, modelViewTransform_, flags);
    }
    director->popMatrix(MatrixStack::ModelView);
}

}  // namespace engine
