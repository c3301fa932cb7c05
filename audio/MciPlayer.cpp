/*
 * Plays a whole sound file through one OpenAL source and one buffer, with completion found by
 * polling. Open() loads the file, creates the source and gives the player a new nonzero device id,
 * which the other methods test to see whether it is open. Play() sets the number of passes, and
 * poll() must then be called regularly to start the next pass or queue the finish notification.
 * Close() frees the source and buffer and clears the ids, and also runs before each load and on
 * destruction.
 */
#include "audio/MciPlayer.h"

#include <algorithm>
#include <cstring>

#include "audio/OggDecoder.h"
#include "audio/SimpleAudioEngine.h"
#include "audio/SoundKey.h"
#include "engine/base/Log.h"
#include "files/FileUtils.h"

namespace sound {

namespace {

// Device ids are never reused in a process, so two players of one file differ.
std::uint32_t g_lastDeviceId = 0;

// The MCI error number a failed open reports (MCIERR_CANNOT_LOAD_DRIVER / MCIERR_FILE_NOT_FOUND).
constexpr long kErrorFileNotFound = 275;
constexpr long kErrorCannotLoad = 266;

// The sound in the holder; 0 or the error number.
long loadSound(const std::string& path, BufferHolder& holder) {
    // The format is chosen by the first four bytes, not by the file extension.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    engine::Data data = files ? files->getDataFromFile(path, true) : engine::Data();
    if (data.isNull()) return kErrorFileNotFound;
    const std::uint8_t* bytes = data.getBytes();
    const std::size_t size = data.getSize();
    if (size >= 4 && std::memcmp(bytes, "RIFF", 4) == 0) {
        // The conditional covers the whole && expression: the result is 0 only if loading
        // succeeded and left a buffer.
        return loadWaveToBuffer(bytes, size, holder) == 0 && holder.buffer ? 0 : kErrorCannotLoad;
    }
    if (size >= 4 && std::memcmp(bytes, "OggS", 4) == 0) {
        PcmBlock block;
        if (OggAnalyzer::decode(bytes, size, block) != 0 || uploadPcmToBuffer(block, holder) != 0)
            return kErrorCannotLoad;
        return 0;
    }
    return kErrorCannotLoad;
}

// Length is bytes per frame, then frames per second: 176400 bytes of 16-bit stereo at 44100 Hz are
// 44100 frames of 4 bytes, so 1 second. Missing format values give 0 instead of a division by
// zero.
float bufferSeconds(ALuint buffer) {
    ALint size = 0, channels = 0, bits = 0, rate = 0;
    alGetBufferi(buffer, AL_SIZE, &size);
    alGetBufferi(buffer, AL_CHANNELS, &channels);
    alGetBufferi(buffer, AL_BITS, &bits);
    alGetBufferi(buffer, AL_FREQUENCY, &rate);
    const long frame = long(channels) * (bits / 8);
    if (frame <= 0 || rate <= 0) return 0;
    return static_cast<float>(double(size / frame) / rate);
}

}  // namespace

MciPlayer::~MciPlayer() { Close(); }

bool MciPlayer::Open(const std::string& path, std::uint32_t idBase) {
    if (path.empty()) return false;
    m_extension = engine::FileUtils::getInstance() ? engine::FileUtils::getInstance()->getFileExtension(path)
                                                   : lastExtension(path);
    m_filePath = path;
    // The old sound is gone even if the new one then fails to load. A failed open leaves the new
    // path in m_filePath but the previous m_idBase.
    Close();
    BufferHolder holder;
    if (const long error = loadSound(path, holder)) {
        holder.release();
        engine::logError("ERROR: MciPlayer::Open error: err num: %ld", error);
        return false;
    }
    alGetError();
    alGenSources(1, &m_source);
    if (alGetError() != AL_NO_ERROR || !m_source) {
        m_source = 0;
        holder.release();
        engine::logError("ERROR: MciPlayer::Open error: err num: %ld", kErrorCannotLoad);
        return false;
    }
    // From here the member is responsible for the buffer; the failure paths above release the
    // local holder themselves.
    m_buffer = holder;
    alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_buffer.buffer));
    m_duration = bufferSeconds(m_buffer.buffer);
    m_deviceId = ++g_lastDeviceId;
    m_idBase = idBase;
    m_soundId = idBase + m_deviceId;
    m_isPlaying = false;
    return true;
}

// The result is whatever error OpenAL has recorded, so callers clear it with alGetError() first,
// or an older error would count as a failed start.
bool MciPlayer::playFromStart() {
    alSourceRewind(m_source);
    alSourcePlay(m_source);
    m_paused = false;
    return alGetError() == AL_NO_ERROR;
}

// A negative count is left to OpenAL's own looping, and poll() then ignores the player. Zero plays
// once, like 1.
void MciPlayer::Play(int repetitions) {
    if (!m_deviceId) return;
    alGetError();
    alSourcei(m_source, AL_LOOPING, repetitions < 0 ? AL_TRUE : AL_FALSE);
    if (!playFromStart()) {
        engine::logError("ERROR: Mci PlayBackGroundMusic err:%ld", kErrorCannotLoad);
        return;
    }
    m_repeatsLeft = repetitions;
    m_isPlaying = true;
}

void MciPlayer::Close() {
    if (m_source) {
        // The source goes before the buffer, because OpenAL refuses to delete a buffer still
        // attached to a source.
        alSourceStop(m_source);
        alDeleteSources(1, &m_source);
    }
    m_source = 0;
    m_buffer.release();
    m_deviceId = 0;
    m_isPlaying = false;
    m_paused = false;
    m_soundId = 0;
}

void MciPlayer::Pause() {
    if (m_isPlaying && m_deviceId) {
        alSourcePause(m_source);
        m_paused = true;
    }
}

void MciPlayer::Resume() {
    if (!m_isPlaying) return;
    alSourcePlay(m_source);
    m_paused = false;
}

void MciPlayer::Stop() {
    // Clearing m_isPlaying below keeps poll() from taking this stop for a finished pass, so no
    // finish is queued.
    if (m_deviceId) alSourceStop(m_source);
    m_isPlaying = false;
    m_paused = false;
}

bool MciPlayer::Rewind() {
    if (!m_deviceId) return false;
    alGetError();
    m_isPlaying = playFromStart();
    return m_isPlaying;
}

// Multiplies by the player's own volume: 0.5 times 0.8 gives a gain of 0.4. A change through
// SetOwnVolume() is heard only after the next call here.
void MciPlayer::SetVolume(float volume) {
    if (!m_deviceId) return;
    // A negative product is silence, not full volume.
    alSourcef(m_source, AL_GAIN, std::clamp(m_volume * volume, 0.0f, 1.0f));
}

float MciPlayer::getAudioDuration() const { return m_deviceId ? m_duration : -1.0f; }

void MciPlayer::jumpToPlay(float seconds) {
    if (!m_deviceId) return;
    if (seconds < 0 || seconds > m_duration) {
        engine::logError("ERROR: MciPlayer::jumpToPlay err:%ld", 264L);
        return;
    }
    alGetError();
    alSourcePlay(m_source);
    // The offset is cut to whole milliseconds, so 1.2345 s becomes 1.234 s. The remaining repeat
    // count is untouched.
    alSourcef(m_source, AL_SEC_OFFSET, static_cast<float>(static_cast<long>(seconds * 1000)) / 1000.0f);
    m_paused = false;
    m_isPlaying = alGetError() == AL_NO_ERROR;
}

void MciPlayer::poll() {
    if (!m_isPlaying || m_paused || !m_deviceId || m_repeatsLeft < 0) return;
    ALint state = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    if (state != AL_STOPPED) return;
    // Play(3) counts 3 to 2 and 2 to 1, restarting each time, then 1 to 0 and finishes: three
    // passes.
    if (m_repeatsLeft != 0) --m_repeatsLeft;
    if (m_repeatsLeft != 0) {
        alGetError();
        if (!playFromStart()) engine::logError("ERROR: _SoundPlayProc MCI_PLAY error: err num: %ld", kErrorCannotLoad);
        return;
    }
    m_isPlaying = false;
    SimpleAudioEngine::queueBackgroundFinish();
}

}  // namespace sound
