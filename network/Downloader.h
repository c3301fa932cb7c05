#pragma once
// Resumable downloads of one URL at a time into a folder (script type CDownloader). A download
// writes "<name>.tmp", resumes from its size next time, restarts once from zero on a 416, and
// is renamed when it is done. The transfers run on the network worker; progress, failure and
// completion reach the Python callbacks on the game thread.
//
// Pause, resume, the speed limit and stop are requests the running transfer's own progress
// hook carries out on its thread: the game thread never touches the libcurl handle.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "script/Callable.h"

namespace engine::network {

class Downloader : public Ref {
public:
    struct Task {
        std::string url;
        std::string directory;
        std::string saveFileName;  // empty: from the reply or the URL
        std::vector<std::string> headers;
        std::string fallbackHost;
        int64_t maxSpeed = -1;  // bytes per second; 0 or less: none
        std::string proxy;
        // The script's stack at the call, for the line of a folder that cannot be written.
        std::string callerStack;
    };

    Downloader();
    ~Downloader() override;
    void release() override;

    void PerformDownload(Task task);
    void setCallbackFunc(PyObject* onComplete, PyObject* onFailed, PyObject* onProgress);
    // -1 while no attempt runs; else 0 (the transfer pauses at its next step).
    int pause();
    int resume();
    // False while no attempt runs or for a value of 0 or less.
    bool setMaxDownloadSpeed(int64_t bytesPerSecond);
    void stop();

    // The mobile download service does not exist here: every file is reported failed at
    // the next game-thread update, then the start of the merge and the completion.
    static void StartDownloadSDK(const std::vector<std::string>& files, PyObject* onFailed, PyObject* onProgress,
                                 PyObject* onComplete, PyObject* onStartMerge);
    static std::string GetDownloadSDKVersion() { return "-1"; }

    // Requests from the game thread, carried out by the transfer's progress hook.
    struct Control {
        std::atomic<bool> attemptRunning{false};
        std::atomic<bool> pauseRequested{false};
        std::atomic<bool> resumeRequested{false};
        std::atomic<bool> stopRequested{false};
        std::atomic<int64_t> speedRequested{0};
    };

private:
    void run(const Task& task, bool reportProgress);

    std::shared_ptr<Control> control_;
    bool paused_ = false;  // game thread: paused by the script and not resumed
    Python::CallableObject* complete_ = nullptr;
    Python::CallableObject* failed_ = nullptr;
    Python::CallableObject* progress_ = nullptr;
};

}  // namespace engine::network
