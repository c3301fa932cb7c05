/*
 * Keeps a status and a text per voice file and passes the recognition itself to one of two
 * recognisers. A start either reaches the recogniser at once or leaves the file waiting; a waiting
 * file moves on only when it is polled or started again. The outcome comes back through
 * platform_onVRResult into the same maps the polls read. The selection is read at each call, so it
 * must be set before the settings meant for the chosen recogniser.
 */
#include "audio/SimpleVoiceRecognitionEngine.h"

#include "audio/NuanceEngine.h"
#include "audio/SimpleSpeechEngine.h"
#include "audio/SpeechText.h"
#include "audio/VoiceRecognitionEngine.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

SimpleVoiceRecognitionEngine* s_instance = nullptr;
int s_vrSelect = 0;
int s_vrType = 0;

bool dictationSelected() { return s_vrSelect == 2; }
VoiceRecognitionEngine& token() { return *VoiceRecognitionEngine::getInstance(); }
NuanceEngine& dictation() { return *NuanceEngine::getInstance(); }

}  // namespace

SimpleVoiceRecognitionEngine* SimpleVoiceRecognitionEngine::getInstance() {
    if (!s_instance) s_instance = new SimpleVoiceRecognitionEngine;
    return s_instance;
}

SimpleVoiceRecognitionEngine* SimpleVoiceRecognitionEngine::peekInstance() { return s_instance; }

void SimpleVoiceRecognitionEngine::destroyInstance() {
    if (s_instance) s_instance->detachPyObject();
}

void SimpleVoiceRecognitionEngine::purgeInstance() {
    SimpleVoiceRecognitionEngine* engine = s_instance;
    s_instance = nullptr;
    if (engine) engine->release();
    VoiceRecognitionEngine::purgeInstance();
    NuanceEngine::purgeInstance();
}

SimpleVoiceRecognitionEngine::~SimpleVoiceRecognitionEngine() {
    // Guards the case where purgeInstance has already cleared the pointer or a newer engine has
    // taken its place.
    if (s_instance == this) s_instance = nullptr;
}

int SimpleVoiceRecognitionEngine::startVR(const std::string& filePath, int sampleRate) {
    // A refused rate returns before anything changes, so an earlier status of the file stays.
    if (sampleRate != 8000 && sampleRate != 16000) return -2;
    sampleRate_ = sampleRate;
    log("startVR=%s", voiceNamePart(filePath).c_str());
    callbackText_.clear();
    return startRecorded(filePath);
}

// Starts the file once its recording is final; a rejected record fails it.
int SimpleVoiceRecognitionEngine::startRecorded(const std::string& filePath) {
    SimpleSpeechEngine* speech = SimpleSpeechEngine::getInstance();
    const SimpleSpeechEngine::RecordInfo record = speech->getRecordInfo(filePath);
    if (!speech->checkRecordFile(filePath, record.state, record.startTime, record.endTime)) {
        status_[filePath] = kVRFailed;
        return -1;
    }
    if (record.state == 1 || record.state == -1) {
        // Set before the call, so an outcome reported while platform_startVR is still running is
        // not overwritten.
        status_[filePath] = kVRStarted;
        return platform_startVR(filePath, sampleRate_);
    }
    // Returns 0 although nothing has started yet; the retry comes from getVRStatus.
    status_[filePath] = kVRWaiting;
    return 0;
}

int SimpleVoiceRecognitionEngine::getVRStatus(const std::string& filePath) {
    // The error text covers only the callbacks since the last start, status query or result query.
    callbackText_.clear();
    const auto found = status_.find(filePath);
    if (found == status_.end()) return kVRNoEntry;
    const int status = found->second;
    if (status == kVRRecognised || status == kVRFailed) {
        log("getVRStatus:%s,%d!", voiceNamePart(filePath).c_str(), status);
        return status;
    }
    if (status == kVRWaiting) {
        startRecorded(filePath);
        // Reports the state from before the retry: if startRecorded has just set -2 or 14, the
        // next poll shows it.
        return kVRWaiting;
    }
    return status;
}

std::string SimpleVoiceRecognitionEngine::getVRResult(const std::string& filePath) {
    callbackText_.clear();
    const auto found = result_.find(filePath);
    return found == result_.end() ? std::string() : found->second;
}

// Forgets the file but does not stop a running recognition, whose callback would enter it again.
int SimpleVoiceRecognitionEngine::removeVR(const std::string& filePath) {
    status_.erase(filePath);
    result_.erase(filePath);
    return 0;
}

void SimpleVoiceRecognitionEngine::setServiceType(int value) {
    if (value == 1) {
        log("The target platform cannot use Native SpeechRecognition");
        return;
    }
    serviceType_ = value;
}

void SimpleVoiceRecognitionEngine::onVRCallback(const std::string& filePath, int code, const std::string& text) {
    // Code 12 with the text hello adds "cb:12, vr:hello!" and a line end; several callbacks pile
    // up until the next clearing.
    callbackText_ += "cb:" + std::to_string(code) + ", vr:" + text + "!\r\n";
    // The code becomes the status unchanged, so the recognisers must report on the header's status
    // scale, such as 12 or 14.
    status_[filePath] = code;
    result_[filePath] = text;
}

void SimpleVoiceRecognitionEngine::setVrSelect(int value) { s_vrSelect = value; }
int SimpleVoiceRecognitionEngine::getVrSelect() { return s_vrSelect; }
void SimpleVoiceRecognitionEngine::setVrType(int value) { s_vrType = value; }
int SimpleVoiceRecognitionEngine::getVrType() { return s_vrType; }

int SimpleVoiceRecognitionEngine::getTimeLimit() {
    return dictationSelected() ? dictation().getTimeLimit() : token().getTimeLimit();
}
// Only the selected recogniser gets the value; after a change of selection the other one still
// holds its own.
void SimpleVoiceRecognitionEngine::setTimeLimit(int milliseconds) {
    if (dictationSelected())
        dictation().setTimeLimit(milliseconds);
    else
        token().setTimeLimit(milliseconds);
}
void SimpleVoiceRecognitionEngine::setLan(const std::string& value) {
    if (dictationSelected())
        dictation().setLanguage(value);
    else
        token().setLan(value);
}
std::string SimpleVoiceRecognitionEngine::getCuid() { return dictationSelected() ? dictation().getId() : token().getCuid(); }
void SimpleVoiceRecognitionEngine::setCuid(const std::string& value) {
    if (dictationSelected())
        dictation().setId(value);
    else
        token().setCuid(value);
}
std::string SimpleVoiceRecognitionEngine::getVrUrl() {
    return dictationSelected() ? dictation().getUrl() : token().getVrUrl();
}
void SimpleVoiceRecognitionEngine::setVrUrl(const std::string& value) {
    if (dictationSelected()) dictation().setUrl(value);
    // The token recogniser gets the URL under either selection, while the getter reads only the
    // selected one.
    token().setVrUrl(value);
}
std::string SimpleVoiceRecognitionEngine::getAppId() { return dictationSelected() ? dictation().getAppId() : ""; }
int SimpleVoiceRecognitionEngine::setAppId(const std::string& value) {
    if (!dictationSelected()) return -1;
    dictation().setAppId(value);
    return 0;
}
std::string SimpleVoiceRecognitionEngine::getAppKey() { return dictationSelected() ? dictation().getAppKey() : ""; }
int SimpleVoiceRecognitionEngine::setAppKey(const std::string& value) {
    if (!dictationSelected()) return -1;
    dictation().setAppKey(value);
    return 0;
}

int platform_startVR(const std::string& filePath, int rate) {
    log("platform_startVR=%s", voiceNamePart(filePath).c_str());
    // The dictation recogniser is not passed the sample rate; only the token service gets it.
    return dictationSelected() ? dictation().startVRFile(filePath) : token().startVR(filePath, rate);
}

void platform_onVRResult(const std::string& filePath, int code, const std::string& text) {
    SimpleVoiceRecognitionEngine::getInstance()->onVRCallback(filePath, code, text);
}

}  // namespace engine
