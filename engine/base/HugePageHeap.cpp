/*
 * Serves small blocks from per-size free lists first and otherwise by advancing a pointer through
 * the current 2 MiB region, mapping a new one when it runs short. One mutex guards lists and
 * region, and the lists are threaded through the freed blocks themselves. Nothing marks a block's
 * origin, so hugePageFree repeats the decision of hugePageAllocate from size and alignment, which
 * must be the same in both calls.
 */
#include "engine/base/HugePageHeap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace engine {

namespace {

constexpr std::size_t kRegionBytes = std::size_t(2) << 20;
// One class per multiple of 64 bytes: 64 classes, for 64 to 4096.
constexpr std::size_t kClasses = kHugePageLargestBlock / kHugePageBlockAlignment;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooling = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif
#else
constexpr bool kPooling = true;
#endif

struct FreeBlock {
    FreeBlock* next;
};

struct Heap {
    std::mutex mutex;
    FreeBlock* freeLists[kClasses] = {};
    char* next = nullptr;
    char* end = nullptr;
};

// Never destroyed: twins may be freed after static destructors ran.
Heap& heap() {
    static Heap* instance = new Heap();
    return *instance;
}

bool pooled(std::size_t size, std::size_t alignment) {
    return kPooling && size <= kHugePageLargestBlock && alignment <= kHugePageBlockAlignment;
}

// Ordinary blocks keep at least the pool's alignment, so callers see one rule.
std::align_val_t ordinaryAlignment(std::size_t alignment) {
    return std::align_val_t(std::max(alignment, kHugePageBlockAlignment));
}

// A 2 MiB-aligned region (huge pages need it), or null. The advice may be refused: the region
// then works on ordinary pages.
char* mapRegion() {
    // Twice the size is mapped so that an aligned region fits wherever the kernel puts it. With
    // start 1 MiB past a boundary, the first and the last 1 MiB are unmapped again and the 2 MiB
    // between are kept.
    void* raw = mmap(nullptr, 2 * kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kRegionBytes - 1) & ~(kRegionBytes - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t tail = aligned + kRegionBytes;
    if (start + 2 * kRegionBytes > tail) munmap(reinterpret_cast<void*>(tail), start + 2 * kRegionBytes - tail);
    madvise(reinterpret_cast<void*>(aligned), kRegionBytes, MADV_HUGEPAGE);
    return reinterpret_cast<char*>(aligned);
}

}  // namespace

void* hugePageAllocate(std::size_t size, std::size_t alignment) noexcept {
    if (size == 0) size = 1;
    if (!pooled(size, alignment)) return ::operator new(size, ordinaryAlignment(alignment), std::nothrow);
    // Size 64 gives class 0 and 64 bytes, size 65 class 1 and 128 bytes.
    const std::size_t sizeClass = (size - 1) / kHugePageBlockAlignment;
    const std::size_t bytes = (sizeClass + 1) * kHugePageBlockAlignment;
    Heap& h = heap();
    std::lock_guard<std::mutex> lock(h.mutex);
    if (FreeBlock* block = h.freeLists[sizeClass]) {
        h.freeLists[sizeClass] = block->next;
        return block;
    }
    // At first both pointers are null, so the first block maps a region.
    if (static_cast<std::size_t>(h.end - h.next) < bytes) {
        // The rest of the old region (less than one largest block) stays unused.
        char* region = mapRegion();
        if (!region) return nullptr;
        h.next = region;
        h.end = region + kRegionBytes;
    }
    void* block = h.next;
    h.next += bytes;
    return block;
}

void hugePageFree(void* block, std::size_t size, std::size_t alignment) noexcept {
    if (!block) return;
    if (size == 0) size = 1;
    if (!pooled(size, alignment)) {
        ::operator delete(block, ordinaryAlignment(alignment));
        return;
    }
    const std::size_t sizeClass = (size - 1) / kHugePageBlockAlignment;
    Heap& h = heap();
    std::lock_guard<std::mutex> lock(h.mutex);
    // The link overwrites the block's first bytes; the smallest block, 64 bytes, has room for it.
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = h.freeLists[sizeClass];
    h.freeLists[sizeClass] = freed;
}

}  // namespace engine
