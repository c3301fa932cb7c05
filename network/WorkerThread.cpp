#include "network/WorkerThread.h"

#include <pthread.h>
#include <sched.h>

#include "platform/CrashHandler.h"

namespace engine::network {

int prepareWorkerThread() {
    platform::prepareThreadForCrashReports();
    sched_param param{};
    return pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
}

}  // namespace engine::network
