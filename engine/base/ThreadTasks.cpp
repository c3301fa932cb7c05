#include "engine/base/ThreadTasks.h"
#include "platform/CrashHandler.h"

#include <pthread.h>
#include <sched.h>

#include <future>
#include <memory>

#include "engine/base/Log.h"

namespace engine {

namespace {

int setPolicy(pthread_t thread, int policy) {
    sched_param param{};
    param.sched_priority = 0;
    return pthread_setschedparam(thread, policy, &param);
}

void reportIdlePriorityFailure(const char* workerName, int error) {
    if (error != 0) log("ERROR: %s SetThreadPriority IDLE failed! errCode:%d", workerName, error);
}

}  // namespace

template <class Queue>
TaskWorker<Queue>::TaskWorker(const char* name) : name_(name) {
    // Shared with the thread: it may still be inside set_value when this constructor returns.
    auto started = std::make_shared<std::promise<void>>();
    std::future<void> running = started->get_future();
    thread_ = std::thread([this, started] {
        platform::prepareThreadForCrashReports();
        // Lowered before anyone can wait on the worker, so a waiter's lift is never undone.
        // Reported afterwards: the log may need the manager this worker is being built for.
        const int error = setPolicy(pthread_self(), SCHED_IDLE);
        started->set_value();
        reportIdlePriorityFailure(name_, error);
        threadLoop();
    });
    handle_ = thread_.native_handle();
    running.wait();
}

template <class Queue>
TaskWorker<Queue>::~TaskWorker() {
    stop();
}

template <class Queue>
bool TaskWorker<Queue>::push(Task task, TaskCompletion completion, void* argument, bool atFront) {
    {
        std::lock_guard lock(mutex_);
        if (stop_) return false;
        TaskJob job{std::move(task), std::move(completion), argument};
        if (atFront)
            jobs_.push_front(std::move(job));
        else
            jobs_.push_back(std::move(job));
    }
    condition_.notify_one();
    return true;
}

template <class Queue>
void TaskWorker<Queue>::threadLoop() {
    threadId_.store(std::this_thread::get_id());
    for (;;) {
        TaskJob job;
        {
            std::unique_lock lock(mutex_);
            condition_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            running_ = true;
            if (jobs_.empty()) emptied_.notify_all();
        }
        runTaskJob(job);
        std::lock_guard lock(mutex_);
        running_ = false;
    }
}

template <class Queue>
void TaskWorker<Queue>::waitForEmpty() {
    {
        // Nothing queued or running: everything posted has finished.
        std::lock_guard lock(mutex_);
        if (jobs_.empty() && !running_) return;
    }
    // An idle-priority thread gets almost no processor while the machine is busy: a caller
    // blocked on it (the exit flushing the log) would wait on every other program. While
    // anyone waits, the worker runs at normal priority.
    WaiterBoost boost(*this);
    push([] {}, {}, nullptr, false);
    // The worker takes a job out before running it and takes the next only after it returned:
    // an empty queue means the marker was taken, so everything before it has finished. The
    // waiter is woken when the queue empties, not on a poll: a wrapper dropped without its
    // object waits here for its log line, and a poll's delay stalled the game each time.
    std::unique_lock lock(mutex_);
    emptied_.wait(lock, [this] { return jobs_.empty(); });
}

template <class Queue>
TaskWorker<Queue>::WaiterBoost::WaiterBoost(TaskWorker& worker) : worker_(worker) {
    std::lock_guard lock(worker_.mutex_);
    if (worker_.waiters_++ == 0 && !worker_.stop_) setPolicy(worker_.handle_, SCHED_OTHER);
}

template <class Queue>
TaskWorker<Queue>::WaiterBoost::~WaiterBoost() {
    std::lock_guard lock(worker_.mutex_);
    if (--worker_.waiters_ == 0 && !worker_.stop_) setPolicy(worker_.handle_, SCHED_IDLE);
}

template <class Queue>
void TaskWorker<Queue>::clear() {
    std::lock_guard lock(mutex_);
    jobs_.clear();
    emptied_.notify_all();
}

template <class Queue>
void TaskWorker<Queue>::stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    condition_.notify_all();
    emptied_.notify_all();
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();  // stopped from one of its own jobs: the loop ends after it
    else
        thread_.join();
}

template <class Queue>
std::size_t TaskWorker<Queue>::queuedCount() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

template class TaskWorker<std::deque<TaskJob>>;
template class TaskWorker<std::list<TaskJob>>;

}  // namespace engine
