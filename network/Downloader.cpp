/*
 * Downloads one URL into a ".tmp" file that a later run can continue, and reports to Python
 * callbacks. PerformDownload takes a reference and queues run() on the network worker; run()
 * drives a FileDownload, renames the result and posts a last step that calls the script and gives
 * the reference back. The game thread and the transfer share a Control block of atomics: pause,
 * resume, stop and the speed limit only set a request there, and the progress hook takes it out
 * and applies it to the curl handle. StartDownloadSDK stands apart from this and merely answers
 * its callbacks with a failure for each file.
 */
#include "network/Downloader.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/base/ThreadTaskManager.h"
#include "files/FileUtils.h"
#include "network/FileDownload.h"
#include "network/TransferStop.h"
#include "platform/ReplaceFile.h"
#include "script/PyRef.h"
#include "script/sys/GlobalFunc.h"
#include "script/sys/HostHelpers.h"
#include "script/sys/SysSupport.h"
#include "utils/DownloadNames.h"
#include "utils/UrlText.h"

namespace engine::network {
namespace {

using Clock = std::chrono::steady_clock;
// The least time between two progress reports, so that a fast transfer does not flood the game
// thread with steps.
constexpr auto kProgressInterval = std::chrono::milliseconds(500);

// Null and objects that cannot be called both empty the holder, so callers may pass whatever the
// script gave.
void holdCallable(Python::CallableObject*& holder, PyObject* callable) {
    Python::assignCallable(holder, callable && PyCallable_Check(callable) ? callable : nullptr);
}

// Disarms libcurl's low-speed abort, so that a paused or limited transfer is not ended by it.
bool disarmLowSpeed(CURL* curl, const char* prefix) {
    const struct {
        CURLoption option;
        const char* name;
    } steps[] = {{CURLOPT_NOSIGNAL, "CURLOPT_NOSIGNAL"},
                 {CURLOPT_LOW_SPEED_LIMIT, "CURLOPT_LOW_SPEED_LIMIT"},
                 {CURLOPT_LOW_SPEED_TIME, "CURLOPT_LOW_SPEED_TIME"}};
    // Ends at the first refused option. The caller then leaves its armed flag set, and the next
    // pause or speed request tries again.
    for (const auto& step : steps) {
        // The handle keeps ignoring signals: it runs on a worker thread.
        const long value = step.option == CURLOPT_NOSIGNAL ? 1L : 0L;
        if (curl_easy_setopt(curl, step.option, value) != CURLE_OK) {
            engine::log("%s %s failed!", prefix, step.name);
            return false;
        }
    }
    return true;
}

// The requests of the game thread, applied on the transfer's thread.
int applyControl(Downloader::Control& control, CURL* curl, bool& lowSpeedArmed) {
    // exchange takes a request and clears it in one step, so it is carried out once and one set
    // meanwhile is not lost. Stop comes first because it makes the others pointless: the 1 goes
    // back through the progress callback and libcurl ends the transfer.
    if (control.stopRequested.exchange(false)) return 1;
    if (control.pauseRequested.exchange(false)) {
        // libcurl keeps calling the progress callback while receiving is paused, which is how a
        // later resume or stop still gets here.
        const CURLcode code = curl_easy_pause(curl, CURLPAUSE_RECV);
        if (code != CURLE_OK)
            engine::logError("Downloader::pause fail to pause download:%s!", curl_easy_strerror(code));
        else if (lowSpeedArmed && disarmLowSpeed(curl, "Downloader::pause "))
            lowSpeedArmed = false;
    }
    if (control.resumeRequested.exchange(false)) curl_easy_pause(curl, CURLPAUSE_CONT);
    // 0 stands for "no request". When several limits are set between two calls, only the latest is
    // applied.
    if (const int64_t speed = control.speedRequested.exchange(0); speed > 0) {
        if (curl_easy_setopt(curl, CURLOPT_MAX_RECV_SPEED_LARGE, static_cast<curl_off_t>(speed)) != CURLE_OK)
            engine::log("Error:setMaxDownloadSpeed failed!");
        else if (lowSpeedArmed && disarmLowSpeed(curl, "Error:setMaxDownloadSpeed"))
            lowSpeedArmed = false;
    }
    return 0;
}

// "data" becomes "data/", while "data/" and "data\" stay as they are. An empty folder stays empty,
// since a slash would turn a relative path into one from the root.
std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

// The finished file reaches the disk before it takes its name; a failure removes it.
bool renameWithin(const std::string& folder, const std::string& from, const std::string& to) {
    if (platform::commitReplacement(folder + from, folder + to)) return true;
    engine::logError("ERROR: rename %s%s to %s failed", folder.c_str(), from.c_str(), to.c_str());
    return false;
}

}  // namespace

// The block is shared so that the hook can hold a reference of its own to it.
Downloader::Downloader() : control_(std::make_shared<Control>()) {}

Downloader::~Downloader() {
    delete complete_;
    delete failed_;
    delete progress_;
}

// A paused transfer that no script can reach any more would never be resumed and would hold the
// network worker for good: when only the run's own reference is left, it is stopped.
void Downloader::release() {
    // The two references are the one being given up here and the one PerformDownload took. The
    // test has to come before Ref::release(), after which the object may no longer exist.
    if (paused_ && getReferenceCount() == 2 && !getPyObject()) stop();
    Ref::release();
}

void Downloader::setCallbackFunc(PyObject* onComplete, PyObject* onFailed, PyObject* onProgress) {
    holdCallable(complete_, onComplete);
    holdCallable(failed_, onFailed);
    holdCallable(progress_, onProgress);
}

void Downloader::PerformDownload(Task task) {
    retain();  // released by the final callback's step
    // Decided once, here, so that the worker need not look at the Python holder. A run started
    // without a progress callback reports none, even if one is set later.
    const bool reportProgress = progress_ && progress_->isValid();
    ThreadTaskManager::getInstance()
        ->getThreadTasks(ThreadTaskManager::kNetworkWorker)
        ->enqueue([this, task = std::move(task), reportProgress] { run(task, reportProgress); },
                  [](void*) { postLogFileText("Downloader::afterAsyncLoad!"); });
}

void Downloader::run(const Task& task, bool reportProgress) {
    const std::string folder = withSlash(task.directory);
    const bool callerNamed = !task.saveFileName.empty();
    // A saveFileName of "a.zip" is written as "a.zip.tmp". The next run must arrive at the same
    // name to find the partial file.
    const std::string tempName = (callerNamed ? task.saveFileName : GlobalFunc::DownloadNameFromUrl(task.url)) + ".tmp";
    const std::string tempPath = folder + tempName;
    // With an error_code, file_size does not throw; a missing file simply sets it and the download
    // starts from 0.
    std::error_code sizeError;
    const auto existing = std::filesystem::file_size(tempPath, sizeError);
    const int64_t resumeOffset = sizeError ? 0 : static_cast<int64_t>(existing);

    FileDownload::Settings settings;
    settings.url = task.fallbackHost.empty() ? task.url : GlobalFunc::UrlWithFallbackHost(task.url, task.fallbackHost);
    settings.headers = task.headers;
    settings.maxSpeed = task.maxSpeed;
    settings.proxy = task.proxy;
    settings.proxyError = "VUDuduvarudu set proxy error!";
    settings.resumeFrom = resumeOffset;

    // Append mode puts the resumed bytes behind those already on disk.
    FileDownload download(tempPath, "ab");
    std::shared_ptr<Control> control = control_;
    // Mirrors the condition under which FileDownload::setUp arms the low-speed abort; the two have
    // to change together.
    bool lowSpeedArmed = task.maxSpeed <= 0;
    int64_t offset = resumeOffset;
    Clock::time_point lastReport = Clock::now();
    // The reference captures are good only while run() is on the stack, which covers both calls of
    // perform(). The step posted from inside takes its numbers by value because it runs later.
    auto hook = [&, control](CURL* curl, curl_off_t total, curl_off_t received) -> int {
        if (control->attemptRunning.load() && applyControl(*control, curl, lowSpeedArmed)) return 1;
        if (!reportProgress || static_cast<double>(received) < 0.01) return 0;
        // An unknown length arrives as 0, the quotient becomes infinite and nothing is reported.
        if (static_cast<float>(received) / static_cast<float>(total) > 1.001f) return 0;
        const Clock::time_point now = Clock::now();
        if (now - lastReport < kProgressInterval) return 0;
        lastReport = now;
        // libcurl counts only the bytes of this reply. With 300 of 1000 bytes already on disk, a
        // total of 700 and 200 received are reported as 1000 and 500.
        const long long reportedTotal = total + offset, reportedReceived = received + offset;
        Python::sys::runOnGameThread([this, reportedTotal, reportedReceived] {
            // Tested again on the game thread, since setCallbackFunc may have emptied the holder
            // after the step was posted.
            if (progress_) progress_->call(nullptr, nullptr, "(LL)", reportedTotal, reportedReceived);
        });
        return 0;
    };

    bool succeeded = false;
    long code = -1;
    // The failure line names the transfer and its HTTP status (-1 when no status came back); a
    // file the folder cannot take is the script's mistake: the folder and why, with its stack.
    auto failureCode = [&](CURLcode result) {
        // Only an HTTP error has a status worth giving; a time-out or a stop yields -1, which also
        // keeps it out of the 416 branch.
        const long status = result == CURLE_HTTP_RETURNED_ERROR ? download.responseCode() : -1;
        const std::string url = GlobalFunc::UrlForErrorLine(settings.url);
        if (result == CURLE_WRITE_ERROR && download.openError() != 0) {
            std::string reason = platform::folderFailure(tempPath);
            if (reason.empty()) reason = std::strerror(download.openError());
            engine::logError("ERROR:download failed: cannot write %s: %s, url: %s, py stack:\n: %s", tempPath.c_str(),
                             reason.c_str(), url.c_str(), task.callerStack.c_str());
        } else {
            engine::log("ERROR:download failed: %s, url: %s, HTTP status: %ld", curl_easy_strerror(result), url.c_str(),
                        status);
        }
        return status;
    };
    if (download.setUp(settings, hook)) {
        // An old stop is cleared before the attempt is announced. stop() does nothing until
        // attemptRunning is set, so in this order a stop meant for this attempt cannot be wiped
        // out.
        control->stopRequested.store(false);
        control->attemptRunning.store(true);
        CURLcode result = download.perform();
        control->attemptRunning.store(false);
        if (result != CURLE_OK) {
            code = failureCode(result);
            // 416 means that the requested range lies outside the file. A .tmp of 1000 bytes for a
            // 1000-byte file asks for bytes from 1000 on and gets this answer, so the partial file
            // is dropped and fetched anew.
            if (code == 416) {
                engine::log("ERROR:meet a 416 err,now delete the .tmp file and try download again!");
                // Closing comes before the removal, as Windows may refuse to delete an open file.
                // It also clears the file pointer, so the next body bytes open a new file.
                download.closeFile();
                std::error_code removeError;
                if (!std::filesystem::remove(tempPath, removeError) || removeError)
                    engine::logError("ERROR:delete file:%s failed", tempPath.c_str());
                // Progress must no longer count the deleted bytes.
                offset = 0;
                // Otherwise the name looked up later could come from the headers of the refused
                // reply.
                download.clearHeaders();
                // The other options stay on the handle, so only the resume position has to change.
                // A second 416 is not tried again.
                curl_easy_setopt(download.handle(), CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(0));
                result = download.perform();
                if (result != CURLE_OK) {
                    code = failureCode(result);
                    if (code != -1) engine::logDebug("response code: %ld", code);
                } else {
                    engine::logDebug("response code: %ld", code);
                }
            } else if (code != -1) {
                engine::logDebug("response code: %ld", code);
            }
        }
        if (result == CURLE_OK) {
            // Replies of 400 and above have already failed in perform(); this turns away other
            // codes outside 200 to 299.
            code = download.responseCode();
            succeeded = code >= 200 && code <= 299;
            if (!succeeded) engine::logDebug("Curl curl_easy_getinfo failed: %s", curl_easy_strerror(result));
        }
    }
    // closeFile runs whatever the outcome, because it is first in the condition, and the file must
    // be closed before it is renamed. After a failure the .tmp stays on disk for the next run to
    // resume.
    if (!download.closeFile() && succeeded) {
        engine::logError("ERROR: writing %s failed", tempPath.c_str());
        succeeded = false;
    }

    std::string finalName = tempName;
    if (succeeded) {
        const std::string replyName = callerNamed ? std::string() : GlobalFunc::ContentDispositionName(download.headerText());
        if (!replyName.empty()) {
            if (replyName != tempName && !renameWithin(folder, tempName, replyName)) succeeded = false;
            finalName = replyName;
        } else if (tempName.size() > 4) {
            // Takes off the four characters of ".tmp": "a.zip.tmp" becomes "a.zip".
            finalName = tempName.substr(0, tempName.size() - 4);
            if (!renameWithin(folder, tempName, finalName)) succeeded = false;
        }
    }
    const std::string error = download.errorText();
    // Once the program's end stopped transfers only the reference taken for the run goes.
    const bool report = !transfersStopped();
    // Posted even when nothing is to be reported, because the reference taken in PerformDownload
    // has to be given back. release() stays last: it may destroy the object.
    Python::sys::runOnGameThread([this, report, succeeded, finalName, tempName, error, code] {
        if (report && succeeded && complete_)
            complete_->call(nullptr, nullptr, "(s)", finalName.c_str());
        else if (report && !succeeded && failed_)
            failed_->call(nullptr, nullptr, "(ssl)", tempName.c_str(), error.c_str(), code);
        paused_ = false;
        release();
    });
}

int Downloader::pause() {
    if (!control_->attemptRunning.load()) return -1;
    control_->pauseRequested.store(true);
    // Kept apart from the request, which the hook clears as it takes it; release() needs to know
    // that the transfer is still paused.
    paused_ = true;
    return 0;
}

int Downloader::resume() {
    if (!control_->attemptRunning.load()) return -1;
    control_->resumeRequested.store(true);
    paused_ = false;
    return 0;
}

bool Downloader::setMaxDownloadSpeed(int64_t bytesPerSecond) {
    // 0 is refused because applyControl reads it as "no request".
    if (!control_->attemptRunning.load() || bytesPerSecond <= 0) return false;
    control_->speedRequested.store(bytesPerSecond);
    return true;
}

void Downloader::stop() {
    if (control_->attemptRunning.load()) control_->stopRequested.store(true);
}

}  // namespace engine::network

namespace engine::network {
namespace {

// The holders of the download service's callbacks, dropped with the other static holders
// when the director ends.
struct SdkCallbacks {
    Python::CallableObject* failed = nullptr;
    Python::CallableObject* progress = nullptr;
    Python::CallableObject* complete = nullptr;
    Python::CallableObject* startMerge = nullptr;
};

SdkCallbacks& sdkCallbacks() {
    // A function's static keeps its address for the whole run, which matters because the addresses
    // of the holders are registered below.
    static SdkCallbacks callbacks;
    return callbacks;
}

bool valid(const Python::CallableObject* holder) { return holder && holder->isValid(); }

}  // namespace

void Downloader::StartDownloadSDK(const std::vector<std::string>& files, PyObject* onFailed, PyObject* onProgress,
                                  PyObject* onComplete, PyObject* onStartMerge) {
    SdkCallbacks& callbacks = sdkCallbacks();
    GlobalFunc::RegisterStaticPointer("&s_sdkFaildCallableObj", &callbacks.failed);
    GlobalFunc::RegisterStaticPointer("&s_sdkProgressCallableObj", &callbacks.progress);
    GlobalFunc::RegisterStaticPointer("&s_sdkCompleteCallableObj", &callbacks.complete);
    GlobalFunc::RegisterStaticPointer("&s_sdkStartMergeCallableObj", &callbacks.startMerge);
    holdCallable(callbacks.failed, onFailed);
    holdCallable(callbacks.progress, onProgress);
    holdCallable(callbacks.complete, onComplete);
    holdCallable(callbacks.startMerge, onStartMerge);
    engine::log("Warning: Win32 is not support!");
    // The list is copied, as the caller's may be gone when the step runs. The holders are read
    // afresh there, since they may have been replaced or dropped by then.
    Python::sys::runOnGameThread([files] {
        SdkCallbacks& held = sdkCallbacks();
        if (valid(held.failed)) {
            Python::PyRef list = Python::PyRef::steal(PyList_New(0));
            for (const std::string& file : files) {
                Python::PyRef pair = Python::PyRef::steal(Py_BuildValue("(ss)", file.c_str(), "Win32 is not support!"));
                // A Python failure ends the list early; what was gathered is still passed on, and
                // the error is cleared after the call.
                if (!list || !pair || PyList_Append(list.get(), pair.get()) != 0) break;
            }
            if (list) held.failed->call(nullptr, nullptr, "(O)", list.get());
            PyErr_Clear();
        }
        if (valid(held.startMerge)) {
            held.startMerge->call(nullptr, nullptr, "()");
            if (valid(held.complete)) held.complete->call(nullptr, nullptr, "()");
        }
    });
}

}  // namespace engine::network
