/*
 * Posts recorded speech to a recognition service over HTTP and turns the answer into one callback.
 * startVRFile() reads the file and makes a tag from its path; startVR() builds the address,
 * headers and body from the stored settings and sends the request. The tag travels with the
 * request, and onVRResult() recovers the file path from it, so no table of pending requests is
 * kept here. The url must be set before the first request, as it has no default.
 */
#include "audio/NuanceEngine.h"

#include <algorithm>

#include "audio/RecognitionReply.h"
#include "audio/SimpleVoiceRecognitionEngine.h"
#include "audio/SpeechText.h"
#include "engine/base/Log.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"

namespace engine {
namespace {
NuanceEngine* s_instance = nullptr;
}  // namespace

NuanceEngine* NuanceEngine::getInstance() {
    if (!s_instance) s_instance = new NuanceEngine;
    return s_instance;
}

// Unlike getInstance(), this never creates the engine, so the result may be null.
NuanceEngine* NuanceEngine::peekInstance() { return s_instance; }

void NuanceEngine::purgeInstance() {
    NuanceEngine* engine = s_instance;
    // The pointer is cleared before the release, so getInstance() makes a new engine even if other
    // references keep this one alive.
    s_instance = nullptr;
    if (engine) engine->release();
}

NuanceEngine::~NuanceEngine() {
    if (s_instance == this) s_instance = nullptr;
}

// Stored in whole seconds with a floor of 5: 12900 becomes 12 and reads back as 12000, while 3000
// becomes 5.
void NuanceEngine::setTimeLimit(int milliseconds) { timeLimit_ = std::max(5, milliseconds / 1000); }

int NuanceEngine::startVRFile(const std::string& filePath) {
    log("NuanceEngine::startVR=%s", voiceNamePart(filePath).c_str());
    const std::vector<std::uint8_t> bytes = readSpeechFile(filePath, "NuanceEngine::startVR:");
    // A -1 from here or from startVR() means nothing was sent and the callback won't run, so the
    // caller must handle the failure itself.
    if (bytes.empty()) return -1;
    return startVR(bytes.data(), bytes.size(), nextRecognitionTag(sequence_, filePath));
}

int NuanceEngine::startVR(const std::uint8_t* bytes, std::size_t length, const std::string& tag) {
    log("NuanceEngine::startVR tag=%s", voiceNamePart(tag).c_str());
    if (!bytes || length < 1) return -1;
    const std::string query = "?appId=" + appId_ + "&appKey=";
    const std::string url = url_ + query + appKey_ + "&id=" + id_;
    log("NuanceEngine::startVR url=%s", urlForLog(url).c_str());
    // The tag alone decides the format, and the content type and body must agree: PCM is sent as
    // given, while other audio passes through voiceAmrBytes first.
    const bool pcm = tagIsPcm(tag);
    std::vector<std::string> headers = {"Accept-Language: " + language_, "Accept: application/xml",
                                        "Accept-Topic: Dictation", "Transfer-Encoding: chunked"};
    headers.push_back(pcm ? "Content-Type: audio/x-wav;codec=pcm;bit=16;rate=8000" : "Content-Type: audio/amr");
    const std::vector<std::uint8_t> audio = pcm ? std::vector<std::uint8_t>(bytes, bytes + length)
                                                : voiceAmrBytes(bytes, length, tagPath(tag));
    network::HttpRequest* request = recognitionPost(url, std::move(headers), tag, audio.data(), audio.size(), timeLimit_);
    request->setResponseCallback(this, static_cast<network::HttpResponseSelector>(&NuanceEngine::onVRResult));
    network::HttpClient::getInstance()->send(request);
    // Drops this function's own reference once the client has been given the request.
    request->release();
    return 0;
}

void NuanceEngine::onVRResult(network::HttpClient*, network::HttpResponse* response) {
    std::string file;
    if (!response) {
        log("NuanceEngine::onVRResult response err");
    } else if (response->getHttpRequest()->getTag().size() < 5) {
        log("NuanceEngine::onVRResult tag err=%s", voiceNamePart(response->getHttpRequest()->getTag()).c_str());
    } else {
        file = tagPath(response->getHttpRequest()->getTag());
    }
    if (!response) {
        callback_->onResult(file, "", false);
        return;
    }
    const std::string name = voiceNamePart(file);
    const std::string body(response->getResponseData().begin(), response->getResponseData().end());
    const long code = response->getResponseCode();
    // Success needs both status 200 and a succeeded transfer; each other outcome ends in a single
    // callback with empty text and false.
    if (code == 200 && response->isSucceed()) {
        log("NuanceEngine::onVRResult=%s,%s", name.c_str(), body.c_str());
        std::string text = dictationLinesAsReply(body);
        // Every reply form converts once; the lines become the result object's strings.
        callback_->onResult(file, text, true);
        return;
    }
    if (code == 200) {
        log("NuanceEngine::onVRResult=%s,fail", name.c_str());
    } else {
        log("NuanceEngine::onVRResult=%s,%ld", name.c_str(), code);
        if (response->isSucceed())
            log("NuanceEngine::onVRResult x =%s,%s", name.c_str(), body.c_str());
        else
            log("NuanceEngine::onVRResult x =%s,fail", name.c_str());
    }
    callback_->onResult(file, "", false);
}

}  // namespace engine
