#pragma once
// What the network layer gives C_sys's download queue. Until it is installed a queue ends at
// once as a failed queue.
#include <string>
#include <vector>

#include "script/PythonApi.h"

namespace engine::Python::sys {

struct DownloadQueueRequest {
    std::vector<std::string> urls;
    std::vector<std::string> fileNames;  // one per URL, empty for a name from the reply or the URL
    std::vector<std::string> headers;
    std::string folder;
    std::string fallbackHost;
    long maxSpeed = -1;
    // Borrowed; the queue keeps references of its own.
    PyObject* onFinish = nullptr;
    PyObject* onAllFinish = nullptr;
    PyObject* onFailed = nullptr;
    PyObject* onProgress = nullptr;
};

using DownloadQueueStarter = void (*)(const DownloadQueueRequest& request);

void setDownloadQueueStarter(DownloadQueueStarter starter);
DownloadQueueStarter downloadQueueStarter();

}  // namespace engine::Python::sys
