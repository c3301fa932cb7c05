#pragma once
// The outside voice-chat library's interface: two entry points, each answering an object of
// virtual operations in a fixed slot order; every operation answers 0 for success unless it
// is a getter. Texts are borrowed for the call. Records use natural 64-bit layouts in their
// fields' order.
#include <cstdint>

namespace voice {

// Called by the library, on any of its threads. Texts may be null.
class VoiceEngineCallBack {
public:
    virtual void OnAuthResult(std::uint32_t a, std::uint32_t b) = 0;
    virtual void OnHeartBeatStatus(std::uint32_t a, std::uint32_t b, std::uint32_t c) = 0;
    virtual void OnDeviceResult(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) = 0;
    virtual void OnIgnoredStatus(std::int32_t a, std::int32_t b) = 0;
    virtual void OnCallStatistic(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                                 const char* first, const char* second) = 0;
    virtual int OnMessage(std::intptr_t value) = 0;
    virtual void OnIgnoredReport(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) = 0;
    virtual void OnNetworkTraficEx(std::uint32_t a, std::uint32_t b, const char* text) = 0;
    virtual void OnOppositeNetMonitor(std::uint32_t a, std::uint32_t b, std::uint32_t c, float d) = 0;
    virtual void OnSpeakingLevelStatus(std::uint32_t value, const std::uint32_t* ids, const float* levels,
                                       int count) = 0;
    virtual void OnAudioPacketRxStatus(std::uint32_t a, std::uint32_t b) = 0;
    virtual void OnUserData(std::int32_t a, std::int32_t b, const void* data, int size) = 0;
    virtual void OnRequestStatus(std::int32_t a, std::int32_t b, std::int32_t c, const char* text) = 0;
    virtual void OnExceptionInfo(const char* text) = 0;

protected:
    ~VoiceEngineCallBack() = default;
};

class SongEngineCallback {
public:
    virtual void OnVoiceRecordStatus(std::int32_t status) = 0;
    virtual void OnSongInfo(const char* info) = 0;

protected:
    ~SongEngineCallback() = default;
};

// Called by the library, on any of its threads.
class AudioEngineCallback {
public:
    virtual void OnAudioStatus(const char* status) = 0;
    virtual void OnRecordData(const void* data, int size) = 0;

protected:
    ~AudioEngineCallback() = default;
};

class VoiceEngineExCallback {
public:
    virtual void OnVoiceExInfo(const char* info) = 0;

protected:
    ~VoiceEngineExCallback() = default;
};

// The record of VoiceEngineEx::Init and of the speech side's voice_initEx.
struct VoiceEngineExInitInfo {
    const char* userName = "";
    std::int32_t productId = 0;
    const char* productName = nullptr;
    const char* logDir = nullptr;
    const char* zqaDir = nullptr;
    const char* downloadDir = nullptr;
    std::int32_t zqaLong = 300;
    std::int32_t bOtherAudioApiFirst = 0;
};

// Records handed to the library for one call (natural layouts, the fields in order).
struct VoiceInitRecord {
    std::int32_t uid = 0;
    const char* productNname = nullptr;
    std::uint8_t vad = 0, useFec = 0, chatMode = 0;
    std::uint32_t liveTimeout = 10000;
    const char* logDir = nullptr;
    std::uint8_t useNs = 1, useNetDetect = 0, usePLR = 0;
    std::uint32_t audioPktTimeOut = 10000, loginTimeout = 30000, cbInterval = 1000;
    std::uint8_t autoSwitchSpeeker = 0;
};

struct VoiceInit2Record {
    std::int32_t productId = 0;
    const char* productName = nullptr;
    const char* logDir = nullptr;
    std::uint8_t useNs = 1, useNetDetect = 0, autoSwitchSpeeker = 0;
    std::uint32_t liveTimeout = 10000, audioPktTimeOut = 10000, loginTimeout = 30000, cbInterval = 1000;
};

struct VoiceCallRecord {
    std::int32_t a = 0;
    std::uint8_t b = 0, c = 0;
    std::uint32_t d = 0;
    const char* e = nullptr;
    const char* f = nullptr;
    std::uint32_t g = 0, h = 0, i = 0;
    const char* j = nullptr;
    std::uint16_t k = 0;
    const char* unused = nullptr;
    std::uint32_t unusedValue = 0;
};

struct VoiceCall2Record {
    std::int32_t a = 0;
    std::uint8_t b = 0, c = 0, d = 0, e = 0, f = 0, g = 0;
    std::uint32_t h = 0;
    const char* i = nullptr;
    const char* j = nullptr;
    std::uint32_t k = 0, l = 0, m = 0;
    const char* n = nullptr;
    std::uint16_t o = 0;
    const char* p = nullptr;
    std::int32_t q = 0;
};

struct VoiceSpeakerRecord {
    std::uint16_t count = 50;
    std::uint32_t ids[50] = {};
    float levels[50] = {};
};

struct VoiceHeartBeatRecord {
    std::uint32_t id = 0;
    std::uint16_t count = 50;
    std::uint32_t ids[50] = {};
    std::uint8_t states[50] = {};
};

struct VoiceStreamRecord {
    const char* a = nullptr;
    const char* b = nullptr;
    std::int16_t c = 0;
    std::uint16_t d = 0;
    std::uint32_t e = 0;
    std::uint16_t f = 0, g = 0;
    float h = 0;
    const void* data = nullptr;
    std::int32_t size = 0;
};

struct VoicePacketStateRecord {
    std::uint32_t id = 0;
    std::int32_t state = 0;
};

// Parameter 90.
struct VoiceParam90Record {
    std::int32_t a = 0;
    const char* b = nullptr;
    std::uint8_t c = 0, d = 0, e = 0;
    std::uint32_t f = 0;
    const char* g = nullptr;
    std::uint8_t h = 0, i = 0, j = 0;
    std::uint32_t k = 0, l = 0, m = 0;
    std::int32_t n = 0;
};

// Parameter 9999 asked with GetParam: the key and where the answer goes.
struct VoiceControlQuery {
    const char* key = nullptr;
    char* answer = nullptr;
    std::int32_t size = 300;
};

// The audio engine's play methods.
struct VoicePlayRecord {
    std::int32_t id = 0;
    std::int32_t written = 0;  // by the library
    std::int32_t loop = 1;
    std::int32_t timepos = 0;
    const char* checkCode = nullptr;
};

class SongEngine {
public:
    virtual void Reserved0() = 0;
    virtual void SetCallback(SongEngineCallback* callback) = 0;
    virtual void Reserved2() = 0;
    virtual int StartRecordVoice(const char* a, const char* b, const char* c, int d, int e, int f) = 0;
    virtual int AdjustRecordVoicePos(int position) = 0;
    virtual int GetRecordVoicePos(int* position) = 0;
    virtual int AdjustRecordVoiceMode(bool a, bool b) = 0;
    virtual int PauseRecordVoice(bool pause) = 0;
    virtual int StopRecordVoice() = 0;
    virtual int PlayVoice(const char* a, const char* b, int* out, int d) = 0;
    virtual int PausePlayVoice(bool pause) = 0;
    virtual int AdjustPlayVoicePos(int position) = 0;
    virtual int GetPlayVoicePos(int* position) = 0;
    virtual int AdjustPlayVolume(float a, float b) = 0;
    virtual int AdjustSoundEffect(int effect) = 0;
    virtual int StopPlayVoice() = 0;
    virtual int MixVoice(const char* a, const char* b, int c, int d, const char* e) = 0;
    virtual int UploadVoice(int* out, const char* a, std::uint32_t b, const char* c, const char* d) = 0;
    virtual int DownloadVoice(int* out, std::uint32_t a, const char* b, const char* c) = 0;

protected:
    ~SongEngine() = default;
};

class AudioEngine {
public:
    virtual void Reserved0() = 0;
    virtual void SetCallback(AudioEngineCallback* callback) = 0;
    virtual int Release() = 0;
    virtual int PlayAudio(const char* path, void* playRecord) = 0;
    virtual int PlayAudioFromBuffer(const char* name, const void* data, int size, void* playRecord) = 0;
    virtual int PlayAudioFromNet(const char* url, const char* name, int value, void* playRecord) = 0;
    virtual int PauseAudio(int id, std::uint8_t pause) = 0;
    virtual int StopAudio(int id) = 0;
    virtual int GetAudioDuration(int id, int* duration) = 0;
    virtual int AdjustAudioVolume(int id, float volume, int value) = 0;
    virtual int GetAudioVolume(int id, float* volume) = 0;
    virtual int AdjustAudioPos(int id, int position) = 0;
    virtual int GetAudioPos(int id, int* position) = 0;
    virtual int StartRecordData(float volume) = 0;
    virtual int StopRecordData() = 0;

protected:
    ~AudioEngine() = default;
};

// Slots 0 and 3 are never called.
class VoiceEngine {
public:
    virtual void Reserved0() = 0;
    virtual SongEngine* GetSongEngine() = 0;
    virtual AudioEngine* GetAudioEngine() = 0;
    virtual void Reserved3() = 0;
    virtual int Init2(VoiceEngineCallBack* callback, const VoiceInit2Record* record) = 0;
    virtual int Init(VoiceEngineCallBack* callback, const VoiceInitRecord* record) = 0;
    virtual int Release() = 0;
    virtual int Pause() = 0;
    virtual int Resume() = 0;
    virtual int SetParam(int id, const void* buffer, int size) = 0;
    virtual int GetParam(int id, void* buffer, int size) = 0;
    virtual int StartCall2(const VoiceCall2Record* record) = 0;
    virtual int StartCall(const VoiceCallRecord* record) = 0;
    virtual int StopCall(std::uint32_t id) = 0;
    virtual int EnableMic(bool on, int reserved) = 0;
    virtual int EnablePlay(bool on, std::uint32_t id, int reserved) = 0;
    virtual int AdjustPlayerVol(float volume, std::uint32_t id, int reserved) = 0;
    virtual int AdjustMicVol(float volume, int reserved) = 0;
    virtual int QuerySpeakers(VoiceSpeakerRecord* record, std::uint32_t id) = 0;
    virtual int GetMicVolLevel(float* level, int reserved) = 0;
    virtual int StartRecordCall(std::uint32_t id, const char* path, int a, std::uint32_t ratio) = 0;
    virtual int StopRecordCall(std::uint32_t id) = 0;
    virtual int SendUserData(std::uint32_t id, int reserved, const void* data, int size) = 0;
    virtual int StartAudioEcho(const char* text) = 0;
    virtual int GetEchoResult(char* buffer, int size) = 0;
    virtual int StopAudioEcho() = 0;
    virtual int PlayVoiceStream(const VoiceStreamRecord* record) = 0;
    virtual int StopPlayVoiceStream(const char* a, const char* b) = 0;

protected:
    ~VoiceEngine() = default;
};

// Called by the library when a ConvertZqaFormat ends, with the context it was given (a heap
// copy the function then owns), two values and the converted data.
using ConvertZqaDoneFunction = void (*)(char* context, std::int32_t a, std::int32_t b, const void* data, int size);

class VoiceEngineEx {
public:
    virtual int Init(VoiceEngineExCallback* callback, const VoiceEngineExInitInfo* info) = 0;
    virtual int Release() = 0;
    virtual int SetParam(int id, void* buffer, int size) = 0;
    virtual int GetParam(int id, void* buffer, int size) = 0;
    virtual int SetAudioMix(int a, int b, int c, const char* playerPath) = 0;
    virtual int GetAudioMixState(int id, int* state) = 0;
    virtual int RecordAudio(int id, int mode) = 0;
    virtual int StartTranscribe(const char* text) = 0;
    virtual int StopTranscribe() = 0;
    virtual int IsAudioRecording() = 0;
    virtual int StopRecordAudio(char* fileName, int size) = 0;
    virtual int PlayAudio(const char* path, int timePosition, const char* checkCode) = 0;
    virtual int PausePlayAudio(const char* path, std::uint8_t toPause) = 0;
    virtual int StopPlayAudio(const char* path) = 0;
    virtual int IsAudioPlaying(const char* path) = 0;
    virtual int AudioDuration(const char* path, int* duration) = 0;
    virtual int GetAudioPlayPos(const char* path, std::uint32_t* position) = 0;
    virtual int SetAudioPlayPos(const char* path, std::uint32_t position) = 0;
    virtual int PlayAudioVolume(const char* path, float* volume) = 0;
    virtual int RecordAudioVolume(int id, float* volume) = 0;
    virtual int RecordAndPlay() = 0;
    virtual int StopRecordPlay() = 0;
    virtual int IsAudioRecordAndPlaying() = 0;
    virtual int PlayAudioFromFile(const char* path, int playCount) = 0;
    virtual int UploadAudio(int* task, const char* path, std::uint32_t value, const char* text, const char* type) = 0;
    virtual int DownloadAudio(int* task, std::uint32_t value, const char* text) = 0;
    virtual int PollLoadTask(int* task, int* state, int* progress, char* text) = 0;
    virtual int AdjustAudioRecordVol(float volume) = 0;
    virtual int AdjustAudioPlayVol(float volume) = 0;
    virtual int ConvertZqaFormat(const char* source, int format, const char* target, int* out, int size,
                                 ConvertZqaDoneFunction done, char* context) = 0;

protected:
    ~VoiceEngineEx() = default;
};

// The entry points' names and types.
inline constexpr const char* kVoiceEngineApiName = "VoiceEngineApi";
inline constexpr const char* kVoiceEngineExApiName = "VoiceEngineExApi";
using VoiceEngineApiFunction = VoiceEngine* (*)();
using VoiceEngineExApiFunction = VoiceEngineEx* (*)();

}  // namespace voice
