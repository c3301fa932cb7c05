#include "network/HttpServices.h"

#include <mutex>

#include "engine/base/DirectorPurgeSteps.h"
#include "network/DownloadQueue.h"
#include "network/HttpClient.h"

namespace engine::network {
namespace {
constexpr int kPurgeModuleSingletons = 13;
}  // namespace

void installHttpServices() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        addDirectorPurgeStep(kPurgeModuleSingletons, "HTTP client", [](bool full) {
            if (full) HttpClient::destroyInstance();
        });
    });
    Python::sys::setDownloadQueueStarter(&startDownloadQueue);
}

}  // namespace engine::network
