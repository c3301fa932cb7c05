#pragma once
// The voice-chat library's events reach the scripts here. The library calls the callback
// objects on its own threads; each event copies what it carries, posts a task to the game
// thread and returns. There the registered script object's method of the event's name is
// called (an object that is gone, or has no such method, drops the event).
#include "audio/VoiceEngineApi.h"
#include "script/Callable.h"

namespace voice {

class VoiceEngineCallBackImpl final : public VoiceEngineCallBack, public AudioEngineCallback, public SongEngineCallback {
public:
    // Null stores none; logs "VoiceEngineCallBackImpl::SetCallback=%p, %p". Game thread.
    void setCallback(PyObject* object);
    // Drops the object quietly.
    void forget() { object_.reset(nullptr); }

    void OnAuthResult(std::uint32_t a, std::uint32_t b) override;
    void OnHeartBeatStatus(std::uint32_t a, std::uint32_t b, std::uint32_t c) override;
    void OnDeviceResult(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) override;
    void OnIgnoredStatus(std::int32_t, std::int32_t) override {}
    void OnCallStatistic(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, const char* first,
                         const char* second) override;
    int OnMessage(std::intptr_t value) override;
    void OnIgnoredReport(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void OnNetworkTraficEx(std::uint32_t a, std::uint32_t b, const char* text) override;
    void OnOppositeNetMonitor(std::uint32_t a, std::uint32_t b, std::uint32_t c, float d) override;
    void OnSpeakingLevelStatus(std::uint32_t value, const std::uint32_t* ids, const float* levels, int count) override;
    void OnAudioPacketRxStatus(std::uint32_t a, std::uint32_t b) override;
    void OnUserData(std::int32_t a, std::int32_t b, const void* data, int size) override;
    void OnRequestStatus(std::int32_t a, std::int32_t b, std::int32_t c, const char* text) override;
    void OnExceptionInfo(const char* text) override;
    void OnAudioStatus(const char* status) override;
    void OnRecordData(const void* data, int size) override;
    void OnVoiceRecordStatus(std::int32_t status) override;
    void OnSongInfo(const char* info) override;

private:
    // Calls the named method of the registered object on the game thread.
    template <class... A>
    void deliver(const char* method, const char* format, A... args);

    engine::Python::CallableObjectEx object_;
};

class VoiceEngineExCallbackImpl final : public VoiceEngineExCallback {
public:
    void setCallback(PyObject* object);  // logs "VoiceEngineExCallbackImpl::SetCallback=%p, %p"
    void forget() { object_.reset(nullptr); }
    void OnVoiceExInfo(const char* info) override;

private:
    engine::Python::CallableObjectEx object_;
};

// The process's callback objects, made on first use and never deleted. The first also hands
// its audio and song faces to the loader.
VoiceEngineCallBackImpl* GetVoiceEngineCallBack();
VoiceEngineExCallbackImpl* GetVoiceEngineExCallBack();

// The one conversion callable: set by each ConvertZqaFormat, cleared by C_voiceEx's Release.
void setConversionCallable(PyObject* callable);

// Drops the script objects both callback objects hold and the conversion callable: they
// belong to the interpreter that ends. Events still on their way then reach nothing.
void releaseScriptObjects();
// Handed to ConvertZqaFormat: owns the context copy; delivers "siis#" to the conversion
// callable on the game thread.
void ConvertFormatDone(char* context, std::int32_t a, std::int32_t b, const void* data, int size);

// A heap copy of a borrowed text for a worker thread (null stays null); freed with freeThreadText.
const char* CopyTextForThread(const char* text);
void freeThreadText(const char* text);

}  // namespace voice
