/*
 * Reads a voice file into bytes, restores them to AMR, wraps a body in a POST request and hands
 * the outcome to the platform layer. The request's tag ties the ends together: it is a four-digit
 * number followed by the file path, so the path can be recovered from the tag alone. Nothing here
 * sends a request, and the running sequence belongs to the caller.
 */
#include "audio/RecognitionRequest.h"

#include <cstdio>

#include "audio/SimpleVoiceRecognitionEngine.h"
#include "audio/SpeechServiceSettings.h"
#include "audio/VoiceFile.h"
#include "audio/VoiceFileLog.h"
#include "engine/base/Director.h"
#include "files/FileUtils.h"
#include "network/HttpRequest.h"

namespace engine {

void VoiceRecognitionCallback::onResult(const std::string& filePath, const std::string& text, bool ok) {
    platform_onVRResult(filePath, ok ? kVRRecognised : kVRFailed, ok ? text : std::string());
}

std::string nextRecognitionTag(int& sequence, const std::string& path) {
    // After 9998 the remainder is 0, so "9998a.amr" is followed by "0000a.amr". A sequence that
    // starts at 0 or above thus stays at four digits, the exact length tagPath cuts off.
    sequence = (sequence + 1) % 9999;
    char number[8];
    std::snprintf(number, sizeof(number), "%04d", sequence);
    return number + path;
}

std::string tagPath(const std::string& tag) { return tag.size() > 4 ? tag.substr(4) : std::string(); }

bool tagIsPcm(const std::string& tag) { return tag.size() >= 3 && tag.compare(tag.size() - 3, 3, "pcm") == 0; }

std::vector<std::uint8_t> voiceAmrBytes(const std::uint8_t* bytes, std::size_t length, const std::string& path) {
    std::vector<std::uint8_t> amr;
    if (sound::restoreAmrBytes(std::vector<std::uint8_t>(bytes, bytes + length), sound::GetFileNameFromPath(path), amr) != 0)
        amr.clear();
    return amr;
}

network::HttpRequest* recognitionPost(const std::string& url, std::vector<std::string> headers, const std::string& tag,
                                      const std::uint8_t* body, std::size_t length, int timeLimitSeconds) {
    auto* request = new network::HttpRequest();
    request->setRequestType(network::HttpRequest::Type::POST);
    request->setUrl(url);
    request->setHeaders(std::move(headers));
    request->setTag(tag);
    request->setConnectTimeout(timeLimitSeconds);
    request->setTransferTimeout(timeLimitSeconds);
    request->setCAFile(getSpeechCAFile());
    request->setRequestData(reinterpret_cast<const char*>(body), length);
    return request;
}

std::vector<std::uint8_t> readSpeechFile(const std::string& path, const char* reader) {
    Director* director = Director::getInstance();
    const bool record = director->isFrameOverTimeCheckEnabled() && !director->isRecordingIOTask();
    // Only the outermost load records; a nested one would otherwise clear the flag while the outer
    // task is still running.
    if (record) director->setRecordingIOTask(true);
    Data data = FileUtils::getInstance()->getDataFromFile(path, true);
    if (record) {
        director->setRecordingIOTask(false);
        director->appendIOTaskMsg(std::string(reader) + " load file:" + path + "\n");
    }
    if (data.isNull()) return {};
    return std::vector<std::uint8_t>(data.getBytes(), data.getBytes() + data.getSize());
}

}  // namespace engine
