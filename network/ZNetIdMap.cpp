/*
 * Keeps each node on two lists: a circular ring per bucket for lookup, and a newest-to-oldest
 * chain for iteration and clearing. Nodes come from the free list while it lasts, then from the
 * heap, and the pooled flag tells give where to return them. The stored pointers are not owned.
 */
#include "network/ZNetIdMap.h"

namespace ZNet {

void ZNetIdMap::Init(uint32_t hashSize, uint32_t poolSize, const char* name) {
    // Must come before the pool is replaced, since linked nodes may live in it.
    Clear();
    // A hashSize of 5 gives 8 buckets, so the mask is 7 and ids 3 and 11 share a bucket.
    size_t buckets = 2;
    while (buckets < hashSize) buckets *= 2;
    m_buckets.assign(buckets, nullptr);
    m_pool.reset(poolSize ? new Node[poolSize] : nullptr);
    m_free = nullptr;
    for (uint32_t i = 0; i < poolSize; ++i) {
        m_pool[i].pooled = true;
        m_pool[i].older = m_free;
        m_free = &m_pool[i];
    }
    m_name = std::string(name ? name : "").substr(0, 100);
}

ZNetIdMap::Node* ZNetIdMap::findNode(uint32_t id) const {
    if (m_buckets.empty()) return nullptr;
    Node* const first = m_buckets[id & (m_buckets.size() - 1)];
    for (Node* node = first; node;) {
        if (node->id == id) return node;
        node = node->bucketNext;
        // Back at the first node: the whole ring has been searched.
        if (node == first) break;
    }
    return nullptr;
}

ZNetIdMap::Node* ZNetIdMap::take() {
    if (!m_free) return new Node;
    Node* node = m_free;
    m_free = node->older;
    return node;
}

void ZNetIdMap::give(Node* node) {
    if (!node->pooled) {
        delete node;
        return;
    }
    *node = Node{};
    node->pooled = true;
    node->older = m_free;
    m_free = node;
}

void ZNetIdMap::Insert(uint32_t id, void* value) {
    // Without a prior Init the map gets two buckets and no pool.
    if (m_buckets.empty()) Init(2, 0, m_name.c_str());
    if (Node* existing = findNode(id)) {
        existing->value = value;
        return;
    }
    Node* node = take();
    node->id = id;
    node->value = value;
    Node*& first = m_buckets[id & (m_buckets.size() - 1)];
    if (first) {
        node->bucketNext = first;
        node->bucketPrev = first->bucketPrev;
        first->bucketPrev->bucketNext = node;
        first->bucketPrev = node;
    } else {
        node->bucketNext = node->bucketPrev = node;
        first = node;
    }
    node->older = m_newest;
    if (m_newest) m_newest->newer = node;
    m_newest = node;
    ++m_count;
}

void* ZNetIdMap::Find(uint32_t id) const {
    const Node* node = findNode(id);
    return node ? node->value : nullptr;
}

bool ZNetIdMap::Erase(uint32_t id) {
    Node* node = findNode(id);
    if (!node) return false;
    Node*& first = m_buckets[id & (m_buckets.size() - 1)];
    if (node->bucketNext == node) {
        first = nullptr;
    } else {
        node->bucketPrev->bucketNext = node->bucketNext;
        node->bucketNext->bucketPrev = node->bucketPrev;
        if (first == node) first = node->bucketNext;
    }
    if (node->newer)
        node->newer->older = node->older;
    else
        m_newest = node->older;
    if (node->older) node->older->newer = node->newer;
    // The node is off both lists by now; give deletes or resets it.
    give(node);
    --m_count;
    return true;
}

void ZNetIdMap::Clear() {
    while (m_newest) Erase(m_newest->id);
}

}  // namespace ZNet
