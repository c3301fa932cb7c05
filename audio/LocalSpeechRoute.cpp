/*
 * Plays, pauses and resumes one voice file at a time as a speech sound, and forwards recorder
 * output to the voice-message engine. A start decodes the file to a WAVE copy, loads it under the
 * key of the original path and plays it from an offset. The file, start tick, played ratio and
 * paused flag are shared by the playback functions, so a pause is only a stop plus enough state to
 * start again. Ends are reported through SimpleSpeechEngine's onPlayEnd.
 */
#include "audio/LocalSpeechRoute.h"

#include <cstdint>
#include <vector>

#include "audio/SimpleAudioEngine.h"
#include "audio/SimpleSpeechEngine.h"
#include "audio/SoundKey.h"
#include "audio/SpeechAdapter.h"
#include "audio/SpeechRecordWin.h"
#include "audio/VoiceClock.h"
#include "audio/VoiceFile.h"
#include "engine/base/Log.h"
#include "files/FileUtils.h"

namespace engine {

namespace {

constexpr std::uint32_t kNoTick = 0xFFFFFFFFu;
constexpr int kAudioCodeOffset = 10000;

std::string s_localPlayFile;
int s_localPaused = 0;
std::uint32_t s_localStartTick = kNoTick;
float s_localPlayedRatio = 0;
float s_localVolume = 1.0f;
int s_openalRestart = 0;

sound::SimpleAudioEngine& audio() { return *sound::SimpleAudioEngine::getInstance(); }

void forgetPlayback() {
    s_localPaused = 0;
    s_localStartTick = kNoTick;
    s_localPlayedRatio = 0;
    s_localPlayFile.clear();
}

}  // namespace

int platform_startPlay(const std::string& file, float ratio) {
    engine::logToFile("....platform_startPlay=%s,%f", file.c_str(), ratio);
    if (file.empty()) return -1;
    // Remembered before anything can fail, because pausing and ending work out the sound's key
    // from this path.
    s_localPlayFile = file;
    sound::SimpleAudioEngine::setSpeechEndedHandler([](const std::string&) { platform_onSpeechEnded(); });
    const float length = sound::GetVoiceFileDuration(file);
    // The flag is not cleared here, so while it is nonzero each start resets OpenAL before
    // loading.
    if (s_openalRestart) sound::SimpleAudioEngine::InitOpenALDirect();
    Speech::preloadEffect(file);
    // The duration is in milliseconds and the offset in seconds: an 8000 ms file with ratio 0.25
    // starts at 2 s.
    const float offset = length / 1000 * ratio;
    int result = audio().playSpeechEffect(file, offset);
    // Only this code earns a reset and one more try, with the sound loaded again first. Other
    // negative codes return at once, shifted so they can't be mistaken for the -1 of an empty
    // name: -3 becomes -10003.
    if (result == sound::SimpleAudioEngine::kOpenAlDown) {
        sound::SimpleAudioEngine::InitOpenALDirect();
        Speech::preloadEffect(file);
        result = audio().playSpeechEffect(file, offset);
        if (result < 0) {
            engine::logToFile("platform_startPlay playSpeechEffect error=%d", result);
            return result - kAudioCodeOffset;
        }
    } else if (result < 0) {
        engine::logToFile("platform_startPlay playSpeechEffect2 error=%d", result);
        return result - kAudioCodeOffset;
    }
    audio().setSpeechVolume(s_localVolume);
    s_localStartTick = voiceTickCount();
    s_localPlayedRatio = ratio;
    return 0;
}

int platform_pausePlay() {
    engine::logToFile("....platform_pausePlay");
    if (s_localPaused) {
        engine::logError("platform_pausePlay error=[status is %d]", s_localPaused);
        return -1;
    }
    // Set before the sound is stopped, so that an end reported from here on finds the paused state
    // and keeps the file and ratio.
    s_localPaused = 1;
    const float seconds = sound::GetVoiceFileDuration(s_localPlayFile) / 1000;
    // Adds the share played since the last start. With an 8 s file started at 0.25 and paused 3000
    // ms later, 0.25 + 3/8 gives 0.625, so a resume begins at 5 s. A zero duration leaves the
    // ratio alone and avoids the division.
    if (seconds > 0) s_localPlayedRatio += static_cast<float>(voiceTickCount() - s_localStartTick) / 1000 / seconds;
    audio().stopEffect(sound::computeSoundKey(s_localPlayFile));
    return 0;
}

int platform_restartPlay() {
    engine::logToFile("....platform_restartPlay");
    if (!s_localPaused) {
        engine::logError("platform_pausePlay error=[status is %d]", s_localPaused);
        return -1;
    }
    s_localPaused = 0;
    return speech_startPlay(s_localPlayFile, s_localPlayedRatio, 0, "");
}

int platform_endPlay() {
    engine::logToFile("....platform_endPlay");
    // A paused file has no sound left to stop, so the end is reported directly. Otherwise the
    // sound is stopped first and the path cleared after, since the key comes from it.
    if (s_localPaused) {
        forgetPlayback();
        SimpleSpeechEngine::getInstance()->onPlayEnd(-1);
    } else {
        audio().stopEffect(sound::computeSoundKey(s_localPlayFile));
        s_localPlayFile.clear();
    }
    return 0;
}

int platform_onSpeechEnded() {
    if (!s_localPaused) forgetPlayback();
    SimpleSpeechEngine::getInstance()->onPlayEnd(-1);
    return 0;
}

void platform_setPlayVolume(float volume) {
    s_localVolume = volume;
    audio().setSpeechVolume(volume);
}

float platform_getPlayVolume() { return s_localVolume; }
float platform_getPlayedRatio() { return s_localPlayedRatio; }

int platform_startRecord(const std::string& file) { return SpeechRecordWin::getInstance()->startRecord(file); }
int platform_endRecord(bool save) { return SpeechRecordWin::getInstance()->endRecord(save); }
void platform_setOpenalRestartFlag(int value) { s_openalRestart = value; }

void platform_updateRecord() {
    if (!SpeechRecordWin::exists()) return;
    SpeechRecordWin* recorder = SpeechRecordWin::getInstance();
    std::vector<std::uint8_t> chunk;
    // Data goes out before the finished check, so a last chunk reaches the engine ahead of the
    // save of its recording.
    if (recorder->takeChunk(chunk) > 0) SimpleSpeechEngine::getInstance()->onRecordData(chunk.data(), static_cast<int>(chunk.size()), nullptr);
    if (recorder->takeFinished() == 1) SimpleSpeechEngine::getInstance()->postRecordSave(recorder->getPath());
}

void Speech::preloadEffect(const std::string& path) {
    if (path.empty()) return;
    // The key is made from the original path, not the ".wav" copy, to match the one that pausing
    // and ending pass to stopEffect.
    const std::uint32_t key = sound::computeSoundKey(path);
    FileUtils* files = FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(path);
    if (!full.empty() && files->isFileExist(full)) {
        sound::DecodeAMRFileToWAVEFile(full, full + ".wav");
        // Without a device no source can be made: the caller's failed start says so once.
        if (sound::SimpleAudioEngine::getOpenALState() == 1) audio().preloadEffectDirectlySpeech(full + ".wav", key);
        return;
    }
    engine::logResError("engine\\speech\\platform\\win32\\SimpleSpeechEngineAdapterImpl", "Speech::preloadEffect",
                        "ERROR_RES", path.c_str(), kResLoading, "preloadEffect: file not found!");
}

}  // namespace engine
