#pragma once
// The frame LRU record: the texture LRU's two lists (unused: frames only the cache holds;
// used: frames held elsewhere too) over nodes the frames point at, with a weight per frame.
#include <cstdint>

#include "engine/renderer/TextureLruList.h"

namespace engine {

class SpriteFrame;

class FrameLru {
public:
    using Node = DoubleLinkedListNode<SpriteFrame>;
    using List = DoubleLinkedListSimple<SpriteFrame>;

    FrameLru() = default;
    FrameLru(const FrameLru&) = delete;
    FrameLru& operator=(const FrameLru&) = delete;
    // Frees every node from the tail; each frame loses its node.
    virtual ~FrameLru();

    static FrameLru* ownerOf(const Node* node) { return static_cast<FrameLru*>(node->owner); }
    // A new unlinked node of this record, on the list the flag names.
    Node* attach(SpriteFrame* frame, bool unused);
    List& listOf(const Node* node) { return node->inUnusedList ? unused_ : used_; }
    void unlink(Node* node) { listOf(node).unlink(node); }
    // Moves the node to the head of the list the flag names.
    void refile(Node* node, bool unused) {
        unlink(node);
        node->inUnusedList = unused;
        listOf(node).pushFront(node);
    }
    void setWeight(Node* node, std::int32_t weight) {
        totalWeight_ += weight - static_cast<std::int32_t>(node->recordedSize);
        node->recordedSize = static_cast<std::uint32_t>(weight);
    }
    static std::int32_t weightOf(const Node* node) { return static_cast<std::int32_t>(node->recordedSize); }

    List& unusedList() { return unused_; }
    List& usedList() { return used_; }
    std::int32_t totalWeight() const { return totalWeight_; }

private:
    List unused_;
    List used_;
    std::int32_t totalWeight_ = 0;
};

}  // namespace engine
