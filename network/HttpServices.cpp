#include "network/HttpServices.h"

#include <mutex>

#include "engine/base/DirectorPurgeSteps.h"
#include "network/DownloadQueue.h"
#include "network/HttpClient.h"
#include "network/TransferStop.h"

namespace engine::network {
namespace {
// Ahead of the director's wait for its workers (3), so that a download on the network worker
// does not hold the end up.
constexpr int kPurgeStopTransfers = 1;
constexpr int kPurgeModuleSingletons = 13;
// After every step: what starts after the purge (a restart) transfers again.
constexpr int kPurgeAllowTransfers = 99;
}  // namespace

void installHttpServices() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        addDirectorPurgeStep(kPurgeStopTransfers, "stop HTTP transfers", [](bool full) {
            if (full) stopTransfers();
        });
        addDirectorPurgeStep(kPurgeModuleSingletons, "HTTP client", [](bool full) {
            if (full) HttpClient::destroyInstance();
        });
        addDirectorPurgeStep(kPurgeModuleSingletons, "download queues", [](bool full) {
            if (full) joinDownloadQueues();
        });
        addDirectorPurgeStep(kPurgeAllowTransfers, "allow HTTP transfers", [](bool full) {
            if (full) allowTransfers();
        });
    });
    Python::sys::setDownloadQueueStarter(&startDownloadQueue);
}

}  // namespace engine::network
