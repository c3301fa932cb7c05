/*
 * Pins down the growth and reference rules of Vector, the rounding of the aligned allocator and
 * the bucket chains of HashIndex. appendRaw stores a pointer without retaining it, whereas a copy
 * retains each item and a destroyed array releases what it holds. Tests that store stack or static
 * Ref objects therefore empty the array before its destructor runs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/base/AlignedAlloc.h"
#include "engine/base/DeleteQueue.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/HashIndex.h"
#include "engine/base/Vector.h"
#include "tests/engine/base/TrackedRef.h"

using namespace engine;
using enginetest::TrackedRef;

namespace {

// Notes the capacity after the first append and after each change. The same item is stored every
// time, and the array is emptied at the end so that its destructor has nothing to release.
std::vector<int> capacitiesWhileAppending(Vector& array, int appends) {
    std::vector<int> capacities;
    static Ref item;  // never released: the array does not retain what appendRaw stores
    for (int i = 0; i < appends; ++i) {
        EXPECT_EQ(array.appendRaw(&item), i);
        if (capacities.empty() || capacities.back() != array.capacity())
            capacities.push_back(array.capacity());
    }
    array.freeStorage();
    return capacities;
}

}  // namespace

// Every growth is a multiple of the step 6, and the multiple rises with the size: 18 to 24 adds 6,
// 24 to 36 adds 12, 48 to 66 adds 18.
TEST(Vector, GrowsInStepsOfItsStep) {
    Vector array;
    EXPECT_EQ(capacitiesWhileAppending(array, 100),
              (std::vector<int>{6, 12, 18, 24, 36, 48, 66, 84, 108}));
}

TEST(Vector, StepZeroCountsAsSixAndAFirstReservationOfFourGrowsToSix) {
    Vector zeroStep(0);
    EXPECT_EQ(capacitiesWhileAppending(zeroStep, 7), (std::vector<int>{6, 12}));

    Vector reserved;
    ASSERT_TRUE(reserved.reserve(4));
    // The fifth append moves 4 to 6, not to 10, so growth lands on a multiple of the step.
    EXPECT_EQ(capacitiesWhileAppending(reserved, 5), (std::vector<int>{4, 6}));
}

TEST(Vector, EraseOutsideTheItemsChangesNothingAndInsideMovesLaterItemsDown) {
    Ref a, b, c;
    Vector array;
    array.appendRaw(&a);
    array.appendRaw(&b);
    array.appendRaw(&c);
    EXPECT_FALSE(array.erase(-1));
    // Index 3 is one past the last of three items.
    EXPECT_FALSE(array.erase(3));
    EXPECT_EQ(array.size(), 3);
    EXPECT_TRUE(array.erase(0));
    ASSERT_EQ(array.size(), 2);
    EXPECT_EQ(array.at(0), &b);
    EXPECT_EQ(array.at(1), &c);
    array.freeStorage();
}

TEST(Vector, ReserveBelowTheCountDropsTheTailAndZeroFreesEverything) {
    Ref a, b, c;
    Vector array;
    for (Ref* item : {&a, &b, &c}) array.appendRaw(item);
    // Reserving less than the count shrinks the array: c is dropped, and a and b stay.
    ASSERT_TRUE(array.reserve(2));
    EXPECT_EQ(array.size(), 2);
    EXPECT_EQ(array.capacity(), 2);
    EXPECT_EQ(array.at(1), &b);
    array.reserve(0);
    EXPECT_EQ(array.size(), 0);
    EXPECT_EQ(array.capacity(), 0);
    EXPECT_EQ(array.begin(), nullptr);
}

TEST(Vector, CopyRetainsTheItemsAndClearReleasesThem) {
    bool destroyed = false;
    auto* item = new TrackedRef(&destroyed);
    {
        Vector array(4);
        array.setFlag(1);
        array.appendRaw(item);  // takes over the creation reference
        Vector copy(array);
        // One reference is the creation reference the first array took over, the other was added
        // by the copy.
        EXPECT_EQ(item->getReferenceCount(), 2);
        EXPECT_EQ(copy.step(), 4);
        EXPECT_EQ(copy.flag(), 1);
        EXPECT_EQ(copy.capacity(), array.capacity());
        EXPECT_EQ(copy.at(0), item);
    }
    // The count can still be read at zero because the object waits in the delete queue; after the
    // purge it is gone.
    EXPECT_EQ(item->getReferenceCount(), 0);
    getDeleteQueue().purge();
    EXPECT_TRUE(destroyed);
}

TEST(AlignedAlloc, RoundsUpToSixteenBytesAndZeroBytesGiveNull) {
    EXPECT_EQ(alignedMalloc(0), nullptr);
    EXPECT_EQ(alignedCalloc(0), nullptr);
    EXPECT_EQ(alignedBlockSize(17), 32u);
    EXPECT_EQ(alignedBlockSize(16), 16u);
    EXPECT_EQ(alignedBlockSize(1), 16u);

    void* block = alignedMalloc(17);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    std::memset(block, 0xAB, 32);  // the whole rounded block is usable
    alignedFree(block);
    alignedFree(nullptr);
}

TEST(AlignedAlloc, CallocZeroesTheRequestedBytes) {
    auto* bytes = static_cast<unsigned char*>(alignedCalloc(40));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(bytes[i], 0) << i;
    alignedFree(bytes);
}

TEST(AlignedAlloc, ImpossibleSizeFailsWithNull) {
    // Rounding this size up to a multiple of 16 would pass the largest size_t and wrap to a tiny
    // number, so the overflow has to be caught.
    EXPECT_EQ(alignedMalloc(SIZE_MAX - 4), nullptr);
}

namespace {

// Positions of the items whose key is `key`, following the chain.
std::vector<int> lookup(const HashIndex& index, const std::vector<int>& keys, int key) {
    // A chain links positions of a whole bucket, so each one is checked against the caller's keys;
    // -1 ends the chain.
    std::vector<int> found;
    for (int position = index.first(key); position != -1; position = index.next(position))
        if (keys[static_cast<std::size_t>(position)] == key) found.push_back(position);
    return found;
}

}  // namespace

TEST(HashIndex, LookupBeforeAnyAddAnswersNoneWithoutAllocating) {
    HashIndex index(16, 4);
    EXPECT_FALSE(index.isAllocated());
    EXPECT_EQ(index.first(12345), -1);
    EXPECT_EQ(index.next(3), -1);
}

TEST(HashIndex, CollidingKeysChainAndTheIndexGrowsByGranularity) {
    HashIndex index(4, 2);
    // 1, 5 and 9 share a bucket with a hash size of 4.
    const std::vector<int> keys = {1, 5, 2, 9, 1};
    for (std::size_t i = 0; i < keys.size(); ++i) index.add(keys[i], static_cast<int>(i));
    EXPECT_TRUE(index.isAllocated());
    EXPECT_EQ(index.indexSize(), HashIndex::kDefaultGranularity);
    // The latest addition stands first in the chain, so position 4 comes before 0.
    EXPECT_EQ(lookup(index, keys, 1), (std::vector<int>{4, 0}));
    EXPECT_EQ(lookup(index, keys, 9), std::vector<int>{3});
    EXPECT_EQ(lookup(index, keys, 2), std::vector<int>{2});
    // 13 falls into the same bucket as 1, 5 and 9, so the chain is walked and each position is
    // rejected by its key.
    EXPECT_TRUE(lookup(index, keys, 13).empty());

    index.free();
    EXPECT_EQ(index.first(1), -1);
}
