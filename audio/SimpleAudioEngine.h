#pragma once
// The game's sound effects, background music and speech sounds. WAVE and Ogg effects play
// through OpenAL (one buffer per file, one source per playing instance); effects of other
// forms and the music go through MciPlayer. Ids share one space: an effect's id is its source
// name, a speech sound's 3000 plus its source name, a player's 2000 (effects) or the key (music)
// plus its device id. All state is process-wide; game thread only.
#include <AL/alc.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "audio/AlBuffers.h"
#include "audio/MciPlayer.h"
#include "audio/Wave.h"
#include "engine/base/Ref.h"

namespace sound {

class SimpleAudioEngine : public engine::Ref {
public:
    static constexpr std::uint32_t kMciEffectIdBase = 2000;
    static constexpr std::uint32_t kSpeechIdBase = 3000;
    static constexpr int kOpenAlDown = -1;
    static constexpr int kOpenFailed = -4;

    static SimpleAudioEngine* getInstance();
    // Null until the first getInstance.
    static SimpleAudioEngine* peekInstance();

    // Opens the default device and a context; only the first call does anything, and none
    // after a full reset has set OpenAL up. Its lines are written on the game thread at the
    // next scheduler pass.
    static bool InitOpenAL();
    // A full reset: end, then a new device and context.
    static bool InitOpenALDirect();
    // The program's last step: end, then the context is destroyed and the device closed (a
    // device left open never finishes its output, a wave file's header among it). The state
    // goes back to not tried.
    static void closeOpenAL();
    // -1 not tried, 0 failed, 1 up.
    static int getOpenALState();

    virtual void preloadBackgroundMusic(const std::string& path);
    virtual void playBackgroundMusic(const std::string& path, bool loop);
    virtual void stopBackgroundMusic(bool releaseData);
    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();
    virtual void rewindBackgroundMusic();
    virtual bool willPlayBackgroundMusic() { return false; }
    virtual bool isBackgroundMusicPlaying();
    virtual float getBackgroundMusicVolume() { return s_musicVolume; }
    virtual void setBackgroundMusicVolume(float volume);
    virtual float getAudioDuration();
    virtual void jumpToPlay(float seconds);
    // Called on the game thread with the music player's file path when a player finishes.
    using FinishCallback = std::function<void(const std::string& musicPath)>;
    virtual void setBackgroundFinishCallback(FinishCallback callback);

    virtual float getEffectsVolume() { return s_effectsVolume; }
    virtual void setEffectsVolume(float volume);
    // The id, or a negative code (-1 OpenAL down or the start failed twice, -2 no source,
    // -3 empty buffer, -4 the file could not be opened). Pitch, pan and gain are not used.
    virtual int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain);
    virtual void pauseEffect(std::uint32_t id);
    virtual void pauseAllEffects();
    virtual void resumeEffect(std::uint32_t id);
    virtual void resumeAllEffects();
    virtual void stopEffect(std::uint32_t id);
    virtual void stopAllEffects();
    virtual void preloadEffect(const std::string& path);
    virtual void unloadEffect(const std::string& path);
    virtual void setSingleEffectVolume(std::uint32_t id, float volume);
    virtual void removeUnusedEffects();
    virtual void setSpeechVolume(float volume);
    virtual void audioSessionInterrupted() {}
    virtual void audioSessionResumed() {}
    virtual void setMode(int) {}

    void preloadEffectDirectly(const std::string& path, std::uint32_t key);
    void preloadEffectDirectlySpeech(const std::string& path, std::uint32_t key);
    // The id, -1 (OpenAL down, not loadable) or the start's negative answer; 0 for no path.
    int playSpeechEffect(const std::string& path, float startSeconds);

    // Every third frame: releases finished effects, speech sounds and extra players, and
    // polls the players.
    void update();
    // Releases every buffer, effect, speech sound and player and drops the finish callback.
    void end();

    // The voice-message route's report that a speech sound with a file has ended.
    using SpeechEndedHandler = std::function<void(const std::string& path)>;
    static void setSpeechEndedHandler(SpeechEndedHandler handler);

    // Queued by a player that finished its last repetition.
    static void queueBackgroundFinish();

    // What is registered (tests and the benchmark look).
    std::size_t playingEffectCount() const;
    std::size_t speechSoundCount() const;
    std::size_t bufferCount() const;
    std::size_t extraPlayerCount() const;
    const CWave* findPlayingEffect(std::uint32_t id) const;
    const CWave* findSpeechSound(std::uint32_t key) const;

private:
    SimpleAudioEngine() = default;
    ~SimpleAudioEngine() override = default;

    MciPlayer& backgroundMusic();
    int playEffectOnce(const std::string& path, bool loop, bool mayRetry);
    void applyEffectVolumes();

    static inline float s_musicVolume = 1.0f;
    static inline float s_effectsVolume = 1.0f;
    static inline float s_speechVolume = 1.0f;
};

}  // namespace sound
