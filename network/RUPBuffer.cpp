/*
 * Queues stream bytes in a singly linked list of blocks, each a small header with its data
 * directly behind it in one allocation. Writes go to the last block and open a new one when the
 * bytes do not fit. Reads either copy from the front with PopLen or detach a whole block with
 * PopUse, which the caller then holds until FreeUse. The unread and total counters move with these
 * calls, and released blocks go to a small cache before any are deleted.
 */
#include "network/RUPBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "network/ZNetLog.h"

namespace ZNet {
namespace {
constexpr uint32_t kGuard = 0x4044484Du;  // "MHD@"
}

CRUPBuffer::CRUPBuffer(uint32_t blockSize) : m_blockSize(blockSize ? blockSize : 32768u) {}

CRUPBuffer::~CRUPBuffer() {
    while (Block* block = m_first) {
        m_first = block->next;
        ::operator delete(block);
    }
    for (int i = 0; i < m_cached; ++i) ::operator delete(m_cache[i]);
}

CRUPBuffer::Block* CRUPBuffer::newBlock() {
    Block* block = nullptr;
    if (m_cached) {
        block = m_cache[--m_cached];
        if (block->guard != kGuard) Assert("SessionBlock AllocUse data error");
    } else {
        block = static_cast<Block*>(::operator new(sizeof(Block) + m_blockSize));
    }
    *block = Block{kGuard, nullptr, 0, 0};
    if (m_last)
        m_last->next = block;
    else
        m_first = block;
    m_last = block;
    ++m_blockCount;
    return block;
}

uint8_t* CRUPBuffer::AllocUse(uint32_t n) {
    if (n > m_blockSize) {
        Assert("SessionBlock AllocUse data error %d %d", int(n), int(m_blockSize));
        return nullptr;
    }
    // The bytes of one call stay contiguous, so a tail that is too small is left unused: with
    // blocks of 100 and 70 written, a request for 40 opens a new block and 30 bytes stay empty.
    Block* block = m_last && m_blockSize - m_last->write >= n ? m_last : newBlock();
    if (block->write > m_blockSize) {
        Assert("SessionBlock AllocUse cursor error");
        return nullptr;
    }
    uint8_t* room = block->data() + block->write;
    block->write += n;
    m_unread += n;
    m_totalWritten += n;
    m_maxUnread = std::max(m_maxUnread, m_unread);
    return room;
}

void CRUPBuffer::Write(const uint8_t* data, size_t length) {
    while (length) {
        const uint32_t piece = uint32_t(std::min<size_t>(length, m_blockSize));
        std::memcpy(AllocUse(piece), data, piece);
        data += piece;
        length -= piece;
    }
}

CRUPBuffer::Block* CRUPBuffer::PopUse() {
    if (m_blockCount < 0) Assert("SessionBlock PopUse num error");
    Block* block = m_first;
    if (!block) return nullptr;
    if (block->guard != kGuard) {
        Assert("SessionBlock PopUse data error");
        return nullptr;
    }
    m_first = block->next;
    if (!m_first) m_last = nullptr;
    --m_blockCount;
    // The whole rest of the block counts as read here, so the caller must consume every unread
    // byte before FreeUse.
    m_unread -= block->unread();
    m_totalRead += block->unread();
    return block;
}

void CRUPBuffer::release(Block* block) {
    if (m_cached < kCacheLimit)
        m_cache[m_cached++] = block;
    else
        ::operator delete(block);
}

void CRUPBuffer::FreeUse(Block* block) {
    if (!block) return;
    if (block->guard != kGuard) {
        Assert("SessionBlock FreeUse data error %p", static_cast<void*>(block));
        return;
    }
    release(block);
}

int CRUPBuffer::PopLen(uint8_t* output, int n) {
    if (n <= 0 || m_unread < uint64_t(n)) return 0;
    int copied = 0;
    while (copied < n) {
        Block* block = m_first;
        if (!block || block->guard != kGuard) {
            Assert(block ? "SessionBlock PopLen data error2" : "SessionBlock PopLen data error1");
            return 0;
        }
        const uint32_t piece = std::min<uint32_t>(block->unread(), uint32_t(n - copied));
        std::memcpy(output + copied, block->data() + block->read, piece);
        block->read += piece;
        copied += int(piece);
        // A drained last block with room left stays in the list so that AllocUse can go on filling
        // it; it leaves once it is full or has a successor.
        if (block->unread() == 0 && (block->next || block->write == m_blockSize)) {
            m_first = block->next;
            if (!m_first) m_last = nullptr;
            --m_blockCount;
            release(block);
        }
    }
    m_unread -= uint64_t(n);
    m_totalRead += uint64_t(n);
    return n;
}

}  // namespace ZNet
