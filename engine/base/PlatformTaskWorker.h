#pragma once
// The platform task worker: one idle-priority thread that runs sampling tasks in posting
// order and hands each result to its callback on the game thread (through the game
// scheduler's queue). Tasks must not call Python; callbacks may. It starts on first use and
// runs until the process ends.
#include <any>
#include <functional>

namespace engine::threadtask {

using Task = std::function<std::any()>;
using ResultCallback = std::function<void(std::any result)>;

// Starts the thread once; later calls do nothing. Any thread.
void StartWorkThread();
// Queues the task and its callback and wakes the worker (starting it if needed). Any thread.
void PostTask(Task task, ResultCallback callback);

}  // namespace engine::threadtask
