#pragma once
// The outside voice-chat library's interface: two entry points, each answering an object of
// virtual operations in a fixed slot order; every operation answers 0 for success unless it
// is a getter. Texts are borrowed for the call. Records use natural 64-bit layouts in their
// fields' order.
#include <cstdint>

namespace voice {

class VoiceEngineCallBack;
class SongEngineCallback;
class SongEngine;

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

// Slots 0 and 3 are never called; the call operations from slot 4 on belong to the call bridge.
class VoiceEngine {
public:
    virtual void Reserved0() = 0;
    virtual SongEngine* GetSongEngine() = 0;
    virtual AudioEngine* GetAudioEngine() = 0;
    virtual void Reserved3() = 0;

protected:
    ~VoiceEngine() = default;
};

// Called by the library when a ConvertZqaFormat ends.
using ConvertZqaDoneFunction = void (*)(int result, const char* context);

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
    virtual int ConvertZqaFormat(const char* source, int format, const char* target, ConvertZqaDoneFunction done,
                                 const char* context) = 0;

protected:
    ~VoiceEngineEx() = default;
};

// The entry points' names and types.
inline constexpr const char* kVoiceEngineApiName = "VoiceEngineApi";
inline constexpr const char* kVoiceEngineExApiName = "VoiceEngineExApi";
using VoiceEngineApiFunction = VoiceEngine* (*)();
using VoiceEngineExApiFunction = VoiceEngineEx* (*)();

}  // namespace voice
