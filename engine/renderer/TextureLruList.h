#pragma once
// Byte-size least-recently-used bookkeeping for items that a cache holds: an "unused" list of
// items only the cache still holds and a "used" list of items others hold too, each front =
// most recently moved. The items' own retain and release keep their entries in step; once per
// frame the cache takes victims from the back of the unused list until the total is below
// the maximum. Totals saturate at their bounds instead of wrapping.
//
// Traits<T> supplies: static std::uint32_t byteSize(const T&) (0 while not loaded),
// static int referenceCount(const T&), static bool isLoaded(const T&).
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

template <class T>
struct DoubleLinkedListNode {
    void* owner = nullptr;
    DoubleLinkedListNode* previous = nullptr;
    DoubleLinkedListNode* next = nullptr;
    T* item = nullptr;
    std::uint32_t recordedSize = 0;
    bool inUnusedList = false;
};

inline std::uint64_t saturatingSubtract(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

// List byte totals count the entries' recorded sizes, so they always match what they hold.
template <class T>
class DoubleLinkedListSimple {
public:
    using Node = DoubleLinkedListNode<T>;

    // Ignored for a null entry or one already linked.
    void pushFront(Node* node) {
        if (!node || isLinked(node)) return;
        node->next = front_;
        if (front_) front_->previous = node;
        front_ = node;
        if (!back_) back_ = node;
        ++count_;
        bytes_ += node->recordedSize;
    }
    // Ignored when the entry is not linked (callers pick the list that holds it).
    void unlink(Node* node) {
        if (!node || !isLinked(node)) return;
        (node->previous ? node->previous->next : front_) = node->next;
        (node->next ? node->next->previous : back_) = node->previous;
        node->previous = node->next = nullptr;
        --count_;
        bytes_ = saturatingSubtract(bytes_, node->recordedSize);
    }
    bool isLinked(const Node* node) const { return node->previous || node->next || front_ == node; }
    Node* front() const { return front_; }
    Node* back() const { return back_; }
    int count() const { return count_; }
    std::uint64_t bytes() const { return bytes_; }
    bool empty() const { return front_ == nullptr; }

private:
    Node* front_ = nullptr;
    Node* back_ = nullptr;
    int count_ = 0;
    std::uint64_t bytes_ = 0;
};

template <class T, class Traits>
class DoubleLinkedList {
public:
    using Node = DoubleLinkedListNode<T>;
    using List = DoubleLinkedListSimple<T>;

    explicit DoubleLinkedList(std::uint32_t maxSize) : maxSize_(maxSize) {}
    DoubleLinkedList(const DoubleLinkedList&) = delete;
    DoubleLinkedList& operator=(const DoubleLinkedList&) = delete;
    // Entries go, the items stay (they lose their entries).
    virtual ~DoubleLinkedList() { clear(); }

    // Every entry goes (the used list first) without touching the items.
    void clear() {
        for (List* list : {&used_, &unused_}) {
            while (Node* node = list->back()) {
                list->unlink(node);
                nodes_.erase(node->item);
                delete node;
            }
        }
        for (auto& [item, node] : nodes_) delete node;
        nodes_.clear();
        totalSize_ = 0;
    }

    Node* findNode(const T* item) const {
        const auto it = nodes_.find(const_cast<T*>(item));
        return it == nodes_.end() ? nullptr : it->second;
    }
    // A new entry joins the unused list when only the cache holds the item, else the used one.
    Node* getOrCreateNode(T* item) {
        if (!item) return nullptr;
        if (Node* node = findNode(item)) return node;
        auto* node = new Node{this, nullptr, nullptr, item, 0, Traits::referenceCount(*item) == 1};
        nodes_[item] = node;
        (node->inUnusedList ? unused_ : used_).pushFront(node);
        return node;
    }
    // 1 unused list, 2 used list, 0 unlinked.
    int membership(const Node* node) const {
        const bool linked = node->previous || node->next || unused_.front() == node || used_.front() == node;
        if (!linked) return 0;
        return node->inUnusedList ? 1 : 2;
    }
    // The list holding the entry is corrected along with the total.
    void recordSize(Node* node) {
        List* holder = listOf(node);
        if (holder) holder->unlink(node);
        totalSize_ = saturatingSubtract(totalSize_, node->recordedSize);
        node->recordedSize = Traits::byteSize(*node->item);
        totalSize_ += node->recordedSize;
        if (holder) holder->pushFront(node);
    }

    // Hooks of the item's retain and release, before its count changes.
    void itemReleasing(T* item) {
        Node* node = findNode(item);
        if (!node) return;
        const int count = Traits::referenceCount(*item);
        if (count == 1) {
            removeNode(node);
        } else {
            moveToFront(node, count == 2);
        }
    }
    void itemRetaining(T* item) {
        Node* node = findNode(item);
        if (node && Traits::referenceCount(*item) == 1) moveToFront(node, false);
    }
    // The item became loaded: its size is recorded again.
    void itemLoaded(T* item) {
        if (Node* node = findNode(item)) recordSize(node);
    }

    // Drops the entry of an item the cache no longer holds, without touching the item.
    void forget(const T* item) {
        if (Node* node = findNode(item)) removeNode(node);
    }
    // Moves the entry to the list its item's count belongs to, when it is in the other one.
    void recount(T* item) {
        Node* node = findNode(item);
        if (!node) return;
        const bool unused = Traits::referenceCount(*item) == 1;
        if (membership(node) != (unused ? 1 : 2)) moveToFront(node, unused);
    }

    // Items that only the cache holds, longest unused first, until the total is below the
    // maximum. Items someone took again move to the used list; unloaded ones stay unlinked.
    std::vector<T*> collectVictims() {
        std::vector<T*> victims;
        if (maxSize_ > totalSize_) return victims;
        std::uint64_t freed = 0;
        while (!unused_.empty() && maxSize_ <= saturatingSubtract(totalSize_, freed)) {
            Node* node = unused_.back();
            unused_.unlink(node);
            const std::uint32_t size = Traits::byteSize(*node->item);
            if (!Traits::isLoaded(*node->item) || size == 0) continue;
            if (Traits::referenceCount(*node->item) == 1) {
                freed += size;
                victims.push_back(node->item);
            } else {
                node->inUnusedList = false;
                used_.pushFront(node);
            }
        }
        return victims;
    }

    // The sum of recorded sizes; reports each entry whose recorded size is stale.
    template <class Report>
    std::uint64_t getCurrentSize(Report report) const {
        std::uint64_t sum = 0;
        for (const List* list : {&unused_, &used_}) {
            for (const Node* node = list->front(); node; node = node->next) {
                if (node->recordedSize != Traits::byteSize(*node->item)) report(*node->item);
                sum += node->recordedSize;
            }
        }
        return sum;
    }

    std::uint32_t getMaxSize() const { return maxSize_; }
    void setMaxSize(std::uint32_t bytes) { maxSize_ = bytes; }
    std::uint64_t getTotalSize() const { return totalSize_; }
    const List& unusedList() const { return unused_; }
    const List& usedList() const { return used_; }

private:
    List* listOf(const Node* node) {
        switch (membership(node)) {
            case 1: return &unused_;
            case 2: return &used_;
            default: return nullptr;
        }
    }
    void moveToFront(Node* node, bool unused) {
        if (List* holder = listOf(node)) holder->unlink(node);
        node->inUnusedList = unused;
        (unused ? unused_ : used_).pushFront(node);
    }
    // The item dies: its recorded bytes leave the total and its entry goes.
    void removeNode(Node* node) {
        totalSize_ = saturatingSubtract(totalSize_, node->recordedSize);
        node->recordedSize = 0;
        if (List* holder = listOf(node)) holder->unlink(node);
        nodes_.erase(node->item);
        delete node;
    }

    List unused_;
    List used_;
    std::uint32_t maxSize_;
    std::uint64_t totalSize_ = 0;
    std::unordered_map<T*, Node*> nodes_;
};

}  // namespace engine
