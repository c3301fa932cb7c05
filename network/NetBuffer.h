#pragma once
// A fixed byte ring. Reads hand out the next bytes (a pointer into the ring when contiguous,
// else a copy in the caller's scratch); reservations claim contiguous room at the tail.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace engine::net {

class CNetBuffer {
public:
    static constexpr size_t kSocketRingSize = 655360;

    explicit CNetBuffer(size_t capacity = kSocketRingSize);

    // The next n bytes, released; null when fewer are held (or n exceeds the ring, id 1; or a
    // wrapped read has no scratch, id 3).
    const uint8_t* Read(size_t n, uint8_t* scratch);
    // n contiguous bytes at the tail, counted as held; null without room (id 5 or 6).
    uint8_t* Reserve(size_t n);
    // Gives back the last n bytes reserved.
    void Unreserve(size_t n);
    // Contiguous free bytes at the tail.
    size_t FreeTail() const;
    // Copies every held byte out (in order) and empties the ring.
    size_t TakeAll(uint8_t* dest);

    void Clear() { head_ = size_ = 0; }
    size_t capacity() const { return capacity_; }
    size_t size() const { return size_; }

private:
    size_t tail() const { return (head_ + size_) % capacity_; }

    size_t capacity_;
    std::unique_ptr<uint8_t[]> data_;
    size_t head_ = 0;
    size_t size_ = 0;
};

}  // namespace engine::net
