/*
 * Keeps a list of layers beside the normal child list and repositions those children just before
 * the base visit, so the same pass draws them in their new places. Repositioning happens only when
 * the summed position differs from the last one or a layer was added. Each layer holds its own
 * reference, which the removal overrides and the destructor give back.
 */
#include "engine/2d/ParallaxNode.h"

#include <algorithm>

namespace engine {

ParallaxNode* ParallaxNode::create() {
    auto* node = new ParallaxNode();
    node->autorelease();
    return node;
}

ParallaxNode::~ParallaxNode() { forgetAll(); }

void ParallaxNode::addChild(Node* child, int localZOrder, Vec2 ratio, Vec2 offset) {
    if (!child) return;
    child->retain();
    layers_.push_back(Layer{child, ratio, offset});
    Node::addChild(child, localZOrder);
    // The new child takes its place at the next visit.
    placed_ = false;
}

void ParallaxNode::forget(Node* child) {
    auto found = std::find_if(layers_.begin(), layers_.end(), [child](const Layer& l) { return l.child == child; });
    if (found == layers_.end()) return;
    Node* node = found->child;
    layers_.erase(found);
    node->release();
}

void ParallaxNode::forgetAll() {
    // The list is emptied before any release, so code run by a child's destruction finds no stale
    // entries.
    std::vector<Layer> layers;
    layers.swap(layers_);
    for (const Layer& l : layers) l.child->release();
}

void ParallaxNode::removeChild(Node* child, bool cleanup) {
    Node::removeChild(child, cleanup);
    forget(child);
}

void ParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
    Node::removeAllChildrenWithCleanup(cleanup);
    forgetAll();
}

void ParallaxNode::removeChildAndDestroy(Node* child) {
    forget(child);
    Node::removeChildAndDestroy(child);
}

// Adds up plain positions to the root; scale and rotation of the ancestors play no part.
Vec2 ParallaxNode::absolutePosition() const {
    Vec2 sum = getPosition();
    for (const Node* n = getParent(); n; n = n->getParent()) sum = sum + n->getPosition();
    return sum;
}

void ParallaxNode::visit(const Mat4& parentTransform, std::uint32_t parentFlags) {
    const Vec2 position = absolutePosition();
    if (!placed_ || !(position == lastPosition_)) {
        for (const Layer& l : layers_) {
            if (l.child->getParent() != this) continue;  // moved elsewhere by a path we did not see
            // With position 100, ratio 0.5 and offset 10 the child gets -40, which lands at 60 in
            // absolute terms, or 0.5 * 100 + 10.
            l.child->setPosition(position.x * l.ratio.x - position.x + l.offset.x, position.y * l.ratio.y - position.y + l.offset.y);
        }
        lastPosition_ = position;
        placed_ = true;
    }
    Node::visit(parentTransform, parentFlags);
}

}  // namespace engine
