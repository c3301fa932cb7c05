#pragma once
// One playable OpenAL source: an effect instance playing an engine buffer, or a speech sound
// with a buffer of its own. Game thread.
#include <AL/al.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace sound {

class CWave {
public:
    using FinishCallback = void (*)(std::uint32_t id);

    CWave() = default;
    CWave(const CWave&) = delete;
    CWave& operator=(const CWave&) = delete;
    virtual ~CWave();

    // Loads WAVE data (or, when it is not WAVE, raw 16-bit mono PCM at 8000 Hz) into a buffer
    // of its own and attaches it: 0, -1 for no data, or InitWithBuffer's answer.
    int Init(const std::uint8_t* bytes, std::size_t size, std::uint32_t idBase, FinishCallback callback);
    // A fresh source playing the buffer: 0, -2 when no source could be made even after one full
    // OpenAL reset, -3 for buffer 0.
    int InitWithBuffer(ALuint buffer, std::uint32_t idBase, FinishCallback callback);
    // 0, or -1 when the source stopped at once (a broken context); -1 repetitions loop.
    int Play(int repetitions);
    void Pause();
    void Resume();
    void Stop();
    // False once the sound has ended or was stopped; with release its source and own buffer go.
    bool IsActive(bool release);
    void SetGain(float gain) { m_gain = gain; }
    float GetGain() const { return m_gain; }
    // The source's gain: own gain x volume, never below 0.0001.
    void ApplyGain(float volume);
    void SetOffset(float seconds);
    void ReleaseSourceAndBuffer();

    std::uint32_t GetId() const { return m_id; }
    bool IsPlaying() const { return m_playing; }
    ALuint GetSource() const { return m_source; }
    ALuint GetSharedBuffer() const { return m_sharedBuffer; }
    void SetSharedBuffer(ALuint buffer) { m_sharedBuffer = buffer; }
    const std::string& GetPath() const { return m_path; }
    void SetPath(std::string path) { m_path = std::move(path); }

    static constexpr float kMinGain = 0.0001f;

private:
    void finish();

    ALuint m_sharedBuffer = 0;
    ALuint m_buffer = 0;
    bool m_playing = false;
    ALuint m_source = 0;
    float m_gain = 1.0f;
    FinishCallback m_finishCallback = nullptr;
    std::uint32_t m_id = 0;
    std::string m_path;
};

}  // namespace sound
