/*
 * Runs recording and playback through the speech_ calls and keeps m_status, the file names and the
 * error code in step with their results. Without the command buffer no request waits. With it, a
 * request that meets an unfinished end or a paused voice becomes a Command, and the queue moves on
 * when onPlayCallback or onRecordSave handles the adapter's report, or when update finds the
 * engine idle. Reports from other threads pass through onGameThread, so that status, queue and
 * level history change on the game thread.
 */
#include "audio/SimpleSpeechEngine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>

#include "audio/SpeechAdapter.h"
#include "audio/SpeechRecordWin.h"
#include "audio/VoiceClock.h"
#include "audio/VoiceFile.h"
#include "audio/VoiceFileLog.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/Debug.h"
#include "engine/base/EngineRuntime.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "script/Callable.h"

namespace engine {

namespace {

// Two separate numberings follow: kPlay and kRecord go into Command::kind, the other four into
// Command::operation. The values 1 and 2 occur in both, so a mix-up would compile and select the
// wrong action.
constexpr int kPlay = 1;
constexpr int kRecord = 2;
constexpr int kStart = 1;
constexpr int kEnd = 2;
constexpr int kPause = 3;
constexpr int kContinue = 4;
// The mode the queue records with.
constexpr int kQueuedRecordMode = 8;
// In bytes, and itself still refused: a file of 10 bytes is too small, one of 11 is accepted.
constexpr long kSmallestVoiceFile = 10;

SimpleSpeechEngine* s_instance = nullptr;
// Kept outside the object, so setCheckFile works before an engine exists and the setting outlives
// purgeInstance.
int s_checkFile = 0;

// Counts kRecordPaused as recording, but not kRecordEnded, where the recording is over and its
// save may still be outstanding.
bool isRecordingStatus(int status) { return status == 1 || status == 2; }
// Covers playing, paused and paused-released, the statuses in which the adapter still has a voice
// to end. kPlayEnded (6) is left out, so endPlay does nothing the second time.
bool isPlayingStatus(int status) { return status == 4 || status == 5 || status == 8; }
// The returned pointer points into holder, so holder must outlive its use and stay unchanged
// meanwhile.
const char* baseName(const std::string& path, std::string& holder) { return (holder = sound::GetFileNameFromPath(path)).c_str(); }
// The suffix is added to the whole name: "a.amr" gives "a.amr.wav". The result of the removal is
// ignored, so a copy that does not exist is no error.
void deleteWaveCopy(const std::string& file) { std::remove((file + ".wav").c_str()); }

// A failure of the script's call: the engine's words, then the file the call named and the script line.
void callFailed(const std::string& file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The formatted words are cut at 255 characters. The file name is logged outside that buffer, so a
// long path does not shorten the message.
void callFailed(const std::string& file, const char* format, ...) {
    char words[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(words, sizeof words, format, args);
    va_end(args);
    engine::logError("%s: %s, py stack:\n: %s", words, file.c_str(), currentScriptStack().c_str());
}

// Work of the engine that has to run on the game thread, with the engine still there.
void onGameThread(std::function<void(SimpleSpeechEngine&)> work) {
    // The engine is looked up when the work runs, not when it is posted. Work still waiting when
    // purgeInstance clears the pointer is therefore dropped instead of reaching a released object.
    getGameScheduler()->performFunctionInGameThread([work = std::move(work)] {
        if (SimpleSpeechEngine* engine = SimpleSpeechEngine::peekInstance()) work(*engine);
    });
}

std::unique_ptr<SimpleSpeechEngine::Command> makeCommand(int kind, int operation, const std::string& file) {
    auto command = std::make_unique<SimpleSpeechEngine::Command>();
    command->kind = kind;
    command->operation = operation;
    command->file = file;
    return command;
}

// The slot owns its callable: null and None both delete it and leave null, which is what the
// caller tests before calling.
void setSlot(Python::CallableObject*& slot, PyObject* callable) {
    if (!callable || callable == Py_None) {
        delete slot;
        slot = nullptr;
        return;
    }
    Python::assignCallable(slot, callable);
}

}  // namespace

// The constructor starts the frame timer for a new engine; an existing one has it started again
// here, but not from other threads.
SimpleSpeechEngine* SimpleSpeechEngine::getInstance() {
    if (!s_instance) s_instance = new SimpleSpeechEngine;
    // The engine outlives a director, whose scheduler took the per-frame callback along.
    else if (Debug::isGameThread()) s_instance->m_frame.start();
    return s_instance;
}

SimpleSpeechEngine* SimpleSpeechEngine::peekInstance() { return s_instance; }

void SimpleSpeechEngine::destroyInstance() {
    if (!s_instance) return;
    s_instance->freeCallbacks();
    s_instance->detachPyObject();
}

void SimpleSpeechEngine::purgeInstance() {
    SimpleSpeechEngine* engine = s_instance;
    if (!engine) return;
    engine->freeCallbacks();
    // Cleared before the release, so work posted to the game thread no longer finds this engine
    // even if another holder keeps it alive. The next getInstance makes a new one.
    s_instance = nullptr;
    engine->Ref::release();
}

void SimpleSpeechEngine::setCheckFile(int value) { s_checkFile = value; }

void SimpleSpeechEngine::release() { Ref::release(); }

SimpleSpeechEngine::SimpleSpeechEngine() { m_frame.start(); }

SimpleSpeechEngine::~SimpleSpeechEngine() {
    freeCallbacks();
    // Another engine may have been created since purgeInstance; its pointer must survive the
    // destruction of this one.
    if (s_instance == this) s_instance = nullptr;
}

void SimpleSpeechEngine::freeCallbacks() {
    setSlot(m_permissionCallback, nullptr);
    setSlot(m_permissionCallback2, nullptr);
    setSlot(m_recordCallback, nullptr);
}

void SimpleSpeechEngine::update(float) {
    // Only kIdle lets the queue run from here. After an end the status stays kRecordEnded or
    // kPlayEnded until the adapter's report arrives, which keeps the next command from overlapping
    // the old one.
    if (m_useCommandBuffer && m_status == kIdle) runNextCommand();
}

// --- recording ---

bool SimpleSpeechEngine::startRecord(const std::string& file, int format, int mode) {
    if (m_useCommandBuffer) {
        // The previous voice or recording has been ended but not yet reported back, so the start
        // has to wait. True here means accepted, not started.
        if (m_status == kRecordEnded || m_status == kPlayEnded) {
            queueRecordStart(file);
            return true;
        }
        // The paused voice must be ended before the recording starts, so the end is queued ahead
        // of it. pushStart keeps ends, so the order is end, then start.
        if (m_status == kPlayPaused) {
            queuePlayEnd(m_playingFile);
            queueRecordStart(file);
            return true;
        }
    }
    m_peakLevel = 0;
    // State 0 marks the file as not yet saved, which makes an upload of it wait until onRecordSave
    // sets 1.
    setRecordState(file, 0);
    m_recordInfo[file].startTime = voiceTickCount();
    std::string name;
    engine::logToFile("startRecord 7.03.20.07=%s,status=%d", baseName(file, name), m_status);
    // The number in the text tells what was running before the failed start: 0 nothing, 1 a
    // recording, 2 a playback.
    const char* failure = "startRecord platform_startRecord 0 error=%d";
    if (isRecordingStatus(m_status)) {
        // A running recording is ended with saving, not thrown away. If that fails, the old
        // recording keeps its status and file name.
        if ((m_errorCode = speech_endRecord(true)) != 0) {
            callFailed(file, "startRecord platform_endRecord error=%d", m_errorCode);
            return false;
        }
        // A moved-from string has an unspecified value, so it is cleared explicitly; an empty name
        // is how the rest of the code sees that no file is current.
        m_lastRecordFile = std::move(m_recordingFile);
        m_recordingFile.clear();
        m_status = kRecordEnded;
        failure = "startRecord platform_startRecord 1 error=%d";
    } else if (isPlayingStatus(m_status)) {
        if ((m_errorCode = speech_endPlay()) != 0) {
            callFailed(file, "startRecord platform_endPlay error=%d", m_errorCode);
            return false;
        }
        m_lastPlayFile = std::move(m_playingFile);
        m_playingFile.clear();
        m_status = kPlayEnded;
        deleteWaveCopy(m_lastPlayFile);
        failure = "startRecord platform_startRecord 2 error=%d";
    }
    if ((m_errorCode = speech_startRecord(file, format, mode)) != 0) {
        callFailed(file, failure, m_errorCode);
        return false;
    }
    m_errorCode = 0;
    m_recordTime = 0;
    // With the count back at 0 the meter reads 0 until the first level arrives, unaffected by the
    // previous recording.
    std::fill(std::begin(m_levels), std::end(m_levels), 0.0f);
    m_levelCount = 0;
    m_recordingFile = file;
    m_status = kRecording;
    return true;
}

// Ends the recording and leaves kRecordEnded; the file counts as saved only once onRecordSave has
// run. Called during playback it stops the voice and returns false, and in the remaining statuses
// it resets to kIdle and returns false.
bool SimpleSpeechEngine::endRecord(bool save) {
    engine::logToFile("endRecord. 6.6.10.25=%d,volume=%f,status=%d", save, m_peakLevel, m_status);
    if (isRecordingStatus(m_status)) {
        if (save) {
            // The temporary stream opens and closes at once, leaving an empty file, so bytes of an
            // earlier recording under this name are gone before the adapter saves.
            std::ofstream(m_recordingFile, std::ios::binary | std::ios::trunc);
            if ((m_errorCode = speech_endRecord(true)) != 0) {
                engine::logError("endRecord 1 platform_endRecord error=%d\n", m_errorCode);
                return false;
            }
            setRecordState(m_recordingFile, 0);
            // Together with startTime this gives the elapsed time that checkRecordFile compares
            // the file's length with.
            m_recordInfo[m_recordingFile].endTime = voiceTickCount();
        } else if (const int result = speech_endRecord(false); result != 0) {
            engine::logError("endRecord 0 platform_endRecord error=%d\n", result);
            return false;
        }
        m_lastRecordFile = std::move(m_recordingFile);
        m_recordingFile.clear();
        m_status = kRecordEnded;
        return true;
    }
    if (isPlayingStatus(m_status)) {
        engine::logError("endRecord error=[endRecord is playing]");
        endPlay();
        return false;
    }
    engine::logError("endRecord status error[status=%d]\n", m_status);
    m_status = kIdle;
    return false;
}

// Variant of endRecord that answers with a code: the adapter's own, -2 when a playback was running
// instead, and 0 when there was nothing to end.
int SimpleSpeechEngine::endRecordEx(bool save) {
    engine::logToFile("endRecordEx=%d,volume=%f,status=%d", save, m_peakLevel, m_status);
    if (isRecordingStatus(m_status)) {
        if (!save) return speech_endRecord(false);
        // Status and names change before the adapter is called, unlike in endRecord, so on failure
        // the recording is already given up and the status falls to kIdle.
        m_lastRecordFile = std::move(m_recordingFile);
        m_recordingFile.clear();
        m_status = kRecordEnded;
        std::ofstream(m_lastRecordFile, std::ios::binary | std::ios::trunc);
        if ((m_errorCode = speech_endRecord(true)) == 0) return 0;
        m_status = kIdle;
        engine::logError("endRecordEx platform_endRecord error=%d\n", m_errorCode);
        return m_errorCode;
    }
    if (isPlayingStatus(m_status)) {
        engine::logError("endRecordEx error=[endRecordEx is playing]");
        endPlay();
        return -2;
    }
    engine::logError("endRecord status error=%d\n", m_status);
    m_status = kIdle;
    return 0;
}

// --- playback ---

bool SimpleSpeechEngine::startPlay(const std::string& file, float ratio, int timePosition, const char* checkCode) {
    std::string name;
    engine::logToFile("startPlay=%s", baseName(file, name));
    struct stat info {};
    // The file is checked before the status is looked at, so a bad file neither stops the current
    // voice nor enters the queue. A queued start passes these checks again when it runs, since the
    // file may have changed by then.
    if (::access(file.c_str(), R_OK) != 0 || ::stat(file.c_str(), &info) != 0) {
        callFailed(file, "startPlay error=[can not access file]");
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        callFailed(file, "startPlay error=[file is directory]");
        return false;
    }
    if (!std::ifstream(file, std::ios::binary)) {
        callFailed(file, "startPlay error=[can not open file]");
        return false;
    }
    if (info.st_size <= kSmallestVoiceFile) {
        callFailed(file, "startPlay error=[file too small]");
        return false;
    }
    m_errorCode = 0;
    if (m_useCommandBuffer) {
        if (m_status == kRecordEnded || m_status == kPlayEnded) {
            queuePlayStart(file, ratio, timePosition, checkCode);
            return true;
        }
        // endPlay moves the status to kPlayEnded, and the new start waits in the queue until the
        // old voice's end is reported.
        if (m_status == kPlaying) {
            endPlay();
            queuePlayStart(file, ratio, timePosition, checkCode);
            return true;
        }
        if (m_status == kPlayPaused) {
            queuePlayEnd(m_playingFile);
            queuePlayStart(file, ratio, timePosition, checkCode);
            return true;
        }
    }
    // A recording is not interrupted for playback, whereas startRecord does end a playback.
    if (isRecordingStatus(m_status)) return false;
    if (isPlayingStatus(m_status)) {
        m_lastPlayFile = std::move(m_playingFile);
        m_playingFile.clear();
        m_status = kPlaying;
        if ((m_errorCode = speech_endPlay()) != 0) {
            m_status = kIdle;
            callFailed(file, "startPlay platform_endPlay error=%d", m_errorCode);
            return false;
        }
        deleteWaveCopy(m_lastPlayFile);
        if ((m_errorCode = speech_startPlay(file, ratio, timePosition, checkCode)) != 0) {
            m_status = kIdle;
            callFailed(file, "startPlay platform_startPlay 2 error=%d", m_errorCode);
            return false;
        }
        engine::logToFile("startPlay after endPlay");
        // Set again because an end report handled during speech_endPlay would have turned kPlaying
        // into kPlayEnded.
        m_status = kPlaying;
        m_playingFile = file;
        return true;
    }
    // Status and name are in place before the adapter starts, so a report that comes during the
    // call finds the right file. Both are undone on failure.
    m_status = kPlaying;
    m_playingFile = file;
    if ((m_errorCode = speech_startPlay(file, ratio, timePosition, checkCode)) != 0) {
        m_status = kIdle;
        m_playingFile.clear();
        callFailed(file, "startPlay platform_startPlay error=%d", m_errorCode);
        return false;
    }
    return true;
}

bool SimpleSpeechEngine::pausePlay() {
    std::string name;
    engine::logToFile("pausePlay=%s", baseName(m_playingFile, name));
    // In queue mode a pause is accepted only while playing; without the queue the adapter's result
    // decides.
    if (m_useCommandBuffer && m_status != kPlaying) {
        engine::logError("status = [%d], should not pause play;", m_status);
        return false;
    }
    if ((m_errorCode = speech_pausePlay()) != 0) {
        engine::logError("pausePlay error=%d", m_errorCode);
        return false;
    }
    m_status = kPlayPaused;
    return true;
}

bool SimpleSpeechEngine::continuePlay() {
    if (m_useCommandBuffer) {
        // The pause has not been reported yet, so the continue waits. onPlayCallback then sets
        // kPlayPausedReleased and runs the queue, which calls this method again, and this time it
        // gets through to speech_restartPlay.
        if (m_status == kPlayPaused) {
            queuePlayContinue(m_playingFile);
            return true;
        }
        if (m_status != kPlayPausedReleased) {
            engine::logError("status = [%d], should not continue play 1;", m_status);
            return false;
        }
    }
    std::string name;
    engine::logToFile("continuePlay=%s", baseName(m_playingFile, name));
    if ((m_errorCode = speech_restartPlay()) != 0) {
        engine::logError("continuePlay error=%d", m_errorCode);
        return false;
    }
    m_status = kPlaying;
    return true;
}

bool SimpleSpeechEngine::endPlay() {
    std::string name;
    engine::logToFile("endPlay=%s", baseName(m_playingFile, name));
    // Nothing to end counts as success, so callers may end a voice without checking the status
    // first.
    if (!isPlayingStatus(m_status)) return true;
    m_lastPlayFile = std::move(m_playingFile);
    m_playingFile.clear();
    // In queue mode this status holds back later requests until onPlayCallback sets kIdle. A
    // failed end goes to kIdle directly, so the queue can continue from update.
    m_status = kPlayEnded;
    if ((m_errorCode = speech_endPlay()) != 0) {
        m_status = kIdle;
        engine::logError("endPlay platform_endPlay error=%d", m_errorCode);
        return false;
    }
    deleteWaveCopy(m_lastPlayFile);
    return true;
}

void SimpleSpeechEngine::clear() {
    // Emptied first, so that no pending start runs once the status is kIdle.
    if (m_useCommandBuffer) m_commands.clear();
    if (m_status == kRecording) endRecord(false);
    else if (isPlayingStatus(m_status)) endPlay();
    m_status = kIdle;
}

void SimpleSpeechEngine::onPlayEnd(int code) {
    // In queue mode every report moves the queue on, whatever its code; otherwise only -1 counts
    // as the end of a voice.
    if (m_useCommandBuffer) {
        onGameThread([](SimpleSpeechEngine& engine) { engine.onPlayCallback(); });
        return;
    }
    if (code != -1) return;
    // The voice engine reports on threads of its own; the status belongs to the game thread.
    if (Debug::isGameThread()) playEnded();
    else onGameThread([](SimpleSpeechEngine& engine) { engine.playEnded(); });
}

void SimpleSpeechEngine::playEnded() {
    std::string name;
    // An empty name means endPlay or a new start has already moved it to m_lastPlayFile, so that
    // file's wave copy is the one to remove.
    if (m_playingFile.empty()) {
        if (!m_lastPlayFile.empty()) engine::logToFile("onPlayCallback last play file=%s", baseName(m_lastPlayFile, name));
        else engine::logToFile("onPlayCallback");
        if (m_status == kPlaying) m_status = kPlayEnded;
        if (!m_lastPlayFile.empty()) deleteWaveCopy(m_lastPlayFile);
        return;
    }
    engine::logToFile("onPlayCallback play file=%s", baseName(m_playingFile, name));
    m_lastPlayFile = std::move(m_playingFile);
    m_playingFile.clear();
    // The status changes only from kPlaying; a recording begun in the meantime keeps its own.
    if (m_status == kPlaying) m_status = kPlayEnded;
    deleteWaveCopy(m_lastPlayFile);
}

// Queue mode's step from one command to the next. An ended or finished voice gives kIdle, a paused
// one becomes released so that continuePlay may restart it, and in other statuses the report is
// logged and the queue left alone.
void SimpleSpeechEngine::onPlayCallback() {
    if (m_status == kPlayEnded || m_status == kPlaying) {
        m_status = kIdle;
    } else if (m_status == kPlayPaused) {
        m_status = kPlayPausedReleased;
    } else {
        engine::logToFile("SimpleSpeechEngine::onPlayCallback status = [%d]", m_status);
        return;
    }
    // A voice that ran to its end still has its name here; one stopped by endPlay has had its copy
    // removed there.
    if (!m_playingFile.empty()) deleteWaveCopy(m_playingFile);
    runNextCommand();
}

// --- level meter ---

void SimpleSpeechEngine::onRecordData(const void* pcm, int count, const PcmFormat* format) {
    const PcmFormat pcmFormat = format ? *format : PcmFormat{};
    if ((pcmFormat.bits != 8 && pcmFormat.bits != 16) || !pcm || count <= 0) return;
    // count is in bytes. With the default format, 320 bytes give 320 * 8000 / 8000 / 1 / 16 = 20
    // ms; fractions are cut off.
    const int milliseconds = static_cast<int>(count * 8000.0 / pcmFormat.rate / pcmFormat.channels / pcmFormat.bits);
    double sum = 0;
    int values = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(pcm);
    if (pcmFormat.bits == 8) {
        for (int i = 0; i < count; ++i) sum += ((bytes[i] & 127) + 1) / 128.0;
        values = count;
    } else {
        for (int i = 0; i + 1 < count; i += 2) {
            // Built from single bytes, low byte first, so the buffer needs no alignment. The loop
            // condition skips an odd last byte.
            const auto sample = static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8);
            // Logarithmic loudness: 0 gives 0, 255 gives 8 / 16 = 0.5, and both extremes, 32767
            // and -32768, give 15 / 16. Adding 1 to non-negative samples avoids the logarithm of
            // 0.
            sum += (sample < 0 ? std::log2(-static_cast<double>(sample)) : std::log2(sample + 1.0)) / 16;
        }
        values = count / 2;
    }
    // A 16-bit block of a single byte holds no whole sample; it gives level 0 instead of a
    // division by zero.
    const float level = values ? static_cast<float>(sum / values) : 0;
    // Only the two computed numbers travel to the game thread; the samples are not touched after
    // this method returns.
    onGameThread([milliseconds, level](SimpleSpeechEngine& engine) {
        engine.m_recordTime += milliseconds;
        engine.pushRecordLevel(level);
    });
}

float SimpleSpeechEngine::displayLevel(float raw) {
    if (raw < 0.4f) return 0.5f * raw;
    if (raw < 0.8f) return (raw - 0.4f) * 7 * 0.25f + 0.2f;
    return (raw - 0.8f) * 0.5f + 0.9f;
}

void SimpleSpeechEngine::pushRecordLevel(float raw) {
    // The peak is kept as the raw level, while the history holds display levels.
    m_peakLevel = std::max(m_peakLevel, raw);
    const float level = displayLevel(raw);
    if (m_levelCount < kLevelHistory) {
        m_levels[m_levelCount++] = level;
        return;
    }
    // The full history drops its oldest entry. The ranges overlap, which std::copy allows because
    // the destination begins before the source.
    std::copy(m_levels + 1, m_levels + kLevelHistory, m_levels);
    m_levels[kLevelHistory - 1] = level;
}

// Prefers the adapter's answer, where -1 means it has none, and otherwise computes 0 to 100 from
// the history. An empty history gives 0.
float SimpleSpeechEngine::getRecordVolume() const {
    if (const float answered = speech_getRecordVolume(); answered != -1) return answered;
    const int n = m_levelCount;
    float value = 0;
    if (n == 1) {
        value = m_levels[0];
    } else if (n >= 2 && m_levels[n - 2] <= 0) {
        value = m_levels[n - 1];
    } else if (n >= 2) {
        int k = 0;
        for (int i = 1; i < n; ++i)
            if (m_levels[i] >= m_levels[k]) k = i;
        // Blends the newest level with the highest, whose share is k / n and so shrinks as it
        // ages. Levels 0.2, 0.8, 0.4 give k = 1 and w = 2/3, so 0.4 * 2/3 + 0.8 * 1/3 = 0.53,
        // reported as about 53.
        const float w = static_cast<float>(n - k) / n;
        value = m_levels[n - 1] * w + m_levels[k] * (1 - w);
    }
    return value * 100;
}

void SimpleSpeechEngine::setRecordVolume(float volume) { speech_setRecordVolume(volume); }
float SimpleSpeechEngine::getPlayVolume() const { return speech_getPlayVolume(); }
// Negative volumes become 0; there is no upper limit here.
void SimpleSpeechEngine::setPlayVolume(float volume) { speech_setPlayVolume(volume < 0 ? 0 : volume); }

float SimpleSpeechEngine::getFileLength(const std::string& file) const {
    const float answered = speech_getFileLength(file);
    return answered != -1 ? answered : sound::GetVoiceFileDuration(file);
}

// A listed device that cannot be opened (OpenAL lists one for its driver alone) is no microphone.
int SimpleSpeechEngine::hasMicrophone() const {
    SpeechRecordWin* recorder = SpeechRecordWin::getInstance();
    // An openable device counts as at least one microphone, even when the recorder's count is 0.
    return recorder->canOpenDevice() ? std::max(1, recorder->deviceCount()) : 0;
}

// --- saved recordings ---

void SimpleSpeechEngine::setRecordCallback(PyObject* callable) { setSlot(m_recordCallback, callable); }
void SimpleSpeechEngine::setRecordPermissionCallback(PyObject* callable) { setSlot(m_permissionCallback, callable); }
void SimpleSpeechEngine::setRecordPermissionCallback2(PyObject* callable) { setSlot(m_permissionCallback2, callable); }

void SimpleSpeechEngine::postRecordSave(const std::string& file) {
    onGameThread([file](SimpleSpeechEngine& engine) { engine.onRecordSave(file); });
}

void SimpleSpeechEngine::onRecordSave(const std::string& file) {
    // Marked saved before the script hears of it, so an upload started from the callback does not
    // have to wait.
    setRecordState(file, 1);
    engine::logToFile("onRecordSave file=%s,%p", file.c_str(), static_cast<void*>(&m_recordCallback));
    if (!m_recordCallback) engine::logToFile("onRecordSave null : 2018.07.18");
    else m_recordCallback->call(nullptr, nullptr, "(si)", file.c_str(), 1);
    if (m_useCommandBuffer) {
        // Set after the callback: a start requested inside it still meets kRecordEnded, is queued,
        // and runs right here.
        m_status = kIdle;
        runNextCommand();
    }
}

void SimpleSpeechEngine::setRecordState(const std::string& file, int state) { m_recordInfo[file].state = state; }

SimpleSpeechEngine::RecordInfo SimpleSpeechEngine::getRecordInfo(const std::string& file) const {
    // Looked up with find, so asking about an unknown file adds no entry and yields state -1.
    auto it = m_recordInfo.find(file);
    return it == m_recordInfo.end() ? RecordInfo{} : it->second;
}

bool SimpleSpeechEngine::checkRecordFile(const std::string& file, int state, std::uint32_t startTime,
                                         std::uint32_t endTime) const {
    if (!s_checkFile || state != 1) return true;
    // The file may be up to 1000 longer than the elapsed ticks: start 5000 and end 8000 allow
    // 4000. The unsigned difference stays right when the tick counter wraps once between the two.
    return getFileLength(file) <= static_cast<double>(endTime - startTime) + 1000;
}

// --- queue ---

void SimpleSpeechEngine::pushStart(std::unique_ptr<Command> start) {
    // A new start ends what the pending starts would have begun and drops pauses and continues.
    std::deque<std::unique_ptr<Command>> kept;
    for (auto& command : m_commands) {
        // The change comes before the test below, so a converted start is kept as an end. A
        // pending start of a with a new start of b leaves: end a, start b.
        if (command->operation == kStart) command->operation = kEnd;
        if (command->operation == kEnd) kept.push_back(std::move(command));
    }
    m_commands = std::move(kept);
    m_commands.push_back(std::move(start));
}

void SimpleSpeechEngine::queuePlayStart(const std::string& file, float ratio, int timePosition, const char* checkCode) {
    auto start = makeCommand(kPlay, kStart, file);
    start->ratio = ratio;
    start->timePosition = timePosition;
    // std::string cannot be built from a null pointer, so null is stored as empty text.
    start->checkCode = checkCode ? checkCode : "";
    pushStart(std::move(start));
}

void SimpleSpeechEngine::queueRecordStart(const std::string& file) {
    pushStart(makeCommand(kRecord, kStart, file));
}

// Returns true only when an entry was added. A pending play start at the back is turned into an
// end in place, and a record command at the back is left alone.
bool SimpleSpeechEngine::queuePlayEnd(const std::string& file) {
    if (m_commands.empty()) {
        if (file.empty()) return false;
        m_commands.push_back(makeCommand(kPlay, kEnd, file));
        return true;
    }
    Command& last = *m_commands.back();
    if (last.kind != kPlay) return false;
    if (last.operation == kStart) {
        last.operation = kEnd;
    } else if (last.operation == kPause) {
        m_commands.pop_back();
        if (!m_commands.empty() && m_commands.back()->operation == kStart) m_commands.back()->operation = kEnd;
    }
    return false;
}

void SimpleSpeechEngine::queuePlayContinue(const std::string& file) {
    // With commands already pending, no continue is added; one is queued only behind an empty
    // queue and for a known file.
    if (!m_commands.empty()) {
        if (m_commands.back()->kind == kPlay && m_commands.back()->operation == kPause) m_commands.pop_back();
        return;
    }
    if (!file.empty()) m_commands.push_back(makeCommand(kPlay, kContinue, file));
}

void SimpleSpeechEngine::runNextCommand() {
    if (m_commands.empty()) return;
    // Out of the queue before it runs: running may queue again.
    std::unique_ptr<Command> command = std::move(m_commands.front());
    m_commands.pop_front();
    if (command->kind == kPlay) {
        switch (command->operation) {
            case kStart: startPlay(command->file, command->ratio, command->timePosition, command->checkCode.c_str()); break;
            case kEnd: endPlay(); break;
            case kPause: pausePlay(); break;
            case kContinue: continuePlay(); break;
        }
    } else if (command->operation == kStart) {
        // A queued recording uses format 0 and the fixed mode, since Command does not carry the
        // values given to startRecord.
        startRecord(command->file, 0, kQueuedRecordMode);
    } else {
        endRecord(true);
    }
}

}  // namespace engine
