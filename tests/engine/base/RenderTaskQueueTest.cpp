#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/EngineRuntime.h"
#include "engine/base/RenderTaskQueue.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"

using namespace engine;

namespace {

class RenderTaskQueueTest : public ::testing::Test {
protected:
    void TearDown() override { ThreadTaskManager::destroyInstance(); }
    // Runs the completions handed to the game thread so far.
    static void runCompletions() { getGameScheduler()->update(0.0f); }

    RenderTaskQueue queue;
    std::vector<std::string> events;
};

TEST_F(RenderTaskQueueTest, EachCompletionFollowsItsOwnTaskWithItsArgument) {
    int first = 1, third = 3;
    auto complete = [this](void* argument) { events.push_back("done " + std::to_string(*static_cast<int*>(argument))); };
    queue.post([this] { events.push_back("task 1"); }, complete, &first);
    queue.emplace([this] { events.push_back("task 2"); });
    queue.post([this] { events.push_back("task 3"); }, complete, &third);
    queue.post([this] { events.push_back("task 4"); });
    queue.swap();
    ASSERT_TRUE(queue.runAll());
    EXPECT_EQ(events, (std::vector<std::string>{"task 1", "task 2", "task 3", "task 4"}));
    runCompletions();
    EXPECT_EQ(events, (std::vector<std::string>{"task 1", "task 2", "task 3", "task 4", "done 1", "done 3"}));
}

// The sides keep their room from frame to frame: a large frame, small ones (the room given back)
// and a large one again all run every task once, in posting order, with the right completions.
TEST_F(RenderTaskQueueTest, FramesOfEverySizeRunInPostingOrder) {
    for (const int count : {5000, 3, 1, 0, 2, 1, 4, 1, 6000, 7}) {
        std::vector<int> ran;
        int completed = 0;
        for (int i = 0; i < count; ++i) {
            if (i % 1000 == 999)
                queue.post([&ran, i] { ran.push_back(i); }, [&completed](void*) { ++completed; });
            else
                queue.emplace([&ran, i] { ran.push_back(i); });
        }
        EXPECT_EQ(queue.pendingCount(), std::size_t(count));
        queue.swap();
        EXPECT_EQ(queue.runAll(), count > 0);
        runCompletions();
        std::vector<int> expected(count);
        for (int i = 0; i < count; ++i) expected[i] = i;
        EXPECT_EQ(ran, expected) << count << " tasks";
        EXPECT_EQ(completed, count / 1000) << count << " tasks";
    }
}

// A task that swaps and runs the queue itself (a flush run inline) takes the rest of its own
// frame's tasks along in order, and the outer run finds nothing left to run twice.
TEST_F(RenderTaskQueueTest, ATaskThatRunsTheQueueItselfRunsEveryTaskOnce) {
    queue.post([this] {
        events.push_back("a");
        queue.post([this] { events.push_back("posted by a"); });
        queue.swap();
        queue.runAll();
    });
    queue.post([this] { events.push_back("b"); }, [this](void*) { events.push_back("b done"); });
    queue.swap();
    EXPECT_TRUE(queue.runAll());
    queue.swap();
    queue.runAll();
    runCompletions();
    EXPECT_EQ(events, (std::vector<std::string>{"a", "posted by a", "b", "b done"}));
}

TEST_F(RenderTaskQueueTest, PostsFromSeveralThreadsKeepEachThreadsOrder) {
    constexpr int kThreads = 4, kEach = 2000;
    std::vector<std::vector<int>> ran(kThreads);
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) queue.emplace([&ran, t, i] { ran[t].push_back(i); });
        });
    // The render side swaps and runs while the posters are still at it.
    for (int frame = 0; frame < 50; ++frame) {
        queue.swap();
        queue.runAll();
    }
    for (std::thread& poster : posters) poster.join();
    queue.swap();
    queue.runAll();
    std::vector<int> expected(kEach);
    for (int i = 0; i < kEach; ++i) expected[i] = i;
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(ran[t], expected) << "thread " << t;
}

}  // namespace
