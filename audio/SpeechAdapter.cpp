/*
 * Sends play and record calls down one of three routes: the real-time handlers, the voiceEx
 * handlers or the local platform functions. Real time needs its switch on and its handlers
 * installed; voiceEx needs its own switch; otherwise the local route is used. A real-time start
 * that fails uninstalls those handlers and tries the next route. The start notes the file in
 * s_routePlayFile or s_requestedRecordFile, and the later steps work from that.
 * SetVoiceEngineFunction must supply an engine before InitRtFun, which installs nothing without
 * one.
 */
#include "audio/SpeechAdapter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <vector>

#include "audio/LocalSpeechRoute.h"
#include "audio/SimpleSpeechEngine.h"
#include "audio/VoiceFile.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "files/FileUtils.h"

namespace engine {

namespace {

using voice::VoiceEngineFunctionInterface;

// The play steps that name only the file.
using FileHandler = int (*)(const std::string& file);

// A null entry means that this route does not offer the step, and the router looks further.
// ClearRtFun empties the whole table.
struct RtHandlers {
    int (*startPlay)(const std::string& file, float ratio) = nullptr;
    FileHandler stopPlay = nullptr;
    FileHandler pausePlay = nullptr;
    FileHandler resumePlay = nullptr;
    int (*startRecord)() = nullptr;
    int (*stopRecord)(bool save) = nullptr;
    int (*setPlayVolume)(float volume) = nullptr;
    float (*getPlayVolume)() = nullptr;
};

struct ExHandlers {
    int (*startPlay)(const std::string& file, int timePosition, const char* checkCode) = nullptr;
    FileHandler stopPlay = nullptr;
    FileHandler pausePlay = nullptr;
    FileHandler resumePlay = nullptr;
    int (*startRecord)(int format, int mode) = nullptr;
    int (*stopRecord)() = nullptr;
    int (*setPlayVolume)(float volume) = nullptr;
    float (*getPlayVolume)(const std::string& file) = nullptr;
    int (*setRecordVolume)(float volume) = nullptr;
    float (*getRecordVolume)() = nullptr;
    float (*getFileLength)(const std::string& file) = nullptr;
};

// Stands for "no engine" and is recognised by its address, so s_voiceFunction can be called
// without a null check. It must stay above s_voiceFunction, which is initialised from it.
VoiceEngineFunctionInterface* s_defaultVoiceFunction = voice::InitDefaultVoiceFunctionInterface();
VoiceEngineFunctionInterface* s_voiceFunction = s_defaultVoiceFunction;
int s_useRtSpeech = 1;
bool s_rtFunctionsInstalled = false;
bool s_useVoiceEx = false;
bool s_rtRecording = false;
// Kept from the start of a recording because the stop handlers are not given the path.
std::string s_requestedRecordFile;
// Empty before the first voice-engine play and after its stop; the play steps then go to the local
// route.
std::string s_routePlayFile;
float s_rtPlayVolume = 1.0f;
RtHandlers s_rt;
ExHandlers s_ex;

// PCM of the real-time route, in arrival order (the library's threads append).
std::mutex s_rtChunksMutex;
std::list<std::vector<std::uint8_t>> s_rtChunks;

bool realTime() { return s_useRtSpeech != 0 && s_rtFunctionsInstalled; }

void logRoute(const char* format) {
    engine::logToFile(format, s_useRtSpeech, static_cast<int>(s_rtFunctionsInstalled),
                reinterpret_cast<void*>(s_rt.startPlay), static_cast<int>(s_useVoiceEx),
                reinterpret_cast<void*>(s_ex.startPlay), s_routePlayFile.c_str());
}

std::vector<std::uint8_t> takeRtChunks() {
    // Joining and clearing share one lock, so a chunk that arrives meanwhile waits and is not lost
    // between the two. Chunks of 320 and 160 bytes give 480.
    std::lock_guard lock(s_rtChunksMutex);
    std::vector<std::uint8_t> joined;
    for (auto& chunk : s_rtChunks) joined.insert(joined.end(), chunk.begin(), chunk.end());
    s_rtChunks.clear();
    return joined;
}

void dropRtChunks() {
    std::lock_guard lock(s_rtChunksMutex);
    s_rtChunks.clear();
}

// --- real-time handlers ---

int rtStartPlay(const std::string& file, float ratio) {
    engine::logToFile("_StartPlay:%s,%f", file.c_str(), ratio);
    if (file.empty()) return kSpeechEmptyFile;
    // -0.5 becomes 0 and 1.7 becomes 1.
    ratio = ratio < 0 ? 0 : ratio > 1 ? 1 : ratio;
    // The engine plays a WAVE copy beside the message: "a.amr" is decoded to "a.amr.wav".
    const std::string wav = file + ".wav";
    // A decoder error is shifted by kSpeechEmptyFile, and the route's file stays as it was.
    if (const int e = sound::DecodeAMRFileToWAVEFile(file, wav); e != 0) return e + kSpeechEmptyFile;
    s_routePlayFile = file;
    const int result = s_voiceFunction->voice_startPlay(wav.c_str(), ratio);
    engine::logToFile("_StartPlay rtn=%d", result);
    return result;
}

int rtStopPlay(const std::string& file) {
    // Logged before the clear: routePlayStep passes s_routePlayFile itself, so file reads empty
    // afterwards.
    engine::logToFile("_StopPlay:%s", file.c_str());
    s_routePlayFile.clear();
    return s_voiceFunction->voice_stopPlay();
}

int rtPausePlay(const std::string& file) {
    engine::logToFile("_PausePlay:%s", file.c_str());
    return s_voiceFunction->voice_pausePlay();
}

int rtResumePlay(const std::string& file) {
    engine::logToFile("_ResumePlay:%s", file.c_str());
    return s_voiceFunction->voice_resumePlay();
}

int rtStartRecord() {
    // Raised before the engine starts, so that data arriving during the call is kept; a negative
    // result lowers it again.
    s_rtRecording = true;
    const int result = s_voiceFunction->voice_startRecord();
    if (result < 0) s_rtRecording = false;
    return result;
}

int rtRecordData(const void* data, int size) {
    if (!data || size <= 0 || !s_rtRecording) return 0;
    SimpleSpeechEngine::getInstance()->onRecordData(data, size, nullptr);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::lock_guard lock(s_rtChunksMutex);
    s_rtChunks.emplace_back(bytes, bytes + size);
    return 0;
}

int rtStopRecord(bool save) {
    // Lowered first, so blocks that come in while the engine stops are ignored.
    s_rtRecording = false;
    const int result = s_voiceFunction->voice_stopRecord();
    // Unless the stop succeeds, saving is wanted and a path is known, the PCM is discarded below.
    if (result == 0 && save && !s_requestedRecordFile.empty()) {
        std::vector<std::uint8_t> pcm = takeRtChunks();
        if (!pcm.empty()) {
            // The task owns the PCM and a copy of the path, since the stored path is cleared below
            // and the task may run later.
            getGameScheduler()->performFunctionInGameThread([pcm = std::move(pcm), file = s_requestedRecordFile] {
                const int written = sound::WriteVoiceFile(pcm.data(), pcm.size(), file);
                if (written != 0) engine::logError("_StopRecord.platform_changePcmDataToEncAmrAndSave.err=%d", written);
                engine::logToFile("_StopRecord:%d,%s", written, file.c_str());
                SimpleSpeechEngine::getInstance()->postRecordSave(file);
            });
        }
    }
    s_requestedRecordFile.clear();
    // Keeps an unsaved recording from becoming the start of the next one.
    dropRtChunks();
    return result;
}

int rtSetPlayVolume(float volume) {
    // Only remembered for the getter; the engine is not told.
    s_rtPlayVolume = volume;
    return 0;
}

float rtGetPlayVolume() { return s_rtPlayVolume; }

int rtPlayMessage(std::intptr_t value) {
    // The message value carries a text pointer; the text is copied before the task is handed over,
    // and null counts as empty. onPlayEnd is called directly, on the thread that delivers the
    // message.
    const char* text = reinterpret_cast<const char*>(value);
    getGameScheduler()->performFunctionInGameThread(
        [file = std::string(text ? text : "")] { engine::logToFile("_OnPlayCallback=%s", file.c_str()); });
    SimpleSpeechEngine::getInstance()->onPlayEnd(-1);
    return 0;
}

// --- voiceEx handlers ---

bool noVoiceEngine() { return s_voiceFunction == s_defaultVoiceFunction; }

int exStartPlay(const std::string& file, int timePosition, const char* checkCode) {
    // The engine check comes first in the voiceEx handlers because their table is filled even
    // while only the placeholder is set.
    if (noVoiceEngine()) return kSpeechNoVoiceEngine;
    engine::logToFile("_StartPlayEx:%s,%i,%s", file.c_str(), timePosition, checkCode ? checkCode : "");
    if (file.empty()) return kSpeechEmptyFile;
    s_routePlayFile = file;
    const int result = s_voiceFunction->voice_playAudioEx(file.c_str(), timePosition < 0 ? 0 : timePosition, checkCode);
    engine::logToFile("_StartPlayEx rtn=%d", result);
    return result;
}

int exStopPlay(const std::string& file) {
    if (noVoiceEngine()) return kSpeechNoVoiceEngine;
    engine::logToFile("_StopPlayEx:%s", file.c_str());
    const std::string stopped = file;  // the argument may be the route's own file name
    s_routePlayFile.clear();
    return s_voiceFunction->voice_stopPlayAudioEx(stopped.c_str());
}

int exPausePlay(const std::string& file) {
    if (noVoiceEngine()) return kSpeechNoVoiceEngine;
    engine::logToFile("_PausePlayEx:%s", file.c_str());
    return s_voiceFunction->voice_pausePlayAudioEx(file.c_str());
}

int exResumePlay(const std::string& file) {
    if (noVoiceEngine()) return kSpeechNoVoiceEngine;
    engine::logToFile("_ResumePlayEx:%s", file.c_str());
    return s_voiceFunction->voice_resumePlayAudioEx(file.c_str());
}

int exStartRecord(int format, int mode) {
    if (noVoiceEngine()) return kSpeechNoVoiceEngine;
    s_rtRecording = true;
    const int result = s_voiceFunction->voice_recordAudioEx(format, mode);
    if (result < 0) s_rtRecording = false;
    return result;
}

int exStopRecord() {
    if (noVoiceEngine()) return kSpeechNoVoiceEngine;
    s_rtRecording = false;
    char recorded[300] = {};
    // The engine fills in the name of the file it recorded to. The buffer is zeroed and one byte
    // is held back, so up to 299 characters stay terminated.
    const int result = s_voiceFunction->voice_stopRecordAudioEx(recorded, sizeof recorded - 1);
    if (result == 0 && !s_requestedRecordFile.empty()) {
        // Moves the engine's file to the requested path before SimpleSpeechEngine is told of it.
        FileUtils::getInstance()->renameFile(recorded, s_requestedRecordFile);
        engine::logToFile("_StopRecordEx:%s", s_requestedRecordFile.c_str());
        SimpleSpeechEngine::getInstance()->postRecordSave(s_requestedRecordFile);
    }
    s_requestedRecordFile.clear();
    return result;
}

int exSetPlayVolume(float volume) {
    if (noVoiceEngine()) return kSpeechNoVoiceEngine;
    return s_voiceFunction->voice_setPlayVolumeEx(volume);
}

float exGetPlayVolume(const std::string& file) {
    if (noVoiceEngine()) return kSpeechNoVoiceEngine;
    float volume = 0;
    const int result = s_voiceFunction->voice_playVolumeEx(file.c_str(), &volume);
    // On failure the engine's code takes the place of the volume: a result of 7 returns 7.0.
    return result == 0 ? volume : static_cast<float>(result);
}

int exSetRecordVolume(float volume) {
    if (noVoiceEngine()) return kSpeechNoVoiceEngine;
    return s_voiceFunction->voice_setRecordVolumeEx(volume);
}

float exGetRecordVolume() {
    if (noVoiceEngine()) return kSpeechNoVoiceEngine;
    float volume = 0;
    const int result = s_voiceFunction->voice_recordVolumeEx(&volume);
    return result == 0 ? volume : static_cast<float>(result);
}

float exGetFileLength(const std::string& file) {
    if (noVoiceEngine()) return kSpeechNoVoiceEngine;
    int duration = 0;
    const int result = s_voiceFunction->voice_audioDurationEx(file.c_str(), &duration);
    return static_cast<float>(result == 0 ? duration : result);
}

}  // namespace

// --- routing ---

int speech_startPlay(const std::string& file, float ratio, int timePosition, const char* checkCode) {
    logRoute("platform_startPlay=%d,%d,%p-%d,%p");
    if (realTime() && s_rt.startPlay) {
        // Any non-zero result counts as failure. Clearing the handlers keeps later calls off this
        // route too, until InitRtFun installs them again.
        if (s_rt.startPlay(file, ratio) == 0) return 0;
        ClearRtFun();
    }
    // No further fallback from here: a voiceEx error goes to the caller.
    if (s_useVoiceEx && s_ex.startPlay) {
        const int result = s_ex.startPlay(file, timePosition, checkCode);
        if (result != 0) engine::logError("platform_startPlayEx Error:%d", result);
        return result;
    }
    return platform_startPlay(file, ratio);
}

namespace {
// End, pause and resume: the voice-engine routes only while they play a file of their own.
int routePlayStep(const char* format, FileHandler RtHandlers::*rt, FileHandler ExHandlers::*ex, int (*local)()) {
    logRoute(format);
    // The member pointers pick the same step from either table. With real time on but no route
    // file, a step falls through to the voiceEx test, which also asks for a file, and so ends at
    // the local function.
    if (realTime() && s_rt.*rt && !s_routePlayFile.empty()) return (s_rt.*rt)(s_routePlayFile);
    if (!s_useVoiceEx) return local();
    if (s_ex.*ex && !s_routePlayFile.empty()) return (s_ex.*ex)(s_routePlayFile);
    return local();
}
}  // namespace

// A stop handler that reaches the engine clears s_routePlayFile, so a second call in a row goes to
// the local function.
int speech_endPlay() {
    return routePlayStep("platform_endPlay=%d,%d,%p,%d,%p,%s", &RtHandlers::stopPlay, &ExHandlers::stopPlay,
                         &platform_endPlay);
}

int speech_pausePlay() {
    return routePlayStep("platform_pausePlay=%d,%d,%p,%d,%p,%s", &RtHandlers::pausePlay, &ExHandlers::pausePlay,
                         &platform_pausePlay);
}

int speech_restartPlay() {
    return routePlayStep("platform_restartPlay=%d,%d,%p,%d,%p,%s", &RtHandlers::resumePlay,
                         &ExHandlers::resumePlay, &platform_restartPlay);
}

int speech_startRecord(const std::string& file, int format, int mode) {
    logRoute("platform_startRecord=%d,%d,%p-%d,%p");
    if (realTime() && s_rt.startRecord) {
        s_requestedRecordFile = file;
        if (s_rt.startRecord() == 0) return 0;
        ClearRtFun();
    }
    if (!s_useVoiceEx || !s_ex.startRecord) return platform_startRecord(file);
    s_requestedRecordFile = file;
    const int result = s_ex.startRecord(format, mode);
    if (result != 0) engine::logError("platform_startRecordEx Error:%d", result);
    return result;
}

// The route is worked out afresh from the switches, not remembered from the start, so they must
// not change while a recording runs.
int speech_endRecord(bool save) {
    logRoute("platform_endRecord=%d,%d,%p-%d,%p");
    if (realTime() && s_rt.stopRecord) {
        const int result = s_rt.stopRecord(save);
        s_requestedRecordFile.clear();
        return result;
    }
    if (s_useVoiceEx && s_ex.stopRecord) {
        const int result = s_ex.stopRecord();
        if (result != 0) engine::logError("platform_endRecordEx Error:%d", result);
        s_requestedRecordFile.clear();
        return result;
    }
    return platform_endRecord(save);
}

void speech_setPlayVolume(float volume) {
    if (realTime() && s_rt.setPlayVolume) {
        s_rt.setPlayVolume(volume);
    } else if (s_useVoiceEx && s_ex.setPlayVolume) {
        if (const int result = s_ex.setPlayVolume(volume); result != 0)
            engine::logError("platform_setPlayVolume Error:%d", result);
    } else {
        // Stored as well, so the real-time getter reports this volume if that route takes over
        // later.
        s_rtPlayVolume = volume;
        platform_setPlayVolume(volume);
    }
}

float speech_getPlayVolume() {
    if (realTime() && s_rt.getPlayVolume) return s_rtPlayVolume;
    if (s_useVoiceEx && s_ex.getPlayVolume) return s_ex.getPlayVolume(s_routePlayFile);
    return platform_getPlayVolume();
}

void speech_setRecordVolume(float volume) {
    if (!s_useVoiceEx || !s_ex.setRecordVolume) return;
    if (const int result = s_ex.setRecordVolume(volume); result != 0)
        engine::logError("platform_setRecordVolume Error:%d", result);
}

// -1 means that voiceEx is off or offers no such step, but an engine error code can come back
// through the same value.
float speech_getRecordVolume() { return s_useVoiceEx && s_ex.getRecordVolume ? s_ex.getRecordVolume() : -1; }

float speech_getFileLength(const std::string& file) {
    return s_useVoiceEx && s_ex.getFileLength ? s_ex.getFileLength(file) : -1;
}

// --- switches ---

int setUseRtSpeech() {
    s_useRtSpeech = 1;
    return 0;
}

// Hands back the former value so that a caller can restore it. The handlers are not touched: a
// non-zero value takes effect only once InitRtFun has installed them.
int setUseRtSpeechEx(int value) {
    const int previous = s_useRtSpeech;
    s_useRtSpeech = value;
    return previous;
}

int setUseVoiceEx(bool on) {
    if (on == s_useVoiceEx) return 0;
    s_useVoiceEx = on;
    on ? InitVoiceExFun() : ClearVoiceExFun();
    return 0;
}

bool isUseVoiceEx() { return s_useVoiceEx; }

int platform_initVoiceEx(const voice::VoiceEngineExInitInfo& settings) {
    if (!s_useVoiceEx) {
        engine::logError("platform_initVoiceEx--> Please set use voiceEX first!!!");
        return -1;
    }
    if (noVoiceEngine()) return kSpeechNoVoiceEngine;
    return s_voiceFunction->voice_initEx(nullptr, &settings);
}

int platform_releaseVoiceEx() {
    // Release has to come before setUseVoiceEx(false): with the switch off this returns 0 without
    // calling the engine.
    if (!s_useVoiceEx) return 0;
    if (noVoiceEngine()) return kSpeechNoVoiceEngine;
    return s_voiceFunction->voice_releaseEx();
}

int platform_pollLoadTask(int* task, int* state, int* progress, char* text) {
    if (!s_useVoiceEx) return 1;
    const int result = noVoiceEngine() ? kSpeechNoVoiceEngine : s_voiceFunction->voice_pollLoadTaskEx(task, state, progress, text);
    if (result != 0) engine::logError("platform_pollLoadTask Error:%d", result);
    return result;
}

// Takes ownership of a heap-allocated engine and deletes the one it replaces, but not the
// placeholder; null brings the placeholder back. The callbacks are not registered here, so
// InitRtFun has to run again for a new engine.
void SetVoiceEngineFunction(VoiceEngineFunctionInterface* function) {
    if (!function) function = s_defaultVoiceFunction;
    // Without this, setting the current engine again would delete it and keep the dead pointer.
    if (function == s_voiceFunction) return;
    if (s_voiceFunction != s_defaultVoiceFunction) delete s_voiceFunction;
    s_voiceFunction = function;
}

VoiceEngineFunctionInterface* GetVoiceEngineFunction() { return s_voiceFunction; }
bool hasVoiceEngine() { return !noVoiceEngine(); }

// --- handler installation ---

void InitRtFun() {
    engine::logToFile("InitRtFun.........%d", static_cast<int>(noVoiceEngine()));
    if (noVoiceEngine()) return;
    s_rtFunctionsInstalled = true;
    s_rt = {&rtStartPlay, &rtStopPlay, &rtPausePlay, &rtResumePlay, &rtStartRecord, &rtStopRecord, &rtSetPlayVolume,
            &rtGetPlayVolume};
    s_voiceFunction->voice_setMsgHandler(&rtPlayMessage);
    s_voiceFunction->voice_setDataHandler(&rtRecordData);
}

void ClearRtFun() {
    engine::logToFile("ClearRtFun.........%d", static_cast<int>(noVoiceEngine()));
    // s_useRtSpeech stays as it is, so a later InitRtFun is enough to bring the route back.
    s_rtFunctionsInstalled = false;
    s_rt = {};
    s_voiceFunction->voice_setMsgHandler(nullptr);
    s_voiceFunction->voice_setDataHandler(nullptr);
}

void InitVoiceExFun() {
    engine::logToFile("InitVoiceExFun.........%d", static_cast<int>(noVoiceEngine()));
    // Filled without asking for an engine, so one may be set afterwards.
    s_ex = {&exStartPlay,     &exStopPlay,      &exPausePlay,       &exResumePlay,
            &exStartRecord,   &exStopRecord,    &exSetPlayVolume,   &exGetPlayVolume,
            &exSetRecordVolume, &exGetRecordVolume, &exGetFileLength};
}

void ClearVoiceExFun() {
    engine::logToFile("ClearVoiceExFun.........%d", static_cast<int>(noVoiceEngine()));
    s_ex = {};
}

bool isRtFunInstalled() { return s_rtFunctionsInstalled; }

}  // namespace engine

namespace voice {

VoiceEngineFunctionInterface* InitDefaultVoiceFunctionInterface() {
    // Created on the first call, so start-up code gets one and the same object whatever the order
    // of initialisation.
    static VoiceEngineFunctionInterface* placeholder = new VoiceEngineFunctionInterface;
    return placeholder;
}

}  // namespace voice
