#pragma once
// Threads of the network layer: ready for crash reports and at idle priority.
namespace engine::network {

// 0, or the error of the priority change (the thread then runs at normal priority).
int prepareWorkerThread();

}  // namespace engine::network
