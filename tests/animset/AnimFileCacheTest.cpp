#include <gtest/gtest.h>

#include <string>

#include "animset/AnimFileCache.h"
#include "engine/base/Director.h"

namespace engine::extension {
namespace {

// The restart road: the next run reads the files as they are then; the capacity is the
// program's setting and stays.
TEST(AnimFileCacheTest, TheDirectorsEndLetsGoOfTheTextsAndKeepsTheCapacity) {
    AnimFileCache& cache = AnimFileCache::instance();
    cache.setCapacity(3);
    cache.insert("run.ani", "Version 0.2\nrun\n");
    ASSERT_NE(cache.find("run.ani"), nullptr);
    EXPECT_EQ(*cache.find("run.ani"), "Version 0.2\nrun\n");
    Director::getInstance()->purgeDirector(false);
    ASSERT_NE(cache.find("run.ani"), nullptr) << "kept by a partial purge";
    Director::getInstance()->purgeDirector(true);
    Director::destroyInstance();
    EXPECT_EQ(cache.find("run.ani"), nullptr);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.capacity(), 3u);
    cache.setCapacity(10);
}

}  // namespace
}  // namespace engine::extension
