#pragma once
// One sound file played as music through an OpenAL source. WAVE and Ogg files are decoded
// when opened; other formats fail to open. There is no notification window: the engine polls
// its players on the game thread, and a player repeats or finishes as the notifications of a
// media-control device would have it.
#include <AL/al.h>

#include <cstdint>
#include <string>

#include "audio/AlBuffers.h"

namespace sound {

class MciPlayer {
public:
    MciPlayer() = default;
    MciPlayer(const MciPlayer&) = delete;
    MciPlayer& operator=(const MciPlayer&) = delete;
    ~MciPlayer();

    // The id becomes idBase plus the device id; false when the file cannot be opened.
    bool Open(const std::string& path, std::uint32_t idBase);
    // -1 repeats endlessly (and never finishes); n > 0 plays n times.
    void Play(int repetitions);
    void Close();
    void Pause();
    void Resume();
    void Stop();
    bool Rewind();
    // Playing or paused.
    bool IsPlaying() const { return m_isPlaying; }
    void SetVolume(float volume);
    void SetOwnVolume(float volume) { m_volume = volume; }
    float getAudioDuration() const;
    void jumpToPlay(float seconds);
    std::uint32_t GetId() const { return m_soundId; }
    const std::string& GetFilePath() const { return m_filePath; }
    // The key of the path the player was last opened with (its id minus the device id).
    std::uint32_t GetOpenedIdBase() const { return m_idBase; }
    bool IsOpen() const { return m_deviceId != 0; }

    // The device's completion, polled: a finished pass repeats the sound or ends it and queues
    // the engine's background-finish notification.
    void poll();

private:
    bool playFromStart();

    std::uint32_t m_deviceId = 0;
    std::uint32_t m_soundId = 0;
    std::uint32_t m_idBase = 0;
    int m_repeatsLeft = 0;
    float m_volume = 1.0f;
    bool m_isPlaying = false;
    bool m_paused = false;
    std::string m_extension;
    std::string m_filePath;
    ALuint m_source = 0;
    BufferHolder m_buffer;
    float m_duration = 0;
};

}  // namespace sound
