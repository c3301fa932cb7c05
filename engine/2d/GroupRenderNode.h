#pragma once
// Draws its subtree as one render group with its own depth test and depth writing, clearing the
// depth buffer before the subtree (by default) and optionally after it; records 30 and 31
// bracket the group. Game thread.
#include "engine/2d/Node.h"
#include "engine/base/Fence.h"

namespace engine {

class GroupRenderNodeProxy;

class GroupRenderNode : public Node {
public:
    static GroupRenderNode* create();
    GroupRenderNode() = default;

    bool init() override { return initProxy(); }
    bool initProxy();
    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }

    void setClearDepth(bool value) { clearDepth_ = value; }
    bool isClearDepth() const { return clearDepth_; }
    void setClearDepthOnExit(bool value) { clearDepthOnExit_ = value; }
    bool isClearDepthOnExit() const { return clearDepthOnExit_; }
    void enable2DDepthTest(bool test, bool write) {
        depthTest_ = test;
        depthWrite_ = write;
    }
    bool isDepthTest() const { return depthTest_; }
    bool isDepthWrite() const { return depthWrite_; }

    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    GroupRenderNodeProxy* getProxy() const { return proxy_; }

private:
    GroupRenderNodeProxy* proxy_ = nullptr;
    RenderFence fence_;
    bool clearDepth_ = true;
    bool clearDepthOnExit_ = false;
    bool depthTest_ = false;
    bool depthWrite_ = false;
};

}  // namespace engine
