// The least-recently-used lists: entries following their items' counts, victims in the
// order they became unused, and the bounds of the arithmetic.
#include <gtest/gtest.h>

#include <deque>

#include "engine/renderer/TextureLruList.h"

namespace engine {
namespace {

struct Item {
    int references = 1;
    bool loaded = true;
    std::uint32_t size = 0;
};

struct ItemTraits {
    static std::uint32_t byteSize(const Item& item) { return item.loaded ? item.size : 0; }
    static int referenceCount(const Item& item) { return item.references; }
    static bool isLoaded(const Item& item) { return item.loaded; }
};

using Lru = DoubleLinkedList<Item, ItemTraits>;
constexpr std::uint32_t kMiB4 = 4194304;

// Items that the cache registers as it would: entry, then recorded size.
class LruTest : public ::testing::Test {
protected:
    Item* add(std::uint32_t size, int references = 1) {
        items.push_back({references, true, size});
        Item* item = &items.back();
        lru.recordSize(lru.getOrCreateNode(item));
        return item;
    }
    void retain(Item* item) {
        lru.itemRetaining(item);
        ++item->references;
    }
    void release(Item* item) {
        lru.itemReleasing(item);
        --item->references;
    }
    std::deque<Item> items;
    Lru lru{104857600u};
};

TEST_F(LruTest, AtExactlyTheMaximumTheFirstUnusedItemGoesAndNothingMore) {
    std::vector<Item*> added;
    for (int i = 0; i < 25; ++i) added.push_back(add(kMiB4, 2));
    for (Item* item : added) release(item);  // each becomes unused in this order
    EXPECT_EQ(lru.getTotalSize(), 104857600u);
    EXPECT_EQ(lru.unusedList().count(), 25);

    const std::vector<Item*> victims = lru.collectVictims();
    ASSERT_EQ(victims.size(), 1u);
    EXPECT_EQ(victims[0], added[0]);
    release(victims[0]);  // the cache lets it go: the entry goes with it
    EXPECT_EQ(lru.getTotalSize(), 104857600u - kMiB4);
    EXPECT_TRUE(lru.collectVictims().empty());
}

TEST_F(LruTest, ALimitOfZeroTakesOnlyWhatOnlyTheCacheHolds) {
    Item* cacheOnly = add(100);
    Item* shown = add(200);
    Item* loading = add(0);
    loading->loaded = false;
    retain(shown);  // a sprite takes it: to the used list
    release(shown);
    retain(shown);
    EXPECT_EQ(lru.membership(lru.findNode(shown)), 2);
    // Someone took this one again without the hook (as the completion of a load may).
    Item* sneaky = add(50);
    ++sneaky->references;

    lru.setMaxSize(0);
    const std::vector<Item*> victims = lru.collectVictims();
    ASSERT_EQ(victims.size(), 1u);
    EXPECT_EQ(victims[0], cacheOnly);
    EXPECT_EQ(lru.membership(lru.findNode(sneaky)), 2);
    EXPECT_EQ(lru.membership(lru.findNode(loading)), 0);  // stays unlinked until its next retain or release
    EXPECT_EQ(lru.membership(lru.findNode(shown)), 2);
}

TEST_F(LruTest, EntriesFollowRetainReleaseAndLoading) {
    Item* item = add(0, 1);
    item->loaded = false;
    lru.recordSize(lru.findNode(item));
    EXPECT_EQ(lru.membership(lru.findNode(item)), 1);
    retain(item);
    EXPECT_EQ(lru.membership(lru.findNode(item)), 2);

    item->loaded = true;
    item->size = 64;
    lru.itemLoaded(item);
    EXPECT_EQ(lru.getTotalSize(), 64u);
    EXPECT_EQ(lru.usedList().bytes(), 64u);

    release(item);
    EXPECT_EQ(lru.membership(lru.findNode(item)), 1);
    EXPECT_EQ(lru.unusedList().bytes(), 64u);
    EXPECT_EQ(lru.usedList().bytes(), 0u);
    release(item);
    EXPECT_EQ(lru.findNode(item), nullptr);
    EXPECT_EQ(lru.getTotalSize(), 0u);
    EXPECT_EQ(lru.unusedList().count(), 0);

    int stale = 0;
    Item* changed = add(10);
    changed->size = 11;
    EXPECT_EQ(lru.getCurrentSize([&](const Item&) { ++stale; }), 10u);
    EXPECT_EQ(stale, 1);
}

TEST_F(LruTest, SizesNearTheBoundsNeitherWrapNorStopEarly) {
    lru.setMaxSize(0xFFFFFFF0u);
    Item* huge = add(0xFFFFFFFFu);
    Item* more = add(0x10u);
    // In 32 bits the total would have wrapped to 0xF and nothing would go.
    EXPECT_EQ(lru.getTotalSize(), 0x10000000Full);
    const std::vector<Item*> victims = lru.collectVictims();
    ASSERT_EQ(victims.size(), 1u);
    EXPECT_EQ(victims[0], huge);
    // The victim's own size changed before it went: the total never drops below zero.
    more->size = 5;
    release(more);
    release(huge);
    EXPECT_EQ(lru.getTotalSize(), 0u);
}

}  // namespace
}  // namespace engine
