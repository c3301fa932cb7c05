/*
 * Brackets the drawing of a node's children between a begin and an end record in the command
 * buffer. Both records carry the node's proxy, and the switches for depth and render target travel
 * with them as bytes. The model-view matrix is pushed before the begin record and popped after the
 * end record, around the whole subtree.
 */
#include "engine/2d/GroupRenderNode.h"

#include "engine/2d/GroupRenderNodeCommands.h"
#include "engine/2d/GroupRenderNodeProxy.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/CommandHandlersCore.h"
#include "engine/base/Director.h"

namespace engine {

GroupRenderNode* GroupRenderNode::create() {
    return createNode<GroupRenderNode>([](GroupRenderNode& node) { return node.init(); });
}

bool GroupRenderNode::initProxy() {
    renewTwin(proxy_, this, &GroupRenderNodeProxy::groupRenderNode);
    return true;
}

void GroupRenderNode::onRelease() { releaseTwin(proxy_, &GroupRenderNodeProxy::groupRenderNode, fence_); }

void GroupRenderNode::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    // This return and the one after updateVisitFlags both come before the matrix push, so neither
    // leaves the stack unbalanced.
    if (!visible_ || children_.empty()) return;
    std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!updateVisitFlags(visibleByCamera, flags)) return;
    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStack::ModelView, toDirectorMatrix(modelViewTransform_));
    // Read once, so the begin and end records carry the same value even if it changes while the
    // children are visited.
    const bool renderTarget = isRenderTargetActive();
    if (visibleByCamera) {
        if (std::uint8_t* record =
                beginCommandRecord(*getCommandBuffer(), GroupRenderBeginRecord::kSize, GroupRenderBeginRecord::kId, 0)) {
            writeCommandField(record, GroupRenderBeginRecord::kProxy, proxy_);
            writeCommandField(record, GroupRenderBeginRecord::kGlobalZ, globalZOrder_);
            writeCommandField(record, GroupRenderBeginRecord::kOrderKey, drawOrderKey_);
            writeCommandField(record, GroupRenderBeginRecord::kFlags, flags);
            // Four one-byte switches written in one go from the clear-depth offset, so their order
            // here is the record's layout.
            const std::uint8_t switches[4] = {clearDepth_, depthTest_, depthWrite_, renderTarget};
            writeCommandField(record, GroupRenderBeginRecord::kClearDepth, switches);
        }
    }
    // With an active render target the children are visited as visible even when the camera does
    // not see this node, though no records are written then.
    visitChildrenAndDraw(renderTarget || visibleByCamera, flags);
    // Same condition as for the begin record, so the two are attempted in pairs.
    if (visibleByCamera) {
        if (std::uint8_t* record =
                beginCommandRecord(*getCommandBuffer(), GroupRenderEndRecord::kSize, GroupRenderEndRecord::kId, 0)) {
            writeCommandField(record, GroupRenderEndRecord::kProxy, proxy_);
            const std::uint8_t tail[4] = {renderTarget, clearDepthOnExit_, 0, 0};
            writeCommandField(record, GroupRenderEndRecord::kRenderTarget, tail);
        }
    }
    director->popMatrix(MatrixStack::ModelView);
}

}  // namespace engine
