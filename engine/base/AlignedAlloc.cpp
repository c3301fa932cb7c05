/*
 * Serves aligned heap blocks from the C library, so they go back through std::free.
 */
#include "engine/base/AlignedAlloc.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {

void* alignedMalloc(std::size_t n) {
    if (n == 0) return nullptr;
    const std::size_t size = alignedBlockSize(n);
    // Rounding up wraps for sizes near the maximum; a block smaller than n reveals it.
    void* p = size < n ? nullptr : std::aligned_alloc(kAllocAlignment, size);
    if (!p) logError("aligned_malloc failed!!");
    return p;
}

void* alignedCalloc(std::size_t n) {
    void* p = alignedMalloc(n);
    if (p) std::memset(p, 0, n);
    return p;
}

void alignedFree(void* p) { std::free(p); }

}  // namespace engine
