#pragma once
// The scripts' side of speech recognition: start a recorded voice file, poll its status, read
// its text. Statuses: -3 no entry, -2 under way, -1 waiting for the recording to be final,
// 12 recognised, 14 failed. The work goes to the token-service recogniser, or to the dictation
// recogniser when the selection setting is 2. Game thread.
#include <cstdint>
#include <map>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

constexpr int kVRNoEntry = -3;
constexpr int kVRStarted = -2;
constexpr int kVRWaiting = -1;
constexpr int kVRRecognised = 12;
constexpr int kVRFailed = 14;

class SimpleVoiceRecognitionEngine : public Ref {
public:
    static SimpleVoiceRecognitionEngine* getInstance();
    static SimpleVoiceRecognitionEngine* peekInstance();
    // Unlinks the wrapper; the engine and its statuses stay.
    static void destroyInstance();
    // Releases the engine and both recognisers.
    static void purgeInstance();

    int startVR(const std::string& filePath, int sampleRate);
    int getVRStatus(const std::string& filePath);
    std::string getVRResult(const std::string& filePath);
    const std::string& getVRError() const { return callbackText_; }
    int removeVR(const std::string& filePath);
    void setServiceType(int value);
    int getServiceType() const { return serviceType_; }
    void onVRCallback(const std::string& filePath, int code, const std::string& text);

    // Process-wide: 2 selects the dictation recogniser; reply form 1 hands the token
    // service's reply over unchanged.
    static void setVrSelect(int value);
    static int getVrSelect();
    static void setVrType(int value);
    static int getVrType();

    // The settings, routed to the selected recogniser.
    static int getTimeLimit();
    static void setTimeLimit(int milliseconds);
    static void setLan(const std::string& value);
    static std::string getCuid();
    static void setCuid(const std::string& value);
    static std::string getVrUrl();
    static void setVrUrl(const std::string& value);
    // Empty, and -1 for a set, unless the dictation recogniser is selected.
    static std::string getAppId();
    static int setAppId(const std::string& value);
    static std::string getAppKey();
    static int setAppKey(const std::string& value);

private:
    SimpleVoiceRecognitionEngine() = default;
    ~SimpleVoiceRecognitionEngine() override;
    int startRecorded(const std::string& filePath);

    int sampleRate_ = 8000;
    std::string callbackText_;
    std::map<std::string, int> status_;
    std::map<std::string, std::string> result_;
    int serviceType_ = 0;
};

// Routes a start to the selected recogniser.
int platform_startVR(const std::string& filePath, int rate);
// The recognisers' outcome reaching the front.
void platform_onVRResult(const std::string& filePath, int code, const std::string& text);

}  // namespace engine
