#pragma once
// The engine's background threads and the queues that carry work to the render thread.
//   worker 0  asynchronous resource loads      worker 1  network jobs
//   worker 2  engine log lines                 worker 4  image decoding (urgent jobs first)
// Index 3 is not a valid worker.
#include <array>
#include <memory>
#include <utility>

#include "engine/base/RenderTaskQueue.h"
#include "engine/base/ThreadTasks.h"

namespace engine {

class RenderFrameDriver;

class ThreadTaskManager {
public:
    static constexpr int kLoadWorker = 0;
    static constexpr int kNetworkWorker = 1;
    static constexpr int kLogWorker = 2;
    static constexpr int kImageWorker = 4;

    // Creates the manager (and starts its workers) on first call; any thread.
    static ThreadTaskManager* getInstance();
    // Closes the queues, stops the workers (queued jobs are discarded) and marks the manager
    // destroyed.
    static void destroyInstance();
    // Code that may run after shutdown (the log) checks this before getInstance. False again
    // once a later getInstance has made a new manager.
    static bool isDestroyed();

    // Null for an index that is not 0, 1 or 2.
    ThreadTasks* getThreadTasks(int index);
    IOTextureThreadTasks* getIOTextureThreadTasks() { return imageWorker_.get(); }

    bool isInThread(int index) const;
    void waitForEmpty(int index);
    void clearTasks(int index);

    RenderTaskQueue& renderTaskQueue() { return renderTasks_; }
    RenderTaskQueue& renderFlushQueue() { return flushTasks_; }
    void postRenderTask(Task task, TaskCompletion completion = {}, void* argument = nullptr) {
        renderTasks_.post(std::move(task), std::move(completion), argument);
    }
    // postRenderTask(task) for a callable, built in the queue's slot: no closure to move through.
    template <class F>
    void emplaceRenderTask(F&& task) {
        renderTasks_.emplace(std::forward<F>(task));
    }
    void postRenderFlushTask(Task task) { flushTasks_.post(std::move(task)); }
    // Game thread: whether tasks wait for the render thread's next frame or flush.
    bool hasPendingRenderTasks() const { return renderTasks_.pendingCount() + flushTasks_.pendingCount() > 0; }

    // Render thread, at the frame hand-off.
    void swapRenderTasks() { renderTasks_.swap(); }
    // Render thread, while executing the frame's records.
    bool runRenderTasks() { return renderTasks_.runAll(); }
    // Render thread, on every wake-up: executes the records and tasks posted so far and then
    // the flush queue; false when no flush was pending.
    bool runRenderFlushQueue();
    // Game thread: returns once the render thread has executed everything recorded and
    // posted so far, and the flush queue. Without a render thread the work runs inline.
    void flushRenderThread();
    // Game thread: render tasks posted after this see the records written before it executed.
    void postRenderCommandFlush();

    // Installed by the render thread's owner; null stands alone again. Not owned.
    void setRenderFrameDriver(RenderFrameDriver* driver) { driver_ = driver; }

private:
    ThreadTaskManager();
    ~ThreadTaskManager();
    bool isValidIndex(int index) const;
    template <class Action>
    void withWorker(int index, Action action);
    void shutdown();
    // Swaps and executes what was recorded and posted, then the flush queue.
    void executePendingWork();

    std::array<std::unique_ptr<ThreadTasks>, 3> workers_;
    std::unique_ptr<IOTextureThreadTasks> imageWorker_;
    RenderTaskQueue renderTasks_;
    RenderTaskQueue flushTasks_;
    RenderFrameDriver* driver_ = nullptr;
};

}  // namespace engine
