#pragma once
// A node whose parallax children follow its movement by their own ratio: layered backgrounds.
// Whenever the node's absolute position P changes, each such child is placed at
// ratio * P - P + offset in the node's space.
#include <vector>

#include "engine/2d/Node.h"

namespace engine {

class ParallaxNode : public Node {
public:
    static ParallaxNode* create();
    ~ParallaxNode() override;

    void addChild(Node* child, int localZOrder, Vec2 ratio, Vec2 offset);
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void removeChildAndDestroy(Node* child) override;
    void visit(const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::addChild;
    using Node::visit;

private:
    struct Layer {
        Node* child;  // retained, so an entry never outlives its node
        Vec2 ratio;
        Vec2 offset;
    };
    Vec2 absolutePosition() const;
    void forget(Node* child);
    void forgetAll();

    std::vector<Layer> layers_;
    Vec2 lastPosition_;
    bool placed_ = false;
};

}  // namespace engine
