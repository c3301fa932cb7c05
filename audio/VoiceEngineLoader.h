#pragma once
// The voice-chat library's life: loading it by absolute path (both paths are settings), the
// objects its entry points answer, the code that tells why it is not loaded, and the speech
// side's function object that reaches its extended interface.
#include <string>

#include "audio/VoiceEngineApi.h"
#include "audio/VoiceEngineFunction.h"

namespace voice {

constexpr int kVoiceNotLoaded = -100000;

struct VoiceEngineLibraryPaths {
    std::string engine;  // the library loaded
    std::string util;    // its companion, only looked for
};
// Defaults: libVoiceEngine.so and libVoiceUtil.so in the executable's folder.
VoiceEngineLibraryPaths defaultVoiceEngineLibraryPaths();
void setVoiceEngineLibraryPaths(VoiceEngineLibraryPaths paths);
const VoiceEngineLibraryPaths& voiceEngineLibraryPaths();

// 1 when the library is loaded and both interface objects are there, else 0 (the load-error
// code then says why: -99998 engine missing, -99997 util missing, -99996 both, -100126 both
// present but not loadable, -100000 loaded without both objects or never tried).
int LoadVoiceEngineDll();
int GetVoiceEngineLoadError();
VoiceEngine* GetVoiceEngine();
VoiceEngineEx* GetVoiceEngineEx();
// The event bridge's faces, handed to each sub-engine when it is first asked for.
void setVoiceCallbackFaces(AudioEngineCallback* audio, SongEngineCallback* song);
// Asked of the library once (given its callback face), then kept; null while not loaded.
SongEngine* GetVoiceSongEngine();
AudioEngine* GetVoiceAudioEngine();
// The file version of the library as "a.b.c.d"; shared libraries carry none, so it stays empty.
const char* GetVoiceEngineVersion();

// Loads the library (again after a failure) and, once it is loaded, installs the speech side's
// function object; run at every interpreter start.
void VoiceEngineInit();
// Unloads the library and forgets its objects (none is released) and the load-error code.
void VoiceEngineDestory();

// The handlers the speech side hands over; the event bridge passes the library's messages on.
RecordDataHandler GetVoiceRecordDataHandler();
MessageHandler GetVoiceMessageHandler();
bool isVoiceExInited();

// The speech side's way into a loaded library.
class VoiceEngineFunctionSpeech final : public VoiceEngineFunctionInterface {
public:
    void voice_setDataHandler(RecordDataHandler handler) override;
    void voice_setMsgHandler(MessageHandler handler) override;
    int voice_startRecord() override;
    int voice_stopRecord() override;
    int voice_startPlay(const char*, float) override { return -1; }
    int voice_stopPlay() override { return -1; }
    int voice_pausePlay() override { return -1; }
    int voice_resumePlay() override { return -1; }
    int voice_reserved(int) override { return 0; }
    int voice_initEx(VoiceEngineExCallback* callback, const VoiceEngineExInitInfo* info) override;
    int voice_releaseEx() override;
    int voice_recordAudioEx(int id, int mode) override;
    int voice_stopRecordAudioEx(char* fileName, int size) override;
    int voice_playAudioEx(const char* path, int position, const char* checkCode) override;
    int voice_pausePlayAudioEx(const char* path) override;
    int voice_resumePlayAudioEx(const char* path) override;
    int voice_stopPlayAudioEx(const char* path) override;
    int voice_recordVolumeEx(float* volume) override;
    int voice_setRecordVolumeEx(float volume) override;
    int voice_playVolumeEx(const char* path, float* volume) override;
    int voice_setPlayVolumeEx(float volume) override;
    int voice_audioDurationEx(const char* path, int* duration) override;
    int voice_uploadAudioEx(int* task, const char* path, std::uint32_t value, const char* text,
                            const char* type) override;
    int voice_downloadAudioEx(int* task, std::uint32_t value, const char* text) override;
    int voice_pollLoadTaskEx(int* task, int* state, int* progress, char* text) override;
};

}  // namespace voice
