/*
 * Computes the clip box of a subtree on the game thread and writes the records that make the
 * render thread apply it. A visit refreshes the box when the transform or the inherited rectangle
 * changed, then writes the begin record, the children's own records and the end record. That order
 * puts the children inside the group that the begin record opens. The twin is named in both
 * records, so its release goes through the fence.
 */
#include "engine/2d/ScissorNode.h"

#include <cfloat>
#include <cmath>

#include "engine/2d/ClippingNode.h"
#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/2d/SceneServices.h"
#include "engine/2d/ScissorNodeProxy.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"

namespace engine {

ScissorNode* ScissorNode::create() {
    return createNode<ScissorNode>([](ScissorNode& node) { return node.init(); });
}

ScissorNode* ScissorNode::create(Size size) {
    ScissorNode* node = create();
    if (node) node->setContentSize(size);
    return node;
}

bool ScissorNode::init() {
    const dmath::Size window = Director::getInstance()->getWinSize();
    setContentSize(Size(window.width, window.height));
    return initProxy();
}

bool ScissorNode::initProxy() {
    renewTwin(proxy_, this, &ScissorNodeProxy::scissorNode);
    return true;
}

void ScissorNode::onRelease() { releaseTwin(proxy_, &ScissorNodeProxy::scissorNode, fence_); }

// Stores only the inherited rectangle. The box depends on it, so rectDirty_ makes the next visit
// recompute even when no transform changed.
void ScissorNode::setClipRect(const Rect& rect) {
    clipRect_ = rect;
    hasClipRect_ = true;
    rectDirty_ = true;
}

void ScissorNode::clearClipRect() {
    Node::clearClipRect();
    rectDirty_ = true;
}

// The box is the world bounding box cut by the inherited rectangle: x from 0 to 100 inherited with
// 50 to 150 leaves 50 to 100. Children get the cut box, so nested scissor nodes only narrow it. It
// runs before the children are visited, so a nested node sees its dirty mark in the same visit.
void ScissorNode::updateScissorRect() {
    Rect rect = getBoundingBoxInWorldSpace();
    if (hasClipRect_) rect = rectIntersection(rect, clipRect_);
    scissorRect_ = rect;
    for (Node* child : children_) child->setClipRect(rect);
    rectDirty_ = false;
}

void ScissorNode::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!visible_) return;
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!updateVisitFlags(visibleByCamera, flags)) return;
    if (enabled_ && ((flags & visit_flag::kDirtyMask) || rectDirty_)) updateScissorRect();
    const bool hasArea = !(std::fabs(scissorRect_.size.width) < FLT_EPSILON && std::fabs(scissorRect_.size.height) < FLT_EPSILON);

    Director* director = Director::getInstance();
    // Pushed for both branches below and popped once at the end; a return in between would leave
    // the stack unbalanced.
    director->pushMatrix(MatrixStack::ModelView, toDirectorMatrix(modelViewTransform_));
    if (visibleByCamera && hasArea) {
        if (enabled_) {
            if (std::uint8_t* record =
                    beginCommandRecord(*getCommandBuffer(), ScissorBeginRecord::kSize, ScissorBeginRecord::kId, 0)) {
                writeCommandField(record, ScissorBeginRecord::kProxy, proxy_);
                writeCommandField(record, ScissorBeginRecord::kGlobalZ, globalZOrder_);
                writeCommandField(record, ScissorBeginRecord::kOrderKey, drawOrderKey_);
                writeCommandField(record, ScissorBeginRecord::kFlags, flags);
                const float box[4] = {scissorRect_.origin.x, scissorRect_.origin.y, scissorRect_.size.width,
                                      scissorRect_.size.height};
                writeCommandField(record, ScissorBeginRecord::kRect, box);
                // Written as four bytes to fill the record up to its 44 bytes. The handler reads
                // only the first, which holds the 1 on little-endian machines.
                writeCommandField(record, ScissorBeginRecord::kRenderTarget, std::uint32_t(isRenderTargetActive() ? 1 : 0));
            }
        }
        visitChildrenAndDraw(true, flags);
        if (enabled_) {
            if (std::uint8_t* record =
                    beginCommandRecord(*getCommandBuffer(), ScissorEndRecord::kSize, ScissorEndRecord::kId, 0)) {
                writeCommandField(record, ScissorEndRecord::kProxy, proxy_);
                writeCommandField(record, ScissorEndRecord::kRenderTarget, std::uint32_t(isRenderTargetActive() ? 1 : 0));
            }
        }
    } else if (flags & visit_flag::kDirtyMask) {
        // Nothing is drawn here, but the dirty flags belong to this visit, so the changed
        // transform is handed to the subtree now.
        for (Node* child : children_) updateSubtreeTransforms(*child, modelViewTransform_, flags);
    }
    director->popMatrix(MatrixStack::ModelView);
}

}  // namespace engine
