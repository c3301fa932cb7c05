/*
 * Sends recorded voice files to a speech service and reports the text through one callback. A
 * start either posts the audio or parks its path in pending_ until a token arrives, and then
 * onTokenResponse starts the parked files again. Audio for 16000 passes through two queues: the
 * worker thread takes jobs from jobs_, converts them and puts them in ready_, which the timer
 * empties through sendReady. Each queue has its own lock, and requests go to the HTTP client while
 * neither is held.
 */
#include "audio/VoiceRecognitionEngine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "audio/AmrWbEncoder.h"
#include "audio/RecognitionReply.h"
#include "audio/SimpleVoiceRecognitionEngine.h"
#include "audio/SpeechServiceSettings.h"
#include "audio/SpeechText.h"
#include "engine/base/Log.h"
#include "files/FileUtils.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"

namespace engine {
namespace {

VoiceRecognitionEngine* s_instance = nullptr;
constexpr const char* kTokenTag = "requestToken";
constexpr const char* kMask = "******";

std::int64_t nowSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::string bodyText(network::HttpResponse* response) {
    return std::string(response->getResponseData().begin(), response->getResponseData().end());
}

}  // namespace

VoiceRecognitionEngine* VoiceRecognitionEngine::getInstance() {
    if (!s_instance) s_instance = new VoiceRecognitionEngine;
    return s_instance;
}

VoiceRecognitionEngine* VoiceRecognitionEngine::peekInstance() { return s_instance; }

void VoiceRecognitionEngine::purgeInstance() {
    VoiceRecognitionEngine* engine = s_instance;
    // Cleared before the release, so peekInstance answers null while the destructor runs.
    s_instance = nullptr;
    if (engine) engine->release();
}

VoiceRecognitionEngine::VoiceRecognitionEngine() { loadToken(); }

VoiceRecognitionEngine::~VoiceRecognitionEngine() {
    {
        // stop_ changes under jobLock_ so that the worker cannot miss the wake-up between testing
        // its condition and going to sleep.
        std::lock_guard<std::mutex> lock(jobLock_);
        stop_ = true;
    }
    jobReady_.notify_all();
    // The join must come before the queues are emptied: after it no other thread touches them, so
    // the loops below need no lock. A job converted during the shutdown has landed in ready_ and
    // is released there.
    if (worker_.joinable()) worker_.join();
    for (Job& job : jobs_) job.request->release();
    for (Job& job : ready_) job.request->release();
    if (s_instance == this) s_instance = nullptr;
}

std::string VoiceRecognitionEngine::tokenCachePath() {
    std::string folder = FileUtils::getInstance()->getWritablePath();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + "ini/vrtoken2.ini";
}

// Reads "<seconds> <token>": "1000 abc" gives the time 1000 and the token "abc". A missing file or
// a text without a blank leaves the members as they were. If no number leads the text, strtoll
// yields 0, which startVR treats as a missing time.
void VoiceRecognitionEngine::loadToken() {
    const Data data = FileUtils::getInstance()->getDataFromFile(tokenCachePath(), true);
    if (data.isNull()) return;
    const std::string text(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
    const std::size_t blank = text.find(' ');
    if (blank == std::string::npos) return;
    tokenTime_ = std::strtoll(text.c_str(), nullptr, 10);
    token_ = text.substr(blank + 1);
    tokenState_ = kTokenHeld;
    log("getTokenFromFile=%lld %s", static_cast<long long>(tokenTime_), kMask);
}

void VoiceRecognitionEngine::saveToken() {
    log("saveTokenToFile=%lld %s", static_cast<long long>(tokenTime_), kMask);
    // The folder is made first because open creates the file but not its directory. The mkdir
    // result is ignored, as the folder usually exists already.
    const std::string path = tokenCachePath();
    ::mkdir(path.substr(0, path.rfind('/')).c_str(), 0700);
    // The token is a credential: only its owner may read the cache.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Without the cache file the token still serves from memory for this run.
    if (fd < 0) return;
    ::fchmod(fd, 0600);
    const std::string text = std::to_string(tokenTime_) + " " + token_;
    [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

// Two values are special to startVR: 0 makes it request a token, and -1 never expires.
void VoiceRecognitionEngine::setTokenTime(std::int64_t seconds) {
    tokenTime_ = seconds;
    tokenState_ = kTokenHeld;
}

// Whole seconds, at least 5: 12500 ms becomes 12, and 4999 ms becomes 4 and is raised to 5.
// getTimeLimit therefore returns the rounded value, not the one passed in.
void VoiceRecognitionEngine::setTimeLimit(int milliseconds) { timeLimit_ = std::max(5, milliseconds / 1000); }

int VoiceRecognitionEngine::startVR(const std::string& filePath, int rate) {
    log("startVR=%s,%d", voiceNamePart(filePath).c_str(), tokenState_);
    // Kept because sendVR takes no rate and because onTokenResponse needs one to restart the
    // parked files.
    rate_ = rate;
    // At every start: a director's end took the sending callback along with its scheduler.
    if (rate_ == 16000) startConversions();
    // With vrUrl_ set no token is involved, so the whole token check is skipped.
    if (vrUrl_.empty()) {
        if (tokenState_ == kTokenNeeded) {
            pending_.insert(filePath);
            requestToken();
            return 1;
        }
        if (tokenState_ == kTokenRequested) {
            // A request is already under way, so the path only joins the set; the same path parked
            // twice is started once.
            pending_.insert(filePath);
            return 2;
        }
        const std::int64_t age = nowSeconds() - tokenTime_;
        // A negative age means the clock was set back, and counts as expired. The limit itself is
        // expired too: with the time 1000, a token is good up to 1728999 and replaced from
        // 1729000.
        if (tokenTime_ == 0 || (tokenTime_ != -1 && (age < 0 || age >= kTokenLifetime))) {
            pending_.insert(filePath);
            requestToken();
            return tokenTime_ == 0 ? 3 : 4;
        }
    }
    const std::vector<std::uint8_t> bytes = readSpeechFile(filePath, "VoiceRecognitionEngine::startVR:");
    if (bytes.empty()) return -1;
    // The tag carries the path through the HTTP round trip; onVRResult gets it back with tagPath.
    return sendVR(bytes.data(), bytes.size(), nextRecognitionTag(sequence_, filePath));
}

void VoiceRecognitionEngine::requestToken() {
    log("requestToken");
    // Set before sending, so that starts made in the meantime park their files instead of
    // requesting a second token.
    tokenState_ = kTokenRequested;
    auto* request = new network::HttpRequest();
    request->setRequestType(network::HttpRequest::Type::GET);
    request->setUrl(clientUrl_ + "&client_id=" + clientId_ + "&client_secret=" + clientSecret_);
    request->setTag(kTokenTag);
    request->setCAFile(getSpeechCAFile());
    request->setConnectTimeout(timeLimit_);
    request->setTransferTimeout(timeLimit_);
    request->setResponseCallback(this, static_cast<network::HttpResponseSelector>(&VoiceRecognitionEngine::onTokenResponse));
    network::HttpClient::getInstance()->send(request);
    request->release();
}

void VoiceRecognitionEngine::onTokenResponse(network::HttpClient*, network::HttpResponse* response) {
    if (!response || response->getHttpRequest()->getTag() != kTokenTag || response->getResponseCode() != 200 ||
        !response->isSucceed()) {
        // The parked files stay in pending_. The next start finds the token needed and asks again,
        // and a later success restarts them all.
        tokenState_ = kTokenNeeded;
        return;
    }
    const std::string token = readAccessToken(bodyText(response));
    if (token.empty()) {
        tokenState_ = kTokenNeeded;
        return;
    }
    // Time and state must be set before the loop below, or startVR would park the files again
    // instead of sending them.
    tokenTime_ = nowSeconds();
    token_ = token;
    tokenState_ = kTokenHeld;
    saveToken();
    // A copy, because startVR can insert into pending_ during the loop. The paths are erased
    // later, by onVRResult or sendReady.
    const std::set<std::string> waiting = pending_;
    for (const std::string& file : waiting) startVR(file, rate_);
}

int VoiceRecognitionEngine::sendVR(const std::uint8_t* bytes, std::size_t length, const std::string& tag) {
    log("startVR tag=%s,vrurl=%s,url=%s", voiceNamePart(tag).c_str(), urlForLog(vrUrl_).c_str(), urlForLog(url_).c_str());
    if (!bytes || length < 1) return -1;
    // vrUrl_ replaces the whole address, query included; otherwise the language, cuid and token
    // are appended to url_.
    const std::string url = !vrUrl_.empty() ? vrUrl_ : url_ + "?lan=" + lan_ + "&cuid=" + cuid_ + "&token=" + token_;
    const bool pcm = tagIsPcm(tag);
    std::vector<std::uint8_t> audio;
    if (pcm) {
        audio.assign(bytes, bytes + length);
    } else {
        audio = voiceAmrBytes(bytes, length, tagPath(tag));
    }
    const std::string type = std::string(pcm ? "Content-Type: audio/pcm; rate=" : "Content-Type: audio/amr; rate=") +
                             (rate_ == 16000 ? "16000" : "8000");
    // Built without a body, since at 16000 the bytes exist only after the conversion; sendReady
    // fills them in then.
    network::HttpRequest* request = recognitionPost(url, {type}, tag, nullptr, 0, timeLimit_);
    request->setResponseCallback(this, static_cast<network::HttpResponseSelector>(&VoiceRecognitionEngine::onVRResult));
    if (rate_ != 16000) {
        request->setRequestData(reinterpret_cast<const char*>(audio.data()), audio.size());
        send(request);
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(jobLock_);
        // The job now owns the request's reference, which send, sendReady or the destructor gives
        // up.
        jobs_.push_back({request, std::move(audio), pcm});
    }
    jobReady_.notify_one();
    return 0;
}

void VoiceRecognitionEngine::send(network::HttpRequest* request) {
    network::HttpClient::getInstance()->send(request);
    request->release();
}

// Safe to repeat: the timer is started at each call, while the thread is created once and lives
// until the destructor joins it.
void VoiceRecognitionEngine::startConversions() {
    sendTimer_.start();
    if (!worker_.joinable()) worker_ = std::thread([this] { convertJobs(); });
}

void VoiceRecognitionEngine::convertJobs() {
    std::unique_lock<std::mutex> lock(jobLock_);
    while (!stop_) {
        // The condition covers both spurious wake-ups and jobs queued before the worker began to
        // wait.
        jobReady_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        while (!stop_ && !jobs_.empty()) {
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            // Unlocked during the slow conversion so that sendVR can go on queueing. It also means
            // that readyLock_ is never taken while jobLock_ is held.
            lock.unlock();
            // An empty result is the sign of failure that sendReady looks for.
            job.bytes = job.pcm ? sound::resamplePcmTo16k(job.bytes.data(), job.bytes.size())
                                : sound::amrNbToAmrWb(job.bytes);
            {
                std::lock_guard<std::mutex> readyLock(readyLock_);
                ready_.push_back(std::move(job));
            }
            // Taken again before the loop conditions read jobs_.
            lock.lock();
        }
    }
}

void VoiceRecognitionEngine::sendReady(float) {
    std::deque<Job> ready;
    {
        std::lock_guard<std::mutex> lock(readyLock_);
        // The swap keeps the lock short: the worker can add jobs while these are sent, and the
        // callback runs with no lock held.
        ready.swap(ready_);
    }
    for (Job& job : ready) {
        if (!job.bytes.empty()) {
            job.request->setRequestData(reinterpret_cast<const char*>(job.bytes.data()), job.bytes.size());
            send(job.request);
            continue;
        }
        // A failed conversion still ends in one callback, so the front does not wait for ever.
        logError("startVR error=[resampleData fail]");
        // The path is taken out before the release, since the tag belongs to the request.
        const std::string file = tagPath(job.request->getTag());
        job.request->release();
        pending_.erase(file);
        callback_->onResult(file, "", false);
    }
}

void VoiceRecognitionEngine::onVRResult(network::HttpClient*, network::HttpResponse* response) {
    if (!response) {
        logError("onVRResult error=[response null]");
        callback_->onResult("", "", false);
        return;
    }
    const std::string& tag = response->getHttpRequest()->getTag();
    if (tag.size() <= 4) logError("onVRResult tag error=[%s]", voiceNamePart(tag).c_str());
    const std::string file = tagPath(tag);
    const std::string name = voiceNamePart(file);
    pending_.erase(file);
    if (response->getResponseCode() == 200 && response->isSucceed()) {
        const std::string body = bodyText(response);
        log("onVRResult=%s,%s", name.c_str(), body.c_str());
        // With type 1 the callback gets the undecoded body and success, whatever error the body
        // may hold.
        if (SimpleVoiceRecognitionEngine::getVrType() == 1) {
            callback_->onResult(file, body, true);
            return;
        }
        const RecognitionReply reply = decodeRecognitionReply(body);
        // Error 3401 makes the next start fetch a new token. This recording is not sent again; its
        // callback reports failure, as the number is not 0.
        if (reply.errorNumber == 3401) tokenState_ = kTokenNeeded;
        callback_->onResult(file, reply.text, reply.errorNumber == 0);
        return;
    }
    if (response->getResponseCode() == 200) {
        logError("onVRResult error=[%s,fail]", name.c_str());
    } else {
        logError("onVRResult code error=[%s,%ld,%s]", name.c_str(), response->getResponseCode(),
                 response->getErrorBuffer().c_str());
    }
    callback_->onResult(file, "", false);
}

}  // namespace engine
