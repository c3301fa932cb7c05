#pragma once
// The speech side's way into the voice-chat library. The base class is the placeholder that
// stands in while no library is loaded: every operation answers -10001 (the two handler
// setters do nothing). The speech adapter compares the current object with the placeholder to
// know whether a library stands behind it.
#include <cstdint>

#include "audio/VoiceEngineApi.h"

namespace voice {

// PCM the library recorded.
using RecordDataHandler = int (*)(const void* data, int size);
// A message of the library; the speech adapter reads the value as a file-name text.
using MessageHandler = int (*)(std::intptr_t value);

class VoiceEngineFunctionInterface {
public:
    static constexpr int kNoLibrary = -10001;

    virtual ~VoiceEngineFunctionInterface() = default;
    virtual void voice_setDataHandler(RecordDataHandler) {}
    virtual void voice_setMsgHandler(MessageHandler) {}
    virtual int voice_startRecord() { return kNoLibrary; }
    virtual int voice_stopRecord() { return kNoLibrary; }
    virtual int voice_startPlay(const char*, float) { return kNoLibrary; }
    virtual int voice_stopPlay() { return kNoLibrary; }
    virtual int voice_pausePlay() { return kNoLibrary; }
    virtual int voice_resumePlay() { return kNoLibrary; }
    virtual int voice_reserved(int) { return kNoLibrary; }
    virtual int voice_initEx(VoiceEngineExCallback*, const VoiceEngineExInitInfo*) { return kNoLibrary; }
    virtual int voice_releaseEx() { return kNoLibrary; }
    virtual int voice_recordAudioEx(int, int) { return kNoLibrary; }
    virtual int voice_stopRecordAudioEx(char*, int) { return kNoLibrary; }
    virtual int voice_playAudioEx(const char*, int, const char*) { return kNoLibrary; }
    virtual int voice_pausePlayAudioEx(const char*) { return kNoLibrary; }
    virtual int voice_resumePlayAudioEx(const char*) { return kNoLibrary; }
    virtual int voice_stopPlayAudioEx(const char*) { return kNoLibrary; }
    virtual int voice_recordVolumeEx(float*) { return kNoLibrary; }
    virtual int voice_setRecordVolumeEx(float) { return kNoLibrary; }
    virtual int voice_playVolumeEx(const char*, float*) { return kNoLibrary; }
    virtual int voice_setPlayVolumeEx(float) { return kNoLibrary; }
    virtual int voice_audioDurationEx(const char*, int*) { return kNoLibrary; }
    virtual int voice_uploadAudioEx(int*, const char*, std::uint32_t, const char*, const char*) { return kNoLibrary; }
    virtual int voice_downloadAudioEx(int*, std::uint32_t, const char*) { return kNoLibrary; }
    virtual int voice_pollLoadTaskEx(int*, int*, int*, char*) { return kNoLibrary; }
};

// The placeholder, made once for the process.
VoiceEngineFunctionInterface* InitDefaultVoiceFunctionInterface();

}  // namespace voice
