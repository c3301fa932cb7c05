/*
 * Flattens the running scene into a list with a depth-first walk, then stable-sorts that list by
 * global Z, so the walk's order decides only between equal values. With no running scene the list
 * comes out empty.
 */
#include "engine/2d/EventNodeOrder.h"

#include <algorithm>

#include "engine/2d/Node.h"
#include "engine/base/Director.h"

namespace engine {
namespace {

constexpr int kMaxDepth = 4096;

// Sorting first lets one index split the children: the first loop stops at the first local Z of
// zero or more, and the second carries on from there.
void visitInDrawOrder(Node* node, std::vector<Node*>& out, int depth) {
    if (!node || depth > kMaxDepth) return;
    node->sortAllChildren();
    const std::vector<Node*>& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) visitInDrawOrder(children[i], out, depth + 1);
    out.push_back(node);
    for (; i < children.size(); ++i) visitInDrawOrder(children[i], out, depth + 1);
}

}  // namespace

void SceneEventOrder::collectDrawOrder(std::vector<DirectorNode*>& nodes) {
    std::vector<Node*> drawn;
    visitInDrawOrder(dynamic_cast<Node*>(Director::getInstance()->getRunningScene()), drawn, 0);
    std::stable_sort(drawn.begin(), drawn.end(),
                     [](Node* a, Node* b) { return a->getGlobalZOrder() < b->getGlobalZOrder(); });
    nodes.assign(drawn.begin(), drawn.end());
}

void installSceneEventOrder() {
    static SceneEventOrder order;
    EventDispatcher::getInstance()->setSceneGraphOrder(&order);
}

}  // namespace engine
