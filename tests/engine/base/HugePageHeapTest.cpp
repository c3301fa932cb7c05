// The huge-page heap: aligned blocks that never overlap, from one thread or several, and the
// class-level new and delete of objects that live on it.
#include "engine/base/HugePageHeap.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

// Null also passes this check, since its address leaves no remainder, so a caller whose block
// might be null has to test for that separately.
bool aligned64(const void* block) { return reinterpret_cast<std::uintptr_t>(block) % 64 == 0; }

// All 27 blocks, three rounds of nine sizes, stay live together and are checked only after the
// last one is filled, so a later block that overlaps an earlier one shows up as a wrong byte. The
// fills run from 1 to 27, so no two blocks share a value.
TEST(HugePageHeap, BlocksOfEverySizeAreAlignedAndKeepTheirBytes) {
    // Sizes inside the pooled range, at its class edges, and past it.
    const std::size_t sizes[] = {0, 1, 63, 64, 65, 700, kHugePageLargestBlock, kHugePageLargestBlock + 1, 100000};
    struct Block {
        std::uint8_t* bytes;
        std::size_t size;
        std::uint8_t fill;
    };
    std::vector<Block> blocks;
    std::uint8_t fill = 1;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t size : sizes) {
            auto* bytes = static_cast<std::uint8_t*>(hugePageAllocate(size));
            ASSERT_NE(bytes, nullptr) << size;
            EXPECT_TRUE(aligned64(bytes)) << size;
            // A request for 0 bytes must still give a block with one writable byte. It is recorded
            // as size 1 and given back as 1, so the test relies on the heap treating both sizes
            // alike.
            const std::size_t used = size ? size : 1;
            std::memset(bytes, fill, used);
            blocks.push_back({bytes, used, fill++});
        }
    }
    // Every block still holds its own fill: none overlaps another.
    for (const Block& block : blocks) {
        for (std::size_t i = 0; i < block.size; ++i) {
            if (block.bytes[i] != block.fill) {
                ADD_FAILURE() << "block of " << block.size << " bytes overwritten at " << i;
                break;
            }
        }
    }
    for (const Block& block : blocks) hugePageFree(block.bytes, block.size);
    // Blocks given back are handed out again whole.
    auto* again = static_cast<std::uint8_t*>(hugePageAllocate(700));
    ASSERT_NE(again, nullptr);
    std::memset(again, 0xAB, 700);
    hugePageFree(again, 700);
    hugePageFree(nullptr, 64);
}

TEST(HugePageHeap, ThreadsNeverShareALiveBlock) {
    constexpr int kThreads = 4, kBlocks = 2000;
    std::vector<std::thread> threads;
    // Each thread counts in its own element and the vector never grows, so no lock is needed; the
    // counts are read only after the joins.
    std::vector<int> damaged(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &damaged] {
            std::vector<std::uint32_t*> mine;
            for (int round = 0; round < 3; ++round) {
                for (int i = 0; i < kBlocks; ++i) {
                    auto* block = static_cast<std::uint32_t*>(hugePageAllocate(128));
                    // 32 values of 4 bytes fill the 128-byte block. Block 5 of thread 2 holds
                    // 2000005 throughout; because i stays below 1000000, no two threads write the
                    // same value.
                    for (int k = 0; k < 32; ++k) block[k] = static_cast<std::uint32_t>(t * 1000000 + i);
                    mine.push_back(block);
                }
                for (std::size_t i = 0; i < mine.size(); ++i)
                    for (int k = 0; k < 32; ++k)
                        if (mine[i][k] != static_cast<std::uint32_t>(t * 1000000 + static_cast<int>(i))) ++damaged[t];
                // Freeing between rounds lets the next round draw on returned blocks while other
                // threads are still allocating.
                for (std::uint32_t* block : mine) hugePageFree(block, 128);
                mine.clear();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(damaged, std::vector<int>(kThreads, 0));
}

// An over-aligned class, as twins holding a triangles command are, and one of plain alignment.
struct alignas(64) WideObject : HugePageObject {
    // Being virtual, it lets a delete through this type run the derived destructor and choose
    // operator delete for the object's real type.
    virtual ~WideObject() = default;
    char bytes[300] = {};
};
struct DerivedWideObject : WideObject {
    ~DerivedWideObject() override { ++destroyed; }
    // Shared by the whole program, so the test resets it before counting.
    static inline int destroyed = 0;
    char more[500] = {};
};
struct PlainObject : HugePageObject {
    int value = 7;
};

TEST(HugePageHeap, ObjectsAreMadeAndDeletedThroughTheirBase) {
    DerivedWideObject::destroyed = 0;
    std::vector<std::unique_ptr<WideObject>> objects;
    for (int i = 0; i < 100; ++i) {
        // Odd indexes make the derived type, which gives 50 of the 100 and the destructor count
        // expected below.
        objects.push_back(i % 2 ? std::make_unique<DerivedWideObject>() : std::make_unique<WideObject>());
        EXPECT_TRUE(aligned64(objects.back().get()));
        std::memset(objects.back()->bytes, i, sizeof objects.back()->bytes);
    }
    for (int i = 0; i < 100; ++i) EXPECT_EQ(objects[static_cast<std::size_t>(i)]->bytes[299], static_cast<char>(i));
    objects.clear();
    EXPECT_EQ(DerivedWideObject::destroyed, 50);
    auto plain = std::make_unique<PlainObject>();
    // The type itself needs far less than 64-byte alignment, so this result comes from the heap.
    EXPECT_TRUE(aligned64(plain.get()));
    EXPECT_EQ(plain->value, 7);
}

}  // namespace
}  // namespace engine
