// The texture cache without a render thread: keys, refusals, removal, failure paths and the
// asynchronous hand-out.
#include <fstream>

#include <gtest/gtest.h>

#include "engine/base/Director.h"
#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "files/FileUtils.h"
#include "tests/engine/renderer/TextureServicesSupport.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/WorkerHold.h"

namespace engine::testing {
namespace {

// Without a render thread the uploads and releases a test queues stay queued: each test runs
// in a new run of the program, with an empty cache of its own.
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance();
        png = writeSolidPng(folder, "a.png", 4, 4, 0xFF0000FF);
        // With the folder as the search path, the bare name a.png resolves to the same file as the
        // full path in png.
        FileUtils::getInstance()->setSearchPaths({folder.file("")});
    }
    // Replaces the file's contents under the same path, so a texture loaded earlier keeps its
    // pixels while a new load of the path fails to decode.
    void corrupt(const std::string& path) { std::ofstream(path, std::ios::binary) << "not a picture"; }

    TempFolder folder;
    std::string png;
    TextureCache* cache = TextureCache::getInstance();
};

TEST_F(TextureCacheTest, OneEntryPerFullPathWhicheverNameAskedForIt) {
    inFreshProcess([&] {
        Texture2D* byName = cache->addImage("a.png");
        ASSERT_NE(byName, nullptr);
        // The short name and the full path lead to one entry, because the name is resolved before
        // the lookup. The stored key is the full path, whichever name came first.
        EXPECT_EQ(cache->addImage(png), byName);
        EXPECT_EQ(cache->getTextureCount(), 1u);
        EXPECT_EQ(cache->getTextureForKey("a.png"), byName);
        EXPECT_EQ(cache->getKeyForTexture(byName), png);
        EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");
    });
}

TEST_F(TextureCacheTest, MissingFilesAndNullUserTexturesAreRefusedWithTheirLines) {
    inFreshProcess([&] {
        CapturedErrors errors;
        EXPECT_EQ(cache->addImage("nowhere.png"), nullptr);
        EXPECT_TRUE(errors.contains("[nowhere.png]"));
        EXPECT_TRUE(errors.contains("addImageEX texture file not exist!"));
        // A null texture is refused with a log line and creates no entry, so the count below stays
        // at 0.
        EXPECT_EQ(cache->addUserTexture(nullptr, "k"), nullptr);
        EXPECT_TRUE(errors.contains("Engine: Couldn't add userTexture in TextureCache for key:k"));
        EXPECT_EQ(cache->getTextureCount(), 0u);
    });
}

TEST_F(TextureCacheTest, UserTextureUnderAPresentKeyIsNeitherStoredNorRetained) {
    inFreshProcess([&] {
        auto* first = new Texture2D();
        auto* second = new Texture2D();
        EXPECT_EQ(cache->addUserTexture(first, "key"), first);
        // One reference is the test's and one the cache's, so the creator still has to release its
        // own.
        EXPECT_EQ(first->getReferenceCount(), 2);
        // The texture already stored wins and is returned. A caller has to use the result, because
        // the one it passed in may not be in the cache.
        EXPECT_EQ(cache->addUserTexture(second, "key"), first);
        EXPECT_EQ(second->getReferenceCount(), 1);
        EXPECT_EQ(cache->getWhite2x2Texture(), cache->getWhite2x2Texture());
        first->release();
        second->release();
    });
}

TEST_F(TextureCacheTest, TheDummyTextureIsMadeOnceUnderItsKeyAndLoaded) {
    inFreshProcess([&] {
        Texture2D* dummy = cache->getDummyTexture();
        ASSERT_NE(dummy, nullptr);
        EXPECT_EQ(cache->getDummyTexture(), dummy);
        EXPECT_EQ(cache->getTextureForKey("/dummyTexture"), dummy);
        // The dummy and the white 2 x 2 texture are separate objects, so neither can stand in for
        // the other's size.
        EXPECT_NE(dummy, cache->getWhite2x2Texture());
        // The dummy counts as loaded at once, although no upload has run.
        EXPECT_EQ(dummy->getResState(), Texture2D::kResLoaded);
        EXPECT_EQ(dummy->getPixelsWide(), 1);
        EXPECT_EQ(dummy->getPixelsHigh(), 1);
        EXPECT_EQ(dummy->getPixelFormat(), PixelFormat::RGBA8888);
    });
}

TEST_F(TextureCacheTest, RemoveUnusedKeepsTexturesOthersHold) {
    inFreshProcess([&] {
        Texture2D* held = cache->addImage("a.png");
        // This second holder beside the cache is what saves the texture. The one from b.png has no
        // such holder.
        held->retain();
        cache->addImage(writeSolidPng(folder, "b.png", 2, 2, 0x00FF00FF));
        // The pool's references of the frame are gone once it is drained.
        PoolManager::getInstance()->getCurrentPool()->clear();
        // A texture counts as unused when only the cache still refers to it. That makes b.png go
        // and a.png stay.
        cache->removeUnusedTextures();
        EXPECT_EQ(cache->getTextureCount(), 1u);
        EXPECT_EQ(cache->getTextureForKey("a.png"), held);
        held->release();
    });
}

TEST_F(TextureCacheTest, AFailedLoadRemovesTheEntryOnlyWhileItHoldsTheFailedTexture) {
    inFreshProcess([&] {
        Texture2D* good = cache->addImage("a.png");
        ASSERT_NE(good, nullptr);
        // The file is damaged after the first texture was loaded from it, so the next load of the
        // same path fails while the cached one stays good.
        corrupt(png);
        // Another texture of the same file fails: the cached, loaded texture stays.
        auto* other = new Texture2D();
        EXPECT_FALSE(other->initWithFile(png, PixelFormat::AUTO, false, false));
        EXPECT_EQ(cache->getTextureForKey(png), good);
        // Nor does an entry that failed on its own: only the failing texture's entry goes.
        cache->removeTextureForKey(png);
        auto* earlier = new Texture2D();
        // The failed state is set by hand. The entry then matches the failing load in both key and
        // state, and only the texture itself tells them apart.
        earlier->setResState(Texture2D::kResFailed);
        cache->addUserTexture(earlier, png);
        EXPECT_FALSE(other->initWithFile(png, PixelFormat::AUTO, false, false));
        // The entry is removed only if it holds the very texture that failed. Comparing the key or
        // the state alone would throw out this one.
        EXPECT_EQ(cache->getTextureForKey(png), earlier);
        earlier->release();
        other->release();

        // A cached load that fails leaves nothing for its key.
        const std::string bad = folder.write("bad.png", "not a picture");
        CapturedErrors errors;
        EXPECT_EQ(cache->addImage(bad), nullptr);
        EXPECT_TRUE(errors.contains("Couldn't create texture for file in TextureCache!"));
        // Here the failing texture is the one the cache was loading, so its entry goes and the
        // path can be tried again.
        EXPECT_EQ(cache->getTextureForKey(bad), nullptr);
    });
}

TEST_F(TextureCacheTest, AsyncHandOutIsSharedAndAFailedDecodeUncachesItAndCallsBackOnce) {
    inFreshProcess([&] {
        const std::string bad = folder.write("bad.png", "not a picture");
        int calls = 0;
        Texture2D* called = nullptr;
        // The texture is returned before its file is decoded. The callback follows later on the
        // game thread.
        Texture2D* texture = cache->addImageAsyncTextureSync(bad, false, [&](Texture2D* t) {
            ++calls;
            called = t;
        });
        ASSERT_NE(texture, nullptr);
        // The failed decode takes the texture out of the cache, and the cache's reference goes
        // with it. Without this one the checks below could read a dead object.
        texture->retain();
        EXPECT_EQ(texture->getResState(), 0);
        int second = 0;
        EXPECT_EQ(cache->addImageAsyncTextureSync(bad, false, [&](Texture2D*) { ++second; }), texture);
        EXPECT_EQ(second, 1);  // a cached texture is handed out at once, still loading
        CapturedErrors errors;
        ASSERT_TRUE(pumpGameThreadUntil([&] { return calls > 0; }));
        EXPECT_EQ(calls, 1);
        // The callback gets the texture itself even after a failure, and not null as with the free
        // function addImageAsync. Callers have to look at the resource state.
        EXPECT_EQ(called, texture);
        EXPECT_EQ(texture->getResState(), Texture2D::kResFailed);
        EXPECT_TRUE(errors.contains("addImageAsyncCallBack: texture should loadSuccess!"));
        EXPECT_EQ(cache->getTextureForKey(bad), nullptr);
    });
}

TEST_F(TextureCacheTest, AnAsyncHandOutWhoseDecodeWasDroppedEndsFailedAndUncached) {
    inFreshProcess([&] {
        WorkerHold hold(*ThreadTaskManager::getInstance()->getIOTextureThreadTasks());
        int calls = 0;
        Texture2D* texture = cache->addImageAsyncTextureSync("a.png", false, [&](Texture2D*) { ++calls; });
        ASSERT_NE(texture, nullptr);
        texture->retain();
        // The decode is taken from the queue before the worker reaches it. The hand-out must still
        // end as failed and leave the cache, or it would stay there as loading for ever.
        ThreadTaskManager::getInstance()->clearTasks(ThreadTaskManager::kImageWorker);
        hold.release();
        ASSERT_TRUE(pumpGameThreadUntil([&] { return calls > 0; }));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(texture->getResState(), Texture2D::kResFailed);
        EXPECT_EQ(cache->getTextureForKey("a.png"), nullptr);
        texture->release();
    });
}

TEST_F(TextureCacheTest, AsyncHandOutBecomesLoadedWithTheImageSize) {
    inFreshProcess([&] {
        // An empty callback is accepted; the resource state alone then tells when the load is
        // done.
        Texture2D* texture = cache->addImageAsyncTextureSync("a.png", false, {});
        ASSERT_NE(texture, nullptr);
        texture->retain();
        ASSERT_TRUE(pumpGameThreadUntil([&] { return texture->getResState() == Texture2D::kResLoaded; }));
        // The size comes from the decoded image, so it can be relied on only once the state is
        // loaded.
        EXPECT_EQ(texture->getPixelsWide(), 4);
        EXPECT_EQ(cache->getTextureForKey("a.png"), texture);
    });
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST(TextureCacheReload, AsyncReloadReplacesThePixelsOfTheSameTexture) {
    Director::getInstance();
    TempFolder folder;
    const std::string path = writeSolidPng(folder, "r.png", 4, 4, 0xFF0000FF);
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* texture = cache->addImage(path);
    ASSERT_NE(texture, nullptr);
    texture->retain();
    // The new picture has the same path but measures 8 x 2. Both versions have 16 pixels, so the
    // changed width and height show that the size is taken over too.
    writeSolidPng(folder, "r.png", 8, 2, 0x00FF00FF);
    cache->reloadTextureForKeyAsync(path);
    // The texture was loaded all along, so its state cannot signal the end of the reload. The new
    // width does.
    ASSERT_TRUE(pumpGameThreadUntil([&] { return texture->getPixelsWide() == 8; }));
    // The object stays the same, so whoever holds the texture sees the new picture without asking
    // the cache again.
    EXPECT_EQ(cache->getTextureForKey(path), texture);
    EXPECT_EQ(texture->getPixelsHigh(), 2);
    cache->reloadTextureForKeyAsync("not-cached.png");  // nothing to reload
}

}  // namespace
}  // namespace engine::testing
