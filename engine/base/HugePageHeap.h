#pragma once
// Blocks for objects that every frame walks by the thousand (the scene's nodes and 3D meshes, their
// render-thread twins and the twins' vertex copies), carved from 2 MiB regions that the kernel is asked to back with huge pages.
// Spread over ordinary 4 KiB pages among other objects, ten thousand twins cost a TLB miss or
// two each per walk, which was most of the render thread's own time in a frame of sprites.
// Blocks are 64-byte aligned and rounded up to 64 bytes; a freed block is kept for the next one
// of its size and the regions are never given back. Larger or more aligned blocks, and every
// block under AddressSanitizer (which must see each one), come from the ordinary heap. Any thread.
#include <cstddef>
#include <new>

namespace engine {

inline constexpr std::size_t kHugePageBlockAlignment = 64;
inline constexpr std::size_t kHugePageLargestBlock = 4096;

// Null when no memory is left.
void* hugePageAllocate(std::size_t size, std::size_t alignment = kHugePageBlockAlignment) noexcept;
// size and alignment as given to hugePageAllocate. Accepts null.
void hugePageFree(void* block, std::size_t size, std::size_t alignment = kHugePageBlockAlignment) noexcept;

// Base of a class whose objects live on the huge-page heap.
struct HugePageObject {
    static void* operator new(std::size_t size) { return orThrow(hugePageAllocate(size)); }
    static void* operator new(std::size_t size, std::align_val_t alignment) {
        return orThrow(hugePageAllocate(size, static_cast<std::size_t>(alignment)));
    }
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return hugePageAllocate(size); }
    static void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
        return hugePageAllocate(size, static_cast<std::size_t>(alignment));
    }
    static void operator delete(void* block, std::size_t size) noexcept { hugePageFree(block, size); }
    static void operator delete(void* block, std::size_t size, std::align_val_t alignment) noexcept {
        hugePageFree(block, size, static_cast<std::size_t>(alignment));
    }

private:
    static void* orThrow(void* block) {
        if (!block) throw std::bad_alloc();
        return block;
    }
};

}  // namespace engine
