// The pee cache over real files: synchronous and worker-0 loads, their failures, the key and
// the release steps.
#include "modfiles/PeeManager.h"
#include "modfiles/PeeReader.h"
#include "tests/modfiles/PeeKeys.h"
#include "tests/modfiles/ResFolderTest.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/StepUntil.h"

namespace engine {
namespace {

using testing::CapturedErrors;

// The cache is a singleton that outlives each test, so readers left in it would still be found by
// the next one; teardown empties it.
class PeeFiles : public testing::ResFolderTest {
protected:
    void TearDown() override {
        PeeManager::getInstance()->clear();
        ResFolderTest::TearDown();
    }
    // Builds a block with a single attribute: wrapped("bodyA") gives "8 bodyA 1 mZgCAA 1", where
    // the first 1 counts the attributes and the last is the wrap mode.
    static std::string wrapped(const char* name) {
        return std::string("8 ") + name + " 1 " + pee_keys::kWrap.token + " 1";
    }

    PeeManager* cache = PeeManager::getInstance();
};

TEST_F(PeeFiles, SynchronousLoadsAreCachedUnderRootAndPath) {
    // Both files share one name, so a cache keyed by file name alone would hand back bodyA for the
    // second root.
    write("a/Body.pee", wrapped("bodyA"));
    write("b/Body.pee", wrapped("bodyB"));
    CapturedErrors errors;
    CPeeReader* a = cache->LoadPee(root + "/a", "Body.pee");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->loaded);
    EXPECT_EQ(a->name, "bodyA");
    EXPECT_EQ(a->wrapMode, 1);
    EXPECT_EQ(cache->LoadPee(root + "/a", "Body.pee"), a) << "read once";
    CPeeReader* b = cache->LoadPee(root + "/b", "Body.pee");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name, "bodyB") << "another root is another material";
    EXPECT_TRUE(errors.lines().empty()) << errors.joined();
    EXPECT_TRUE(a->isReady()) << "no textures named";
}

TEST_F(PeeFiles, SynchronousFailuresCacheNothing) {
    // The text stops before the mesh name, so this file exists but fails to parse, unlike the
    // absent one.
    write("bad.pee", "8");
    expectFailedLoads({{"absent.pee", "file not exists."}, {"bad.pee", "load file failed"}},
                      [&](const char* name) { return cache->LoadPee(root, name); },
                      [&](const char* name) { return cache->FindPee(root, name); });
    // Reuses the name that failed above: a remembered failure would still give null here.
    write("absent.pee", wrapped("late"));
    ASSERT_NE(cache->LoadPee(root, "absent.pee"), nullptr) << "tried again once the file is there";
}

TEST_F(PeeFiles, OverlappingAsynchronousLoadsShareOneReader) {
    write("x.pee", wrapped("ex"));
    write("bad.pee", "8");
    CapturedErrors errors;
    CPeeReader* first = cache->LoadPeeAsync(root, "x.pee");
    ASSERT_NE(first, nullptr);
    // No frame has run since the first request, so these calls meet a reader that is still loading
    // and must return the same pointer.
    EXPECT_EQ(cache->LoadPeeAsync(root, "x.pee"), first);
    EXPECT_EQ(cache->LoadPee(root, "x.pee"), first) << "the cached reader whatever its state";
    CPeeReader* bad = cache->LoadPeeAsync(root, "bad.pee");
    // The file exists, so a reader comes back at once and the parse error shows up only later.
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(first->isReady());
    // The loaded flag is set after a failed parse as well, otherwise this wait would not end for
    // the bad file.
    ASSERT_TRUE(testing::stepUntil([&] { runFrame(); }, [&] { return first->loaded && bad->loaded; }));
    EXPECT_EQ(first->name, "ex");
    EXPECT_EQ(first->wrapMode, 1);
    EXPECT_TRUE(first->isReady());
    EXPECT_EQ(errors.count("load file failed"), 1) << errors.joined();
    EXPECT_EQ(cache->FindPee(root, "bad.pee"), bad) << "a failed parse stays cached";
    EXPECT_TRUE(bad->isReady()) << "an empty name holds nothing back";

    CapturedErrors missing;
    EXPECT_EQ(cache->LoadPeeAsync(root, "none.pee"), nullptr);
    EXPECT_EQ(missing.count("PeeManager::LoadPeeAsync file not found"), 1) << missing.joined();
    EXPECT_EQ(cache->FindPee(root, "none.pee"), nullptr);
}

TEST_F(PeeFiles, ReleaseUnusedKeepsHeldReadersAndClearDropsAll) {
    write("kept.pee", wrapped("kept"));
    write("loose.pee", wrapped("loose"));
    CPeeReader* kept = cache->LoadPee(root, "kept.pee");
    ASSERT_NE(cache->LoadPee(root, "loose.pee"), nullptr);
    // Raises the count from the cache's 1 to 2; the loose reader has only the cache's reference
    // and is dropped.
    kept->retain();
    cache->releaseUnused();
    EXPECT_EQ(cache->FindPee(root, "kept.pee"), kept);
    EXPECT_EQ(cache->FindPee(root, "loose.pee"), nullptr);
    EXPECT_EQ(kept->getReferenceCount(), 2);
    // Gives up the cache's reference, taking the count from 2 to 1.
    cache->clear();
    EXPECT_EQ(cache->FindPee(root, "kept.pee"), nullptr);
    EXPECT_EQ(kept->getReferenceCount(), 1) << "the holder's reference stays";
    // Balances the retain above; the pointer must not be used after this.
    kept->release();
}

}  // namespace
}  // namespace engine
