#pragma once
// Clips its subtree with the GL scissor box of its world bounding box (intersected with the
// clip rectangle it inherits), and hands that box down as its children's clip rectangle for
// culling. The subtree draws as one render group bracketed by records 39 and 40. Game thread.
#include "engine/2d/Node.h"
#include "engine/base/Fence.h"

namespace engine {

class ScissorNodeProxy;

class ScissorNode : public Node {
public:
    // The window's size.
    static ScissorNode* create();
    static ScissorNode* create(Size size);
    ScissorNode() = default;

    bool init() override;
    virtual bool initProxy();
    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    const Rect& getScissorRect() const { return scissorRect_; }
    // The given rectangle is the inherited one: it is not passed on, the box follows at the next visit.
    void setClipRect(const Rect& rect) override;
    void clearClipRect() override;
    // The node's own box, which its children clip to.
    const Rect& getClipRect() const override { return scissorRect_; }
    void updateScissorRect();
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;

    ScissorNodeProxy* getProxy() const { return proxy_; }

private:
    ScissorNodeProxy* proxy_ = nullptr;
    RenderFence fence_;
    Rect scissorRect_;
    bool rectDirty_ = false;
    bool enabled_ = true;
};

}  // namespace engine
