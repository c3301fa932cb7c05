/*
 * Plays one sound through one OpenAL source. Init fills a buffer of its own, InitWithBuffer
 * attaches a source to a buffer, and Play starts it; the natural end is noticed only when IsActive
 * is called. The finish callback depends on m_playing, so a sound that never started does not
 * report an end.
 */
#include "audio/Wave.h"

#include <algorithm>

#include "audio/AlBuffers.h"
#include "audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"

namespace sound {

namespace {
constexpr ALsizei kRawPcmRate = 8000;
}

CWave::~CWave() {
    if (m_playing) {
        if (m_finishCallback) m_finishCallback(m_id);
        alSourceStop(m_source);
    }
    ReleaseSourceAndBuffer();
}

int CWave::Init(const std::uint8_t* bytes, std::size_t size, std::uint32_t idBase, FinishCallback callback) {
    if (!bytes || size == 0) return -1;
    BufferHolder holder{m_buffer};
    if (loadWaveToBuffer(bytes, size, holder) < 0) {
        engine::logError("CWave::Init as wav error!");
        holder.release();
        alGenBuffers(1, &holder.buffer);
        // A sample takes two bytes, so an odd last byte is dropped: 7 bytes give 6.
        alBufferData(holder.buffer, AL_FORMAT_MONO16, bytes, static_cast<ALsizei>(size & ~std::size_t(1)),
                     kRawPcmRate);
    }
    m_buffer = holder.buffer;
    return InitWithBuffer(m_buffer, idBase, callback);
}

int CWave::InitWithBuffer(ALuint buffer, std::uint32_t idBase, FinishCallback callback) {
    if (m_source) alDeleteSources(1, &m_source);
    m_source = 0;
    for (int attemptsLeft = 1;; --attemptsLeft) {
        // Clears an older error, so that the check below concerns alGenSources alone.
        alGetError();
        alGenSources(1, &m_source);
        const ALenum error = alGetError();
        if (error == AL_NO_ERROR && m_source) break;
        m_source = 0;
        engine::logError("CWave::Play source null = %d,%d", attemptsLeft, error);
        if (attemptsLeft == 0) return -2;
        // Runs once, between the two attempts; the second failure returns -2.
        SimpleAudioEngine::InitOpenALDirect();
    }
    if (!buffer) {
        engine::logError("CWave::InitWithBuffer buffer null");
        alDeleteSources(1, &m_source);
        m_source = 0;
        return -3;
    }
    alSourcei(m_source, AL_BUFFER, static_cast<ALint>(buffer));
    // With idBase 1000 and source 7 the id is 1007.
    m_id = idBase + m_source;
    m_finishCallback = callback;
    return 0;
}

int CWave::Play(int repetitions) {
    alSourcePlay(m_source);
    ALint state = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    // m_playing is still false here, so no finish callback follows.
    if (state == AL_STOPPED) {
        ReleaseSourceAndBuffer();
        return -1;
    }
    if (repetitions == -1) alSourcei(m_source, AL_LOOPING, AL_TRUE);
    m_playing = true;
    return 0;
}

void CWave::Pause() {
    if (m_playing) alSourcePause(m_source);
}

void CWave::Resume() {
    if (m_playing) alSourcePlay(m_source);
}

void CWave::finish() {
    if (m_finishCallback) m_finishCallback(m_id);
    alSourceStop(m_source);
    m_playing = false;
}

void CWave::Stop() {
    if (m_playing) finish();
}

bool CWave::IsActive(bool release) {
    if (m_playing) {
        ALint state = 0;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        // A paused sound counts as active, or polling would end it.
        if (state == AL_PLAYING || state == AL_PAUSED) return true;
        finish();
        if (release) ReleaseSourceAndBuffer();
        return false;
    }
    if (!release) return true;
    ReleaseSourceAndBuffer();
    return false;
}

void CWave::ApplyGain(float volume) {
    // At volume 0 the source gets 0.0001.
    if (m_source) alSourcef(m_source, AL_GAIN, std::max(m_gain * volume, kMinGain));
}

void CWave::SetOffset(float seconds) {
    if (m_playing) alSourcef(m_source, AL_SEC_OFFSET, seconds);
}

// The source goes first, because OpenAL refuses to delete a buffer still attached to one. Zeroed
// names make a second call do nothing. The shared buffer is left alone.
void CWave::ReleaseSourceAndBuffer() {
    if (m_source) alDeleteSources(1, &m_source);
    m_source = 0;
    if (m_buffer) alDeleteBuffers(1, &m_buffer);
    m_buffer = 0;
}

}  // namespace sound
