#pragma once
// Threads of the network layer: ready for crash reports and at idle priority.
#include <pthread.h>

namespace engine::network {

// 0, or the error of the priority change (the thread then runs at normal priority).
int prepareWorkerThread();

// Puts such a thread back at normal priority, for one that is about to be waited for.
void restoreNormalPriority(pthread_t thread);

}  // namespace engine::network
