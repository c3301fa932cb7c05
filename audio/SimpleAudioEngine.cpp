/*
 * Plays effects, speech sounds and background music out of one process-wide AudioState. An effect
 * call turns the path into a key, loads the file on first use, then starts a new OpenAL source on
 * the shared buffer or falls back to an MciPlayer. What was started stays in its map until update
 * finds it finished or a stop, unload or reset removes it. Sources must go before the buffers they
 * play, and both before the context, which fixes the order of every teardown here. Effects and
 * speech are refused until InitOpenAL or InitOpenALDirect has brought the state to 1.
 */
#include "audio/SimpleAudioEngine.h"

#include <AL/al.h>

#include "audio/OggDecoder.h"
#include "audio/SoundDevices.h"
#include "audio/SoundKey.h"
#include "audio/SoundLibraryLines.h"
#include "engine/2d/SceneServices.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "files/FileUtils.h"

namespace sound {

namespace {

using WaveMap = std::map<std::uint32_t, std::unique_ptr<CWave>>;

// The maps own waves and players through unique_ptr, so erasing an entry destroys the sound. A
// BufferHolder is handled differently: the code calls release() on it before its entry goes.
struct AudioState {
    signed char openALState = -1;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Keyed by computeSoundKey of the path, like speechEffects and both player maps. Only
    // playingEffects is keyed by the wave's id, since several instances can play one file.
    std::map<std::uint32_t, BufferHolder> effectBuffers;
    WaveMap playingEffects;
    WaveMap speechEffects;
    std::map<std::uint32_t, std::unique_ptr<MciPlayer>> preloadedMciEffects;
    // Every extra player, several per key when the earlier ones are still busy.
    std::multimap<std::uint32_t, std::unique_ptr<MciPlayer>> playingMciEffects;
    std::unique_ptr<MciPlayer> backgroundMusic;
    SimpleAudioEngine::FinishCallback finishCallback;
    SimpleAudioEngine::SpeechEndedHandler speechEnded;
};

// Never destroyed: nothing may reach OpenAL or Python from the exit handlers.
AudioState& state() {
    static AudioState& s = *new AudioState;
    return s;
}

SimpleAudioEngine* g_engine = nullptr;

// Lines of the first set-up reach the log on the game thread.
void onGameThread(std::function<void()> task) {
    // Without a director or a scheduler the task runs at once on the calling thread, so a task
    // must not count on being deferred.
    engine::Director* director = engine::Director::getInstance();
    if (engine::Scheduler* scheduler = director ? director->getScheduler() : nullptr) {
        scheduler->performFunctionInGameThread(std::move(task));
    } else {
        task();
    }
}

void queueLine(std::string line) {
    // The closure owns the line, which has to outlive the caller's string. The "%s" keeps a
    // percent sign in the text from being read as a format.
    onGameThread([line = std::move(line)] { engine::log("%s", line.c_str()); });
}

std::string format(const char* pattern, const void* pointer) {
    // Text beyond 159 characters is cut, as snprintf keeps the last byte for the terminator.
    char text[160];
    std::snprintf(text, sizeof text, pattern, pointer);
    return text;
}
std::string format(const char* pattern, int value) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Reads a whole file, recording the read as an IO task while the frame-over-time check is on.
engine::Data readRecorded(const std::string& path, const char* what) {
    engine::Director* director = engine::Director::getInstance();
    // If a task is already being recorded, this read leaves the flag and the message alone;
    // clearing the flag here would end the outer recording early.
    const bool record = director && director->isFrameOverTimeCheckEnabled() && !director->isRecordingIOTask();
    if (record) director->setRecordingIOTask(true);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    engine::Data data = files ? files->getDataFromFile(files->fullPathForFilename(path), true) : engine::Data();
    if (record) {
        director->setRecordingIOTask(false);
        director->appendIOTaskMsg(std::string(what) + path + "\n");
    }
    return data;
}

std::string fullPath(const std::string& path) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The play calls take an empty result to mean the file was not found. Without a FileUtils the
    // path passes through unchanged.
    return files ? files->fullPathForFilename(path) : path;
}

// A sound file the script named that is not there: the call's answer stays, the line says so.
void reportMissingFile(const char* call, const std::string& path) {
    engine::logError("ERROR: %s: found no sound file '%s', expected a file of Resources/ or of a loaded pack, "
                     "py stack:\n: %s",
                     call, path.c_str(), engine::currentScriptStack().c_str());
}

// The effect by id: OpenAL effects by id, speech sounds by key, then the players by id.
struct Found {
    // At most one of wave and player is set, and both are null for an unknown id. The maps own
    // what they point to, so a Found must not be used after its entry is erased.
    CWave* wave = nullptr;
    bool speech = false;
    MciPlayer* player = nullptr;
    bool extraPlayer = false;
};

Found findEffect(std::uint32_t id) {
    AudioState& s = state();
    if (auto it = s.playingEffects.find(id); it != s.playingEffects.end()) return {it->second.get(), false};
    if (auto it = s.speechEffects.find(id); it != s.speechEffects.end()) return {it->second.get(), true};
    // Players are stored by sound key, so finding one by id means walking the maps.
    for (auto& [key, player] : s.preloadedMciEffects)
        if (player->GetId() == id) return {nullptr, false, player.get(), false};
    for (auto& [key, player] : s.playingMciEffects)
        if (player->GetId() == id) return {nullptr, false, player.get(), true};
    return {};
}

void notifySpeechEnded(const CWave& wave) {
    // A wave without a path is not reported; preloadEffectDirectlySpeech is what gives speech
    // sounds theirs.
    if (!wave.GetPath().empty() && state().speechEnded) state().speechEnded(wave.GetPath());
}

// Destroys every effect instance that plays the buffer.
void dropInstancesOf(ALuint buffer) {
    // OpenAL refuses to delete a buffer that is still attached to a source, so callers run this
    // before they release the holder.
    WaveMap& playing = state().playingEffects;
    for (auto it = playing.begin(); it != playing.end();)
        it = it->second->GetSharedBuffer() == buffer ? playing.erase(it) : std::next(it);
}

// With queued true the lines go to the game thread and success is logged too; with false only
// failures are logged, at once. Either way openALState ends as 0 or 1, and a failure leaves no
// device open.
bool openDeviceAndContext(bool queued) {
    AudioState& s = state();
    const char* prefix = queued ? "scheduler:SimpleAudioEngine::InitOpenAL" : "scheduler:SimpleAudioEngine::InitOpenALDirect";
    quietSoundLibraryLines();
    s.device = alcOpenDevice(nullptr);
    if (!s.device) {
        const std::string line = format((std::string(prefix) + " alcOpenDevice failed,%d").c_str(), alGetError());
        queued ? queueLine(line) : engine::log("%s", line.c_str());
        s.openALState = 0;
        return false;
    }
    if (queued) queueLine(format("scheduler:SimpleAudioEngine::InitOpenAL alcOpenDevice success,%p", s.device));
    s.context = alcCreateContext(s.device, nullptr);
    if (!s.context) {
        const std::string failed = format((std::string(prefix) + " alcCreateContext failed,%d").c_str(), alGetError());
        // Both texts are built now, because a queued report may run after the device has been
        // closed and its pointer cleared.
        const std::string device = format("Device is:%p", s.device);
        auto report = [failed, device] {
            engine::log("%s", failed.c_str());
            engine::log("%s", device.c_str());
            printSoundDevices();
        };
        queued ? onGameThread(report) : report();
        // Clearing the pointer as well as closing the device makes a later closeOpenAL return
        // early instead of closing it twice.
        alcCloseDevice(s.device);
        s.device = nullptr;
        s.openALState = 0;
        return false;
    }
    if (queued) queueLine(format("scheduler:SimpleAudioEngine::InitOpenAL alcCreateContext success,%p", s.context));
    alcMakeContextCurrent(s.context);
    s.openALState = 1;
    return true;
}

void closeDeviceAndContext() {
    AudioState& s = state();
    // The order is OpenAL's: a context must not be current when it is destroyed, and a device can
    // be closed only once its contexts are gone. openALState is left for the caller to set.
    alcMakeContextCurrent(nullptr);
    if (s.context) alcDestroyContext(s.context);
    if (s.device) alcCloseDevice(s.device);
    s.context = nullptr;
    s.device = nullptr;
}

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    if (!g_engine) g_engine = new SimpleAudioEngine();
    return g_engine;
}

SimpleAudioEngine* SimpleAudioEngine::peekInstance() { return g_engine; }

bool SimpleAudioEngine::InitOpenAL() {
    // A full reset that ran first counts as the try: opening again would leak its device.
    if (state().openALState != -1) return state().openALState == 1;
    return openDeviceAndContext(true);
}

bool SimpleAudioEngine::InitOpenALDirect() {
    // Sources and buffers belong to the old context, so end has to drop them while that context
    // still exists.
    getInstance()->end();
    closeDeviceAndContext();
    return openDeviceAndContext(false);
}

void SimpleAudioEngine::closeOpenAL() {
    // A program that never set OpenAL up does not load it now.
    if (!state().device) return;
    // The plain pointer is used rather than getInstance, so shutting down does not create an
    // engine.
    if (g_engine) g_engine->end();
    closeDeviceAndContext();
    // With the state back at -1, a later InitOpenAL opens the device again instead of returning
    // the old answer.
    state().openALState = -1;
}

int SimpleAudioEngine::getOpenALState() { return state().openALState; }

void SimpleAudioEngine::setSpeechEndedHandler(SpeechEndedHandler handler) { state().speechEnded = std::move(handler); }

// The player is made on first use and then kept; end closes it but does not destroy it.
MciPlayer& SimpleAudioEngine::backgroundMusic() {
    AudioState& s = state();
    if (!s.backgroundMusic) s.backgroundMusic = std::make_unique<MciPlayer>();
    return *s.backgroundMusic;
}

// --- effects ---

void SimpleAudioEngine::preloadEffectDirectly(const std::string& path, std::uint32_t key) {
    AudioState& s = state();
    const std::string extension = lastExtension(path);
    if (extension == ".wav") {
        // operator[] makes the entry before the load, so a failed load has to take it out again.
        // An entry left behind would count as loaded, and playEffectOnce would try to play an
        // empty buffer.
        BufferHolder& holder = s.effectBuffers[key];
        engine::Data data = readRecorded(path, "SimpleAudioEngine::preloadEffectDirectly: load wav file:");
        if (data.isNull() || loadWaveToBuffer(data.getBytes(), data.getSize(), holder) != 0) {
            holder.release();
            s.effectBuffers.erase(key);
        }
    } else if (extension == ".ogg") {
        engine::Data data = readRecorded(path, "SimpleAudioEngine::preloadEffectDirectly: load ogg file:");
        // No entry has been made yet at this point, so a failed read has nothing to undo.
        if (data.isNull()) return;
        BufferHolder& holder = s.effectBuffers[key];
        PcmBlock block;
        if (OggAnalyzer::decode(data.getBytes(), data.getSize(), block) != 0 || uploadPcmToBuffer(block, holder) != 0) {
            holder.release();
            s.effectBuffers.erase(key);
        }
    } else {
        auto player = std::make_unique<MciPlayer>();
        engine::Director* director = engine::Director::getInstance();
        const bool record = director && director->isFrameOverTimeCheckEnabled() && !director->isRecordingIOTask();
        if (record) director->setRecordingIOTask(true);
        const bool opened = player->Open(fullPath(path), kMciEffectIdBase);
        if (record) {
            director->setRecordingIOTask(false);
            director->appendIOTaskMsg("SimpleAudioEngine::preloadEffectDirectly: load other file:" + path + "\n");
        }
        // A player that did not open is dropped, so the key stays unloaded and the next preload or
        // play tries the file again.
        if (opened) s.preloadedMciEffects[key] = std::move(player);
    }
}

void SimpleAudioEngine::preloadEffect(const std::string& path) {
    if (path.empty()) return;
    const std::uint32_t key = computeSoundKey(path);
    AudioState& s = state();
    if (!s.effectBuffers.count(key) && !s.preloadedMciEffects.count(key)) preloadEffectDirectly(path, key);
}

int SimpleAudioEngine::playEffect(const std::string& path, bool loop, float, float, float) {
    if (getOpenALState() != 1) {
        engine::logErrorDebug("openal initialize failed");
        // Even with no sound, a path that resolves to nothing is reported, so a wrong file name
        // also shows up on a machine without an audio device.
        if (!path.empty() && fullPath(path).empty()) reportMissingFile("PlayEffect", path);
        return kOpenAlDown;
    }
    if (path.empty()) return kOpenAlDown;
    return playEffectOnce(path, loop, true);
}

// Three routes are tried in turn: a new source on the shared buffer, the preloaded player if it is
// idle, then an extra player. A .wav or .ogg file that failed to load has neither buffer nor
// preloaded player, so it reaches the last route too. mayRetry is false on the second attempt,
// which limits the recursion to one level.
int SimpleAudioEngine::playEffectOnce(const std::string& path, bool loop, bool mayRetry) {
    AudioState& s = state();
    const std::uint32_t key = computeSoundKey(path);
    if (!s.effectBuffers.count(key) && !s.preloadedMciEffects.count(key)) preloadEffectDirectly(path, key);
    const int repetitions = loop ? -1 : 1;
    if (auto buffer = s.effectBuffers.find(key); buffer != s.effectBuffers.end()) {
        auto wave = std::make_unique<CWave>();
        const ALuint name = buffer->second.buffer;
        int result = wave->InitWithBuffer(name, 0, nullptr);
        if (result == 0) {
            // The instance remembers the buffer's name, which is how dropInstancesOf and
            // removeUnusedEffects find it later.
            wave->SetSharedBuffer(name);
            result = wave->Play(repetitions);
        }
        if (result == 0) {
            // The id is read before the move, which leaves the pointer null.
            const std::uint32_t id = wave->GetId();
            wave->ApplyGain(s_effectsVolume);
            s.playingEffects[id] = std::move(wave);
            return static_cast<int>(id);
        }
        // The failed wave goes first, while its context still exists; the reset below destroys
        // that context.
        wave.reset();
        if (result == -1 && mayRetry) {
            // Only -1 leads here; a -2, say, is logged and returned at once. The reset empties
            // every map and closes the music, so the buffer iterator is invalid afterwards and
            // must not be touched. The second attempt finds no entry, loads the file into the new
            // context and returns its own result, even if that is -1 again.
            InitOpenALDirect();
            return playEffectOnce(path, loop, false);
        }
        engine::logErrorDebug("can not Play CWave:%s", path.c_str());
        return result;
    }
    // A player handles one playback at a time. When the same file is started twice in quick
    // succession, the first call uses this player and the second finds it busy and opens an extra
    // one below.
    if (auto preloaded = s.preloadedMciEffects.find(key);
        preloaded != s.preloadedMciEffects.end() && !preloaded->second->IsPlaying()) {
        preloaded->second->Play(repetitions);
        preloaded->second->SetVolume(s_effectsVolume);
        return static_cast<int>(preloaded->second->GetId());
    }
    const std::string full = fullPath(path);
    if (full.empty()) {
        reportMissingFile("PlayEffect", path);
        return kOpenFailed;
    }
    auto player = std::make_unique<MciPlayer>();
    if (!player->Open(full, kMciEffectIdBase)) {
        engine::logErrorDebug("can not Open New MciPlayer:%s", path.c_str());
        return kOpenFailed;
    }
    player->Play(repetitions);
    player->SetVolume(s_effectsVolume);
    const auto id = static_cast<int>(player->GetId());
    // The multimap lets several extra players share the key; each is told apart by its own id.
    s.playingMciEffects.emplace(key, std::move(player));
    return id;
}

void SimpleAudioEngine::pauseEffect(std::uint32_t id) {
    const Found found = findEffect(id);
    if (found.wave) found.wave->Pause();
    if (found.player) found.player->Pause();
}

void SimpleAudioEngine::resumeEffect(std::uint32_t id) {
    const Found found = findEffect(id);
    if (found.wave) found.wave->Resume();
    if (found.player) found.player->Resume();
}

void SimpleAudioEngine::pauseAllEffects() {
    AudioState& s = state();
    for (auto& [id, wave] : s.playingEffects) wave->Pause();
    for (auto& [key, wave] : s.speechEffects) wave->Pause();
    for (auto& [key, player] : s.preloadedMciEffects) player->Pause();
    for (auto& [key, player] : s.playingMciEffects) player->Pause();
}

void SimpleAudioEngine::resumeAllEffects() {
    AudioState& s = state();
    for (auto& [id, wave] : s.playingEffects) wave->Resume();
    for (auto& [key, wave] : s.speechEffects) wave->Resume();
    for (auto& [key, player] : s.preloadedMciEffects) player->Resume();
    for (auto& [key, player] : s.playingMciEffects) player->Resume();
}

// The outcome depends on what was found: an OpenAL effect is stopped and stays in its map for
// update to clear, a preloaded player is stopped but kept for the next play, and an extra player
// is destroyed.
void SimpleAudioEngine::stopEffect(std::uint32_t id) {
    const Found found = findEffect(id);
    if (found.wave) {
        found.wave->Stop();
        // Running update now lets the stopped speech sound be reported and removed without waiting
        // for the next regular pass. The wave may be gone afterwards, so nothing may use it after
        // this call.
        if (found.speech) update();
    } else if (found.player && !found.extraPlayer) {
        found.player->Stop();
    } else if (found.player) {
        auto& extra = state().playingMciEffects;
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            // Matched by pointer, as several players can share a key. The loop must end right
            // after the erase, which invalidates the iterator.
            if (it->second.get() == found.player) {
                extra.erase(it);
                break;
            }
        }
    }
}

void SimpleAudioEngine::stopAllEffects() {
    AudioState& s = state();
    for (auto& [id, wave] : s.playingEffects) wave->Stop();
    // The live map is emptied before any handler runs, so a handler that plays or stops a speech
    // sound does not disturb the map being walked.
    WaveMap speech = std::move(s.speechEffects);
    s.speechEffects.clear();
    for (auto& [key, wave] : speech) {
        wave->Stop();
        notifySpeechEnded(*wave);
        wave->ReleaseSourceAndBuffer();
    }
    for (auto& [key, player] : s.preloadedMciEffects) player->Stop();
    s.playingMciEffects.clear();
}

void SimpleAudioEngine::unloadEffect(const std::string& path) {
    AudioState& s = state();
    const std::uint32_t key = computeSoundKey(path);
    if (auto buffer = s.effectBuffers.find(key); buffer != s.effectBuffers.end()) {
        // The instances go first, then the buffer, and the entry last, because its holder supplies
        // the name for the first two steps.
        dropInstancesOf(buffer->second.buffer);
        buffer->second.release();
        s.effectBuffers.erase(buffer);
    } else if (s.speechEffects.erase(key) == 0) {
        s.preloadedMciEffects.erase(key);
    }
}

void SimpleAudioEngine::setSingleEffectVolume(std::uint32_t id, float volume) {
    const Found found = findEffect(id);
    // Speech sounds are passed over here, as their gain follows s_speechVolume.
    if (found.wave && !found.speech) {
        found.wave->SetGain(volume);
        found.wave->ApplyGain(s_effectsVolume);
    } else if (found.player) {
        found.player->SetOwnVolume(volume);
    }
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    // Only OpenAL instances are adjusted below; a player is given the current value when
    // playEffectOnce starts it.
    if (volume == s_effectsVolume) return;
    s_effectsVolume = volume;
    for (auto& [id, wave] : state().playingEffects) wave->ApplyGain(volume);
}

void SimpleAudioEngine::setSpeechVolume(float volume) {
    if (volume == s_speechVolume) return;
    s_speechVolume = volume;
    for (auto& [key, wave] : state().speechEffects) wave->ApplyGain(volume);
}

void SimpleAudioEngine::removeUnusedEffects() {
    AudioState& s = state();
    for (auto buffer = s.effectBuffers.begin(); buffer != s.effectBuffers.end();) {
        const ALuint name = buffer->second.buffer;
        bool inUse = false;
        // A buffer is in use only while an instance of it is playing. Instances that have finished
        // but are not yet cleared by update do not hold it; they are dropped below, ahead of the
        // buffer.
        for (const auto& [id, wave] : s.playingEffects) inUse = inUse || (wave->GetSharedBuffer() == name && wave->IsPlaying());
        if (inUse) {
            ++buffer;
            continue;
        }
        dropInstancesOf(name);
        buffer->second.release();
        buffer = s.effectBuffers.erase(buffer);
    }
    // Idle preloaded players are destroyed and busy ones stay. Extra players are not touched,
    // since update removes those.
    for (auto it = s.preloadedMciEffects.begin(); it != s.preloadedMciEffects.end();)
        it = it->second->IsPlaying() ? std::next(it) : s.preloadedMciEffects.erase(it);
}

// --- speech sounds ---

void SimpleAudioEngine::preloadEffectDirectlySpeech(const std::string& path, std::uint32_t key) {
    engine::logToFile("SimpleAudioEngine::preloadEffectDirectlySpeech 1.1");
    engine::Data data = readRecorded(path, "SimpleAudioEngine::preloadEffectDirectlySpeech: load file:");
    if (data.isNull()) {
        engine::logError("SimpleAudioEngine::preloadEffectDirectlySpeech file=%s isNull!", path.c_str());
        return;
    }
    auto wave = std::make_unique<CWave>();
    wave->SetPath(path);
    // The wave is stored only when Init succeeds, so playSpeechEffect recognises a failed load by
    // the missing entry.
    if (wave->Init(data.getBytes(), data.getSize(), kSpeechIdBase, nullptr) == 0) state().speechEffects[key] = std::move(wave);
}

int SimpleAudioEngine::playSpeechEffect(const std::string& path, float startSeconds) {
    if (getOpenALState() != 1) {
        engine::logErrorDebug("openal initialize failed");
        return kOpenAlDown;
    }
    // The OpenAL check comes first, so an empty path gives 0 only while sound is up and -1
    // otherwise.
    if (path.empty()) return 0;
    AudioState& s = state();
    const std::uint32_t key = computeSoundKey(path);
    if (!s.speechEffects.count(key)) preloadEffectDirectlySpeech(path, key);
    auto it = s.speechEffects.find(key);
    if (it == s.speechEffects.end()) return kOpenAlDown;
    CWave& wave = *it->second;
    // There is one wave per path, so playing a path that is still loaded starts the same wave
    // again. If the start fails, the entry is removed and the next call reads the file afresh.
    if (const int result = wave.Play(1); result < 0) {
        s.speechEffects.erase(it);
        return result;
    }
    wave.SetOffset(startSeconds);
    wave.ApplyGain(s_speechVolume);
    return static_cast<int>(wave.GetId());
}

// --- background music ---

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& path) {
    // The key serves as the player's id base, by which playBackgroundMusic recognises that the
    // file is already open.
    backgroundMusic().Open(fullPath(path), computeSoundKey(path));
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    if (path.empty()) return;
    MciPlayer& player = backgroundMusic();
    const std::uint32_t key = computeSoundKey(path);
    // This separates three cases. The same file already playing only has its volume set, and the
    // loop argument is ignored; the same file open but silent is started without being opened
    // again; any other file is opened in its place.
    const bool holdsFile = player.IsOpen() && player.GetOpenedIdBase() == key;
    if (holdsFile && player.IsPlaying()) {
        player.SetVolume(s_musicVolume);
        return;
    }
    if (!holdsFile) {
        const std::string full = fullPath(path);
        if (full.empty()) {
            reportMissingFile("PlayBackgroundMusic", path);
            return;
        }
        player.Open(full, key);
    }
    player.SetVolume(s_musicVolume);
    player.Play(loop ? -1 : 1);
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData) {
    // After Close, the next playBackgroundMusic has to open the file again.
    releaseData ? backgroundMusic().Close() : backgroundMusic().Stop();
}

void SimpleAudioEngine::pauseBackgroundMusic() { backgroundMusic().Pause(); }
void SimpleAudioEngine::resumeBackgroundMusic() { backgroundMusic().Resume(); }
void SimpleAudioEngine::rewindBackgroundMusic() { backgroundMusic().Rewind(); }
bool SimpleAudioEngine::isBackgroundMusicPlaying() { return backgroundMusic().IsPlaying(); }
float SimpleAudioEngine::getAudioDuration() { return backgroundMusic().getAudioDuration(); }
void SimpleAudioEngine::jumpToPlay(float seconds) { backgroundMusic().jumpToPlay(seconds); }

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    if (volume == s_musicVolume) return;
    s_musicVolume = volume;
    backgroundMusic().SetVolume(volume);
}

void SimpleAudioEngine::setBackgroundFinishCallback(FinishCallback callback) {
    state().finishCallback = nullptr;
    state().finishCallback = std::move(callback);
}

void SimpleAudioEngine::queueBackgroundFinish() {
    // The task carries the music player's path as it is when the player finished.
    AudioState& s = state();
    std::string path = s.backgroundMusic ? s.backgroundMusic->GetFilePath() : std::string();
    onGameThread([path = std::move(path)] {
        // The callback is looked up when the task runs, not when it was queued, so one set or
        // dropped in the meantime counts.
        if (!state().finishCallback) return;
        // The callback may replace itself.
        SimpleAudioEngine::FinishCallback callback = state().finishCallback;
        callback(path);
    });
}

// --- per frame and the end ---

void SimpleAudioEngine::update() {
    AudioState& s = state();
    // Players are polled before the last loop, so an extra player found finished here can be
    // removed in the same pass. Preloaded players are polled but not removed, as playEffectOnce
    // reuses them.
    if (s.backgroundMusic) s.backgroundMusic->poll();
    for (auto& [key, player] : s.preloadedMciEffects) player->poll();
    for (auto& [key, player] : s.playingMciEffects) player->poll();
    for (auto it = s.playingEffects.begin(); it != s.playingEffects.end();)
        it = it->second->IsActive(true) ? std::next(it) : s.playingEffects.erase(it);
    for (auto it = s.speechEffects.begin(); it != s.speechEffects.end();) {
        if (it->second->IsActive(true)) {
            ++it;
            continue;
        }
        // The report comes before the erase, because the path is read from the wave.
        notifySpeechEnded(*it->second);
        it = s.speechEffects.erase(it);
    }
    for (auto it = s.playingMciEffects.begin(); it != s.playingMciEffects.end();)
        it = it->second->IsPlaying() ? std::next(it) : s.playingMciEffects.erase(it);
}

void SimpleAudioEngine::end() {
    AudioState& s = state();
    if (s.backgroundMusic) s.backgroundMusic->Close();
    // Sources go before the buffers they play.
    s.playingEffects.clear();
    // Unlike in stopAllEffects, these speech sounds go without a report that they ended.
    s.speechEffects.clear();
    for (auto& [key, holder] : s.effectBuffers) holder.release();
    s.effectBuffers.clear();
    s.preloadedMciEffects.clear();
    s.playingMciEffects.clear();
    // A finish task still in the queue now finds no callback and does nothing. The speech-ended
    // handler and the three volumes are kept, so they still apply after a full reset.
    s.finishCallback = nullptr;
}

std::size_t SimpleAudioEngine::playingEffectCount() const { return state().playingEffects.size(); }
std::size_t SimpleAudioEngine::speechSoundCount() const { return state().speechEffects.size(); }
std::size_t SimpleAudioEngine::bufferCount() const { return state().effectBuffers.size(); }
std::size_t SimpleAudioEngine::extraPlayerCount() const { return state().playingMciEffects.size(); }
// The map keeps ownership, so the pointer is good only until the effect is removed, for instance
// by the next update.
const CWave* SimpleAudioEngine::findPlayingEffect(std::uint32_t id) const {
    auto it = state().playingEffects.find(id);
    return it == state().playingEffects.end() ? nullptr : it->second.get();
}

// Looks up by the key computeSoundKey gives for the path, with the same limit on how long the
// pointer lasts.
const CWave* SimpleAudioEngine::findSpeechSound(std::uint32_t key) const {
    auto it = state().speechEffects.find(key);
    return it == state().speechEffects.end() ? nullptr : it->second.get();
}

}  // namespace sound
