#include "engine/base/TaskJob.h"

#include "engine/base/EngineRuntime.h"
#include "engine/base/Scheduler.h"

namespace engine {

void postCompletionToGameThread(const TaskJob& job) {
    if (!job.completion) return;
    getGameScheduler()->performFunctionInGameThread(
        [completion = job.completion, argument = job.argument] { completion(argument); });
}

void runTaskJob(TaskJob& job) {
    job.task();
    postCompletionToGameThread(job);
}

}  // namespace engine
