// The id map: bucket sizing, replacing, erasing from shared buckets, pool and overflow nodes,
// and the newest-first order.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "network/ZNetIdMap.h"

namespace ZNet {
namespace {

std::vector<std::pair<uint32_t, intptr_t>> entries(const ZNetIdMap& map) {
    std::vector<std::pair<uint32_t, intptr_t>> out;
    map.ForEach([&](uint32_t id, void* value) { out.emplace_back(id, reinterpret_cast<intptr_t>(value)); });
    return out;
}

void* ptr(intptr_t v) { return reinterpret_cast<void*>(v); }

TEST(ZNetIdMap, BucketsArePowersOfTwoOfAtLeastTwo)
{
    const std::pair<uint32_t, size_t> cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 4}, {4, 4}, {5, 8}, {2048, 2048}};
    for (auto [hash, buckets] : cases) {
        ZNetIdMap map;
        map.Init(hash, 0, "zqnet");
        EXPECT_EQ(map.BucketCount(), buckets) << hash;
    }
    ZNetIdMap named;
    named.Init(4, 4, std::string(150, 'n').c_str());
    EXPECT_EQ(named.Name().size(), 100u);
}

TEST(ZNetIdMap, KeepsEntriesThroughSharedBucketsPoolAndOverflowNewestFirst)
{
    ZNetIdMap map;
    map.Init(2, 2, "NetWork");  // ids 1, 3, 5 share a bucket; the third node is allocated alone
    map.Insert(1, ptr(10));
    map.Insert(3, ptr(30));
    map.Insert(5, ptr(50));
    map.Insert(2, ptr(20));
    map.Insert(3, ptr(31));  // replaced in place, order kept
    EXPECT_EQ(map.Count(), 4u);
    EXPECT_EQ(entries(map), (std::vector<std::pair<uint32_t, intptr_t>>{{2, 20}, {5, 50}, {3, 31}, {1, 10}}));

    EXPECT_TRUE(map.Erase(3));  // middle of its bucket
    EXPECT_FALSE(map.Erase(3));
    EXPECT_EQ(map.Find(3), nullptr);
    EXPECT_EQ(map.Find(1), ptr(10));
    EXPECT_EQ(map.Find(5), ptr(50));
    EXPECT_TRUE(map.Erase(1));  // head of its bucket
    EXPECT_EQ(map.Find(5), ptr(50));
    map.Insert(7, ptr(70));
    map.Insert(9, ptr(90));
    EXPECT_EQ(entries(map), (std::vector<std::pair<uint32_t, intptr_t>>{{9, 90}, {7, 70}, {2, 20}, {5, 50}}));
    map.Clear();
    EXPECT_EQ(map.Count(), 0u);
    EXPECT_TRUE(entries(map).empty());
    map.Insert(4, ptr(40));
    EXPECT_EQ(map.Find(4), ptr(40));
}

}  // namespace
}  // namespace ZNet
