#pragma once
// A unit of background or render-thread work: the task runs on the worker (or render
// thread); the optional completion runs afterwards on the game thread with its argument.
#include <functional>

namespace engine {

using Task = std::function<void()>;
using TaskCompletion = std::function<void(void*)>;

struct TaskJob {
    Task task;
    TaskCompletion completion;
    void* argument = nullptr;
};

// Hands the job's completion to the game thread's scheduler; nothing when it has none.
void postCompletionToGameThread(const TaskJob& job);

// Runs the task, then hands its completion over.
void runTaskJob(TaskJob& job);

}  // namespace engine
