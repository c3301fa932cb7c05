#pragma once
// Background workers. Each runs its jobs one at a time at idle priority and hands their
// completions to the game thread. ThreadTasks queues at the back; IOTextureThreadTasks can
// put urgent image jobs at the front.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <pthread.h>
#include <thread>

#include "engine/base/TaskJob.h"

namespace engine {

template <class Queue>
class TaskWorker {
public:
    TaskWorker(const TaskWorker&) = delete;
    TaskWorker& operator=(const TaskWorker&) = delete;

    // Blocks until every job posted before the call has finished.
    void waitForEmpty();
    // Runs the wait with the worker at normal priority, so that a caller waiting on what the
    // worker holds (a lock it writes under) does not wait on every other program.
    template <class Wait>
    void waitLifted(Wait wait) {
        WaiterBoost boost(*this);
        wait();
    }
    // Drops the queued jobs without running them; a running job finishes.
    void clear();
    // Discards the queued jobs, lets a running one finish and joins the thread. Later jobs
    // are dropped.
    void stop();
    // False until the worker has recorded its identity.
    bool isCurrentThread() const { return threadId_.load() == std::this_thread::get_id(); }
    std::size_t queuedCount() const;

protected:
    // Returns once the thread is running. The name fills the priority failure text.
    explicit TaskWorker(const char* name);
    ~TaskWorker();
    // False when the worker is stopping and dropped the job.
    bool push(Task task, TaskCompletion completion, void* argument, bool atFront);

private:
    // Lifts the worker to normal priority for the life of a waiter.
    class WaiterBoost {
    public:
        explicit WaiterBoost(TaskWorker& worker);
        ~WaiterBoost();

    private:
        TaskWorker& worker_;
    };

    void threadLoop();

    std::thread thread_;
    pthread_t handle_{};  // thread_'s, kept apart so waiters never touch thread_ while it is joined
    Queue jobs_;
    mutable std::mutex mutex_;
    std::condition_variable condition_;
    std::condition_variable emptied_;  // notified when jobs_ becomes empty
    std::atomic<std::thread::id> threadId_{};
    bool stop_ = false;
    bool running_ = false;  // a job taken out is running, guarded by mutex_
    int waiters_ = 0;  // threads inside waitForEmpty, guarded by mutex_
    const char* name_;
};

class ThreadTasks : public TaskWorker<std::deque<TaskJob>> {
public:
    ThreadTasks() : TaskWorker("ThreadTasks") {}
    // False when the worker is stopping: the job was dropped and will never run.
    bool enqueue(Task task, TaskCompletion completion = {}, void* argument = nullptr) {
        return push(std::move(task), std::move(completion), argument, false);
    }
};

class IOTextureThreadTasks : public TaskWorker<std::list<TaskJob>> {
public:
    IOTextureThreadTasks() : TaskWorker("IOTextureThreadTasks") {}
    // An urgent job goes to the front: the latest urgent job runs next.
    void enqueue(Task task, TaskCompletion completion = {}, void* argument = nullptr,
                 bool urgent = false) {
        push(std::move(task), std::move(completion), argument, urgent);
    }
};

extern template class TaskWorker<std::deque<TaskJob>>;
extern template class TaskWorker<std::list<TaskJob>>;

}  // namespace engine
