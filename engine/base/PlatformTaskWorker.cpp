/*
 * Runs posted tasks one at a time on a single detached background thread and returns each result
 * through the game scheduler. PostTask queues a task with its callback and wakes the thread; the
 * thread takes the whole queue, runs it in order and posts each callback with its result. The
 * mutex guards only the queue, so posting does not wait for a running task.
 */
#include "engine/base/PlatformTaskWorker.h"

#include <pthread.h>
#include <sched.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "platform/CrashHandler.h"

namespace engine::threadtask {
namespace {

struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    // tasks[i] and callbacks[i] belong together, so both vectors change under one lock.
    std::vector<Task> tasks;
    std::vector<ResultCallback> callbacks;
};

// Never destroyed: the thread has no stop request and may outlive static destruction.
Worker& worker() {
    static Worker* instance = new Worker;
    return *instance;
}

void workThreadFunc() {
    platform::prepareThreadForCrashReports();
    // SCHED_IDLE accepts only priority 0. A refusal is logged and the thread goes on at its old
    // priority.
    sched_param param{};
    if (int error = pthread_setschedparam(pthread_self(), SCHED_IDLE, &param); error != 0)
        logError("ERROR: threadtask::WorkThreadFunc SetThreadPriority IDLE failed! errCode:%d", error);
    Worker& state = worker();
    for (;;) {
        std::vector<Task> tasks;
        std::vector<ResultCallback> callbacks;
        {
            std::unique_lock lock(state.mutex);
            // A task posted while the previous batch ran is picked up at once, not lost.
            state.wake.wait(lock, [&] { return !state.tasks.empty(); });
            tasks.swap(state.tasks);
            callbacks.swap(state.callbacks);
        }
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            std::any result = tasks[i]();
            postToGameScheduler([callback = callbacks[i], result = std::move(result)]() mutable {
                // An empty callback is allowed; its result is dropped.
                if (callback) callback(std::move(result));
            });
        }
    }
}

}  // namespace

void StartWorkThread() {
    static std::once_flag started;
    std::call_once(started, [] { std::thread(workThreadFunc).detach(); });
}

void PostTask(Task task, ResultCallback callback) {
    StartWorkThread();
    Worker& state = worker();
    {
        std::lock_guard lock(state.mutex);
        state.tasks.push_back(std::move(task));
        state.callbacks.push_back(std::move(callback));
    }
    state.wake.notify_one();
}

}  // namespace engine::threadtask
