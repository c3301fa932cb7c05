#include <gtest/gtest.h>

#include "engine/3d/MeshVertexData.h"
#include "engine/base/CommandBuffer.h"
#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"
#include "sprite3d/Sprite3DCache.h"
#include "tests/engine/3d/MeshFixtures.h"
#include "tests/sprite3d/SkeletonFixtures.h"

namespace engine {
namespace {

class Sprite3DCacheTest : public test::RefPoolTest {
protected:
    void TearDown() override {
        Sprite3DCache::getInstance()->removeAllSpriteData();
        for (MeshVertexData* data : made_) data->release();
        ThreadTaskManager::getInstance()->flushRenderThread();
        RefPoolTest::TearDown();
    }
    // An entry holding one new vertex data, which the test keeps a reference on too.
    std::unique_ptr<Sprite3DCache::Sprite3DData> entryWith(MeshVertexData** data) {
        *data = MeshVertexData::create(testing::meshOf(3, {3}), commands_);
        (*data)->retain();
        made_.push_back(*data);
        auto entry = std::make_unique<Sprite3DCache::Sprite3DData>();
        entry->addVertexData(*data);
        entry->nodeDatas = std::make_unique<NodeDatas>();
        return entry;
    }

    ZQCommandBuffer commands_{"cache test", 1u << 16};
    std::vector<MeshVertexData*> made_;
};

TEST_F(Sprite3DCacheTest, TheFirstEntryOfAKeyStaysAndALaterOneIsDestroyed) {
    Sprite3DCache* cache = Sprite3DCache::getInstance();
    MeshVertexData *first = nullptr, *second = nullptr, *full = nullptr;
    auto firstEntry = entryWith(&first);
    Sprite3DCache::Sprite3DData* stored = firstEntry.get();
    EXPECT_TRUE(cache->addSpriteData("hero.c3b", std::move(firstEntry)));
    EXPECT_FALSE(cache->addSpriteData("hero.c3b", entryWith(&second)));
    EXPECT_EQ(cache->getSpriteData("hero.c3b"), stored);
    // The test and the autorelease pool hold each vertex data besides the cache's entries:
    // nothing holds the refused entry's any more.
    constexpr int kOutsideHolders = 2;
    EXPECT_EQ(second->getReferenceCount(), kOutsideHolders);
    EXPECT_EQ(first->getReferenceCount(), kOutsideHolders + 1);
    // The path as given is the key: a full path is another entry.
    EXPECT_TRUE(cache->addSpriteData("/res/hero.c3b", entryWith(&full)));
    EXPECT_EQ(cache->keys(), (std::vector<std::string>{"hero.c3b", "/res/hero.c3b"}));
    EXPECT_EQ(cache->getSpriteData("missing.c3b"), nullptr);

    cache->removeSpriteData("hero.c3b");
    cache->removeSpriteData("hero.c3b");  // absent: nothing happens
    EXPECT_EQ(cache->getSpriteData("hero.c3b"), nullptr);
    EXPECT_EQ(first->getReferenceCount(), kOutsideHolders);
    EXPECT_EQ(cache->keys(), (std::vector<std::string>{"/res/hero.c3b"}));
    cache->removeAllSpriteData();
    EXPECT_EQ(full->getReferenceCount(), kOutsideHolders);
    EXPECT_TRUE(cache->keys().empty());
}

// The restart road: the models of an ended run hold buffers of its context; the next run reads
// its files again instead of being handed those.
TEST_F(Sprite3DCacheTest, TheDirectorsEndLetsGoOfTheModels) {
    Sprite3DCache* cache = Sprite3DCache::getInstance();
    MeshVertexData* data = nullptr;
    ASSERT_TRUE(cache->addSpriteData("hero.c3b", entryWith(&data)));
    pool_.clear();
    EXPECT_EQ(data->getReferenceCount(), 2) << "the test's and the cache's";
    Director::getInstance()->purgeDirector(true);
    Director::destroyInstance();
    EXPECT_EQ(cache->getSpriteData("hero.c3b"), nullptr);
    EXPECT_TRUE(cache->keys().empty());
    EXPECT_EQ(data->getReferenceCount(), 1) << "the cache's reference went";
    // A later entry of the path is the one stored, not the ended run's.
    MeshVertexData* fresh = nullptr;
    auto entry = entryWith(&fresh);
    const Sprite3DCache::Sprite3DData* stored = entry.get();
    EXPECT_TRUE(cache->addSpriteData("hero.c3b", std::move(entry)));
    EXPECT_EQ(cache->getSpriteData("hero.c3b"), stored);
    EXPECT_EQ(cache->getSpriteData("hero.c3b")->meshVertexDatas, std::vector<MeshVertexData*>{fresh});
}

}  // namespace
}  // namespace engine
