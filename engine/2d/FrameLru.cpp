/*
 * Links frame nodes into the LRU lists and frees those left over at destruction.
 */
#include "engine/2d/FrameLru.h"

#include "engine/2d/SpriteFrame.h"

namespace engine {

FrameLru::~FrameLru() {
    for (List* list : {&unused_, &used_}) {
        while (Node* node = list->back()) {
            list->unlink(node);
            // The frame's pointer is cleared first, because the node it points at is freed next.
            if (node->item) node->item->clearLruNode();
            delete node;
        }
    }
}

FrameLru::Node* FrameLru::attach(SpriteFrame* frame, bool unused) {
    auto* node = new Node{this, nullptr, nullptr, frame, 0, unused};
    listOf(node).pushFront(node);
    return node;
}

}  // namespace engine
