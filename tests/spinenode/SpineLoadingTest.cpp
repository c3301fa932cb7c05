// The Spine manager's loading: cache sharing and removal, the skeleton type by extension, the
// reader by version, version and hash queries, asynchronous loads and failed loads.
#include <filesystem>

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "spinenode/SpineAnimation.h"
#include "spinenode/SpineAnimationManager.h"
#include "spinenode/SpineData.h"
#include "tests/engine/2d/DirectorTwiceSupport.h"
#include "tests/platform/TempFolder.h"
#include "tests/spinenode/SpineNodeFixtures.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

using spine::SpineAnimation;
using spine::SpineAnimationManager;

// Fixture for loads through the manager singleton, with files written to a temporary folder for
// each test. The tests read a node's load state as 0 while pending, 2 when loaded and 3 when
// failed.
class SpineLoading : public RenderGroupPixels {
protected:
    void TearDown() override {
        // The manager goes before the base class tears down the render group, so the data it
        // caches does not outlive that setup or leak into the next test.
        SpineAnimationManager::destroyInstance();
        RenderGroupPixels::TearDown();
    }
    SpineAnimationManager* manager() { return SpineAnimationManager::getInstance(); }
    // A node with no file yet, for the tests that hand it to initWithFile or initWithFileAsync
    // themselves.
    SpineAnimation* plain() { return manager()->createAnimation(SpineAnimation::kPlain, false); }
    // Runs whole frames until the load state leaves 0. A failed load ends the wait too, so callers
    // still have to check for 2 or 3.
    bool waitLoaded(SpineAnimation* node) {
        return stepUntil([this] { runFrame(); }, [node] { return node->getResState() != 0; });
    }

    platform::test::TempFolder folder_;
};

TEST_F(SpineLoading, CachedLoadsShareDataUntilNobodyShowsIt) {
    SpineFiles files(folder_.path());
    SpineAnimation* first = manager()->createWithFile(files.json(), files.atlas(), 1, true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->getSpineData(), nullptr);
    // The cache key is the skeleton file alone: another atlas name still shares the first data.
    SpineAnimation* second = manager()->createWithFile(files.json(), folder_.path() + "/none.atlas", 2, true);
    EXPECT_EQ(second->getSpineData(), first->getSpineData());
    // The load succeeds although none.atlas does not exist, because a cache hit has no need to
    // read the atlas.
    EXPECT_EQ(second->getResState(), 2);
    EXPECT_EQ(manager()->cacheSize(), 1u);

    scene_->addChild(first);
    runFrame();  // the autoreleased second node is gone; the first still shows the data
    manager()->removeUnused();
    EXPECT_EQ(manager()->cacheSize(), 1u);
    // The scene held the last reference to the node, so from here the cache alone keeps the data
    // and the next removal may drop it.
    scene_->removeChild(first);
    runFrame();
    manager()->removeUnused();
    EXPECT_EQ(manager()->cacheSize(), 0u);

    // A removal the scripts request for the end of the frame drops it too.
    SpineAnimation* third = manager()->createWithFile(files.json(), files.atlas(), 1, true);
    ASSERT_EQ(third->getResState(), 2);
    // This frame drains the autorelease pool and frees the third node. Otherwise the node would
    // still be showing the data when the removal runs.
    runFrame();
    director()->requestRemoveUnused(3);
    runFrame();
    EXPECT_EQ(manager()->cacheSize(), 0u);
}

// Each director drops the data no node shows when asked, also one made where the ended one was.
TEST(SpineLoadingTwice, EachDirectorDropsTheUnusedData) {
    platform::test::TempFolder folder;
    SpineFiles files(folder.path());
    // The body runs once for each of the two directors, so the second pass shows that the removal
    // is hooked up again for a new director in the same storage.
    inTwoDirectorsInOneStorage([&files](OneWindow& window) {
        SpineAnimationManager* manager = SpineAnimationManager::getInstance();
        ASSERT_EQ(manager->createWithFile(files.json(), files.atlas(), 1, true)->getResState(), 2);
        window.drawFrames(1);  // the autoreleased node is gone; only the cache holds the data
        ASSERT_EQ(manager->cacheSize(), 1u);
        Director::getInstance()->requestRemoveUnused(3);
        window.drawFrames(1);
        EXPECT_EQ(manager->cacheSize(), 0u);
        // Ends this pass's manager, so the second director starts with a fresh one and an empty
        // cache.
        SpineAnimationManager::destroyInstance();
    });
}

TEST_F(SpineLoading, ExtensionChoosesTheReaderAndOthersAreRefused) {
    SpineFiles files(folder_.path());
    std::filesystem::copy_file(files.skel(), folder_.path() + "/upper.SKEL");
    // The content is a valid binary skeleton, so a refusal can come from the final extension
    // ".bak" alone.
    std::filesystem::copy_file(files.skel(), folder_.path() + "/red.skel.bak");
    CapturedErrors errors;
    SpineAnimation* upper = manager()->createWithFile(folder_.path() + "/upper.SKEL", files.atlas(), 1, false);
    EXPECT_EQ(upper->getResState(), 2);
    // This hash is written in the binary form alone, the JSON has "hash36", so it proves that the
    // upper-case extension reached the binary reader.
    EXPECT_EQ(upper->getSpineHash(), "hashskel");
    SpineAnimation* bak = manager()->createWithFile(folder_.path() + "/red.skel.bak", files.atlas(), 1, false);
    EXPECT_EQ(bak->getSpineData(), nullptr);
    EXPECT_EQ(bak->getResState(), 3);
    EXPECT_EQ(errors.count("unsupport format!"), 1) << errors.joined();
}

TEST_F(SpineLoading, UnknownVersionsAreReadByTheOlderReader) {
    for (const char* version : {"3.5.0", "3.4.02", "3.6.39"}) {
        SCOPED_TRACE(version);
        SkeletonShape shape;
        shape.version = version;
        // Each pass overwrites the same file names. The load below therefore does not use the
        // cache, which could otherwise answer with the skeleton of an earlier version.
        SpineFiles files(folder_.path(), shape);
        SpineAnimation* node = manager()->createWithFile(files.json(), files.atlas(), 1, false);
        EXPECT_EQ(node->getResState(), 2);
        ASSERT_NE(node->getSkeleton(), nullptr);
        // One slot, as in the default shape, shows that the skeleton was really parsed and not
        // just accepted.
        EXPECT_EQ(node->getSkeleton()->slots.size(), 1u);
    }
}

TEST_F(SpineLoading, VersionAndHashComeFromTheCacheOrTheFile) {
    SpineFiles files(folder_.path());
    struct Case {
        std::string file;
        const char* version;
        const char* hash;
    };
    // The two forms carry different hashes, so a mix-up of the readers would show. Nothing is
    // cached yet, so each query has to open the file, and that is what brings the warning.
    for (const Case& c : {Case{files.json(), "3.6.53", "hash36"}, Case{files.skel(), "3.6.53", "hashskel"}}) {
        SCOPED_TRACE(c.file);
        // The start value differs from every expected result, so a query that leaves its outputs
        // untouched fails the test.
        std::string version = "unset", hash = "unset";
        CapturedErrors errors;
        manager()->getSpineVersionHash(c.file, &version, &hash);
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(hash, c.hash);
        EXPECT_TRUE(errors.contains("WARNING: Should not use GetSpineVersion/Hash() method!"));
    }
    manager()->createWithFile(files.json(), files.atlas(), 1, true);
    std::filesystem::remove(files.json());  // answered from the cached data now
    std::string version, hash;
    CapturedErrors errors;
    manager()->getSpineVersionHash(files.json(), &version, &hash);
    EXPECT_EQ(version, "3.6.53");
    EXPECT_EQ(hash, "hash36");
    // The warning belongs to reading the file, so an answer from the cache must come without it.
    EXPECT_FALSE(errors.contains("WARNING"));
}

TEST_F(SpineLoading, AsyncLoadsCompleteOnALaterFrameAndCacheHitsAtTheNextSchedulerRun) {
    SpineFiles files(folder_.path());
    SpineAnimation* node = plain();
    // The node is in no scene, and the frames run while waiting drain the autorelease pool.
    // Without this reference it could be freed before its load completes.
    node->retain();
    EXPECT_TRUE(manager()->initWithFileAsync(node, files.json(), files.atlas(), 1, true, nullptr, nullptr));
    // Nothing may be delivered during the call itself: the state is still pending and the data
    // null until a later frame.
    EXPECT_EQ(node->getResState(), 0);
    EXPECT_EQ(node->getSpineData(), nullptr);
    ASSERT_TRUE(waitLoaded(node));
    EXPECT_EQ(node->getResState(), 2);
    ASSERT_NE(node->getSpineData(), nullptr);
    EXPECT_EQ(manager()->getCachedData(files.json()), node->getSpineData());
    // The page texture was made on the game thread: the region draws.
    node->setAnchorPoint({0, 0});
    node->setPosition(12, 8);
    scene_->addChild(node);
    drawFrames(3);
    // The region is 32 wide and centred on the bone at (16, 16), so with the node at (12, 8) it
    // covers x 12 to 44 and y 8 to 40. Red fills x 12 to 28 and blue 28 to 44; the two samples are
    // the middles of the halves.
    EXPECT_EQ(readPixel(20, 24), kRed);
    EXPECT_EQ(readPixel(36, 24), kBlue);

    SpineAnimation* hit = plain();
    hit->retain();
    manager()->initWithFileAsync(hit, files.json(), files.atlas(), 1, true, nullptr, nullptr);
    // On a cache hit the data is there at once, but the state stays 0, so callers see completion
    // later, as with a real load.
    EXPECT_EQ(hit->getSpineData(), node->getSpineData());
    EXPECT_EQ(hit->getResState(), 0);
    // One scheduler run with no time passing is enough to report the load; no frame has to be
    // drawn.
    director()->getScheduler()->update(0);
    EXPECT_EQ(hit->getResState(), 2);
    hit->release();
    node->release();
}

TEST_F(SpineLoading, AMissingSkeletonFailsTheLoad) {
    SpineFiles files(folder_.path());
    const std::string missing = folder_.path() + "/missing.json";
    // The direct and the asynchronous path must fail alike: state 3, no data and exactly one
    // error. The direct call also reports it by returning false.
    for (bool async : {false, true}) {
        SCOPED_TRACE(async);
        // Made anew in each pass, so the count of one covers that path alone.
        CapturedErrors errors;
        SpineAnimation* node = plain();
        node->retain();
        if (async) {
            manager()->initWithFileAsync(node, missing, files.atlas(), 1, false, nullptr, nullptr);
            ASSERT_TRUE(waitLoaded(node));
        } else {
            EXPECT_FALSE(manager()->initWithFile(node, missing, files.atlas(), 1, false));
        }
        EXPECT_EQ(node->getResState(), 3);
        EXPECT_EQ(node->getSpineData(), nullptr);
        EXPECT_EQ(errors.count("Spine: skeleton file not found!"), 1) << errors.joined();
        node->release();
    }
}

}  // namespace
}  // namespace engine::testing
