// Asynchronous texture requests: the worker's priority order, one callback per request
// (success, duplicate, failure, dropped request) and the script form.
#include <gtest/gtest.h>

#include <memory>

#include "engine/base/ThreadTaskManager.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAsync.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/TextureReadback.h"
#include "tests/engine/renderer/TextureServicesSupport.h"
#include "tests/support/GLTestFixture.h"
#include "tests/support/StepUntil.h"
#include "tests/support/WorkerHold.h"

namespace engine {
namespace {

using testing::CapturedErrors;
using testing::TempFolder;
using testing::writeSolidPng;

// There is no render thread here. The test acts as the game thread and must pump it, because the
// callbacks of loads from the worker arrive there.
class TextureAsyncTest : public ::testing::Test {
protected:
    // Holds the IO-texture worker until releaseWorker(), so that requests queue up behind it.
    void holdWorker() {
        hold_ = std::make_unique<testing::WorkerHold>(*ThreadTaskManager::getInstance()->getIOTextureThreadTasks());
        // Only after this returns is the worker known to be busy. Without the wait it could start
        // on the first request before the others are queued, and the order would depend on timing.
        hold_->waitUntilHeld();
    }
    void releaseWorker() { hold_->release(); }
    // The cache is shared by all tests. Their entries stay apart because the keys are full paths
    // inside each test's own folder.
    TextureCache& cache = *TextureCache::getInstance();
    TempFolder folder;

private:
    std::unique_ptr<testing::WorkerHold> hold_;
};

TEST_F(TextureAsyncTest, UrgentRequestsOvertakeWaitingOnesLatestFirstAndEachCallsBackOnce) {
    std::vector<std::string> order;
    std::vector<Texture2D*> textures;
    holdWorker();
    for (const auto& [name, priority] : {std::pair{"a", 0}, {"b", 0}, {"c", 10}, {"d", 10}}) {
        const std::string path = writeSolidPng(folder, std::string(name) + ".png", 8, 4, 0x336699FF);
        // The name is copied into the callback, because the loop variable is gone when the
        // callback runs. The two vectors are captured by reference and outlive the pumping.
        addImageAsync(cache, path, [&, name = std::string(name)](Texture2D* t) {
            order.push_back(name);
            textures.push_back(t);
        }, priority);
    }
    releaseWorker();
    ASSERT_TRUE(testing::pumpGameThreadUntil([&] { return order.size() == 4; }));
    // Priority 10 goes ahead of everything waiting, so c passes a and b, and d then passes c.
    // Priority 0 joins the end, so a stays before b.
    EXPECT_EQ(order, (std::vector<std::string>{"d", "c", "a", "b"}));
    for (Texture2D* t : textures) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getResState(), Texture2D::kResLoaded);
        EXPECT_EQ(t->getPixelsWide(), 8);
        EXPECT_EQ(t->getPixelFormat(), PixelFormat::RGBA8888);  // the image's own format
    }
    // The texture of a.png was the third to arrive, hence index 2.
    EXPECT_EQ(cache.getTextureForKey(folder.file("a.png")), textures[2]);
    // Another pump gives a repeated callback the chance to show itself before the count is checked
    // again.
    testing::pumpGameThreadOnce();
    EXPECT_EQ(order.size(), 4u);
}

TEST_F(TextureAsyncTest, TheCachesOwnRequestsGoAtItsAsyncPriority) {
    std::vector<std::string> order;
    holdWorker();
    for (const auto& [name, priority] : {std::pair{"late", 0}, {"urgent", 10}}) {
        // A request takes the priority in force when it is made. The first keeps 0, although the
        // cache is already at 10 when the worker is let go.
        cache.setAsyncPriority(priority);
        cache.addImageAsync(writeSolidPng(folder, std::string(name) + ".png", 4, 4, 0xFFFFFFFF),
                            [&, name = std::string(name)](Texture2D*) { order.push_back(name); });
    }
    EXPECT_EQ(cache.getAsyncPriority(), 10);
    releaseWorker();
    ASSERT_TRUE(testing::pumpGameThreadUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"urgent", "late"}));
}

TEST_F(TextureAsyncTest, DuplicatesShareOneTextureAndFailuresCallBackWithNull) {
    const std::string path = writeSolidPng(folder, "same.png", 4, 4, 0xFFFFFFFF);
    const std::string bad = folder.write("bad.png", "not an image");
    std::vector<Texture2D*> results;
    auto keep = [&](Texture2D* t) { results.push_back(t); };
    CapturedErrors errors;
    addImageAsync(cache, path, keep, 0);
    addImageAsync(cache, path, keep, 0);
    addImageAsync(cache, bad, keep, 0);
    addImageAsync(cache, "no-such-async-texture.png", keep, 0);
    // Four requests give three results. The file that does not exist is refused with a log line
    // and no callback, while the undecodable one calls back with null.
    ASSERT_TRUE(testing::pumpGameThreadUntil([&] { return results.size() == 3; }));
    EXPECT_NE(results[0], nullptr);
    // The second request for a path ends with the texture of the first and does not make another.
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(results[2], nullptr);
    EXPECT_TRUE(errors.contains("failed to call TextureCache::addImageAsync!"));
    EXPECT_TRUE(errors.contains("addImageAsync texture file not exist!"));
    // A failed decode leaves no entry behind, so a later request can try the file again.
    EXPECT_EQ(cache.getTextureForKey(bad), nullptr);

    // Cached now: the callback runs at once.
    addImageAsync(cache, path, keep, 0);
    // Nothing was pumped since the request, so the callback ran inside the call itself. Callers
    // must be ready for that whenever the texture is cached.
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[3], results[0]);
}

TEST_F(TextureAsyncTest, ARequestDroppedBeforeItRanStillCompletesAsAFailure) {
    std::vector<Texture2D*> results;
    holdWorker();
    addImageAsync(cache, writeSolidPng(folder, "dropped.png", 4, 4, 0xFFFFFFFF),
                  [&](Texture2D* t) { results.push_back(t); }, 0);
    // The held worker has not reached the request, so this removes it from the queue unrun. It
    // must still report null, or its caller would wait for ever.
    ThreadTaskManager::getInstance()->clearTasks(ThreadTaskManager::kImageWorker);
    releaseWorker();
    ASSERT_TRUE(testing::pumpGameThreadUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<Texture2D*>{nullptr});
}

// Keeps only a pointer to the test's vector, which must outlive every request that holds the
// callable.
struct RecordingCallable : AsyncScriptCallback {
    std::vector<std::pair<Texture2D*, int>>* calls;
    explicit RecordingCallable(std::vector<std::pair<Texture2D*, int>>* c) : calls(c) {}
    void call(Texture2D* texture, int argument) override { calls->push_back({texture, argument}); }
};

TEST_F(TextureAsyncTest, TheScriptFormCallsItsCallableOnceWithTheArgument) {
    std::vector<std::pair<Texture2D*, int>> calls;
    const std::string path = writeSolidPng(folder, "py.png", 4, 4, 0xFFFFFFFF);
    addImageAsyncPy(cache, path, std::make_shared<RecordingCallable>(&calls), 42, false, 0);
    // A request without a callable is allowed: the texture loads and nobody is told.
    addImageAsyncPy(cache, path, nullptr, 7, false, 0);
    ASSERT_TRUE(testing::pumpGameThreadUntil([&] { return !calls.empty(); }));
    // Waiting for the worker and pumping once more delivers whatever the second request left, so a
    // stray call would be counted below.
    ThreadTaskManager::getInstance()->waitForEmpty(ThreadTaskManager::kImageWorker);
    testing::pumpGameThreadOnce();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].first, nullptr);
    EXPECT_EQ(calls[0].second, 42);
    addImageAsyncPy(cache, path, std::make_shared<RecordingCallable>(&calls), 5, false, 0);
    ASSERT_EQ(calls.size(), 2u);
    // The texture is cached by now, so this request is answered at once with the same texture and
    // its own argument.
    EXPECT_EQ(calls[1], std::make_pair(calls[0].first, 5));
}

// Uses the GL fixture, because the pixel is read back from a real GL texture.
class TextureAsyncUploadTest : public testing::GLTestFixture {};

TEST_F(TextureAsyncUploadTest, TheDecodedPixelsReachTheTwinBeforeTheNextRead) {
    TempFolder folder;
    Texture2D* loaded = nullptr;
    addImageAsync(*TextureCache::getInstance(), writeSolidPng(folder, "up.png", 6, 5, 0x20A0E0FF),
                  [&](Texture2D* t) { loaded = t; }, 0);
    // The application runs the file utilities' queue each frame; the fixture's loop does not.
    testing::stepUntil(
        [&] {
            testing::pumpGameThreadOnce();
            runFrame();
        },
        [&] { return loaded != nullptr; });
    ASSERT_NE(loaded, nullptr);
    // The load can be finished on the game side while its upload still waits, so another frame is
    // run before the pixel is read.
    runFrameAndWait();
    // Texel (5, 4) is the last column and row of the 6 x 5 picture. The colour 0x20A0E0FF splits
    // into red, green, blue and alpha bytes in that order.
    EXPECT_EQ(getTexturePixel(*loaded, 5, 4), (TexelColor{0x20, 0xA0, 0xE0, 0xFF}));
}

}  // namespace
}  // namespace engine
