/*
 * Opens the voice-chat library and passes the speech side's calls on to the objects it answers.
 * One process-wide state record holds the handle, those objects, the handlers and the load-error
 * code, and the functions below read or change that record. VoiceEngineInit loads the library and
 * installs the function object; the sub-engines are fetched later, on first request. The extended
 * calls also need a successful voice_initEx, and answer -1 outside it. VoiceEngineDestory closes
 * the library and clears what came from it.
 */
#include "audio/VoiceEngineLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "audio/SpeechAdapter.h"
#include "engine/base/Log.h"
#include "platform/OutsideLibrary.h"

namespace voice {

namespace {

// What a failed load of present files counts as: a missing dependency.
constexpr int kModuleNotFound = 126;

// The engine pointers belong to the library and are valid only while handle is open. The handlers
// and callback faces come from the program, so they outlive an unload and serve the next load.
struct LibraryState {
    void* handle = nullptr;
    VoiceEngine* engine = nullptr;
    VoiceEngineEx* engineEx = nullptr;
    SongEngine* songEngine = nullptr;
    AudioEngine* audioEngine = nullptr;
    int loadError = kVoiceNotLoaded;
    // True only from an Init that answered 0 until voice_releaseEx or an unload.
    bool exInited = false;
    RecordDataHandler dataHandler = nullptr;
    MessageHandler messageHandler = nullptr;
    char version[64] = {};
    AudioEngineCallback* audioFace = nullptr;
    SongEngineCallback* songFace = nullptr;
};

LibraryState& library() {
    static LibraryState state;
    return state;
}

// The defaults are worked out on the first call, whichever function makes it; a setter then
// overwrites them.
VoiceEngineLibraryPaths& paths() {
    static VoiceEngineLibraryPaths current = defaultVoiceEngineLibraryPaths();
    return current;
}

// The error_code overload keeps a failing lookup from throwing; a missing path or a folder counts
// as no file.
bool fileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The extended operations run only between voice_initEx and voice_releaseEx.
VoiceEngineEx* initedEx() {
    if (library().exInited && library().engineEx) return library().engineEx;
    engine::logError("C_speech-->voiceEx not inited!!");
    return nullptr;
}

}  // namespace

// The names are appended directly, so the folder text has to end with its separator.
VoiceEngineLibraryPaths defaultVoiceEngineLibraryPaths() {
    const std::string folder = engine::platform::executableFolder();
    return {folder + "libVoiceEngine.so", folder + "libVoiceUtil.so"};
}

// New paths count at the next dlopen only; a library already open stays in use until
// VoiceEngineDestory.
void setVoiceEngineLibraryPaths(VoiceEngineLibraryPaths next) { paths() = std::move(next); }
const VoiceEngineLibraryPaths& voiceEngineLibraryPaths() { return paths(); }

int LoadVoiceEngineDll() {
    LibraryState& s = library();
    // A repeated call must not ask the entry points again once both objects are held.
    if (s.handle && s.engine && s.engineEx) return 1;
    // A handle kept from an incomplete attempt is reused, so each dlopen is matched by the single
    // dlclose at unload. RTLD_NOW makes unresolved functions fail here instead of at their first
    // call, and RTLD_LOCAL keeps the library's symbols out of later libraries' lookups.
    if (!s.handle) s.handle = ::dlopen(paths().engine.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!s.handle) {
        // The files are examined only after dlopen failed, to choose the code. Missing files add 1
        // and 2 to -99999, so both missing gives -99999 + 3 = -99996; with both present it is
        // -100000 - 126 = -100126.
        const bool engineFile = fileExists(paths().engine), utilFile = fileExists(paths().util);
        if (engineFile && utilFile) s.loadError = kVoiceNotLoaded - kModuleNotFound;
        else s.loadError = -99999 + (engineFile ? 0 : 1) + (utilFile ? 0 : 2);
        return 0;
    }
    auto api = reinterpret_cast<VoiceEngineApiFunction>(::dlsym(s.handle, kVoiceEngineApiName));
    if (!api) return 0;
    auto apiEx = reinterpret_cast<VoiceEngineExApiFunction>(::dlsym(s.handle, kVoiceEngineExApiName));
    s.engine = api();
    // The extended entry point may be absent: the plain engine is then still kept and reachable,
    // but the result is 0.
    if (apiEx) s.engineEx = apiEx();
    return s.engine && s.engineEx ? 1 : 0;
}

int GetVoiceEngineLoadError() { return library().loadError; }
VoiceEngine* GetVoiceEngine() { return library().engine; }
VoiceEngineEx* GetVoiceEngineEx() { return library().engineEx; }

SongEngine* GetVoiceSongEngine() {
    LibraryState& s = library();
    if (!s.songEngine && s.engine) {
        s.songEngine = s.engine->GetSongEngine();
        // The callback face is handed over only at this first fetch, so setVoiceCallbackFaces has
        // to run earlier to have an effect.
        if (s.songEngine && s.songFace) s.songEngine->SetCallback(s.songFace);
    }
    return s.songEngine;
}

AudioEngine* GetVoiceAudioEngine() {
    LibraryState& s = library();
    if (!s.audioEngine && s.engine) {
        s.audioEngine = s.engine->GetAudioEngine();
        if (s.audioEngine && s.audioFace) s.audioEngine->SetCallback(s.audioFace);
    }
    return s.audioEngine;
}

void setVoiceCallbackFaces(AudioEngineCallback* audio, SongEngineCallback* song) {
    library().audioFace = audio;
    library().songFace = song;
}

const char* GetVoiceEngineVersion() { return library().version; }

// A result of 1 needs both interface objects, so a library with only the plain one does not
// replace the placeholder.
void VoiceEngineInit() {
    // Without the library the placeholder stays, so every request takes the local route.
    if (LoadVoiceEngineDll() == 1) engine::SetVoiceEngineFunction(new VoiceEngineFunctionSpeech);
}

void VoiceEngineDestory() {
    LibraryState& s = library();
    if (s.handle) ::dlclose(s.handle);
    // Every pointer into the library is dropped with it, since its code is no longer guaranteed to
    // be mapped; the cached sub-engines are then fetched afresh after a reload.
    s.handle = nullptr;
    s.engine = nullptr;
    s.engineEx = nullptr;
    s.songEngine = nullptr;
    s.audioEngine = nullptr;
    s.exInited = false;
    // Back to never tried: a later start must not report this run's failure.
    s.loadError = kVoiceNotLoaded;
}

RecordDataHandler GetVoiceRecordDataHandler() { return library().dataHandler; }
MessageHandler GetVoiceMessageHandler() { return library().messageHandler; }
bool isVoiceExInited() { return library().exInited; }

// --- the speech side's function object ---

void VoiceEngineFunctionSpeech::voice_setDataHandler(RecordDataHandler handler) { library().dataHandler = handler; }
void VoiceEngineFunctionSpeech::voice_setMsgHandler(MessageHandler handler) { library().messageHandler = handler; }

int VoiceEngineFunctionSpeech::voice_startRecord() {
    AudioEngine* audio = GetVoiceAudioEngine();
    // Without an audio engine the answer is -1, distinct from the placeholder's -10001.
    return audio ? audio->StartRecordData(1.0f) : -1;
}

int VoiceEngineFunctionSpeech::voice_stopRecord() {
    AudioEngine* audio = GetVoiceAudioEngine();
    return audio ? audio->StopRecordData() : -1;
}

int VoiceEngineFunctionSpeech::voice_initEx(VoiceEngineExCallback* callback, const VoiceEngineExInitInfo* info) {
    LibraryState& s = library();
    // A second init is refused until voice_releaseEx, so the first callback stays in force.
    if (s.exInited) {
        engine::logError("ERROR: voice_initEx has Inited!");
        return -1;
    }
    if (!s.engineEx) return -1;
    const int result = s.engineEx->Init(callback, info);
    // Any result but 0 leaves the flag down, so the caller may try again.
    if (result == 0) s.exInited = true;
    return result;
}

int VoiceEngineFunctionSpeech::voice_releaseEx() {
    LibraryState& s = library();
    if (!s.exInited) {
        engine::logError("ERROR: voice_releaseEx has not Inited!");
        return -1;
    }
    // Cleared before Release, so the extended calls stop and a new init is allowed whatever
    // Release answers.
    s.exInited = false;
    return s.engineEx ? s.engineEx->Release() : -1;
}

int VoiceEngineFunctionSpeech::voice_recordAudioEx(int id, int mode) {
    VoiceEngineEx* ex = initedEx();
    return ex ? ex->RecordAudio(id, mode) : -1;
}

int VoiceEngineFunctionSpeech::voice_stopRecordAudioEx(char* fileName, int size) {
    VoiceEngineEx* ex = initedEx();
    return ex ? ex->StopRecordAudio(fileName, size) : -1;
}

int VoiceEngineFunctionSpeech::voice_playAudioEx(const char* path, int position, const char* checkCode) {
    VoiceEngineEx* ex = initedEx();
    return ex ? ex->PlayAudio(path, position, checkCode) : -1;
}

int VoiceEngineFunctionSpeech::voice_pausePlayAudioEx(const char* path) {
    VoiceEngineEx* ex = initedEx();
    // Pause and resume share one library call; 1 pauses and 0 resumes.
    return ex ? ex->PausePlayAudio(path, 1) : -1;
}

int VoiceEngineFunctionSpeech::voice_resumePlayAudioEx(const char* path) {
    VoiceEngineEx* ex = initedEx();
    return ex ? ex->PausePlayAudio(path, 0) : -1;
}

int VoiceEngineFunctionSpeech::voice_stopPlayAudioEx(const char* path) {
    VoiceEngineEx* ex = initedEx();
    return ex ? ex->StopPlayAudio(path) : -1;
}

int VoiceEngineFunctionSpeech::voice_recordVolumeEx(float* volume) {
    VoiceEngineEx* ex = initedEx();
    return ex ? ex->RecordAudioVolume(1, volume) : -1;
}

int VoiceEngineFunctionSpeech::voice_setRecordVolumeEx(float volume) {
    VoiceEngineEx* ex = initedEx();
    return ex ? ex->AdjustAudioRecordVol(volume) : -1;
}

int VoiceEngineFunctionSpeech::voice_playVolumeEx(const char* path, float* volume) {
    VoiceEngineEx* ex = initedEx();
    return ex ? ex->PlayAudioVolume(path, volume) : -1;
}

int VoiceEngineFunctionSpeech::voice_setPlayVolumeEx(float volume) {
    VoiceEngineEx* ex = initedEx();
    return ex ? ex->AdjustAudioPlayVol(volume) : -1;
}

int VoiceEngineFunctionSpeech::voice_audioDurationEx(const char* path, int* duration) {
    VoiceEngineEx* ex = initedEx();
    return ex ? ex->AudioDuration(path, duration) : -1;
}

int VoiceEngineFunctionSpeech::voice_uploadAudioEx(int* task, const char* path, std::uint32_t value, const char* text,
                                                   const char* type) {
    VoiceEngineEx* ex = initedEx();
    return ex ? ex->UploadAudio(task, path, value, text, type) : -1;
}

int VoiceEngineFunctionSpeech::voice_downloadAudioEx(int* task, std::uint32_t value, const char* text) {
    VoiceEngineEx* ex = initedEx();
    return ex ? ex->DownloadAudio(task, value, text) : -1;
}

// Polling outside an init logs an error on each call. A -1 without that log line came from the
// library itself.
int VoiceEngineFunctionSpeech::voice_pollLoadTaskEx(int* task, int* state, int* progress, char* text) {
    VoiceEngineEx* ex = initedEx();
    return ex ? ex->PollLoadTask(task, state, progress, text) : -1;
}

}  // namespace voice
