#pragma once
// Moves voice messages to and from the voice-message server: a multipart upload through the
// HTTP client, a download through a request object. Scripts poll a status per file:
//   upload    0 waiting for the recording to be final, 1 sending, 100 done (the upload URL holds
//             the server's answer), -1 server refusal or unreadable file, -2 transfer failure,
//             -1001..-1005 the file check of a waiting upload;
//   download  0 none, 1 downloading, 100 written, -1 not writable, -1001 transfer failure.
// Game thread throughout; the transfers run on the client's workers.
#include <map>
#include <string>

#include "audio/GameSchedulerTimer.h"
#include "engine/base/Ref.h"
#include "script/PythonApi.h"

namespace engine {
namespace network {
class HttpClient;
class HttpResponse;
}  // namespace network

class SimpleSpeechHttpEngine : public Ref {
public:
    static constexpr int kDefaultOutTime = 60000;  // milliseconds

    static SimpleSpeechHttpEngine* getInstance();
    static SimpleSpeechHttpEngine* peekInstance();
    // Drops the callback object and unlinks the wrapper; the engine and its statuses stay.
    static void destroyInstance();
    // Drops the callback object and releases the engine.
    static void purgeInstance();

    void registerCallbackObj(PyObject* object);
    bool upload(const std::string& filePath, const std::string& url);
    bool download(const std::string& filePath, const std::string& url, int rid = 0, int uId = 0);
    int getUploadStatus(const std::string& filePath);
    void clearUploadStatus(const std::string& filePath);
    std::string getUploadUrl(const std::string& filePath) const;
    int getDownloadStatus(const std::string& filePath);
    // The download URL stays, so the next query starts the download again.
    void clearDownloadStatus(const std::string& filePath);
    // Milliseconds; the downloads' read time-out.
    void setOutTime(int milliseconds) { outTime_ = milliseconds; }
    int getOutTime() const { return outTime_; }

    void onUploadResult(const std::string& file, int status, const std::string& uploadUrl);
    void onDownloadResult(const std::string& file, int status);

    // 0, or the failure of a waiting upload's file: -1001 no path, -1002 not accessible,
    // -1003 a directory, -1004 not readable, -1005 10 bytes or fewer.
    static int checkFileExist(const std::string& filePath);

private:
    SimpleSpeechHttpEngine() = default;
    ~SimpleSpeechHttpEngine() override;
    int platformUpload(const std::string& filePath, const std::string& url);
    void platformDownload(const std::string& filePath, const std::string& url);
    void onUploadResponse(network::HttpClient* client, network::HttpResponse* response);
    void startPolling();
    void pollLoadTask(float dt);

    int outTime_ = kDefaultOutTime;
    PyObject* callbackObject_ = nullptr;
    std::map<std::string, int> uploadStatus_;
    std::map<std::string, std::string> uploadUrl_;
    std::map<std::string, int> downloadStatus_;
    std::map<std::string, std::string> downloadUrl_;
    GameSchedulerTimer poll_{this, "SimpleSpeechHttpEngine::PollLoadTask", [this](float dt) { pollLoadTask(dt); }};
};

}  // namespace engine
