#pragma once
// Draws its children only where its stencil node draws (or, inverted, only where it does not).
// The stencil work runs on the render thread in the twin's stencil state manager, bracketed by
// records 27, 28 and 29 around the stencil's and the children's drawing inside one render
// group; the stencil subtree draws at global Z -9999, the brackets at -9999 and +9999. The node
// also clips its children's culling to its world bounding box. Game thread.
#include "engine/2d/Node.h"
#include "engine/base/Fence.h"

namespace engine {

class ClippingNodeProxy;

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    // A transparent colour layer of the size as a rectangular stencil.
    static ClippingNode* create(Size size);
    ClippingNode();
    ~ClippingNode() override;

    bool init() override { return init(nullptr); }
    virtual bool init(Node* stencil);
    bool initProxy();
    void onRelease() override;
    bool isSafeToDelete() override { return fence_.isPassed(); }

    Node* getStencil() const { return stencil_; }
    void setStencil(Node* stencil);
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setAlphaThreshold(float threshold);
    bool isInverted() const { return inverted_; }
    void setInverted(bool inverted);
    virtual bool hasContent() const { return !children_.empty(); }

    // The stencil follows the node through its life cycle, camera mask, size and canvas link.
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void onExitAndCleanup() override;
    void destroy() override;
    void setCameraMask(std::uint16_t mask, bool applyChildren = true) override;
    void setContentSize(Size size) override;
    Size getContentSize() const override;
    void connectToCanvas(Node* canvas, bool recursive) override;

    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    virtual void visitStencil(const Mat4& transform, std::uint32_t flags);
    void updateClipRect();

    ClippingNodeProxy* getProxy() const { return proxy_; }

private:
    void writeStepRecord(std::uint16_t id, bool renderTarget);

    ClippingNodeProxy* proxy_ = nullptr;
    RenderFence fence_;
    float alphaThreshold_ = 1.0f;
    bool inverted_ = false;
    Node* stencil_ = nullptr;
};

// Visits without drawing: the subtree's transforms follow the flags.
void updateSubtreeTransforms(Node& node, const Mat4& parentTransform, std::uint32_t parentFlags);

}  // namespace engine
