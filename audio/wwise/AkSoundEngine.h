#pragma once
// Our own sound-engine layer behind the entry points, results and flags the wrapper and
// C_wwise use (memory manager, stream manager with its blocking low-level I/O, sound engine,
// music engine). Bank contents are the engine's own format, which nothing here describes:
// banks are tracked by name and id, events play no sound, and a posting with a callback is
// answered from the layer's own thread (each requested callback kind once, the end of the
// event last).
//
// Two backends, chosen by the environment variable ZQ_SOUND_ENGINE at the first call:
//  - output (the default): an OpenAL device of its own is opened at SoundEngine::Init and
//    processed at RenderAudio;
//  - "record": no device; every call is logged as "AK: <entry>(<arguments>) -> <result>".
// ZQ_SOUND_ENGINE_RESULTS injects answers, "<entry>=<result>,..." (for example
// "SoundEngine::Init=2"); StreamMgr::Create answers null for any injected result but 1.
//
// GetIDFromString is the 32-bit FNV-1 hash (basis 2166136261, prime 16777619, multiply then
// exclusive-or) of the name's bytes lower-cased.
#include <cstdint>
#include <string>

namespace AK {

using AKRESULT = int;
constexpr AKRESULT AK_Success = 1;
constexpr AKRESULT AK_Fail = 2;
constexpr AKRESULT AK_BankAlreadyLoaded = 69;

using AkUInt32 = std::uint32_t;
using AkUniqueID = std::uint32_t;
using AkBankID = std::uint32_t;
using AkPlayingID = std::uint32_t;
using AkGameObjectID = std::uint64_t;
constexpr AkGameObjectID AK_INVALID_GAME_OBJECT = ~AkGameObjectID{0};
constexpr int AK_DEFAULT_POOL_ID = -1;

enum AkCallbackType : AkUInt32 {
    AK_EndOfEvent = 0x0001,
    AK_EndOfDynamicSequenceItem = 0x0002,
    AK_Marker = 0x0004,
    AK_Duration = 0x0008,
};

struct AkMemSettings {
    AkUInt32 uMaxNumPools = 0;
    AkUInt32 uDebugFlags = 0;
};
struct AkStreamMgrSettings {
    AkUInt32 uMemorySize = 0;
};
struct AkDeviceSettings {
    AkUInt32 uIOMemorySize = 0;
    AkUInt32 uIOMemoryAlignment = 0;
    std::int32_t ePoolAttributes = 0;
    AkUInt32 uGranularity = 0;
    AkUInt32 uSchedulerTypeFlags = 0;
    float fTargetAutoStmBufferLength = 0;
    AkUInt32 uMaxConcurrentIO = 0;
    bool bUseStreamCache = false;
};
struct AkInitSettings {
    AkUInt32 uMaxNumPaths = 0;
    AkUInt32 uDefaultPoolSize = 0;
    float fDefaultPoolRatioThreshold = 0;
    AkUInt32 uCommandQueueSize = 0;
    bool bEnableGameSyncPreparation = false;
    AkUInt32 uContinuousPlaybackLookAhead = 0;
    AkUInt32 uNumSamplesPerFrame = 0;
    AkUInt32 uMonitorPoolSize = 0;
    AkUInt32 uMonitorQueuePoolSize = 0;
    AkUInt32 uMaxHardwareTimeoutMs = 0;
    bool bUseSoundBankMgrThread = false;
    bool bUseLEngineThread = false;
};
struct AkPlatformInitSettings {
    float fLEngineDefaultPoolRatioThreshold = 0;
    AkUInt32 uLEngineDefaultPoolSize = 0;
    std::uint16_t uNumRefillsInVoice = 0;
    void* hWnd = nullptr;
};
struct AkMusicSettings {
    float fStreamingLookAheadRatio = 0;
};

struct AkVector {
    float X = 0, Y = 0, Z = 0;
};
struct AkTransform {
    AkVector position, orientationFront, orientationTop;
};
struct AkChannelConfig {
    AkUInt32 uNumChannels = 0;
    AkUInt32 eConfigType = 0;
    AkUInt32 uChannelMask = 0;
};
struct AkAuxSendValue {
    AkGameObjectID listenerID = AK_INVALID_GAME_OBJECT;
    AkUniqueID auxBusID = 0;
    float fControlValue = 0;
};

struct AkCallbackInfo {
    void* pCookie = nullptr;
    AkGameObjectID gameObjID = 0;
};
struct AkEventCallbackInfo : AkCallbackInfo {
    AkPlayingID playingID = 0;
    AkUniqueID eventID = 0;
};
using AkCallbackFunc = void (*)(AkCallbackType type, AkCallbackInfo* info);
using AkBankCallbackFunc = void (*)(AkUInt32 bankID, const void* inMemoryBank, AKRESULT result, int memPoolId,
                                    void* cookie);

namespace MemoryMgr {
AKRESULT Init(AkMemSettings* settings);
bool IsInitialized();
void Term();
}  // namespace MemoryMgr

namespace StreamMgr {
// The stream manager, or null.
void* Create(const AkStreamMgrSettings& settings);
void* GetInstance();
void Destroy();
void GetDefaultSettings(AkStreamMgrSettings& settings);
void GetDefaultDeviceSettings(AkDeviceSettings& settings);
AKRESULT SetCurrentLanguage(const std::u16string& language);
}  // namespace StreamMgr

namespace SoundEngine {
void GetDefaultInitSettings(AkInitSettings& settings);
void GetDefaultPlatformInitSettings(AkPlatformInitSettings& settings);
AKRESULT Init(AkInitSettings* settings, AkPlatformInitSettings* platform);
bool IsInitialized();
void Term();
AKRESULT RenderAudio(bool allowSyncRender);

AKRESULT LoadBank(const char* name, int memPoolId, AkBankID& outId);
AKRESULT LoadBank(const char* name, AkBankCallbackFunc callback, void* cookie, int memPoolId, AkBankID& outId);
AKRESULT PrepareBank(AkUInt32 preparationType, const char* name, AkUInt32 content);
AKRESULT PrepareBank(AkUInt32 preparationType, const char* name, AkBankCallbackFunc callback, void* cookie,
                     AkUInt32 content);
AKRESULT UnloadBank(AkBankID id, const void* inMemoryBank, int* outMemPoolId);
AKRESULT UnloadBank(AkBankID id, const void* inMemoryBank, AkBankCallbackFunc callback, void* cookie);
AKRESULT PrepareEvent(AkUInt32 preparationType, const AkUniqueID* events, AkUInt32 count);
AKRESULT PrepareEvent(AkUInt32 preparationType, const AkUniqueID* events, AkUInt32 count, AkBankCallbackFunc callback,
                      void* cookie);

AKRESULT RegisterGameObj(AkGameObjectID id, const char* name);
AKRESULT UnregisterGameObj(AkGameObjectID id);
AKRESULT SetPosition(AkGameObjectID id, const AkTransform& transform);
AKRESULT SetMultiplePositions(AkGameObjectID id, const AkTransform* transforms, std::uint16_t count, int type);
AKRESULT SetDefaultListeners(const AkGameObjectID* listeners, AkUInt32 count);
AKRESULT SetListeners(AkGameObjectID emitter, const AkGameObjectID* listeners, AkUInt32 count);
AKRESULT SetListenerSpatialization(AkGameObjectID listener, bool spatialized, AkChannelConfig config,
                                   const float* volumeOffsets);
AkUniqueID GetIDFromString(const char* name);
// The playing id, 0 on failure.
AkPlayingID PostEvent(AkUniqueID event, AkGameObjectID object, AkUInt32 callbackFlags, AkCallbackFunc callback,
                      void* cookie, AkUInt32 externalSources, void* externals, AkPlayingID playingId);
void CancelEventCallback(AkPlayingID playingId);
AKRESULT SeekOnEvent(AkUniqueID event, AkGameObjectID object, float fraction, bool seekToNearestMarker,
                     AkPlayingID playingId);
AKRESULT SetRTPCValue(AkUniqueID parameter, float value, AkGameObjectID object, int transitionMs, int curve,
                      bool bypassInterpolation);
AKRESULT SetRTPCValueByPlayingID(AkUniqueID parameter, float value, AkPlayingID playingId, int transitionMs,
                                 int curve, bool bypassInterpolation);
AKRESULT ResetRTPCValue(AkUniqueID parameter, AkGameObjectID object, int transitionMs, int curve,
                        bool bypassInterpolation);
AKRESULT SetSwitch(AkUniqueID group, AkUniqueID state, AkGameObjectID object);
AKRESULT SetState(AkUniqueID group, AkUniqueID state);
AKRESULT Suspend(bool renderAnyway);
AKRESULT WakeupFromSuspend();
void StopAll(AkGameObjectID object);
void StopPlayingID(AkPlayingID playingId, int transitionMs, int curve);
AKRESULT SetGameObjectOutputBusVolume(AkGameObjectID emitter, AkGameObjectID listener, float volume);
AKRESULT SetGameObjectAuxSendValues(AkGameObjectID object, const AkAuxSendValue* values, AkUInt32 count);
}  // namespace SoundEngine

namespace MusicEngine {
void GetDefaultInitSettings(AkMusicSettings& settings);
AKRESULT Init(AkMusicSettings* settings);
void Term();
}  // namespace MusicEngine

}  // namespace AK

// The blocking file-package low-level I/O hook of the stream manager.
class CAkFilePackageLowLevelIOBlocking {
public:
    AK::AKRESULT Init(const AK::AkDeviceSettings& settings, bool asyncOpen);
    void Term();
    AK::AKRESULT SetBasePath(const std::u16string& path);
};
