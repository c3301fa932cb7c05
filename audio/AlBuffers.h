#pragma once
// Sound data into OpenAL buffers: WAVE files (PCM, or ADPCM decoded once here), decoded Ogg
// blocks and raw PCM. The current OpenAL context must be up.
#include <AL/al.h>

#include <cstddef>
#include <cstdint>

#include "audio/OggDecoder.h"

namespace sound {

// One OpenAL buffer name owned by whoever holds it (0 when none).
struct BufferHolder {
    ALuint buffer = 0;
    void release();
};

// The OpenAL format for the channel and bit counts; 0 when OpenAL has none (3 or more than 4
// channels, 4 channels of 8 bits).
ALenum openAlFormat(unsigned channels, unsigned bitsPerSample);

// A fresh buffer in the holder with the samples (left empty when the format has no OpenAL
// form, so the sound plays silent).
void uploadSamples(BufferHolder& holder, unsigned channels, unsigned bitsPerSample, std::uint32_t sampleRate,
                   const void* bytes, std::size_t size);

// 0 or a WaveResult code; the reason of a failure is logged.
int loadWaveToBuffer(const std::uint8_t* bytes, std::size_t size, BufferHolder& holder);
// Joins the block's pieces and uploads them; 0, or -1 when joining ran out of memory.
int uploadPcmToBuffer(PcmBlock& block, BufferHolder& holder);

}  // namespace sound
