// The post-processing manager's game-thread list of full-screen render-target nodes, begun
// around every render of the running scene (the director's scene render hooks).
#include <algorithm>

#include "engine/base/Log.h"
#include "spritex/PostProcessManager.h"
#include "spritex/RenderTargetNode.h"

namespace engine {

// The list keeps the bare pointer and takes no reference, so a node must be removed before it is
// destroyed. Adding a node twice leaves one entry, which gives it one begin record per pass.
void PostProcessManager::addRenderTargetNode(RenderTargetNode* node) {
    if (std::find(renderTargetNodes_.begin(), renderTargetNodes_.end(), node) == renderTargetNodes_.end())
        renderTargetNodes_.push_back(node);
}

// Removing a node that is not in the list changes nothing.
void PostProcessManager::removeRenderTargetNode(RenderTargetNode* node) {
    renderTargetNodes_.erase(std::remove(renderTargetNodes_.begin(), renderTargetNodes_.end(), node),
                             renderTargetNodes_.end());
}

void PostProcessManager::beginRenderTargetNodes() {
    // This walks the live list in the order of adding, so writing a begin record must not add or
    // remove nodes.
    for (RenderTargetNode* node : renderTargetNodes_)
        if (node->getMode() == 1 && node->isEnabled() && node->isRunning() && node->isVisibleInTree())
            node->writeFrameBeginRecord();
}

void PostProcessManager::endUnrestoredRenderTargetNodes() {
    // The loop runs over a copy, so ending a node may change the list without invalidating the
    // iteration.
    for (RenderTargetNode* node : std::vector<RenderTargetNode*>(renderTargetNodes_)) {
        if (node->getMode() != 1 || !node->isBegun()) continue;
        logError("ERROR: Exist unrestore RenderTargetNode should not show this error!, check Engine!!! or CameraMask "
                 "for RenderTargetNode is not right? cameraMask: %d",
                 node->getCameraMask());
        node->writeEndRecord();
    }
}

}  // namespace engine
