#pragma once
// A transport session's stream bytes: a list of large blocks written at the end and read from
// the front, emptied blocks recycled through a cache of three.
#include <cstddef>
#include <cstdint>

namespace ZNet {

class CRUPBuffer {
public:
    struct Block {
        uint32_t guard;
        Block* next;
        uint32_t write;
        uint32_t read;
        uint8_t* data() { return reinterpret_cast<uint8_t*>(this + 1); }
        uint32_t unread() const { return write - read; }
    };

    // Blocks of blockSize data bytes (32768 when 0).
    explicit CRUPBuffer(uint32_t blockSize);
    virtual ~CRUPBuffer();
    CRUPBuffer(const CRUPBuffer&) = delete;
    CRUPBuffer& operator=(const CRUPBuffer&) = delete;

    // Room for n more bytes at the end, which count as written; null when n exceeds a block.
    uint8_t* AllocUse(uint32_t n);
    // Appends bytes in pieces of at most one block.
    void Write(const uint8_t* data, size_t length);
    // Unread bytes of the first block (0 when there is none).
    uint32_t FirstLength() const { return m_first ? m_first->unread() : 0; }
    // Takes the first block off the list; hand it back with FreeUse.
    Block* PopUse();
    void FreeUse(Block* block);
    // Copies exactly n bytes out; 0 (and nothing taken) when fewer are unread or n is not positive.
    int PopLen(uint8_t* output, int n);

    uint32_t BlockSize() const { return m_blockSize; }
    int BlockCount() const { return m_blockCount; }
    uint64_t Unread() const { return m_unread; }
    uint64_t MaxUnread() const { return m_maxUnread; }
    uint64_t TotalWritten() const { return m_totalWritten; }
    uint64_t TotalRead() const { return m_totalRead; }

private:
    Block* newBlock();
    void release(Block* block);

    static constexpr int kCacheLimit = 3;
    uint32_t m_blockSize;
    Block* m_first = nullptr;
    Block* m_last = nullptr;
    Block* m_cache[kCacheLimit] = {};
    int m_cached = 0;
    int m_blockCount = 0;
    uint64_t m_unread = 0;
    uint64_t m_maxUnread = 0;
    uint64_t m_totalWritten = 0;
    uint64_t m_totalRead = 0;
};

}  // namespace ZNet
