#include "engine/base/ThreadTaskManager.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <new>

#include "engine/base/Fence.h"
#include "engine/base/Log.h"
#include "engine/base/RenderFrameDriver.h"
#include "engine/base/SharedInstance.h"

namespace engine {

namespace {
std::atomic<ThreadTaskManager*> g_manager{nullptr};
std::atomic<bool> g_destroyed{false};
std::mutex g_managerMutex;
}  // namespace

ThreadTaskManager* ThreadTaskManager::getInstance() {
    return getOrCreateShared(g_manager, g_managerMutex, [] { return new ThreadTaskManager(); });
}

void ThreadTaskManager::destroyInstance() {
    ThreadTaskManager* manager = g_manager.load(std::memory_order_acquire);
    if (manager) {
        // The manager stays reachable while its workers stop: a job finishing meanwhile (a log
        // line) may still look it up, and its posts to stopped workers are dropped.
        manager->shutdown();
        {
            std::lock_guard lock(g_managerMutex);
            g_manager.store(nullptr, std::memory_order_release);
        }
        delete manager;
    }
    g_destroyed = true;
}

bool ThreadTaskManager::isDestroyed() { return g_destroyed; }

ThreadTaskManager::ThreadTaskManager() {
    for (auto& worker : workers_) worker = std::make_unique<ThreadTasks>();
    imageWorker_ = std::make_unique<IOTextureThreadTasks>();
    // A later director (the same process starting again) has workers once more.
    g_destroyed = false;
}

ThreadTaskManager::~ThreadTaskManager() = default;

void ThreadTaskManager::shutdown() {
    flushTasks_.close();
    renderTasks_.close();
    imageWorker_->stop();
    // The log worker stops last, once it has written what is queued: the program's end logs its
    // last lines just before this, and the other workers' last jobs may log as they stop.
    for (int index = static_cast<int>(workers_.size()) - 1; index >= 0; --index)
        if (index != kLogWorker) workers_[static_cast<std::size_t>(index)]->stop();
    workers_[kLogWorker]->waitForEmpty();
    workers_[kLogWorker]->stop();
}

bool ThreadTaskManager::isValidIndex(int index) const {
    return (index >= 0 && index < static_cast<int>(workers_.size())) || index == kImageWorker;
}

ThreadTasks* ThreadTaskManager::getThreadTasks(int index) {
    if (index < 0 || index >= static_cast<int>(workers_.size())) return nullptr;
    return workers_[static_cast<std::size_t>(index)].get();
}

bool ThreadTaskManager::isInThread(int index) const {
    if (index == kImageWorker) return imageWorker_->isCurrentThread();
    if (!isValidIndex(index)) return false;
    return workers_[static_cast<std::size_t>(index)]->isCurrentThread();
}

template <class Action>
void ThreadTaskManager::withWorker(int index, Action action) {
    if (index == kImageWorker)
        action(*imageWorker_);
    else if (ThreadTasks* worker = getThreadTasks(index))
        action(*worker);
    else
        logError("ThreadTaskManager: no worker %d", index);
}

void ThreadTaskManager::waitForEmpty(int index) {
    withWorker(index, [](auto& worker) { worker.waitForEmpty(); });
}

void ThreadTaskManager::clearTasks(int index) {
    withWorker(index, [](auto& worker) { worker.clear(); });
}

void ThreadTaskManager::executePendingWork() {
    if (driver_) {
        driver_->swapCommandBuffers();
        driver_->executeRenderCommands();
    } else {
        swapRenderTasks();
        runRenderTasks();
    }
    flushTasks_.swap();
    flushTasks_.runAll();
}

bool ThreadTaskManager::runRenderFlushQueue() {
    if (flushTasks_.pendingCount() == 0) return false;
    executePendingWork();
    return true;
}

void ThreadTaskManager::flushRenderThread() {
    if (!driver_ || !driver_->hasRenderThread()) {
        // Nobody else would run the work: run it here rather than wait forever.
        executePendingWork();
        return;
    }
    // Shared with the flush task: the render thread may still be inside signal() when the wait
    // returns, and whichever side lets go last destroys the event.
    std::shared_ptr<FenceEvent> done(new (std::nothrow) FenceEvent());
    if (!done) {
        logError("fenceEvent should not be nullptr");
        return;
    }
    flushTasks_.post([done] { done->signal(); });
    driver_->wakeRenderThread();
    done->wait();
}

void ThreadTaskManager::postRenderCommandFlush() {
    RenderFrameDriver* driver = driver_;
    if (!driver) return;
    const std::uint32_t offset = driver->writeCommandFlushMarker();
    postRenderTask([driver, offset] { driver->executeRenderCommandsUntil(offset); });
}

}  // namespace engine
