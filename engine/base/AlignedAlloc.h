#pragma once
// 16-byte aligned blocks whose size is rounded up to a multiple of 16.
#include <cstddef>

namespace engine {

inline constexpr std::size_t kAllocAlignment = 16;

// The size of the block alignedMalloc gives for n bytes.
constexpr std::size_t alignedBlockSize(std::size_t n) {
    return (n + kAllocAlignment - 1) & ~(kAllocAlignment - 1);
}

// Null for 0 bytes; on failure logs "aligned_malloc failed!!" and answers null.
void* alignedMalloc(std::size_t n);
// As alignedMalloc, with the first n bytes zeroed.
void* alignedCalloc(std::size_t n);
// Accepts null.
void alignedFree(void* p);

}  // namespace engine
