// Eviction of cached textures: switching it on, victims by size and age, textures in use kept,
// entries of removed textures dropped, the periodic statistics line.
#include <gtest/gtest.h>

#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/TextureCacheLru.h"
#include "tests/engine/renderer/TextureServicesSupport.h"
#include "tests/support/FreshProcess.h"

namespace engine {
namespace {

using testing::inFreshProcess;

constexpr std::uint32_t kBytes = 256 * 128 * 4;

class TextureCacheLruTest : public ::testing::Test {
protected:
    // A loaded 256 x 128 RGBA8888 texture that only the cache holds (the cache tracks it).
    Texture2D* cached(const std::string& key) {
        auto* texture = new Texture2D();
        texture->initWithFormatAndSize(PixelFormat::RGBA8888, 256, 128);
        texture->setResState(Texture2D::kResLoaded);
        cache.addUserTexture(texture, key);
        texture->release();
        return texture;
    }
    void frame() { getGameScheduler()->update(0.016f); }
    // Switches eviction on; the per-frame update starts counting at the next scheduler pass.
    void enable() {
        ASSERT_EQ(TextureCacheLru::enableTextureLru(cache), 1);
        frame();
    }
    TextureCache& cache = *TextureCache::getInstance();
};

TEST_F(TextureCacheLruTest, StartsOnlyOnAnEmptyCacheAndStaysOn) {
    inFreshProcess([&] {
        auto* early = new Texture2D();
        cache.addUserTexture(early, "early");
        early->release();
        EXPECT_EQ(TextureCacheLru::enableTextureLru(cache), -1);
        EXPECT_FALSE(TextureCacheLru::isEnableTextureLru());
        TextureCacheLru::setTextureLruMaxSize(10);
        EXPECT_EQ(TextureCacheLru::getTextureLruMaxSize(), 0u);

        cache.removeAllTextures();
        EXPECT_EQ(TextureCacheLru::enableTextureLru(cache), 1);
        EXPECT_EQ(TextureCacheLru::enableTextureLru(cache), 0);
        EXPECT_EQ(TextureCacheLru::getTextureLruMaxSize(), 104857600u);
        TextureCacheLru::setTextureLruMaxSize(10);
        EXPECT_EQ(TextureCacheLru::getTextureLruMaxSize(), 10u);
    });
}

TEST_F(TextureCacheLruTest, OldestUnusedGoUntilTheTotalIsBelowTheMaximum) {
    inFreshProcess([&] {
        enable();
        cached("a");
        cached("b");
        Texture2D* c = cached("c");
        TextureCacheLru::setTextureLruMaxSize(2 * kBytes);
        frame();
        EXPECT_EQ(cache.getTextureForKey("a"), nullptr);
        EXPECT_EQ(cache.getTextureForKey("b"), nullptr);  // the test is maximum <= total
        EXPECT_EQ(cache.getTextureForKey("c"), c);
        EXPECT_EQ(TextureCacheLru::get()->lru().getTotalSize(), kBytes);
        frame();
        EXPECT_EQ(cache.getTextureForKey("c"), c);
    });
}

TEST_F(TextureCacheLruTest, ALimitOfZeroKeepsWhatTheSceneUsesUntilItLetsGo) {
    inFreshProcess([&] {
        enable();
        Texture2D* shown = cached("shown");
        shown->lruRetain();  // a sprite holds it
        cached("idle");
        Texture2D* removed = cached("removed");
        cache.removeTextureForKey("removed");  // dies; its entry must go without touching it
        (void)removed;
        TextureCacheLru::setTextureLruMaxSize(0);
        frame();
        EXPECT_EQ(cache.getTextureForKey("idle"), nullptr);
        EXPECT_EQ(cache.getTextureForKey("shown"), shown);
        EXPECT_EQ(TextureCacheLru::get()->lru().usedList().count(), 1);
        EXPECT_EQ(TextureCacheLru::get()->lru().getTotalSize(), kBytes);

        shown->release();
        frame();
        EXPECT_EQ(cache.getTextureForKey("shown"), nullptr);
        EXPECT_EQ(TextureCacheLru::get()->lru().getTotalSize(), 0u);
    });
}

TEST_F(TextureCacheLruTest, ANewCacheTakesOverWithoutTheOldEntries) {
    inFreshProcess([&] {
        enable();
        cached("old");
        EXPECT_EQ(TextureCacheLru::get()->lru().getTotalSize(), kBytes);
        auto* next = new TextureCache();  // attaches itself
        EXPECT_EQ(TextureCacheLru::get()->lru().getTotalSize(), 0u);
        cache.removeAllTextures();  // the old cache's textures die; nothing refers to them any more
        TextureCacheLru::setTextureLruMaxSize(0);
        frame();
        EXPECT_EQ(TextureCacheLru::get()->getUpdateCount(), 1);
        next->release();
    });
}

TEST_F(TextureCacheLruTest, EveryHundredFiftiethUpdateLogsTheStatistics) {
    inFreshProcess([&] {
        enable();
        Texture2D* loading = cached("loading");
        loading->setResState(Texture2D::kResLoading);
        testing::CapturedErrors errors;
        for (int i = 0; i < 149; ++i) frame();
        EXPECT_FALSE(errors.contains("updateTextureLru totalsize="));
        loading->setResState(Texture2D::kResLoaded);  // its size is recorded again at the next update
        frame();
        EXPECT_EQ(errors.count("updateTextureLru totalsize=[131072]; delsize=[0], cursize0=[131072]"), 1)
            << errors.joined();
        EXPECT_EQ(TextureCacheLru::get()->getUpdateCount(), 150);
    });
}

}  // namespace
}  // namespace engine
