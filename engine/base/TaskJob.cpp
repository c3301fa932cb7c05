/*
 * Runs a task on the calling thread, then posts its completion.
 */
#include "engine/base/TaskJob.h"

#include "engine/base/EngineRuntime.h"

namespace engine {

void postCompletionToGameThread(const TaskJob& job) {
    if (!job.completion) return;
    // Captures copies because the job may be gone before this runs; the object behind argument
    // must still exist then.
    postToGameScheduler([completion = job.completion, argument = job.argument] { completion(argument); });
}

void runTaskJob(TaskJob& job) {
    job.task();
    postCompletionToGameThread(job);
}

}  // namespace engine
