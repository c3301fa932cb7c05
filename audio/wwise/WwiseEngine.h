#pragma once
// The one owner of the sound engine: starts its five layers in a fixed order with the
// settings the scripts gave beforehand, stops exactly the started ones in reverse, keeps the
// bank base path and renders once per frame. A failed start-up is retried by the next
// getInstance. Game thread.
#include <cstdint>
#include <memory>
#include <string>

#include "audio/wwise/AkSoundEngine.h"
#include "engine/base/Ref.h"

namespace wwise {

std::string IntToString(int value);

class WwiseEngine : public engine::Ref {
public:
    // Creates and starts the engine on the first call; restarts it when not initialised.
    static WwiseEngine* getInstance();
    static WwiseEngine* peekInstance();
    // The application's shutdown and the purge's module release: term, the I/O hook goes, the
    // singleton is released and forgotten.
    static void shutdown();

    int init();
    bool initWwise(AK::AkMemSettings& memory, AK::AkStreamMgrSettings& stream, AK::AkDeviceSettings& device,
                   AK::AkInitSettings& initSettings, AK::AkPlatformInitSettings& platform, AK::AkMusicSettings& music);
    void getDefaultSettings(AK::AkMemSettings& memory, AK::AkStreamMgrSettings& stream, AK::AkDeviceSettings& device,
                            AK::AkInitSettings& initSettings, AK::AkPlatformInitSettings& platform,
                            AK::AkMusicSettings& music);
    void term();
    int setBasePath(const std::string& path);
    int setCurrentLanguage(const std::string& language);
    // RenderAudio when initialised and the sound engine started.
    void renderAudio();

    bool isInited() const { return m_bInited; }
    bool isSoundEngineInited() const { return m_bSoundEngineInited; }
    const std::string& getBasePath() const { return m_basePath; }

    // Module-wide state.
    static int setDebugMode(int mode);  // answers the previous mode
    static int debugMode();
    static std::uint32_t setMaxPoolNum(std::uint32_t count);  // answers the previous count
    static const char* lastError();

private:
    WwiseEngine();
    ~WwiseEngine() override;

    bool m_bInited = false;
    std::unique_ptr<CAkFilePackageLowLevelIOBlocking> m_lowLevelIO;
    bool m_bMemoryMgrInited = false;
    bool m_bStreamMgrInited = false;
    bool m_bLowLevelIOInited = false;
    bool m_bSoundEngineInited = false;
    bool m_bMusicEngineInited = false;
    std::string m_basePath;
};

}  // namespace wwise
