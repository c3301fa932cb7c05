/*
 * Uploads voice files as multipart posts and fetches them with GET requests, keeping a status and
 * an address per file path for callers to poll. Status 0 means waiting, 1 under way, 100 done, and
 * a negative value failure. An upload asked for before SimpleSpeechEngine has marked the recording
 * saved is parked, and a later getUploadStatus call starts it. Replies look the engine up through
 * peekInstance, so one that arrives after purgeInstance changes no status.
 */
#include "audio/SimpleSpeechHttpEngine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "audio/RecognitionRequest.h"
#include "audio/SimpleSpeechEngine.h"
#include "audio/SpeechAdapter.h"
#include "audio/SpeechServiceSettings.h"
#include "audio/SpeechText.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpRequestObject.h"
#include "platform/ReplaceFile.h"
#include "utils/Md5.h"

namespace engine {
namespace {

SimpleSpeechHttpEngine* s_instance = nullptr;

// The request header names it as it stands; in the body each delimiter has two more dashes in
// front, and the last one two behind as well. The header and uploadBody must use the same text.
constexpr const char* kBoundary = "---------------------------8cb61ab665b7";

// Builds two form parts, the file's bytes and a Submit field. The empty line ends a part's
// headers, and the line break before a delimiter belongs to the delimiter, not to the file.
std::string uploadBody(const std::vector<std::uint8_t>& file, const std::string& digest) {
    const std::string delimiter = std::string("--") + kBoundary;
    std::string body;
    body += delimiter + "\r\n";
    body += "Content-Disposition: form-data; name=\"tempFile\"; filename=\"" + digest + ".mzqa\"\r\n";
    body += "Content-Type: text/plain\r\n";
    body += "\r\n";
    // Appended by range, so zero bytes in the voice data do not cut the body short.
    body.append(file.begin(), file.end());
    body += "\r\n";
    body += delimiter + "\r\n";
    body += "Content-Disposition: form-data; name=\"Submit\"\r\n";
    body += "\r\n";
    body += "upload\r\n";
    body += delimiter + "--\r\n";
    return body;
}

// 100 is success, -1 a reply that reports an error or cannot be split, -2 a failed request. The
// url is filled only with 100.
struct UploadOutcome {
    int status;
    std::string url;
};

UploadOutcome readUploadResponse(network::HttpResponse* response, const std::string& name) {
    if (!response) {
        logError("UploadRequestCallback error=[response null]");
        return {-2, ""};
    }
    if (response->getResponseCode() != 200) {
        logError("UploadRequestCallback=%s, error=[code:%ld]", name.c_str(), response->getResponseCode());
        return {-2, ""};
    }
    if (!response->isSucceed()) {
        logError("UploadRequestCallback=%s, error=[response fail]", name.c_str());
        return {-2, ""};
    }
    const std::string body(response->getResponseData().begin(), response->getResponseData().end());
    const size_t comma = body.find(',');
    // The expected reply is a number, a comma and an address: "0,abc" gives status 100 and "abc",
    // while "5,abc" or a reply without a comma gives -1.
    if (body.size() <= 2 || comma == std::string::npos) return {-1, ""};
    const int code = std::atoi(body.substr(0, comma).c_str());
    if (code != 0) {
        logToFile("UploadRequestCallback=%s, error=%d", name.c_str(), code);
        return {-1, ""};
    }
    // Split at the first comma only, so commas within the address are kept.
    return {100, body.substr(comma + 1)};
}

void postLog(std::function<void()> line) { getGameScheduler()->performFunctionInGameThread(std::move(line)); }

}  // namespace

SimpleSpeechHttpEngine* SimpleSpeechHttpEngine::getInstance() {
    if (!s_instance) s_instance = new SimpleSpeechHttpEngine;
    return s_instance;
}

SimpleSpeechHttpEngine* SimpleSpeechHttpEngine::peekInstance() { return s_instance; }

void SimpleSpeechHttpEngine::destroyInstance() {
    if (!s_instance) return;
    s_instance->registerCallbackObj(nullptr);
    s_instance->detachPyObject();
}

void SimpleSpeechHttpEngine::purgeInstance() {
    SimpleSpeechHttpEngine* engine = s_instance;
    if (!engine) return;
    engine->registerCallbackObj(nullptr);
    // Cleared before the release, so replies still on their way find no engine.
    s_instance = nullptr;
    engine->release();
}

SimpleSpeechHttpEngine::~SimpleSpeechHttpEngine() {
    if (s_instance == this) s_instance = nullptr;
}

void SimpleSpeechHttpEngine::registerCallbackObj(PyObject* object) {
    if (callbackObject_ == object) return;
    // The new reference is taken before the old one is dropped. Passing null just releases the
    // held object. As with the other Python reference calls, the interpreter lock must be held.
    Py_XINCREF(object);
    Py_XDECREF(callbackObject_);
    callbackObject_ = object;
}

// Starts an upload, or parks it while the recording is unsaved. A file that was never recorded
// here has state -1 and is sent straight away.
bool SimpleSpeechHttpEngine::upload(const std::string& filePath, const std::string& url) {
    const std::string name = voiceNamePart(filePath);
    logToFile("upload file=%s,%s", name.c_str(), urlForLog(url).c_str());
    SimpleSpeechEngine* speech = SimpleSpeechEngine::getInstance();
    const SimpleSpeechEngine::RecordInfo record = speech->getRecordInfo(filePath);
    // The file is not complete yet. Status 0 and the target address are what getUploadStatus needs
    // to start the upload later, and true means accepted.
    if (record.state == 0) {
        uploadStatus_[filePath] = 0;
        uploadUrl_[filePath] = url;
        return true;
    }
    if (!speech->checkRecordFile(filePath, record.state, record.startTime, record.endTime)) {
        logError("upload file err=%s, length=%lu", name.c_str(),
                 static_cast<unsigned long>(record.endTime - record.startTime));
        return false;
    }
    // Set before the request goes out, so that a result delivered early is not overwritten by 1.
    uploadStatus_[filePath] = 1;
    uploadUrl_[filePath] = url;
    const int started = platformUpload(filePath, url);
    startPolling();
    return started >= 0;
}

// More than a query: for a parked upload this call does the waiting work, so callers have to keep
// asking until the status is no longer 0. A path without an entry also gives 0.
int SimpleSpeechHttpEngine::getUploadStatus(const std::string& filePath) {
    const auto found = uploadStatus_.find(filePath);
    if (found == uploadStatus_.end()) return 0;
    if (found->second != 0) return found->second;
    SimpleSpeechEngine* speech = SimpleSpeechEngine::getInstance();
    const SimpleSpeechEngine::RecordInfo record = speech->getRecordInfo(filePath);
    if (!speech->checkRecordFile(filePath, record.state, record.startTime, record.endTime)) {
        logError("upload file 2 err=%s, length=%lu", voiceNamePart(filePath).c_str(),
                 static_cast<unsigned long>(record.endTime - record.startTime));
        // A failed length check is final: -1 is stored, and later calls return it without checking
        // again.
        found->second = -1;
        uploadUrl_[filePath].clear();
        return -1;
    }
    const auto url = uploadUrl_.find(filePath);
    if (record.state == 0 || url == uploadUrl_.end()) return 0;
    // Runs the file checks first; their negative code becomes the stored status, and nothing is
    // sent.
    int result = checkFileExist(filePath);
    if (result == 0) result = platformUpload(filePath, url->second);
    // A successful start is stored as 1 but returned as 0, so the caller sees 1 from the next call
    // on.
    found->second = result == 0 ? 1 : result;
    // The target address has been used. From here the entry is free for the address that the
    // server returns.
    url->second.clear();
    return result;
}

void SimpleSpeechHttpEngine::clearUploadStatus(const std::string& filePath) {
    uploadStatus_.erase(filePath);
    uploadUrl_.erase(filePath);
}

std::string SimpleSpeechHttpEngine::getUploadUrl(const std::string& filePath) const {
    const auto found = uploadUrl_.find(filePath);
    // One map serves two purposes: until the result arrives this may be the target address, after
    // success it is the address from the server's reply.
    return found == uploadUrl_.end() ? std::string() : found->second;
}

// Gives each cause its own code from -1001 to -1005, and 0 for a file that can be sent. The size
// limit matches the one in SimpleSpeechEngine: 10 bytes fail, 11 pass.
int SimpleSpeechHttpEngine::checkFileExist(const std::string& filePath) {
    if (filePath.empty()) return -1001;
    const std::string name = voiceNamePart(filePath);
    struct stat info {};
    if (::access(filePath.c_str(), F_OK) != 0 || ::stat(filePath.c_str(), &info) != 0) {
        logError("checkFileExist error=[can not access file], %s", name.c_str());
        return -1002;
    }
    if (S_ISDIR(info.st_mode)) {
        logError("checkFileExist error=[file is directory], %s", name.c_str());
        return -1003;
    }
    FILE* file = std::fopen(filePath.c_str(), "rb");
    if (!file) {
        logError("checkFileExist error=[can not open file], %s", name.c_str());
        return -1004;
    }
    std::fclose(file);
    if (info.st_size <= 10) {
        logError("checkFileExist error=[file too small], %s", name.c_str());
        return -1005;
    }
    return 0;
}

// Reads the whole file, builds the body and sends it. 0 means only that the request was handed
// over; the outcome comes through onUploadResult.
int SimpleSpeechHttpEngine::platformUpload(const std::string& filePath, const std::string& url) {
    logToFile("platform_upload=%s", voiceNamePart(filePath).c_str());
    const std::vector<std::uint8_t> file = readSpeechFile(filePath, "SpeecHttpEngineAdapter platform_upload:");
    if (file.empty()) {
        logError("platform_upload error=[file can not read]");
        return -1;
    }
    MD5 md5;
    md5.update(file.data(), file.size());
    // Serves both as the file name within the form and as the key parameter of the address.
    const std::string digest = md5.hexdigest();
    const std::string body = uploadBody(file, digest);

    auto* request = new network::HttpRequest();
    request->setRequestType(network::HttpRequest::Type::POST);
    // The key is added with an ampersand, so url must already contain a query part.
    request->setUrl(url + "&key=" + URLEncodeReserved(digest));
    request->setHeaders({std::string("Content-Type: multipart/form-data; boundary=") + kBoundary});
    // The reply callback captures nothing; this tag is how it learns which file the response
    // belongs to.
    request->setTag(filePath);
    request->setCAFile(getSpeechCAFile());
    request->setRequestData(body.data(), body.size());
    request->setResponseCallback([](network::HttpClient*, network::HttpResponse* response) {
        const std::string file = response ? response->getHttpRequest()->getTag() : std::string();
        const UploadOutcome outcome = readUploadResponse(response, voiceNamePart(file));
        if (SimpleSpeechHttpEngine* engine = peekInstance()) engine->onUploadResult(file, outcome.status, outcome.url);
    });
    network::HttpClient::getInstance()->send(request);
    // Gives up the reference that came with new, so request must not be used after this line.
    request->release();
    return 0;
}

void SimpleSpeechHttpEngine::onUploadResult(const std::string& file, int status, const std::string& uploadUrl) {
    // 0 is reserved for parked uploads; storing it here would make getUploadStatus start the
    // upload again.
    if (status == 0) return;
    uploadStatus_[file] = status;
    // Replaces the target address with the server's, or with empty text after a failure.
    uploadUrl_[file] = uploadUrl;
    const std::string name = voiceNamePart(file);
    if (status < 0) {
        postLog([name, status] { logError("onUpload error=[%s,%d]", name.c_str(), status); });
    } else if (status == 100) {
        postLog([name, url = urlForLog(uploadUrl)] { logToFile("onUpload success=[%s,%s]", name.c_str(), url.c_str()); });
    }
}

bool SimpleSpeechHttpEngine::download(const std::string& filePath, const std::string& url, int, int) {
    logToFile("download file=%s", voiceNamePart(filePath).c_str());
    // Entered before the request is made, so the result overwrites the 1 and not the other way
    // round. The method returns true regardless; failures show up in getDownloadStatus.
    downloadStatus_[filePath] = 1;
    downloadUrl_[filePath] = url;
    platformDownload(filePath, url);
    startPolling();
    logToFile("download end");
    return true;
}

void SimpleSpeechHttpEngine::platformDownload(const std::string& filePath, const std::string& url) {
    const size_t slash = url.find_last_of("/\\");
    network::HttpRequestObject::Options options;
    // Only the part after the last slash or backslash is encoded, so the separators before it stay
    // intact.
    options.url = slash == std::string::npos ? URLEncodeReserved(url)
                                             : url.substr(0, slash + 1) + URLEncodeReserved(url.substr(slash + 1));
    options.method = "GET";
    options.headers = {"Accept-Charset: utf-8", "Connection:Close"};
    options.connectTimeout = 60;
    // Rounds up to whole units of 1000, with 1 as the minimum: 1500 gives 2, 1000 gives 1, and 0
    // or less gives 1.
    options.readTimeout = outTime_ > 0 ? (outTime_ + 999) / 1000 : 1;
    options.tag = "";
    options.caFile = getSpeechCAFile();
    auto* object = new network::HttpRequestObject();
    // A failed request gives -1001, a file that could not be written -1, and success 100. The file
    // is written even when the engine has gone; only the status is then dropped.
    object->setNativeCallback([filePath](network::HttpRequestObject*, bool ok, const std::string& data) {
        // Written whole or not at all: a cut prefix would pass checkFileExist as the message.
        const int status = !ok ? -1001 : platform::writeReplacement(filePath, data.data(), data.size()) ? 100 : -1;
        if (SimpleSpeechHttpEngine* engine = peekInstance()) engine->onDownloadResult(filePath, status);
    });
    object->SendRequest(options);
    object->release();  // the request holds it until its outcome is delivered
}

void SimpleSpeechHttpEngine::onDownloadResult(const std::string& file, int status) {
    if (status == 0 || file.empty()) return;
    downloadStatus_[file] = status;
    if (status < 0) {
        // The lambda runs later, so it takes copies of the texts and holds no reference into the
        // maps.
        postLog([name = voiceNamePart(file), url = urlForLog(downloadUrl_[file]), status] {
            logError("onDownload error=[%s,%s,%d]", name.c_str(), url.c_str(), status);
        });
    }
}

// Returns a stored non-zero status. Otherwise, if an address is remembered for the path, it starts
// the download again and returns 0 for this call, with 1 or the result from the next one.
int SimpleSpeechHttpEngine::getDownloadStatus(const std::string& filePath) {
    const auto found = downloadStatus_.find(filePath);
    if (found != downloadStatus_.end() && found->second != 0) return found->second;
    logToFile("err getDownloadStatus=%s", voiceNamePart(filePath).c_str());
    const auto url = downloadUrl_.find(filePath);
    if (url != downloadUrl_.end()) {
        platformDownload(filePath, url->second);
        downloadStatus_[filePath] = 1;
    }
    return 0;
}

// The address stays in downloadUrl_, so a later getDownloadStatus for this path starts a new
// download.
void SimpleSpeechHttpEngine::clearDownloadStatus(const std::string& filePath) { downloadStatus_.erase(filePath); }

void SimpleSpeechHttpEngine::startPolling() {
    if (isUseVoiceEx()) poll_.start();
}

void SimpleSpeechHttpEngine::pollLoadTask(float) {
    int task = 0, requestId = 0, errorCode = 0;
    char url[300] = {};
    const int result = platform_pollLoadTask(&task, &requestId, &errorCode, url);
    // Nothing has finished yet, so the timer keeps running. A finished task or an error falls
    // through to the stop below.
    if (result == 0 && task == 0) return;
    if (result < 0) logToFile("PollLoadTask Error:%d, errCode:%d, rid:%d", result, errorCode, requestId);
    if (result == 0) logToFile("PollLoadTask Finish,type:%d,url:%s", task, urlForLog(url).c_str());
    // Polling ends after one outcome and begins again with the next upload or download. This
    // method only logs; the statuses are set by the request callbacks.
    poll_.stop();
}

}  // namespace engine
