/*
 * Checks how work moves between the worker threads, the render thread and the game thread. A
 * worker job runs on its own thread, and its completion waits for the next game scheduler update.
 * Render tasks are posted to one side of a queue, become runnable after a swap, and can be forced
 * through by a flush that waits on a fence. The tests block workers with promises or holds and
 * wait for empty queues before reading results, so their outcome does not hang on thread timing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/EngineRuntime.h"
#include "engine/base/Fence.h"
#include "engine/base/RenderFrameDriver.h"
#include "engine/base/Scheduler.h"
#include "engine/base/ThreadTaskManager.h"
#include "tests/support/WorkerHold.h"

using namespace engine;

namespace {

class ThreadTaskManagerTest : public ::testing::Test {
protected:
    // Destroying the manager gives the next test a fresh one, since each test builds a new fixture
    // whose initializer fetches the instance again. One test has already destroyed it by then, so
    // a second call must be harmless.
    void TearDown() override { ThreadTaskManager::destroyInstance(); }
    ThreadTaskManager* manager = ThreadTaskManager::getInstance();
};

// Records the order in which jobs ran, from any thread.
struct RunOrder {
    void add(int id) {
        std::lock_guard lock(mutex);
        ids.push_back(id);
    }
    // Returns a copy, so the caller can compare it without holding the lock.
    std::vector<int> get() {
        std::lock_guard lock(mutex);
        return ids;
    }
    std::mutex mutex;
    std::vector<int> ids;
};

}  // namespace

// Urgent jobs go to the front one by one, so 4 passes 3 and both pass 1 and 2, which keep their
// order.
TEST_F(ThreadTaskManagerTest, UrgentImageJobsRunBeforeQueuedOnesLatestFirst) {
    IOTextureThreadTasks* images = manager->getIOTextureThreadTasks();
    RunOrder order;
    engine::testing::WorkerHold hold(*images);  // holds the worker while the others queue up
    // Without this wait the worker could take job 1 before the urgent jobs are queued.
    hold.waitUntilHeld();
    images->enqueue([&] { order.add(1); });
    images->enqueue([&] { order.add(2); });
    images->enqueue([&] { order.add(3); }, {}, nullptr, true);
    images->enqueue([&] { order.add(4); }, {}, nullptr, true);
    hold.release();
    manager->waitForEmpty(ThreadTaskManager::kImageWorker);
    EXPECT_EQ(order.get(), (std::vector<int>{4, 3, 1, 2}));
}

TEST_F(ThreadTaskManagerTest, FinishedJobsReachTheGameThreadAtTheNextSchedulerUpdate) {
    std::thread::id workerThread;
    std::thread::id completionThread;
    void* completionArgument = nullptr;
    int token = 0;
    manager->getThreadTasks(ThreadTaskManager::kLoadWorker)
        ->enqueue([&] { workerThread = std::this_thread::get_id(); },
                  [&](void* argument) {
                      completionThread = std::this_thread::get_id();
                      completionArgument = argument;
                  },
                  &token);
    // The job has finished once this returns, so workerThread can be read without a lock. The
    // completion is still pending, which the default thread id shows.
    manager->waitForEmpty(ThreadTaskManager::kLoadWorker);
    EXPECT_NE(workerThread, std::thread::id());
    EXPECT_NE(workerThread, std::this_thread::get_id());
    EXPECT_EQ(completionThread, std::thread::id());

    // The completion runs inside this call, on the thread that updates the scheduler, and receives
    // the pointer given to enqueue.
    getGameScheduler()->update(0.016f);
    EXPECT_EQ(completionThread, std::this_thread::get_id());
    EXPECT_EQ(completionArgument, &token);
}

TEST_F(ThreadTaskManagerTest, EachWorkerKnowsItsOwnThreadAndIndexThreeIsNoWorker) {
    for (int index : {0, 1, 2}) {
        std::atomic<bool> inOwn{false};
        // It starts as true so that a job that never ran fails the check instead of passing
        // unnoticed.
        std::atomic<bool> inOther{true};
        const int other = index == 0 ? 1 : 0;
        manager->getThreadTasks(index)->enqueue([&, index, other] {
            inOwn = manager->isInThread(index);
            inOther = manager->isInThread(other) || manager->isInThread(ThreadTaskManager::kImageWorker);
        });
        // The job refers to locals of this loop pass, so it must finish before they go out of
        // scope.
        manager->waitForEmpty(index);
        EXPECT_TRUE(inOwn) << index;
        EXPECT_FALSE(inOther) << index;
        EXPECT_FALSE(manager->isInThread(index));
    }
    EXPECT_EQ(manager->getThreadTasks(3), nullptr);
    EXPECT_FALSE(manager->isInThread(3));
    manager->waitForEmpty(3);  // logged, returns
}

TEST_F(ThreadTaskManagerTest, ClearDropsQueuedJobsButLetsTheRunningOneFinish) {
    ThreadTasks* worker = manager->getThreadTasks(ThreadTaskManager::kNetworkWorker);
    std::promise<void> started;
    std::promise<void> unblock;
    std::shared_future<void> gate = unblock.get_future().share();
    std::atomic<int> ran{0};
    worker->enqueue([&, gate] {
        started.set_value();
        gate.wait();
        ++ran;
    });
    // The first job must have left the queue before the clear, or it would be dropped with the
    // second. A result of 1 means that only the running job finished; 11 would mean both ran.
    started.get_future().wait();
    worker->enqueue([&] { ran += 10; });
    manager->clearTasks(ThreadTaskManager::kNetworkWorker);
    // The gate has to open before waitForEmpty, which would otherwise wait forever for the blocked
    // job.
    unblock.set_value();
    manager->waitForEmpty(ThreadTaskManager::kNetworkWorker);
    EXPECT_EQ(ran, 1);
}

TEST_F(ThreadTaskManagerTest, DestroyDiscardsQueuedJobsAndMarksTheManagerDestroyed) {
    ThreadTasks* worker = manager->getThreadTasks(ThreadTaskManager::kLoadWorker);
    std::promise<void> queued;
    std::shared_future<void> allQueued = queued.get_future().share();
    std::atomic<int> ran{0};
    // The running job lasts until the shutdown has discarded the queue behind it.
    worker->enqueue([&, allQueued] {
        allQueued.wait();
        while (worker->queuedCount() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    worker->enqueue([&] { ++ran; });
    manager->postRenderTask([&] { ++ran; });
    // Opened only after the second job is queued. Earlier, the running job could see an empty
    // queue, end, and let the worker start that second job before the shutdown.
    queued.set_value();
    ThreadTaskManager::destroyInstance();
    EXPECT_TRUE(ThreadTaskManager::isDestroyed());
    EXPECT_EQ(ran, 0);
}

// Before the swap there is nothing to run, so runRenderTasks answers false. The swap makes 1 and 2
// runnable, and 3 lands on the side now being filled. The completion waits for the scheduler even
// though everything here runs on one thread.
TEST_F(ThreadTaskManagerTest, RenderTasksRunOnlyAfterTheSwapAndHandTheirCompletionsBack) {
    RunOrder order;
    bool completed = false;
    manager->postRenderTask([&] { order.add(1); }, [&](void*) { completed = true; });
    manager->postRenderTask([&] { order.add(2); });
    EXPECT_FALSE(manager->runRenderTasks());
    manager->swapRenderTasks();
    manager->postRenderTask([&] { order.add(3); });  // next frame's
    EXPECT_TRUE(manager->runRenderTasks());
    EXPECT_EQ(order.get(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(completed);
    getGameScheduler()->update(0.0f);
    EXPECT_TRUE(completed);
}

// One task is posted before the close and one after it. The swap would make either of them
// runnable if it had been kept.
TEST_F(ThreadTaskManagerTest, ClosedRenderQueueDiscardsPendingAndLaterTasks) {
    RenderTaskQueue queue;
    int ran = 0;
    queue.post([&] { ++ran; });
    queue.close();
    queue.post([&] { ++ran; });
    queue.swap();
    EXPECT_FALSE(queue.runAll());
    EXPECT_EQ(ran, 0);
}

// With no driver set, the calling thread does the swap and the work itself, render tasks before
// flush tasks, and leaves the flush queue empty.
TEST_F(ThreadTaskManagerTest, FlushWithoutARenderThreadRunsTheWorkInline) {
    RunOrder order;
    manager->postRenderTask([&] { order.add(1); });
    manager->postRenderFlushTask([&] { order.add(2); });
    manager->flushRenderThread();
    EXPECT_EQ(order.get(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(manager->runRenderFlushQueue());
}

namespace {

// A test thread standing in for the render thread: it wakes on the frame-ready fence and runs
// pending flushes, as the Director's render loop does.
class TestRenderThread : public RenderFrameDriver {
public:
    // The thread starts in the constructor body, when the fence and the quit flag already exist.
    explicit TestRenderThread(ThreadTaskManager* manager) : manager_(manager) {
        thread_ = std::thread([this] {
            id = std::this_thread::get_id();
            for (;;) {
                frameReady_.wait();
                if (quit_) return;
                manager_->runRenderFlushQueue();
            }
        });
    }
    ~TestRenderThread() override {
        // The flag must be set before the signal, or the thread could wake, see false and wait
        // again, and the join would never return. The join comes before the fence it uses is
        // destroyed.
        quit_ = true;
        frameReady_.signal();
        thread_.join();
    }

    bool hasRenderThread() const override { return true; }
    void wakeRenderThread() override { frameReady_.signal(); }
    void swapCommandBuffers() override {
        ++swaps;
        manager_->swapRenderTasks();
    }
    void executeRenderCommands() override { manager_->runRenderTasks(); }
    std::uint32_t writeCommandFlushMarker() override { return 40; }
    void executeRenderCommandsUntil(std::uint32_t offset) override { executedUntil = offset; }

    std::atomic<std::thread::id> id{};
    std::atomic<int> swaps{0};
    // A plain integer is enough, because the render thread both writes it and reads it from a
    // render task.
    std::uint32_t executedUntil = 0;

private:
    ThreadTaskManager* manager_;
    FenceEvent frameReady_;
    std::atomic<bool> quit_{false};
    std::thread thread_;
};

}  // namespace

TEST_F(ThreadTaskManagerTest, FlushReturnsAfterTheRenderThreadRanThePostedWork) {
    TestRenderThread render(manager);
    manager->setRenderFrameDriver(&render);
    std::thread::id renderTaskThread;
    std::thread::id flushTaskThread;
    manager->postRenderTask([&] { renderTaskThread = std::this_thread::get_id(); });
    manager->postRenderFlushTask([&] { flushTaskThread = std::this_thread::get_id(); });
    manager->flushRenderThread();
    EXPECT_EQ(renderTaskThread, render.id.load());
    EXPECT_EQ(flushTaskThread, render.id.load());
    EXPECT_EQ(render.swaps, 1);
    getGameScheduler()->update(0.0f);  // destroys the flush's fence event
    // The manager keeps a plain pointer to the driver, which dies at the end of this test body,
    // before TearDown destroys the manager.
    manager->setRenderFrameDriver(nullptr);
}

// The marker's offset of 40 reaches executeRenderCommandsUntil before the later task runs. Had the
// task run first, it would have read 0.
TEST_F(ThreadTaskManagerTest, CommandFlushLetsLaterTasksSeeTheRecordsWrittenBeforeIt) {
    TestRenderThread render(manager);
    manager->setRenderFrameDriver(&render);
    std::uint32_t seenByLaterTask = 0;
    manager->postRenderCommandFlush();
    manager->postRenderTask([&] { seenByLaterTask = render.executedUntil; });
    manager->flushRenderThread();
    EXPECT_EQ(seenByLaterTask, 40u);
    manager->setRenderFrameDriver(nullptr);
}

TEST(FenceEvent, SignalGivenBeforeTheWaitIsKept) {
    FenceEvent fence;
    // No thread is waiting yet, so a fence that only woke current waiters would hang at the first
    // wait.
    fence.signal();
    fence.signal();
    fence.wait();  // returns at once; the second signal was merged into the first
    std::thread signaller([&] { fence.signal(); });
    fence.wait();
    signaller.join();
}

TEST(FenceEvent, TheWaiterMayDestroyTheEventAsSoonAsItsWaitReturns) {
    // flushRenderThread's pattern: the signaller must be done with the event once the waiter
    // can run on (a fault here shows under AddressSanitizer or ThreadSanitizer).
    for (int round = 0; round < 2000; ++round) {
        auto* fence = new FenceEvent();
        std::thread signaller([fence] { fence->signal(); });
        fence->wait();
        // Deleting before the join is deliberate: signal() may still be returning on the other
        // thread. Joining first would hide exactly that overlap, and the many rounds give it a
        // chance to occur.
        delete fence;
        signaller.join();
    }
}
