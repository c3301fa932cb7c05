// Models preloaded into the cache without a sprite: read on worker 0, stored and called back on
// the game thread, and the failures of a missing key and of a stopping worker.
#include "engine/3d/MeshVertexData.h"
#include "engine/base/ThreadTaskManager.h"
#include "files/FileUtils.h"
#include "tests/sprite3d/Sprite3DFixtures.h"
#include "tests/support/CapturedErrors.h"
#include "tests/support/StepUntil.h"

namespace engine::testing {
namespace {

// Outcomes collect in calls_ in the order the callbacks run, so comparing the whole vector checks
// order, result and number of calls at once.
class CachePreloadTest : public Sprite3DTest {
protected:
    std::string model(const std::string& name) {
        // One node, "body", and one mesh, "a": the entry sizes of 1 expected below follow from
        // this.
        return writeModel(name, {nodeJsonList({nodeJson("body", {"a"})}), materialJson(""), {"a"}, false, ""});
    }
    // Each call appends its tag and outcome.
    Sprite3DCache::AddFileCallback heard(const std::string& tag) {
        // The tag is copied because the callback can run frames after this call returns; the
        // captured fixture must still be alive then.
        return [this, tag](bool cached) { calls_.emplace_back(tag, cached); };
    }
    // A frame, then the file utilities' game-thread queue, as the application's loop runs them.
    void step() {
        runFrame();
        FileUtils::getInstance()->runMainThreadFunctions();
    }
    void waitForCalls(std::size_t count) {
        // Waiting for "at least" count would let a surplus callback pass, so two more steps follow
        // to bring a late one into calls_ before the test compares it exactly.
        EXPECT_TRUE(stepUntil([&] { step(); }, [&] { return calls_.size() >= count; }));
        step();
        step();
    }

    Sprite3DCache* cache_ = Sprite3DCache::getInstance();
    std::vector<std::pair<std::string, bool>> calls_;
};

using Calls = std::vector<std::pair<std::string, bool>>;

TEST_F(CachePreloadTest, AnUncachedKeyIsReadOnTheWorkerAndACachedOneAnswersInsideTheCall) {
    const std::string path = model("preload.c3t");
    cache_->addFileToCacheAsync(path, heard("first"));
    EXPECT_TRUE(calls_.empty()) << "never inside the call for a key that must be read";
    // No step has run yet, and storing happens on the game thread, so the entry is absent however
    // fast the worker reads.
    EXPECT_EQ(cache_->getSpriteData(path), nullptr);
    waitForCalls(1);
    EXPECT_EQ(calls_, (Calls{{"first", true}}));
    const Sprite3DCache::Sprite3DData* entry = cache_->getSpriteData(path);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->meshVertexDatas.size(), 1u) << "one vertex data per mesh record";
    ASSERT_EQ(entry->nodeDatas->nodes.size(), 1u);
    EXPECT_EQ(entry->nodeDatas->nodes[0]->id, "body");
    ASSERT_EQ(entry->materialDatas->materials.size(), 1u);
    EXPECT_FALSE(entry->isSkin);

    Sprite3D* sprite = load(path);
    ASSERT_NE(sprite, nullptr);
    // The vectors hold pointers, so equality means the sprite uses the entry's own objects, not
    // equal copies.
    EXPECT_EQ(sprite->getMeshVertexDatas(), entry->meshVertexDatas) << "a later sprite is built from the entry";

    cache_->addFileToCacheAsync(path, heard("cached"));
    // With no step since the request, the second call can only have been recorded inside it.
    EXPECT_EQ(calls_, (Calls{{"first", true}, {"cached", true}}));
    cache_->addFileToCacheAsync(path, nullptr);
    EXPECT_EQ(cache_->keys(), std::vector<std::string>{path});
}

TEST_F(CachePreloadTest, TwoRequestsOfOneKeyBothReadItAndTheFirstEntryStays) {
    const std::string path = model("twice.c3t");
    const Sprite3DCache::Sprite3DData* first = nullptr;
    // The entry is looked up inside the callback, so it must be stored before the callback runs.
    // This also fixes the pointer of the first entry for the comparison below.
    cache_->addFileToCacheAsync(path, [&](bool cached) {
        first = cache_->getSpriteData(path);
        heard("a")(cached);
    });
    // Requested before any step, while the key is still uncached, so this one is not answered from
    // the cache. It reports true even though its own entry is dropped.
    cache_->addFileToCacheAsync(path, heard("b"));
    waitForCalls(2);
    EXPECT_EQ(calls_, (Calls{{"a", true}, {"b", true}})) << "in request order";
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache_->getSpriteData(path), first) << "the later entry is not stored";
    EXPECT_EQ(cache_->keys(), std::vector<std::string>{path});
}

TEST_F(CachePreloadTest, AMissingKeyIsReportedAtRequestAndCalledBackFalse) {
    CapturedErrors errors;
    cache_->addFileToCacheAsync("nowhere.c3t", heard("missing"));
    EXPECT_EQ(errors.count("Sprite3DCache::addFileToCacheAsync file not found!"), 1) << errors.joined();
    waitForCalls(1);
    EXPECT_EQ(calls_, (Calls{{"missing", false}}));
    EXPECT_EQ(cache_->getSpriteData("nowhere.c3t"), nullptr);
    EXPECT_TRUE(cache_->keys().empty());
}

TEST_F(CachePreloadTest, ARequestTheStoppingWorkerRefusesIsReportedAndCalledBackFalseOnce) {
    // The file has to exist, or the request would fail as a missing key before reaching the
    // worker.
    const std::string path = model("refused.c3t");
    ThreadTaskManager::getInstance()->getThreadTasks(ThreadTaskManager::kLoadWorker)->stop();
    CapturedErrors errors;
    cache_->addFileToCacheAsync(path, heard("refused"));
    EXPECT_EQ(errors.count("worker 0 is stopping"), 1) << errors.joined();
    // Checked before any step: unlike a finished read, a refusal is called back inside the
    // request.
    EXPECT_EQ(calls_, (Calls{{"refused", false}}));
    // These steps would run a second callback left in the queue, so a size still at 1 shows there
    // was none.
    step();
    step();
    EXPECT_EQ(calls_.size(), 1u);
    EXPECT_EQ(cache_->getSpriteData(path), nullptr);
}

}  // namespace
}  // namespace engine::testing
