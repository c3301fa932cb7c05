/*
 * Sets the calling thread up for crash reports and idle scheduling, and returns a given thread to
 * normal scheduling.
 */
#include "network/WorkerThread.h"

#include <pthread.h>
#include <sched.h>

#include "platform/CrashHandler.h"

namespace engine::network {

int prepareWorkerThread() {
    platform::prepareThreadForCrashReports();
    // Linux requires priority 0 for SCHED_IDLE.
    sched_param param{};
    return pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
}

void restoreNormalPriority(pthread_t thread) {
    sched_param param{};
    pthread_setschedparam(thread, SCHED_OTHER, &param);
}

}  // namespace engine::network
