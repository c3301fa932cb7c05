#pragma once
// The ZNet library's map from 32-bit ids to pointers (sessions, sockets): power-of-two buckets
// masked by the id, nodes from a pool allocated up front, iteration newest first.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZNet {

class ZNetIdMap {
public:
    ZNetIdMap() = default;
    ZNetIdMap(const ZNetIdMap&) = delete;
    ZNetIdMap& operator=(const ZNetIdMap&) = delete;
    ~ZNetIdMap() { Clear(); }

    // Buckets: the smallest power of two not below hashSize, at least 2; poolSize nodes.
    void Init(uint32_t hashSize, uint32_t poolSize, const char* name);
    // An id already present gets the new pointer.
    void Insert(uint32_t id, void* value);
    void* Find(uint32_t id) const;
    bool Erase(uint32_t id);
    void Clear();

    size_t Count() const { return m_count; }
    size_t BucketCount() const { return m_buckets.size(); }
    const std::string& Name() const { return m_name; }

    // Calls f(id, value) newest first; f must not change the map.
    template <typename F>
    void ForEach(F&& f) const {
        for (const Node* node = m_newest; node; node = node->older) f(node->id, node->value);
    }

private:
    struct Node {
        uint32_t id = 0;
        void* value = nullptr;
        Node* bucketPrev = nullptr;  // circular within the bucket
        Node* bucketNext = nullptr;
        Node* newer = nullptr;
        Node* older = nullptr;
        bool pooled = false;
    };

    Node* findNode(uint32_t id) const;
    Node* take();
    void give(Node* node);

    std::vector<Node*> m_buckets;
    std::unique_ptr<Node[]> m_pool;
    Node* m_free = nullptr;  // linked through older
    Node* m_newest = nullptr;
    size_t m_count = 0;
    std::string m_name;
};

}  // namespace ZNet
