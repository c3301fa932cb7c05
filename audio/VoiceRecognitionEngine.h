#pragma once
// The token-service recogniser: fetches an access token with client credentials (kept in
// "ini/vrtoken2.ini", mode 0600), sends recorded voice as 8 kHz PCM or AMR-NB, or converted to
// 16 kHz on a worker thread, and hands the reply to its callback. Credentials and tokens never
// reach a log line. Game thread, except the conversions.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "audio/GameSchedulerTimer.h"
#include "audio/RecognitionRequest.h"
#include "engine/base/Ref.h"

namespace engine {
namespace network {
class HttpClient;
class HttpRequest;
class HttpResponse;
}  // namespace network

class VoiceRecognitionEngine : public Ref {
public:
    enum TokenState { kTokenHeld = 0, kTokenNeeded = 1, kTokenRequested = 2 };
    static constexpr long kTokenLifetime = 1728000;  // 20 days

    static VoiceRecognitionEngine* getInstance();
    static VoiceRecognitionEngine* peekInstance();
    static void purgeInstance();

    // 0 sent or queued for conversion, 1 token requested, 2 token request under way, 3 token
    // requested for want of a token time, 4 token requested because it expired, -1 no file.
    int startVR(const std::string& filePath, int rate);
    int sendVR(const std::uint8_t* bytes, std::size_t length, const std::string& tag);

    void setUrl(std::string v) { url_ = std::move(v); }
    void setCuid(std::string v) { cuid_ = std::move(v); }
    void setToken(std::string v) { token_ = std::move(v); }
    void setClientUrl(std::string v) { clientUrl_ = std::move(v); }
    void setClientId(std::string v) { clientId_ = std::move(v); }
    void setClientSecret(std::string v) { clientSecret_ = std::move(v); }
    void setLan(std::string v) { lan_ = std::move(v); }
    void setVrUrl(std::string v) { vrUrl_ = std::move(v); }
    // Marks the token as held.
    void setTokenTime(std::int64_t seconds);
    void setTimeLimit(int milliseconds);
    const std::string& getUrl() const { return url_; }
    const std::string& getCuid() const { return cuid_; }
    const std::string& getToken() const { return token_; }
    const std::string& getClientUrl() const { return clientUrl_; }
    const std::string& getClientId() const { return clientId_; }
    const std::string& getClientSecret() const { return clientSecret_; }
    const std::string& getLan() const { return lan_; }
    const std::string& getVrUrl() const { return vrUrl_; }
    std::int64_t getTokenTime() const { return tokenTime_; }
    int getTimeLimit() const { return timeLimit_ * 1000; }
    int getTokenState() const { return tokenState_; }
    void setCallback(std::unique_ptr<VoiceRecognitionCallback> callback) { callback_ = std::move(callback); }
    // The token cache file's path.
    static std::string tokenCachePath();

private:
    struct Job {
        network::HttpRequest* request;
        std::vector<std::uint8_t> bytes;
        bool pcm;
    };
    VoiceRecognitionEngine();
    ~VoiceRecognitionEngine() override;
    void loadToken();
    void saveToken();
    void requestToken();
    void onTokenResponse(network::HttpClient* client, network::HttpResponse* response);
    void onVRResult(network::HttpClient* client, network::HttpResponse* response);
    void startConversions();
    void convertJobs();
    void sendReady(float dt);
    void send(network::HttpRequest* request);

    std::string url_;
    std::string cuid_ = "1928fzypdp";
    std::string token_ = "31.b0e4a9f2c5d7e1a3f6b8c0d2e4f6a8b1.4096013.1575036624.917460-5031726";
    std::int64_t tokenTime_ = 319660030;
    int tokenState_ = kTokenNeeded;
    std::string clientUrl_;
    std::string clientId_ = "QwXe7TmBvKs2LpZcYh9RjNfD";
    std::string clientSecret_ = "hT4kWq8ZrM2sXb6NpVc0LyJe3FaUgD7o";
    int sequence_ = 0;
    std::string vrUrl_;
    std::set<std::string> pending_;
    std::unique_ptr<VoiceRecognitionCallback> callback_ = std::make_unique<VoiceRecognitionCallback>();
    std::string lan_ = "zh";
    int timeLimit_ = 60;  // seconds
    int rate_ = 0;

    // 16 kHz conversions.
    GameSchedulerTimer sendTimer_{this, "VoiceRecognitionEngine::sendReady", [this](float dt) { sendReady(dt); }};
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::mutex jobLock_;
    std::condition_variable jobReady_;
    std::deque<Job> jobs_;
    std::mutex readyLock_;
    std::deque<Job> ready_;  // converted (bytes filled) or failed (bytes empty)
};

}  // namespace engine
