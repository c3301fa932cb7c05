/*
 * Runs a list of downloads in order on a worker thread and passes the results to script callbacks
 * by posting steps to the game thread. startDownloadQueue copies the request into a shared Queue,
 * which the worker and the posted steps keep alive between them. downloadOne fetches one URL into
 * a working file, renames it and posts the outcome; a failure raises abort, which the worker's
 * loop reads before it takes the next URL. joinDownloadQueues waits for the threads and expects
 * transfers to have been stopped first, or it waits until the downloads end by themselves.
 */
#include "network/DownloadQueue.h"

#include <atomic>
#include <chrono>
#include <memory>

#include "engine/base/Log.h"
#include "network/FileDownload.h"
#include "network/TransferStop.h"
#include "network/TransferThreads.h"
#include "network/WorkerThread.h"
#include "platform/ReplaceFile.h"
#include "script/PyRef.h"
#include "script/sys/HostHelpers.h"
#include "script/sys/SysSupport.h"
#include "utils/DownloadNames.h"

namespace engine::network {
namespace {

using Python::sys::callAtOnce;
using Python::sys::runOnGameThread;
using Held = std::shared_ptr<PyObject>;
using Clock = std::chrono::steady_clock;

struct Queue {
    Python::sys::DownloadQueueRequest request;  // its callback pointers are not used
    Held onFinish, onAllFinish, onFailed, onProgress;
    // Files done with, a failed one included; the whole part of the overall progress.
    std::atomic<size_t> finished{0};
    std::atomic<bool> abort{false};
};

void postProgress(const std::shared_ptr<Queue>& queue, double overall) {
    // The callback is looked up when the step runs, because the queue's closing step empties it on
    // that same thread.
    runOnGameThread([queue, overall] {
        if (queue->onProgress) callAtOnce(queue->onProgress.get(), "(f)", overall);
    });
}

// One URL; false when it failed.
bool downloadOne(const std::shared_ptr<Queue>& queue, size_t index) {
    const Python::sys::DownloadQueueRequest& request = queue->request;
    std::string folder = request.folder;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    // fileNames must have an entry for each URL, empty where the name is to come from the URL or
    // the reply.
    const bool named = !request.fileNames[index].empty();
    std::string name = named ? request.fileNames[index] : GlobalFunc::DownloadNameFromUrl(request.urls[index]);
    // A given name loses its last '?' and what follows: "a.zip?v=2" becomes "a.zip". Without a
    // '?', rfind gives npos and the name stays whole.
    if (named) name = name.substr(0, name.rfind('?'));

    FileDownload::Settings settings;
    settings.url = request.fallbackHost.empty()
                       ? request.urls[index]
                       : GlobalFunc::UrlWithFallbackHost(request.urls[index], request.fallbackHost);
    settings.headers = request.headers;
    settings.maxSpeed = request.maxSpeed;
    // The body goes to a working file that takes its name only once the transfer is whole.
    const std::string workingPath = platform::replacementPathFor(folder + name);
    FileDownload download(workingPath, "wb");

    const size_t total = request.urls.size();
    Clock::time_point lastReport = Clock::now();
    FileDownload::ProgressHook hook;
    if (queue->onProgress) {
        // Locals are captured by reference, which holds because perform() runs the hook before
        // this function returns.
        hook = [&, total](CURL*, curl_off_t size, curl_off_t received) -> int {
            if (static_cast<double>(received) < 0.01) return 0;
            // libcurl gives a size of 0 while the length is unknown; the division then yields
            // infinity and the next test drops the report. With one of four files finished and the
            // second half received, the overall value is (1 + 0.5) / 4 = 0.375.
            double fraction = static_cast<double>(received) / static_cast<double>(size);
            if (fraction > 1.001) return 0;
            if (fraction < 0.001) fraction = 0;
            const Clock::time_point now = Clock::now();
            if (now - lastReport < std::chrono::milliseconds(500)) return 0;
            lastReport = now;
            // 1 is reported once every file is done, never while one is still running.
            postProgress(queue, std::min(0.999, (static_cast<double>(queue->finished.load()) + fraction) /
                                                      static_cast<double>(total)));
            return 0;
        };
    }

    bool succeeded = false;
    // Stays -1 for the failure callback unless an HTTP status was read.
    long code = -1;
    if (download.setUp(settings, std::move(hook))) {
        const CURLcode result = download.perform();
        if (result != CURLE_OK) {
            engine::log("ERROR:download failed: %s", curl_easy_strerror(result));
            if (result == CURLE_HTTP_RETURNED_ERROR) {
                code = download.responseCode();
                engine::log("response code: %ld", code);
            }
        } else {
            code = download.responseCode();
            succeeded = code >= 200 && code <= 299;
            if (!succeeded) engine::log("Curl curl_easy_getinfo failed: %s", curl_easy_strerror(result));
        }
    }
    // closeFile comes first in the condition so that it runs after a failed transfer too. The file
    // has to be closed before it is renamed, and buffered bytes may fail to reach the disk only at
    // this point.
    if (!download.closeFile() && succeeded) {
        engine::logError("ERROR: writing %s%s failed", folder.c_str(), name.c_str());
        succeeded = false;
    }
    // The reply's name can replace the one taken from the URL, but not one the caller chose. The
    // working file keeps its path; only the name it is committed to changes.
    if (succeeded && !named) {
        const std::string replyName = GlobalFunc::ContentDispositionName(download.headerText());
        if (!replyName.empty()) name = replyName;
    }
    if (!succeeded) {
        platform::discardReplacement(workingPath);
    } else {
        // An empty body makes no working file: the file it names is empty.
        succeeded = download.fileMade() ? platform::commitReplacement(workingPath, folder + name)
                                        : platform::writeReplacement(folder + name, nullptr, 0);
        if (!succeeded) engine::logError("ERROR: writing %s%s failed", folder.c_str(), name.c_str());
    }
    // Copied because the buffer belongs to download, which is gone by the time the posted step
    // runs.
    const std::string errorText = download.errorText();
    if (transfersStopped()) {
        // The program is ending: nothing is reported any more.
        queue->abort.store(true);
        return false;
    }
    if (succeeded) {
        runOnGameThread([queue, name] {
            if (queue->onFinish) callAtOnce(queue->onFinish.get(), "(s)", name.c_str());
        });
    } else {
        queue->abort.store(true);
        runOnGameThread([queue, name, errorText, code] {
            if (queue->onFailed) callAtOnce(queue->onFailed.get(), "(ssl)", name.c_str(), errorText.c_str(), code);
        });
    }
    ++queue->finished;
    return succeeded;
}

// The queues' threads, joined at the program's end.
TransferThreads& queueThreads() {
    // Allocated once and not deleted, so no destructor touches the threads during static
    // destruction; joinDownloadQueues does the waiting.
    static TransferThreads* const threads = new TransferThreads();
    return *threads;
}

}  // namespace

void startDownloadQueue(const Python::sys::DownloadQueueRequest& request) {
    auto queue = std::make_shared<Queue>();
    queue->request = request;
    queue->onFinish = Python::sys::shareCallback(request.onFinish);
    queue->onAllFinish = Python::sys::shareCallback(request.onAllFinish);
    queue->onFailed = Python::sys::shareCallback(request.onFailed);
    queue->onProgress = Python::sys::shareCallback(request.onProgress);
    queueThreads().start([queue] {
        prepareWorkerThread();
        const size_t total = queue->request.urls.size();
        // A final progress of 1 needs the last URL to succeed. An empty list skips the loop and
        // goes straight to the closing step.
        for (size_t index = 0; index < total && !queue->abort.load(); ++index)
            if (downloadOne(queue, index) && index + 1 == total) postProgress(queue, 1.0);
        if (transfersStopped()) return;
        // This step is also posted after a failed file, so onAllFinish tells that the queue ended,
        // not that each file arrived. The callbacks are dropped here, on the game thread, before
        // the script is called.
        runOnGameThread([queue] {
            Held allFinish = std::move(queue->onAllFinish);
            queue->onFinish.reset();
            queue->onFailed.reset();
            queue->onProgress.reset();
            if (allFinish) callAtOnce(allFinish.get(), "()");
        });
    });
}

void joinDownloadQueues() {
    // A worker holding a queue's last reference releases its script callbacks as it ends, which
    // takes the interpreter lock: waiting for the workers with that lock held would never end.
    if (Py_IsInitialized() && PyGILState_Check()) {
        Py_BEGIN_ALLOW_THREADS
        queueThreads().joinAll();
        Py_END_ALLOW_THREADS
    } else {
        queueThreads().joinAll();
    }
}

}  // namespace engine::network
