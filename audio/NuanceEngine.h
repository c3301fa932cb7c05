#pragma once
// The dictation-service recogniser: sends a recorded voice file (AMR-NB, or 8 kHz PCM for a
// name ending in "pcm") and hands the reply's lines to its callback as the token service's
// result object. The app key never reaches a log line. Game thread.
#include <memory>
#include <string>

#include "audio/RecognitionRequest.h"
#include "engine/base/Ref.h"

namespace engine {
namespace network {
class HttpClient;
class HttpResponse;
}  // namespace network

class NuanceEngine : public Ref {
public:
    static NuanceEngine* getInstance();
    static NuanceEngine* peekInstance();
    static void purgeInstance();

    // 0 sent, -1 for a missing or empty file.
    int startVRFile(const std::string& filePath);
    int startVR(const std::uint8_t* bytes, std::size_t length, const std::string& tag);

    void setUrl(std::string v) { url_ = std::move(v); }
    void setAppId(std::string v) { appId_ = std::move(v); }
    void setAppKey(std::string v) { appKey_ = std::move(v); }
    void setId(std::string v) { id_ = std::move(v); }
    void setLanguage(std::string v) { language_ = std::move(v); }
    void setTimeLimit(int milliseconds);
    const std::string& getUrl() const { return url_; }
    const std::string& getAppId() const { return appId_; }
    const std::string& getAppKey() const { return appKey_; }
    const std::string& getId() const { return id_; }
    const std::string& getLanguage() const { return language_; }
    int getTimeLimit() const { return timeLimit_ * 1000; }
    void setCallback(std::unique_ptr<VoiceRecognitionCallback> callback) { callback_ = std::move(callback); }

private:
    NuanceEngine() = default;
    ~NuanceEngine() override;
    void onVRResult(network::HttpClient* client, network::HttpResponse* response);

    std::string url_;
    std::string appId_ = "QZKXWBVOE_sampleus_demoor_net20180314092517";
    std::string appKey_ =
        "3a7c5e8b1d4f6028b3d5f7193c5e7a9b0d2f4a6c8e1b3d5f7a9c1e3b5d7f2a4c6e8a0c2e4b6d8f1ac5e7092b4d6f8a1ce3b5d7f9a2c4e6"
        "081b3d5f7a9c2e4b6d";
    std::string id_ = "4182629044";
    std::string language_ = "cn_MA";
    int sequence_ = 0;
    int timeLimit_ = 60;  // seconds
    std::unique_ptr<VoiceRecognitionCallback> callback_ = std::make_unique<VoiceRecognitionCallback>();
};

}  // namespace engine
