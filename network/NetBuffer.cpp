/*
 * Keeps bytes in a ring where head_ marks the oldest and size_ the count held. Writers claim room
 * with Reserve and return the unused part with Unreserve before anyone reads; Read and TakeAll
 * consume from the head.
 */
#include "network/NetBuffer.h"

#include <algorithm>
#include <cstring>

#include "network/NetLog.h"

namespace engine::net {

CNetBuffer::CNetBuffer(size_t capacity) : capacity_(capacity), data_(new uint8_t[capacity]) {}

const uint8_t* CNetBuffer::Read(size_t n, uint8_t* scratch) {
    if (n > capacity_) {
        netErrorId(1, ":(%d, %d, %d)", static_cast<int>(head_), static_cast<int>(size_), static_cast<int>(n));
        return nullptr;
    }
    if (n > size_) return nullptr;
    const uint8_t* result = nullptr;
    if (head_ + n <= capacity_) {
        result = data_.get() + head_;
    } else {
        if (!scratch) {
            netErrorId(3, ":(%d, %d, %d)", static_cast<int>(head_), static_cast<int>(size_), static_cast<int>(n));
            return nullptr;
        }
        // With capacity 10 and head 8, reading 4 copies 2 bytes from the end and 2 from the start.
        const size_t first = capacity_ - head_;
        std::memcpy(scratch, data_.get() + head_, first);
        std::memcpy(scratch + first, data_.get(), n - first);
        result = scratch;
    }
    head_ = (head_ + n) % capacity_;
    size_ -= n;
    // An empty ring restarts at 0, giving the next Reserve the longest contiguous run.
    if (size_ == 0) head_ = 0;
    return result;
}

size_t CNetBuffer::FreeTail() const {
    const size_t end = tail();
    // Full and empty both put the tail on the head; only size_ tells them apart.
    if (size_ == capacity_) return 0;
    return end >= head_ ? capacity_ - end : head_ - end;
}

uint8_t* CNetBuffer::Reserve(size_t n) {
    const size_t end = tail();
    // Room is never split: capacity 10, head 4, size 3 refuses 4 bytes although 7 are free.
    if (size_ == capacity_ || (end >= head_ && size_ < capacity_ && capacity_ - end < n)) {
        netErrorId(5, ":(%d, %d, %d)", static_cast<int>(head_), static_cast<int>(size_), static_cast<int>(n));
        return nullptr;
    }
    if (end < head_ && head_ - end < n) {
        netErrorId(6, ":(%d, %d, %d)", static_cast<int>(head_), static_cast<int>(size_), static_cast<int>(n));
        return nullptr;
    }
    size_ += n;
    return data_.get() + end;
}

void CNetBuffer::Unreserve(size_t n) {
    if (n > size_) {
        netErrorId(4, "%s", "");
        n = size_;
    }
    size_ -= n;
    if (size_ == 0) head_ = 0;
}

size_t CNetBuffer::TakeAll(uint8_t* dest) {
    const size_t held = size_;
    const size_t first = std::min(held, capacity_ - head_);
    // dest must hold size() bytes; the second copy is empty unless the data wraps.
    std::memcpy(dest, data_.get() + head_, first);
    std::memcpy(dest + first, data_.get(), held - first);
    Clear();
    return held;
}

}  // namespace engine::net
