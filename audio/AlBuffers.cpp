/*
 * Fills one OpenAL buffer from WAVE bytes or from decoded PCM pieces. Both loaders end in
 * uploadSamples, which replaces the holder's buffer and picks the format from the channel and bit
 * counts. Parsing, decoding and joining come first, so a failure there leaves the holder's earlier
 * buffer in place.
 */
#include "audio/AlBuffers.h"

#include <string>

#include "audio/WaveFile.h"
#include "engine/base/Log.h"

namespace sound {

void BufferHolder::release() {
    if (buffer) alDeleteBuffers(1, &buffer);
    // Zeroing the name makes a second release do nothing.
    buffer = 0;
}

ALenum openAlFormat(unsigned channels, unsigned bitsPerSample) {
    const bool sixteen = bitsPerSample == 16;
    switch (channels) {
        case 1: return alGetEnumValue(sixteen ? "AL_FORMAT_MONO16" : "AL_FORMAT_MONO8");
        case 2: return alGetEnumValue(sixteen ? "AL_FORMAT_STEREO16" : "AL_FORMAT_STEREO8");
        case 4: return sixteen ? alGetEnumValue("AL_FORMAT_QUAD16") : 0;
        default: return 0;
    }
}

void uploadSamples(BufferHolder& holder, unsigned channels, unsigned bitsPerSample, std::uint32_t sampleRate,
                   const void* bytes, std::size_t size) {
    // The old name goes first: alGenBuffers overwrites it, and the buffer could then no longer be
    // deleted.
    holder.release();
    alGenBuffers(1, &holder.buffer);
    const ALenum format = openAlFormat(channels, bitsPerSample);
    if (!format) {
        engine::logError("no OpenAL format for %u channels of %u bits", channels, bitsPerSample);
        return;
    }
    // Whole sample frames only.
    const std::size_t frame = std::size_t(channels) * (bitsPerSample == 16 ? 2 : 1);
    // 4099 bytes of 16-bit stereo upload as 4096, since a frame is 4 bytes. The format check above
    // has already turned away 0 channels, so frame is not zero.
    alBufferData(holder.buffer, format, bytes, static_cast<ALsizei>(size / frame * frame),
                 static_cast<ALsizei>(sampleRate));
}

int loadWaveToBuffer(const std::uint8_t* bytes, std::size_t size, BufferHolder& holder) {
    WaveChunks chunks;
    bool empty = false;
    std::string error;
    int result = parseWaveChunks(bytes, size, chunks, empty, error);
    // A file without samples counts as success and leaves the holder untouched.
    if (result == kWaveOk && empty) return kWaveOk;
    PcmSound pcm;
    if (result == kWaveOk) result = decodeWavePcm(chunks, pcm, error);
    if (result != kWaveOk) {
        engine::logError("WAVE file refused: %s", error.c_str());
        return result;
    }
    uploadSamples(holder, pcm.channels, pcm.bitsPerSample, pcm.sampleRate, pcm.bytes.data(), pcm.bytes.size());
    return kWaveOk;
}

int uploadPcmToBuffer(PcmBlock& block, BufferHolder& holder) {
    if (joinPcmPieces(block) != 0) return -1;
    uploadSamples(holder, block.channels, block.bitsPerSample, block.sampleRate, block.joined.data(),
                  block.joined.size());
    return 0;
}

}  // namespace sound
